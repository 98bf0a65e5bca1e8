#pragma once
#include <string>

namespace tokivu {

// The names of the built-in pictures, as the resources hold them.

// A scene's illustration, scene 1 to 16: "X1" ... "X16".
inline std::string ScenePictureName(int scene) { return "X" + std::to_string(scene); }

// Frame 1 to 4 of a sprite set 1 to 7: "A11" ... "A74".
inline std::string FaceFramePictureName(int spriteSet, int frame) {
    return "A" + std::to_string(spriteSet * 10 + frame);
}

// The control panel.
inline constexpr const char* PanelPictureName = "Z";

}  // namespace tokivu
