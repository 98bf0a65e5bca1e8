// Every fixed fact about the built-in pictures and sounds: palettes, colour
// tables, poses, sprite sets. Data only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The clock's own tables: the 32 palette rows and where each pose's face lies.
#include "core/clock_constants.h"
#include "core/scene_tables.h"
#include "media/palette.h"

namespace artgen {

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Half-open rectangle in scene coordinates.
struct Rect {
    int L = 0, T = 0, R = 0, B = 0;
    int Width() const { return R - L; }
    int Height() const { return B - T; }
    bool Contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }
};

enum class TableId { Scenes, A24, Bedding, Sleep, Panel };
inline constexpr int TableCount = 5;

// A negative row stands for a colour that is in no palette row (see PanelOddColour).
inline constexpr int OddColour = -1;
inline constexpr Rgb PanelOddColour{255, 238, 238};

struct TableDef {
    TableId Id;
    std::string_view Name;
    std::array<int, 16> Rows;
};

inline constexpr std::array<TableDef, TableCount> Tables = {{
    {TableId::Scenes, "scenes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    // A24 draws its dark lines with pure black where the rest of set 2 uses entry 1.
    {TableId::A24, "a24", {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {TableId::Bedding, "bedding", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 31, 13, 14, 15}},
    {TableId::Sleep, "sleep", {0, 1, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 15}},
    {TableId::Panel, "panel", {0, 16, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, OddColour, 13, 17, 15}},
}};

constexpr const TableDef& TableDefFor(TableId id) { return Tables[static_cast<int>(id)]; }

// Entries the pictures draw their outlines in: near-black around hair and eyes,
// mauve around skin and dress (in the sleep table its two violet hair lines).
inline std::vector<std::uint8_t> OutlineEntries(TableId id) {
    if (id == TableId::Sleep) return {1, 4, 5};
    if (id == TableId::Panel) return {};
    return {1, 2};
}

// The hair's tones, from its outline and shadow to its sheen.
inline std::vector<std::uint8_t> HairEntries(TableId id) {
    if (id == TableId::Sleep) return {1, 3, 4, 5};
    if (id == TableId::Panel) return {};
    return {1, 4, 5, 6};
}

inline Rgb RowColour(int row) {
    if (row < 0) return PanelOddColour;
    const tokivu::PaletteLevels& v = tokivu::PaletteTable[static_cast<std::size_t>(row)];
    return {static_cast<std::uint8_t>(v.Red * 17), static_cast<std::uint8_t>(v.Green * 17),
            static_cast<std::uint8_t>(v.Blue * 17)};
}

inline std::array<Rgb, 16> TableColours(TableId id) {
    std::array<Rgb, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[static_cast<std::size_t>(i)] = RowColour(TableDefFor(id).Rows[static_cast<std::size_t>(i)]);
    return out;
}

inline constexpr int SceneWidth = tokivu::ScenePictureWidth;
inline constexpr int SceneHeight = tokivu::ScenePictureHeight;
inline constexpr int PanelWidth = tokivu::ClockWidth;  // the panel covers the window
inline constexpr int PanelHeight = tokivu::ClockHeight;
inline constexpr int PoseCount = 7;
inline constexpr int SceneCount = tokivu::SceneCount;

// Pose n (file poseN.svg) owns sprite set n; its first scene is what the sprite frames crop.
struct PoseDef {
    int Number;
    TableId Table;
    int FirstScene;
    int SceneCount;
};

inline constexpr std::array<PoseDef, PoseCount> Poses = {{
    {1, TableId::Scenes, 1, 2},
    {2, TableId::Scenes, 3, 2},
    {3, TableId::Bedding, 5, 2},
    {4, TableId::Bedding, 7, 2},
    {5, TableId::Scenes, 9, 2},
    {6, TableId::Scenes, 11, 2},
    {7, TableId::Sleep, 13, 4},
}};

struct SetDef {
    int Number;
    int OriginX, OriginY;
    int Width, Height;
    Rect Eye1, Eye2, Mouth;
    Rect Area() const { return {OriginX, OriginY, OriginX + Width, OriginY + Height}; }
};

inline SetDef SetDefFor(int set) {
    const tokivu::FeatureRow& f =
        tokivu::FeatureTable[static_cast<std::size_t>(Poses[static_cast<std::size_t>(set - 1)].FirstScene)];
    const auto rect = [](const tokivu::Rect& r) { return Rect{r.Left, r.Top, r.Right, r.Bottom}; };
    const tokivu::PictureSize& size = tokivu::FaceFrameSizeTable[static_cast<std::size_t>(set)];
    return {set,         f.OriginX,        f.OriginY,        size.Width,
            size.Height, rect(f.EyeRect1), rect(f.EyeRect2), rect(f.MouthRect)};
}

inline constexpr int FramesPerSet = 4;

// Face layers of a pose file; exactly one eye and one mouth layer is shown at a time.
inline constexpr std::array<std::string_view, 3> EyeLayers = {"eyes-closed", "eyes-half", "eyes-open"};
inline constexpr std::array<std::string_view, 4> MouthLayers = {"mouth-closed", "mouth-1", "mouth-2",
                                                                "mouth-3"};

struct FrameLayers {
    std::string_view Eyes;
    std::string_view Mouth;
};

// Frame 1 is also how every scene shows the face.
inline constexpr std::array<FrameLayers, FramesPerSet> FrameLayerTable = {{
    {"eyes-closed", "mouth-closed"},
    {"eyes-half", "mouth-1"},
    {"eyes-open", "mouth-2"},
    {"eyes-closed", "mouth-3"},
}};

constexpr TableId FrameTable(int set, int frame) {
    if (set == 2 && frame == 4) return TableId::A24;
    return Poses[static_cast<std::size_t>(set - 1)].Table;
}

// Panel: the corners outside its hexagon are black and every click zone shows
// button edge pixels (panel table entry 14).
inline constexpr int PanelButtonEdgeEntry = 14;

struct PanelZone {
    std::string_view Name;
    Rect Bounds;
};

inline constexpr std::array<PanelZone, 9> PanelZones = {{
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
inline constexpr int SampleRate = 22050;
inline constexpr int TickSamples = 12289;  // PBC0
inline constexpr int AlarmSamples = 6947;  // PBC1

}  // namespace artgen
