#include "settings/work_in_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::string ReadAll(int fd) {
    std::string bytes;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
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
    const std::string message = ReadAll(report[0]);
    ::close(report[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Told by what the child said, not by its status, which a handler reaping
    // every child might have taken.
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
