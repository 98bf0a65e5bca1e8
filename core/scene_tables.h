#pragma once
#include <array>
#include <cstdint>

#include "core/rect.h"

namespace tokivu {

struct SceneRow {
    int16_t SpriteSet;
    int16_t HomeX;
    int16_t HomeY;
};

// Where a sprite set's face frames were cut from the scene pictures (the
// frame's top-left corner, in scene picture pixels) and where its eyes and
// mouth lie, in the same pixels.
struct FeatureRow {
    int16_t OriginX;
    int16_t OriginY;
    Rect EyeRect1;
    Rect EyeRect2;
    Rect MouthRect;
    friend bool operator==(const FeatureRow&, const FeatureRow&) = default;
};

struct PictureSize {
    int16_t Width;
    int16_t Height;
};

inline constexpr int SpriteSetCount = 7;

// Rows 1 to 16; row 0 is unused so that a scene number indexes directly.
extern const std::array<SceneRow, 17> SceneTable;
extern const std::array<FeatureRow, 17> FeatureTable;
// The same features by sprite set, rows 1 to 7.
extern const std::array<FeatureRow, SpriteSetCount + 1> SpriteSetFeatureTable;
// The size of each sprite set's face frames, rows 1 to 7.
extern const std::array<PictureSize, SpriteSetCount + 1> FaceFrameSizeTable;

}  // namespace tokivu
