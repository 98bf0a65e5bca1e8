/*
 * Checks ChooseSettingsFolder, which picks the settings folder from facts about the program folder
 * and the environment. A copy not in the installed layout keeps its settings beside itself when
 * the user's Tokivu.ini is there or the folder is writable. An installed copy uses
 * XDG_CONFIG_HOME, else HOME/.config, else the program folder.
 */
#include "settings/settings_location.h"

#include <gtest/gtest.h>

namespace tokivu {
namespace {

struct PlaceCase {
    const char* what;
    bool installedLayout;
    bool usersIniBeside;
    bool writable;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

TEST(SettingsLocation, PortableCopiesKeepTheirFilesBesideThemselvesInstalledOnesUseTheConfigFolder) {
    // Only an absolute XDG_CONFIG_HOME counts, and a trailing slash on either variable does not
    // give a doubled slash in the result.
    const PlaceCase cases[] = {
        {"the user's settings beside a read-only program", false, true, false, "/cfg", "/home/u",
         "/opt/clock/"},
        {"a writable program folder", false, false, true, "/cfg", "/home/u", "/opt/clock/"},
        {"a read-only folder without the user's settings", false, false, false, "/cfg", "/home/u",
         "/cfg/tokivu/"},
        {"installed where the user may write (root, or a prefix in HOME)", true, false, true, "/cfg",
         "/home/u", "/cfg/tokivu/"},
        {"installed, a Tokivu.ini of the user's beside it", true, true, true, "/cfg", "/home/u",
         "/cfg/tokivu/"},
        {"installed, XDG_CONFIG_HOME with a trailing slash", true, false, false, "/cfg/", "/home/u",
         "/cfg/tokivu/"},
        {"installed, XDG_CONFIG_HOME unset", true, false, false, "", "/home/u", "/home/u/.config/tokivu/"},
        {"installed, a relative XDG_CONFIG_HOME is ignored", true, false, false, "cfg", "/home/u/",
         "/home/u/.config/tokivu/"},
        {"installed, HOME is the root folder", true, false, false, "", "/", "/.config/tokivu/"},
        {"installed, neither variable set", true, false, false, "", "", "/opt/clock/"},
    };
    for (const PlaceCase& c : cases) {
        // The program folder is /opt/clock/ in every case, and the other facts come from the row
        // in field order.
        SettingsPlaceFacts facts{"/opt/clock/", c.installedLayout, c.usersIniBeside,
                                 c.writable,    c.xdgConfigHome,   c.home};
        EXPECT_EQ(ChooseSettingsFolder(facts), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tokivu
