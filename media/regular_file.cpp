/*
 * Reads a whole regular file into memory, up to a caller's byte limit, and reports either the
 * bytes or why there are none. FileDescriptor closes the descriptor on every return path. The file
 * is opened first, then fstat checks what was actually opened, then reads fill a buffer that grows
 * until end of file or until it passes the limit.
 */
#include "media/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tokivu {

namespace {

// Holds a descriptor and closes it when the scope ends; a negative value is kept but never closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

RegularFile ReadRegularFile(const std::string& path, uint64_t limit) {
    RegularFile file;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // Status stays at its default, OpenFailed, unless stat finds something that is not a regular
    // file.
    if (fd.Get() < 0) {
        file.error = errno;
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        struct stat info {};
        if (file.error != ENOENT && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            file.status = RegularFile::Status::NotRegular;
            file.type = info.st_mode & S_IFMT;
        }
        return file;
    }
    struct stat info {};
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
    // Set ahead of both size checks, so the returns at 514 and 521 report TooLarge without setting
    // it again.
    file.status = RegularFile::Status::TooLarge;
    if (static_cast<uint64_t>(info.st_size) > limit) return file;

    // The file may grow while it is read; one byte over the limit is enough to tell.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > limit) return file;
            // Doubles up to limit + 1: with size 10 and limit 100, the buffer goes 11, 22, 44, 88,
            // 101, and 101 bytes read means too large.
            bytes.resize(static_cast<std::size_t>(std::min<uint64_t>(uint64_t{got} * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.status = RegularFile::Status::ReadFailed;
            file.error = errno;
            return file;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unused tail, including the probe byte when the file did not grow.
    bytes.resize(got);
    file.status = RegularFile::Status::Read;
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace tokivu
