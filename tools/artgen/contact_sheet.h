// The overview picture for the README: every scene, face frame and the panel.
#pragma once

#include "pictures.h"

#include <filesystem>
#include <vector>

namespace artgen {

// Pictures missing from the list are drawn as empty frames.
void WriteContactSheet(const std::vector<Picture>& pictures, const std::filesystem::path& png);

}  // namespace artgen
