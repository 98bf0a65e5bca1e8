// Consistency checks between scenes, sprite frames and the panel's layout.
#pragma once

#include "image.h"
#include "report.h"
#include "tables.h"

#include <array>
#include <vector>

namespace artgen {

// At least this many pixels must change for a face part to count as visibly changed.
inline constexpr int VisibleChange = 3;

// scenes: the pose's finished scenes in order; drawn: the full-size renders of
// sprite frames 1..4 quantised pixel by pixel, where a face part that spills out
// of its rectangle shows; frames: the finished frames 1..4 (before any A24
// remapping), which must change each part they animate. All in scene coordinates.
void CheckPose(const PoseDef& pose, const SetDef& set, const std::vector<IndexImage>& scenes,
               const std::array<IndexImage, FramesPerSet>& drawn,
               const std::array<IndexImage, FramesPerSet>& frames, Report& report);

// A face layer that renders nothing is a broken <use> reference, never art.
void CheckLayerDrew(const PoseDef& pose, std::string_view layer, const RgbImage& withLayer,
                    const RgbImage& withoutFace, Report& report);

void CheckPanel(const IndexImage& panel, Report& report);

}  // namespace artgen
