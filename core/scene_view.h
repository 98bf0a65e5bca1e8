#pragma once
#include <array>
#include <cstdint>

#include "core/character_layout.h"
#include "core/picture_ops.h"
#include "core/point.h"

namespace tokivu {

enum class PanDirection { Left, Up, Right, Down };

// Which scene is shown and which part of its picture: each scene has a home
// view; the arrow keys pan away from it and, once let go, the view glides
// back one pixel a tick. Scenes move on by themselves unless held.
class SceneView {
public:
    explicit SceneView(PictureOps& pictures) : pictures_(pictures) {}

    // Scene 1, with the view where the last scene's home is, so that the
    // first frames glide into place.
    void Start();
    // Counts the ticks of the scene and moves on to the next one at the limit.
    void Tick();
    // Loads the scene's picture and its sprite set. 0 means the last scene and
    // anything past the last scene the first, so that stepping wraps around.
    void ChangeScene(uint8_t scene);
    void NextScene() { ChangeScene(static_cast<uint8_t>(scene_ + 1)); }
    void PreviousScene() { ChangeScene(static_cast<uint8_t>(scene_ - 1)); }
    // While held, the scene does not change by itself.
    void Hold() { sceneTicks_ = HeldTicks; }
    void Release() { sceneTicks_ = 0; }
    bool Held() const { return sceneTicks_ == HeldTicks; }

    void SetPanning(PanDirection direction, bool on) { panning_[static_cast<int>(direction)] = on; }
    bool Panning(PanDirection direction) const { return panning_[static_cast<int>(direction)]; }
    // Back to the home view at once.
    void GoHome() { panX_ = panY_ = 0; }
    // Sets the offset from the home view directly.
    void SetPan(int16_t x, int16_t y);

    // Pans by the held arrows, keeps the view inside the picture and returns
    // the picture point at the window's top-left corner.
    Point MoveView();
    // One step of the glide home, after the frame is drawn.
    void Glide();

    uint8_t Scene() const { return scene_; }
    int SpriteSet() const { return layout_->Scenes[scene_].SpriteSet; }
    // Where the shown scene's face lies.
    const FeatureRow& Features() const { return layout_->Features(scene_); }
    Point Home() const { return {homeX_, homeY_}; }
    Point Pan() const { return {panX_, panY_}; }
    Point Origin() const { return {homeX_ + panX_, homeY_ + panY_}; }
    int16_t TicksInScene() const { return sceneTicks_; }

    // How many ticks a scene stays before the next one comes.
    static constexpr int16_t TicksPerScene = 240;
    static constexpr int16_t PanStep = 5;

private:
    static constexpr int16_t HeldTicks = -1;

    PictureOps& pictures_;
    const CharacterLayout* layout_ = &BuiltInLayout();
    uint8_t scene_ = 0;
    int16_t homeX_ = 0;
    int16_t homeY_ = 0;
    int16_t panX_ = 0;
    int16_t panY_ = 0;
    std::array<bool, 4> panning_{};
    int16_t sceneTicks_ = 0;
};

}  // namespace tokivu
