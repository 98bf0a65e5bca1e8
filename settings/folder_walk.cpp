/*
 * Opens a folder as a chain of O_PATH descriptors, one name at a time, so that each check is made
 * on the object actually opened. The constructors seed current_ with "/", "." or a given folder
 * and fill the steps_ deque from the path. Walk then takes steps from the front: it enters
 * folders, makes missing ones, and splices each symbolic link's own path in ahead of the remaining
 * names. links_ counts links over the whole walk.
 */
#include "settings/folder_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tokivu {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int MaxLinks = 40;

// O_PATH: a folder the user may pass through but not list is walked all the same.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Keeps a lone "/", so "a/b//" becomes "a/b" while "/" stays "/".
std::string WithoutSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

void FailWithErrno(int error) { throw FileWriteError(std::strerror(error), error); }

// Example: in a root-owned, sticky, world-writable folder, a link made by uid 1000 to a folder of
// uid 1000's passes. The same link made by uid 1001 fails.
bool MayFollowLink(const struct stat& folder, const struct stat& link, const struct stat& target) {
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    if ((folder.st_mode & S_IWOTH) != 0 && !sticky) return false;
    const auto harmless = [&](uid_t maker) { return maker == 0 || maker == target.st_uid; };
    return harmless(folder.st_uid) && (!sticky || harmless(link.st_uid));
}

std::pair<std::string, std::string> SplitLastName(const std::string& path) {
    const std::string trimmed = WithoutSlashes(path);
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return {".", trimmed};
    return {slash == 0 ? "/" : trimmed.substr(0, slash), trimmed.substr(slash + 1)};
}

FolderWalk::FolderWalk(const std::string& path, bool makeMissing, const std::string& privateFolder) {
    Enter(UniqueFd(::open(path.starts_with('/') ? "/" : ".", FolderFlags)));
    // privateFolder is trimmed because Queue compares it with the "/name/name" path it builds,
    // which has no trailing slash.
    Queue(path, makeMissing, WithoutSlashes(privateFolder));
}

FolderWalk::FolderWalk(OpenedFolder from, const std::string& path) : current_(std::move(from)) {
    if (path.starts_with('/')) Enter(UniqueFd(::open("/", FolderFlags)));
    Queue(path, false, "");
}

void FolderWalk::Enter(UniqueFd fd) {
    if (fd.Get() < 0) FailWithErrno(errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) FailWithErrno(errno);
    if (!S_ISDIR(info.st_mode)) FailWithErrno(ENOTDIR);
    current_.Fd = std::move(fd);
    current_.Info = info;
}

void FolderWalk::Queue(const std::string& path, bool make, const std::string& privateFolder) {
    std::deque<Step> names;
    std::string walked;
    // Empty names and "." are skipped, so "a//./b" yields a and b, walked "/a" and "/a/b"; ".."
    // stays a step of its own.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        walked += "/" + name;
        names.push_back(Name{name, make, walked == privateFolder ? mode_t{0700} : mode_t{0755}});
    }
    // Put at the front, so a link's path is walked before the names that came after the link.
    steps_.insert(steps_.begin(), names.begin(), names.end());
}

std::string ReadLinkAt(int folder, const std::string& name, const struct stat& link) {
    // A reported size of 0 falls back to 255. The extra byte lets a text that fills the whole
    // buffer be seen as longer than the link was.
    std::string text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    // No longer a link, or a longer one, than it was a moment ago.
    const bool replaced = length < 0 ? errno == EINVAL : static_cast<std::size_t>(length) >= text.size();
    if (replaced) throw FileWriteError(name + " was replaced while it was being looked at", EAGAIN);
    if (length < 0) FailWithErrno(errno);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void FolderWalk::QueueLink(const std::string& name, const struct stat& link) {
    if (++links_ > MaxLinks) FailWithErrno(ELOOP);
    const std::string text = ReadLinkAt(current_.Fd.Get(), name, link);
    // Pushed before Queue puts the link's names ahead of it, so this check runs only once current_
    // is the folder where the link's path ends.
    steps_.push_front(LinkCheck{current_.Info, link, name});
    if (text.starts_with('/')) Enter(UniqueFd(::open("/", FolderFlags)));
    Queue(text, false, "");
}

bool FolderWalk::Walk(bool stopAtOthers) {
    while (!steps_.empty()) {
        if (const auto* check = std::get_if<LinkCheck>(&steps_.front())) {
            if (!MayFollowLink(check->Folder, check->Link, current_.Info))
                throw FileWriteError("the symbolic link " + check->Text +
                                     " on the way leads to a folder of another user's");
            steps_.pop_front();
            continue;
        }
        const Name name = std::get<Name>(steps_.front());
        if (name.Text == "..") {
            Enter(UniqueFd(::openat(current_.Fd.Get(), "..", FolderFlags)));
            steps_.pop_front();
            continue;
        }
        struct stat info {};
        if (::fstatat(current_.Fd.Get(), name.Text.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT || !name.Make) FailWithErrno(error);
            // Not popped: the loop looks at the name again. An EEXIST from a folder made in the
            // meantime is not an error.
            if (::mkdirat(current_.Fd.Get(), name.Text.c_str(), name.Mode) != 0 && errno != EEXIST)
                FailWithErrno(errno);
            continue;  // look again at what is there now
        }
        if (S_ISLNK(info.st_mode)) {
            // The link stays at the front of steps_, and next_ holds the link's own lstat.
            if (stopAtOthers && info.st_uid != 0) {
                next_ = info;
                return false;
            }
            steps_.pop_front();
            QueueLink(name.Text, info);
            continue;
        }
        // Whatever is there when it is opened is what counts: a folder, or no step further.
        Enter(UniqueFd(::openat(current_.Fd.Get(), name.Text.c_str(), FolderFlags)));
        steps_.pop_front();
        // By this point the folder has been entered and its step popped, so current_ is already
        // the other user's folder.
        if (stopAtOthers && current_.Info.st_uid != 0) {
            next_ = current_.Info;
            return false;
        }
    }
    return true;
}

}  // namespace tokivu
