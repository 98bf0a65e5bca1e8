// Reading and saving a settings file cost memory in proportion to its size,
// whatever its shape: a file of the largest size the clock reads never makes
// a save hold many times that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings/settings_file.h"
#include "tests/heap_peak.h"
#include "tests/large_settings_files.h"

namespace tokivu::test {
namespace {

namespace fs = std::filesystem;

TEST(SettingsCost, LoadAndSaveHoldAFewTimesTheFileAtMost) {
    std::string pattern = (fs::temp_directory_path() / "tokivu-settings-cost-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern + "/";
    for (const SettingsFileShape& shape : LargeSettingsFiles(SettingsFileLimit)) {
        SCOPED_TRACE(shape.Name);
        std::ofstream(SettingsFilePath(dir), std::ios::binary | std::ios::trunc) << shape.Text;
        ResetHeapPeak();
        const std::size_t before = HeapInUse();
        StoredSettings settings = LoadSettings(dir);
        settings.Zoom = 2;
        SaveSettings(dir, settings);
        const std::size_t held = HeapPeak() - before;
        // The file read, the text that is written, and slack for the growth of one string.
        EXPECT_LE(held, 4 * shape.Text.size() + 64 * 1024)
            << held << " bytes for a file of " << shape.Text.size();
        EXPECT_EQ(LoadSettings(dir), settings);
    }
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace tokivu::test
