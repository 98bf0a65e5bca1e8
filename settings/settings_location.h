#pragma once
#include <string>

namespace tokivu {

// Where Tokivu.ini and Tokivu.wav live. A copy run from its own folder keeps
// them beside itself (portable use); an installed one keeps them in the
// user's configuration folder, whoever runs it, root included, so that it
// writes nothing beside itself. Installed: the program sits in the layout an
// install gives it (its desktop entry in ../share/applications), or in a
// folder the user may not write that holds no Tokivu.ini of theirs.
struct SettingsPlaceFacts {
    std::string ProgramFolder;   // with a trailing '/'
    bool InstalledLayout;        // ProgramFolder/../share/applications holds the clock's desktop entry
    bool UsersSettingsBeside;    // a Tokivu.ini there that the user owns or may write
    bool ProgramFolderWritable;  // the user may create files there
    std::string XdgConfigHome;   // $XDG_CONFIG_HOME as set (may be empty)
    std::string Home;            // $HOME as set (may be empty)
};

// The user's configuration root: $XDG_CONFIG_HOME when it is an absolute
// path (relative ones are invalid and ignored), else $HOME/.config; empty
// when neither is known. No trailing '/'.
std::string ConfigHome(const std::string& xdgConfigHome, const std::string& home);
std::string ConfigHome();  // from this process's environment

// The folder, with a trailing '/', that holds the settings and the alarm.
std::string ChooseSettingsFolder(const SettingsPlaceFacts& facts);

// The same, decided from the file system and the environment of this process.
std::string SettingsFolder(const std::string& programFolder);

}  // namespace tokivu
