#pragma once
#include <memory>
#include <string>
#include <vector>

#include "packs/pack_reader.h"

namespace tokivu {

// A pack asked for by id (--pack, the settings, the P key): read from the
// packs folders, or why not. BuiltInPackId gives no pack and no error.
struct PackLookup {
    std::shared_ptr<const Pack> Found;
    std::string Error;  // empty when found, or when the built-in character was asked for
};
PackLookup LookUpPack(const std::string& id, const std::vector<std::string>& folders);

// What the P key steps through: the built-in character, then the installed
// packs in the order of their ids; after the last comes the built-in one
// again, and an id no longer installed steps to the first pack after it.
std::string NextPackId(const std::string& current, const std::vector<std::string>& folders);

}  // namespace tokivu
