/*
 * Reads a pack.ini into a PackDescription over the built-in layout, and writes one back out.
 * ParsePackIni refuses UTF-16 text, then collects line problems from UnreadPackIniLines. It then
 * reads the [Pack] texts, each pose through ReadPose and each scene through ReadScene, and every
 * refusal is appended to the same Problems list. WritePackIni emits every section and key of a
 * description, with explanatory comments, as a template.
 */
#include "packs/pack_ini.h"

#include <array>
#include <optional>

#include "core/clock_constants.h"
#include "formats/ini_file.h"
#include "formats/ini_number.h"
#include "packs/pack_ini_names.h"
#include "packs/printable_text.h"

namespace tokivu {

namespace {

// Up to `count` comma-separated integers, exactly that many.
template <size_t Count>
std::optional<std::array<int32_t, Count>> ParseNumbers(std::string_view text) {
    std::array<int32_t, Count> numbers{};
    for (size_t i = 0; i < Count; ++i) {
        const size_t comma = text.find(',');
        // The text must hold exactly Count - 1 commas: each part before the last needs one after
        // it, and the last part has none. For Count 2, "3, 4" gives 3 and 4, while "3" and "3, 4,
        // 5" give nothing.
        if ((comma == std::string_view::npos) != (i + 1 == Count)) return std::nullopt;
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        const std::optional<int32_t> number = ParseIniInteger(part);
        // The ±30000 bound keeps every value within int16_t for the casts below, and keeps sums
        // such as origin plus frame size far from overflow.
        if (!number || *number < -30000 || *number > 30000) return std::nullopt;
        numbers[i] = *number;
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return numbers;
}

// True only when inner is non-empty and lies within outer; sharing an edge is allowed.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.Left < inner.Right && inner.Top < inner.Bottom && inner.Left >= outer.Left &&
           inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

std::string RectText(const Rect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " to " + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// One [PoseN] section over the built-in row; nothing and a problem named when any value is wrong.
std::optional<FeatureRow> ReadPose(const IniText& ini, int set, std::vector<std::string>& problems) {
    // The section name is the prefix followed by the pose number, the same form KnownSections
    // builds.
    const std::string section = std::string(PoseSectionPrefix) + std::to_string(set);
    static constexpr auto Keys = PoseKeys;
    const auto values = ini.Values(section, Keys);
    // Starts from the built-in row, so keys that are left out keep their built-in values.
    FeatureRow row = SpriteSetFeatureTable[set];
    const auto refuse = [&](std::string_view key, const std::string& why) {
        problems.push_back("pack.ini [" + section + "] " + std::string(key) + ": " + why +
                           "; the pose's built-in places are used");
        // Returning nothing makes the caller keep the whole built-in pose, including any keys of
        // this section that did parse.
        return std::nullopt;
    };
    // values follows Keys: index 0 is the frame origin, and 1 to 3 are the rectangles in the order
    // of rects below.
    if (values[0]) {
        const auto xy = ParseNumbers<2>(*values[0]);
        if (!xy) return refuse(Keys[0], "'" + PrintableText(*values[0], MaxPackTextBytes) + "' is not X, Y");
        row.OriginX = static_cast<int16_t>((*xy)[0]);
        row.OriginY = static_cast<int16_t>((*xy)[1]);
    }
    Rect* const rects[] = {&row.EyeRect1, &row.EyeRect2, &row.MouthRect};
    for (size_t i = 0; i < 3; ++i) {
        if (!values[i + 1]) continue;
        const auto ltrb = ParseNumbers<4>(*values[i + 1]);
        if (!ltrb)
            return refuse(Keys[i + 1], "'" + PrintableText(*values[i + 1], MaxPackTextBytes) +
                                           "' is not left, top, right, bottom");
        *rects[i] = {(*ltrb)[0], (*ltrb)[1], (*ltrb)[2], (*ltrb)[3]};
    }
    const PictureSize size = FaceFrameSizeTable[set];
    // The frame's extent comes from this pose's built-in face frame size, so a pack chooses only
    // its origin.
    const Rect frame{row.OriginX, row.OriginY, row.OriginX + size.Width, row.OriginY + size.Height};
    // A frame that reaches past the scene picture is refused under the frame key.
    if (!Inside(frame, {0, 0, ScenePictureWidth, ScenePictureHeight}))
        return refuse(Keys[0], "the " + std::to_string(size.Width) + " × " + std::to_string(size.Height) +
                                   " face frame at " + std::to_string(row.OriginX) + "," +
                                   std::to_string(row.OriginY) + " leaves the 640 × 480 scene");
    // The rectangles are checked only after every key is read. Moving the frame without moving the
    // eyes and mouth is therefore refused when the built-in ones fall outside it.
    for (size_t i = 0; i < 3; ++i)
        if (!Inside(*rects[i], frame))
            return refuse(Keys[i + 1],
                          RectText(*rects[i]) + " is not inside the face frame " + RectText(frame));
    return row;
}

// One [SceneN] section over the built-in row, each key on its own.
SceneRow ReadScene(const IniText& ini, int scene, std::vector<std::string>& problems) {
    const std::string section = std::string(SceneSectionPrefix) + std::to_string(scene);
    static constexpr auto Keys = SceneKeys;
    const auto values = ini.Values(section, Keys);
    // Unlike a pose, each key here is refused on its own, and the other key's value stays in
    // effect.
    SceneRow row = SceneTable[scene];
    const auto refuse = [&](std::string_view key, const std::string& why) {
        problems.push_back("pack.ini [" + section + "] " + std::string(key) + ": " + why +
                           "; the built-in one is used");
    };
    if (values[0]) {
        const std::optional<int32_t> pose = ParseIniInteger(*values[0]);
        // A parse failure, or a pose outside 1 to SpriteSetCount, leaves the built-in pose.
        if (pose && *pose >= 1 && *pose <= SpriteSetCount)
            row.SpriteSet = static_cast<int16_t>(*pose);
        else
            refuse(Keys[0], "'" + PrintableText(*values[0], MaxPackTextBytes) + "' is not a pose 1 to 7");
    }
    if (values[1]) {
        // The largest origin that still keeps the whole clock-sized view inside the scene picture.
        constexpr int MaxX = ScenePictureWidth - ClockWidth;
        constexpr int MaxY = ScenePictureHeight - ClockHeight;
        const auto xy = ParseNumbers<2>(*values[1]);
        if (xy && (*xy)[0] >= 0 && (*xy)[0] <= MaxX && (*xy)[1] >= 0 && (*xy)[1] <= MaxY) {
            row.HomeX = static_cast<int16_t>((*xy)[0]);
            row.HomeY = static_cast<int16_t>((*xy)[1]);
        } else {
            refuse(Keys[1], "'" + PrintableText(*values[1], MaxPackTextBytes) + "' is not X, Y from 0,0 to " +
                                std::to_string(MaxX) + "," + std::to_string(MaxY));
        }
    }
    return row;
}
}  // namespace

PackDescription ParsePackIni(std::string text) {
    PackDescription pack;
    // Read as UTF-8 it would be a string of NULs and letters, no section at all.
    if (LooksLikeUtf16(text)) {
        pack.Problems.push_back("pack.ini is UTF-16; save it as UTF-8");
        return pack;
    }
    // Line problems come first, then those of the [Pack], pose and scene readers, in that order.
    pack.Problems = UnreadPackIniLines(text);
    const IniText ini(std::move(text));
    static constexpr std::array<std::string_view, 4> AboutKeys{PackKeys[0], PackKeys[1], PackKeys[2],
                                                               LicenceKey};
    const auto about = ini.Values(PackSectionName, AboutKeys);
    // When both spellings are given, the third [Pack] key wins over LicenceKey.
    const std::optional<std::string_view> license = about[2] ? about[2] : about[3];
    // A problem is named only when all three are missing; any one of them is enough.
    if (!about[0] && !about[1] && !license)
        pack.Problems.push_back("pack.ini: no name, author or license in [Pack]");
    if (about[0]) pack.Name = PrintableText(*about[0], MaxPackTextBytes);
    if (about[1]) pack.Author = PrintableText(*about[1], MaxPackTextBytes);
    if (license) pack.License = PrintableText(*license, MaxPackTextBytes);
    // Poses and scenes are numbered from 1, and the layout's tables are indexed by that number.
    for (int set = 1; set <= SpriteSetCount; ++set)
        if (const std::optional<FeatureRow> row = ReadPose(ini, set, pack.Problems))
            pack.Layout.SpriteSets[set] = *row;
    for (int scene = 1; scene <= SceneCount; ++scene)
        pack.Layout.Scenes[scene] = ReadScene(ini, scene, pack.Problems);
    return pack;
}

namespace {
// Joins the numbers with ", ", so {3, 4} gives "3, 4".
std::string Numbers(std::initializer_list<int32_t> numbers) {
    std::string text;
    for (int32_t n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}
std::string RectNumbers(const Rect& r) { return Numbers({r.Left, r.Top, r.Right, r.Bottom}); }
}  // namespace

// Each value is written from the description as given. The explanations appear once, before the
// first pose and before the first scene.
std::string WritePackIni(const PackDescription& pack) {
    std::string text =
        "; A character pack for PUVELIchan Clock (tokivu). The folder's name is the\n"
        "; pack's id: letters, digits, '-' and '_'. Put the folder in\n"
        "; ~/.local/share/tokivu/packs/ and choose it with: tokivu --pack <id>\n"
        ";\n"
        "; Pictures, by their built-in names, as PNG or BMP in any colour depth\n"
        "; (transparency is ignored), each at its built-in size:\n"
        ";   X1 ... X16   the scenes, 640 x 480\n"
        ";   A11 ... A74  face frames: pose N's four are AN1 ... AN4, all four or none\n"
        ";                (1: eyes closed, 2: half open, 3: open, 4: closed; the mouth\n"
        ";                closed, then in three shapes)\n"
        ";   Z            the control panel, 189 x 163\n"
        "; Sounds, as WAVE files: PBC0.wav the tick-tock loop, PBC1.wav the click,\n"
        "; alarm.wav the alarm (without one the click rings).\n"
        "; Anything left out is the built-in one. Every value below is the built-in\n"
        "; one: change what your pictures need, delete what they do not.\n"
        "\n"
        "[Pack]\n"
        "name = " +
        pack.Name +
        "\n"
        "author = " +
        pack.Author +
        "\n"
        "license = " +
        pack.License + "\n";
    for (int set = 1; set <= SpriteSetCount; ++set) {
        const FeatureRow& row = pack.Layout.SpriteSets[set];
        // The size stated in the comment is the built-in one, which a pack cannot change.
        const PictureSize size = FaceFrameSizeTable[set];
        text += "\n; Pose " + std::to_string(set) + ": its face frames A" + std::to_string(set) + "1 ... A" +
                std::to_string(set) + "4 are " + std::to_string(size.Width) + " x " +
                std::to_string(size.Height) + ".\n";
        if (set == 1)
            text +=
                "; frame: X, Y of the frames' top-left corner in the scene pictures.\n"
                "; eye1, eye2, mouth: left, top, right, bottom in scene pixels (right and\n"
                "; bottom not included), inside the frame: the parts of the frame drawn\n"
                "; over the scene as she blinks and talks.\n";
        text += "[Pose" + std::to_string(set) + "]\n";
        text += "frame = " + Numbers({row.OriginX, row.OriginY}) + "\n";
        text += "eye1 = " + RectNumbers(row.EyeRect1) + "\n";
        text += "eye2 = " + RectNumbers(row.EyeRect2) + "\n";
        text += "mouth = " + RectNumbers(row.MouthRect) + "\n";
    }
    for (int scene = 1; scene <= SceneCount; ++scene) {
        const SceneRow& row = pack.Layout.Scenes[scene];
        text += "\n";
        if (scene == 1)
            text +=
                "; Scene N shows picture XN. pose: whose face frames it uses, 1 to 7.\n"
                "; home: X, Y of the view's top-left corner at rest, 0, 0 to 451, 317\n"
                "; (the window shows 189 x 163 of the 640 x 480 picture).\n";
        text += "[Scene" + std::to_string(scene) + "]\n";
        text += "pose = " + std::to_string(row.SpriteSet) + "\n";
        text += "home = " + Numbers({row.HomeX, row.HomeY}) + "\n";
    }
    return text;
}

}  // namespace tokivu
