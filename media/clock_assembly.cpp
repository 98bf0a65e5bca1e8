/*
 * Makes the back buffer, scene bitmap and panel picture before starting the core; Release frees
 * every slot by index below PictureSlotCount.
 */
#include "media/clock_assembly.h"

#include "core/picture_names.h"

namespace tokivu {

void ClockAssembly::Create() {
    Pictures.NewBuffer(PictureSlot::BackBuffer);
    Pictures.NewBuffer(PictureSlot::SceneBitmap);
    Pictures.LoadPicture(PanelPictureName, PictureSlot::PanelBitmap);
    Core.Start();
}

void ClockAssembly::Release() {
    for (int slot = 0; slot < PictureSlotCount; ++slot)
        Pictures.ReleasePicture(static_cast<PictureSlot>(slot));
}

}  // namespace tokivu
