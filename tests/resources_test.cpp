// The committed pictures and sounds in resources/: exact file layouts, colour
// tables, and the properties the clock relies on (sprite frames that are crops
// of their scenes, a panel whose click zones are on buttons, sounds that are
// silent where the loop expects silence).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "window/panel_zones.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file below TOKIVU_SOURCE_DIR/resources. A file that cannot be opened yields an
// empty vector, which the size checks then report.
Bytes ReadResource(const std::string& name) {
    std::ifstream in(std::string(TOKIVU_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// These read little-endian values with no bounds check, so callers confirm the length first. In
// u32 the top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more stays
// out of int's sign bit.
std::uint32_t u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Colour tables as 16 hex colours, written out independently of the generator.
constexpr const char* SceneTableColors =
    "000000 111111 885577 ddaacc 443311 554433 887766 ff77aa ffbbdd ffdddd eeddbb ffffdd ffeeff ccbb99 "
    "bbccff ffffff";
// This table differs from SceneTableColors only in entry 1, which is black instead of 111111.
constexpr const char* FrameA24Table =
    "000000 000000 885577 ddaacc 443311 554433 887766 ff77aa ffbbdd ffdddd eeddbb ffffdd ffeeff ccbb99 "
    "bbccff ffffff";
// This table differs from SceneTableColors only in entry 12, ffffee instead of ffeeff.
constexpr const char* BeddingTable =
    "000000 111111 885577 ddaacc 443311 554433 887766 ff77aa ffbbdd ffdddd eeddbb ffffdd ffffee ccbb99 "
    "bbccff ffffff";
constexpr const char* SleepTable =
    "000000 111111 bbbbdd 443355 666688 554466 ee3388 ff66aa ffaadd ffccee aa99bb ccbbdd eedddd eebbbb "
    "9999bb ffffff";
// Entry 14, ee4499, is the colour the panel test counts as a button edge.
constexpr const char* PanelTable =
    "000000 ff99bb 885577 ddaacc 443311 554433 887766 ff77aa ffbbdd ffdddd eeddbb ffffdd ffeeee ccbb99 "
    "ee4499 ffffff";

struct Entry {
    std::string Name;
    int Width, Height;
    std::uint32_t FileSize;
    const char* Table;
};

// Takes a sprite set number: sets 3 and 4 use the bedding table, set 7 the sleep table, and every
// other set the scene table.
const char* PoseTable(int pose) {
    return pose == 3 || pose == 4 ? BeddingTable : pose == 7 ? SleepTable : SceneTableColors;
}

// X and Y place the frame's top-left corner in its scenes, and W and H give its size. For set 1,
// rows of 56 four-bit pixels pad to 28 bytes, and 28 * 86 + 118 gives the FrameFileSize of 2526.
struct SetGeometry {
    int X, Y, W, H;
    std::array<int, 4> Eye1, Eye2,
        Mouth;  // left, top, right, bottom in scene coordinates; right and bottom exclusive
    int FirstScene, SceneCount;
    std::uint32_t FrameFileSize;
};

// FirstScene and SceneCount split X1 to X16 across the seven sets: two scenes each, then four for
// set 7.
const SetGeometry SetGeometries[7] = {
    {90, 70, 56, 86, {104, 73, 143, 118}, {95, 123, 110, 154}, {125, 133, 135, 147}, 1, 2, 2526},
    {120, 20, 121, 66, {125, 45, 164, 77}, {181, 27, 233, 47}, {180, 68, 193, 80}, 3, 2, 4342},
    {460, 100, 91, 61, {468, 109, 515, 135}, {520, 101, 550, 128}, {506, 147, 517, 156}, 5, 2, 3046},
    {470, 60, 76, 96, {471, 67, 519, 107}, {516, 110, 540, 153}, {491, 122, 502, 135}, 7, 2, 3958},
    {420, 50, 91, 61, {423, 54, 450, 72}, {457, 63, 507, 102}, {428, 90, 440, 102}, 9, 2, 3046},
    {430, 70, 101, 76, {443, 83, 461, 93}, {474, 96, 518, 142}, {445, 115, 454, 124}, 11, 2, 4070},
    {70, 220, 51, 71, {88, 227, 112, 266}, {83, 277, 88, 283}, {107, 278, 114, 286}, 13, 4, 2106},
};

// A scene row is 320 bytes, so 320 * 480 + 118 = 153718. The panel's 189-pixel row pads to 96
// bytes, so 96 * 163 + 118 = 15766. A24 alone uses FrameA24Table.
std::vector<Entry> Catalogue() {
    std::vector<Entry> out;
    for (int set = 1; set <= 7; ++set) {
        const SetGeometry& g = SetGeometries[set - 1];
        for (int s = 0; s < g.SceneCount; ++s)
            out.push_back({"X" + std::to_string(g.FirstScene + s), 640, 480, 153718, PoseTable(set)});
        for (int f = 1; f <= 4; ++f)
            out.push_back({"A" + std::to_string(set * 10 + f), g.W, g.H, g.FrameFileSize,
                           set == 2 && f == 4 ? FrameA24Table : PoseTable(set)});
    }
    out.push_back({"Z", 189, 163, 15766, PanelTable});
    return out;
}

// Index holds one 4-bit colour index per pixel, row-major.
struct Bitmap {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Index;  // top row first

    int At(int x, int y) const { return Index[static_cast<std::size_t>(y) * Width + x]; }
};

// Decodes the pixel indices; the header itself is checked by its own test.
Bitmap Decode(const std::string& name) {
    const Bytes b = ReadResource(name + ".bmp");
    Bitmap bmp;
    // 118 bytes is the 14-byte file header, the 40-byte info header and sixteen 4-byte colour
    // entries. A shorter or truncated file gives an empty Bitmap, which callers' size assertions
    // reject.
    if (b.size() < 118) return bmp;
    bmp.Width = static_cast<int>(u32(b, 18));
    bmp.Height = static_cast<int>(u32(b, 22));
    // Rows are padded to a multiple of 4 bytes. A width of 189 needs 95 bytes and pads to 96.
    const std::size_t rowSize = (bmp.Width * 4 + 31) / 32 * 4;
    if (b.size() < 118 + rowSize * bmp.Height) return {};
    bmp.Index.resize(static_cast<std::size_t>(bmp.Width) * bmp.Height);
    for (int y = 0; y < bmp.Height; ++y) {
        // Rows are stored bottom row first, so row y is read from stored row Height - 1 - y.
        const std::size_t row = 118 + rowSize * (bmp.Height - 1 - y);
        for (int x = 0; x < bmp.Width; ++x) {
            const std::uint8_t pair = b[row + x / 2];
            // The even (left) pixel of each pair is the high nibble.
            bmp.Index[static_cast<std::size_t>(y) * bmp.Width + x] = x % 2 == 0 ? pair >> 4 : pair & 0x0f;
        }
    }
    return bmp;
}

TEST(Resources, EveryBitmapHasItsSizeHeaderAndColourTable) {
    std::uint32_t resolution = 0;
    bool resolutionSeen = false;
    for (const Entry& e : Catalogue()) {
        SCOPED_TRACE(e.Name);
        const Bytes b = ReadResource(e.Name + ".bmp");
        // On a size mismatch the rest of the file's checks are skipped, because every read below
        // assumes the full expected length.
        if (b.size() != e.FileSize) {
            ADD_FAILURE() << "stored size " << b.size() << ", expected " << e.FileSize;
            continue;
        }
        const std::uint32_t rowSize = (e.Width * 4 + 31) / 32 * 4;

        // The fields checked are the signature, file size, reserved word, data offset 118, info
        // header size 40, width, height, one plane, 4 bits per pixel, no compression, image byte
        // count, equal x and y resolution, 16 colours used and 0 important.
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(b, 2), e.FileSize);
        EXPECT_EQ(u32(b, 6), 0u);
        EXPECT_EQ(u32(b, 10), 118u);
        EXPECT_EQ(u32(b, 14), 40u);
        EXPECT_EQ(u32(b, 18), static_cast<std::uint32_t>(e.Width));
        EXPECT_EQ(u32(b, 22), static_cast<std::uint32_t>(e.Height));
        EXPECT_EQ(u16(b, 26), 1u);
        EXPECT_EQ(u16(b, 28), 4u);
        EXPECT_EQ(u32(b, 30), 0u);
        EXPECT_EQ(u32(b, 34), rowSize * e.Height);
        EXPECT_EQ(u32(b, 38), u32(b, 42));
        // The first file fixes the resolution, which must be 3000 or 0, and every later file must
        // match it.
        if (!resolutionSeen) {
            resolution = u32(b, 38);
            resolutionSeen = true;
            EXPECT_TRUE(resolution == 3000 || resolution == 0) << resolution;
        }
        EXPECT_EQ(u32(b, 38), resolution) << "every file uses the same resolution";
        EXPECT_EQ(u32(b, 46), 16u);
        EXPECT_EQ(u32(b, 50), 0u);

        std::istringstream colours(e.Table);
        for (int i = 0; i < 16; ++i) {
            std::string hex;
            colours >> hex;
            // Colour entries begin at offset 54 and are stored blue, green, red, then a zero byte,
            // so this reassembles them as 0xRRGGBB for comparison with the hex table.
            const unsigned v = std::stoul(hex, nullptr, 16);
            const std::size_t at = 54 + 4 * i;
            EXPECT_EQ((b[at + 2] << 16) | (b[at + 1] << 8) | b[at], v) << "entry " << i;
            EXPECT_EQ(b[at + 3], 0) << "entry " << i;
        }

        // Left pixel in the high nibble: in an odd-width row the last pixel's
        // partner nibble is padding, and all padding is zero.
        int dirtyPadding = 0;
        // Nibbles from Width up to rowSize * 2 are padding. For width 189 that is nibbles 189 to
        // 191: the low half of byte 94 and all of byte 95.
        for (int y = 0; y < e.Height; ++y)
            for (std::uint32_t nibble = e.Width; nibble < rowSize * 2; ++nibble) {
                const std::uint8_t byte = b[118 + y * rowSize + nibble / 2];
                dirtyPadding += (nibble % 2 == 0 ? byte >> 4 : byte & 0x0f) != 0;
            }
        EXPECT_EQ(dirtyPadding, 0);
    }
}

// Frame 1 must equal every scene of the set inside the sprite area. Frames 2 to 4 may differ from
// frame 1 only inside the eye and mouth rectangles.
void CheckSpriteSet(int set) {
    const SetGeometry& g = SetGeometries[set - 1];
    std::array<Bitmap, 4> frames;
    for (int f = 0; f < 4; ++f) {
        frames[f] = Decode("A" + std::to_string(set * 10 + f + 1));
        // ASSERT_EQ returns from this void function on failure, so later steps never index a short
        // frame.
        ASSERT_EQ(frames[f].Index.size(), static_cast<std::size_t>(g.W * g.H)) << "frame " << f + 1;
    }

    for (int s = 0; s < g.SceneCount; ++s) {
        const std::string name = "X" + std::to_string(g.FirstScene + s);
        const Bitmap scene = Decode(name);
        ASSERT_EQ(scene.Index.size(), 640u * 480u) << name;
        int differing = 0;
        for (int y = 0; y < g.H; ++y)
            for (int x = 0; x < g.W; ++x) differing += scene.At(g.X + x, g.Y + y) != frames[0].At(x, y);
        EXPECT_EQ(differing, 0) << name << " and frame 1 differ inside the sprite area";
    }

    // A24 has pure black as entry 1 too, so it is compared with 1 taken as 0.
    const auto same = [](int a, int b, bool a24) {
        // In A24 entries 0 and 1 are both black, so for that frame they count as the same colour.
        return a24 ? (a == 1 ? 0 : a) == (b == 1 ? 0 : b) : a == b;
    };
    const auto inside = [&](const std::array<int, 4>& r, int x, int y) {
        return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
    };
    for (int f = 1; f < 4; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const bool a24 = set == 2 && f == 3;
        int outside = 0, eye1 = 0, eye2 = 0, mouth = 0;
        for (int y = 0; y < g.H; ++y)
            for (int x = 0; x < g.W; ++x) {
                if (same(frames[f].At(x, y), frames[0].At(x, y), a24)) continue;
                // The face rectangles are in scene coordinates, so each frame pixel is shifted by
                // the set's origin before testing.
                const int sx = g.X + x, sy = g.Y + y;
                eye1 += inside(g.Eye1, sx, sy);
                eye2 += inside(g.Eye2, sx, sy);
                mouth += inside(g.Mouth, sx, sy);
                // A pixel inside two overlapping rectangles counts for each of them, but it counts
                // as outside only when it lies in none.
                outside += !inside(g.Eye1, sx, sy) && !inside(g.Eye2, sx, sy) && !inside(g.Mouth, sx, sy);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GE(mouth, 3) << "the mouth changes visibly";
        // Here f is zero-based, so f of 1 and 2 are frames 2 and 3, which must change both eyes.
        // Frame 4 changes only the mouth.
        if (f < 3) {
            EXPECT_GE(eye1, 3) << "both eyes change visibly";
            EXPECT_GE(eye2, 3) << "both eyes change visibly";
        } else {
            EXPECT_EQ(eye1 + eye2, 0) << "frame 4 keeps frame 1's eyes";
        }
        if (a24) {
            EXPECT_EQ(std::count(frames[f].Index.begin(), frames[f].Index.end(), 1), 0)
                << "A24 draws its darkest lines with entry 0";
        }
    }
}

TEST(Resources, SpriteFramesAreCropsOfTheirScenesChangingOnlyTheFace) {
    for (int set = 1; set <= 7; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        CheckSpriteSet(set);
    }
}

TEST(Resources, PanelCornersAreBlackAndEveryClickZoneIsOnAButton) {
    const Bitmap z = Decode("Z");
    ASSERT_EQ(z.Index.size(), 189u * 163u);
    // A 7x7 square around each corner is clipped to the image, leaving a 4x4 block of 16 pixels
    // per corner that must all be index 0.
    for (const auto& [cx, cy] : {std::pair{0, 0}, {188, 0}, {0, 162}, {188, 162}})
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && y >= 0 && x < 189 && y < 163) {
                    EXPECT_EQ(z.At(x, y), 0) << "corner pixel " << x << "," << y;
                }
            }

    // Each zone the window acts on, as PanelZoneAt places it, holds some of a
    // button's edge: no zone lies beside its button.
    constexpr int ButtonEdge = 14;  // ee4499
    std::map<tokivu::PanelZone, int> edge;
    for (int y = 0; y < 163; ++y)
        for (int x = 0; x < 189; ++x)
            if (const tokivu::PanelZone zone = tokivu::PanelZoneAt(x, y); zone != tokivu::PanelZone::None)
                edge[zone] += z.At(x, y) == ButtonEdge;
    // Every enumerator valued from End to ColorArrow is checked. A zone that PanelZoneAt never
    // returns reads 0 from the map and fails.
    for (int zone = static_cast<int>(tokivu::PanelZone::End);
         zone <= static_cast<int>(tokivu::PanelZone::ColorArrow); ++zone) {
        EXPECT_GE(edge[static_cast<tokivu::PanelZone>(zone)], 3) << "zone " << zone;
    }
}

// Builds the expected header for 8-bit mono 22050 Hz PCM. The RIFF size is 36 plus samples, 12
// more with a fact chunk, plus 1 for a pad byte. For the tick that is 48 + 12289 + 1 = 12338, the
// 12346-byte file minus 8.
Bytes WaveHeader(std::uint32_t samples, bool fact, bool pad) {
    Bytes h;
    const auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    tag("RIFF");
    put((fact ? 48 : 36) + samples + (pad ? 1 : 0), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format 1 (PCM), one channel, and a byte rate equal to the sample rate because each frame is
    // one byte with a block alignment of 1.
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(22050, 4);
    put(1, 2);
    put(8, 2);
    if (fact) {
        tag("fact");
        put(4, 4);
        put(samples, 4);
    }
    tag("data");
    put(samples, 4);
    return h;
}

struct Sound {
    Bytes File;
    std::vector<int> Samples;  // signed, 0 = silence

    // Samples are unsigned bytes centred on 128, stored here as signed. Reading stops at the
    // file's end, so a short file gives fewer samples, and the size assertions catch that.
    Sound(const std::string& name, std::size_t offset, std::size_t count) : File(ReadResource(name)) {
        for (std::size_t i = offset; i < offset + count && i < File.size(); ++i)
            Samples.push_back(File[i] - 128);
    }
    // Converts seconds to a rounded sample index: 0.030 s is 661.5, which rounds to 662.
    static std::size_t At(double seconds) { return static_cast<std::size_t>(std::lround(seconds * 22050)); }
    int Peak(double from, double to) const {
        int p = 0;
        for (std::size_t i = At(from); i < At(to) && i < Samples.size(); ++i)
            p = std::max(p, std::abs(Samples[i]));
        return p;
    }
    // Share of the energy between lo and hi Hz, over samples [from, to).
    double BandShare(double from, double to, double lo, double hi) const {
        const std::size_t a = At(from), n = At(to) - a;
        double band = 0, total = 0;
        for (std::size_t k = 1; k < n / 2; ++k) {
            double re = 0, im = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double phase =
                    2 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(n);
                re += Samples[a + i] * std::cos(phase);
                im += Samples[a + i] * std::sin(phase);
            }
            const double e = re * re + im * im, f = k * 22050.0 / n;
            total += e;
            if (f >= lo && f < hi) band += e;
        }
        return total > 0 ? band / total : 0;
    }
};

TEST(Resources, TickTockIsATickAndASofterTockInSilence) {
    // Samples start after the 56-byte header with its fact chunk. The sample count of 12289 is
    // odd, so a pad byte follows at offset 12345.
    const Sound tick("PBC0.wav", 56, 12289);
    ASSERT_EQ(tick.File.size(), 12346u);
    EXPECT_EQ(Bytes(tick.File.begin(), tick.File.begin() + 56), WaveHeader(12289, true, true));
    EXPECT_EQ(tick.File[12345], 0) << "fill byte";
    ASSERT_EQ(tick.Samples.size(), 12289u);

    // Expected peaks: about 24 for the tick in the first 30 ms, about 12 for the tock at 267 to
    // 281 ms, and at most 3 for the catch before 557 ms.
    EXPECT_NEAR(tick.Peak(0, 0.030), 24, 2);
    EXPECT_GT(tick.BandShare(0, 0.025, 700, 2000), 0.6) << "a knock, not a hiss or a thump";
    EXPECT_NEAR(tick.Peak(0.267, 0.281), 12, 2);
    EXPECT_GT(tick.Peak(0.533, 0.5573), 0) << "the faint catch before the next tick";
    EXPECT_LE(tick.Peak(0.533, 0.5573), 3);

    // Exact silence between the sounds keeps the loop even and clean.
    for (const auto& [from, to] : {std::pair{30, 267}, {281, 533}})
        EXPECT_EQ(tick.Peak(from / 1000.0, to / 1000.0), 0) << from << ".." << to << " ms";
}

TEST(Resources, AlarmUsesFullScaleThenFallsSilent) {
    // There is no fact chunk and no pad byte: 44 + 6947 = 6991.
    const Sound alarm("PBC1.wav", 44, 6947);
    ASSERT_EQ(alarm.File.size(), 6991u);
    EXPECT_EQ(Bytes(alarm.File.begin(), alarm.File.begin() + 44), WaveHeader(6947, false, false));
    ASSERT_EQ(alarm.Samples.size(), 6947u);

    // The lowest stored byte must be 1 and the highest 254, so the raw values 0 and 255 never
    // appear.
    int lowest = 255, highest = 0;
    for (int s : alarm.Samples) {
        lowest = std::min(lowest, s + 128);
        highest = std::max(highest, s + 128);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 254);

    EXPECT_GT(alarm.Peak(0, 0.010), 40) << "it starts with a click";
    EXPECT_GT(alarm.Peak(0.080, 0.170), alarm.Peak(0.220, 0.300)) << "the strong hits come before the fade";
    // By 310 ms the alarm must be exactly silent.
    EXPECT_EQ(alarm.Peak(0.310, 0.315), 0);
    // Bell partials, not white noise: little energy in the hiss above 5 kHz.
    EXPECT_GT(alarm.BandShare(0.080, 0.170, 1000, 5000), 0.8);
}

}  // namespace
