/*
 * Finds where character packs live on disk. PacksFolders builds the ordered search list from the
 * XDG variables. FindPacks lists every valid pack id across those folders, with the first folder
 * winning, and collects problems as text. FindPack looks up a single id in the same folder order.
 */
#include "packs/pack_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "packs/pack_id.h"
#include "packs/printable_text.h"

namespace tokivu {

namespace {
constexpr const char* PacksSubfolder = "/tokivu/packs";
// Enough for anyone's collection; a folder of a million entries is not read to its end.
constexpr size_t MaxFolderEntries = 10000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

std::vector<std::string> PacksFolders() {
    std::vector<std::string> folders;
    const std::string dataHome = Environment("XDG_DATA_HOME");
    const std::string home = Environment("HOME");
    // Only absolute values count. When XDG_DATA_HOME is not absolute the HOME-based default is
    // used, and with neither there is no user folder.
    if (dataHome.starts_with('/'))
        folders.push_back(dataHome + PacksSubfolder);
    else if (home.starts_with('/'))
        folders.push_back(home + "/.local/share" + PacksSubfolder);
    std::string dataDirs = Environment("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // Using <= also visits the piece after a trailing colon. Empty and relative pieces fail the
    // '/' test, so "/a/::b" gives only /a/tokivu/packs.
    while (start <= dataDirs.size()) {
        const size_t colon = std::min(dataDirs.find(':', start), dataDirs.size());
        const std::string folder = dataDirs.substr(start, colon - start);
        if (folder.starts_with('/')) {
            std::string packs = folder;
            while (packs.size() > 1 && packs.back() == '/') packs.pop_back();
            packs += PacksSubfolder;
            // A folder named twice, or one equal to the user folder, is searched only once.
            if (std::find(folders.begin(), folders.end(), packs) == folders.end()) folders.push_back(packs);
        }
        start = colon + 1;
    }
    return folders;
}

PackSearch FindPacks(const std::vector<std::string>& folders) {
    PackSearch search;
    std::map<std::string, std::string> found;  // id -> packs folder, sorted by id
    for (const std::string& folder : folders) {
        // Folders that cannot be opened, missing ones included, are skipped without naming a
        // problem.
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir) continue;
        size_t entries = 0;
        while (const dirent* entry = readdir(dir.get())) {
            // Every entry counts toward the cap, including dot entries and plain files.
            if (++entries > MaxFolderEntries) {
                search.Problems.push_back(folder + ": more than " + std::to_string(MaxFolderEntries) +
                                          " entries; the rest are not looked at");
                break;
            }
            const std::string name = entry->d_name;
            // stat follows symbolic links, so a link to a folder is taken as a pack folder.
            if (name.starts_with('.') || !IsFolder(folder + "/" + name)) continue;
            if (!IsPackId(name)) {
                search.Problems.push_back(folder + "/" + PrintableText(name) +
                                          ": not a pack id (1 to 64 letters, digits, '-' and '_')");
                continue;
            }
            if (name == BuiltInPackId) {
                search.Problems.push_back(folder + "/" + name +
                                          ": the built-in character's name, not a pack's");
                continue;
            }
            // emplace keeps an existing key, so the first folder that holds an id keeps it; the
            // map also puts the ids in order.
            found.emplace(name, folder);
        }
    }
    for (const auto& [id, folder] : found) search.Packs.push_back({id, folder});
    return search;
}

std::optional<PackPlace> FindPack(const std::vector<std::string>& folders, const std::string& id) {
    // Checking the id first keeps it from naming anything outside the folder.
    if (!IsPackId(id)) return std::nullopt;
    for (const std::string& folder : folders)
        if (IsFolder(folder + "/" + id)) return PackPlace{id, folder};
    return std::nullopt;
}

}  // namespace tokivu
