#pragma once
#include <QImage>
#include <string>

#include "packs/pack_reader.h"

namespace tokivu {

// A character pack's picture by its built-in name, decoded: the file is read
// again through the pack's folder (the very file that was checked, at most
// MaxPackPictureBytes), its header checked against the size it must have,
// a PNG's pixel data unpacked under the cap its size implies, all before the
// decoder sees it, and the decoded picture checked again. A null picture,
// and why in `problem`, when any of it fails (a truncated PNG, a file
// replaced since the pack was read, pixel data that unpacks to gigabytes).
QImage DecodePackPicture(const Pack& pack, const std::string& name, std::string& problem);

}  // namespace tokivu
