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

// Printed by main for --help, for -h, and when there are no arguments at all; keep it in step with
// ParseArgs and with the checks in RunPreview and RunGenerate.
const char* const HelpText = R"(tokivu-artgen: builds the clock's pictures and sounds.

Generate everything:
  tokivu-artgen --art DIR --out DIR [--sheet FILE.png] [--strict] [--only LIST]
    Renders DIR/pose1..7.svg and DIR/panel.svg (with DIR/face.svg's shared parts
    and DIR/dither.txt's pairs), quantises each picture to its colour table
    (scenes and face frames then cleaned: outline steps cut, lone pixels gone,
    shade borders dithered, DIR/pixels/*.txt laid over), prints each scene's
    isolated pixels, and
    writes X1..X16.bmp, A11..A74.bmp, Z.bmp, PBC0.wav, PBC1.wav and CHIME.wav into --out,
    and the desktop icons (icons/icon-16.png .. icon-256.png, icons/icon.svg).
    A pose file that does not exist yet is skipped with a warning.
    --sheet   also draw the contact sheet (scenes, face frames 3x, panel 2x).
    --strict  treat warnings (a scene with more than 150 isolated pixels, a scene
              that differs from the first scene inside the sprite area, a frame
              that changes pixels outside the eye and mouth rectangles, a face
              part that does not change, a panel corner that is not black, a
              click zone without button edge) as errors.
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

// Every command-line setting, filled by ParseArgs. An empty string means the option was not given,
// Frame 0 means no --frame, and Scale starts at 1.
struct Options {
    std::string Art, Out, Sheet, Preview, Png, Show, Table, Only;
    bool Check = false, Strict = false, Raw = false, Help = false;
    int Frame = 0, Scale = 1;
};

// Splits a comma list and drops empty items, so "pose1,,panel," gives pose1 and panel. An empty
// string gives an empty list, which RunGenerate reads as build everything.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Reads flags left to right, and a later repeat of a valued option overwrites the earlier one. Bad
// input is reported by throwing, so the returned optional is always filled.
std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value; a valued option at the end of the line
        // throws instead of reading past argv.
        const auto value = [&](std::string& dst) {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            dst = argv[++i];
        };
        // std::stoi throws on text that is not a number or does not fit an int, and it reads a
        // leading number such as "3x" as 3. main turns either throw into exit status 2.
        const auto number = [&](int& dst) {
            std::string v;
            value(v);
            dst = std::stoi(v);
        };
        if (a == "--help" || a == "-h")
            o.Help = true;
        else if (a == "--art")
            value(o.Art);
        else if (a == "--out")
            value(o.Out);
        else if (a == "--sheet")
            value(o.Sheet);
        else if (a == "--only")
            value(o.Only);
        else if (a == "--preview")
            value(o.Preview);
        else if (a == "--png")
            value(o.Png);
        else if (a == "--show")
            value(o.Show);
        else if (a == "--table")
            value(o.Table);
        else if (a == "--frame")
            number(o.Frame);
        else if (a == "--scale")
            number(o.Scale);
        else if (a == "--check")
            o.Check = true;
        else if (a == "--strict")
            o.Strict = true;
        else if (a == "--raw")
            o.Raw = true;
        else
            throw std::invalid_argument("unknown argument " + a);
    }
    return o;
}

// Returns nullopt when the file cannot be opened, which RunGenerate treats as a missing file;
// otherwise it returns the whole file as bytes.
std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncates and rewrites the file, and throws if opening or writing failed. Nothing in RunGenerate
// catches that, so main ends with exit status 2.
void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// An unknown --table name yields nullopt, and RunPreview rejects it.
std::optional<TableId> TableByName(const std::string& name) {
    for (const auto& t : Tables)
        if (t.Name == name) return t.Id;
    return std::nullopt;
}

// Only pose1 to pose7 count. pose3.svg gives 3, while pose0, pose8 and pose10 give 0, meaning not
// a pose file.
int PoseNumberOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    if (stem.size() == 5 && stem.starts_with("pose") && stem[4] >= '1' && stem[4] <= '7')
        return stem[4] - '0';
    return 0;
}

// Renders one SVG with chosen visible layers, optionally quantised and cropped to a sprite frame,
// prints the pixel count of each table entry and writes a PNG. Unlike BuildPose it runs no
// cleaning steps and no checks.
int RunPreview(const Options& o) {
    const fs::path file = o.Preview;
    const fs::path artDir = o.Art.empty() ? file.parent_path() : fs::path(o.Art);
    const std::string svg = ReadText(file);
    const int pose = PoseNumberOf(file);
    const bool isPanel = file.stem() == "panel";

    // The table is chosen in this order: panel.svg takes the panel table, a pose file takes its
    // pose's table, any other file takes the scene table, and an explicit --table overrides all of
    // them.
    TableId table = isPanel ? TableId::Panel : TableId::Scenes;
    if (pose >= 1) table = Poses[static_cast<std::size_t>(pose - 1)].Table;
    if (!o.Table.empty()) {
        const auto t = TableByName(o.Table);
        if (!t) throw std::invalid_argument("unknown table " + o.Table);
        table = *t;
    }

    ArtSources art;
    art.Dir = artDir;
    if (fs::exists(artDir / "face.svg"))
        art.SharedDefs = SharedDefsFrom(ReadText(artDir / "face.svg"));
    else
        std::cerr << "note: no face.svg in " << artDir << ", shared face parts not inlined\n";
    // Without dither.txt, art.Pairs keeps ArtSources' default contents, and unlike a missing
    // face.svg this prints no note.
    if (fs::exists(artDir / "dither.txt")) art.Pairs = ParseDitherPairs(ReadText(artDir / "dither.txt"));

    const auto scenes = SceneLayerIds(svg);
    // The default scene is the first whole scene-X layer in the file. A file without one leaves
    // scene empty, so HiddenLayers hides every scene layer.
    std::string scene = scenes.empty() ? "" : scenes.front();
    std::string eyes = "eyes-closed", mouth = "mouth-closed";
    // --frame takes that frame's eye and mouth layers from FrameLayerTable and uses the pose's
    // first scene; --show below can still override any of the three.
    if (o.Frame) {
        if (o.Frame < 1 || o.Frame > FramesPerSet || pose == 0)
            throw std::invalid_argument("--frame needs 1..4 and a poseN.svg file");
        eyes = FrameLayerTable[static_cast<std::size_t>(o.Frame - 1)].Eyes;
        mouth = FrameLayerTable[static_cast<std::size_t>(o.Frame - 1)].Mouth;
        const int first = Poses[static_cast<std::size_t>(pose - 1)].FirstScene;
        scene = "scene-X" + std::to_string(first);
        // Frame 4 of pose 2 is shown with the A24 table unless --table names one, and the A24
        // remap after quantising then applies.
        if (pose == 2 && o.Frame == 4 && o.Table.empty()) table = TableId::A24;
    }
    // Each --show item replaces its group's default by prefix, so the last item of a group wins.
    // An item outside the three groups throws, giving exit status 2.
    for (const std::string& layer : SplitList(o.Show)) {
        if (layer.starts_with("scene-X"))
            scene = layer;
        else if (layer.starts_with("eyes-"))
            eyes = layer;
        else if (layer.starts_with("mouth-"))
            mouth = layer;
        else
            throw std::invalid_argument("--show: " + layer + " is not a scene, eye or mouth layer");
    }

    // Starts from the scene size, which the note reports as the size used when RootSize finds no
    // size on the root element.
    int w = SceneWidth, h = SceneHeight;
    if (!RootSize(svg, w, h))
        std::cerr << "note: no size on the root element, using " << w << "x" << h << "\n";
    const RgbImage raw = RenderSvg(PrepareSvg(svg, art.SharedDefs, HiddenLayers(svg, scene, eyes, mouth)), w,
                                   h, BackgroundFor(table));
    // The crop is the whole rendering unless --frame is given; then it is the set's sprite area,
    // the same rectangle BuildPose cuts A pictures to.
    Rect crop{0, 0, w, h};
    if (o.Frame) crop = SetDefFor(pose).Area();

    RgbImage shown(crop.Width(), crop.Height());
    std::cout << "shown: " << (scene.empty() ? "(no scene layer)" : scene) << ", " << eyes << ", " << mouth
              << "\n";
    // --raw copies the rendered colours of the crop unchanged and prints no counts.
    if (o.Raw) {
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x) shown.At(x, y) = raw.At(crop.L + x, crop.T + y);
    } else {
        Quantiser q = QuantiserFor(art, table);
        IndexImage idx = q.Quantise(raw).Crop(crop);
        // A24 is quantised with the scene colours and then folds entry 1 into entry 0, as
        // BuildPose does for its A24 frames, so entry 1 always counts zero here.
        if (table == TableId::A24)
            std::replace(idx.Pixels.begin(), idx.Pixels.end(), std::uint8_t{1}, std::uint8_t{0});
        const auto colours = TableColours(table);
        // One counter per table entry, indexed by the quantised value, which stays within 0..15.
        std::array<int, 16> counts{};
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x) {
                shown.At(x, y) = colours[idx.At(x, y)];
                ++counts[idx.At(x, y)];
            }
        std::cout << "table " << TableDefFor(table).Name << ", pixels per entry:\n";
        for (int i = 0; i < 16; ++i) {
            const Rgb c = colours[static_cast<std::size_t>(i)];
            char line[64];
            std::snprintf(line, sizeof line, "  %2d %02x%02x%02x %7d\n", i, c.R, c.G, c.B,
                          counts[static_cast<std::size_t>(i)]);
            std::cout << line;
        }
    }
    // A --scale of 0 or less is treated as 1, and the printed size is the cropped size times that
    // factor.
    WritePng(shown, std::max(1, o.Scale), o.Png);
    std::cout << "wrote " << o.Png << " (" << shown.Width * std::max(1, o.Scale) << "x"
              << shown.Height * std::max(1, o.Scale) << ")\n";
    return 0;
}

// Builds the wanted poses, panel, sounds and icons in memory and prints the report. It then either
// compares every file with --out (--check) or writes only the files whose bytes changed. It
// returns 1 on errors, on differences, or on warnings under --strict.
int RunGenerate(const Options& o) {
    const auto only = SplitList(o.Only);
    // With no --only every group is wanted; otherwise only exact list names match, so "Pose3" or
    // "pose 3" match nothing.
    const auto wanted = [&](const std::string& what) {
        return only.empty() || std::find(only.begin(), only.end(), what) != only.end();
    };

    const ArtSources art = LoadArtSources(o.Art);
    Report report;
    std::vector<Picture> pictures;
    // Holds output names whose pose, panel or icon source is missing. For pose 3 with scenes X5
    // and X6 it would hold X5.bmp, X6.bmp, and A31.bmp onward, one per frame.
    std::set<std::string> skipped;  // names whose source does not exist (yet)
    for (const PoseDef& pose : Poses) {
        if (!wanted("pose" + std::to_string(pose.Number))) continue;
        // Comparing the error count before and after lets a pose that reported any error, whether
        // thrown or from its checks, lose all its pictures while the other poses keep theirs.
        const std::size_t errorsBefore = report.Errors.size();
        std::vector<Picture> built;
        try {
            // BuildPose returns false only when the pose file does not exist, and it has already
            // warned about that.
            if (!BuildPose(art, pose, built, report)) {
                for (int i = 0; i < pose.SceneCount; ++i)
                    skipped.insert("X" + std::to_string(pose.FirstScene + i) + ".bmp");
                for (int f = 1; f <= FramesPerSet; ++f)
                    skipped.insert("A" + std::to_string(pose.Number * 10 + f) + ".bmp");
            }
        } catch (const std::exception& e) {
            report.Error("pose" + std::to_string(pose.Number) + ".svg: " + e.what());
        }
        // A broken pose keeps its old files rather than writing wrong ones.
        if (report.Errors.size() == errorsBefore)
            std::move(built.begin(), built.end(), std::back_inserter(pictures));
    }
    if (wanted("panel")) {
        try {
            if (!BuildPanel(art, pictures, report)) skipped.insert("Z.bmp");
        } catch (const std::exception& e) {
            report.Error(std::string("panel.svg: ") + e.what());
        }
    }

    // Name and bytes of every output file, relative to --out. Each picture is encoded with its own
    // table's colours.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const Picture& p : pictures)
        files.emplace_back(p.Name + ".bmp", EncodeBmp4(p.Pixels, TableColours(p.Table)));
    if (wanted("sounds")) {
        // The sounds are synthesised and need no source files, so they are built even when every
        // SVG is missing.
        files.emplace_back("PBC0.wav", EncodeWav(SynthTickTock(), true));
        files.emplace_back("PBC1.wav", EncodeWav(SynthAlarm(), false));
        files.emplace_back("CHIME.wav", EncodeWav(SynthChime(), false));
    }
    if (wanted("icons")) {
        std::vector<IconFile> icons;
        try {
            // A missing icon source marks each PNG size as skipped; icon.svg is not added to
            // skipped.
            if (!BuildIcons(art, icons, report))
                for (int size : IconSizes) skipped.insert("icons/icon-" + std::to_string(size) + ".png");
        } catch (const std::exception& e) {
            report.Error(std::string("icons: ") + e.what());
        }
        for (IconFile& icon : icons) files.emplace_back("icons/" + icon.Name, std::move(icon.Bytes));
    }

    for (const auto& n : report.Notes) std::cout << "ok: " << n << "\n";
    // Under --strict warnings are printed as errors, matching how they then fail the run.
    for (const auto& w : report.Warnings) std::cout << (o.Strict ? "error: " : "warning: ") << w << "\n";
    for (const auto& e : report.Errors) std::cout << "error: " << e << "\n";

    int differences = 0;
    // In check mode nothing is written. Every generated file is compared byte for byte, and a
    // missing or different file counts as a difference.
    if (o.Check) {
        int matching = 0;
        for (const auto& [name, bytes] : files) {
            const auto committed = ReadBytes(fs::path(o.Out) / name);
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
        // A file still in --out whose source is missing also counts, so a check cannot pass while
        // an output has no source.
        for (const auto& name : skipped)
            if (fs::exists(fs::path(o.Out) / name)) {
                std::cout << "differs: " << name << " is present but its source is not\n";
                ++differences;
            }
        std::cout << matching << " of " << files.size() << " generated files match " << o.Out << "\n";
    } else {
        // Creates --out first. Nested names such as icons/icon-16.png get their folder created
        // just before writing.
        fs::create_directories(o.Out);
        int written = 0;
        for (const auto& [name, bytes] : files) {
            const fs::path target = fs::path(o.Out) / name;
            // A target that is missing or cannot be opened compares as different and is written; a
            // file whose bytes already match is left untouched.
            if (ReadBytes(target) != bytes) {
                fs::create_directories(target.parent_path());
                WriteBytes(target, bytes);
                ++written;
            }
        }
        std::cout << "generated " << files.size() << " files, " << written << " changed, in " << o.Out
                  << "\n";
        // The contact sheet is drawn only from the pictures built in this run, so --only narrows
        // it too, and --check never draws it.
        if (!o.Sheet.empty()) {
            if (const fs::path dir = fs::path(o.Sheet).parent_path(); !dir.empty())
                fs::create_directories(dir);
            WriteContactSheet(pictures, o.Sheet);
            std::cout << "wrote " << o.Sheet << "\n";
        }
    }

    // Differences only arise under --check. Errors also fail a plain generate, even though the
    // unaffected files were already written.
    const bool failed = !report.Errors.empty() || (o.Strict && !report.Warnings.empty()) || differences > 0;
    return failed ? 1 : 0;
}

}  // namespace

// Exit status is 2 for argument problems or anything thrown; otherwise it is what RunPreview or
// RunGenerate return.
int main(int argc, char** argv) {
    Options o;
    try {
        o = *ParseArgs(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n(see --help)\n";
        return 2;
    }
    // With no arguments the help is printed but the call counts as a bad one, with exit status 2;
    // --help exits 0.
    if (o.Help || argc == 1) {
        std::cout << HelpText;
        return argc == 1 ? 2 : 0;
    }
    try {
        // --preview takes precedence: --art and --out are then optional, and --check, --only,
        // --sheet and --strict are ignored.
        if (!o.Preview.empty()) {
            if (o.Png.empty()) throw std::invalid_argument("--preview needs --png OUT.png");
            return RunPreview(o);
        }
        if (o.Art.empty() || o.Out.empty()) throw std::invalid_argument("--art and --out are needed");
        return RunGenerate(o);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n(see --help)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tokivu-artgen: " << e.what() << "\n";
        return 2;
    }
}
