#pragma once
#include <sys/stat.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <variant>

#include "formats/regular_file.h"

namespace tokivu {

// Why a file could not be written: the system's reason (or ours), without
// the file's name. Error is the errno behind it, 0 when the refusal is ours.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const std::string& reason, int error = 0)
        : std::runtime_error(reason), Error(error) {}
    int Error;
};

// Throws FileWriteError with the system's text for errno `error`.
[[noreturn]] void FailWithErrno(int error);

// A folder held open (O_PATH: for the *at calls), and what fstat said of it when it was opened.
struct OpenedFolder {
    UniqueFd Fd;
    struct stat Info {};
};

// Whether a symbolic link may be followed. Whoever could have put it there
// (the owner of the folder it lies in, and in a shared folder with the sticky
// bit the link's owner too) must be root or own what it leads to: a file, or
// for a file not made yet the folder it would be made in. So a user's link to
// a file of their own works, and no link makes anyone write where its maker
// could not. A folder anyone may change without the sticky bit gives no link
// to follow.
bool MayFollowLink(const struct stat& folder, const struct stat& link, const struct stat& target);

// Opens a folder by walking its path from "/" one name at a time, each opened
// relative to the folder before with O_NOFOLLOW, so that nothing swapped in
// on the way is taken for what was checked. Symbolic links on the way are
// followed as MayFollowLink says, their folders never made.
class FolderWalk {
public:
    // Towards an absolute path. With makeMissing, its missing folders are made
    // with mkdirat: privateFolder (when on the path) 0700, the others 0755, under the umask.
    FolderWalk(const std::string& path, bool makeMissing, const std::string& privateFolder = "");
    // Towards a path relative to an open folder (or absolute), making nothing.
    FolderWalk(OpenedFolder from, const std::string& path);

    // Walks on to the end. With stopAtOthers, stops instead before the first
    // folder or link on the way that is not root's, and returns false: its
    // owner is then NextOwner().
    bool Walk(bool stopAtOthers = false);

    // The folder reached (or where the walk stopped).
    OpenedFolder& Folder() { return current_; }
    const struct stat& NextOwner() const { return next_; }

private:
    struct Name {
        std::string Text;
        bool Make = false;
        mode_t Mode = 0755;
    };
    // Checks a link, once what it leads to has been walked.
    struct LinkCheck {
        struct stat Folder;
        struct stat Link;
        std::string Text;
    };
    using Step = std::variant<Name, LinkCheck>;

    void Queue(const std::string& path, bool make, const std::string& privateFolder);
    void QueueLink(const std::string& name, const struct stat& link);
    void Enter(UniqueFd fd);

    OpenedFolder current_;
    std::deque<Step> steps_;
    struct stat next_ {};
    int links_ = 0;
};

// The text of the symbolic link `name` in a folder, lstat's `link` for its size.
std::string ReadLinkAt(int folder, const std::string& name, const struct stat& link);

// The folder part and the last name of a path ("a/b" -> "a", "b"; "b" -> ".", "b").
std::pair<std::string, std::string> SplitLastName(const std::string& path);

}  // namespace tokivu
