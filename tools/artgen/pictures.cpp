#include "pictures.h"

#include "checks.h"
#include "render.h"
#include "svg_prep.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace artgen {
namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ArtSources loadArtSources(const fs::path& dir) {
    ArtSources art;
    art.dir = dir;
    art.sharedDefs = sharedDefsFrom(readText(dir / "face.svg"));
    art.pairs = parseDitherPairs(readText(dir / "dither.txt"));
    return art;
}

std::vector<std::string> sceneLayerIds(std::string_view svg) {
    // Only whole layer ids: "scene-X2-cloud" inside scene-X2 is not a layer of its own.
    std::vector<std::string> out;
    for (std::string& id : idsWithPrefix(svg, "scene-X")) {
        const bool digits = id.size() > 7 && id.find_first_not_of("0123456789", 7) == std::string::npos;
        if (digits && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(std::move(id));
    }
    return out;
}

std::vector<std::string> hiddenLayers(std::string_view svg, std::string_view scene, std::string_view eyes,
                                      std::string_view mouth) {
    std::vector<std::string> hidden;
    for (std::string& id : sceneLayerIds(svg))
        if (id != scene) hidden.push_back(std::move(id));
    for (std::string_view id : kEyeLayers)
        if (id != eyes) hidden.emplace_back(id);
    for (std::string_view id : kMouthLayers)
        if (id != mouth) hidden.emplace_back(id);
    return hidden;
}

Quantiser quantiserFor(const ArtSources& art, TableId table) {
    // A24 is quantised like the rest of its set and remapped afterwards.
    const TableId source = table == TableId::A24 ? TableId::Scenes : table;
    return Quantiser(tableColours(source), art.pairs[static_cast<std::size_t>(source)]);
}

Rgb backgroundFor(TableId table) { return table == TableId::Panel ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; }

bool buildPose(const ArtSources& art, const PoseDef& pose, std::vector<Picture>& out, Report& report) {
    const std::string fileName = "pose" + std::to_string(pose.number) + ".svg";
    const fs::path file = art.dir / fileName;
    if (!fs::exists(file)) {
        report.warn(fileName + " does not exist yet: X" + std::to_string(pose.firstScene) + ".. and A" +
                    std::to_string(pose.number) + "x not generated");
        return false;
    }
    const std::string svg = readText(file);
    const SetDef set = setDef(pose.number);
    const Rgb background = backgroundFor(pose.table);

    const auto render = [&](std::string_view scene, std::string_view eyes, std::string_view mouth) {
        return renderSvg(prepareSvg(svg, art.sharedDefs, hiddenLayers(svg, scene, eyes, mouth)), kSceneWidth,
                         kSceneHeight, background);
    };
    const auto sceneLayer = [](int n) { return "scene-X" + std::to_string(n); };

    const auto present = idsWithPrefix(svg, "");
    const auto hasId = [&](std::string_view id) {
        return std::find(present.begin(), present.end(), id) != present.end();
    };
    for (int i = 0; i < pose.sceneCount; ++i)
        if (!hasId(sceneLayer(pose.firstScene + i)))
            report.warn(fileName + ": no layer " + sceneLayer(pose.firstScene + i));

    // Each face layer alone against none of them: catches references that drew nothing.
    const std::string first = sceneLayer(pose.firstScene);
    const RgbImage bare = render(first, "", "");
    for (std::string_view eyes : kEyeLayers)
        checkLayerDrew(pose, eyes, render(first, eyes, ""), bare, report);
    for (std::string_view mouth : kMouthLayers)
        checkLayerDrew(pose, mouth, render(first, "", mouth), bare, report);

    Quantiser q = quantiserFor(art, pose.table);
    std::vector<IndexImage> scenes;
    for (int i = 0; i < pose.sceneCount; ++i)
        scenes.push_back(
            q.quantise(render(sceneLayer(pose.firstScene + i), kFrameLayers[0].eyes, kFrameLayers[0].mouth)));

    std::array<IndexImage, kFramesPerSet> frames;
    frames[0] = scenes[0];
    for (int f = 1; f < kFramesPerSet; ++f)
        frames[static_cast<std::size_t>(f)] =
            q.quantise(render(first, kFrameLayers[static_cast<std::size_t>(f)].eyes,
                              kFrameLayers[static_cast<std::size_t>(f)].mouth));

    checkPose(pose, set, scenes, frames, report);

    for (int i = 0; i < pose.sceneCount; ++i)
        out.push_back(
            {"X" + std::to_string(pose.firstScene + i), pose.table, scenes[static_cast<std::size_t>(i)]});
    for (int f = 1; f <= kFramesPerSet; ++f) {
        const TableId table = frameTable(set.number, f);
        IndexImage crop = frames[static_cast<std::size_t>(f - 1)].crop(set.area());
        if (table == TableId::A24)
            std::replace(crop.pixels.begin(), crop.pixels.end(), std::uint8_t{1}, std::uint8_t{0});
        out.push_back({"A" + std::to_string(set.number * 10 + f), table, std::move(crop)});
    }
    return true;
}

bool buildPanel(const ArtSources& art, std::vector<Picture>& out, Report& report) {
    const fs::path file = art.dir / "panel.svg";
    if (!fs::exists(file)) {
        report.warn("panel.svg does not exist yet: Z not generated");
        return false;
    }
    const std::string svg = readText(file);
    Quantiser q = quantiserFor(art, TableId::Panel);
    IndexImage z = q.quantise(renderSvg(prepareSvg(svg, art.sharedDefs, {}), kPanelWidth, kPanelHeight,
                                        backgroundFor(TableId::Panel)));
    checkPanel(z, report);
    out.push_back({"Z", TableId::Panel, std::move(z)});
    return true;
}

}  // namespace artgen
