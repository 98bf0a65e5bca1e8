// Every fixed fact about the built-in pictures and sounds: palettes, colour
// tables, poses, sprite sets. Data only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The clock's own tables: the 32 palette rows and where each pose's face lies.
#include "core/clock_constants.h"
#include "core/scene_tables.h"
#include "media/palette.h"

namespace artgen {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Half-open rectangle in scene coordinates.
struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
    int width() const { return r - l; }
    int height() const { return b - t; }
    bool contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
};

enum class TableId { Scenes, A24, Bedding, Sleep, Panel };
inline constexpr int kTableCount = 5;

// A negative row stands for a colour that is in no palette row (see kPanelOddColour).
inline constexpr int kOddColour = -1;
inline constexpr Rgb kPanelOddColour{255, 238, 238};

struct TableDef {
    TableId id;
    std::string_view name;
    std::array<int, 16> rows;
};

inline constexpr std::array<TableDef, kTableCount> kTables = {{
    {TableId::Scenes, "scenes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    // A24 draws its dark lines with pure black where the rest of set 2 uses entry 1.
    {TableId::A24, "a24", {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {TableId::Bedding, "bedding", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 31, 13, 14, 15}},
    {TableId::Sleep, "sleep", {0, 1, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 15}},
    {TableId::Panel, "panel", {0, 16, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kOddColour, 13, 17, 15}},
}};

constexpr const TableDef& tableDef(TableId id) { return kTables[static_cast<int>(id)]; }

inline Rgb rowColour(int row) {
    if (row < 0) return kPanelOddColour;
    const tokivu::PaletteLevels& v = tokivu::PaletteTable[static_cast<std::size_t>(row)];
    return {static_cast<std::uint8_t>(v.Red * 17), static_cast<std::uint8_t>(v.Green * 17),
            static_cast<std::uint8_t>(v.Blue * 17)};
}

inline std::array<Rgb, 16> tableColours(TableId id) {
    std::array<Rgb, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[static_cast<std::size_t>(i)] = rowColour(tableDef(id).rows[static_cast<std::size_t>(i)]);
    return out;
}

inline constexpr int kSceneWidth = tokivu::ScenePictureWidth;
inline constexpr int kSceneHeight = tokivu::ScenePictureHeight;
inline constexpr int kPanelWidth = tokivu::ClockWidth;  // the panel covers the window
inline constexpr int kPanelHeight = tokivu::ClockHeight;
inline constexpr int kPoseCount = 7;
inline constexpr int kSceneCount = tokivu::SceneCount;

// Pose n (file poseN.svg) owns sprite set n; its first scene is what the sprite frames crop.
struct PoseDef {
    int number;
    TableId table;
    int firstScene;
    int sceneCount;
};

inline constexpr std::array<PoseDef, kPoseCount> kPoses = {{
    {1, TableId::Scenes, 1, 2},
    {2, TableId::Scenes, 3, 2},
    {3, TableId::Bedding, 5, 2},
    {4, TableId::Bedding, 7, 2},
    {5, TableId::Scenes, 9, 2},
    {6, TableId::Scenes, 11, 2},
    {7, TableId::Sleep, 13, 4},
}};

struct SetDef {
    int number;
    int originX, originY;
    int width, height;
    Rect eye1, eye2, mouth;
    Rect area() const { return {originX, originY, originX + width, originY + height}; }
};

// Frame sizes of sets 1 to 7; origins and rectangles come from the clock's table.
inline constexpr std::array<std::array<int, 2>, kPoseCount> kFrameSizes = {{
    {56, 86},
    {121, 66},
    {91, 61},
    {76, 96},
    {91, 61},
    {101, 76},
    {51, 71},
}};

inline SetDef setDef(int set) {
    const tokivu::FeatureRow& f =
        tokivu::FeatureTable[static_cast<std::size_t>(kPoses[static_cast<std::size_t>(set - 1)].firstScene)];
    const auto rect = [](const tokivu::Rect& r) { return Rect{r.Left, r.Top, r.Right, r.Bottom}; };
    const auto& size = kFrameSizes[static_cast<std::size_t>(set - 1)];
    return {set,     f.OriginX,        f.OriginY,        size[0],
            size[1], rect(f.EyeRect1), rect(f.EyeRect2), rect(f.MouthRect)};
}

inline constexpr int kFramesPerSet = 4;

// Face layers of a pose file; exactly one eye and one mouth layer is shown at a time.
inline constexpr std::array<std::string_view, 3> kEyeLayers = {"eyes-closed", "eyes-half", "eyes-open"};
inline constexpr std::array<std::string_view, 4> kMouthLayers = {"mouth-closed", "mouth-1", "mouth-2",
                                                                 "mouth-3"};

struct FrameLayers {
    std::string_view eyes;
    std::string_view mouth;
};

// Frame 1 is also how every scene shows the face.
inline constexpr std::array<FrameLayers, kFramesPerSet> kFrameLayers = {{
    {"eyes-closed", "mouth-closed"},
    {"eyes-half", "mouth-1"},
    {"eyes-open", "mouth-2"},
    {"eyes-closed", "mouth-3"},
}};

constexpr TableId frameTable(int set, int frame) {
    if (set == 2 && frame == 4) return TableId::A24;
    return kPoses[static_cast<std::size_t>(set - 1)].table;
}

// Panel: the corners outside its hexagon are black and every click zone shows
// button edge pixels (panel table entry 14).
inline constexpr int kPanelButtonEdgeEntry = 14;

struct PanelZone {
    std::string_view name;
    Rect rect;
};

inline constexpr std::array<PanelZone, 9> kPanelZones = {{
    {"END", {105, 4, 127, 21}},
    {"SOUND", {92, 23, 141, 39}},
    {"minus", {75, 42, 101, 63}},
    {"bell", {101, 42, 132, 63}},
    {"plus", {132, 42, 159, 63}},
    {"ANALOG", {89, 105, 132, 123}},
    {"DIGITAL", {100, 126, 141, 141}},
    {"COLOR bar", {95, 147, 119, 161}},
    {"COLOR arrow", {120, 147, 137, 161}},
}};

// Sounds.
inline constexpr int kSampleRate = 22050;
inline constexpr int kTickSamples = 12289;  // PBC0
inline constexpr int kAlarmSamples = 6947;  // PBC1

}  // namespace artgen
