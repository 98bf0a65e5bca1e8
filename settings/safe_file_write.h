#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "formats/regular_file.h"
#include "settings/folder_walk.h"
#include "settings/work_in_folder.h"

namespace tokivu {

// What a rewrite makes of the file it replaces: given its bytes (status Read)
// or why they could not be read (OpenFailed with ENOENT: there is no file),
// it returns the new text, or throws FileWriteError to leave the file as it is.
using Rewrite = std::function<std::string(const RegularFile& old)>;

// Replaces the file `name` in an open folder with what `rewrite` makes of it.
// The text goes to a temporary file beside it (created new under a name
// nobody can guess, never through a link), reaches the disk and is renamed
// over the file within the same folder, so a crash leaves the old or the new
// file, never a mix; an existing file keeps its permissions. A symbolic link
// stays a link and the file it leads to is written (or created), as
// MayFollowLink allows. A file that belongs to neither the folder's owner nor
// the user saving is refused, and so is a read-only one: keeping it is the
// user's choice. In a folder that takes no new files (or lets only their
// owners replace them) a writable file is rewritten in place instead. Throws
// FileWriteError when refused, having changed nothing.
void RewriteFileSafely(OpenedFolder& folder, const std::string& name, uint64_t readLimit,
                       const Rewrite& rewrite);

// Reads the file `name` in the folder at folderPath, walked to and followed
// as a rewrite would be, so that nobody's link leads a read where a save
// would not go (that gives OpenFailed with EACCES).
RegularFile ReadFileSafely(const std::string& folderPath, const std::string& name, uint64_t limit);

// The whole text of the file `name` in a folder (see WorkInFolder), as above.
void WriteFileSafely(const FolderRequest& folder, const std::string& name, const std::string& text);
// The same for the file at path, in a folder that exists.
void WriteFileSafely(const std::string& path, const std::string& text);

// Removes the file `name` from a folder (see WorkInFolder), a link itself
// rather than what it leads to. No file, or no folder, is nothing to remove.
void RemoveFileSafely(const std::string& folderPath, const std::string& name);

}  // namespace tokivu
