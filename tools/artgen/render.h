// librsvg rendering at 1:1 onto an opaque background.
#pragma once

#include "image.h"

#include <stdexcept>
#include <string_view>

namespace artgen {

struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Renders the SVG text into a width x height picture; anything transparent ends
// up composited over `background`.
RgbImage RenderSvg(std::string_view svgText, int width, int height, Rgb background);

}  // namespace artgen
