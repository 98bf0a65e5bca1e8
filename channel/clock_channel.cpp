#include "channel/clock_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "channel/terminal_output.h"

namespace tokivu {

namespace {
constexpr int ConnectWaitMs = 2000;
constexpr int RetryPauseMs = 50;
// How often a wait for a reply looks whether a stop signal came.
constexpr int StopCheckMs = 100;
constexpr std::string_view SocketEnding = ".socket";
// Never more than one frame of the largest size is read.
constexpr std::size_t LargestFrameBytes = 4 + MaxPayloadBytes;

// A connected socket to the clock listening at path, -1 with errno set when
// none listens there, or its queue stays full for ConnectWaitMs.
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        if (errno == EINTR) continue;
        const int left = ConnectWaitMs - static_cast<int>(waited.elapsed());
        // A clock busy with many connections: its queue has room again soon.
        if (errno == EAGAIN && left > 0) {
            ::poll(nullptr, 0, std::min(left, 10));
            continue;
        }
        if (errno == EINPROGRESS) {
            pollfd ready{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            if (::poll(&ready, 1, std::max(left, 0)) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return fd;
            errno = error != 0 ? error : ETIMEDOUT;
        }
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
}

// Whether fd is a folder that only this user owns and may enter, as a
// socket's folder must be.
bool IsPrivateFolder(int fd) {
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The path, without links, of the folder open as fd and found at path, when
// only root and this user can change where it leads: each folder on it is
// theirs, and one that others may write in (but for this user's group) is
// sticky. Empty otherwise. A link
// of another user's on the way (in a HOME that is not this user's, say) may
// lead the socket's path into their folder after it was checked.
std::string SteadyPathOf(int fd, const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    const std::string steady = resolved;
    std::free(resolved);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return {};
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t start = 1;;) {
        struct stat info {};
        const bool trusted =
            folder >= 0 && ::fstat(folder, &info) == 0 && (info.st_uid == 0 || info.st_uid == ::getuid()) &&
            ((info.st_mode & S_IWOTH) == 0 || (info.st_mode & S_ISVTX) != 0) &&
            ((info.st_mode & S_IWGRP) == 0 || (info.st_mode & S_ISVTX) != 0 || info.st_gid == ::getgid());
        if (!trusted || start > steady.size()) {
            if (folder >= 0) ::close(folder);
            const bool same = trusted && info.st_dev == opened.st_dev && info.st_ino == opened.st_ino;
            return same ? steady : std::string();
        }
        std::size_t end = steady.find('/', start);
        if (end == std::string::npos) end = steady.size();
        const std::string name = steady.substr(start, end - start);
        start = end + 1;
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
}

// The same for every spelling of the folder's path that the system resolves
// alike, whether the folder exists yet or not.
std::string ChannelId(const std::string& settingsFolder) {
    const std::string folder = WithoutTrailingSlashes(settingsFolder);
    std::error_code error;
    std::string path = std::filesystem::weakly_canonical(folder, error).string();
    if (error) path = folder;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Sha256);
    return digest.toHex().left(16).toStdString();
}

// Opens `name` in the folder `parent`, made private to this user if it is
// not there: -1 unless it is then a folder of this user's, no link, that only
// they may enter.
int OpenPrivateFolderIn(int parent, const char* name) {
    ::mkdirat(parent, name, 0700);
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (IsPrivateFolder(fd)) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// The user's cache folder: $XDG_CACHE_HOME, or ~/.cache.
std::string CacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return WithoutTrailingSlashes(home) + "/.cache";
    return {};
}

// "tokivu" in the user's cache folder, private to them: where the channel
// goes when the folder in /tmp is not theirs. The cache folder may be a link
// of the user's choosing, but must be theirs: root with another user's HOME
// makes nothing there. Empty when there is no such place.
std::string PrivateFolderInCache() {
    const std::string cache = CacheFolder();
    if (cache.empty()) return {};
    const std::filesystem::path path(cache);
    const int parent = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return {};
    struct stat info {};
    // A missing cache folder is made in a parent of the user's own.
    if (::fstat(parent, &info) == 0 && info.st_uid == ::getuid())
        ::mkdirat(parent, path.filename().c_str(), 0700);
    const int folder = ::openat(parent, path.filename().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(parent);
    if (folder < 0) return {};
    const bool own = ::fstat(folder, &info) == 0 && info.st_uid == ::getuid();
    const int channelFolder = own ? OpenPrivateFolderIn(folder, "tokivu") : -1;
    ::close(folder);
    if (channelFolder < 0) return {};
    const std::string steady = SteadyPathOf(channelFolder, cache + "/tokivu");
    ::close(channelFolder);
    return steady;
}

// Where the channel's lock and socket go, without their endings: in
// $XDG_RUNTIME_DIR when it is private, otherwise in a folder in /tmp that
// only this user owns, or, when another user has taken that name, in the
// user's cache folder; in each only when the socket's path fits in a socket
// address. Empty when there is no such place. `notice` says why the cache
// folder is used.
std::string ChannelBase(const std::string& settingsFolder, std::string& notice) {
    constexpr size_t socketPathRoom = sizeof(sockaddr_un::sun_path) - 1;
    const std::string name = "tokivu-" + ChannelId(settingsFolder);
    const auto fits = [&](const std::string& base) {
        return base.size() + SocketEnding.size() <= socketPathRoom;
    };
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        const int fd = ::open(xdg, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string folder = IsPrivateFolder(fd) ? SteadyPathOf(fd, xdg) : std::string();
        if (fd >= 0) ::close(fd);
        if (!folder.empty() && fits(folder + "/" + name)) return folder + "/" + name;
    }
    const std::string inTmp = "tokivu-" + std::to_string(::getuid());
    const int tmp = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int own = tmp >= 0 ? OpenPrivateFolderIn(tmp, inTmp.c_str()) : -1;
    if (tmp >= 0) ::close(tmp);
    if (own >= 0) {
        ::close(own);
        return fits("/tmp/" + inTmp + "/" + name) ? "/tmp/" + inTmp + "/" + name : std::string();
    }
    // Someone else's folder of that name, one others may write, a link or a
    // file is no place for it: a private folder of the user's own is.
    const std::string cache = PrivateFolderInCache();
    if (cache.empty() || !fits(cache + "/" + name)) return {};
    notice = "/tmp/" + inTmp + " is not this user's own private folder: the channel to this clock is in " +
             cache + " instead";
    return cache + "/" + name;
}

int Report(const ChannelReply& reply) {
    if (reply.Result == ChannelReply::Status::Failed) {
        PrintError(QString::fromStdString(reply.Text));
        return 1;
    }
    if (!reply.Text.empty())
        PrintOut(QString::fromStdString(reply.Text) + (reply.Text.back() == '\n' ? "" : "\n"));
    return 0;
}

// Sends until answered, while a clock holds the channel but does not listen
// yet. `stillHeld` says whether to go on; nothing when it is no longer held.
template <class StillHeld>
std::optional<int> SendWhileHeld(const ClockChannel& channel, const ChannelRequest& request,
                                 StillHeld stillHeld, const std::function<bool()>& stopAsked) {
    QElapsedTimer waited;
    waited.start();
    std::string problem;
    while (stillHeld()) {
        ChannelReply reply;
        const ClockChannel::Attempt attempt = channel.TrySend(request, reply, problem, stopAsked);
        if (stopAsked()) {
            PrintError("stopped while waiting for the clock running for these settings");
            return 1;
        }
        switch (attempt) {
        case ClockChannel::Attempt::Answered: return Report(reply);
        case ClockChannel::Attempt::NoAnswer:
            PrintError("the clock running for these settings does not answer (" +
                       QString::fromStdString(problem) + ")");
            return 1;
        case ClockChannel::Attempt::NotListening: break;
        }
        if (waited.elapsed() > ClockChannel::StartingClockWaitMs) {
            PrintError("a clock for these settings is starting or ending, and does not answer (" +
                       QString::fromStdString(problem) + ")");
            return 1;
        }
        QThread::msleep(RetryPauseMs);
    }
    return std::nullopt;
}
}  // namespace

ClockChannel::ClockChannel(const std::string& settingsFolder) : settingsFolder_(settingsFolder) {
    const std::string base = ChannelBase(settingsFolder, notice_);
    if (base.empty()) return;
    socketPath_ = base + std::string(SocketEnding);
    lockPath_ = base + ".lock";
}

ClockChannel::~ClockChannel() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool ClockChannel::Claim() {
    if (lockFd_ >= 0) return true;
    if (lockPath_.empty()) {
        PrintError(
            "no private folder for the channel to this clock ($XDG_RUNTIME_DIR, /tmp or the cache "
            "folder): later starts will not find it");
        return true;
    }
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        // Said by the clock, once: its later starts and commands stay quiet.
        if (!notice_.empty()) PrintError(QString::fromStdString(std::exchange(notice_, {})));
        return true;
    }
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (error == EWOULDBLOCK) return false;
    PrintError(QString::fromStdString("cannot lock " + lockPath_ + ": " + std::strerror(error) +
                                      "; later starts will not find this clock"));
    lockPath_.clear();
    socketPath_.clear();
    return true;
}

bool ClockChannel::HeldByAnother() const {
    if (lockFd_ >= 0 || lockPath_.empty()) return false;
    const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

ClockChannel::Attempt ClockChannel::TrySend(const ChannelRequest& request, ChannelReply& reply,
                                            std::string& problem,
                                            const std::function<bool()>& stopAsked) const {
    const int fd = ConnectTo(socketPath_);
    if (fd < 0) {
        problem = std::string("cannot connect: ") + std::strerror(errno);
        return Attempt::NotListening;
    }
    std::string unsent = EncodeRequest(request);
    bool connected = true;
    QElapsedTimer waited;
    waited.start();
    std::string received;
    const auto result = [fd](Attempt attempt) {
        ::close(fd);
        return attempt;
    };
    for (;;) {
        while (connected && !unsent.empty()) {
            const ssize_t count = ::send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count >= 0)
                unsent.erase(0, static_cast<std::size_t>(count));
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            else if (errno != EINTR)
                connected = false;
        }
        while (connected && received.size() < LargestFrameBytes) {
            char chunk[4096];
            const ssize_t count =
                ::read(fd, chunk, std::min(sizeof chunk, LargestFrameBytes - received.size()));
            if (count > 0)
                received.append(chunk, static_cast<std::size_t>(count));
            else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                connected = false;
            else if (errno != EINTR)
                break;
        }
        const ReceivedFrame first = FirstFrame(received);
        if (first.Is == ReceivedFrame::State::Complete) {
            if (const std::optional<ChannelReply> decoded = DecodeReply(first.Payload)) {
                reply = *decoded;
                return result(Attempt::Answered);
            }
            problem = "its reply is not one this program understands";
            return result(Attempt::NoAnswer);
        }
        // A clock that is ending drops what it has not answered: like one not
        // listening, it is tried again until it has let the channel go.
        if (received.empty() && !connected) {
            problem = "it closed the connection";
            return result(Attempt::NotListening);
        }
        const int left = ReplyWaitMs - static_cast<int>(waited.elapsed());
        if (first.Is == ReceivedFrame::State::TooLarge || !connected || left <= 0 || stopAsked()) {
            problem = connected ? "no reply in time" : "it closed the connection";
            if (first.Is == ReceivedFrame::State::TooLarge) problem = "its reply is too long";
            return result(Attempt::NoAnswer);
        }
        // In short waits, so that a stop signal is heard while the clock thinks.
        pollfd ready{fd, static_cast<short>(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0};
        ::poll(&ready, 1, std::min(left, StopCheckMs));
    }
}

std::optional<int> BecomeClockOrSend(ClockChannel& channel, const ChannelRequest& request,
                                     const std::function<bool()>& stopAsked) {
    // Each try claims first: a clock that ended meanwhile leaves its place to this start.
    return SendWhileHeld(
        channel, request, [&] { return !channel.Claim(); }, stopAsked);
}

int SendToClock(ClockChannel& channel, const ChannelRequest& request,
                const std::function<bool()>& stopAsked) {
    if (std::optional<int> status = SendWhileHeld(
            channel, request, [&] { return channel.HeldByAnother(); }, stopAsked))
        return *status;
    PrintError("no clock is running for these settings");
    return 1;
}

}  // namespace tokivu
