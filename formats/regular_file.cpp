/*
 * Accepts a path or descriptor only as a regular file no larger than a limit, and reads it whole.
 * OpenRegularFile feeds OpenedRegularFile, which checks type and size with fstat on the open
 * descriptor. ReadOpenedFile passes any earlier failure through unchanged, or reads to end of
 * file. Status, errno, type and permissions are carried from OpenedFile into RegularFile.
 */
#include "formats/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tokivu {

std::string FileTypeName(mode_t type) {
    switch (type) {
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "of an unknown type";
    }
}

// A self-move keeps the descriptor; otherwise the old one is closed before the other's is taken,
// leaving the other at -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

OpenedFile OpenRegularFile(const std::string& path, uint64_t limit) {
    OpenedFile file;
    // O_NONBLOCK keeps opening a FIFO with no writer from blocking, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        file.error = errno;
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        struct stat info {};
        // stat is only for naming the type in the message; with ENOENT there is nothing to name.
        if (file.error != ENOENT && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            file.status = RegularFile::Status::NotRegular;
            file.type = info.st_mode & S_IFMT;
        }
        return file;
    }
    return OpenedRegularFile(std::move(fd), limit);
}

OpenedFile OpenedRegularFile(UniqueFd fd, uint64_t limit) {
    OpenedFile file;
    struct stat info {};
    // fstat on the open descriptor checks the same file that will be read, not the path again.
    if (::fstat(fd.Get(), &info) != 0) {
        file.status = RegularFile::Status::ReadFailed;
        file.error = errno;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status = RegularFile::Status::NotRegular;
        file.type = info.st_mode & S_IFMT;
        return file;
    }
    file.permissions = info.st_mode & 07777;
    file.size = static_cast<uint64_t>(info.st_size);
    // Set first so the early return reports it; a size exactly at the limit is accepted.
    file.status = RegularFile::Status::TooLarge;
    if (file.size > limit) return file;
    file.status = RegularFile::Status::Read;
    file.fd = std::move(fd);
    return file;
}

RegularFile ReadRegularFile(const std::string& path, uint64_t limit) {
    return ReadOpenedFile(OpenRegularFile(path, limit), limit);
}

RegularFile ReadRegularFile(UniqueFd fd, uint64_t limit) {
    return ReadOpenedFile(OpenedRegularFile(std::move(fd), limit), limit);
}

RegularFile ReadOpenedFile(OpenedFile opened, uint64_t limit) {
    RegularFile file;
    file.status = opened.status;
    file.error = opened.error;
    file.type = opened.type;
    file.permissions = opened.permissions;
    if (opened.status != RegularFile::Status::Read) return file;
    const UniqueFd& fd = opened.fd;
    // Set up front for the return inside the loop when more than limit bytes arrive.
    file.status = RegularFile::Status::TooLarge;

    // The file may grow while it is read; one byte over the limit is enough to tell.
    std::string bytes(static_cast<std::size_t>(opened.size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // Example: size 100, limit 1000: the buffer starts at 101 bytes and grows to 202, 404,
        // 808, then 1001; filling all 1001 returns TooLarge.
        if (got == bytes.size()) {
            if (got > limit) return file;
            bytes.resize(static_cast<std::size_t>(std::min<uint64_t>(uint64_t{got} * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.status = RegularFile::Status::ReadFailed;
            file.error = errno;
            return file;
        }
        // End of file; a file that shrank since fstat just gives fewer bytes.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unused zero bytes at the end.
    bytes.resize(got);
    file.status = RegularFile::Status::Read;
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace tokivu
