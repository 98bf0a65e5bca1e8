#include "packs/pack_ini.h"

#include <array>
#include <optional>

#include "core/clock_constants.h"
#include "settings/ini_file.h"
#include "settings/ini_number.h"

namespace tokivu {

namespace {
constexpr std::string_view PackSection = "Pack";

// Up to `count` comma-separated integers, exactly that many.
template <size_t Count>
std::optional<std::array<int32_t, Count>> ParseNumbers(std::string_view text) {
    std::array<int32_t, Count> numbers{};
    for (size_t i = 0; i < Count; ++i) {
        const size_t comma = text.find(',');
        if ((comma == std::string_view::npos) != (i + 1 == Count)) return std::nullopt;
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        const std::optional<int32_t> number = ParseIniInteger(part);
        if (!number || *number < -30000 || *number > 30000) return std::nullopt;
        numbers[i] = *number;
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return numbers;
}

std::string PrintableText(std::string_view value) {
    std::string text;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) continue;
        text += c;
    }
    if (text.size() > MaxPackTextBytes) {
        size_t end = MaxPackTextBytes;
        // Not in the middle of a UTF-8 sequence.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
        text.resize(end);
    }
    return text;
}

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
    const std::string section = "Pose" + std::to_string(set);
    static constexpr std::array<std::string_view, 4> Keys{"frame", "eye1", "eye2", "mouth"};
    const auto values = ini.Values(section, Keys);
    FeatureRow row = SpriteSetFeatureTable[set];
    const auto refuse = [&](std::string_view key, const std::string& why) {
        problems.push_back("pack.ini [" + section + "] " + std::string(key) + ": " + why +
                           "; the pose's built-in places are used");
        return std::nullopt;
    };
    if (values[0]) {
        const auto xy = ParseNumbers<2>(*values[0]);
        if (!xy) return refuse(Keys[0], "'" + PrintableText(*values[0]) + "' is not X, Y");
        row.OriginX = static_cast<int16_t>((*xy)[0]);
        row.OriginY = static_cast<int16_t>((*xy)[1]);
    }
    Rect* const rects[] = {&row.EyeRect1, &row.EyeRect2, &row.MouthRect};
    for (size_t i = 0; i < 3; ++i) {
        if (!values[i + 1]) continue;
        const auto ltrb = ParseNumbers<4>(*values[i + 1]);
        if (!ltrb)
            return refuse(Keys[i + 1],
                          "'" + PrintableText(*values[i + 1]) + "' is not left, top, right, bottom");
        *rects[i] = {(*ltrb)[0], (*ltrb)[1], (*ltrb)[2], (*ltrb)[3]};
    }
    const PictureSize size = FaceFrameSizeTable[set];
    const Rect frame{row.OriginX, row.OriginY, row.OriginX + size.Width, row.OriginY + size.Height};
    if (!Inside(frame, {0, 0, ScenePictureWidth, ScenePictureHeight}))
        return refuse(Keys[0], "the " + std::to_string(size.Width) + " × " + std::to_string(size.Height) +
                                   " face frame at " + std::to_string(row.OriginX) + "," +
                                   std::to_string(row.OriginY) + " leaves the 640 × 480 scene");
    for (size_t i = 0; i < 3; ++i)
        if (!Inside(*rects[i], frame))
            return refuse(Keys[i + 1],
                          RectText(*rects[i]) + " is not inside the face frame " + RectText(frame));
    return row;
}

// One [SceneN] section over the built-in row, each key on its own.
SceneRow ReadScene(const IniText& ini, int scene, std::vector<std::string>& problems) {
    const std::string section = "Scene" + std::to_string(scene);
    static constexpr std::array<std::string_view, 2> Keys{"pose", "home"};
    const auto values = ini.Values(section, Keys);
    SceneRow row = SceneTable[scene];
    const auto refuse = [&](std::string_view key, const std::string& why) {
        problems.push_back("pack.ini [" + section + "] " + std::string(key) + ": " + why +
                           "; the built-in one is used");
    };
    if (values[0]) {
        const std::optional<int32_t> pose = ParseIniInteger(*values[0]);
        if (pose && *pose >= 1 && *pose <= SpriteSetCount)
            row.SpriteSet = static_cast<int16_t>(*pose);
        else
            refuse(Keys[0], "'" + PrintableText(*values[0]) + "' is not a pose 1 to 7");
    }
    if (values[1]) {
        constexpr int MaxX = ScenePictureWidth - ClockWidth;
        constexpr int MaxY = ScenePictureHeight - ClockHeight;
        const auto xy = ParseNumbers<2>(*values[1]);
        if (xy && (*xy)[0] >= 0 && (*xy)[0] <= MaxX && (*xy)[1] >= 0 && (*xy)[1] <= MaxY) {
            row.HomeX = static_cast<int16_t>((*xy)[0]);
            row.HomeY = static_cast<int16_t>((*xy)[1]);
        } else {
            refuse(Keys[1], "'" + PrintableText(*values[1]) + "' is not X, Y from 0,0 to " +
                                std::to_string(MaxX) + "," + std::to_string(MaxY));
        }
    }
    return row;
}
}  // namespace

PackDescription ParsePackIni(std::string text) {
    PackDescription pack;
    const IniText ini(std::move(text));
    static constexpr std::array<std::string_view, 3> PackKeys{"name", "author", "license"};
    const auto about = ini.Values(PackSection, PackKeys);
    if (!about[0] && !about[1] && !about[2])
        pack.Problems.push_back("pack.ini: no name, author or license in [Pack]");
    if (about[0]) pack.Name = PrintableText(*about[0]);
    if (about[1]) pack.Author = PrintableText(*about[1]);
    if (about[2]) pack.License = PrintableText(*about[2]);
    for (int set = 1; set <= SpriteSetCount; ++set)
        if (const std::optional<FeatureRow> row = ReadPose(ini, set, pack.Problems))
            pack.Layout.SpriteSets[set] = *row;
    for (int scene = 1; scene <= SceneCount; ++scene)
        pack.Layout.Scenes[scene] = ReadScene(ini, scene, pack.Problems);
    return pack;
}

}  // namespace tokivu
