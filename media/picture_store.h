#pragma once
#include <QImage>
#include <array>
#include <functional>

#include "core/picture_ops.h"

namespace tokivu {

// The picture slots. Every picture is converted once, when it is loaded, to
// the back buffer's pixel format, so that a tick's copies are plain row copies;
// only a picture larger than the window (a scene) keeps its colour indexes,
// a quarter of the memory, and is looked up in its colour table as it is copied.
class PictureStore final : public PictureOps {
public:
    using Presenter = std::function<void(const QImage&)>;

    // Creates a 189 x 163 picture in the slot.
    void NewBuffer(PictureSlot slot);
    void ReleasePicture(PictureSlot slot) override;
    void LoadPicture(std::string_view name, PictureSlot slot) override;
    void CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) override;
    void CopyToWindow(PictureSlot source) override;

    // Where CopyToWindow sends its picture: the window, or a test.
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

    const QImage& Picture(PictureSlot slot) const { return slots_[static_cast<int>(slot)]; }
    QImage& Picture(PictureSlot slot) { return slots_[static_cast<int>(slot)]; }

    static constexpr QImage::Format PixelFormat = QImage::Format_RGB32;

private:
    void DecodePicture(std::string_view name, PictureSlot slot);
    using ColorTable = std::array<QRgb, 256>;

    std::array<QImage, PictureSlotCount> slots_;
    std::array<ColorTable, PictureSlotCount> colors_{};  // of the indexed pictures
    Presenter presenter_;
};

}  // namespace tokivu
