#pragma once
#include <cstdint>
#include <span>

namespace tokivu {

// The read-outs' characters as the clock draws them - DejaVu Sans Bold
// Oblique without anti-aliasing, at the two heights of the read-outs - built
// into the program, so that drawing the first frame looks for no font: the
// font machinery costs the start tens of milliseconds and the running clock
// megabytes. readout_glyphs_table.cpp is written by tokivu-glyphs from the
// installed font, and a test compares the two.
struct ReadoutGlyphRun {
    int16_t X, Y, Length;  // set pixels along a row of the character's mask
};
struct ReadoutGlyph {
    char Char;
    int16_t Advance, Width;
    uint16_t FirstRun, RunCount;  // in the height's runs
};
struct ReadoutGlyphHeight {
    int Height;
    int Overhang;
    std::span<const ReadoutGlyph> Glyphs;
    std::span<const ReadoutGlyphRun> Runs;
};

std::span<const ReadoutGlyphHeight> ReadoutGlyphHeights();

}  // namespace tokivu
