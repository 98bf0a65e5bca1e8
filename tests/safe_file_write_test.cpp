// Files written safely: the folders on the way walked by descriptor, links
// followed only where their maker owns what they lead to, temporary files
// nobody can plant beforehand, and root saving in a user's folder as that user.
#include "settings/safe_file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "settings/settings_file.h"

namespace tokivu {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// A folder of the test's own that every user may pass through.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tokivu-write-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// XDG_CONFIG_HOME for one test.
class ConfigHomeSet {
public:
    explicit ConfigHomeSet(const fs::path& root) { ::setenv("XDG_CONFIG_HOME", root.c_str(), 1); }
    ~ConfigHomeSet() { ::unsetenv("XDG_CONFIG_HOME"); }
};

void WriteFile(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct stat Lstat(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void GiveToNobody(const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), Nobody, NoGroup), 0) << path; }

StoredSettings SoundOff() {
    StoredSettings settings;
    settings.SoundOn = false;
    return settings;
}

// Runs work in a child process with a time limit, so that a save that blocks
// fails the test instead of hanging it: "" when it returned, else why not.
std::string RunWithin(unsigned seconds, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        try {
            work();
        } catch (const std::exception& e) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "blocked";
    if (!WIFEXITED(status)) return "ended by a signal";
    return WEXITSTATUS(status) == 0 ? "" : "refused";
}

TEST(SafeFileWrite, TheConfigRootIsMadePrivateAndTheClocksFolderUnderItOrdinary) {
    TempFolder base;
    const fs::path root = base.Path() / "home" / ".config";
    ConfigHomeSet config(root);
    const mode_t mask = ::umask(022);

    SaveSettings((root / "tokivu").string() + "/", SoundOff(), true);
    EXPECT_EQ(Lstat(root).st_mode & 0777, 0700u);
    EXPECT_EQ(Lstat(root / "tokivu").st_mode & 0777, 0755u);
    EXPECT_EQ(Lstat(base.Path() / "home").st_mode & 0777, 0755u);
    EXPECT_FALSE(LoadSettings((root / "tokivu").string()).SoundOn);
    // An existing folder is left as it is.
    ::chmod((root / "tokivu").c_str(), 0750);
    SaveSettings((root / "tokivu").string(), StoredSettings{}, true);
    EXPECT_EQ(Lstat(root / "tokivu").st_mode & 0777, 0750u);
    ::umask(mask);
}

// sudo -E keeps the user's HOME: root's saves there are the user's own, done
// by a process that is the user, so the user's own saves go on working.
TEST(SafeFileWrite, RootSavingInAUsersFolderSavesAsThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save as another user";
    TempFolder base;
    const fs::path home = base.Path() / "home";
    fs::create_directory(home);
    GiveToNobody(home);
    const fs::path root = home / ".config";
    ConfigHomeSet config(root);
    const std::string folder = (root / "tokivu").string() + "/";

    SaveSettings(folder, SoundOff(), true);  // new folders and a new file
    const fs::path ini = root / "tokivu" / "Tokivu.ini";
    for (const fs::path& made : {root, root / "tokivu", ini}) {
        EXPECT_EQ(Lstat(made).st_uid, Nobody) << made;
        EXPECT_EQ(Lstat(made).st_gid, NoGroup) << made;
    }
    SaveSettings(folder, StoredSettings{}, true);  // replacing the user's file
    EXPECT_EQ(Lstat(ini).st_uid, Nobody);
    EXPECT_TRUE(LoadSettings(folder).SoundOn);

    // What the user may not do, root does not do there either: a folder of
    // root's in the user's home takes no file.
    const fs::path rootsOwn = home / "roots";
    fs::create_directory(rootsOwn);
    ::chmod(rootsOwn.c_str(), 0755);
    EXPECT_THROW(SaveSettings(rootsOwn.string(), SoundOff()), SettingsWriteError);
    EXPECT_TRUE(Entries(rootsOwn).empty());

    // Root's own file in root's own folder stays root's.
    const fs::path own = base.Path() / "root.ini";
    WriteFileSafely(own.string(), "[Tokivu]\n");
    EXPECT_EQ(Lstat(own).st_uid, 0u);
}

