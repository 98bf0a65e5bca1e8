#pragma once
#include <stdexcept>
#include <string>

namespace tokivu {

// Why a file could not be written (the system's reason, without the file's name).
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the whole file at path with text. The text goes to a temporary
// file beside it, reaches the disk and is renamed over the file, so a crash
// leaves the old or the new file, never a mix; an existing file keeps its
// permissions. A symbolic link stays a link, and the file it points to is
// written (or created). In a folder that takes no new files (or lets only
// their owners replace them) a writable file is rewritten in place instead.
// A read-only file is the user's choice to keep it: it is refused. Throws
// FileWriteError when the system refuses, having changed nothing.
void WriteFileSafely(const std::string& path, const std::string& text);

// The file a path names once its symbolic links are followed (it need not exist).
std::string FollowLinks(const std::string& path);

}  // namespace tokivu
