#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tokivu {

// A whole regular file read into memory, or why it was not.
struct RegularFile {
    enum class Status : uint8_t {
        Read,
        OpenFailed,  // error holds errno (ENOENT: there is no such file)
        NotRegular,  // type holds the file type bits (S_IFDIR, S_IFIFO, S_IFSOCK...)
        TooLarge,    // over the caller's limit, checked before and while reading
        ReadFailed,  // error holds errno
    };
    Status status = Status::OpenFailed;
    int error = 0;
    mode_t type = 0;
    mode_t permissions = 0;  // of a file read
    std::string bytes;
};

// "a FIFO", "a socket"... for a file type that is not a regular file.
std::string FileTypeName(mode_t type);

// An open file descriptor, closed with its owner.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    int Get() const { return fd_; }
    int Release();

private:
    int fd_;
};

// A regular file of at most the caller's limit, opened for reading (status
// Read), or why it was not; size is what it held when it was opened.
struct OpenedFile {
    RegularFile::Status status = RegularFile::Status::OpenFailed;
    int error = 0;
    mode_t type = 0;
    mode_t permissions = 0;
    uint64_t size = 0;
    UniqueFd fd;
};

// Opens the file at path if it is a regular file of at most limit bytes. It
// is opened non-blocking, so that a FIFO or a device put in the file's place
// cannot stall the clock, and never becomes a controlling terminal.
OpenedFile OpenRegularFile(const std::string& path, uint64_t limit);

// The same for a file already open (by openat, say).
OpenedFile OpenedRegularFile(UniqueFd fd, uint64_t limit);

// Reads the file at path, opened as above, whole.
RegularFile ReadRegularFile(const std::string& path, uint64_t limit);
// Reads an open file whole, as above.
RegularFile ReadRegularFile(UniqueFd fd, uint64_t limit);
// Reads a file opened as above whole (or says why it was not opened).
RegularFile ReadOpenedFile(OpenedFile opened, uint64_t limit);

}  // namespace tokivu
