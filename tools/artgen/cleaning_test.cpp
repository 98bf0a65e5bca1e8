// The steps that turn a quantised render into pixel art, on small pictures
// written as rows of hex digits (one digit per colour table entry).
#include "outlines.h"
#include "pixel_layer.h"
#include "quantise.h"
#include "shading.h"
#include "specks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace artgen {
namespace {

// The picture's width comes from the first row, so every row must be at least that long and the
// list must not be empty.
IndexImage Picture(const std::vector<std::string>& rows) {
    IndexImage img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            img.At(x, y) = static_cast<std::uint8_t>(std::stoi(rows[y].substr(x, 1), nullptr, 16));
    return img;
}

// Inverse of Picture, so results compare as strings and a failing test prints the picture.
std::vector<std::string> Rows(const IndexImage& img) {
    std::vector<std::string> rows;
    for (int y = 0; y < img.Height; ++y) {
        std::string row;
        for (int x = 0; x < img.Width; ++x) row += "0123456789abcdef"[img.At(x, y)];
        rows.push_back(row);
    }
    return rows;
}

TEST(Specks, ALonePixelCountsAndGoesButACheckerboardStays) {
    struct Case {
        const char* Name;
        std::vector<std::string> Before;
        int Isolated;
        std::vector<std::string> After;
    };
    // The cases show that one diagonal neighbour of the same colour is enough to keep a pixel: the
    // two touching corners and the checkerboard come out unchanged.
    const Case cases[] = {
        {"speck in a field", {"9999", "9299", "9999"}, 1, {"9999", "9999", "9999"}},
        {"checkerboard", {"3939", "9393", "3939"}, 0, {"3939", "9393", "3939"}},
        {"two touching corners", {"9999", "9299", "9929"}, 0, {"9999", "9299", "9929"}},
        // The speck takes the colour most of its neighbours have, not its own.
        {"speck on an edge", {"1111", "1511", "9999"}, 1, {"1111", "1111", "9999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IndexImage img = Picture(c.Before);
        // Counted on the untouched picture, before RemoveIsolated changes it.
        EXPECT_EQ(CountIsolated(img), c.Isolated);
        RemoveIsolated(img);
        EXPECT_EQ(Rows(img), c.After);
    }
}

TEST(Specks, BrokenStrandEndsInsideTheHairGoButLongerStrandsAndOtherColoursStay) {
    struct Case {
        const char* Name;
        std::vector<std::string> Before, After;
    };
    // As the cases show, a clump of one to three pixels of a listed colour, joined even
    // diagonally, becomes the surrounding listed colour. A clump of four or more, or one touching
    // a second listed tone, stays. So does a colour outside the list, such as f, or a clump lying
    // in one, such as 9.
    const Case cases[] = {
        {"two pixels", {"44444", "45544", "44444"}, {"44444", "44444", "44444"}},
        {"three on a diagonal",
         {"444444", "454444", "445444", "444544"},
         {"444444", "444444", "444444", "444444"}},
        {"four stay", {"444444", "455554", "444444"}, {"444444", "455554", "444444"}},
        // A clump where two tones meet may be a strand's tip: it stays.
        {"between two tones", {"44466", "45566", "44466"}, {"44466", "45566", "44466"}},
        {"a highlight stays", {"44444", "4ff44", "44444"}, {"44444", "4ff44", "44444"}},
        {"not inside the hair", {"99999", "94499", "99999"}, {"99999", "94499", "99999"}},
        // The tail of a longer strand is part of it, however far it runs.
        {"tail of a strand",
         {"4444444", "4555554", "4444454", "4444444"},
         {"4444444", "4555554", "4444454", "4444444"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IndexImage img = Picture(c.Before);
        // The list names the entries that take part; 9 and f are outside it.
        RemoveFragments(img, {1, 4, 5, 6});
        EXPECT_EQ(Rows(img), c.After);
    }
}

TEST(Outlines, AStepLosesItsDoubledCornerButLinesAndBandsStay) {
    struct Case {
        const char* Name;
        std::vector<std::string> Before, After;
    };
    // In "step", the 2 at the end of the first stair becomes the background 9, so that stair meets
    // the next only at a corner. The same shape in 5 stays because only the entries passed to
    // ThinOutlines are thinned.
    const Case cases[] = {
        {"step",
         {"99999", "22999", "92299", "99922", "99999"},
         {"99999", "29999", "92299", "99922", "99999"}},
        {"straight line", {"99999", "22222", "99999"}, {"99999", "22222", "99999"}},
        {"two-pixel band", {"99999", "22222", "22222", "99999"}, {"99999", "22222", "22222", "99999"}},
        {"not an outline colour",
         {"99999", "55999", "95599", "99955", "99999"},
         {"99999", "55999", "95599", "99955", "99999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IndexImage img = Picture(c.Before);
        ThinOutlines(img, {1, 2});
        EXPECT_EQ(Rows(img), c.After);
    }
}

TEST(Shading, DeepTonesMeetInAFourPixelRampThinLinesKeepTheirEdge) {
    const DitherPairs pairs = {{8, 9}};
    // Half and half next to the border, one in four a pixel further in, each
    // such dot touching its tone's half of the band corner to corner.
    IndexImage deep = Picture({"99998888", "99998888", "99998888", "99998888", "99998888"});
    DitherShadeBorders(deep, pairs);
    EXPECT_EQ(Rows(deep),
              (std::vector<std::string>{"99898988", "99989888", "99998888", "99989888", "99898988"}));
    // Three pixels deep on each side: the half-and-half band alone.
    IndexImage shallow = Picture({"999888", "999888", "999888"});
    DitherShadeBorders(shallow, pairs);
    // Here the swap falls on rows 0 and 2, and no column further from the border changes.
    EXPECT_EQ(Rows(shallow), (std::vector<std::string>{"998988", "999888", "998988"}));

    // A single-pixel column of 8 inside 9 is left as it is.
    const std::vector<std::string> thin = {"99989999", "99989999", "99989999"};
    IndexImage line = Picture(thin);
    DitherShadeBorders(line, pairs);
    EXPECT_EQ(Rows(line), thin);

    // 7 and 9 are not a listed pair, so their border is not dithered.
    const std::vector<std::string> unpaired = {"99997777", "99997777", "99997777"};
    IndexImage edge = Picture(unpaired);
    DitherShadeBorders(edge, pairs);
    EXPECT_EQ(Rows(edge), unpaired);
}

TEST(Quantiser, ABlendedEdgePixelTakesOneSideNeverAThirdColour) {
    std::array<Rgb, 16> colours{};
    colours[0] = {0, 0, 0};
    colours[1] = {255, 255, 255};
    // Entries 3 to 15 are set to red, far from every pixel, so none of them stays black and ties
    // with entry 0.
    colours[2] = {128, 128, 128};  // nearest to the blend, but on neither side
    for (std::size_t i = 3; i < 16; ++i) colours[i] = {255, 0, 0};
    Quantiser q(colours, {});
    RgbImage img(3, 1);
    img.At(0, 0) = {0, 0, 0};
    img.At(1, 0) = {60, 60, 60};
    img.At(2, 0) = {255, 255, 255};
    // Plain quantising takes the nearest entry, which is the grey between the two sides.
    EXPECT_EQ(q.Quantise(img).At(1, 0), 2);
    const IndexImage edges = q.QuantiseAcrossEdges(img);
    EXPECT_EQ(edges.At(0, 0), 0);
    EXPECT_EQ(edges.At(1, 0), 0) << "the darker side is nearer to the blend";
    EXPECT_EQ(edges.At(2, 0), 1);
}

TEST(PixelLayer, PixelsAndRunsAreLaidOverAndMistakesAreNamed) {
    // A record is "x y entry", or "x0-x1 y entry" for a run along one row, with comments and blank
    // lines allowed. Here (1,0) becomes 2 and row 2 from x 0 to 2 becomes 5.
    const auto layer = ParsePixelLayer("# hand\n1 0 2\n0-2 2 5  # run\n\n", "pixels/X1.txt");
    IndexImage img = Picture({"999", "999", "999"});
    ApplyPixelLayer(img, layer, "pixels/X1.txt");
    EXPECT_EQ(Rows(img), (std::vector<std::string>{"929", "999", "555"}));

    // Rejected in turn: too few fields, entry 16 out of range, too many fields, a non-number, a
    // reversed run, and a run end that is not a number.
    for (const char* bad : {"1 2", "1 2 16", "1 2 3 4", "x 2 3", "3-1 0 2", "1-x 0 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParsePixelLayer(bad, "pixels/X1.txt"), PixelLayerError);
    }
    // The run reaches x 3 in a picture 3 wide: parsing accepts it, but applying it throws.
    EXPECT_THROW(ApplyPixelLayer(img, ParsePixelLayer("2-3 0 1", "f"), "f"), PixelLayerError);
}

TEST(DitherPairs, PairsAreKeptPerTableAndMistakesNameTheirLine) {
    // Pairs collect per table in the order they appear, across the file; the comment, blank and
    // whitespace-only lines are skipped.
    const auto pairs = ParseDitherPairs("# sky\nscenes 14 15\n\n  \nsleep 12 13 # skin\nscenes 3 9\n");
    EXPECT_EQ(pairs[static_cast<std::size_t>(TableId::Scenes)], (DitherPairs{{14, 15}, {3, 9}}));
    EXPECT_EQ(pairs[static_cast<std::size_t>(TableId::Sleep)], (DitherPairs{{12, 13}}));

    // Rejected in turn: one entry, three entries, the same entry twice, entry 16, an unknown table
    // name, and a non-number.
    for (const char* bad :
         {"scenes 3", "scenes 3 9 1", "scenes 3 3", "scenes 3 16", "sceens 3 9", "scenes x 9"}) {
        SCOPED_TRACE(bad);
        try {
            ParseDitherPairs(std::string("# first\n") + bad);
            ADD_FAILURE() << "no error";
        } catch (const DitherError& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace artgen
