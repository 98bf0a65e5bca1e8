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

struct FeatureRow {
    int16_t OriginX;
    int16_t OriginY;
    Rect EyeRect1;
    Rect EyeRect2;
    Rect MouthRect;
};

// Rows 1 to 16; row 0 is unused so that a scene number indexes directly.
extern const std::array<SceneRow, 17> SceneTable;
extern const std::array<FeatureRow, 17> FeatureTable;

}  // namespace tokivu
