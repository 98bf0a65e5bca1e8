// The built-in pictures' reader: the one 4-bit BMP format, exactly.
#include "formats/four_bit_bmp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace tokivu {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian, low byte first, the order BMP header fields use.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 3 x 2 picture as the art tool writes one: rows of 4 bytes, bottom row
// first; colour i is (i, 2i, 3i) in red, green and blue.
Bytes SmallPicture() {
    // The buffer holds 118 bytes of headers and palette: a 14-byte file header, a 40-byte info
    // header and 16 colours of 4 bytes. Two rows of 4 bytes follow, since 3 pixels take 12 bits,
    // that is 2 bytes, and each row is padded with 2 more.
    Bytes b(118 + 2 * 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The stated file size must match the buffer; the refusal case that states 127 for these 126
    // bytes gets SizeMismatch.
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 118);
    Put32(b, 14, 40);
    Put32(b, 18, 3);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 4);
    Put32(b, 34, 8);
    // The refusal case that sets 2835 here expects UnexpectedHeader.
    Put32(b, 38, 3000);
    Put32(b, 42, 3000);
    Put32(b, 46, 16);
    for (uint8_t i = 0; i < 16; ++i) {
        // Palette entries are stored blue, green, red, then a fourth byte left at 0. Colour 15 is
        // therefore red 15, green 30, blue 45, which the reader packs as 0x0F1E2D.
        b[54 + 4 * i] = static_cast<uint8_t>(3 * i);
        b[55 + 4 * i] = static_cast<uint8_t>(2 * i);
        b[56 + 4 * i] = i;
    }
    // Bottom row 7 8 9, top row 1 2 3; the nibble after an odd row's last pixel is padding.
    const uint8_t rows[] = {0x78, 0x9F, 0xFF, 0xFF, 0x12, 0x30, 0x00, 0x00};
    std::memcpy(b.data() + 118, rows, sizeof rows);
    return b;
}

std::vector<uint8_t> Indexes(const FourBitBmp& bmp) {
    // Filled with 0xEE, which is outside 0..15, so any pixel UnpackRow leaves unwritten shows up
    // in the comparison.
    std::vector<uint8_t> out(static_cast<size_t>(bmp.Width * bmp.Height), 0xEE);
    // Output row y counts from the top, so the picture's top row, which is stored last, comes out
    // first.
    for (int32_t y = 0; y < bmp.Height; ++y) bmp.UnpackRow(y, out.data() + y * bmp.Width);
    return out;
}

TEST(FourBitBmp, ReadsRowsBottomFirstLeftPixelHighWithEitherFormOfTheOptionalFields) {
    // The same picture as written, and again with image size, both resolutions and colours used
    // set to 0; both forms must read alike.
    const std::function<void(Bytes&)> forms[] = {
        [](Bytes&) {},
        [](Bytes& b) {
            Put32(b, 34, 0);  // image size, resolutions and colours used left at 0
            Put32(b, 38, 0);
            Put32(b, 42, 0);
            Put32(b, 46, 0);
        },
    };
    for (const auto& form : forms) {
        Bytes b = SmallPicture();
        form(b);
        const auto read = ReadFourBitBmp(b);
        ASSERT_TRUE(std::holds_alternative<FourBitBmp>(read));
        const FourBitBmp& bmp = std::get<FourBitBmp>(read);
        EXPECT_EQ(bmp.Width, 3);
        EXPECT_EQ(bmp.Height, 2);
        // The top row 1 2 3 comes first though it is stored second, and each byte's high nibble is
        // the left pixel: 0x78 gives 7, then 8.
        EXPECT_EQ(Indexes(bmp), (std::vector<uint8_t>{1, 2, 3, 7, 8, 9}));
        EXPECT_EQ(bmp.Colors[0], 0x000000u);
        EXPECT_EQ(bmp.Colors[15], 0x0F1E2Du);
    }
}

