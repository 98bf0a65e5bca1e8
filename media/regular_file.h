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

// Reads the file at path if it is a regular file of at most limit bytes. It is
// opened non-blocking, so that a FIFO or a device put in the file's place
// cannot stall the clock, and never becomes a controlling terminal.
RegularFile ReadRegularFile(const std::string& path, uint64_t limit);

}  // namespace tokivu
