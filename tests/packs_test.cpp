/*
 * Tests how packs are read and checked: picture headers, the PNG chunks and pixel data that are
 * kept, pack ids, pack.ini text, printable text, whole pack folders, later re-reads of checked
 * files, the search for packs across several folders, and the XDG folder list. The helpers build
 * byte strings directly (PNG and BMP headers, checksummed chunks, zlib-packed zeros), so each case
 * controls every byte the reader sees. Most tests are tables of Case rows, checked in a loop with
 * the row's What attached to any failure. The PackFolder fixture makes a temporary packs folder
 * holding one pack "p" whose pack.ini names P and Someone. Each test in that fixture adds files to
 * "p" before it reads the pack.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "packs/pack_choice.h"
#include "packs/pack_folders.h"
#include "packs/pack_id.h"
#include "packs/pack_ini.h"
#include "packs/pack_pictures.h"
#include "packs/pack_reader.h"
#include "packs/picture_header.h"
#include "packs/png_pixel_data.h"
#include "packs/printable_text.h"

namespace tokivu {
namespace {

namespace fs = std::filesystem;

// Most significant byte first, the order PNG uses for lengths, sizes and CRCs; 13 gives 00 00 00
// 0D.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// Least significant byte first, the order BMP uses; only the low `bytes` bytes of v are written,
// so 54 in 4 bytes gives 36 00 00 00.
std::string LittleEndian(uint32_t v, int bytes) {
    std::string b;
    for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i));
    return b;
}

// The first bytes of a PNG or BMP picture of that size: all the reader looks at.
std::string PngHeader(uint32_t width, uint32_t height, char depth = 8, char colourType = 2) {
    // Signature, IHDR length 13, then width, height, depth, colour type, and zero compression,
    // filter and interlace bytes. The interlace byte sits at offset 28. The CRC is left zero, and
    // the "PNG of the size" case shows that the header check accepts that.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + "IHDR" + BigEndian(width) +
           BigEndian(height) + depth + colourType + std::string(3, '\0') + BigEndian(0);
}
// 14-byte file header ("BM", size 0, reserved 0, pixel offset 54), then a 40-byte info header:
// size 40, width, height, planes 1, bits, and 24 zero bytes. A negative height passes through as
// its two's complement, which a BMP reads as top-down.
std::string BmpHeader(int32_t width, int32_t height, int bits = 24) {
    return "BM" + LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(54, 4) + LittleEndian(40, 4) +
           LittleEndian(static_cast<uint32_t>(width), 4) + LittleEndian(static_cast<uint32_t>(height), 4) +
           LittleEndian(1, 2) + LittleEndian(static_cast<uint32_t>(bits), 2) + std::string(24, '\0');
}

// Each row pairs header bytes with the exact refusal CheckPictureHeader gives against a 640 × 480
// scene, or "" when it accepts.
TEST(PictureHeader, SizesAndKinds) {
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Why;  // empty: accepted
    };
    // The only size a scene picture may have; every size mismatch below is reported against it.
    const PictureSize scene{640, 480};
    // Sizes are printed unsigned and whole. 0xffffffff shows as 4294967295, and the BMP height
    // INT32_MIN shows as 2147483648, so the check takes the magnitude of a negative height without
    // overflowing. Depth 3 is refused as an unknown colour type/depth pair, and an OS/2 BMP with
    // its 12-byte core header is accepted.
    const Case cases[] = {
        {"PNG of the size", PngHeader(640, 480), ""},
        {"indexed 4-bit PNG", PngHeader(640, 480, 4, 3), ""},
        {"16-bit grey and alpha PNG", PngHeader(640, 480, 16, 4), ""},
        {"PNG too short", PngHeader(640, 400), "640 × 400, must be 640 × 480"},
        {"PNG claiming a huge size", PngHeader(30000, 30000), "30000 × 30000, must be 640 × 480"},
        {"PNG claiming the largest size", PngHeader(0xffffffff, 0xffffffff),
         "4294967295 × 4294967295, must be 640 × 480"},
        {"PNG cut in its header", PngHeader(640, 480).substr(0, 20), "a PNG picture without its header"},
        {"PNG with a wrong depth", PngHeader(640, 480, 3, 2),
         "a PNG picture of an unknown colour type or depth"},
        {"bottom-up BMP", BmpHeader(640, 480), ""},
        {"top-down BMP", BmpHeader(640, -480, 32), ""},
        {"4-bit BMP", BmpHeader(640, 480, 4), ""},
        {"BMP too wide", BmpHeader(641, 480), "641 × 480, must be 640 × 480"},
        {"BMP of the lowest height", BmpHeader(640, INT32_MIN), "640 × 2147483648, must be 640 × 480"},
        {"BMP of 7 bits a pixel", BmpHeader(640, 480, 7), "a BMP picture of 7 bits a pixel"},
        {"BMP cut short", BmpHeader(640, 480).substr(0, 20), "a BMP picture without its header"},
        {"OS/2 BMP",
         "BM" + std::string(12, '\0') + LittleEndian(12, 4) + LittleEndian(640, 2) + LittleEndian(480, 2) +
             LittleEndian(1, 2) + LittleEndian(8, 2),
         ""},
        {"GIF", "GIF89a" + std::string(20, '\0'), "not a PNG or BMP picture"},
        {"nothing", "", "not a PNG or BMP picture"},
    };
    // The row's name goes with any failure, so a single broken row is easy to find.
    for (const Case& c : cases) EXPECT_EQ(CheckPictureHeader(c.Bytes, scene), c.Why) << c.What;
}

// PngPixelChunks keeps the signature, IHDR and the pixel chunks (PLTE, tRNS, IDAT) up to and
// including IEND, and drops every other chunk. A file that is cut short, has no IEND or is not a
// PNG gives "".
TEST(PictureHeader, APngKeepsTheChunksOfItsPixelsUpToItsEndChunk) {
    // Writes a zero CRC. The expected results show that chunks with zero CRCs are kept unchanged,
    // so this step does not compare CRCs.
    const auto chunk = [](const std::string& type, const std::string& data) {
        return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(0);
    };
    // Colour type 3 (palette) is used so that PLTE and tRNS belong among the kept chunks.
    const std::string header = PngHeader(640, 480, 8, 3);
    // The chunk data is arbitrary; only the chunk framing matters to the filter.
    const std::string pixels = chunk("PLTE", "rgb") + chunk("tRNS", "a") + chunk("IDAT", "pixel");
    const std::string end = chunk("IEND", "");
    // The expected output whenever the extras are stripped and nothing is cut.
    const std::string whole = header + pixels + end;
    // A zTXt chunk that may unpack to megabytes, a colour profile, a plain text.
    const std::string extras = chunk("zTXt", std::string("Comment\0\0\x78\xda", 11)) +
                               chunk("iCCP", "profile") + chunk("tEXt", "Author");
    // An empty Kept means the whole file is refused, not trimmed.
    struct Case {
        const char* What;
        std::string File;
        std::string Kept;  // empty: refused as cut short
    };
    // Extras both before and between the pixel chunks are dropped. Bytes after IEND are never
    // read. The chunk that claims 4 GiB carries no data, so honouring its length would read past
    // the end; it must be refused.
    const Case cases[] = {
        {"only the chunks of its pixels", whole, whole},
        {"extras among them", header + extras + pixels + extras + end, whole},
        {"bytes after its end", whole + "trailing", whole},
        {"cut in its end chunk", whole.substr(0, whole.size() - 1), ""},
        {"cut in a data chunk", header + pixels.substr(0, 10), ""},
        {"without an end chunk", header + pixels, ""},
        {"a chunk claiming 4 GiB", header + BigEndian(0xffffffff) + "IDAT" + end, ""},
        {"the signature alone", header.substr(0, 8), ""},
        {"not a PNG", BmpHeader(640, 480), ""},
    };
    // Compares the bytes kept, not just whether the file was accepted.
    for (const Case& c : cases) EXPECT_EQ(PngPixelChunks(c.File), c.Kept) << c.What;
}

// A real chunk: the CRC-32 runs over type and data together, as PNG requires, from zlib's zero
// start. It is used where whole PNGs are really unpacked, unlike the zero-CRC chunks above.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    return BigEndian(static_cast<uint32_t>(data.size())) + typed +
           BigEndian(static_cast<uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// `bytes` zero bytes packed as zlib data, a megabyte at a time, as a bomb's maker would.
std::string PackedZeros(uint64_t bytes) {
    // A zero-initialised stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream stream{};
    // Level 9, the tightest packing, which turns runs of zeros into very little output.
    deflateInit(&stream, 9);
    // The same 1 MiB of zeros is fed again and again, so memory stays near 1 MiB whatever `bytes`
    // is, even 64 MiB.
    const std::string zeros(1 << 20, '\0');
    std::string packed;
    std::array<char, 1 << 16> out;
    // Each pass feeds min(left, 1 MiB). The pass that brings left to zero asks for Z_FINISH. For
    // bytes 307680 there is one pass: now 307680, left 0, finish. For bytes 0 the single pass
    // finishes an empty stream.
    for (uint64_t left = bytes;;) {
        const uint64_t now = std::min<uint64_t>(left, zeros.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(now);
        // A full 64 KiB buffer may mean more output is waiting, so it is drained again. A buffer
        // left partly empty means the input was taken (Z_NO_FLUSH) or the stream ended (Z_FINISH).
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = out.size();
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // Stops only after the Z_FINISH pass has been drained, so the stream always ends properly.
        if (left == 0) break;
    }
    // Frees zlib's state; the packed bytes are already copied into `packed`.
    deflateEnd(&stream);
    return packed;
}

// A whole PNG of that header whose image data is `data`, in IDAT chunks of at most `chunkBytes`.
std::string PngOf(const std::string& header, const std::string& data, size_t chunkBytes = 1 << 20) {
    // The header from PngHeader already holds the signature and IHDR.
    std::string png = header;
    // substr clamps at the end, so the last chunk holds whatever remains, for example 307680 mod 7
    // = 3 bytes with chunkBytes 7.
    for (size_t at = 0; at < data.size(); at += chunkBytes) png += Chunk("IDAT", data.substr(at, chunkBytes));
    return png + Chunk("IEND", "");
}

// PngUnpackedBytes gives rows × (1 filter byte + ceil(width × bits per pixel / 8)), summed over
// the seven Adam7 passes when interlaced. Passes with no pixels add nothing, not even a filter
// byte.
TEST(PngPixelData, TheSizeItsHeaderImpliesRowByRowAndPassByPass) {
    struct Case {
        const char* What;
        std::string Header;
        uint64_t Bytes;
    };
    // Sets the interlace byte (offset 28) to 1, Adam7.
    const auto interlaced = [](std::string header) {
        header[28] = 1;
        return header;
    };
    // 8-bit grey 640 wide: 1 + 640 = 641 a row, times 480 = 307680, the number in the messages
    // below. 1-bit palette 121 wide: 121 bits round up to 16 bytes, plus 1, times 66 = 1122. The
    // 640 × 480 Adam7 passes are 80×60, 80×60, 160×60, 160×120, 320×120, 320×240 and 640×240.
    const Case cases[] = {
        {"8-bit grey: a filter byte and a byte a pixel", PngHeader(640, 480, 8, 0), 480 * 641},
        {"16-bit RGB and alpha", PngHeader(640, 480, 16, 6), 480 * (1 + 640 * 8)},
        {"1-bit palette: rows end on a whole byte", PngHeader(121, 66, 1, 3), 66 * (1 + 16)},
        // 3 × 3: passes 1, 4, 5, 6 and 7 hold 1 × 1, 1 × 1, 2 × 1, 1 × 2 and 3 × 1 pixels.
        {"interlaced 3 × 3 grey", interlaced(PngHeader(3, 3, 8, 0)), 2 + 2 + 3 + 2 * 2 + 4},
        {"interlaced 1 × 1: the first pass alone", interlaced(PngHeader(1, 1, 8, 2)), 1 + 3},
        {"interlaced 640 × 480 RGB", interlaced(PngHeader(640, 480, 8, 2)),
         60 * (1 + 80 * 3) + 60 * (1 + 80 * 3) + 60 * (1 + 160 * 3) + 120 * (1 + 160 * 3) +
             120 * (1 + 320 * 3) + 240 * (1 + 320 * 3) + 240 * (1 + 640 * 3)},
    };
    // Only the header is passed, so the size is known before any pixel data is read.
    for (const Case& c : cases) EXPECT_EQ(PngUnpackedBytes(c.Header), c.Bytes) << c.What;
}

// CheckPngPixelData unpacks the IDAT stream and stops as soon as it passes the size the header
// implies. A bomb therefore never costs more than about one picture's worth of memory.
TEST(PngPixelData, UnpacksNoFurtherThanItsHeaderImplies) {
    const std::string header = PngHeader(640, 480, 8, 0);
    // 480 rows of 641 bytes, 307680 in all.
    const uint64_t rows = 480 * 641;
    struct Case {
        const char* What;
        std::string Png;
        std::string Problem;
    };
    // Packed once and reused by three rows, since packing is the slow part.
    const std::string exact = PackedZeros(rows);
    // One byte over is enough to be refused. "fewer rows" holds 307680 − 641 = 307039 bytes,
    // exactly one row short. When zlib refuses the data, its own message is given in parentheses.
    const Case cases[] = {
        {"exactly its rows", PngOf(header, exact), ""},
        {"its rows over many chunks", PngOf(header, exact, 7), ""},
        {"a byte more", PngOf(header, PackedZeros(rows + 1)),
         "its pixel data unpacks to more than the 307680 bytes its header implies; not unpacked further"},
        // 64 kB that unpack to 64 MiB.
        {"a bomb", PngOf(header, PackedZeros(64ull << 20)),
         "its pixel data unpacks to more than the 307680 bytes its header implies; not unpacked further"},
        {"fewer rows", PngOf(header, PackedZeros(rows - 641)),
         "its pixel data unpacks to 307039 bytes, fewer than the 307680 its header implies"},
        {"cut in its data", PngOf(header, exact.substr(0, exact.size() / 2)),
         "fewer than the 307680 its header implies"},
        {"not zlib data", PngOf(header, std::string(100, 'x')),
         "its pixel data cannot be unpacked (incorrect header check)"},
    };
    // Each file first goes through PngPixelChunks, the same way the pack reader passes pictures
    // on.
    for (const Case& c : cases) {
        const PngPixelDataCheck check = CheckPngPixelData(PngPixelChunks(c.Png));
        // An empty Problem is matched exactly; otherwise only a substring is needed, so byte
        // counts that depend on where a cut stream ends need not be spelled out.
        if (c.Problem.empty())
            EXPECT_EQ(check.Problem, "") << c.What;
        else
            EXPECT_THAT(check.Problem, ::testing::HasSubstr(c.Problem)) << c.What;
        // Even the 64 MiB bomb reports at most one byte past the 307680 limit, so unpacking stops
        // right at the cap instead of finishing the stream.
        EXPECT_LE(check.Unpacked, rows + 1) << c.What;
    }
}

// An id is 1 to 64 ASCII letters, digits, '-' or '_'. That excludes the empty id, dots, slashes,
// spaces, non-ASCII and 65 characters, so an id can never name a path.
TEST(PackId, LettersDigitsDashAndUnderscore) {
    for (const char* id : {"a", "Sakura_2", "night-mode", "0"}) EXPECT_TRUE(IsPackId(id)) << id;
    for (const char* id :
         {"", "..", "../x", "/etc", "a/b", ".hidden", "with space", "ü", std::string(65, 'a').c_str()})
        EXPECT_FALSE(IsPackId(id)) << id;
}

// Values given in pack.ini replace single fields of the built-in layout. Blanks around '=' and
// after commas are skipped, and a control character in a value is dropped.
TEST(PackIni, ReadsOverTheBuiltInLayout) {
    const PackDescription pack = ParsePackIni(
        "[Pack]\nname = Night\nauthor=A. Artist\x07\nlicense=CC BY 4.0\n"
        "[Pose1]\nframe = 91, 71\nmouth = 130,140,140,150\n"
        "[Scene2]\npose=3\nhome=0, 317\n");
    EXPECT_EQ(pack.Name, "Night");
    EXPECT_EQ(pack.Author, "A. Artist");  // the control character dropped
    EXPECT_EQ(pack.License, "CC BY 4.0");
    EXPECT_TRUE(pack.Problems.empty()) << pack.Problems.front();
    // Poses are indexed from 1, the same number as in [PoseN].
    const FeatureRow& pose = pack.Layout.SpriteSets[1];
    EXPECT_EQ(pose.OriginX, 91);
    EXPECT_EQ(pose.OriginY, 71);
    EXPECT_EQ(pose.MouthRect, (Rect{130, 140, 140, 150}));
    // eye1 was not given, so it stays the built-in one; each key replaces only its own field.
    EXPECT_EQ(pose.EyeRect1, SpriteSetFeatureTable[1].EyeRect1);
    EXPECT_EQ(pack.Layout.Scenes[2].SpriteSet, 3);
    EXPECT_EQ(pack.Layout.Scenes[2].HomeX, 0);
    EXPECT_EQ(pack.Layout.Scenes[2].HomeY, 317);
    // A scene's features follow its pose, so giving scene 2 pose 3 brings pose 3's whole table.
    EXPECT_EQ(pack.Layout.Features(2), SpriteSetFeatureTable[3]);
    // Scene 3 was not mentioned and stays as built in.
    EXPECT_EQ(pack.Layout.Scenes[3].HomeX, SceneTable[3].HomeX);
}

// Each row holds one bad value. The problem must name section, key and value, and the whole layout
// must come out equal to the built-in tables, so a refused value is never partly applied.
TEST(PackIni, WrongValuesLeaveTheirPieceBuiltIn) {
    struct Case {
        const char* Text;
        const char* Problem;
    };
    const Case cases[] = {
        {"[Pose1]\nmouth=10,10,20,20\n",
         "pack.ini [Pose1] mouth: 10,10 to 20,20 is not inside the face frame 90,70 to 146,156; the pose's "
         "built-in places are used"},
        {"[Pose3]\neye1=470,110,460,120\n", "pack.ini [Pose3] eye1: 470,110 to 460,120 is not inside"},
        {"[Pose2]\nframe=600,20\n",
         "pack.ini [Pose2] frame: the 121 × 66 face frame at 600,20 leaves the 640 × 480 scene"},
        {"[Pose7]\neye2=1,2,3\n", "pack.ini [Pose7] eye2: '1,2,3' is not left, top, right, bottom"},
        {"[Pose4]\nframe=99999999999,1\n", "pack.ini [Pose4] frame: '99999999999,1' is not X, Y"},
        {"[Scene5]\npose=8\n", "pack.ini [Scene5] pose: '8' is not a pose 1 to 7; the built-in one is used"},
        {"[Scene16]\nhome=452,0\n", "pack.ini [Scene16] home: '452,0' is not X, Y from 0,0 to 451,317"},
        {"[Scene1]\nhome=-1,0\n", "pack.ini [Scene1] home: '-1,0' is not X, Y"},
        {"\x89\x00\xff[Pose1\n\x01\x02=\x03[Scene\n", "pack.ini: no name, author or license in [Pack]"},
    };
    for (const Case& c : cases) {
        // Parsed with a named [Pack] first, so the layout checks below see only the row's own
        // fault.
        const PackDescription pack = ParsePackIni(std::string("[Pack]\nname=x\n") + c.Text);
        // Parsed again without the [Pack] lines; that may add a missing-name problem, so only the
        // last problem is shown on failure.
        const std::string all =
            ParsePackIni(c.Text).Problems.empty() ? "" : ParsePackIni(c.Text).Problems.back();
        // Any problem may match, since the row's problem need not be the only one.
        bool named = false;
        for (const std::string& problem : ParsePackIni(c.Text).Problems)
            named |= problem.starts_with(c.Problem);
        EXPECT_TRUE(named) << c.Text << "\ngave: " << all;
        // Every pose and every scene is compared, not only the one named, to show that nothing
        // else moved.
        for (int set = 1; set <= SpriteSetCount; ++set)
            EXPECT_EQ(pack.Layout.SpriteSets[set], SpriteSetFeatureTable[set]) << c.Text;
        for (int scene = 1; scene <= SceneCount; ++scene) {
            EXPECT_EQ(pack.Layout.Scenes[scene].SpriteSet, SceneTable[scene].SpriteSet) << c.Text;
            EXPECT_EQ(pack.Layout.Scenes[scene].HomeX, SceneTable[scene].HomeX) << c.Text;
        }
    }
}

// Every line the reader passes over is named with its line number. Blank and comment lines and CR,
// CR LF or LF endings all count toward that number. A near miss gets a suggestion, and a section
// or key met again keeps the first.
TEST(PackIni, NamesEveryLineItPassesOver) {
    // Widens ASCII to UTF-16 with each character's zero byte on the chosen side, with an optional
    // byte order mark, so both detection routes are tried.
    const auto utf16 = [](std::string_view ascii, bool bigEndian, bool byteOrderMark) {
        std::string text = byteOrderMark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : ascii) text += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return text;
    };
    // Twelve unknown keys, two more than are named one by one.
    std::string manyUnknown = "[Pack]\nname=x\n";
    for (int i = 0; i < 12; ++i) manyUnknown += "colour" + std::to_string(i) + "=red\n";
    struct Case {
        const char* What;
        std::string Text;
        std::vector<std::string> Problems;
    };
    // "[Pose8]" is equally near Pose1 to Pose7, so no suggestion is given. A misspelled section is
    // named once and its keys are not. The last row shows a UTF-8 byte order mark skipped, names
    // matched in any case and "Licence" accepted: its only problem is the eye outside pose 3's
    // frame.
    const Case cases[] = {
        {"a misspelled key",
         "[Pack]\nname=x\nnmae = Night\n",
         {"pack.ini line 3: unknown key 'nmae' in [Pack] (did you mean 'name'?)"}},
        {"a key cut short",
         "[Pack]\nname=x\n[Scene2]\nhom = 0, 0\n",
         {"pack.ini line 4: unknown key 'hom' in [Scene2] (did you mean 'home'?)"}},
        {"a key like none",
         "[Pack]\nname=x\ncolour=red\n",
         {"pack.ini line 3: unknown key 'colour' in [Pack]"}},
        {"a misspelled section, its keys not named again",
         "[Pack]\nname=x\n[Poes2]\nframe=1,1\nnmae=2\n",
         {"pack.ini line 3: unknown section [Poes2] (did you mean [Pose2]?)"}},
        {"a section with a blank",
         "[Pack]\nname=x\n[Scene 7]\n",
         {"pack.ini line 3: unknown section [Scene 7] (did you mean [Scene7]?)"}},
        {"a section as near to several",
         "[Pack]\nname=x\n[Pose8]\n",
         {"pack.ini line 3: unknown section [Pose8]"}},
        {"a section again",
         "[Pack]\nname=x\n[pack]\nname=y\n",
         {"pack.ini line 3: [pack] again; only the first, line 1, is read"}},
        {"a key again",
         "[Pack]\nname=x\nName=y\n",
         {"pack.ini line 3: 'Name' again in [Pack]; only the first, line 2, is read"}},
        {"a key before any section",
         "name=x\n[Pack]\nauthor=y\n",
         {"pack.ini line 1: key 'name' before any section"}},
        {"a line of no form",
         "[Pack]\nname x\nauthor=y\n[Pose1\n",
         {"pack.ini line 2: 'name x' is no [section], key = value or ; comment",
          "pack.ini line 4: '[Pose1' is no [section], key = value or ; comment"}},
        {"lines counted in CR LF, comments and blank lines too",
         "; mine\r\n\r\n[Pack]\r\nname=x\r\nnmae=y\r\n",
         {"pack.ini line 5: unknown key 'nmae' in [Pack] (did you mean 'name'?)"}},
        {"lines counted in CR alone",
         "[Pack]\rname=x\rnmae=y",
         {"pack.ini line 3: unknown key 'nmae' in [Pack] (did you mean 'name'?)"}},
        {"UTF-16 with a byte order mark",
         utf16("[Pack]\nname=x\n", false, true),
         {"pack.ini is UTF-16; save it as UTF-8"}},
        {"UTF-16 big-endian without one",
         utf16("[Pack]\nname=x\n", true, false),
         {"pack.ini is UTF-16; save it as UTF-8"}},
        {"many lines passed over",
         manyUnknown,
         {"pack.ini line 3: unknown key 'colour0' in [Pack]",
          "pack.ini line 4: unknown key 'colour1' in [Pack]",
          "pack.ini line 5: unknown key 'colour2' in [Pack]",
          "pack.ini line 6: unknown key 'colour3' in [Pack]",
          "pack.ini line 7: unknown key 'colour4' in [Pack]",
          "pack.ini line 8: unknown key 'colour5' in [Pack]",
          "pack.ini line 9: unknown key 'colour6' in [Pack]",
          "pack.ini line 10: unknown key 'colour7' in [Pack]",
          "pack.ini line 11: unknown key 'colour8' in [Pack]",
          "pack.ini line 12: unknown key 'colour9' in [Pack]",
          "pack.ini: 2 more lines the reader passes over"}},
        {"every known name, in any case",
         "\xEF\xBB\xBF[PACK]\nName=x\nAuthor=y\nLicence=z\n[pose3]\nEYE1=1,1,2,2\n[SCENE16]\nPose=1\n",
         {"pack.ini [Pose3] eye1: 1,1 to 2,2 is not inside the face frame 460,100 to 551,161; the pose's "
          "built-in places are used"}},
    };
    // Compares the whole list in order, so no extra or reordered problem slips through.
    for (const Case& c : cases) EXPECT_EQ(ParsePackIni(c.Text).Problems, c.Problems) << c.What;
    // The spelling many write is read too.
    EXPECT_EQ(ParsePackIni("[Pack]\nlicence = CC0\n").License, "CC0");
    // With both spellings, the first one given is kept.
    EXPECT_EQ(ParsePackIni("[Pack]\nlicense = MIT\nlicence = CC0\n").License, "MIT");
}

// WritePackIni's output, read back, gives no problems, the same text fields, and a layout equal to
// every built-in table. Writing a pack.ini therefore changes nothing.
TEST(PackIni, TheWrittenFileReadsBackAsIsAndChangesNothing) {
    PackDescription builtIn;
    builtIn.Name = "Mine";
    builtIn.Author = "Me";
    builtIn.License = "CC BY 4.0";
    const PackDescription read = ParsePackIni(WritePackIni(builtIn));
    EXPECT_TRUE(read.Problems.empty());
    EXPECT_EQ(read.Name, "Mine");
    EXPECT_EQ(read.Author, "Me");
    EXPECT_EQ(read.License, "CC BY 4.0");
    for (int set = 1; set <= SpriteSetCount; ++set)
        EXPECT_EQ(read.Layout.SpriteSets[set], SpriteSetFeatureTable[set]);
    for (int scene = 1; scene <= SceneCount; ++scene) {
        EXPECT_EQ(read.Layout.Scenes[scene].SpriteSet, SceneTable[scene].SpriteSet);
        EXPECT_EQ(read.Layout.Scenes[scene].HomeX, SceneTable[scene].HomeX);
        EXPECT_EQ(read.Layout.Scenes[scene].HomeY, SceneTable[scene].HomeY);
        // Checks the features each scene ends up with, which also covers the pose each scene
        // refers to.
        EXPECT_EQ(read.Layout.Features(scene), FeatureTable[scene]);
    }
}

// PrintableText drops C0 controls, DEL and C1 controls encoded in UTF-8. Each byte that is not
// part of a valid UTF-8 sequence becomes one '?'. That covers a lone byte, an overlong form, a
// surrogate and a sequence cut short, so "\xed\xa0\x80" gives three. Escape sequences such as a
// title change therefore cannot reach a terminal, and tab is dropped as well.
TEST(PrintableText, NoControlsAndOnlyValidUtf8) {
    const struct {
        const char* What;
        std::string Text;
        std::string Printable;
    } cases[] = {
        {"plain", "Sakura, by Mio (CC BY 4.0)", "Sakura, by Mio (CC BY 4.0)"},
        {"letters of other scripts", "Café 桜 🌸", "Café 桜 🌸"},
        {"C0 controls and DEL", "A\x1b]2;owned\x07\tB\x7f", "A]2;ownedB"},
        {"C1 controls in UTF-8 (CSI)", "A\xc2\x9b\x32J", "A2J"},
        {"bytes of no UTF-8", "A\xff\xfe\x42", "A??B"},
        {"an overlong slash", "\xc0\xaf", "??"},
        {"a surrogate", "\xed\xa0\x80", "???"},
        {"a sequence cut short", "A\xe6\xa1", "A??"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.Text), c.Printable) << c.What;
    // The limit counts bytes and cuts only between characters. "aé€" takes 1 + 2 + 3 bytes; 4
    // bytes would split the €, so only "aé" (3 bytes) is kept.
    EXPECT_EQ(PrintableText("aé€", 4), "aé");
}

// The 'é' that would cross the name limit is dropped whole, not cut into a lone byte.
TEST(PackIni, LongNamesAreCutAtACharacter) {
    const PackDescription pack = ParsePackIni("[Pack]\nname=" + std::string(199, 'a') + "é and more\n");
    EXPECT_EQ(pack.Name, std::string(199, 'a'));
}

// A packs folder in a temporary folder, and a pack in it.
class PackFolder : public ::testing::Test {
public:
    // Called again by the table test below to start each case afresh.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The packs folder sits inside the temporary folder, so Outside() holds files that are not
        // in any pack.
        packs_ = dir_.path().toStdString() + "/packs";
        fs::create_directories(packs_ + "/p");
        // A minimal pack.ini that reads without problems, so each case's problem is the first one.
        Write("p/pack.ini", "[Pack]\nname=P\nauthor=Someone\n");
    }
    // Makes parent folders first, so "p/art/X8.png" works. "../X6.png" lands in the temporary
    // folder, out of the packs folder.
    void Write(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(packs_ + "/" + name).parent_path());
        std::ofstream(packs_ + "/" + name, std::ios::binary) << bytes;
    }
    // Face frames are named A followed by pose and frame number, set × 10 + frame, so pose 3 frame
    // 4 is A34. Each is a header-only PNG of that pose's face frame size.
    void WriteFaceFrames(int set, int count) {
        const PictureSize size = FaceFrameSizeTable[set];
        for (int frame = 1; frame <= count; ++frame)
            Write("p/A" + std::to_string(set * 10 + frame) + ".png", PngHeader(size.Width, size.Height));
    }
    // Reads pack "p" from this fixture's packs folder alone.
    Pack Read() { return ReadPack({"p", packs_}); }
    // The temporary folder the packs folder sits in.
    std::string Outside() const { return dir_.path().toStdString(); }

    // Removed with everything in it when the fixture goes.
    QTemporaryDir dir_;
    std::string packs_;
};

// Each case breaks one thing. The pack must name it with the expected start and drop only the
// refused file, while the pictures and sound that were fine are still the pack's.
TEST_F(PackFolder, KeepsWhatPassesAndNamesWhatNot) {
    struct Case {
        const char* What;
        std::function<void(PackFolder&)> Make;
        // Matched as a prefix against the first problem only.
        const char* Problem;  // the start of the one problem named
        // Pictures are keyed by name without extension, sounds with it; empty skips the check.
        const char* Refused;  // the picture or sound left built in
        // Some faults bring a follow-on problem. A wrong face frame also refuses its set, and the
        // junk pack.ini has three problems.
        size_t Problems = 1;
    };
    // Sizes are shown in MiB to one place: 5 MiB + 54 bytes shows as 5.0, and the 65 KiB pack.ini
    // as 0.0. A link into a subfolder of the pack is refused just like one out of it. A missing
    // fourth face frame refuses the three present, so A31 goes too.
    const Case cases[] = {
        {"a picture of the wrong size", [](PackFolder& f) { f.Write("p/X3.png", PngHeader(640, 400)); },
         "X3.png: 640 × 400, must be 640 × 480", "X3"},
        {"a PNG claiming a huge size", [](PackFolder& f) { f.Write("p/X4.png", PngHeader(30000, 30000)); },
         "X4.png: 30000 × 30000, must be 640 × 480", "X4"},
        {"a file over the limit",
         [](PackFolder& f) { f.Write("p/X5.bmp", BmpHeader(640, 480) + std::string(5 << 20, '\0')); },
         "X5.bmp: 5.0 MiB, more than the 4.0 MiB a pack's file may have", "X5"},
        {"a folder in a picture's place",
         [](PackFolder& f) { fs::create_directories(f.packs_ + "/p/Z.png"); }, "Z.png: not a file", "Z"},
        {"a symbolic link out of the pack",
         [](PackFolder& f) {
             // Lands beside the packs folder, so the link below points out of the pack.
             f.Write("../X6.png", PngHeader(640, 480));
             fs::create_symlink(f.Outside() + "/X6.png", f.packs_ + "/p/X6.png");
         },
         "X6.png: a symbolic link out of the pack's folder, not followed", "X6"},
        {"a symbolic link into a folder of the pack",
         [](PackFolder& f) {
             f.Write("p/art/X8.png", PngHeader(640, 480));
             // A relative target that stays inside the pack, in a subfolder, and is still refused.
             fs::create_symlink("art/X8.png", f.packs_ + "/p/X8.png");
         },
         "X8.png: a symbolic link out of the pack's folder, not followed", "X8"},
        {"a dangling symbolic link",
         [](PackFolder& f) { fs::create_symlink("gone.png", f.packs_ + "/p/X7.png"); },
         "X7.png: leads nowhere", "X7"},
        {"three of a pose's four face frames", [](PackFolder& f) { f.WriteFaceFrames(3, 3); },
         "A31-A34: A34 missing or refused; a pose's four face frames come as a set", "A31"},
        {"a face frame of the wrong size",
         [](PackFolder& f) {
             f.WriteFaceFrames(2, 4);
             f.Write("p/A22.png", PngHeader(121, 67));
         },
         "A22.png: 121 × 67, must be 121 × 66", "A21", 2},
        {"a sound that is not WAVE", [](PackFolder& f) { f.Write("p/PBC0.wav", "RIFF\x04\0\0\0AVI "); },
         "PBC0.wav: ", "PBC0.wav"},
        {"a pack.ini of binary junk",
         [](PackFolder& f) { f.Write("p/pack.ini", std::string("\0\xff\x89[\n=\x01", 7)); },
         "pack.ini line 1: '??[' is no [section], key = value or ; comment", "", 3},
        {"no pack.ini", [](PackFolder& f) { fs::remove(f.packs_ + "/p/pack.ini"); }, "pack.ini: missing", ""},
        {"a pack.ini too large", [](PackFolder& f) { f.Write("p/pack.ini", std::string(65 << 10, ';')); },
         "pack.ini: 0.0 MiB, more than", ""},
    };
    // Each case gets a fresh folder: everything is removed, including the X6 picture left outside
    // by its case, and then SetUp rewrites pack.ini.
    for (const Case& c : cases) {
        TearDown();
        fs::remove_all(packs_);
        fs::remove(Outside() + "/X6.png");
        SetUp();
        // A baseline that must survive every case: pose 1's full face set, one scene picture and a
        // real WAVE sound from the source tree.
        WriteFaceFrames(1, 4);
        Write("p/X1.png", PngHeader(640, 480));
        Write("p/PBC1.wav", [] {
            std::ifstream in(TOKIVU_SOURCE_DIR "/resources/PBC1.wav", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        c.Make(*this);
        const Pack pack = Read();
        // ASSERT rather than EXPECT, so the Problems[0] below is never read from an empty list.
        ASSERT_EQ(pack.Problems.size(), c.Problems)
            << c.What << (pack.Problems.empty() ? "" : ": " + pack.Problems[0]);
        EXPECT_TRUE(pack.Problems[0].starts_with(c.Problem)) << c.What << ": " << pack.Problems[0];
        // Rows about pack.ini refuse no file.
        if (*c.Refused) {
            EXPECT_FALSE(pack.PictureFiles.contains(c.Refused) || pack.SoundFiles.contains(c.Refused))
                << c.What;
        }
        // What was fine stays the pack's.
        EXPECT_TRUE(pack.PictureFiles.contains("X1")) << c.What;
        EXPECT_TRUE(pack.PictureFiles.contains("A14")) << c.What;
        EXPECT_TRUE(pack.SoundFiles.contains("PBC1.wav")) << c.What;
    }
}

// A pack folder that is itself a link out of the packs folder is refused whole: one problem and no
// pictures.
TEST_F(PackFolder, APackFolderLinkedFromOutsideIsNotFollowed) {
    fs::create_directories(Outside() + "/elsewhere");
    std::ofstream(Outside() + "/elsewhere/X1.png", std::ios::binary) << PngHeader(640, 480);
    fs::create_directory_symlink(Outside() + "/elsewhere", packs_ + "/linked");
    const Pack pack = ReadPack({"linked", packs_});
    ASSERT_EQ(pack.Problems.size(), 1u);
    EXPECT_EQ(
        pack.Problems[0],
        "linked: a symbolic link out of the packs folder, not followed; the built-in character is used");
    EXPECT_TRUE(pack.PictureFiles.empty());
    // Listed all the same, so that --list-packs names the problem.
    EXPECT_EQ(FindPacks({packs_}).Packs.size(), 2u);
}

// ReadPackFile reads through the pack's folder as it was at the check, and only while each file is
// still the one checked. A link beside the checked file is read through the file it points at,
// while a file replaced later is refused.
TEST_F(PackFolder, FilesAreReadAgainThroughTheFolderOnlyWhileTheyAreTheFilesChecked) {
    Write("p/X1.png", PngHeader(640, 480) + "one");
    Write("p/X2.png", PngHeader(640, 480) + "two");
    Write("p/X3.png", PngHeader(640, 480) + "three");
    // A link to a file in the same folder is accepted and recorded under its target's name.
    fs::create_symlink("X1.png", packs_ + "/p/X4.png");  // the same picture again, by a link beside it
    Write("elsewhere.png", PngHeader(640, 480) + "theirs");
    const Pack pack = Read();
    ASSERT_TRUE(pack.Problems.empty()) << pack.Problems.front();
    EXPECT_EQ(pack.PictureFiles.at("X4").Name, "X1.png");

    // Checked, then swapped: for a link out of the pack, for another file.
    fs::remove(packs_ + "/p/X2.png");
    // X2 is now a link out of the pack and must not be followed.
    fs::create_symlink(packs_ + "/elsewhere.png", packs_ + "/p/X2.png");
    Write("p/X3.new", PngHeader(640, 480) + "new");
    // Renamed over X3, so the path is unchanged but the file is not the one checked.
    fs::rename(packs_ + "/p/X3.new", packs_ + "/p/X3.png");
    // The pack's folder moved away and another put in its place: the files
    // are read from the folder that was checked.
    fs::rename(packs_ + "/p", packs_ + "/moved");
    fs::create_directories(packs_ + "/p");
    std::ofstream(packs_ + "/p/X1.png") << "not the one checked";

    struct Case {
        const char* Picture;
        std::string Bytes;
        std::string Problem;
    } const cases[] = {
        {"X1", PngHeader(640, 480) + "one", ""},
        {"X4", PngHeader(640, 480) + "one", ""},
        {"X2", "", "is a symbolic link now, not followed"},
        {"X3", "", "is no longer the file that was checked (replaced since); not read"},
    };
    for (const Case& c : cases) {
        // Read with the same byte cap the reader checks pictures against.
        const PackFileBytes read = ReadPackFile(pack, pack.PictureFiles.at(c.Picture), MaxPackPictureBytes);
        EXPECT_EQ(read.Problem, c.Problem) << c.Picture;
        // A refused file gives no bytes at all.
        EXPECT_EQ(read.Bytes, c.Bytes) << c.Picture;
    }
}

// With both formats for one picture, the PNG is kept and the BMP is named as ignored. pack.ini is
// still read normally.
TEST_F(PackFolder, BothPngAndBmpKeepThePng) {
    Write("p/X2.png", PngHeader(640, 480));
    Write("p/X2.bmp", BmpHeader(640, 480));
    const Pack pack = Read();
    EXPECT_EQ(pack.PictureFiles.at("X2").Name, "X2.png");
    ASSERT_EQ(pack.Problems.size(), 1u);
    EXPECT_EQ(pack.Problems[0], "X2.bmp: ignored beside X2.png");
    EXPECT_EQ(pack.Name, "P");
    EXPECT_EQ(pack.Author, "Someone");
}

// Ids are ordered byte by byte, so "Z-last" comes before "a". An id found in several folders is
// taken from the first folder given, so p comes from packs_. Missing folders, hidden folders and
// loose files are passed over without a problem.
TEST_F(PackFolder, FoundInIdOrderTheFirstFolderWinning) {
    const std::string second = Outside() + "/second";
    for (const char* id : {"b", "a", "p"}) fs::create_directories(second + "/" + id);
    fs::create_directories(packs_ + "/Z-last");
    // A name that would set the terminal's title when printed.
    fs::create_directories(packs_ + "/not a pack\x1b]2;owned\x07");
    fs::create_directories(packs_ + "/.hidden");
    Write("loose-file", "");
    const PackSearch search = FindPacks({packs_, second, Outside() + "/missing"});
    std::string order;
    for (const PackPlace& place : search.Packs)
        order += place.Id + "@" + (place.PacksFolder == packs_ ? "1 " : "2 ");
    EXPECT_EQ(order, "Z-last@1 a@2 b@2 p@1 ");
    ASSERT_EQ(search.Problems.size(), 1u);
    // Only the name that is not a valid id is named, with its ESC and BEL dropped so printing it
    // cannot change the terminal.
    EXPECT_EQ(search.Problems[0],
              packs_ + "/not a pack]2;owned: not a pack id (1 to 64 letters, digits, '-' and '_')");
    // "a" exists only in the second folder. An id shaped like a path, or one not found, gives
    // nothing.
    EXPECT_EQ(FindPack({packs_, second}, "a")->PacksFolder, second);
    EXPECT_FALSE(FindPack({packs_, second}, "../packs/p"));
    EXPECT_FALSE(FindPack({packs_, second}, "c"));
}

// The 'p' key cycles: built-in, then each pack in id order, then built-in again. From an id no
// longer installed it goes to the next id after it in that order, or to the built-in character
// past the last.
TEST_F(PackFolder, PStepsThroughTheBuiltInCharacterAndThePacksInIdOrder) {
    for (const char* id : {"b", "a-2"}) fs::create_directories(packs_ + "/" + id);
    struct Step {
        const char* From;
        const char* To;
    };
    // "gone" is no longer installed: the next pack after it in the order.
    for (const Step& step : {Step{"builtin", "a-2"}, Step{"a-2", "b"}, Step{"b", "p"}, Step{"p", "builtin"},
                             Step{"c-gone", "p"}, Step{"zz-gone", "builtin"}})
        EXPECT_EQ(NextPackId(step.From, {packs_}), step.To) << step.From;
    // With no packs at all, the built-in character follows itself.
    EXPECT_EQ(NextPackId("builtin", {Outside() + "/none"}), "builtin");

    const PackLookup found = LookUpPack("p", {packs_});
    ASSERT_TRUE(found.Found);
    EXPECT_EQ(found.Found->Name, "P");
    // "builtin" is found as no pack and is no error, so the caller falls back to the built-in
    // character.
    EXPECT_FALSE(LookUpPack("builtin", {packs_}).Found);
    EXPECT_EQ(LookUpPack("builtin", {packs_}).Error, "");
    EXPECT_EQ(LookUpPack("../p", {packs_}).Error,
              "'../p' is not a pack id (1 to 64 letters, digits, '-' and '_') nor builtin");
    // An unknown but valid id names the folders searched.
    EXPECT_EQ(LookUpPack("q", {packs_}).Error, "no pack 'q' in " + packs_);
}

// PacksFolders puts tokivu/packs under XDG_DATA_HOME and then each XDG_DATA_DIRS entry. An unset
// or relative XDG_DATA_HOME falls back to $HOME/.local/share. Unset or empty XDG_DATA_DIRS falls
// back to /usr/local/share and /usr/share. Empty and relative entries are skipped, and a trailing
// slash does not double.
TEST(PacksFolders, FromTheXdgVariables) {
    struct Case {
        const char* DataHome;
        const char* DataDirs;
        std::vector<std::string> Folders;
    };
    const Case cases[] = {
        {nullptr,
         nullptr,
         {"/home/u/.local/share/tokivu/packs", "/usr/local/share/tokivu/packs", "/usr/share/tokivu/packs"}},
        {"/data", "/a/:relative::/b", {"/data/tokivu/packs", "/a/tokivu/packs", "/b/tokivu/packs"}},
        {"relative",
         "",
         {"/home/u/.local/share/tokivu/packs", "/usr/local/share/tokivu/packs", "/usr/share/tokivu/packs"}},
    };
    // HOME is fixed at /home/u so the expected paths do not depend on who runs the tests.
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/u", 1);
    for (const Case& c : cases) {
        c.DataHome ? setenv("XDG_DATA_HOME", c.DataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.DataDirs ? setenv("XDG_DATA_DIRS", c.DataDirs, 1) : unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(PacksFolders(), c.Folders)
            << (c.DataHome ? c.DataHome : "-") << " " << (c.DataDirs ? c.DataDirs : "-");
    }
    // Sets HOME to its saved value and clears both XDG variables for the tests that follow.
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace tokivu