TEST(FourBitBmp, RefusesAnyOtherShapeOrSize) {
    struct Case {
        const char* What;
        std::function<void(Bytes&)> Change;
        FourBitBmpError Error;
    };
    using E = FourBitBmpError;
    // Each case changes one thing in the good picture. A height of 3 asks for 12 bytes of rows
    // where only 8 are present. Read as signed, 0xFFFFFFFD is a width of -3 and 0xFFFFFFFE is a
    // height of -2.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, E::Truncated},
        {"headers only in part", [](Bytes& b) { b.resize(117); }, E::Truncated},
        {"not BM", [](Bytes& b) { b[1] = 'A'; }, E::NotBmp},
        {"reserved", [](Bytes& b) { b[8] = 1; }, E::UnexpectedHeader},
        {"pixels elsewhere", [](Bytes& b) { Put32(b, 10, 122); }, E::UnexpectedHeader},
        {"OS/2 header", [](Bytes& b) { Put32(b, 14, 12); }, E::UnexpectedHeader},
        {"V5 header", [](Bytes& b) { Put32(b, 14, 124); }, E::UnexpectedHeader},
        {"two planes", [](Bytes& b) { Put16(b, 26, 2); }, E::UnexpectedHeader},
        {"8 bits a pixel", [](Bytes& b) { Put16(b, 28, 8); }, E::UnexpectedHeader},
        {"run-length coded", [](Bytes& b) { Put32(b, 30, 2); }, E::UnexpectedHeader},
        {"72 dpi", [](Bytes& b) { Put32(b, 38, 2835); }, E::UnexpectedHeader},
        {"fewer colours used", [](Bytes& b) { Put32(b, 46, 8); }, E::UnexpectedHeader},
        {"important colours", [](Bytes& b) { Put32(b, 50, 16); }, E::UnexpectedHeader},
        {"no width", [](Bytes& b) { Put32(b, 18, 0); }, E::BadDimensions},
        {"negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFDu); }, E::BadDimensions},
        {"wider than a scene", [](Bytes& b) { Put32(b, 18, 641); }, E::BadDimensions},
        {"top row first", [](Bytes& b) { Put32(b, 22, 0xFFFFFFFEu); }, E::BadDimensions},
        {"taller than a scene", [](Bytes& b) { Put32(b, 22, 481); }, E::BadDimensions},
        {"huge", [](Bytes& b) { Put32(b, 22, 0x7FFFFFFFu); }, E::BadDimensions},
        {"a row missing", [](Bytes& b) { Put32(b, 22, 3); }, E::SizeMismatch},
        {"cut short", [](Bytes& b) { b.pop_back(); }, E::SizeMismatch},
        {"data after the rows", [](Bytes& b) { b.push_back(0); }, E::SizeMismatch},
        {"stated file size", [](Bytes& b) { Put32(b, 2, 127); }, E::SizeMismatch},
        {"stated image size", [](Bytes& b) { Put32(b, 34, 6); }, E::SizeMismatch},
        {"colour with a fourth byte", [](Bytes& b) { b[54 + 4 * 9 + 3] = 0xFF; }, E::BadColorTable},
    };
    for (const Case& c : cases) {
        Bytes b = SmallPicture();
        c.Change(b);
        const auto read = ReadFourBitBmp(b);
        // Stops at the first case that reads as a picture, and names it.
        ASSERT_TRUE(std::holds_alternative<FourBitBmpError>(read)) << c.What;
        EXPECT_EQ(std::get<FourBitBmpError>(read), c.Error)
            << c.What << ": " << Describe(std::get<FourBitBmpError>(read));
    }
}

// Every built-in picture reads as a general BMP decoder (Qt's) reads it.
TEST(FourBitBmp, EveryBuiltInPictureReadsAsAGeneralDecoderReadsIt) {
    const QDir folder(QStringLiteral(TOKIVU_SOURCE_DIR "/resources"));
    const QStringList names = folder.entryList({QStringLiteral("*.bmp")});
    // An exact count, so a picture added to or removed from the folder fails here rather than
    // going unchecked.
    ASSERT_EQ(names.size(), 16 + 28 + 1);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        std::ifstream file(folder.filePath(name).toStdString(), std::ios::binary);
        const Bytes b{std::istreambuf_iterator<char>(file), {}};
        const auto read = ReadFourBitBmp(b);
        ASSERT_TRUE(std::holds_alternative<FourBitBmp>(read));
        const FourBitBmp& bmp = std::get<FourBitBmp>(read);
        // Qt decodes the same file, with the format forced to BMP.
        const QImage general(folder.filePath(name), "BMP");
        ASSERT_EQ(QSize(bmp.Width, bmp.Height), general.size());
        const std::vector<uint8_t> indexes = Indexes(bmp);
        int differing = 0;
        for (int y = 0; y < bmp.Height; ++y)
            for (int x = 0; x < bmp.Width; ++x)
                differing += (general.pixel(x, y) & 0xFFFFFFu) != bmp.Colors[indexes[y * bmp.Width + x]];
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace tokivu
