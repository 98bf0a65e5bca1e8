#include "settings/safe_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tokivu {

namespace {

constexpr int MaxLinks = 40;  // the kernel's own limit on links followed in a row

// The file to write once the links at its name are followed: its folder, its
// name there, and what lstat said of it (nothing when it is not there yet).
struct Target {
    OpenedFolder Folder;
    std::string Name;
    std::optional<struct stat> Existing;
};

OpenedFolder Duplicate(const OpenedFolder& folder) {
    OpenedFolder copy{UniqueFd(::fcntl(folder.Fd.Get(), F_DUPFD_CLOEXEC, 0)), folder.Info};
    if (copy.Fd.Get() < 0) FailWithErrno(errno);
    return copy;
}

Target FindTarget(const OpenedFolder& folder, const std::string& name) {
    Target target{Duplicate(folder), name, std::nullopt};
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::fstatat(target.Folder.Fd.Get(), target.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) FailWithErrno(errno);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.Existing = info;
            return target;
        }
        if (links == MaxLinks) FailWithErrno(ELOOP);
        const auto [path, last] = SplitLastName(ReadLinkAt(target.Folder.Fd.Get(), target.Name, info));
        FolderWalk walk(Duplicate(target.Folder), path);
        walk.Walk();
        OpenedFolder next = std::move(walk.Folder());
        struct stat leadsTo {};
        const bool exists = ::fstatat(next.Fd.Get(), last.c_str(), &leadsTo, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT) FailWithErrno(errno);
        // Whatever it leads to: merely opening a FIFO or a device (a watchdog, a tape) acts.
        if (!MayFollowLink(target.Folder.Info, info, exists ? leadsTo : next.Info))
            throw FileWriteError(exists ? "it is a symbolic link to a file of another user's"
                                        : "it is a symbolic link into a folder of another user's");
        target.Folder = std::move(next);
        target.Name = last;
    }
}

// Only a file of the folder's owner, or of the user saving, is read and
// rewritten: anything else there (a hard link to another user's file, say) is
// not theirs. Root's own files count only in root's folders: root reads in a
// user's folder, and saves there as the user.
bool OwnerMayRewrite(const struct stat& file, const Target& target) {
    const uid_t user = ::geteuid();
    return file.st_uid == target.Folder.Info.st_uid || (user != 0 && file.st_uid == user);
}

// What a replaced file keeps of the one it replaces.
struct KeptFile {
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
    dev_t Device;
    ino_t Inode;
};

// Writes the whole text from the start of the file; 0 or errno.
int WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put =
            ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// The folder, not the file, says no: a folder that takes no new files, or a
// shared (sticky) one where only the owner may replace the file.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// name.<pid>.<16 random hex digits>.tmp: nobody can make it beforehand, and
// a killed save's file can be told from a running one's.
std::string TempName(const std::string& name) {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        static uint64_t counter = 0;
        random = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (++counter * 0x9E3779B97F4A7C15u);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    return name + "." + std::to_string(::getpid()) + "." + hex + ".tmp";
}

// A save killed halfway leaves its temporary file: remove those whose process
// is gone. Another live process may be writing with its own.
void RemoveStaleTemps(const Target& target) {
    const int listing = ::openat(target.Folder.Fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return;
    }
    const std::string prefix = target.Name + ".";
    const std::string suffix = ".tmp";
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::size_t dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot > 9 || middle.size() - dot - 1 != 16) continue;
        const std::string digits = middle.substr(0, dot);
        const std::string random = middle.substr(dot + 1);
        if (digits.find_first_not_of("0123456789") != std::string::npos ||
            random.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(target.Folder.Fd.Get(), name.c_str(), 0);
    }
    ::closedir(folder);
}

// Writes the text beside the target, flushes it to disk and renames it over
// the target, so readers see the old or the new file and nothing between.
// Returns false, having changed nothing, when the folder refuses the
// temporary file or its rename over an existing target.
bool ReplaceThroughTemp(const Target& target, const std::string& text, const std::optional<KeptFile>& kept) {
    const int folder = target.Folder.Fd.Get();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = TempName(target.Name);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (kept && FolderRefuses(errno)) return false;
        FailWithErrno(errno);
    }
    auto fail = [&](int error) {
        ::close(fd);
        ::unlinkat(folder, temp.c_str(), 0);
        FailWithErrno(error);
    };
    if (kept) ::fchmod(fd, kept->Mode);  // the old file's permissions; the umask's otherwise
    // Root writing where the folder is not its own keeps the file whose it
    // was: the old file's owner, or for a new file the folder's.
    if (::geteuid() == 0) {
        if (kept)
            (void)::fchown(fd, kept->Owner, kept->Group);
        else
            (void)::fchown(fd, target.Folder.Info.st_uid, target.Folder.Info.st_gid);
    }
    if (const int error = WriteAll(fd, text)) fail(error);
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        FailWithErrno(error);
    }
    if (::renameat(folder, temp.c_str(), folder, target.Name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        if (kept && FolderRefuses(error)) return false;
        FailWithErrno(error);
    }
    // Best effort: the rename itself already happened.
    if (const UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); listing.Get() >= 0)
        ::fsync(listing.Get());
    return true;
}

