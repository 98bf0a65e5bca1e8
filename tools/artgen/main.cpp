// tokivu-artgen: renders art/*.svg into the clock's BMPs, synthesises its WAVs,
// checks the results against the committed ones, and previews single layers.
#include "bmp.h"
#include "contact_sheet.h"
#include "icons.h"
#include "pictures.h"
#include "png.h"
#include "render.h"
#include "svg_prep.h"
#include "wav_synth.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace artgen;

namespace {

const char* const kHelp = R"(tokivu-artgen: builds the clock's pictures and sounds.

Generate everything:
  tokivu-artgen --art DIR --out DIR [--sheet FILE.png] [--strict] [--only LIST]
    Renders DIR/pose1..7.svg and DIR/panel.svg (with DIR/face.svg's shared parts
    and DIR/dither.txt's pairs), quantises each picture to its colour table and
    writes X1..X16.bmp, A11..A74.bmp, Z.bmp, PBC0.wav and PBC1.wav into --out,
    and the desktop icons (icons/icon-16.png .. icon-256.png, icons/icon.svg).
    A pose file that does not exist yet is skipped with a warning.
    --sheet   also draw the contact sheet (scenes, face frames 3x, panel 2x).
    --strict  treat warnings (a scene that differs from the first scene inside the
              sprite area, a frame that changes pixels outside the eye and mouth
              rectangles, a face part that does not change, a panel corner that is
              not black, a click zone without button edge) as errors.
    --only    comma list of pose1..pose7, panel, sounds, icons: build only those (and
              write only those), e.g. --only pose3 to see one pose's checks.

Compare with the committed files:
  tokivu-artgen --check --art DIR --out DIR [--strict] [--only LIST]
    Generates in memory and compares byte for byte with the files in --out;
    prints each differing file and exits 1 on any difference.

Preview one rendering (for drawing):
  tokivu-artgen --preview FILE.svg --png OUT.png [--show LAYERS] [--table NAME]
                [--raw] [--frame N] [--scale K] [--art DIR]
    --show    comma list of layers to show: at most one scene-X<n>, one of
              eyes-closed eyes-half eyes-open, one of mouth-closed mouth-1
              mouth-2 mouth-3. Unnamed groups default to the file's first
              scene-X layer, eyes-closed, mouth-closed. Every other scene, eye
              and mouth layer is hidden.
    --table   scenes, a24, bedding, sleep or panel (default from the file name:
              pose3/pose4 bedding, pose7 sleep, panel panel, else scenes).
    --raw     write librsvg's rendering as it is, not quantised.
    --frame N sprite frame N (1..4) of poseK.svg: its eyes and mouth layers
              (--show may still pick the scene) and the crop of set K.
    --scale K enlarge K times (nearest neighbour), for looking at pixels.
    --art DIR where face.svg and dither.txt are (default: the file's folder).
    Prints how many pixels took each colour table entry.

Exit status: 0 fine, 1 differences or errors, 2 bad arguments or unreadable sources.
)";

struct Options {
    std::string art, out, sheet, preview, png, show, table, only;
    bool check = false, strict = false, raw = false, help = false;
    int frame = 0, scale = 1;
};

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

std::optional<Options> parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](std::string& dst) {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            dst = argv[++i];
        };
        const auto number = [&](int& dst) {
            std::string v;
            value(v);
            dst = std::stoi(v);
        };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--art")
            value(o.art);
        else if (a == "--out")
            value(o.out);
        else if (a == "--sheet")
            value(o.sheet);
        else if (a == "--only")
            value(o.only);
        else if (a == "--preview")
            value(o.preview);
        else if (a == "--png")
            value(o.png);
        else if (a == "--show")
            value(o.show);
        else if (a == "--table")
            value(o.table);
        else if (a == "--frame")
            number(o.frame);
        else if (a == "--scale")
            number(o.scale);
        else if (a == "--check")
            o.check = true;
        else if (a == "--strict")
            o.strict = true;
        else if (a == "--raw")
            o.raw = true;
        else
            throw std::invalid_argument("unknown argument " + a);
    }
    return o;
}

std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::optional<TableId> tableByName(const std::string& name) {
    for (const auto& t : kTables)
        if (t.name == name) return t.id;
    return std::nullopt;
}

int poseNumberOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    if (stem.size() == 5 && stem.starts_with("pose") && stem[4] >= '1' && stem[4] <= '7')
        return stem[4] - '0';
    return 0;
}

