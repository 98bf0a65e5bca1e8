#include "checks.h"

#include <algorithm>
#include <climits>
#include <string>

namespace artgen {
namespace {

struct Diff {
    int count = 0;
    Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

    void add(int x, int y) {
        ++count;
        box = {std::min(box.l, x), std::min(box.t, y), std::max(box.r, x + 1), std::max(box.b, y + 1)};
    }
    std::string describe() const {
        return std::to_string(count) + " px in x " + std::to_string(box.l) + ".." +
               std::to_string(box.r - 1) + ", y " + std::to_string(box.t) + ".." + std::to_string(box.b - 1);
    }
};

template <typename Img, typename Keep>
Diff diffIn(const Img& a, const Img& b, const Rect& r, Keep keep) {
    Diff d;
    for (int y = r.t; y < r.b; ++y)
        for (int x = r.l; x < r.r; ++x)
            if (keep(x, y) && !(a.at(x, y) == b.at(x, y))) d.add(x, y);
    return d;
}

template <typename Img>
Diff diffIn(const Img& a, const Img& b, const Rect& r) {
    return diffIn(a, b, r, [](int, int) { return true; });
}

std::string sceneName(int n) { return "X" + std::to_string(n); }
std::string frameName(int set, int frame) { return "A" + std::to_string(set * 10 + frame); }

}  // namespace

void checkPose(const PoseDef& pose, const SetDef& set, const std::vector<IndexImage>& scenes,
               const std::array<IndexImage, kFramesPerSet>& frames, Report& report) {
    const Rect area = set.area();
    const std::string first = sceneName(pose.firstScene);
    int problems = 0;

    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const Diff d = diffIn(scenes[i], scenes[0], area);
        if (d.count) {
            ++problems;
            report.warn(sceneName(pose.firstScene + static_cast<int>(i)) + " differs from " + first +
                        " inside the sprite area of set " + std::to_string(set.number) + ": " + d.describe());
        }
    }

    const Rect parts[3] = {set.eye1, set.eye2, set.mouth};
    const char* partNames[3] = {"eye rectangle 1", "eye rectangle 2", "mouth rectangle"};
    const auto outsideParts = [&](int x, int y) {
        return !set.eye1.contains(x, y) && !set.eye2.contains(x, y) && !set.mouth.contains(x, y);
    };
    for (int f = 2; f <= kFramesPerSet; ++f) {
        const IndexImage& frame = frames[static_cast<std::size_t>(f - 1)];
        const std::string name = frameName(set.number, f);
        const Diff outside = diffIn(frame, frames[0], area, outsideParts);
        if (outside.count) {
            ++problems;
            report.warn(name +
                        " differs from frame 1 outside the eye and mouth rectangles: " + outside.describe());
        }
        for (int p = 0; p < 3; ++p) {
            const bool mustChange = p == 2 || f != 4;
            const Diff d = diffIn(frame, frames[0], parts[p]);
            if (mustChange && d.count < kVisibleChange) {
                ++problems;
                report.warn(name + " hardly changes its " + partNames[p] + " (" + std::to_string(d.count) +
                            " px differ from frame 1)");
            }
            if (!mustChange && d.count) {
                ++problems;
                report.warn(name + " must keep frame 1's eyes but its " + partNames[p] +
                            " differs: " + d.describe());
            }
        }
    }
    if (!problems)
        report.note("set " + std::to_string(set.number) +
                    ": scenes match over the sprite area, frames change only the face");
}

void checkLayerDrew(const PoseDef& pose, std::string_view layer, const RgbImage& withLayer,
                    const RgbImage& withoutFace, Report& report) {
    const Diff d = diffIn(withLayer, withoutFace, Rect{0, 0, withLayer.width, withLayer.height});
    if (!d.count)
        report.error("pose" + std::to_string(pose.number) + ".svg: layer " + std::string(layer) +
                     " draws nothing (missing layer, or a <use> that does not resolve)");
}

void checkPanel(const IndexImage& panel, Report& report) {
    int problems = 0;
    constexpr int kCorner = 4;  // the corner pixel and its 4 x 4 neighbourhood
    const int w = panel.width, h = panel.height;
    const Rect corners[4] = {{0, 0, kCorner, kCorner},
                             {w - kCorner, 0, w, kCorner},
                             {0, h - kCorner, kCorner, h},
                             {w - kCorner, h - kCorner, w, h}};
    for (const Rect& c : corners) {
        int notBlack = 0;
        for (int y = c.t; y < c.b; ++y)
            for (int x = c.l; x < c.r; ++x) notBlack += panel.at(x, y) != 0;
        if (notBlack) {
            ++problems;
            report.warn("Z: corner at " + std::to_string(c.l) + "," + std::to_string(c.t) +
                        " is not black (" + std::to_string(notBlack) + " px)");
        }
    }
    for (const PanelZone& z : kPanelZones) {
        int edge = 0;
        for (int y = z.rect.t; y < z.rect.b; ++y)
            for (int x = z.rect.l; x < z.rect.r; ++x) edge += panel.at(x, y) == kPanelButtonEdgeEntry;
        if (edge < kVisibleChange) {
            ++problems;
            report.warn("Z: click zone " + std::string(z.name) +
                        " shows no button edge (ee4499): " + std::to_string(edge) + " px");
        }
    }
    if (!problems) report.note("Z: corners black, every click zone on a button");
}

}  // namespace artgen
