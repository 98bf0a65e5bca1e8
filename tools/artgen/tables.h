// Every fixed fact about the built-in pictures and sounds: palettes, colour
// tables, poses, sprite sets. Data only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// The 4-bit palette rows the colour tables are built from; 8-bit value = v * 17.
inline constexpr std::array<std::array<std::uint8_t, 3>, 32> kPaletteRows = {{
    {0, 0, 0},    {1, 1, 1},    {8, 5, 7},     {13, 10, 12}, {4, 3, 1},    {5, 4, 3},
    {8, 7, 6},    {15, 7, 10},  {15, 11, 13},  {15, 13, 13}, {14, 13, 11}, {15, 15, 13},
    {15, 14, 15}, {12, 11, 9},  {11, 12, 15},  {15, 15, 15}, {15, 9, 11},  {14, 4, 9},
    {11, 11, 13}, {4, 3, 5},    {6, 6, 8},     {5, 4, 6},    {14, 3, 8},   {15, 6, 10},
    {15, 10, 13}, {15, 12, 14}, {10, 9, 11},   {12, 11, 13}, {14, 13, 13}, {14, 11, 11},
    {9, 9, 11},   {15, 15, 14},
}};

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

constexpr Rgb rowColour(int row)
{
    if (row < 0)
        return kPanelOddColour;
    const auto& v = kPaletteRows[static_cast<std::size_t>(row)];
    return {static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
            static_cast<std::uint8_t>(v[2] * 17)};
}

constexpr std::array<Rgb, 16> tableColours(TableId id)
{
    std::array<Rgb, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[static_cast<std::size_t>(i)] = rowColour(tableDef(id).rows[static_cast<std::size_t>(i)]);
    return out;
}

inline constexpr int kSceneWidth = 640;
inline constexpr int kSceneHeight = 480;
inline constexpr int kPanelWidth = 189;
inline constexpr int kPanelHeight = 163;
inline constexpr int kPoseCount = 7;
inline constexpr int kSceneCount = 16;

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

inline constexpr std::array<SetDef, kPoseCount> kSets = {{
    {1, 90, 70, 56, 86, {104, 73, 143, 118}, {95, 123, 110, 154}, {125, 133, 135, 147}},
    {2, 120, 20, 121, 66, {125, 45, 164, 77}, {181, 27, 233, 47}, {180, 68, 193, 80}},
    {3, 460, 100, 91, 61, {468, 109, 515, 135}, {520, 101, 550, 128}, {506, 147, 517, 156}},
    {4, 470, 60, 76, 96, {471, 67, 519, 107}, {516, 110, 540, 153}, {491, 122, 502, 135}},
    {5, 420, 50, 91, 61, {423, 54, 450, 72}, {457, 63, 507, 102}, {428, 90, 440, 102}},
    {6, 430, 70, 101, 76, {443, 83, 461, 93}, {474, 96, 518, 142}, {445, 115, 454, 124}},
    {7, 70, 220, 51, 71, {88, 227, 112, 266}, {83, 277, 88, 283}, {107, 278, 114, 286}},
}};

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

constexpr TableId frameTable(int set, int frame)
{
    if (set == 2 && frame == 4)
        return TableId::A24;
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

} // namespace artgen
