/*
 * Runs the checks in order, and the first one that fails returns a null picture with problem set.
 * The name must belong to the pack and have a known size. The file is then read again under a byte
 * cap and its header is checked. For a PNG, the pixel chunks are taken out and verified before
 * QImageReader decodes them.
 */
#include "media/pack_picture.h"

#include <QBuffer>
#include <QImageReader>

#include "packs/pack_pictures.h"
#include "packs/picture_header.h"
#include "packs/png_pixel_data.h"

namespace tokivu {

QImage DecodePackPicture(const Pack& pack, const std::string& name, std::string& problem) {
    const auto file = pack.PictureFiles.find(name);
    const std::optional<PictureSize> size = PackPictureSize(name);
    if (file == pack.PictureFiles.end() || !size) {
        problem = "not one of the pack's pictures";
        return {};
    }
    const PackFileBytes read = ReadPackFile(pack, file->second, MaxPackPictureBytes);
    if (!read.Problem.empty()) {
        problem = read.Problem;
        return {};
    }
    problem = CheckPictureHeader(read.Bytes, *size);
    if (!problem.empty()) return {};
    // Any file that does not start with the BMP signature is treated as PNG here;
    // CheckPictureHeader has already accepted it.
    const bool png = !read.Bytes.starts_with("BM");
    const std::string pixelChunks = png ? PngPixelChunks(read.Bytes) : std::string();
    if (png && pixelChunks.empty()) {
        problem = "cannot be decoded (cut short)";
        return {};
    }
    // The decoder would unpack all the data there is, however much: only
    // data that unpacks to exactly the picture's rows reaches it.
    if (png) {
        problem = CheckPngPixelData(pixelChunks).Problem;
        if (!problem.empty()) return {};
    }
    const std::string& decoded = png ? pixelChunks : read.Bytes;
    // fromRawData does not copy, so `decoded` must outlive bytes, buffer and reader; it refers to
    // pixelChunks or read, and both live until the function returns.
    QByteArray bytes = QByteArray::fromRawData(decoded.data(), static_cast<qsizetype>(decoded.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, png ? "png" : "bmp");
    QImage picture = reader.read();
    // A picture that decodes to a size other than the one its name implies is refused too, with
    // the reader's error text.
    if (picture.isNull() || picture.width() != size->Width || picture.height() != size->Height) {
        problem = "cannot be decoded (" + reader.errorString().toStdString() + ")";
        return {};
    }
    return picture;
}

}  // namespace tokivu
