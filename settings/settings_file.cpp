#include "settings/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/clock_constants.h"
#include "core/file_names.h"
#include "formats/regular_file.h"
#include "settings/ini_file.h"
#include "settings/ini_number.h"

namespace tokivu {

namespace {

constexpr std::string_view SettingsSection = "Tokivu";

// The keys in the order a new file lists them.
enum KeyIndex : std::size_t { SoundKey, ColorKey, AnaModeKey, DigModeKey, LeftKey, TopKey, ZoomKey };
constexpr std::string_view SettingsKeys[] = {"sound", "color", "anaMode", "digMode", "x_", "y_", "zoom"};

struct FileRead {
    // Foreign: too large or UTF-16, so not a settings text of ours.
    enum Kind { Missing, Text, Foreign, Failed };
    Kind kind = Missing;
    std::string text;
    std::string failure;  // why a Failed or Foreign file cannot be used
    mode_t mode = 0;
};

std::string FileTypeName(mode_t type) {
    switch (type) {
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "of an unknown type";
    }
}

FileRead ReadSettingsFile(const std::string& path) {
    FileRead result;
    RegularFile file = ReadRegularFile(path, SettingsFileLimit);
    result.mode = file.permissions;
    switch (file.status) {
    case RegularFile::Status::Read: break;
    case RegularFile::Status::OpenFailed:
        result.kind = file.error == ENOENT ? FileRead::Missing : FileRead::Failed;
        result.failure = std::strerror(file.error);
        return result;
    case RegularFile::Status::NotRegular:
        result.kind = FileRead::Failed;
        result.failure = file.type == S_IFDIR ? std::strerror(EISDIR)
                                              : "it is not a regular file (" + FileTypeName(file.type) + ")";
        return result;
    case RegularFile::Status::TooLarge:
        result.kind = FileRead::Foreign;
        result.failure = "it is larger than 1 MiB, the most the clock reads; it is kept as it is";
        return result;
    case RegularFile::Status::ReadFailed:
        result.kind = FileRead::Failed;
        result.failure = std::strerror(file.error);
        return result;
    }
    // Appending 8-bit lines to a UTF-16 file would leave a mix of both.
    if (file.bytes.starts_with("\xFF\xFE") || file.bytes.starts_with("\xFE\xFF")) {
        result.kind = FileRead::Foreign;
        result.failure = "it is UTF-16 text, which the clock neither reads nor writes; it is kept as it is";
        return result;
    }
    result.kind = FileRead::Text;
    result.text = std::move(file.bytes);
    return result;
}

[[noreturn]] void ThrowWriteError(const std::string& path, const std::string& reason) {
    throw SettingsWriteError("Cannot write the settings file " + path + ": " + reason);
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    ThrowWriteError(path, std::strerror(error));
}

// The kernel's own limit on links followed in a row.
constexpr int MaxLinkHops = 40;

// A settings file that is a symbolic link stays one: the save writes the file
// it points to, even one that does not exist yet.
std::string ResolveTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current(path);
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current.string();
        const fs::path link = fs::read_symlink(current, ec);
        if (ec) return current.string();  // whatever stops reading it stops writing it too
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    ThrowWriteError(path, ELOOP);
}

std::string TempPathFor(const std::string& target, pid_t pid) {
    return target + "." + std::to_string(pid) + ".tmp";
}

// A save killed halfway leaves its temporary file; remove those whose
// process is gone. Another live process may be saving with its own file.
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

// Writes the text beside the target, flushes it to disk and renames it over
// the target, so readers see the old or the new file and nothing between.
// Returns false, having changed nothing, when the folder refuses the
// temporary file or its rename over an existing target.
bool ReplaceThroughTemp(const std::string& path, const std::string& target, const std::string& text,
                        std::optional<mode_t> mode) {
    const bool targetExists = mode.has_value();
    const std::string temp = TempPathFor(target, getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        if (targetExists && FolderRefuses(errno)) return false;
        ThrowWriteError(path, errno);
    }
    auto fail = [&](int error) {
        close(fd);
        unlink(temp.c_str());
        ThrowWriteError(path, error);
    };
    if (mode) fchmod(fd, *mode);  // keep the old file's permissions; umask applies otherwise
    if (const int error = WriteAll(fd, text)) fail(error);
    if (fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        ThrowWriteError(path, error);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        if (targetExists && FolderRefuses(error)) return false;
        ThrowWriteError(path, error);
    }
    SyncFolder(target);
    return true;
}

// Rewrites an existing file where it is: the one way left when its folder
// takes no new files. A crash or a full disk in the middle can leave a mix of
// old and new text, which the temporary file avoids everywhere else.
void WriteInPlace(const std::string& path, const std::string& target, const std::string& text) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) ThrowWriteError(path, errno);
    auto fail = [&](const std::string& reason) {
        close(fd);
        ThrowWriteError(path, reason);
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        fail("it is not a regular file (" + FileTypeName(info.st_mode & S_IFMT) + ")");
    if (const int error = WriteAll(fd, text)) fail(std::strerror(error));
    if (ftruncate(fd, static_cast<off_t>(text.size())) != 0) fail(std::strerror(errno));
    if (fsync(fd) != 0) fail(std::strerror(errno));
    if (close(fd) != 0) ThrowWriteError(path, errno);
}

