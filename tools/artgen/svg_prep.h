// Text rewrites applied to a picture's SVG before librsvg sees it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

struct SvgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The shared face parts: the content of face.svg's <defs>, wrapped in a <defs>
// that carries face.svg's namespace prefixes so it parses inside any pose file.
std::string SharedDefsFrom(std::string_view faceSvg);

// librsvg draws nothing for <use href="face.svg#id"> from memory, so the shared
// parts are inlined right after the root start tag and references made local.
// Layers whose id is listed are hidden with an !important rule, which beats the
// style="display:inline" Inkscape writes on every layer.
std::string PrepareSvg(std::string_view svg, std::string_view sharedDefs,
                       const std::vector<std::string>& hiddenIds);

// Every id="..." value in the text that starts with prefix, in document order.
std::vector<std::string> IdsWithPrefix(std::string_view svg, std::string_view prefix);

// Width and height of the root element (from width/height, else the viewBox).
bool RootSize(std::string_view svg, int& width, int& height);

}  // namespace artgen
