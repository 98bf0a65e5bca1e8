#include "settings/work_in_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace tokivu {

namespace {

// What the child reports when the work is done; otherwise "errno\nreason".
constexpr const char* DoneReport = "done";

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t put = 0; put < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        put += static_cast<std::size_t>(n);
    }
}

// The child's report, read until it closes its end or the time is up (then
// nullopt). The user the child has become may stop it, or leave it stuck on
// a folder of hers that never answers; a signal (a stop signal, say) cuts the
// wait to a second. No report is longer than a reason.
std::optional<std::string> ReadReport(int fd) {
    constexpr int ReportWaitMs = 3000;
    constexpr int AfterSignalMs = 1000;
    constexpr std::size_t ReportLimit = 4096;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ReportWaitMs);
    std::string bytes;
    char chunk[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(AfterSignalMs));
            continue;
        }
        if (polled <= 0) continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        if (bytes.size() < ReportLimit) bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

// In the child: becomes the owner, works, and reports "" or errno and reason.
[[noreturn]] void WorkAsOwner(const struct stat& owner, const std::function<void()>& work, int report) {
    // A stop signal ends the child, as it would the clock; its parent reports the save as failed.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    std::string reason;
    const gid_t group = owner.st_gid;
    if (::setgroups(1, &group) != 0 || ::setgid(owner.st_gid) != 0 || ::setuid(owner.st_uid) != 0) {
        error = errno;
        reason = std::string("cannot become the folder's owner: ") + std::strerror(error);
    } else {
        try {
            work();
        } catch (const FileWriteError& e) {
            error = e.Error;
            reason = e.what();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (reason.empty() && error != 0) reason = std::strerror(error);
    }
    WriteAll(report, reason.empty() ? std::string(DoneReport) : std::to_string(error) + "\n" + reason);
    ::_exit(reason.empty() ? 0 : 1);
}

void RunAsOwner(const struct stat& owner, const std::function<void()>& work) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) FailWithErrno(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        FailWithErrno(error);
    }
    if (child == 0) {
        ::close(report[0]);
        WorkAsOwner(owner, work, report[1]);
    }
    ::close(report[1]);
    const std::optional<std::string> reported = ReadReport(report[0]);
    ::close(report[0]);
    // Stopped or stuck, it goes now, with the descriptors it shares with the clock.
    if (!reported) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!reported) throw FileWriteError("the process saving as the folder's owner did not finish in time");
    // Told by what the child said, not by its status, which a handler reaping
    // every child might have taken.
    const std::string& message = *reported;
    if (message == DoneReport) return;
    const std::size_t newline = message.find('\n');
    if (newline == std::string::npos)
        throw FileWriteError("the process saving as the folder's owner ended before it was done");
    throw FileWriteError(message.substr(newline + 1), std::atoi(message.substr(0, newline).c_str()));
}

}  // namespace

void WorkInFolder(const FolderRequest& folder, const std::function<void(OpenedFolder&)>& work) {
    FolderWalk walk(folder.Path, folder.MakeMissing, folder.PrivateFolder);
    const auto walkAndWork = [&] {
        walk.Walk();
        work(walk.Folder());
    };
    if (::geteuid() != 0 || walk.Walk(true)) {
        walkAndWork();
        return;
    }
    RunAsOwner(walk.NextOwner(), walkAndWork);
}

}  // namespace tokivu
