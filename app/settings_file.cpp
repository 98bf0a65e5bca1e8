#include "app/settings_file.h"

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
#include <string_view>

#include "app/ini_file.h"
#include "app/ini_number.h"
#include "app/window_placement.h"
#include "core/clock_constants.h"
#include "core/file_names.h"

namespace tokivu {

namespace {

constexpr std::string_view kSection = "Tokivu";


struct FileRead {
    // Foreign: too large or UTF-16, so not a settings text of ours.
    enum Kind { Missing, Text, Foreign, Failed };
    Kind kind = Missing;
    std::string text;
    int error = 0;
    mode_t mode = 0;
};

FileRead ReadSettingsFile(const std::string& path) {
    FileRead result;
    // O_NONBLOCK: a FIFO under the settings name must not stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        result.kind = result.error == ENOENT ? FileRead::Missing : FileRead::Failed;
        return result;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        result.kind = FileRead::Failed;
        close(fd);
        return result;
    }
    result.mode = info.st_mode & 07777;
    if (static_cast<uint64_t>(info.st_size) > kSettingsFileLimit) {
        result.kind = FileRead::Foreign;
        close(fd);
        return result;
    }
    // Read until the end or one byte past the limit, so that a file growing
    // meanwhile is still caught.
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = errno;
            result.kind = FileRead::Failed;
            close(fd);
            return result;
        }
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > kSettingsFileLimit) {
            result.kind = FileRead::Foreign;
            close(fd);
            return result;
        }
    }
    close(fd);
    // Appending 8-bit lines to a UTF-16 file would leave a mix of both.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        result.kind = FileRead::Foreign;
        return result;
    }
    result.kind = FileRead::Text;
    result.text = std::move(text);
    return result;
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    throw SettingsWriteError("Cannot write the settings file " + path + ": " + std::strerror(error));
}

// A symlinked settings file is updated where it points, keeping the link.
std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target(real);
    std::free(real);
    return target;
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

// Writes the text beside the target, flushes it to disk and renames it over
// the target, so readers see the old or the new file and nothing between.
void ReplaceFile(const std::string& path, const std::string& target, const std::string& text,
                 std::optional<mode_t> mode) {
    const std::string temp = TempPathFor(target, getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) ThrowWriteError(path, errno);
    auto fail = [&](int error) {
        close(fd);
        unlink(temp.c_str());
        ThrowWriteError(path, error);
    };
    if (mode) fchmod(fd, *mode);  // keep the old file's permissions; umask applies otherwise
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) fail(errno);
        written += static_cast<std::size_t>(put);
    }
    if (fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        ThrowWriteError(path, error);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        ThrowWriteError(path, error);
    }
    SyncFolder(target);
}

std::mutex saveMutex;

}  // namespace

std::string SettingsFilePath(const std::string& exeDir) {
    if (!exeDir.empty() && exeDir.back() != '/') return exeDir + "/" + SettingsFileName;
    return exeDir + SettingsFileName;
}

StoredSettings LoadSettings(const std::string& exeDir, int screenWidth, int screenHeight) {
    return LoadSettings(exeDir, std::vector<Rect>{{0, 0, screenWidth, screenHeight}});
}

StoredSettings LoadSettings(const std::string& exeDir, const std::vector<Rect>& monitors) {
    StoredSettings settings;
    const FileRead file = ReadSettingsFile(SettingsFilePath(exeDir));
    if (file.kind == FileRead::Text) {
        const IniText ini(file.text);
        auto read = [&](std::string_view key, int32_t fallback) {
            return IniIntegerOr(ini.Value(kSection, key), fallback);
        };
        settings.SoundOn = read("sound", 1) != 0;
        // Only the low byte counts: 255 is the wandering colour, -1.
        settings.ColorMode = static_cast<int8_t>(static_cast<uint8_t>(read("color", -1) & 0xFF));
        settings.ShowHands = read("anaMode", 1) != 0;
        settings.ShowReadouts = read("digMode", 1) != 0;
        settings.Left = read("x_", 5);
        settings.Top = read("y_", 7);
    }
    const WindowPosition place = KeepReachable({settings.Left, settings.Top}, monitors, ClockWidth);
    settings.Left = place.Left;
    settings.Top = place.Top;
    return settings;
}

void SaveSettings(const std::string& exeDir, const StoredSettings& settings) {
    const std::lock_guard lock(saveMutex);
    const std::string path = SettingsFilePath(exeDir);
    const std::string target = ResolveTarget(path);

    const FileRead old = ReadSettingsFile(target);
    // A file we cannot read may hold something we would lose; an oversized
    // or UTF-16 one is no settings text of ours and is replaced by a fresh one.
    if (old.kind == FileRead::Failed) ThrowWriteError(path, old.error);
    std::optional<mode_t> mode;
    if (old.kind != FileRead::Missing) {
        // Like the Windows profile functions, respect a read-only file.
        if (access(target.c_str(), W_OK) != 0) ThrowWriteError(path, errno);
        mode = old.mode;
    }

    IniText ini(old.kind == FileRead::Text ? std::string_view(old.text) : std::string_view());
    auto flag = [](bool on) { return on ? "1" : "0"; };
    ini.Set(kSection, "sound", flag(settings.SoundOn));
    ini.Set(kSection, "color", std::to_string(static_cast<int>(settings.ColorMode)));
    ini.Set(kSection, "anaMode", flag(settings.ShowHands));
    ini.Set(kSection, "digMode", flag(settings.ShowReadouts));
    ini.Set(kSection, "x_", std::to_string(settings.Left));
    ini.Set(kSection, "y_", std::to_string(settings.Top));

    RemoveStaleTemps(target);
    ReplaceFile(path, target, ini.Text(), mode);
}

}  // namespace tokivu
