/*
 * Turns the art folder's SVGs into indexed pictures. LoadArtSources reads face.svg's shared parts
 * and dither.txt's pairs, HiddenLayers chooses which layers a render shows, and QuantiserFor gives
 * each table its quantiser. BuildPose renders every scene of a pose with the first frame's face
 * and cleans it in ScenePixels. It then builds each later frame as a copy of the first scene,
 * taking only the changed eye or mouth rectangles from a cleaned render, runs the checks, and
 * appends the X scenes and the cropped A frames. BuildPanel renders panel.svg with no layer hidden
 * and no cleaning, and a missing source is a warning plus a false return.
 */
#include "pictures.h"

#include "checks.h"
#include "core/picture_names.h"
#include "outlines.h"
#include "pixel_layer.h"
#include "render.h"
#include "shading.h"
#include "specks.h"
#include "svg_prep.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace artgen {
namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Throws for a file that cannot be opened. Through LoadArtSources, a missing face.svg or
    // dither.txt ends a generate run with exit status 2.
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ArtSources LoadArtSources(const fs::path& dir) {
    ArtSources art;
    art.Dir = dir;
    art.SharedDefs = SharedDefsFrom(ReadText(dir / "face.svg"));
    art.Pairs = ParseDitherPairs(ReadText(dir / "dither.txt"));
    return art;
}

