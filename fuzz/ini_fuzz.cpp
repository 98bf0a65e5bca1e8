// libFuzzer target: any bytes as Tokivu.ini must load, survive a save and
// load back to the same settings, or be refused and kept as they were; a
// save must read back what it wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

fs::path folder;

void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

const std::string& Folder() {
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tokivu-ini-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern;
        std::atexit(RemoveFolder);
        return pattern + "/";
    }();
    return dir;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ini_fuzz: %s\n", what);
        std::abort();
    }
}

// Settings within the clamp, picked from the input so that every value and
// sign gets written over every kind of file.
tokivu::StoredSettings Other(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    tokivu::StoredSettings s;
    s.SoundOn = h & 1;
    s.ShowHands = h & 2;
    s.ShowReadouts = h & 4;
    s.ColorMode = static_cast<int8_t>(h >> 8);
    s.Left = -149 + static_cast<int>((h >> 16) % (ScreenWidth - 40 + 150));
    s.Top = -18 + static_cast<int>((h >> 3) % (ScreenHeight - 40 + 19));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = Folder();
    const fs::path ini = tokivu::SettingsFilePath(dir);
    {
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(out.good(), "cannot write the input file");
    }

    const tokivu::StoredSettings first = tokivu::LoadSettings(dir);
    try {
        tokivu::SaveSettings(dir, first);
    } catch (const tokivu::SettingsWriteError&) {
        // A file the clock does not read (UTF-16) is refused and kept whole.
        Check(first == tokivu::LoadSettings(dir), "a refused file reads differently");
        Check(ReadAll(ini) == std::string(reinterpret_cast<const char*>(data), size),
              "a refused file changed");
        return 0;
    }
    const std::string saved = ReadAll(ini);
    Check(tokivu::LoadSettings(dir) == first, "load after save differs from the first load");

    tokivu::SaveSettings(dir, first);
    Check(ReadAll(ini) == saved, "saving the same settings again changed the file");

    const tokivu::StoredSettings other = Other(data, size);
    tokivu::SaveSettings(dir, other);
    Check(tokivu::LoadSettings(dir) == other, "saved settings do not load back");
    return 0;
}
