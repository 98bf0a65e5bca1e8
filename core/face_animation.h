#pragma once

#include "core/face_scripts.h"
#include "core/picture_ops.h"
#include "core/point.h"
#include "core/random_source.h"
#include "core/scene_tables.h"

namespace tokivu {

// What the eyes show in each of a sprite set's four face frames.
enum class EyeFrame : int8_t { Closed = 1, HalfOpen = 2, Open = 3, ClosedToo = 4 };
// What the mouth shows in the same frames.
enum class MouthFrame : int8_t { Closed = 1, FirstShape = 2, SecondShape = 3, ThirdShape = 4 };

// The blinking eyes and the talking mouth: two tracks through scripted
// sequences, each tick one step on, drawn over the scene from the sprite set.
class FaceAnimation {
public:
    explicit FaceAnimation(RandomSource& random) : random_(random) {}

    // Moves both tracks on, drawing from the random source in a fixed order.
    void Advance();
    // Copies the eyes and mouth of the current frames over the scene, whose
    // picture point `origin` is at the window's top-left corner.
    void Draw(PictureOps& pictures, const FeatureRow& features, Point origin) const;

    EyeFrame Eyes() const { return static_cast<EyeFrame>(FrameOf(ScriptEntry(EyeTable, eyeTrack_))); }
    MouthFrame Mouth() const {
        return static_cast<MouthFrame>(FrameOf(ScriptEntry(MouthTable, mouthTrack_)));
    }
    const FaceTrack& EyeTrack() const { return eyeTrack_; }
    const FaceTrack& MouthTrack() const { return mouthTrack_; }
    void SetEyeTrack(FaceTrack track) { eyeTrack_ = track; }
    void SetMouthTrack(FaceTrack track) { mouthTrack_ = track; }

    // A script entry's face frame: its size. The sign only says whether it is held.
    static int FrameOf(int8_t entry) { return entry < 0 ? -entry : entry; }

private:
    void StepOn(FaceTrack& track, const FaceScript& script);
    void RestartAtRowEnd(FaceTrack& track, const FaceScript& script);

    RandomSource& random_;
    FaceTrack eyeTrack_;
    FaceTrack mouthTrack_;
};

}  // namespace tokivu
