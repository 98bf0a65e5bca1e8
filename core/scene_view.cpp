/*
 * Tracks the shown scene and its view. Tick counts scene time, and ChangeScene loads pictures
 * through PictureOps. MoveView runs before drawing and Glide after, moving the pan offset from the
 * scene's home. The drawn origin is home plus pan.
 */
#include "core/scene_view.h"

#include "core/clock_constants.h"
#include "core/picture_names.h"

namespace tokivu {

void SceneView::Start() {
    layout_ = &pictures_.CharacterForNextScene();
    // Scenes[SceneCount] is the last scene's home, so scene 1 starts away from its own home and
    // glides in.
    homeX_ = layout_->Scenes[SceneCount].HomeX;
    homeY_ = layout_->Scenes[SceneCount].HomeY;
    ChangeScene(1);
}

void SceneView::Tick() {
    if (sceneTicks_ != HeldTicks) ++sceneTicks_;
    // A held count stays -1; otherwise the scene changes on its 241st tick.
    if (sceneTicks_ > TicksPerScene) NextScene();
}

void SceneView::ChangeScene(uint8_t scene) {
    sceneTicks_ = 0;
    // Wraps through uint8_t: scene 1 minus one gives the last scene, and one past the last gives
    // scene 1.
    if (scene > SceneCount) scene = 1;
    if (scene == 0) scene = SceneCount;
    scene_ = scene;

    layout_ = &pictures_.CharacterForNextScene();
    const SceneRow& row = layout_->Scenes[scene];
    // The view keeps its place in the picture and glides to the new home.
    panX_ = static_cast<int16_t>(homeX_ + panX_ - row.HomeX);
    panY_ = static_cast<int16_t>(homeY_ + panY_ - row.HomeY);
    homeX_ = row.HomeX;
    homeY_ = row.HomeY;

    pictures_.LoadFaceFrames(row.SpriteSet);
    pictures_.ReleasePicture(PictureSlot::SceneBitmap);
    pictures_.LoadPicture(ScenePictureName(scene), PictureSlot::SceneBitmap);
}

void SceneView::SetPan(int16_t x, int16_t y) {
    panX_ = x;
    panY_ = y;
}

Point SceneView::MoveView() {
    if (panning_[static_cast<int>(PanDirection::Left)]) panX_ -= PanStep;
    if (panning_[static_cast<int>(PanDirection::Up)]) panY_ -= PanStep;
    if (panning_[static_cast<int>(PanDirection::Right)]) panX_ += PanStep;
    if (panning_[static_cast<int>(PanDirection::Down)]) panY_ += PanStep;

    // Clamping after the steps keeps the window inside the picture; opposite arrows cancel.
    if (homeX_ + panX_ < 0) panX_ = static_cast<int16_t>(-homeX_);
    if (homeY_ + panY_ < 0) panY_ = static_cast<int16_t>(-homeY_);
    if (homeX_ + panX_ > ScenePictureWidth - ClockWidth)
        panX_ = static_cast<int16_t>(ScenePictureWidth - ClockWidth - homeX_);
    if (homeY_ + panY_ > ScenePictureHeight - ClockHeight)
        panY_ = static_cast<int16_t>(ScenePictureHeight - ClockHeight - homeY_);
    return Origin();
}

void SceneView::Glide() {
    if (panX_ > 0) panX_ -= 1;
    if (panY_ > 0) panY_ -= 1;
    if (panX_ < 0) panX_ += 1;
    if (panY_ < 0) panY_ += 1;
}

}  // namespace tokivu
