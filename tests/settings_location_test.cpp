#include "settings/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "settings/safe_file_write.h"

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
        SettingsPlaceFacts facts{"/opt/clock/", c.installedLayout, c.usersIniBeside,
                                 c.writable,    c.xdgConfigHome,   c.home};
        EXPECT_EQ(ChooseSettingsFolder(facts), c.expected) << c.what;
    }
}

TEST(SettingsLocation, TheConfigRootIsMadePrivateAndTheClocksFolderUnderItOrdinary) {
    const auto base =
        std::filesystem::temp_directory_path() / ("tokivu-location-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::string root = (base / "home" / ".config").string();
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    const mode_t mask = ::umask(022);

    MakeUserFolder(root + "/tokivu/");
    struct stat info {};
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((root + "/tokivu").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // An existing folder is left as it is.
    ::chmod((root + "/tokivu").c_str(), 0750);
    MakeUserFolder(root + "/tokivu");
    ASSERT_EQ(::stat((root + "/tokivu").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);

    ::umask(mask);
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(base);
}

// sudo keeps the user's HOME: root's saves must leave the user able to save.
TEST(SettingsLocation, RootWritingInAUsersFolderLeavesFoldersAndFilesTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t user = 65534;
    const auto base = std::filesystem::temp_directory_path() / ("tokivu-owner-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "home");
    ASSERT_EQ(::chown((base / "home").c_str(), user, user), 0);
    const std::string root = (base / "home" / ".config").string();
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    const auto ownerOf = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_uid;
    };

    MakeUserFolder(root + "/tokivu/");
    EXPECT_EQ(ownerOf(root), user);
    EXPECT_EQ(ownerOf(root + "/tokivu"), user);
    const std::string settings = root + "/tokivu/Tokivu.ini";
    WriteFileSafely(settings, "[Tokivu]\n");  // a new file
    EXPECT_EQ(ownerOf(settings), user);
    WriteFileSafely(settings, "[Tokivu]\nsound=0\n");  // replacing the user's file
    EXPECT_EQ(ownerOf(settings), user);
    // Root's own file in root's own folder stays root's.
    const std::string own = (base / "root.ini").string();
    WriteFileSafely(own, "[Tokivu]\n");
    EXPECT_EQ(ownerOf(own), 0u);

    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace tokivu