std::mutex saveMutex;

}  // namespace

std::string SettingsFilePath(const std::string& exeDir) {
    if (!exeDir.empty() && exeDir.back() != '/') return exeDir + "/" + SettingsFileName;
    return exeDir + SettingsFileName;
}

StoredSettings LoadSettings(const std::string& exeDir) {
    StoredSettings settings;
    FileRead file = ReadSettingsFile(SettingsFilePath(exeDir));
    if (file.kind == FileRead::Text) {
        const IniText ini(std::move(file.text));
        const auto values = ini.Values(SettingsSection, SettingsKeys);
        auto read = [&](KeyIndex key, int32_t fallback) { return IniIntegerOr(values[key], fallback); };
        settings.SoundOn = read(SoundKey, 1) != 0;
        // Only the low byte counts: 255 is the wandering colour, -1.
        settings.ColorMode = static_cast<int8_t>(static_cast<uint8_t>(read(ColorKey, -1) & 0xFF));
        settings.ShowHands = read(AnaModeKey, 1) != 0;
        settings.ShowReadouts = read(DigModeKey, 1) != 0;
        settings.Left = read(LeftKey, 5);
        settings.Top = read(TopKey, 7);
        const int zoom = read(ZoomKey, 0);
        settings.Zoom = IsZoom(zoom) ? zoom : 0;
    }
    return settings;
}

void SaveSettings(const std::string& exeDir, const StoredSettings& settings) {
    const std::lock_guard lock(saveMutex);
    const std::string path = SettingsFilePath(exeDir);
    const std::string target = ResolveTarget(path);

    FileRead old = ReadSettingsFile(target);
    // A file we cannot read may hold something we would lose, and so may an
    // oversized or UTF-16 one, which is no settings text of ours: all stay.
    if (old.kind == FileRead::Failed || old.kind == FileRead::Foreign) ThrowWriteError(path, old.failure);
    std::optional<mode_t> mode;
    if (old.kind != FileRead::Missing) {
        // A read-only file is the user's choice to keep it as it is.
        if (access(target.c_str(), W_OK) != 0) ThrowWriteError(path, errno);
        mode = old.mode;
    }

    IniText ini(std::move(old.text));
    auto flag = [](bool on) { return on ? "1" : "0"; };
    const std::string color = std::to_string(static_cast<int>(settings.ColorMode));
    const std::string left = std::to_string(settings.Left);
    const std::string top = std::to_string(settings.Top);
    const std::string zoom = std::to_string(settings.Zoom);
    std::vector<IniText::Entry> entries = {
        {SettingsKeys[SoundKey], flag(settings.SoundOn)},
        {SettingsKeys[ColorKey], color},
        {SettingsKeys[AnaModeKey], flag(settings.ShowHands)},
        {SettingsKeys[DigModeKey], flag(settings.ShowReadouts)},
    };
    if (settings.PlaceKnown) {
        entries.push_back({SettingsKeys[LeftKey], left});
        entries.push_back({SettingsKeys[TopKey], top});
    }
    // The zoom is written only once chosen.
    if (IsZoom(settings.Zoom)) entries.push_back({SettingsKeys[ZoomKey], zoom});
    ini.Set(SettingsSection, entries);

    const std::string& text = ini.Text();
    // The next start must read back what is saved: a file that would grow
    // past what the clock reads is kept as it was instead.
    if (text.size() > SettingsFileLimit)
        ThrowWriteError(path, "it would grow past 1 MiB, the most the clock reads; it is kept as it was");
    RemoveStaleTemps(target);
    if (!ReplaceThroughTemp(path, target, text, mode)) WriteInPlace(path, target, text);
}

}  // namespace tokivu