// Links in a user's home made to lead root's saves to root's files and
// folders: each save is refused, nothing outside changes, and nothing of
// root's is read as settings. (As root with the
// user's HOME, as sudo -E and su -m run it.)
TEST(SafeFileWrite, RootFollowsNoLinkOutOfAUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root has a second user to attack it";
    const std::string secret = "[Tokivu]\nsound=0\n; root's own\n";
    const struct {
        const char* name;
        // Plants the attack in the home (the user's) with outside (root's) at hand.
        std::function<void(const fs::path& config, const fs::path& outside)> plant;
        // The save root is led into.
        std::function<void(const fs::path& config)> save;
        const char* reason;
    } cases[] = {
        {"Tokivu.ini links to root's file",
         [](const fs::path& config, const fs::path& outside) {
             fs::create_symlink(outside / "f", config / "tokivu" / "Tokivu.ini");
         },
         [](const fs::path& config) { SaveSettings((config / "tokivu").string(), SoundOff(), true); },
         "symbolic link to a file of another user's"},
        {"Tokivu.ini links to a file of root's that anyone may write",
         [](const fs::path& config, const fs::path& outside) {
             ::chmod((outside / "f").c_str(), 0666);
             fs::create_symlink(outside / "f", config / "tokivu" / "Tokivu.ini");
         },
         [](const fs::path& config) { SaveSettings((config / "tokivu").string(), SoundOff(), true); },
         "symbolic link to a file of another user's"},
        {"Tokivu.ini links to a file not there yet in root's folder",
         [](const fs::path& config, const fs::path& outside) {
             fs::create_symlink(outside / "new.ini", config / "tokivu" / "Tokivu.ini");
         },
         [](const fs::path& config) { SaveSettings((config / "tokivu").string(), SoundOff(), true); },
         "symbolic link into a folder of another user's"},
        {"Tokivu.ini is a hard link to root's file",
         [](const fs::path& config, const fs::path& outside) {
             fs::create_hard_link(outside / "f", config / "tokivu" / "Tokivu.ini");
         },
         [](const fs::path& config) { SaveSettings((config / "tokivu").string(), SoundOff(), true); },
         "belongs to neither the folder's owner nor the user saving it"},
        {"the settings folder links to root's folder",
         [](const fs::path& config, const fs::path& outside) {
             fs::remove(config / "tokivu");
             fs::create_symlink(outside, config / "tokivu");
         },
         [](const fs::path& config) { SaveSettings((config / "tokivu").string(), SoundOff(), true); },
         "the symbolic link tokivu on the way leads to a folder of another user's"},
        {"the autostart folder links to root's folder",
         [](const fs::path& config, const fs::path& outside) {
             fs::create_symlink(outside, config / "autostart");
         },
         [](const fs::path& config) {
             WriteFileSafely(FolderRequest{(config / "autostart").string(), true, config.string()},
                             "clock.desktop", "[Desktop Entry]\n");
         },
         "the symbolic link autostart on the way leads to a folder of another user's"},
        {"the autostart entry links to root's file",
         [](const fs::path& config, const fs::path& outside) {
             fs::create_directory(config / "autostart");
             GiveToNobody(config / "autostart");
             fs::create_symlink(outside / "f", config / "autostart" / "clock.desktop");
         },
         [](const fs::path& config) {
             WriteFileSafely(FolderRequest{(config / "autostart").string(), true, config.string()},
                             "clock.desktop", "[Desktop Entry]\n");
         },
         "symbolic link to a file of another user's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        const fs::path outside = base.Path() / "outside";  // root's, open to all
        fs::create_directory(outside);
        ::chmod(outside.c_str(), 0777);
        WriteFile(outside / "f", secret, 0600);
        const fs::path config = base.Path() / "home" / ".config";
        fs::create_directories(config / "tokivu");
        for (const fs::path& p : {config.parent_path(), config, config / "tokivu"}) GiveToNobody(p);
        c.plant(config, outside);
        for (const auto& entry : fs::recursive_directory_iterator(config))
            if (fs::is_symlink(entry.path()) || fs::is_directory(entry.symlink_status()))
                GiveToNobody(entry.path());
        ConfigHomeSet home(config);
        const mode_t mode = Lstat(outside / "f").st_mode;

        try {
            c.save(config);
            ADD_FAILURE() << "the save was not refused";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(outside / "f"), secret);
        EXPECT_TRUE(LoadSettings((config / "tokivu").string()).SoundOn) << "read through the link";
        EXPECT_EQ(Lstat(outside / "f").st_uid, 0u);
        EXPECT_EQ(Lstat(outside / "f").st_mode, mode);
        EXPECT_EQ(Entries(outside), std::set<std::string>{"f"});
    }
}

// A user's link to a FIFO or a device of root's (a watchdog, a tape, a serial
// line, where merely opening acts): root's read of the settings and root's
// save do not open it, and do not replace it.
TEST(SafeFileWrite, RootOpensNoSpecialFileOfRootsThroughAUsersLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root has a second user to attack it";
    TempFolder base;
    const fs::path outside = base.Path() / "outside";  // root's
    fs::create_directory(outside);
    ASSERT_EQ(::mkfifo((outside / "pipe").c_str(), 0666), 0);
    const fs::path folder = base.Path() / "home";
    fs::create_directory(folder);
    GiveToNobody(folder);
    fs::create_symlink(outside / "pipe", folder / "Tokivu.ini");
    GiveToNobody(folder / "Tokivu.ini");
    // What waits at the FIFO for a reader goes on once anyone opens it.
    std::atomic<bool> opened = false;
    std::atomic<pid_t> waiter = 0;
    std::thread waiting([&] {
        waiter = ::gettid();
        const int fd = ::open((outside / "pipe").c_str(), O_WRONLY | O_CLOEXEC);
        opened = true;
        if (fd >= 0) ::close(fd);
    });
    // Once it sleeps in its open, an open for reading wakes it.
    for (int i = 0; i < 500; ++i) {
        const std::string task = "/proc/self/task/" + std::to_string(waiter.load());
        if (waiter != 0 && ReadFile(task + "/wchan") != "0" &&
            ReadFile(task + "/stat").find(") S ") != std::string::npos)
            break;
        ::usleep(10000);
    }

    EXPECT_TRUE(LoadSettings(folder.string()).SoundOn);
    EXPECT_THROW(SaveSettings(folder.string(), SoundOff()), SettingsWriteError);
    for (int i = 0; i < 50 && !opened; ++i) ::usleep(10000);
    EXPECT_FALSE(opened) << "root opened its FIFO through the user's link";
    const int release = ::open((outside / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    waiting.join();
    ::close(release);
    EXPECT_EQ(fs::symlink_status(outside / "pipe").type(), fs::file_type::fifo);
}

// The user's own links to the user's own files and folders keep working, for
// the user and for root saving in the user's folder.
TEST(SafeFileWrite, AUsersOwnLinksToTheirOwnFilesAreFollowed) {
    const bool root = ::geteuid() == 0;
    TempFolder base;
    const fs::path home = base.Path() / "home";
    const fs::path config = home / ".config";
    fs::create_directories(home / "dotfiles" / "tokivu");
    fs::create_directories(config);
    WriteFile(home / "dotfiles" / "tokivu" / "clock.ini", "; mine\n[Tokivu]\nsound=1\n");
    fs::create_symlink("../dotfiles/tokivu", config / "tokivu");
    fs::create_symlink("clock.ini", home / "dotfiles" / "tokivu" / "Tokivu.ini");
    fs::create_symlink(home / "dotfiles", config / "autostart");
    if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(home)) GiveToNobody(entry.path());
        GiveToNobody(home);
    }
    ConfigHomeSet set(config);

    SaveSettings((config / "tokivu").string(), SoundOff(), true);
    WriteFileSafely(FolderRequest{(config / "autostart").string(), true, config.string()}, "clock.desktop",
                    "[Desktop Entry]\n");

    EXPECT_TRUE(fs::is_symlink(config / "tokivu"));
    EXPECT_TRUE(fs::is_symlink(home / "dotfiles" / "tokivu" / "Tokivu.ini"));
    EXPECT_EQ(ReadFile(home / "dotfiles" / "tokivu" / "clock.ini").substr(0, 24),
              "; mine\n[Tokivu]\nsound=0\n");
    EXPECT_EQ(ReadFile(home / "dotfiles" / "clock.desktop"), "[Desktop Entry]\n");
    if (root) {
        EXPECT_EQ(Lstat(home / "dotfiles" / "clock.desktop").st_uid, Nobody);
    }

    // Removing the entry through the folder link removes the entry; an entry
    // that is a link goes itself, and what it leads to stays.
    RemoveFileSafely((config / "autostart").string(), "clock.desktop");
    EXPECT_FALSE(fs::exists(home / "dotfiles" / "clock.desktop"));
    fs::create_symlink("tokivu/clock.ini", home / "dotfiles" / "clock.desktop");
    RemoveFileSafely((config / "autostart").string(), "clock.desktop");
    EXPECT_FALSE(fs::is_symlink(home / "dotfiles" / "clock.desktop"));
    EXPECT_TRUE(fs::exists(home / "dotfiles" / "tokivu" / "clock.ini"));
    RemoveFileSafely((config / "autostart").string(), "clock.desktop");  // none left: nothing to do
    RemoveFileSafely((base.Path() / "gone").string(), "clock.desktop");
}

// A FIFO or a hard link planted at a name the temporary file used to take
// (the saving process's id, or the id of a process that is gone, whose files a
// save swept away): the save neither blocks nor writes into it, and leaves it be.
TEST(SafeFileWrite, FilesPlantedAtTemporaryNamesAreNeverOpened) {
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a hard link");
        TempFolder base;
        const fs::path outside = base.Path() / "outside";
        fs::create_directory(outside);
        WriteFile(outside / "f", "kept\n", 0644);
        const fs::path folder = base.Path() / "tokivu";
        fs::create_directory(folder);
        WriteFile(folder / "Tokivu.ini", "[Tokivu]\n");
        const auto plant = [&](pid_t pid) {
            const fs::path name = folder / ("Tokivu.ini." + std::to_string(pid) + ".tmp");
            if (fifo && ::mkfifo(name.c_str(), 0666) != 0) throw std::runtime_error("mkfifo failed");
            if (!fifo) fs::create_hard_link(outside / "f", name);
        };
        plant(gone);

        EXPECT_EQ(RunWithin(10,
                            [&] {
                                plant(::getpid());
                                SaveSettings(folder.string(), SoundOff());
                                SaveSettings(folder.string(), SoundOff());
                            }),
                  "");

        EXPECT_FALSE(LoadSettings(folder.string()).SoundOn);
        EXPECT_EQ(Entries(folder).size(), 3u);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() == "Tokivu.ini") continue;
            EXPECT_EQ(entry.symlink_status().type(), fifo ? fs::file_type::fifo : fs::file_type::regular)
                << entry.path();
        }
        EXPECT_EQ(ReadFile(outside / "f"), "kept\n");
        EXPECT_EQ(Lstat(outside / "f").st_uid, ::geteuid());
        EXPECT_EQ(fs::hard_link_count(outside / "f"), fifo ? 1u : 3u);
    }
}