int runPreview(const Options& o) {
    const fs::path file = o.preview;
    const fs::path artDir = o.art.empty() ? file.parent_path() : fs::path(o.art);
    const std::string svg = readText(file);
    const int pose = poseNumberOf(file);
    const bool isPanel = file.stem() == "panel";

    TableId table = isPanel ? TableId::Panel : TableId::Scenes;
    if (pose >= 1) table = kPoses[static_cast<std::size_t>(pose - 1)].table;
    if (!o.table.empty()) {
        const auto t = tableByName(o.table);
        if (!t) throw std::invalid_argument("unknown table " + o.table);
        table = *t;
    }

    ArtSources art;
    art.dir = artDir;
    if (fs::exists(artDir / "face.svg"))
        art.sharedDefs = sharedDefsFrom(readText(artDir / "face.svg"));
    else
        std::cerr << "note: no face.svg in " << artDir << ", shared face parts not inlined\n";
    if (fs::exists(artDir / "dither.txt")) art.pairs = parseDitherPairs(readText(artDir / "dither.txt"));

    const auto scenes = sceneLayerIds(svg);
    std::string scene = scenes.empty() ? "" : scenes.front();
    std::string eyes = "eyes-closed", mouth = "mouth-closed";
    if (o.frame) {
        if (o.frame < 1 || o.frame > kFramesPerSet || pose == 0)
            throw std::invalid_argument("--frame needs 1..4 and a poseN.svg file");
        eyes = kFrameLayers[static_cast<std::size_t>(o.frame - 1)].eyes;
        mouth = kFrameLayers[static_cast<std::size_t>(o.frame - 1)].mouth;
        const int first = kPoses[static_cast<std::size_t>(pose - 1)].firstScene;
        scene = "scene-X" + std::to_string(first);
        if (pose == 2 && o.frame == 4 && o.table.empty()) table = TableId::A24;
    }
    for (const std::string& layer : splitList(o.show)) {
        if (layer.starts_with("scene-X"))
            scene = layer;
        else if (layer.starts_with("eyes-"))
            eyes = layer;
        else if (layer.starts_with("mouth-"))
            mouth = layer;
        else
            throw std::invalid_argument("--show: " + layer + " is not a scene, eye or mouth layer");
    }

    int w = kSceneWidth, h = kSceneHeight;
    if (!rootSize(svg, w, h))
        std::cerr << "note: no size on the root element, using " << w << "x" << h << "\n";
    const RgbImage raw = renderSvg(prepareSvg(svg, art.sharedDefs, hiddenLayers(svg, scene, eyes, mouth)), w,
                                   h, backgroundFor(table));
    Rect crop{0, 0, w, h};
    if (o.frame) crop = setDef(pose).area();

    RgbImage shown(crop.width(), crop.height());
    std::cout << "shown: " << (scene.empty() ? "(no scene layer)" : scene) << ", " << eyes << ", " << mouth
              << "\n";
    if (o.raw) {
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) shown.at(x, y) = raw.at(crop.l + x, crop.t + y);
    } else {
        Quantiser q = quantiserFor(art, table);
        IndexImage idx = q.quantise(raw).crop(crop);
        if (table == TableId::A24)
            std::replace(idx.pixels.begin(), idx.pixels.end(), std::uint8_t{1}, std::uint8_t{0});
        const auto colours = tableColours(table);
        std::array<int, 16> counts{};
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                shown.at(x, y) = colours[idx.at(x, y)];
                ++counts[idx.at(x, y)];
            }
        std::cout << "table " << tableDef(table).name << ", pixels per entry:\n";
        for (int i = 0; i < 16; ++i) {
            const Rgb c = colours[static_cast<std::size_t>(i)];
            char line[64];
            std::snprintf(line, sizeof line, "  %2d %02x%02x%02x %7d\n", i, c.r, c.g, c.b,
                          counts[static_cast<std::size_t>(i)]);
            std::cout << line;
        }
    }
    writePng(shown, std::max(1, o.scale), o.png);
    std::cout << "wrote " << o.png << " (" << shown.width * std::max(1, o.scale) << "x"
              << shown.height * std::max(1, o.scale) << ")\n";
    return 0;
}

