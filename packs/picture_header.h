#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/scene_tables.h"

namespace tokivu {

// Enough of a picture file's first bytes to hold its size, whatever it is.
inline constexpr size_t PictureHeaderBytes = 32;

// Checks a PNG or BMP picture's header against the size it must have, before
// anything is decoded: returns an empty text when it fits, else why not
// ("640 × 400, must be 640 × 480"; "not a PNG or BMP picture").
std::string CheckPictureHeader(std::string_view bytes, PictureSize expected);

// A whole PNG file reduced to the chunks that make its pixels (its header,
// palette, transparency, image data and end), or an empty text when a chunk
// lies past the file's end or the end chunk is missing. Text, colour profiles
// and the other extras may be compressed a thousand times over: dropped, they
// are never unpacked. A file cut short is never decoded either, as the PNG
// library would also write a line of its own to stderr.
std::string PngPixelChunks(std::string_view file);

}  // namespace tokivu
