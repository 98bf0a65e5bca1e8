#include "settings/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "formats/ini_file.h"
#include "formats/regular_file.h"
#include "settings/file_names.h"
#include "settings/safe_file_write.h"
#include "settings/settings_location.h"

namespace tokivu {

namespace {

struct FileRead {
    // Foreign: too large or UTF-16, so not a settings text of ours.
    enum Kind { Missing, Text, Foreign, Failed };
    Kind kind = Missing;
    std::string text;
    std::string failure;  // why a Failed or Foreign file cannot be used
};

FileRead ClassifySettingsFile(RegularFile file) {
    FileRead result;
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

}  // namespace

std::string SettingsFilePath(const std::string& folder) {
    if (!folder.empty() && folder.back() != '/') return folder + "/" + SettingsFileName;
    return folder + SettingsFileName;
}

StoredSettings LoadSettings(const std::string& folder) {
    FileRead file = ClassifySettingsFile(ReadFileSafely(folder, SettingsFileName, SettingsFileLimit));
    if (file.kind != FileRead::Text) return {};
    return ReadSettingKeys(IniText(std::move(file.text)));
}

void SaveSettings(const std::string& folder, const StoredSettings& settings, bool makeFolder) {
    const std::string path = SettingsFilePath(folder);
    // The file is read where it is written: through the same open folder, by the same user.
    const auto rewrite = [&](const RegularFile& file) {
        FileRead old = ClassifySettingsFile(file);
        // A file we cannot read may hold something we would lose, and so may an
        // oversized or UTF-16 one, which is no settings text of ours: all stay.
        if (old.kind == FileRead::Failed || old.kind == FileRead::Foreign) throw FileWriteError(old.failure);
        IniText ini(std::move(old.text));
        WriteSettingKeys(ini, settings);
        // The next start must read back what is saved: a file that would grow
        // past what the clock reads is kept as it was instead.
        if (ini.Text().size() > SettingsFileLimit)
            throw FileWriteError("it would grow past 1 MiB, the most the clock reads; it is kept as it was");
        return ini.Text();
    };
    try {
        WorkInFolder(FolderRequest{folder, makeFolder, ConfigHome()}, [&](OpenedFolder& opened) {
            RewriteFileSafely(opened, SettingsFileName, SettingsFileLimit, rewrite);
        });
    } catch (const FileWriteError& e) {
        ThrowWriteError(path, e.what());
    }
}

}  // namespace tokivu
