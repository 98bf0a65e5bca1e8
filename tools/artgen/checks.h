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

// scenes: the pose's quantised scenes in order; frames: the quantised full-size
// renders of sprite frames 1..4 (before any A24 remapping). All in scene coordinates.
void CheckPose(const PoseDef& pose, const SetDef& set, const std::vector<IndexImage>& scenes,
               const std::array<IndexImage, FramesPerSet>& frames, Report& report);

// A face layer that renders nothing is a broken <use> reference, never art.
void CheckLayerDrew(const PoseDef& pose, std::string_view layer, const RgbImage& withLayer,
                    const RgbImage& withoutFace, Report& report);

void CheckPanel(const IndexImage& panel, Report& report);

}  // namespace artgen
