/*
 * Holds the built-in scene data: each scene's sprite set and home view, face features by scene and
 * by sprite set, and each sprite set's face frame size. Row 0 of each table is empty.
 */
#include "core/scene_tables.h"

#include "core/character_layout.h"

namespace tokivu {

// The tables keep their rows as written.
// clang-format off

const std::array<SceneRow, 17> SceneTable{{
    {0, 0, 0},
    {1, 130, 210}, {1, 40, 73},   {2, 145, 183}, {2, 105, 0},
    {3, 300, 190}, {3, 380, 60},  {4, 250, 120}, {4, 380, 50},
    {5, 215, 110}, {5, 360, 20},  {6, 185, 112}, {6, 340, 40},
    {7, 230, 190}, {7, 40, 190},  {7, 160, 210}, {7, 360, 210},
}};

namespace {
// Each rect minus the origin falls inside the set's frame size: eye 1 less 90,70 spans 14,3 to
// 53,48, within 56 x 86.
constexpr FeatureRow Pose1{90, 70, {104, 73, 143, 118}, {95, 123, 110, 154}, {125, 133, 135, 147}};
constexpr FeatureRow Pose2{120, 20, {125, 45, 164, 77}, {181, 27, 233, 47}, {180, 68, 193, 80}};
constexpr FeatureRow Pose3{460, 100, {468, 109, 515, 135}, {520, 101, 550, 128}, {506, 147, 517, 156}};
constexpr FeatureRow Pose4{470, 60, {471, 67, 519, 107}, {516, 110, 540, 153}, {491, 122, 502, 135}};
constexpr FeatureRow Pose5{420, 50, {423, 54, 450, 72}, {457, 63, 507, 102}, {428, 90, 440, 102}};
constexpr FeatureRow Pose6{430, 70, {443, 83, 461, 93}, {474, 96, 518, 142}, {445, 115, 454, 124}};
constexpr FeatureRow Pose7{70, 220, {88, 227, 112, 266}, {83, 277, 88, 283}, {107, 278, 114, 286}};
}  // namespace

// Each scene repeats the pose of its sprite set in SceneTable, so scenes 13 to 16 all use Pose7.
const std::array<FeatureRow, 17> FeatureTable{{
    {},
    Pose1, Pose1, Pose2, Pose2, Pose3, Pose3, Pose4, Pose4,
    Pose5, Pose5, Pose6, Pose6, Pose7, Pose7, Pose7, Pose7,
}};

const std::array<FeatureRow, SpriteSetCount + 1> SpriteSetFeatureTable{{
    {}, Pose1, Pose2, Pose3, Pose4, Pose5, Pose6, Pose7,
}};

const std::array<PictureSize, SpriteSetCount + 1> FaceFrameSizeTable{{
    {0, 0}, {56, 86}, {121, 66}, {91, 61}, {76, 96}, {91, 61}, {101, 76}, {51, 71},
}};

// clang-format on

const CharacterLayout& BuiltInLayout() {
    // Built on first use and kept for the rest of the program.
    static const CharacterLayout layout;
    return layout;
}

}  // namespace tokivu
