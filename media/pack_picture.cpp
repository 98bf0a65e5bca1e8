#include "media/pack_picture.h"

#include <QBuffer>
#include <QImageReader>

#include "formats/regular_file.h"
#include "packs/pack_pictures.h"
#include "packs/picture_header.h"

namespace tokivu {

QImage DecodePackPicture(const std::string& path, PictureSize size, std::string& problem) {
    const RegularFile file = ReadRegularFile(path, MaxPackPictureBytes);
    if (file.status != RegularFile::Status::Read) {
        problem = "can no longer be read";
        return {};
    }
    problem = CheckPictureHeader(file.bytes, size);
    if (!problem.empty()) return {};
    const bool png = !file.bytes.starts_with("BM");
    const std::string pixelChunks = png ? PngPixelChunks(file.bytes) : std::string();
    if (png && pixelChunks.empty()) {
        problem = "cannot be decoded (cut short)";
        return {};
    }
    const std::string& decoded = png ? pixelChunks : file.bytes;
    QByteArray bytes = QByteArray::fromRawData(decoded.data(), static_cast<qsizetype>(decoded.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, png ? "png" : "bmp");
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() != size.Width || picture.height() != size.Height) {
        problem = "cannot be decoded (" + reader.errorString().toStdString() + ")";
        return {};
    }
    return picture;
}

}  // namespace tokivu
