// Builds the quantised pictures from the art sources.
#pragma once

#include "image.h"
#include "quantise.h"
#include "report.h"
#include "tables.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

struct ArtSources {
    std::filesystem::path Dir;
    std::string SharedDefs;
    std::array<DitherPairs, TableCount> Pairs;
};

// face.svg and dither.txt are needed by every picture; throws if unusable.
ArtSources LoadArtSources(const std::filesystem::path& dir);

std::string ReadText(const std::filesystem::path& file);

struct Picture {
    std::string Name;  // X1..X16, A11..A74, Z
    TableId Table;
    IndexImage Pixels;
};

// The scene-X<n> layer ids of a pose file, in document order.
std::vector<std::string> SceneLayerIds(std::string_view svg);

// Layers to hide so that exactly `scene`, `eyes` and `mouth` show; an empty
// name hides its whole group.
std::vector<std::string> HiddenLayers(std::string_view svg, std::string_view scene, std::string_view eyes,
                                      std::string_view mouth);

Quantiser QuantiserFor(const ArtSources& art, TableId table);

// A rendered scene as pixel art: blended edge pixels sent to one side, outline
// steps cut to one-pixel lines, lone specks gone, then the hand-placed pixels of
// the pose and of the scene on top.
IndexImage ScenePixels(const ArtSources& art, Quantiser& q, const RgbImage& raw, const PoseDef& pose,
                       int scene);

// Lays art/pixels/<name>.txt, when there is one, over the picture.
void ApplyPixelLayer(const ArtSources& art, IndexImage& img, const std::string& name);
Rgb BackgroundFor(TableId table);

// Appends the pose's scenes and its set's four frames, checking them on the way.
// Returns false (and reports) when the pose file does not exist yet.
bool BuildPose(const ArtSources& art, const PoseDef& pose, std::vector<Picture>& out, Report& report);
bool BuildPanel(const ArtSources& art, std::vector<Picture>& out, Report& report);

}  // namespace artgen
