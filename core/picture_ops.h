#pragma once
#include <string_view>

#include "core/character_layout.h"
#include "core/picture_names.h"
#include "core/rect.h"

namespace tokivu {

enum class PictureSlot : int {
    BackBuffer,
    SceneBitmap,
    PanelBitmap,
    FaceFrame1,
    FaceFrame2,
    FaceFrame3,
    FaceFrame4,
};
inline constexpr int PictureSlotCount = 7;
inline constexpr int FaceFrameCount = 4;

inline PictureSlot FaceFrameSlot(int frame) {  // frame 1 to FaceFrameCount
    return static_cast<PictureSlot>(static_cast<int>(PictureSlot::FaceFrame1) + frame - 1);
}

// What the frame cycle needs of the picture slots.
class PictureOps {
public:
    virtual ~PictureOps() = default;
    // Releasing an empty slot does nothing.
    virtual void ReleasePicture(PictureSlot slot) = 0;
    // Throws ResourceError naming the picture when it is not built in;
    // the slot then keeps what it held.
    virtual void LoadPicture(std::string_view name, PictureSlot slot) = 0;
    // The character a scene change shows from now on: a switch of character
    // waits for the next scene change, so that no scene mixes two.
    virtual const CharacterLayout& CharacterForNextScene() { return BuiltInLayout(); }
    // The sprite set's four face frames into their slots, as one set.
    virtual void LoadFaceFrames(int spriteSet) {
        for (int frame = 1; frame <= FaceFrameCount; ++frame) {
            ReleasePicture(FaceFrameSlot(frame));
            LoadPicture(FaceFramePictureName(spriteSet, frame), FaceFrameSlot(frame));
        }
    }
    // Copies src of the source into dst of BackBuffer, same size, clipped to the buffer.
    virtual void CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) = 0;
    // Shows the whole 189 x 163 picture in the window, in one piece.
    virtual void CopyToWindow(PictureSlot source) = 0;
};

}  // namespace tokivu