std::vector<std::string> SceneLayerIds(std::string_view svg) {
    // Only whole layer ids: "scene-X2-cloud" inside scene-X2 is not a layer of its own.
    std::vector<std::string> out;
    for (std::string& id : IdsWithPrefix(svg, "scene-X")) {
        // Keeps ids made of scene-X followed only by digits: scene-X12 passes, while scene-X,
        // scene-X2-cloud and scene-Xa fail. A repeated id is listed once, at its first place.
        const bool digits = id.size() > 7 && id.find_first_not_of("0123456789", 7) == std::string::npos;
        if (digits && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(std::move(id));
    }
    return out;
}

// Hides every scene layer except scene, and every eye and mouth layer except the chosen ones. An
// empty name hides its whole group, which the bare render in BuildPose relies on.
std::vector<std::string> HiddenLayers(std::string_view svg, std::string_view scene, std::string_view eyes,
                                      std::string_view mouth) {
    std::vector<std::string> hidden;
    for (std::string& id : SceneLayerIds(svg))
        if (id != scene) hidden.push_back(std::move(id));
    for (std::string_view id : EyeLayers)
        if (id != eyes) hidden.emplace_back(id);
    for (std::string_view id : MouthLayers)
        if (id != mouth) hidden.emplace_back(id);
    return hidden;
}

Quantiser QuantiserFor(const ArtSources& art, TableId table) {
    // A24 is quantised like the rest of its set and remapped afterwards.
    const TableId source = table == TableId::A24 ? TableId::Scenes : table;
    // The dither pairs are looked up by the table's numeric value, the same index ScenePixels uses
    // for DitherShadeBorders.
    return Quantiser(TableColours(source), art.Pairs[static_cast<std::size_t>(source)]);
}

void ApplyPixelLayer(const ArtSources& art, IndexImage& img, const std::string& name) {
    ApplyPixelLayer(img, LoadPixelLayer(art.Dir, name), "pixels/" + name + ".txt");
}

// The steps run in a fixed order: quantising across edges, thinning outline steps, removing lone
// pixels and hair fragments, and dithering shade borders. The hand-drawn pixel layers come after
// every automatic step, the pose-wide one first and then the scene's own.
IndexImage ScenePixels(const ArtSources& art, Quantiser& q, const RgbImage& raw, const PoseDef& pose,
                       int scene) {
    IndexImage img = q.QuantiseAcrossEdges(raw);
    ThinOutlines(img, OutlineEntries(pose.Table));
    RemoveIsolated(img);
    RemoveFragments(img, HairEntries(pose.Table));
    DitherShadeBorders(img, art.Pairs[static_cast<std::size_t>(pose.Table)]);
    ApplyPixelLayer(art, img, "pose" + std::to_string(pose.Number));
    ApplyPixelLayer(art, img, tokivu::ScenePictureName(scene));
    return img;
}

// The colour every render starts from: black for the panel table and white for every other table.
Rgb BackgroundFor(TableId table) { return table == TableId::Panel ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; }

bool BuildPose(const ArtSources& art, const PoseDef& pose, std::vector<Picture>& out, Report& report) {
    const std::string fileName = "pose" + std::to_string(pose.Number) + ".svg";
    const fs::path file = art.Dir / fileName;
    // A missing pose file is not an error. The function warns and returns false, so RunGenerate
    // can list the pose's outputs as skipped.
    if (!fs::exists(file)) {
        report.Warn(fileName + " does not exist yet: X" + std::to_string(pose.FirstScene) + ".. and A" +
                    std::to_string(pose.Number) + "x not generated");
        return false;
    }
    const std::string svg = ReadText(file);
    const SetDef set = SetDefFor(pose.Number);
    const Rgb background = BackgroundFor(pose.Table);

    const auto render = [&](std::string_view scene, std::string_view eyes, std::string_view mouth) {
        return RenderSvg(PrepareSvg(svg, art.SharedDefs, HiddenLayers(svg, scene, eyes, mouth)), SceneWidth,
                         SceneHeight, background);
    };
    const auto sceneLayer = [](int n) { return "scene-X" + std::to_string(n); };

    const auto present = IdsWithPrefix(svg, "");
    // A scene layer missing from these ids is only warned about. Its render then shows no scene
    // layer, because HiddenLayers hides every scene id it finds.
    const auto hasId = [&](std::string_view id) {
        return std::find(present.begin(), present.end(), id) != present.end();
    };
    for (int i = 0; i < pose.SceneCount; ++i)
        if (!hasId(sceneLayer(pose.FirstScene + i)))
            report.Warn(fileName + ": no layer " + sceneLayer(pose.FirstScene + i));

    // Each face layer alone against none of them: catches references that drew nothing.
    const std::string first = sceneLayer(pose.FirstScene);
    // The first scene with no eye or mouth layer. Each face layer is rendered alone on it and
    // compared with it.
    const RgbImage bare = render(first, "", "");
    for (std::string_view eyes : EyeLayers) CheckLayerDrew(pose, eyes, render(first, eyes, ""), bare, report);
    for (std::string_view mouth : MouthLayers)
        CheckLayerDrew(pose, mouth, render(first, "", mouth), bare, report);

    Quantiser q = QuantiserFor(art, pose.Table);
    std::vector<IndexImage> scenes;
    std::array<IndexImage, FramesPerSet> drawn, frames;
    // Scenes use the first frame's eyes and mouth. drawn keeps only the first scene's plain
    // quantisation, so the checks see uncleaned pixels.
    for (int i = 0; i < pose.SceneCount; ++i) {
        const RgbImage raw =
            render(sceneLayer(pose.FirstScene + i), FrameLayerTable[0].Eyes, FrameLayerTable[0].Mouth);
        if (i == 0) drawn[0] = q.Quantise(raw);
        scenes.push_back(ScenePixels(art, q, raw, pose, pose.FirstScene + i));
    }

    // The checks see each frame quantised pixel by pixel, as drawn: a face part
    // that spills out of its rectangle shows there. The frames themselves are
    // cleaned like their scene, and outside the parts they change they keep the
    // scene's pixels: the clock only ever copies those parts of them.
    frames[0] = scenes[0];
    // For frame f, counted from 0, the face-frame pixel layer is named with f + 1, the same
    // numbering as the A pictures. For example, a frame whose eyes differ from frame 0 but whose
    // mouth does not copies Eye1 and Eye2 from the cleaned render and keeps the first scene's
    // mouth.
    for (int f = 1; f < FramesPerSet; ++f) {
        const FrameLayers& layers = FrameLayerTable[static_cast<std::size_t>(f)];
        const RgbImage raw = render(first, layers.Eyes, layers.Mouth);
        drawn[static_cast<std::size_t>(f)] = q.Quantise(raw);
        IndexImage cleaned = ScenePixels(art, q, raw, pose, pose.FirstScene);
        ApplyPixelLayer(art, cleaned, tokivu::FaceFramePictureName(set.Number, f + 1));
        IndexImage& frame = frames[static_cast<std::size_t>(f)];
        frame = scenes[0];
        std::vector<Rect> parts;
        if (layers.Eyes != FrameLayerTable[0].Eyes) parts.insert(parts.end(), {set.Eye1, set.Eye2});
        if (layers.Mouth != FrameLayerTable[0].Mouth) parts.push_back(set.Mouth);
        for (const Rect& part : parts)
            for (int y = part.T; y < part.B; ++y)
                for (int x = part.L; x < part.R; ++x) frame.At(x, y) = cleaned.At(x, y);
    }

    // Checks run before anything is appended, and their errors do not stop the append. RunGenerate
    // then drops the whole pose's pictures.
    CheckPose(pose, set, scenes, drawn, frames, report);

    for (int i = 0; i < pose.SceneCount; ++i) {
        const std::string name = "X" + std::to_string(pose.FirstScene + i);
        const int specks = CountIsolated(scenes[static_cast<std::size_t>(i)]);
        report.Note(name + ": " + std::to_string(specks) + " isolated pixels");
        // Exceeding MostIsolatedPixels only warns, and --strict turns that warning into a failed
        // run.
        if (specks > MostIsolatedPixels)
            report.Warn(name + " has " + std::to_string(specks) + " isolated pixels, more than " +
                        std::to_string(MostIsolatedPixels));
    }
    for (int i = 0; i < pose.SceneCount; ++i)
        out.push_back(
            {"X" + std::to_string(pose.FirstScene + i), pose.Table, scenes[static_cast<std::size_t>(i)]});
    for (int f = 1; f <= FramesPerSet; ++f) {
        const TableId table = FrameTable(set.Number, f);
        // A pictures are named set number times ten plus the frame, so set 3 gives A31 onward.
        // Each frame is cut to the set's area, and frames in the A24 table fold entry 1 into entry
        // 0 after being quantised with the scene colours.
        IndexImage crop = frames[static_cast<std::size_t>(f - 1)].Crop(set.Area());
        if (table == TableId::A24)
            std::replace(crop.Pixels.begin(), crop.Pixels.end(), std::uint8_t{1}, std::uint8_t{0});
        out.push_back({"A" + std::to_string(set.Number * 10 + f), table, std::move(crop)});
    }
    return true;
}

// Renders the whole panel at PanelWidth by PanelHeight on black, hiding no layer and skipping the
// scene cleaning, then leaves the judging to CheckPanel.
bool BuildPanel(const ArtSources& art, std::vector<Picture>& out, Report& report) {
    const fs::path file = art.Dir / "panel.svg";
    if (!fs::exists(file)) {
        report.Warn("panel.svg does not exist yet: Z not generated");
        return false;
    }
    const std::string svg = ReadText(file);
    Quantiser q = QuantiserFor(art, TableId::Panel);
    IndexImage z = q.Quantise(RenderSvg(PrepareSvg(svg, art.SharedDefs, {}), PanelWidth, PanelHeight,
                                        BackgroundFor(TableId::Panel)));
    CheckPanel(z, report);
    out.push_back({"Z", TableId::Panel, std::move(z)});
    return true;
}

}  // namespace artgen
