#include "settings/safe_file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "formats/regular_file.h"

namespace tokivu {

namespace {

[[noreturn]] void Fail(int error) { throw FileWriteError(std::strerror(error)); }

// The kernel's own limit on links followed in a row.
constexpr int MaxLinkHops = 40;

std::string TempPathFor(const std::string& target, pid_t pid) {
    return target + "." + std::to_string(pid) + ".tmp";
}

// A write killed halfway leaves its temporary file; remove those whose
// process is gone. Another live process may be writing with its own file.
void RemoveStaleTemps(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path targetPath(target);
    const std::string prefix = targetPath.filename().string() + ".";
    const std::string suffix = ".tmp";
    std::error_code ec;
    fs::path folder = targetPath.parent_path();
    if (folder.empty()) folder = ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == getpid() || pid <= 0) continue;
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void SyncFolder(const std::string& target) {
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the rename itself already happened
    close(fd);
}

// Writes the whole text from the start of the file; 0 or errno.
int WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put =
            pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// The folder, not the file, says no: a folder that takes no new files, or a
// shared (sticky) one where only the owner may replace the file.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// What a replaced file keeps of the one it replaces.
struct KeptFile {
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
};

// Root writing in a user's folder (sudo keeps the user's HOME) leaves the
// file the user's: the old file's owner, or for a new file the folder's.
// Nobody else may give a file away, and needs not.
void KeepOwner(int fd, const std::string& target, const std::optional<KeptFile>& kept) {
    if (geteuid() != 0) return;
    struct stat folder {};
    const std::string parent = std::filesystem::path(target).parent_path().string();
    if (kept)
        (void)fchown(fd, kept->Owner, kept->Group);
    else if (stat(parent.empty() ? "." : parent.c_str(), &folder) == 0)
        (void)fchown(fd, folder.st_uid, folder.st_gid);
}

// Writes the text beside the target, flushes it to disk and renames it over
// the target, so readers see the old or the new file and nothing between.
// Returns false, having changed nothing, when the folder refuses the
// temporary file or its rename over an existing target.
bool ReplaceThroughTemp(const std::string& target, const std::string& text,
                        const std::optional<KeptFile>& kept) {
    const bool targetExists = kept.has_value();
    const std::string temp = TempPathFor(target, getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        if (targetExists && FolderRefuses(errno)) return false;
        Fail(errno);
    }
    auto fail = [&](int error) {
        close(fd);
        unlink(temp.c_str());
        Fail(error);
    };
    if (kept) fchmod(fd, kept->Mode);  // keep the old file's permissions; umask applies otherwise
    KeepOwner(fd, target, kept);
    if (const int error = WriteAll(fd, text)) fail(error);
    if (fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        Fail(error);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        if (targetExists && FolderRefuses(error)) return false;
        Fail(error);
    }
    SyncFolder(target);
    return true;
}

// Rewrites an existing file where it is: the one way left when its folder
// takes no new files. A crash or a full disk in the middle can leave a mix of
// old and new text, which the temporary file avoids everywhere else.
void WriteInPlace(const std::string& target, const std::string& text) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Fail(errno);
    auto fail = [&](const std::string& reason) {
        close(fd);
        throw FileWriteError(reason);
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        fail("it is not a regular file (" + FileTypeName(info.st_mode & S_IFMT) + ")");
    if (const int error = WriteAll(fd, text)) fail(std::strerror(error));
    if (ftruncate(fd, static_cast<off_t>(text.size())) != 0) fail(std::strerror(errno));
    if (fsync(fd) != 0) fail(std::strerror(errno));
    if (close(fd) != 0) Fail(errno);
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current(path);
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current.string();
        const fs::path link = fs::read_symlink(current, ec);
        if (ec) return current.string();  // whatever stops reading it stops writing it too
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    Fail(ELOOP);
}

void WriteFileSafely(const std::string& path, const std::string& text) {
    const std::string target = FollowLinks(path);
    std::optional<KeptFile> kept;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) Fail(EISDIR);
        if (access(target.c_str(), W_OK) != 0) Fail(errno);
        kept = KeptFile{info.st_mode & 07777, info.st_uid, info.st_gid};
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    RemoveStaleTemps(target);
    if (!ReplaceThroughTemp(target, text, kept)) WriteInPlace(target, text);
}

}  // namespace tokivu