// Rewrites the file where it is: the one way left when its folder takes no
// new files. A crash or a full disk in the middle can leave a mix of old and
// new text, which the temporary file avoids everywhere else.
void WriteInPlace(const Target& target, const std::string& text, const KeptFile& kept) {
    UniqueFd fd(::openat(target.Folder.Fd.Get(), target.Name.c_str(),
                         O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) FailWithErrno(errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) FailWithErrno(errno);
    if (!S_ISREG(info.st_mode) || info.st_dev != kept.Device || info.st_ino != kept.Inode ||
        !OwnerMayRewrite(info, target))
        throw FileWriteError("it was replaced while it was being saved");
    if (const int error = WriteAll(fd.Get(), text)) FailWithErrno(error);
    if (::ftruncate(fd.Get(), static_cast<off_t>(text.size())) != 0) FailWithErrno(errno);
    if (::fsync(fd.Get()) != 0) FailWithErrno(errno);
    if (::close(fd.Release()) != 0) FailWithErrno(errno);
}

}  // namespace

void RewriteFileSafely(OpenedFolder& folder, const std::string& name, uint64_t readLimit,
                       const Rewrite& rewrite) {
    const Target target = FindTarget(folder, name);
    RegularFile old;
    old.error = ENOENT;
    std::optional<KeptFile> kept;
    if (target.Existing) {
        if (S_ISDIR(target.Existing->st_mode)) FailWithErrno(EISDIR);
        if (S_ISREG(target.Existing->st_mode) && !OwnerMayRewrite(*target.Existing, target))
            throw FileWriteError("it belongs to neither the folder's owner nor the user saving it");
        UniqueFd fd(::openat(target.Folder.Fd.Get(), target.Name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat info {};
        if (fd.Get() < 0) {
            old.error = errno;
            // A socket cannot be opened at all; say what it is rather than ENXIO.
            if (old.error != ENOENT && !S_ISREG(target.Existing->st_mode)) {
                old.status = RegularFile::Status::NotRegular;
                old.type = target.Existing->st_mode & S_IFMT;
            }
        } else if (::fstat(fd.Get(), &info) != 0) {
            FailWithErrno(errno);
        } else if (!S_ISREG(info.st_mode)) {
            old.status = RegularFile::Status::NotRegular;
            old.type = info.st_mode & S_IFMT;
        } else {
            if (!OwnerMayRewrite(info, target))
                throw FileWriteError("it belongs to neither the folder's owner nor the user saving it");
            if (::faccessat(target.Folder.Fd.Get(), target.Name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
                FailWithErrno(errno);
            kept = KeptFile{info.st_mode & 07777, info.st_uid, info.st_gid, info.st_dev, info.st_ino};
            old = ReadRegularFile(std::move(fd), readLimit);
        }
    }
    const std::string text = rewrite(old);
    RemoveStaleTemps(target);
    if (!ReplaceThroughTemp(target, text, kept)) WriteInPlace(target, text, *kept);
}

RegularFile ReadFileSafely(const std::string& folderPath, const std::string& name, uint64_t limit) {
    RegularFile file;
    try {
        FolderWalk walk(folderPath, false);
        walk.Walk();
        const Target target = FindTarget(walk.Folder(), name);
        if (!target.Existing) {
            file.error = ENOENT;
            return file;
        }
        if (S_ISREG(target.Existing->st_mode) && !OwnerMayRewrite(*target.Existing, target)) {
            file.error = EACCES;
            return file;
        }
        UniqueFd fd(::openat(target.Folder.Fd.Get(), target.Name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (fd.Get() < 0) {
            file.error = errno;
            // A socket cannot be opened at all; say what it is rather than ENXIO.
            if (file.error != ENOENT && !S_ISREG(target.Existing->st_mode)) {
                file.status = RegularFile::Status::NotRegular;
                file.type = target.Existing->st_mode & S_IFMT;
            }
            return file;
        }
        return ReadRegularFile(std::move(fd), limit);
    } catch (const FileWriteError& e) {
        file.error = e.Error != 0 ? e.Error : EACCES;
        return file;
    }
}

void WriteFileSafely(const FolderRequest& folder, const std::string& name, const std::string& text) {
    WorkInFolder(folder, [&](OpenedFolder& opened) {
        RewriteFileSafely(opened, name, 0, [&](const RegularFile&) { return text; });
    });
}

void WriteFileSafely(const std::string& path, const std::string& text) {
    const auto [folder, name] = SplitLastName(path);
    WriteFileSafely(FolderRequest{folder, false, ""}, name, text);
}

void RemoveFileSafely(const std::string& folderPath, const std::string& name) {
    try {
        WorkInFolder(FolderRequest{folderPath, false, ""}, [&](OpenedFolder& folder) {
            if (::unlinkat(folder.Fd.Get(), name.c_str(), 0) != 0 && errno != ENOENT) FailWithErrno(errno);
        });
    } catch (const FileWriteError& e) {
        if (e.Error != ENOENT) throw;
    }
}

}  // namespace tokivu
