// What a settings file of each costly shape, at the largest size the clock
// reads, costs the window beside a default file: the time the window's thread
// spends reading it at start and saving it after a change (the stall), and
// the most heap either holds at once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "settings/settings_file.h"
#include "tests/heap_peak.h"
#include "tests/large_settings_files.h"

namespace {

using namespace tokivu;
using namespace tokivu::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Runs = 7;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "tokivu-settings-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern + "/";
    std::printf("settings file: stall on the window's thread (median of %d) and peak heap\n", Runs);
    std::printf("  %-18s %9s %10s %10s %10s %10s\n", "shape", "bytes", "load ms", "save ms", "load heap",
                "save heap");
    for (const SettingsFileShape& shape : LargeSettingsFiles(SettingsFileLimit)) {
        std::vector<double> loads, saves;
        std::size_t loadHeap = 0, saveHeap = 0;
        for (int run = 0; run < Runs; ++run) {
            std::ofstream(SettingsFilePath(dir), std::ios::binary | std::ios::trunc) << shape.Text;
            ResetHeapPeak();
            std::size_t before = HeapInUse();
            auto start = Clock::now();
            StoredSettings settings = LoadSettings(dir);
            loads.push_back(Milliseconds(Clock::now() - start));
            loadHeap = std::max(loadHeap, HeapPeak() - before);

            settings.Zoom = 2;  // a change that adds a line
            ResetHeapPeak();
            before = HeapInUse();
            start = Clock::now();
            SaveSettings(dir, settings);
            saves.push_back(Milliseconds(Clock::now() - start));
            saveHeap = std::max(saveHeap, HeapPeak() - before);
        }
        std::printf("  %-18s %9zu %10.2f %10.2f %8zu k %8zu k\n", shape.Name, shape.Text.size(),
                    Median(loads), Median(saves), loadHeap / 1024, saveHeap / 1024);
    }
    fs::remove_all(pattern);
    return 0;
}
