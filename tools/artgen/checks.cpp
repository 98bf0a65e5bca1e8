/*
 * Compares quantised pictures pixel by pixel and reports each mismatch as a warning or error.
 * DiffIn walks a rectangle, counting the differing pixels that a filter keeps and growing a box
 * around them, which Diff then prints. CheckPose uses it three ways: each later scene against the
 * first over the set's sprite area, each drawn frame against drawn frame 1 outside the face
 * rectangles, and each finished frame against frame 1 inside each face rectangle. CheckPose and
 * CheckPanel post a Note only when they found nothing.
 */
#include "checks.h"

#include "core/picture_names.h"

#include <algorithm>
#include <climits>
#include <string>

namespace artgen {
namespace {

// Count is the number of differing pixels; Box is their bounding box, with R and B exclusive.
struct Diff {
    int Count = 0;
    // The box starts inverted, so the first Add shrinks it to that pixel's 1 x 1 rectangle;
    // Describe means something only once Count is nonzero.
    Rect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

    void Add(int x, int y) {
        ++Count;
        // R and B are exclusive, hence x + 1 and y + 1. Adding (3,5) and then (7,2) gives L 3, T
        // 2, R 8, B 6.
        Box = {std::min(Box.L, x), std::min(Box.T, y), std::max(Box.R, x + 1), std::max(Box.B, y + 1)};
    }
    // Turns the exclusive edges back into inclusive ranges, so the box above prints "2 px in x
    // 3..7, y 2..5".
    std::string Describe() const {
        return std::to_string(Count) + " px in x " + std::to_string(Box.L) + ".." +
               std::to_string(Box.R - 1) + ", y " + std::to_string(Box.T) + ".." + std::to_string(Box.B - 1);
    }
};

// keep decides which positions count at all. The comparison is written as !(==) so the pixel type
// needs only operator==. Both images must cover r, since nothing is clipped here.
template <typename Img, typename Keep>
Diff DiffIn(const Img& a, const Img& b, const Rect& r, Keep keep) {
    Diff d;
    for (int y = r.T; y < r.B; ++y)
        for (int x = r.L; x < r.R; ++x)
            if (keep(x, y) && !(a.At(x, y) == b.At(x, y))) d.Add(x, y);
    return d;
}

// Counts every position in r.
template <typename Img>
Diff DiffIn(const Img& a, const Img& b, const Rect& r) {
    return DiffIn(a, b, r, [](int, int) { return true; });
}

}  // namespace

void CheckPose(const PoseDef& pose, const SetDef& set, const std::vector<IndexImage>& scenes,
               const std::array<IndexImage, FramesPerSet>& drawn,
               const std::array<IndexImage, FramesPerSet>& frames, Report& report) {
    const Rect area = set.Area();
    const std::string first = tokivu::ScenePictureName(pose.FirstScene);
    // Counts every warning so the closing note is posted only for a pose with none.
    int problems = 0;

    // Scene 0 is the reference, and scene i is named from FirstScene + i.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const Diff d = DiffIn(scenes[i], scenes[0], area);
        if (d.Count) {
            ++problems;
            report.Warn(tokivu::ScenePictureName(pose.FirstScene + static_cast<int>(i)) + " differs from " +
                        first + " inside the sprite area of set " + std::to_string(set.Number) + ": " +
                        d.Describe());
        }
    }

