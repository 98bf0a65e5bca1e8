/*
 * Sets up and tears down the clock's pictures and core, and copies the dial's three display
 * options to and from stored settings. Create makes both buffers and loads the panel picture
 * before starting the core. Release frees every slot by index. CurrentSettings overwrites only
 * those three fields of base.
 */
#include "app/clock_assembly.h"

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

void ClockAssembly::ApplySettings(const StoredSettings& settings) {
    Core.Dial().SetColorMode(settings.ColorMode);
    Core.Dial().SetShowHands(settings.ShowHands);
    Core.Dial().SetShowReadouts(settings.ShowReadouts);
}

StoredSettings ClockAssembly::CurrentSettings(StoredSettings base) const {
    base.ColorMode = Core.Dial().ColorMode();
    base.ShowHands = Core.Dial().ShowHands();
    base.ShowReadouts = Core.Dial().ShowReadouts();
    return base;
}

}  // namespace tokivu
