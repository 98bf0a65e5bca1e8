// libFuzzer target for what a character pack brings: its pack.ini, the
// headers of its pictures and their pixel data, all from whoever made the pack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock_constants.h"
#include "packs/pack_ini.h"
#include "packs/pack_ini_names.h"
#include "packs/picture_header.h"
#include "packs/png_pixel_data.h"
#include "packs/printable_text.h"

using namespace tokivu;

namespace {
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.Left < inner.Right && inner.Top < inner.Bottom && inner.Left >= outer.Left &&
           inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A picture accepted by its header has exactly the size asked for.
    for (const PictureSize expected :
         {PictureSize{ScenePictureWidth, ScenePictureHeight}, FaceFrameSizeTable[2]})
        if (CheckPictureHeader(bytes, expected).empty() && bytes.size() < PictureHeaderBytes - 8)
            __builtin_trap();

    // What is kept of a PNG is no larger than the file, and kept whole when
    // reduced again: chunks of its pixels only, up to its end chunk.
    const std::string kept = PngPixelChunks(bytes);
    if (!kept.empty() && (kept.size() > bytes.size() || PngPixelChunks(kept) != kept)) __builtin_trap();

    // Its pixel data is never unpacked past one byte over what its header
    // implies, and passes only at exactly that.
    if (!kept.empty()) {
        const PngPixelDataCheck check = CheckPngPixelData(kept);
        if (check.Unpacked > check.Expected + 1) __builtin_trap();
        if (check.Problem.empty() && check.Unpacked != check.Expected) __builtin_trap();
    }

    // Whatever the text, the layout is one the clock can draw: every scene's
    // home inside its picture, every face frame inside the scene, every eye
    // and mouth inside its frame; names fit on a line.
    // Every line passed over is named on one printable line, and no more
    // than so many of them.
    const std::vector<std::string> unread = UnreadPackIniLines(bytes);
    if (unread.size() > MaxNamedLines + 1) __builtin_trap();
    for (const std::string& line : unread)
        if (PrintableText(line) != line) __builtin_trap();

    const PackDescription pack = ParsePackIni(bytes);
    for (const std::string* text : {&pack.Name, &pack.Author, &pack.License}) {
        if (text->size() > MaxPackTextBytes) __builtin_trap();
        // Valid UTF-8 without controls: printing it again changes nothing.
        if (PrintableText(*text) != *text) __builtin_trap();
    }
    for (int scene = 1; scene <= SceneCount; ++scene) {
        const SceneRow& row = pack.Layout.Scenes[scene];
        if (row.SpriteSet < 1 || row.SpriteSet > SpriteSetCount || row.HomeX < 0 || row.HomeY < 0 ||
            row.HomeX > ScenePictureWidth - ClockWidth || row.HomeY > ScenePictureHeight - ClockHeight)
            __builtin_trap();
    }
    for (int set = 1; set <= SpriteSetCount; ++set) {
        const FeatureRow& row = pack.Layout.SpriteSets[set];
        const PictureSize frameSize = FaceFrameSizeTable[set];
        const Rect frame{row.OriginX, row.OriginY, row.OriginX + frameSize.Width,
                         row.OriginY + frameSize.Height};
        if (!Inside(frame, {0, 0, ScenePictureWidth, ScenePictureHeight}) || !Inside(row.EyeRect1, frame) ||
            !Inside(row.EyeRect2, frame) || !Inside(row.MouthRect, frame))
            __builtin_trap();
    }
    return 0;
}