    // parts and partNames are parallel arrays; index 2 is the mouth, which the mustChange rule
    // below singles out.
    const Rect parts[3] = {set.Eye1, set.Eye2, set.Mouth};
    const char* partNames[3] = {"eye rectangle 1", "eye rectangle 2", "mouth rectangle"};
    const auto outsideParts = [&](int x, int y) {
        return !set.Eye1.Contains(x, y) && !set.Eye2.Contains(x, y) && !set.Mouth.Contains(x, y);
    };
    // Frame 1 sits at index 0 and is the reference, so f runs from 2 and indexes with f - 1.
    for (int f = 2; f <= FramesPerSet; ++f) {
        const IndexImage& frame = frames[static_cast<std::size_t>(f - 1)];
        const std::string name = tokivu::FaceFramePictureName(set.Number, f);
        // Uses the drawn renders rather than the finished frames, and skips all three face
        // rectangles, so any change elsewhere in the area counts.
        const Diff outside = DiffIn(drawn[static_cast<std::size_t>(f - 1)], drawn[0], area, outsideParts);
        if (outside.Count) {
            ++problems;
            report.Warn(name +
                        " differs from frame 1 outside the eye and mouth rectangles: " + outside.Describe());
        }
        for (int p = 0; p < 3; ++p) {
            // Every part must change in frames 2 and 3, but frame 4 must change only the mouth:
            // for f = 4 and p = 0 or 1, mustChange is false and any difference at all is a
            // problem.
            const bool mustChange = p == 2 || f != 4;
            const Diff d = DiffIn(frame, frames[0], parts[p]);
            if (mustChange && d.Count < VisibleChange) {
                ++problems;
                report.Warn(name + " hardly changes its " + partNames[p] + " (" + std::to_string(d.Count) +
                            " px differ from frame 1)");
            }
            if (!mustChange && d.Count) {
                ++problems;
                report.Warn(name + " must keep frame 1's eyes but its " + partNames[p] +
                            " differs: " + d.Describe());
            }
        }
    }
    if (!problems)
        report.Note("set " + std::to_string(set.Number) +
                    ": scenes match over the sprite area, frames change only the face");
}

void CheckLayerDrew(const PoseDef& pose, std::string_view layer, const RgbImage& withLayer,
                    const RgbImage& withoutFace, Report& report) {
    // Compares the whole of withLayer, so withoutFace must be at least as large.
    const Diff d = DiffIn(withLayer, withoutFace, Rect{0, 0, withLayer.Width, withLayer.Height});
    if (!d.Count)
        report.Error("pose" + std::to_string(pose.Number) + ".svg: layer " + std::string(layer) +
                     " draws nothing (missing layer, or a <use> that does not resolve)");
}

void CheckPanel(const IndexImage& panel, Report& report) {
    int problems = 0;
    // Each corner check covers a square of this side, placed inward from that corner.
    constexpr int Corner = 4;  // the corner pixel and its 4 x 4 neighbourhood
    const int w = panel.Width, h = panel.Height;
    // Rectangles are left, top, right, bottom with exclusive right and bottom; for w = 100 the
    // top-right square covers x 96..99.
    const Rect corners[4] = {{0, 0, Corner, Corner},
                             {w - Corner, 0, w, Corner},
                             {0, h - Corner, Corner, h},
                             {w - Corner, h - Corner, w, h}};
    for (const Rect& c : corners) {
        int notBlack = 0;
        for (int y = c.T; y < c.B; ++y)
            for (int x = c.L; x < c.R; ++x) notBlack += panel.At(x, y) != 0;
        if (notBlack) {
            ++problems;
            report.Warn("Z: corner at " + std::to_string(c.L) + "," + std::to_string(c.T) +
                        " is not black (" + std::to_string(notBlack) + " px)");
        }
    }
    // A zone passes once at least VisibleChange pixels inside its bounds hold
    // PanelButtonEdgeEntry.
    for (const PanelZone& z : PanelZones) {
        int edge = 0;
        for (int y = z.Bounds.T; y < z.Bounds.B; ++y)
            for (int x = z.Bounds.L; x < z.Bounds.R; ++x) edge += panel.At(x, y) == PanelButtonEdgeEntry;
        if (edge < VisibleChange) {
            ++problems;
            report.Warn("Z: click zone " + std::string(z.Name) +
                        " shows no button edge (ee4499): " + std::to_string(edge) + " px");
        }
    }
    if (!problems) report.Note("Z: corners black, every click zone on a button");
}

}  // namespace artgen
