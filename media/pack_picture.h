#pragma once
#include <QImage>
#include <string>

#include "core/scene_tables.h"

namespace tokivu {

// A character pack's picture, decoded: the file is read (at most
// MaxPackPictureBytes), its header checked against the size it must have
// before the decoder sees it, and the decoded picture checked again. A null
// picture, and why in `problem`, when any of it fails (a truncated PNG, a
// file changed since the pack was read).
QImage DecodePackPicture(const std::string& path, PictureSize size, std::string& problem);

}  // namespace tokivu
