#pragma once
#include <optional>
#include <string>

#include "settings/stored_settings.h"

namespace tokivu {

// Keeps the settings file in step with the running clock. The clock hands
// it what it would keep after each event; it saves only when that differs
// from what was last saved, so that a crash or a lost display loses nothing
// and an idle clock writes nothing.
class SettingsSession {
public:
    // The folder (with a trailing '/') that holds Tokivu.ini.
    explicit SettingsSession(std::string folder) : folder_(std::move(folder)) {}

    const std::string& Folder() const { return folder_; }

    // Reads the file; what it holds counts as saved.
    StoredSettings Load();

    // Saves `now` when it differs from what was last saved. A save that fails
    // is not tried again until the settings change once more; its error is
    // returned the first time one fails, and never again (the user knows).
    std::optional<std::string> Keep(const StoredSettings& now);

    // The save at the end, whatever changed; throws SettingsWriteError.
    void SaveAtEnd(const StoredSettings& now);

    // What was last saved (or tried).
    const StoredSettings& Saved() const { return saved_; }

private:
    void Save(const StoredSettings& now);

    std::string folder_;
    StoredSettings saved_;
    bool failureReported_ = false;
};

}  // namespace tokivu
