/*
 * Turns hand-placed pixel files into runs and paints them onto a quantised picture. LoadPixelLayer
 * reads art/pixels/<name>.txt and hands the text to ParsePixelLayer. A missing or unreadable file
 * gives an empty layer. A malformed record throws PixelLayerError naming the file and line.
 * ApplyPixelLayer then writes each run's entry over the picture, checking its bounds first.
 */
#include "pixel_layer.h"

#include "data_lines.h"

#include <fstream>
#include <sstream>
#include <string>

namespace artgen {

std::vector<PlacedRun> ParsePixelLayer(std::string_view text, std::string_view fileName) {
    std::vector<PlacedRun> out;
    ForEachRecord(text, [&](int lineNo, std::istringstream& fields) {
        const auto fail = [&](const std::string& why) {
            throw PixelLayerError(std::string(fileName) + " line " + std::to_string(lineNo) + ": " + why);
        };
        std::string xs;
        fields >> xs;
        PlacedRun run{};
        int entry = -1;
        std::string extra;
        // The first read fails when y or the entry is missing, and a successful read into `extra`
        // means a trailing token. Either way the record is rejected.
        if (!(fields >> run.Y >> entry) || (fields >> extra))
            fail("expected \"x y entry\" or \"x1-x2 y entry\"");
        try {
            std::size_t used = 0;
            // `used` counts the characters stoi consumed. For "3-5" it is 1, xs[1] is '-', and the
            // rest "5" gives X2 = 5. A bare "3" gives X1 = X2 = 3.
            run.X1 = std::stoi(xs, &used);
            run.X2 = run.X1;
            if (used < xs.size()) {
                if (xs[used] != '-') fail("bad x \"" + xs + "\"");
                const std::string rest = xs.substr(used + 1);
                run.X2 = std::stoi(rest, &used);
                if (used != rest.size()) fail("bad x \"" + xs + "\"");
            }
        } catch (const std::logic_error&) {
            // stoi throws invalid_argument or out_of_range, both logic_error. fail throws
            // PixelLayerError, a runtime_error, so it passes through this handler unchanged.
            fail("bad x \"" + xs + "\"");
        }
        if (run.X2 < run.X1) fail("a run must go left to right");
        if (entry < 0 || entry > 15) fail("the entry must be 0..15");
        run.Entry = static_cast<std::uint8_t>(entry);
        out.push_back(run);
    });
    return out;
}

std::vector<PlacedRun> LoadPixelLayer(const std::filesystem::path& artDir, const std::string& name) {
    const std::filesystem::path file = artDir / "pixels" / (name + ".txt");
    std::ifstream in(file, std::ios::binary);
    // A scene with no layer file is normal, so this returns an empty layer rather than an error.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return ParsePixelLayer(s.str(), "pixels/" + name + ".txt");
}

void ApplyPixelLayer(IndexImage& img, const std::vector<PlacedRun>& layer, std::string_view what) {
    for (const PlacedRun& run : layer) {
        // Only X1 and X2 are checked because the parser guarantees X1 <= X2, which keeps every
        // pixel of the run in between.
        if (run.X1 < 0 || run.Y < 0 || run.X2 >= img.Width || run.Y >= img.Height)
            throw PixelLayerError(std::string(what) + ": pixel " + std::to_string(run.X1) + "," +
                                  std::to_string(run.Y) + " lies outside the picture");
        for (int x = run.X1; x <= run.X2; ++x) img.At(x, run.Y) = run.Entry;
    }
}

}  // namespace artgen
