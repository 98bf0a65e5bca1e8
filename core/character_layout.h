#pragma once
#include <array>

#include "core/clock_constants.h"
#include "core/scene_tables.h"

namespace tokivu {

// Where a character's scenes rest and where its faces lie: the built-in
// tables, or a character pack's own.
struct CharacterLayout {
    std::array<SceneRow, SceneCount + 1> Scenes = SceneTable;
    std::array<FeatureRow, SpriteSetCount + 1> SpriteSets = SpriteSetFeatureTable;

    const FeatureRow& Features(int scene) const { return SpriteSets[Scenes[scene].SpriteSet]; }
};

const CharacterLayout& BuiltInLayout();

}  // namespace tokivu
