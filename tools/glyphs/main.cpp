// tokivu-glyphs: writes media/readout_glyphs_table.cpp, the read-outs'
// characters drawn with the installed font at the heights the clock uses.
//   build/tokivu-glyphs > media/readout_glyphs_table.cpp && clang-format -i media/readout_glyphs_table.cpp
#include <QGuiApplication>
#include <cstdio>

#include "media/buffer_canvas.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using tokivu::BufferCanvas;
    const int heights[] = {20, 16};  // the time of day, the countdown
    std::puts("// Written by tokivu-glyphs (tools/glyphs) from the installed font: do not edit.");
    std::puts("#include \"media/readout_glyphs.h\"\n\nnamespace tokivu {\nnamespace {\n");
    for (const int height : heights) {
        const BufferCanvas::GlyphSet set = BufferCanvas::RenderGlyphSet(height);
        std::printf("constexpr ReadoutGlyphRun Runs%d[] = {\n", height);
        for (const char* c = BufferCanvas::GlyphChars; *c; ++c)
            for (const auto& run : set.Glyphs[static_cast<unsigned char>(*c)].Runs)
                std::printf("    {%d, %d, %d},\n", run.X, run.Y, run.Length);
        std::printf("};\nconstexpr ReadoutGlyph Glyphs%d[] = {\n", height);
        size_t first = 0;
        for (const char* c = BufferCanvas::GlyphChars; *c; ++c) {
            const auto& glyph = set.Glyphs[static_cast<unsigned char>(*c)];
            std::printf("    {'%c', %d, %d, %zu, %zu},\n", *c, glyph.Advance, glyph.Width, first,
                        glyph.Runs.size());
            first += glyph.Runs.size();
        }
        std::puts("};\n");
    }
    std::puts("constexpr ReadoutGlyphHeight Heights[] = {");
    for (const int height : heights)
        std::printf("    {%d, %d, Glyphs%d, Runs%d},\n", height,
                    BufferCanvas::RenderGlyphSet(height).Overhang, height, height);
    std::puts(
        "};\n\n}  // namespace\n\nstd::span<const ReadoutGlyphHeight> ReadoutGlyphHeights() { return "
        "Heights; }\n\n}  // namespace tokivu");
    return 0;
}
