/*
 * Turns a pack id into a read pack or an error text, and picks the id after the current one when
 * stepping through the packs.
 */
#include "packs/pack_choice.h"

#include "packs/pack_id.h"

namespace tokivu {

PackLookup LookUpPack(const std::string& id, const std::vector<std::string>& folders) {
    if (id == BuiltInPackId) return {};
    if (!IsPackId(id))
        return {nullptr, "'" + id + "' is not a pack id (1 to 64 letters, digits, '-' and '_') nor builtin"};
    const std::optional<PackPlace> place = FindPack(folders, id);
    if (!place) {
        std::string where;
        for (const std::string& folder : folders) where += (where.empty() ? "" : ", ") + folder;
        return {nullptr, "no pack '" + id + "' in " + where};
    }
    return {std::make_shared<const Pack>(ReadPack(*place)), {}};
}

std::string NextPackId(const std::string& current, const std::vector<std::string>& folders) {
    const PackSearch search = FindPacks(folders);
    // FindPacks returns packs sorted by id, so the first greater id is the next one. With packs a
    // and c, b steps to c and c steps back to builtin.
    if (current != BuiltInPackId)
        for (const PackPlace& place : search.Packs)
            if (place.Id > current) return place.Id;
    if (current == BuiltInPackId && !search.Packs.empty()) return search.Packs.front().Id;
    return std::string(BuiltInPackId);
}

}  // namespace tokivu
