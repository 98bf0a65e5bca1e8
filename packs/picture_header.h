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

// Walks a whole PNG file's chunks up to its end chunk: returns an empty text
// when every chunk lies inside the file, else "cut short". A file cut short
// is named here and never decoded: the PNG library would also write its own
// line to stderr.
std::string CheckPngChunks(std::string_view file);

}  // namespace tokivu
