#include "core/face_animation.h"

namespace tokivu {

void FaceAnimation::StepOn(FaceTrack& track, const FaceScript& script) {
    // A held entry (below 0, and the 0 at the start) moves on one time in six.
    if (ScriptEntry(script, track) > 0 || random_.RandomBelow(6) == 0) ++track.Position;
}

void FaceAnimation::RestartAtRowEnd(FaceTrack& track, const FaceScript& script) {
    if (ScriptEntry(script, track) == 0) {
        track.Sequence = static_cast<uint8_t>(random_.RandomBelow(FaceScriptRows));
        track.Position = 0;
    }
}

void FaceAnimation::Advance() {
    // The order of the draws is fixed: both steps, then both restarts.
    StepOn(eyeTrack_, EyeTable);
    StepOn(mouthTrack_, MouthTable);
    RestartAtRowEnd(eyeTrack_, EyeTable);
    RestartAtRowEnd(mouthTrack_, MouthTable);
}

void FaceAnimation::Draw(PictureOps& pictures, const FeatureRow& features, Point origin) const {
    auto copy = [&](const Rect& place, int frame) {
        // Face frames are cut from the scene picture at the row's origin.
        const Rect source{place.Left - features.OriginX, place.Top - features.OriginY,
                          place.Right - features.OriginX, place.Bottom - features.OriginY};
        const Rect target{place.Left - origin.X, place.Top - origin.Y, place.Right - origin.X,
                          place.Bottom - origin.Y};
        pictures.CopyToBuffer(FaceFrameSlot(frame), source, target);
    };
    const int eyes = static_cast<int>(Eyes());
    copy(features.EyeRect1, eyes);
    copy(features.EyeRect2, eyes);
    copy(features.MouthRect, static_cast<int>(Mouth()));
}

}  // namespace tokivu
