#include "media/picture_store.h"

#include <malloc.h>

#include <QResource>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/clock_constants.h"
#include "formats/four_bit_bmp.h"
#include "media/pack_picture.h"
#include "media/resource_error.h"
#include "packs/pack_pictures.h"

namespace tokivu {

void PictureStore::NewBuffer(PictureSlot slot) {
    QImage buffer(ClockWidth, ClockHeight, PixelFormat);
    buffer.fill(Qt::black);
    Picture(slot) = std::move(buffer);
}

void PictureStore::ReleasePicture(PictureSlot slot) { Picture(slot) = QImage(); }

void PictureStore::LoadPicture(std::string_view name, PictureSlot slot) {
    DecodePicture(name, slot);
    if (slot == PictureSlot::SceneBitmap && name.starts_with('X')) {
        shownScene_ = std::stoi(std::string(name.substr(1)));
        if (character_) DecodeNeighbours();
    }
    // The decoders' scratch memory goes back to the system, not to a heap
    // that would keep it for the rest of the day: once per scene change,
    // whose scene picture comes after its face frames.
    if (slot == PictureSlot::SceneBitmap) malloc_trim(0);
}

void PictureStore::SwitchCharacter(std::shared_ptr<const Pack> pack, std::function<void()> ready) {
    next_ = std::move(pack);
    switchAsked_ = next_ != character_;
    // The tell comes through this thread's events, after the choice is done.
    auto tell = [this, ready = std::move(ready)] {
        if (ready) QMetaObject::invokeMethod(&context_, ready, Qt::QueuedConnection);
    };
    if (!next_) {
        worker_.Want(nullptr, {});
        tell();
        return;
    }
    // What the next scene change needs, and the one back; the panel too.
    const int next = shownScene_ % SceneCount + 1;
    std::vector<std::string> names = PackPicturesOf(*next_, next);
    const int previous = shownScene_ <= 1 ? SceneCount : shownScene_ - 1;
    for (std::string& name : PackPicturesOf(*next_, previous))
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    if (next_->PictureFiles.contains(PanelPictureName)) names.emplace_back(PanelPictureName);
    worker_.Want(next_, std::move(names), std::move(tell));
}

std::vector<std::string> PictureStore::PackPicturesOf(const Pack& pack, int scene) const {
    std::vector<std::string> names;
    if (pack.PictureFiles.contains(ScenePictureName(scene))) names.push_back(ScenePictureName(scene));
    const int set = pack.Layout.Scenes[scene].SpriteSet;
    for (int frame = 1; frame <= FaceFrameCount; ++frame)
        if (const std::string face = FaceFramePictureName(set, frame); pack.PictureFiles.contains(face))
            names.push_back(face);
    return names;
}

void PictureStore::DecodeNeighbours() {
    // A switch asked for keeps the worker on the new pack's pictures.
    if (switchAsked_) return;
    // The shown scene's own are kept too: they share their pixels with the
    // slots, and the step back after a step on needs no decoding.
    std::vector<std::string> names = PackPicturesOf(*character_, shownScene_);
    for (const int scene : {shownScene_ % SceneCount + 1, shownScene_ <= 1 ? SceneCount : shownScene_ - 1})
        for (std::string& name : PackPicturesOf(*character_, scene))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    worker_.Want(character_, std::move(names));
}

const CharacterLayout& PictureStore::CharacterForNextScene() {
    if (switchAsked_) {
        switchAsked_ = false;
        character_ = std::move(next_);
        next_.reset();
        refused_.clear();
        // The panel is the character's too; it is loaded once, at the start.
        if (!Picture(PictureSlot::PanelBitmap).isNull())
            LoadPicture(PanelPictureName, PictureSlot::PanelBitmap);
        if (characterChanged_) characterChanged_();
    }
    return character_ ? character_->Layout : BuiltInLayout();
}

QImage PictureStore::PackPicture(const std::string& name) {
    if (!character_ || refused_.contains(name)) return {};
    const auto file = character_->PictureFiles.find(name);
    if (file == character_->PictureFiles.end()) return {};
    PackPictureWorker::Decoded decoded = worker_.Take(character_, name);
    if (decoded.Picture.isNull()) {
        refused_.insert(name);
        const std::string report =
            file->second.Name + ": " + decoded.Problem + "; the built-in picture is used";
        if (reportProblem_)
            reportProblem_(report);
        else
            std::fprintf(stderr, "tokivu: pack %s: %s\n", character_->Id.c_str(), report.c_str());
    }
    return std::move(decoded.Picture);
}

void PictureStore::LoadFaceFrames(int spriteSet) {
    std::array<QImage, FaceFrameCount> frames;
    for (int frame = 1; frame <= FaceFrameCount; ++frame) {
        frames[static_cast<size_t>(frame - 1)] = PackPicture(FaceFramePictureName(spriteSet, frame));
        if (!frames[static_cast<size_t>(frame - 1)].isNull()) continue;
        // One frame missing or broken: the whole set is the built-in one.
        for (int other = 1; other <= FaceFrameCount; ++other)
            refused_.insert(FaceFramePictureName(spriteSet, other));
        PictureOps::LoadFaceFrames(spriteSet);
        return;
    }
    for (int frame = 1; frame <= FaceFrameCount; ++frame)
        Keep(std::move(frames[static_cast<size_t>(frame - 1)]), FaceFrameSlot(frame));
}

void PictureStore::DecodePicture(std::string_view name, PictureSlot slot) {
    if (QImage picture = PackPicture(std::string(name)); !picture.isNull()) {
        Keep(std::move(picture), slot);
        return;
    }
    const QString qname = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    // Read in place by the reader of their one format: no image plugins to look for.
    const QByteArray bytes = QResource(QStringLiteral(":/BMP/") + qname).uncompressedData();
    const auto read = ReadFourBitBmp(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    const FourBitBmp* bmp = std::get_if<FourBitBmp>(&read);
    if (!bmp) throw ResourceError(std::string(name));
    QImage picture(bmp->Width, bmp->Height, QImage::Format_Indexed8);
    QList<QRgb> colors(bmp->Colors.size());
    for (size_t i = 0; i < bmp->Colors.size(); ++i)
        colors[static_cast<qsizetype>(i)] = qRgb(0, 0, 0) | bmp->Colors[i];
    picture.setColorTable(colors);
    for (int32_t y = 0; y < bmp->Height; ++y) bmp->UnpackRow(y, picture.scanLine(y));
    Keep(std::move(picture), slot);
}

QImage PictureStore::InSlotForm(QImage picture) {
    const bool large = picture.width() > ClockWidth || picture.height() > ClockHeight;
    // A pack's scene of one or two colours keeps its indexes too.
    if (large && (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB))
        return picture.convertToFormat(QImage::Format_Indexed8);
    if (picture.format() == QImage::Format_Indexed8 && large) return picture;
    if (picture.format() == PixelFormat) return picture;
    return picture.convertToFormat(PixelFormat);
}

void PictureStore::Keep(QImage picture, PictureSlot slot) {
    picture = InSlotForm(std::move(picture));
    if (picture.format() == QImage::Format_Indexed8) {
        ColorTable& colors = colors_[static_cast<int>(slot)];
        colors.fill(qRgb(0, 0, 0));
        const QList<QRgb> table = picture.colorTable();
        for (qsizetype i = 0; i < table.size() && i < 256; ++i)
            colors[static_cast<size_t>(i)] = table[i] | 0xff000000u;
    }
    Picture(slot) = std::move(picture);
}

void PictureStore::CopyToBuffer(PictureSlot source, const Rect& src, const Rect& dst) {
    const QImage& from = Picture(source);
    QImage& to = Picture(PictureSlot::BackBuffer);
    // Clip to the buffer, and to the source so that no copy reads outside it.
    int32_t left = std::max({dst.Left, 0, dst.Left - src.Left});
    int32_t top = std::max({dst.Top, 0, dst.Top - src.Top});
    int32_t right = std::min({dst.Right, static_cast<int32_t>(to.width()),
                              dst.Left + static_cast<int32_t>(from.width()) - src.Left});
    int32_t bottom = std::min({dst.Bottom, static_cast<int32_t>(to.height()),
                               dst.Top + static_cast<int32_t>(from.height()) - src.Top});
    if (left >= right || top >= bottom) return;

    const int32_t sx = src.Left + (left - dst.Left);
    const int32_t sy = src.Top + (top - dst.Top);
    // bits() may detach a shared image: asked once, not per row.
    uchar* const toBits = to.bits();
    const qsizetype toStride = to.bytesPerLine();
    const uchar* const fromBits = from.constBits();
    const qsizetype fromStride = from.bytesPerLine();
    if (from.format() == QImage::Format_Indexed8) {
        const ColorTable& colors = colors_[static_cast<int>(source)];
        for (int32_t y = top; y < bottom; ++y) {
            const uchar* in = fromBits + (sy + (y - top)) * fromStride + sx;
            auto* out = reinterpret_cast<QRgb*>(toBits + y * toStride) + left;
            for (int32_t x = 0; x < right - left; ++x) out[x] = colors[in[x]];
        }
        return;
    }
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int32_t y = top; y < bottom; ++y) {
        const uchar* in = fromBits + (sy + (y - top)) * fromStride + static_cast<size_t>(sx) * 4;
        uchar* out = toBits + y * toStride + static_cast<size_t>(left) * 4;
        std::memcpy(out, in, bytes);
    }
}

void PictureStore::CopyToWindow(PictureSlot source) {
    if (presenter_) presenter_(Picture(source));
}

}  // namespace tokivu
