#pragma once
#include <QImage>
#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/picture_ops.h"
#include "media/pack_picture_worker.h"
#include "packs/pack_reader.h"

namespace tokivu {

// The picture slots. Every picture is converted once, when it is loaded, to
// the back buffer's pixel format, so that a tick's copies are plain row copies;
// only a picture larger than the window (a scene) keeps its colour indexes,
// a quarter of the memory, and is looked up in its colour table as it is copied.
//
// Pictures come from the character chosen - a pack's file where it has one
// that decodes, the built-in picture otherwise - and a change of character
// waits for the next scene change. A pack's pictures are decoded on a worker
// thread ahead of the scene change that shows them (the next scene and the
// one before, and a new pack's next scene as soon as it is chosen); the
// built-in ones, small 4-bit pictures, where they are shown.
class PictureStore final : public PictureOps {
public:
    using Presenter = std::function<void(const QImage&)>;
    using ProblemReport = std::function<void(const std::string&)>;

    // Creates a 189 x 163 picture in the slot.
    void NewBuffer(PictureSlot slot);
    void ReleasePicture(PictureSlot slot) override;
    void LoadPicture(std::string_view name, PictureSlot slot) override;
    void LoadFaceFrames(int spriteSet) override;
    const CharacterLayout& CharacterForNextScene() override;

    // The pack shown from the next scene change on; none: the built-in
    // character. `ready` is called on this thread once the pictures that
    // scene change needs are decoded.
    void SwitchCharacter(std::shared_ptr<const Pack> pack, std::function<void()> ready = {});
    // Whether a switch to that pack still waits for a scene change.
    bool Switching(const Pack* pack) const { return switchAsked_ && next_.get() == pack; }
    // The pack shown now, or none.
    const Pack* Character() const { return character_.get(); }
    // The pack asked for, shown from the next scene change; none: the built-in character.
    const Pack* NextCharacter() const { return switchAsked_ ? next_.get() : character_.get(); }
    // Where a pack's picture that cannot be decoded is named (once per switch); stderr by default.
    void SetProblemReport(ProblemReport report) { reportProblem_ = std::move(report); }
    // Called at the scene change that shows another character.
    void SetCharacterChanged(std::function<void()> changed) { characterChanged_ = std::move(changed); }
    void CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) override;
    void CopyToWindow(PictureSlot source) override;

    // Where CopyToWindow sends its picture: the window, or a test.
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

    const QImage& Picture(PictureSlot slot) const { return slots_[static_cast<int>(slot)]; }
    QImage& Picture(PictureSlot slot) { return slots_[static_cast<int>(slot)]; }

    static constexpr QImage::Format PixelFormat = QImage::Format_RGB32;
    // A picture in the form a slot keeps it: a scene with colour indexes
    // keeps them, everything else is converted to PixelFormat.
    static QImage InSlotForm(QImage picture);

private:
    void DecodePicture(std::string_view name, PictureSlot slot);
    // The pack's picture of that name, decoded; a null one when the pack has
    // none or it fails (named, and not tried again).
    QImage PackPicture(const std::string& name);
    void Keep(QImage picture, PictureSlot slot);
    // The pack's pictures the scene shows that are its own.
    std::vector<std::string> PackPicturesOf(const Pack& pack, int scene) const;
    // Has the worker decode what the scenes next to the shown one need.
    void DecodeNeighbours();
    using ColorTable = std::array<QRgb, 256>;

    std::array<QImage, PictureSlotCount> slots_;
    std::array<ColorTable, PictureSlotCount> colors_{};  // of the indexed pictures
    Presenter presenter_;
    std::shared_ptr<const Pack> character_;
    std::shared_ptr<const Pack> next_;
    bool switchAsked_ = false;
    std::set<std::string, std::less<>> refused_;  // the pack's pictures that failed to decode
    ProblemReport reportProblem_;
    std::function<void()> characterChanged_;
    int shownScene_ = 0;  // none yet
    // Where the worker's news is handed to this thread; before the worker,
    // so that the worker has stopped when it goes.
    QObject context_;
    PackPictureWorker worker_{&PictureStore::InSlotForm};
};

}  // namespace tokivu
