// The read-outs' characters built into the program are the installed font's.
#include <gtest/gtest.h>

#include "media/buffer_canvas.h"
#include "media/readout_glyphs.h"

namespace tokivu {
namespace {

// Each built-in glyph set is compared with one rendered from the font now. The overhang must
// match, and so must every GlyphChars character's advance, width and each run's X, Y and Length.
TEST(ReadoutGlyphs, BuiltInCharactersAreTheFontsAtEachHeightTheClockDraws) {
    // Exactly two built-in heights are expected.
    ASSERT_EQ(ReadoutGlyphHeights().size(), 2u) << "the time of day and the countdown";
    for (const ReadoutGlyphHeight& built : ReadoutGlyphHeights()) {
        SCOPED_TRACE("height " + std::to_string(built.Height));
        const std::optional<BufferCanvas::GlyphSet> kept = BufferCanvas::BuiltInGlyphSet(built.Height);
        ASSERT_TRUE(kept);
        const BufferCanvas::GlyphSet font = BufferCanvas::RenderGlyphSet(built.Height);
        EXPECT_EQ(kept->Overhang, font.Overhang);
        for (const char* c = BufferCanvas::GlyphChars; *c; ++c) {
            SCOPED_TRACE(std::string("character ") + *c);
            // The char is cast to unsigned char so that it indexes Glyphs with a value that is
            // never negative.
            const auto& k = kept->Glyphs[static_cast<unsigned char>(*c)];
            const auto& f = font.Glyphs[static_cast<unsigned char>(*c)];
            EXPECT_EQ(k.Advance, f.Advance);
            EXPECT_EQ(k.Width, f.Width);
            ASSERT_EQ(k.Runs.size(), f.Runs.size())
                << "run build/tokivu-glyphs > media/readout_glyphs_table.cpp";
            for (size_t i = 0; i < k.Runs.size(); ++i)
                EXPECT_TRUE(k.Runs[i].X == f.Runs[i].X && k.Runs[i].Y == f.Runs[i].Y &&
                            k.Runs[i].Length == f.Runs[i].Length)
                    << "run " << i;
        }
    }
    // Height 12 is not among the built-in heights, so BuiltInGlyphSet must give no value for it.
    EXPECT_FALSE(BufferCanvas::BuiltInGlyphSet(12)) << "other heights come from the font";
}

}  // namespace
}  // namespace tokivu
