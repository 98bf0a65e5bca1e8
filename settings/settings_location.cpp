/*
 * Decides which folder holds the settings. SettingsFolder gathers facts from the file system and
 * this process's environment, and ChooseSettingsFolder turns them into a folder: the program's own
 * folder for a copy outside an installed layout that has the user's Tokivu.ini beside it or may
 * write there, or else the tokivu folder under the configuration root. ConfigHome gives that root
 * from $XDG_CONFIG_HOME or $HOME.
 */
#include "settings/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/application_id.h"
#include "settings/file_names.h"

namespace tokivu {

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
}  // namespace

std::string ConfigHome(const std::string& xdgConfigHome, const std::string& home) {
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/') return WithoutSlash(xdgConfigHome);
    // A HOME of "/" stays "/" after trimming, so ".config" is added without a second slash, giving
    // "/.config".
    if (!home.empty()) return WithoutSlash(home) + (home == "/" ? ".config" : "/.config");
    return {};
}

std::string ConfigHome() { return ConfigHome(Env("XDG_CONFIG_HOME"), Env("HOME")); }

std::string ChooseSettingsFolder(const SettingsPlaceFacts& facts) {
    // An installed layout always goes to the configuration root, even when the program folder is
    // writable.
    if (!facts.InstalledLayout && (facts.UsersSettingsBeside || facts.ProgramFolderWritable))
        return WithSlash(facts.ProgramFolder);
    const std::string root = ConfigHome(facts.XdgConfigHome, facts.Home);
    // Nowhere else to go: the save will fail there and say so.
    if (root.empty()) return WithSlash(facts.ProgramFolder);
    return root + "/tokivu/";
}

std::string SettingsFolder(const std::string& programFolder) {
    const std::string folder = WithSlash(programFolder);
    const std::string settings = folder + SettingsFileName;
    SettingsPlaceFacts facts;
    facts.ProgramFolder = folder;
    // For a program in /usr/bin/ this is /usr/bin/../share/applications/ followed by ApplicationId
    // and ".desktop".
    const std::string entry = folder + "../share/applications/" + ApplicationId + ".desktop";
    facts.InstalledLayout = ::access(entry.c_str(), F_OK) == 0;
    struct stat info {};
    facts.UsersSettingsBeside = ::stat(settings.c_str(), &info) == 0 &&
                                (info.st_uid == ::getuid() || ::access(settings.c_str(), W_OK) == 0);
    facts.ProgramFolderWritable = ::access(folder.c_str(), W_OK | X_OK) == 0;
    facts.XdgConfigHome = Env("XDG_CONFIG_HOME");
    facts.Home = Env("HOME");
    return ChooseSettingsFolder(facts);
}

}  // namespace tokivu