int runGenerate(const Options& o) {
    const auto only = splitList(o.only);
    const auto wanted = [&](const std::string& what) {
        return only.empty() || std::find(only.begin(), only.end(), what) != only.end();
    };

    const ArtSources art = loadArtSources(o.art);
    Report report;
    std::vector<Picture> pictures;
    std::set<std::string> skipped;  // names whose source does not exist (yet)
    for (const PoseDef& pose : kPoses) {
        if (!wanted("pose" + std::to_string(pose.number))) continue;
        const std::size_t errorsBefore = report.errors.size();
        std::vector<Picture> built;
        try {
            if (!buildPose(art, pose, built, report)) {
                for (int i = 0; i < pose.sceneCount; ++i)
                    skipped.insert("X" + std::to_string(pose.firstScene + i) + ".bmp");
                for (int f = 1; f <= kFramesPerSet; ++f)
                    skipped.insert("A" + std::to_string(pose.number * 10 + f) + ".bmp");
            }
        } catch (const std::exception& e) {
            report.error("pose" + std::to_string(pose.number) + ".svg: " + e.what());
        }
        // A broken pose keeps its old files rather than writing wrong ones.
        if (report.errors.size() == errorsBefore)
            std::move(built.begin(), built.end(), std::back_inserter(pictures));
    }
    if (wanted("panel")) {
        try {
            if (!buildPanel(art, pictures, report)) skipped.insert("Z.bmp");
        } catch (const std::exception& e) {
            report.error(std::string("panel.svg: ") + e.what());
        }
    }

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const Picture& p : pictures)
        files.emplace_back(p.name + ".bmp", encodeBmp4(p.pixels, tableColours(p.table)));
    if (wanted("sounds")) {
        files.emplace_back("PBC0.wav", encodeWav(synthTickTock(), true));
        files.emplace_back("PBC1.wav", encodeWav(synthAlarm(), false));
    }
    if (wanted("icons")) {
        std::vector<IconFile> icons;
        try {
            if (!buildIcons(art, icons, report))
                for (int size : kIconSizes) skipped.insert("icons/icon-" + std::to_string(size) + ".png");
        } catch (const std::exception& e) {
            report.error(std::string("icons: ") + e.what());
        }
        for (IconFile& icon : icons) files.emplace_back("icons/" + icon.name, std::move(icon.bytes));
    }

    for (const auto& n : report.notes) std::cout << "ok: " << n << "\n";
    for (const auto& w : report.warnings) std::cout << (o.strict ? "error: " : "warning: ") << w << "\n";
    for (const auto& e : report.errors) std::cout << "error: " << e << "\n";

    int differences = 0;
    if (o.check) {
        int matching = 0;
        for (const auto& [name, bytes] : files) {
            const auto committed = readBytes(fs::path(o.out) / name);
            if (!committed) {
                std::cout << "missing: " << name << "\n";
                ++differences;
            } else if (*committed != bytes) {
                std::cout << "differs: " << name << "\n";
                ++differences;
            } else {
                ++matching;
            }
        }
        for (const auto& name : skipped)
            if (fs::exists(fs::path(o.out) / name)) {
                std::cout << "differs: " << name << " is present but its source is not\n";
                ++differences;
            }
        std::cout << matching << " of " << files.size() << " generated files match " << o.out << "\n";
    } else {
        fs::create_directories(o.out);
        int written = 0;
        for (const auto& [name, bytes] : files) {
            const fs::path target = fs::path(o.out) / name;
            if (readBytes(target) != bytes) {
                fs::create_directories(target.parent_path());
                writeBytes(target, bytes);
                ++written;
            }
        }
        std::cout << "generated " << files.size() << " files, " << written << " changed, in " << o.out
                  << "\n";
        if (!o.sheet.empty()) {
            if (const fs::path dir = fs::path(o.sheet).parent_path(); !dir.empty())
                fs::create_directories(dir);
            writeContactSheet(pictures, o.sheet);
            std::cout << "wrote " << o.sheet << "\n";
        }
    }

    const bool failed = !report.errors.empty() || (o.strict && !report.warnings.empty()) || differences > 0;
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = *parseArgs(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n(see --help)\n";
        return 2;
    }
    if (o.help || argc == 1) {
        std::cout << kHelp;
        return argc == 1 ? 2 : 0;
    }
    try {
        if (!o.preview.empty()) {
            if (o.png.empty()) throw std::invalid_argument("--preview needs --png OUT.png");
            return runPreview(o);
        }
        if (o.art.empty() || o.out.empty()) throw std::invalid_argument("--art and --out are needed");
        return runGenerate(o);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n(see --help)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n";
        return 2;
    }
}
