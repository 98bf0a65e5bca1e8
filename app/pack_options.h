#pragma once
#include <QString>

namespace tokivu {

// tokivu --list-packs: the built-in character and every installed pack, with
// id, name, author and licence, and each pack's problems; then where packs
// are looked for. Every picture is decoded once, so that a broken one is
// named too. Returns the exit status.
int ListPacks();

// tokivu --export-pack DIR: the built-in character as a pack, to start one
// from - PNG pictures, WAVE sounds and a pack.ini with every default written
// out. Writes nothing into a folder that already holds a pack.ini. Returns
// the exit status.
int ExportPack(const QString& folder);

}  // namespace tokivu
