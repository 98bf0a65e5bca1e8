/*
 * Writes the settings file only when the settings change. Keep reports the first failed save once,
 * and SaveAtEnd lets the error throw.
 */
#include "settings/settings_session.h"

#include "settings/settings_file.h"

namespace tokivu {

StoredSettings SettingsSession::Load() {
    saved_ = LoadSettings(folder_);
    return saved_;
}

void SettingsSession::Save(const StoredSettings& now) {
    // This is set before the save, so a failed save is not retried until the settings change
    // again.
    saved_ = now;
    SaveSettings(folder_, now, true);
}

std::optional<std::string> SettingsSession::Keep(const StoredSettings& now) {
    if (now == saved_) return std::nullopt;
    try {
        Save(now);
    } catch (const SettingsWriteError& e) {
        if (failureReported_) return std::nullopt;
        failureReported_ = true;
        return e.what();
    }
    return std::nullopt;
}

void SettingsSession::SaveAtEnd(const StoredSettings& now) { Save(now); }

}  // namespace tokivu