// The user whose folder root saves in owns the process saving there, and may
// stop it or leave it stuck on a folder of hers that never answers: root's
// save gives up on it and ends it rather than waiting for ever.
TEST(SafeFileWrite, RootGivesUpOnASaveTheUserHoldsUp) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root saves as another user";
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "stuck");
        TempFolder base;
        const fs::path home = base.Path() / "home";
        fs::create_directory(home);
        GiveToNobody(home);
        int saver[2];
        ASSERT_EQ(::pipe(saver), 0);
        const std::string result = RunWithin(20, [&] {
            WorkInFolder(FolderRequest{home.string(), false, ""}, [&](OpenedFolder&) {
                const pid_t self = ::getpid();
                [[maybe_unused]] ssize_t n = ::write(saver[1], &self, sizeof self);
                if (stopped) ::raise(SIGSTOP);
                for (;;) ::pause();
            });
        });
        pid_t held = 0;
        ASSERT_EQ(::read(saver[0], &held, sizeof held), static_cast<ssize_t>(sizeof held));
        ::close(saver[0]);
        ::close(saver[1]);
        EXPECT_EQ(result, "refused");
        // Ended and reaped with the save, not left behind holding root's descriptors.
        EXPECT_NE(::kill(held, 0), 0);
        if (result == "blocked") ::kill(held, SIGKILL);
    }
}

}  // namespace
}  // namespace tokivu
