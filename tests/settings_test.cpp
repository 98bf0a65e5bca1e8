/*
 * Checks how the clock reads and saves its INI settings file through LoadSettings, SaveSettings
 * and SettingsSession, each test working in a fresh folder from TempFolder. Reading turns any
 * file, however broken, into settings with defaults. Saving rewrites only the clock's own values
 * and keeps every other byte, the line end style, the permissions and any links. Refused saves
 * throw SettingsWriteError naming the file and leave the folder as it was, with no temporary file
 * behind. Tests that need a second user, a failing write or a killed save run the save in a forked
 * child and read the outcome from its exit status or a pipe.
 */
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/ini_number.h"
#include "settings/settings_file.h"
#include "settings/settings_session.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using tokivu::LoadSettings;
using tokivu::SaveSettings;
using tokivu::SettingsWriteError;
using tokivu::StoredSettings;

namespace tokivu {
// Lets gtest print a StoredSettings in failed expectations; an unset Left or Top shows as -99999
// and a missing alarm as none.
void PrintTo(const StoredSettings& s, std::ostream* os) {
    *os << "{sound " << s.SoundOn << ", color " << int{s.ColorMode} << ", hands " << s.ShowHands
        << ", readouts " << s.ShowReadouts << ", left " << s.Left.value_or(-99999) << ", top "
        << s.Top.value_or(-99999) << ", zoom " << s.Zoom << ", alarm "
        << (s.Alarm ? FormatHourMinute(*s.Alarm) : "none") << ", pack '" << s.Pack << "'}";
}
}  // namespace tokivu

namespace {

// A private folder made by mkdtemp, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tokivu-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // Gives the owner every right back first, because some tests leave the folder or file
        // without write or read, and remove_all could not empty it otherwise; errors are ignored.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    // With a trailing slash, the form passed to SaveSettings and LoadSettings throughout.
    std::string Folder() const { return path_.string() + "/"; }
    fs::path Ini() const { return path_ / "Tokivu.ini"; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Fails the test if the stream could not write, so a case never runs on a half-made file.
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names in a folder, used to show that a save left no temporary file or other stray entry beside
// Tokivu.ini.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// ana sets ShowHands and dig sets ShowReadouts; every other member keeps its default.
StoredSettings Settings(bool sound, int8_t color, bool ana, bool dig, int left, int top) {
    StoredSettings settings;
    settings.SoundOn = sound;
    settings.ColorMode = color;
    settings.ShowHands = ana;
    settings.ShowReadouts = dig;
    settings.Left = left;
    settings.Top = top;
    return settings;
}

StoredSettings Load(const TempFolder& folder) { return LoadSettings(folder.Folder()); }

// Decimal takes an optional sign and leading blanks and must fit in 32 bits. Hexadecimal, spelled
// with $ or 0x at the very start, takes no sign and wraps into the signed range, so $FFFFFFFF is
// -1 and $80000000 is INT32_MIN, while $100000000 needs 33 bits and is refused. Leading zeros
// never count toward the width: $0000000000000010 is 16.
TEST(IniInteger, ConvertsTheWholeTextOrNothing) {
    // The last three rows show the text is cut to 1023 characters before it is read: 1021 zeros
    // and 12 make 1023 and give 12; 1023 zeros and 12 lose the 12 and give 0; 1022 blanks and 12
    // keep only the 1 and give 1.
    const struct {
        std::string text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"+12", 12},
        {"-12", -12},
        {"  42", 42},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$9", 9},
        {"$ff", 255},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FFFFFFFF", -1},
        {"0xffffffff", -1},
        {"$80000000", INT32_MIN},
        {"$0000000000000010", 16},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$5", std::nullopt},
        {"$-5", std::nullopt},
        {"0x-5", std::nullopt},
        {"+0x5", std::nullopt},
        {" 0x10", std::nullopt},  // the "0x" spelling only counts at the very start
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"$1G", std::nullopt},
        {"--1", std::nullopt},
        {"1\0"s, std::nullopt},
        {std::string(1021, '0') + "12", 12},
        {std::string(1023, '0') + "12", 0},  // cut to 1023 characters
        {std::string(1022, ' ') + "12", 1},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, as some texts run past a thousand.
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\" of " + std::to_string(c.text.size()));
        EXPECT_EQ(tokivu::ParseIniInteger(c.text), c.expected);
    }
}

TEST(LoadSettings, ReadsValuesWithDefaultsAndClamping) {
    const StoredSettings defaults;
    // Copies the defaults and applies one change, so a case states only what differs from them.
    auto with = [&](auto change) {
        StoredSettings s = defaults;
        change(s);
        return s;
    };
    const struct {
        // color keeps the low byte as a signed byte: 300 gives 44, 128 gives -128, and 255 and
        // -257 both give -1, the default. sound, anaMode and outline are off only for 0, so 2, -1
        // and $10 count as on, and a word or an empty value leaves the default.
        const char* name;
        // No text means no Tokivu.ini is written at all, unlike the empty file case.
        std::optional<std::string> file;
        // A lone CR ends lines only in a file whose lines all end that way: within LF lines
        // sound=0\rcolor=4 is one value that is no number. Paired quotes are stripped and the
        // blanks inside them skipped, while unpaired ones make the value unreadable. NUL bytes do
        // not stop the reading, but color=1 followed by NUL is no number. Lines of 300000 bytes
        // are skipped without harming the lines after them.
        StoredSettings expected;
    } cases[] = {
        {"no file", std::nullopt, defaults},
        {"empty file", "", defaults},
        {"section only", "[Tokivu]\n", defaults},
        {"all keys", "[Tokivu]\nsound=0\ncolor=12\nanaMode=0\ndigMode=0\nx_=100\ny_=200\n",
         Settings(false, 12, false, false, 100, 200)},
        {"sound 2 is on", "[Tokivu]\nsound=2\n", defaults},
        {"sound -1 is on", "[Tokivu]\nsound=-1\nanaMode=$10\n", defaults},
        {"sound word is the default", "[Tokivu]\nsound=word\nanaMode=no\ndigMode=\n", defaults},
        {"outline 0 is the plain look", "[Tokivu]\noutline=0\n", with([](auto& s) { s.Outline = 0; })},
        {"outline 2 or a word keeps the edge", "[Tokivu]\noutline=2\n", defaults},
        {"color 0x9", "[Tokivu]\ncolor=0x9\n", with([](auto& s) { s.ColorMode = 9; })},
        {"color $9", "[Tokivu]\ncolor=$9\n", with([](auto& s) { s.ColorMode = 9; })},
        {"color -1", "[Tokivu]\ncolor=-1\n", defaults},
        {"color 300 keeps the low byte", "[Tokivu]\ncolor=300\n", with([](auto& s) { s.ColorMode = 44; })},
        {"color 255 is -1", "[Tokivu]\ncolor=255\n", defaults},
        {"color 128 is -128", "[Tokivu]\ncolor=128\n", with([](auto& s) { s.ColorMode = -128; })},
        {"color -257", "[Tokivu]\ncolor=-257\n", defaults},
        {"color $FFFFFFFF", "[Tokivu]\ncolor=$FFFFFFFF\n", defaults},
        {"y $FFFFFFFF", "[Tokivu]\ny_=$FFFFFFFF\n", with([](auto& s) { s.Top = -1; })},
        {"out of range decimal", "[Tokivu]\nx_=2147483648\ny_=-2147483649\n", defaults},
        // The place as the file has it: the window keeps it reachable.
        {"blanks around key and value", "[Tokivu]\n x_= -1000\n\ty_ =\t-50 \n", with([](auto& s) {
             s.Left = -1000;
             s.Top = -50;
         })},
        {"smallest int", "[Tokivu]\nx_=-2147483648\ny_=-2147483648\n", with([](auto& s) {
             s.Left = INT32_MIN;
             s.Top = INT32_MIN;
         })},
        {"upper-case names", "[TOKIVU]\nSOUND=0\nCOLOR=3\nANAMODE=0\nDIGMODE=0\nX_=100\nY_=200\n",
         Settings(false, 3, false, false, 100, 200)},
        {"blanks in the header", "  [ tokivu ]  \nsound=0\n", with([](auto& s) { s.SoundOn = false; })},
        {"other sections ignored", "sound=0\n[Other]\nsound=0\n[Tokivu]\ncolor=4\n[Next]\nx_=100\n",
         with([](auto& s) { s.ColorMode = 4; })},
        {"first key wins", "[Tokivu]\nsound=0\nSound=1\n", with([](auto& s) { s.SoundOn = false; })},
        {"first section wins", "[Tokivu]\nsound=0\n[Tokivu]\ncolor=4\n",
         with([](auto& s) { s.SoundOn = false; })},
        {"comments ignored", "[Tokivu]\n;sound=0\n  ; color=4\nsound 0\n", defaults},
        {"CRLF", "[Tokivu]\r\nsound=0\r\ncolor=4\r\n", Settings(false, 4, true, true, 5, 7)},
        {"CR alone", "; old Mac\r[Other]\rsound=1\r[Tokivu]\rsound=0\rcolor=4\rx_=300\r\ry_=200",
         Settings(false, 4, true, true, 300, 200)},
        {"CR alone within LF lines is no line end", "[Tokivu]\nsound=0\rcolor=4\n", defaults},
        {"values in quotes", "[Tokivu]\nsound=\"0\"\ncolor='4'\nx_ = \"300\" \ny_=\"  200\"\n",
         Settings(false, 4, true, true, 300, 200)},
        {"quotes that do not pair", "[Tokivu]\nsound=\"0\ncolor='4\"\nx_=\"\"\ny_=\"\n", defaults},
        {"no line end at the end", "[Tokivu]\nx_=100", with([](auto& s) { s.Left = 100; })},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[Tokivu]\nsound=0\n",
         with([](auto& s) { s.SoundOn = false; })},
        {"header without ]", "[Tokivu\nsound=0\n", defaults},
        {"binary around", "\x01\xff\0garbage\0\n[Tokivu]\nsound=0\ncolor=1\0\n"s,
         with([](auto& s) { s.SoundOn = false; })},
        {"long value cut", "[Tokivu]\nx_=" + std::string(1030, '0') + "123\n",
         with([](auto& s) { s.Left = 0; })},
        {"an alarm", "[Tokivu]\nalarm=07:30\n", with([](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 30};
         })},
        {"an alarm with a one-digit hour", "[Tokivu]\nalarm = 7:05\n", with([](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 5};
         })},
        {"no such time is no alarm", "[Tokivu]\nalarm=24:00\n", defaults},
        {"a bare number is no alarm", "[Tokivu]\nalarm=730\n", defaults},
        {"a repeating alarm due on a day", "[Tokivu]\nalarm=07:30\nalarmDue=2026-12-18\nalarmDays=Mon,Fri\n",
         with([](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 30};
             s.AlarmDue = tokivu::CalendarDay{20805};
             s.AlarmRepeats = tokivu::AlarmDays{0x11};
         })},
        {"no such day, no such days", "[Tokivu]\nalarmDue=2026-02-30\nalarmDays=mon;fri\n", defaults},
        {"snooze and chime", "[Tokivu]\nsnooze=1\nchime=1\n", with([](auto& s) {
             s.SnoozeMinutes = 1;
             s.Chime = true;
         })},
        {"snooze beyond an hour is the default", "[Tokivu]\nsnooze=61\n", defaults},
        {"long lines", std::string(300000, 'x') + "\n[Tokivu]\n" + std::string(300000, '=') + "\ny_=9\n",
         with([](auto& s) { s.Top = 9; })},
    };
    // Each case reads in a fresh folder, so no file from an earlier case leaks into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.file) WriteFile(folder.Ini(), *c.file);
        EXPECT_EQ(Load(folder), c.expected);
    }
}

// A new file gets the six keys in a fixed order with LF line ends. Saving the defaults writes all
// six again, and outline appears only when it is 0.
TEST(SaveSettings, WritesANewFileExactly) {
    TempFolder folder;
    const StoredSettings saved = Settings(false, 12, false, true, -20, 300);
    SaveSettings(folder.Folder(), saved);
    EXPECT_EQ(ReadFile(folder.Ini()), "[Tokivu]\nsound=0\ncolor=12\nanaMode=0\ndigMode=1\nx_=-20\ny_=300\n");
    EXPECT_EQ(Load(folder), saved);
    // Only Tokivu.ini remains: the save left no temporary file in the folder.
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});

    SaveSettings(folder.Folder(), StoredSettings{});
    EXPECT_EQ(ReadFile(folder.Ini()), "[Tokivu]\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n");

    // The plain look is written where the edge, the default, is not.
    StoredSettings plain;
    plain.Outline = 0;
    SaveSettings(folder.Folder(), plain);
    EXPECT_EQ(ReadFile(folder.Ini()),
              "[Tokivu]\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\noutline=0\n");
    EXPECT_EQ(Load(folder), plain);
}

TEST(SaveSettings, AWindowPlaceThePlatformDoesNotTellKeepsTheFilesOwn) {
    TempFolder folder;
    WriteFile(folder.Ini(), "[Tokivu]\nx_=300\ny_=200\n");
    StoredSettings unplaced = Settings(false, -1, true, true, 0, 0);
    unplaced.Left = unplaced.Top = std::nullopt;
    // Left and Top without a value keep the file's x_ and y_ lines untouched, and the four keys
    // the file lacks go after the last key of the section.
    SaveSettings(folder.Folder(), unplaced);
    EXPECT_EQ(ReadFile(folder.Ini()), "[Tokivu]\nx_=300\ny_=200\nsound=0\ncolor=-1\nanaMode=1\ndigMode=1\n");
}

// Each key of the table over a file that holds it twice (as another tool may
// write it) and in another section: a value is written where the first line
// was and read back; a member without one leaves the file's lines as they
// are, or removes every line of its key (a second would be read in the
// first's place), as the key says.
TEST(SaveSettings, EachKeyWithoutAValueKeepsOrRemovesTheFilesLines) {
    // IsAValue rows have no unset state and no Clear; KeepsTheFiles leaves the file's lines of the
    // key alone; RemovesTheKey deletes every line of the key in the clock's section.
    enum class Unset { IsAValue, KeepsTheFiles, RemovesTheKey };
    const struct {
        std::string_view Key;
        std::function<void(StoredSettings&)> Set, Clear;
        const char* Line;  // what Set writes
        Unset WhenUnset;
    } cases[] = {
        {"sound", [](auto& s) { s.SoundOn = false; }, nullptr, "sound=0", Unset::IsAValue},
        {"color", [](auto& s) { s.ColorMode = 3; }, nullptr, "color=3", Unset::IsAValue},
        {"anaMode", [](auto& s) { s.ShowHands = false; }, nullptr, "anaMode=0", Unset::IsAValue},
        {"digMode", [](auto& s) { s.ShowReadouts = false; }, nullptr, "digMode=0", Unset::IsAValue},
        // The edge, the default, is no value: a file never edited keeps its lines.
        {"outline", [](auto& s) { s.Outline = 0; }, [](auto& s) { s.Outline = 1; }, "outline=0",
         Unset::KeepsTheFiles},
        // A place the platform does not tell.
        {"x_", [](auto& s) { s.Left = 300; }, [](auto& s) { s.Left.reset(); }, "x_=300",
         Unset::KeepsTheFiles},
        {"y_", [](auto& s) { s.Top = -20; }, [](auto& s) { s.Top.reset(); }, "y_=-20", Unset::KeepsTheFiles},
        {"zoom", [](auto& s) { s.Zoom = 3; }, [](auto& s) { s.Zoom = 0; }, "zoom=3", Unset::KeepsTheFiles},
        // Set by hand only: the clock writes back what it read.
        {"allDesktops", [](auto& s) { s.AllDesktops = 0; }, [](auto& s) { s.AllDesktops.reset(); },
         "allDesktops=0", Unset::KeepsTheFiles},
        {"alarm",
         [](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 30};
         },
         [](auto& s) { s.Alarm.reset(); }, "alarm=07:30", Unset::RemovesTheKey},
        // The alarm's day and days are written beside it only.
        {"alarmDue",
         [](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 30};
             s.AlarmDue = tokivu::CalendarDay{20805};
         },
         [](auto& s) { s.AlarmDue.reset(); }, "alarmDue=2026-12-18", Unset::RemovesTheKey},
        {"alarmDays",
         [](auto& s) {
             s.Alarm = tokivu::HourMinute{7, 30};
             s.AlarmRepeats = tokivu::AlarmDays{tokivu::AlarmDays::Weekdays};
         },
         [](auto& s) { s.AlarmRepeats = {}; }, "alarmDays=weekdays", Unset::RemovesTheKey},
        {"snooze", [](auto& s) { s.SnoozeMinutes = 5; }, [](auto& s) { s.SnoozeMinutes = 0; }, "snooze=5",
         Unset::KeepsTheFiles},
        {"chime", [](auto& s) { s.Chime = true; }, [](auto& s) { s.Chime = false; }, "chime=1",
         Unset::RemovesTheKey},
        // Kept as the file has it: whoever uses it checks it.
        {"pack", [](auto& s) { s.Pack = "../whatever a file says"; }, [](auto& s) { s.Pack.clear(); },
         "pack=../whatever a file says", Unset::RemovesTheKey},
    };
    // Every entry of tokivu::SettingKeys must have a row here, so a key added to that table
    // without one fails this test.
    for (const tokivu::SettingKey& key : tokivu::SettingKeys)
        EXPECT_TRUE(
            std::any_of(std::begin(cases), std::end(cases), [&](const auto& c) { return c.Key == key.Name; }))
            << key.Name << " has no row here";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key));
        // The key's second line is in upper case, because names match regardless of case and both
        // lines must count as the same key.
        std::string upper(c.Key);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The file uses CRLF, puts a comment between the key's two lines, and ends with another
        // section holding the key, which no save may touch.
        const std::string key(c.Key), mine = key + "=x1\r\n; mine\r\n" + upper + "=x2\r\n",
                                      other = "[Other]\r\n" + key + "=1\r\n";
        TempFolder folder;
        WriteFile(folder.Ini(), "[Tokivu]\r\n" + mine + other);
        StoredSettings s;
        // Rows with a Clear first save the unset member over the file; IsAValue rows go straight
        // to Set.
        if (c.Clear) {
            c.Clear(s);
            SaveSettings(folder.Folder(), s);
            const std::string text = ReadFile(folder.Ini());
            // kept means the clock's section still starts with both key lines and the comment,
            // byte for byte; removed means both key lines are gone while the comment stays.
            const bool kept = text.find("[Tokivu]\r\n" + mine) == 0;
            const bool removed = text.find(key + "=x1") == std::string::npos &&
                                 text.find(upper + "=x2") == std::string::npos &&
                                 text.find("; mine\r\n") != std::string::npos;
            EXPECT_EQ(kept, c.WhenUnset == Unset::KeepsTheFiles) << text;
            EXPECT_EQ(removed, c.WhenUnset == Unset::RemovesTheKey) << text;
            EXPECT_TRUE(text.ends_with(other)) << text;
        }
        // Set runs on the same settings, so after a Clear the file is saved a second time; the
        // written line must sit between CRLF ends, in the file's own line end style.
        c.Set(s);
        SaveSettings(folder.Folder(), s);
        const std::string text = ReadFile(folder.Ini());
        EXPECT_NE(text.find(std::string("\r\n") + c.Line + "\r\n"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(other)) << text;
        // The whole settings must read back equal, not only this key.
        EXPECT_EQ(LoadSettings(folder.Folder()), s);
    }
}

// The clock never changes it: a file without it stays without it, and what
// a file says (any number but 0 is on) comes back as it was.
TEST(SaveSettings, AllDesktopsIsReadAndWrittenBackOnlyAsTheFileHasIt) {
    // Read is what LoadSettings gives: 7 and no read as no value, yet their lines still go back as
    // written, since an unset AllDesktops keeps the file's lines.
    const struct {
        const char* Line;
        std::optional<int> Read;
        bool OnEveryWorkspace;
    } cases[] = {{"", std::nullopt, true},
                 {"allDesktops=0\n", 0, false},
                 {"allDesktops=1\n", 1, true},
                 {"allDesktops=7\n", std::nullopt, true},
                 {"allDesktops=no\n", std::nullopt, true}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string text = "[Tokivu]\n"s + c.Line + "sound=0\n";
        WriteFile(folder.Ini(), text);
        StoredSettings s = LoadSettings(folder.Folder());
        EXPECT_EQ(s.AllDesktops, c.Read) << c.Line;
        // An unset value counts as 1 here, so only a 0 read from the file turns every workspace
        // off.
        EXPECT_EQ(s.AllDesktops.value_or(1) != 0, c.OnEveryWorkspace) << c.Line;
        s.SoundOn = true;
        SaveSettings(folder.Folder(), s);
        const std::string saved = ReadFile(folder.Ini());
        // Index 9 is just past the nine bytes of the header line: the line keeps its place ahead
        // of sound= though sound changed, and a file without the line gets none.
        EXPECT_EQ(saved.find("allDesktops"), std::string(c.Line).empty() ? std::string::npos : 9) << saved;
        if (*c.Line) {
            EXPECT_EQ(saved.substr(9, std::strlen(c.Line)), c.Line);
        }
    }
}

// Keep compares with what the session last read or saved and returns a message only for the first
// failure in this sequence.
TEST(SettingsSession, SavesOnlyWhatChangedAndReportsAFailureOnce) {
    TempFolder folder;
    WriteFile(folder.Ini(), "[Tokivu]\nsound=0\n");
    tokivu::SettingsSession session(folder.Folder());
    StoredSettings now = session.Load();
    EXPECT_FALSE(now.SoundOn);

    // Nothing changed: the file is not touched (here: not made again).
    fs::remove(folder.Ini());
    // The file was removed just before, so its absence afterwards shows Keep wrote nothing for
    // unchanged settings.
    EXPECT_EQ(session.Keep(now), std::nullopt);
    EXPECT_FALSE(fs::exists(folder.Ini()));
    // One change writes every value, as the full load shows.
    now.ShowHands = false;
    EXPECT_EQ(session.Keep(now), std::nullopt);
    EXPECT_EQ(LoadSettings(folder.Folder()), now);

    // A folder in the file's place: the first failure is told, later ones not,
    // and the same settings are not tried again at every event.
    fs::remove(folder.Ini());
    // A folder in the file's place makes every write fail until it is removed.
    fs::create_directory(folder.Ini());
    now.ShowReadouts = false;
    const std::optional<std::string> failure = session.Keep(now);
    ASSERT_TRUE(failure);
    // The message names the path of the settings file.
    EXPECT_NE(failure->find(tokivu::SettingsFilePath(folder.Folder())), std::string::npos) << *failure;
    now.ColorMode = 3;
    // A further change while the fault lasts returns no message.
    EXPECT_EQ(session.Keep(now), std::nullopt);
    // Once the file can be written again, the next change saves everything.
    fs::remove(folder.Ini());
    // With the folder gone and the settings the same as those that failed, Keep still writes
    // nothing: no file appears.
    EXPECT_EQ(session.Keep(now), std::nullopt);
    EXPECT_FALSE(fs::exists(folder.Ini()));
    now.ColorMode = 4;
    // A new change then writes every value, including the ShowReadouts and ColorMode changes that
    // failed earlier.
    EXPECT_EQ(session.Keep(now), std::nullopt);
    EXPECT_EQ(LoadSettings(folder.Folder()), now);
    // The end saves whatever changed.
    fs::remove(folder.Ini());
    // With the file removed, the load below would give the defaults unless SaveAtEnd writes, and
    // now differs from them in sound, so the check shows a write.
    session.SaveAtEnd(now);
    EXPECT_EQ(LoadSettings(folder.Folder()), now);
}

// Each case starts from a file of mode 0640 and must keep that mode, every byte outside the
// clock's values, and a folder holding only Tokivu.ini.
TEST(SaveSettings, ChangesOnlyTheValuesInAnExistingFile) {
    const StoredSettings saved = Settings(false, -1, true, false, -149, 728);
    const struct {
        // In the first case [tokivu] matches regardless of case; SOUND keeps its leading blanks
        // and the blanks around = but loses those after the old value, and the missing keys go
        // after Color=, ahead of the blank line and the next section's comment.
        const char* name;
        // Of duplicates only the first x_ is replaced, x_=2 stays, the empty y_= takes a value,
        // and the second [TOKIVU] section is left as it is; with no key line in the section, new
        // keys go straight after the header, ahead of ;sound=1.
        std::string before;
        // In the CR-only file the last line x_=3 had no line end: it is replaced, and the appended
        // keys follow with CR ends, the last one included; color= '7' keeps the blank after = and
        // loses the quotes; sound= followed by a NUL byte is replaced like any value.
        std::string after;
    } cases[] = {
        {"keys replaced in place, missing ones appended after the last key, CRLF kept",
         "; my settings\r\n[Other]\r\nsound=9\r\n\r\n[tokivu]\r\n  SOUND = 1  \r\njunk "
         "line\r\nColor=7\r\n\r\n"
         "; about Third\r\n[Third]\r\nk=v",
         "; my settings\r\n[Other]\r\nsound=9\r\n\r\n[tokivu]\r\n  SOUND = 0\r\njunk line\r\nColor=-1\r\n"
         "anaMode=1\r\ndigMode=0\r\nx_=-149\r\ny_=728\r\n\r\n; about Third\r\n[Third]\r\nk=v"},
        {"section appended to a file without a final line end", "[Other]\nk=v",
         "[Other]\nk=v\n[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=0\nx_=-149\ny_=728\n"},
        {"keys after a bare header at the end", "[Tokivu]",
         "[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=0\nx_=-149\ny_=728\n"},
        {"only the first of duplicate keys and sections", "[Tokivu]\nx_=1\nx_=2\ny_=\n[TOKIVU]\nsound=1\n",
         "[Tokivu]\nx_=-149\nx_=2\ny_=728\nsound=0\ncolor=-1\nanaMode=1\ndigMode=0\n[TOKIVU]\nsound=1\n"},
        {"commented keys stay comments", "[Tokivu]\n;sound=1\n",
         "[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=0\nx_=-149\ny_=728\n;sound=1\n"},
        {"UTF-8 byte order mark kept", "\xEF\xBB\xBF[Tokivu]\r\nsound=1\r\ncolor=-1\r\nanaMode=1\r\n",
         "\xEF\xBB\xBF[Tokivu]\r\nsound=0\r\ncolor=-1\r\nanaMode=1\r\ndigMode=0\r\nx_=-149\r\ny_=728\r\n"},
        {"CR-only line ends kept, new lines end the same way",
         "; old Mac\r[Other]\rk=v\r[Tokivu]\rsound=1\rx_=3",
         "; old Mac\r[Other]\rk=v\r[Tokivu]\rsound=0\rx_=-149\rcolor=-1\ranaMode=1\rdigMode=0\ry_=728\r"},
        {"quoted values replaced", "[Tokivu]\nsound=\"1\"\ncolor= '7'\n",
         "[Tokivu]\nsound=0\ncolor= -1\nanaMode=1\ndigMode=0\nx_=-149\ny_=728\n"},
        {"binary bytes kept", "\0\xff\n[Tokivu]\nsound=\0\n"s,
         "\0\xff\n[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=0\nx_=-149\ny_=728\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder.Ini(), c.before);
        // 0640, so the comparison below shows the save kept the file's permission bits.
        fs::permissions(folder.Ini(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        SaveSettings(folder.Folder(), saved);
        EXPECT_EQ(ReadFile(folder.Ini()), c.after);
        EXPECT_EQ(Load(folder), saved);
        EXPECT_EQ(fs::status(folder.Ini()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
    }
}

// Files over SettingsFileLimit, or starting with the UTF-16 little-endian byte order mark FF FE,
// load as defaults and are refused with the reason in the message.
TEST(SaveSettings, FilesTheClockDoesNotReadGiveDefaultsAndAreKeptAsTheyAre) {
    std::string utf16 = "\xFF\xFE"s;
    // Builds the UTF-16 text by following each byte with a zero byte; iterating a std::string
    // yields no terminating NUL.
    for (const char c : "[Tokivu]\r\nsound=0\r\n"s) utf16 += {c, '\0'};
    const struct {
        const char* name;
        std::string text;
        std::uintmax_t size;
        const char* reason;
    } cases[] = {
        // Sparse, so 100 MB cost no disk.
        {"100 MB", "[Tokivu]\nsound=0\n", 100'000'000, "larger than 1 MiB"},
        {"just over the limit", "[Tokivu]\nsound=0\n", tokivu::SettingsFileLimit + 1, "larger than 1 MiB"},
        {"UTF-16", utf16, utf16.size(), "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder.Ini(), c.text);
        // Extends the file with zeros to the case's size; the UTF-16 row keeps its size.
        fs::resize_file(folder.Ini(), c.size);
        EXPECT_EQ(Load(folder), StoredSettings{});
        // Only SettingsWriteError is caught, so any other exception fails the test.
        try {
            SaveSettings(folder.Folder(), Settings(true, 3, true, true, 5, 7));
            ADD_FAILURE() << "the save went through";
        } catch (const SettingsWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // The same size and text (the rest is the sparse file's zeros).
        EXPECT_EQ(fs::file_size(folder.Ini()), c.size);
        std::ifstream in(folder.Ini(), std::ios::binary);
        std::string head(c.text.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.text);
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
    }
}

// A file near the limit with lines of the user's: every save keeps them, and
// whatever a save writes, the next start reads. A save that would cross the
// limit keeps the old file, which still reads as it did.
TEST(SaveSettings, NearTheLimitASaveKeepsTheUsersLinesAndNeverWritesWhatCannotBeRead) {
    // Exactly the text a save of these values writes, so everything after it is the user's.
    const std::string clockLines = "[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n";
    std::string before = clockLines + "[Notes]\n";
    // Note lines fill the file to within 64 bytes of the limit; the comment line then adds 1 +
    // (limit - 12 - size - 2) + 1 bytes, bringing the total to exactly limit - 12.
    while (before.size() < tokivu::SettingsFileLimit - 64)
        before += "note" + std::to_string(before.size()) + "=keep\n";
    // 12 bytes left under the limit.
    before += ";" + std::string(tokivu::SettingsFileLimit - 12 - before.size() - 2, '-') + "\n";
    // Everything after the clock's section; each save must leave it as the file's tail.
    const std::string notes = before.substr(clockLines.size());

    TempFolder folder;
    WriteFile(folder.Ini(), before);
    ASSERT_FALSE(Load(folder).SoundOn);

    // Fits: the zoom line is 7 bytes.
    StoredSettings zoomed = Load(folder);
    // zoom=2 and its line end take 7 of the 12 bytes, leaving 5.
    zoomed.Zoom = 2;
    SaveSettings(folder.Folder(), zoomed);
    const std::string saved = ReadFile(folder.Ini());
    EXPECT_LE(saved.size(), tokivu::SettingsFileLimit);
    EXPECT_TRUE(saved.ends_with(notes));
    EXPECT_EQ(Load(folder), zoomed);

    // Would not fit: a position of many digits.
    StoredSettings far = zoomed;
    // x_=5 becomes x_=-1000000 and y_=7 becomes y_=-1000000, 7 more bytes each; 14 exceed the 5
    // left, so the save is refused and the file stays as the zoom save left it.
    far.Left = -1000000;
    far.Top = -1000000;
    EXPECT_THROW(SaveSettings(folder.Folder(), far), SettingsWriteError);
    // Compared with == inside EXPECT_TRUE, so a failure does not print two texts of about a
    // mebibyte.
    EXPECT_TRUE(ReadFile(folder.Ini()) == saved);
    EXPECT_EQ(Load(folder), zoomed);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});

    {
        SCOPED_TRACE("at the limit it is still read");
        TempFolder atLimit;
        // 17 bytes of header and key, then newlines up to exactly SettingsFileLimit: a file of the
        // limit's size is still read.
        WriteFile(atLimit.Ini(), "[Tokivu]\nsound=0\n" + std::string(tokivu::SettingsFileLimit - 17, '\n'));
        ASSERT_EQ(fs::file_size(atLimit.Ini()), tokivu::SettingsFileLimit);
        EXPECT_FALSE(Load(atLimit).SoundOn);
    }
}

// Each case links Tokivu.ini, directly or through a chain, to real/clock.ini; the save writes the
// target, making it when missing, and every link stays a link.
TEST(SaveSettings, ALinkStaysALinkAndItsTargetIsWritten) {
    const StoredSettings saved = Settings(false, -1, true, true, 5, 7);
    const std::string savedText = "[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n";
    const struct {
        const char* name;
        // A link text starting with @ is made absolute by putting the temporary folder's path in
        // place of the @.
        std::vector<std::pair<std::string, std::string>> links;  // name in the folder -> link text
        std::optional<std::string> before;                       // of real/clock.ini
    } cases[] = {
        {"to a file", {{"Tokivu.ini", "real/clock.ini"}}, "; mine\n[Tokivu]\nsound=1\n"},
        {"to a file that does not exist yet", {{"Tokivu.ini", "real/clock.ini"}}, std::nullopt},
        {"absolute, dangling", {{"Tokivu.ini", "@/real/clock.ini"}}, std::nullopt},
        {"through a chain of links, dangling",
         {{"Tokivu.ini", "chain"}, {"chain", "real/clock.ini"}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directory(folder.Path() / "real");
        const fs::path real = folder.Path() / "real" / "clock.ini";
        if (c.before) WriteFile(real, *c.before);
        for (const auto& [name, to] : c.links) {
            fs::create_symlink(to.starts_with('@') ? folder.Path().string() + to.substr(1) : to,
                               folder.Path() / name);
        }
        SaveSettings(folder.Folder(), saved);
        for (const auto& link : c.links)
            EXPECT_TRUE(fs::is_symlink(folder.Path() / link.first)) << link.first;
        // An existing target keeps its comment line and gets the values in place; a new one gets
        // the plain text of a new file.
        EXPECT_EQ(
            ReadFile(real),
            c.before ? "; mine\n[Tokivu]\nsound=0\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n" : savedText);
        EXPECT_EQ(Load(folder), saved);
        // The target's folder holds only clock.ini, so no temporary file was left beside the
        // target.
        EXPECT_EQ(Entries(folder.Path() / "real"), std::set<std::string>{"clock.ini"});
    }
}

// Root passes the permission bits, so the tests relying on them skip there.
bool PermissionBitsStopUs(const fs::path& path) { return access(path.c_str(), W_OK) != 0; }

// Each refusal message must hold the fixed opening text, the settings file's path and the reason;
// the default empty reason is found at position 0, so then only the other two parts are checked.
void ExpectRefusal(const std::string& folder, const std::string& reason = "") {
    try {
        SaveSettings(folder, Settings(false, 1, false, false, 1, 1));
        ADD_FAILURE() << "the save was not refused";
    } catch (const SettingsWriteError& e) {
        EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(tokivu::SettingsFilePath(folder)), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("Cannot write the settings file"), std::string::npos)
            << e.what();
    }
}

TEST(SaveSettings, RefusalsThrowAndLeaveEverythingAsItWas) {
    {
        SCOPED_TRACE("a folder named Tokivu.ini");
        TempFolder folder;
        fs::create_directory(folder.Ini());
        WriteFile(folder.Ini() / "inside", "kept");
        // The reasons here are the C library's texts for the error of the failing call, after a
        // colon.
        ExpectRefusal(folder.Folder(), ": Is a directory");
        EXPECT_EQ(ReadFile(folder.Ini() / "inside"), "kept");
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
        EXPECT_EQ(Load(folder), StoredSettings{});
    }
    {
        SCOPED_TRACE("a missing folder");
        TempFolder folder;
        // Nothing is made for a folder that does not exist: the parent stays empty.
        ExpectRefusal((folder.Path() / "gone").string() + "/");
        EXPECT_TRUE(Entries(folder.Path()).empty());
    }
    {
        SCOPED_TRACE("a file in place of the folder");
        TempFolder folder;
        WriteFile(folder.Path() / "file", "kept");
        ExpectRefusal((folder.Path() / "file").string() + "/");
        EXPECT_EQ(ReadFile(folder.Path() / "file"), "kept");
    }
    {
        SCOPED_TRACE("a link to a missing folder");
        TempFolder folder;
        // The link points into a missing folder, so the target cannot be made; the link must
        // survive and not be replaced by a new file.
        fs::create_symlink("gone/clock.ini", folder.Ini());
        ExpectRefusal(folder.Folder(), ": No such file or directory");
        EXPECT_TRUE(fs::is_symlink(folder.Ini()));
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
    }
    {
        SCOPED_TRACE("links in a loop");
        TempFolder folder;
        // Two links naming each other: loading falls back to the defaults, and saving reports the
        // too-many-links error.
        fs::create_symlink("other", folder.Ini());
        fs::create_symlink("Tokivu.ini", folder.Path() / "other");
        EXPECT_EQ(Load(folder), StoredSettings{});
        ExpectRefusal(folder.Folder(), ": Too many levels of symbolic links");
        EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"Tokivu.ini", "other"}));
    }
}

// Binds a Unix socket at path; the descriptor is left open for the test's life.
void MakeSocket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path together with its terminating NUL before strcpy copies it.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// The kind is named after following a link: the /dev/null row's Tokivu.ini is a link, yet it is
// reported as a character device.
TEST(SaveSettings, ANonRegularFileIsNamedForWhatItIs) {
    const struct {
        const char* name;
        void (*make)(const fs::path& ini);
        const char* reason;
    } cases[] = {
        {"FIFO", [](const fs::path& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); },
         ": it is not a regular file (a FIFO)"},
        {"link to a device", [](const fs::path& ini) { fs::create_symlink("/dev/null", ini); },
         ": it is not a regular file (a character device)"},
        {"socket", MakeSocket, ": it is not a regular file (a socket)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.Ini());
        // Taken without following links, to show afterwards that the entry was neither replaced
        // nor changed.
        const auto type = fs::symlink_status(folder.Ini()).type();
        // Neither blocks the start nor gets replaced.
        EXPECT_EQ(Load(folder), StoredSettings{});
        ExpectRefusal(folder.Folder(), c.reason);
        EXPECT_EQ(fs::symlink_status(folder.Ini()).type(), type);
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
    }
}

// A child with RLIMIT_FSIZE at 30 bytes saves the defaults, whose text is longer than 30 bytes, so
// the write fails partway; the old file is 17 bytes and untouched by the limit.
TEST(SaveSettings, AFailedWriteKeepsTheOldFile) {
    // A file size limit makes the write fail halfway, like a full disk, even for root.
    TempFolder folder;
    const std::string old = "[Tokivu]\nsound=0\n";
    WriteFile(folder.Ini(), old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{30, 30};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveSettings(folder.Folder(), StoredSettings{});
        } catch (const SettingsWriteError& e) {
            const bool named = std::string(e.what()).find(folder.Ini().string()) != std::string::npos;
            // Exit 0 only when the refusal names the file's path.
            _exit(named ? 0 : 2);
        } catch (...) {
            _exit(3);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: message without the file, 3: other exception";
    // The old file survives whole and no partial or temporary file remains.
    EXPECT_EQ(ReadFile(folder.Ini()), old);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
}

TEST(SaveSettings, ReadOnlyFolderOrFileIsRefused) {
    const std::string old = "[Tokivu]\nsound=0\n; mine\n";
    for (const bool lockFolder : {true, false}) {
        // A writable file in a read-only folder is rewritten in place (below).
        SCOPED_TRACE(lockFolder ? "read-only folder and file" : "read-only file");
        TempFolder folder;
        WriteFile(folder.Ini(), old);
        // Read-only file; in the first round the folder also loses write but keeps search, so the
        // file can still be reached.
        fs::permissions(folder.Ini(), fs::perms::owner_read);
        if (lockFolder) fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        // Probes the folder in the first round and the file in the second, the thing whose bits
        // should stop the save.
        if (!PermissionBitsStopUs(lockFolder ? folder.Path() : folder.Ini())) {
            // The refusals above that stop root too cover this case.
            GTEST_SKIP() << "running as a user the permission bits do not stop";
        }
        ExpectRefusal(folder.Folder());
        // Gives the folder its rights back so it can be listed and removed later.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        EXPECT_EQ(ReadFile(folder.Ini()), old);
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
    }
}

// The save as another user, in a child process: "" when it succeeded, else
// the error's text.
std::string SaveAs(uid_t uid, gid_t gid, const std::string& folder, const StoredSettings& settings) {
    // The pipe carries the child's result text back; each side closes the end it does not use, so
    // the parent's read loop ends once the child exits.
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(out[0]);
        std::string result;
        // Switches user only when uid differs from ours; groups are dropped and the group set
        // before setuid, since afterwards the process could no longer change them.
        if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            result = "cannot become the user";
        } else {
            try {
                SaveSettings(folder, settings);
            } catch (const std::exception& e) {
                result = e.what();
                if (result.empty()) result = "an empty error";
            }
        }
        // The child exits 1 when the text could not be written whole, so the parent never takes a
        // cut text for the result.
        const ssize_t put = write(out[1], result.data(), result.size());
        _exit(put == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string result;
    char chunk[256];
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that died or exited non-zero gives a fixed failure text, never an empty string that
    // would read as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the saving process failed";
    return result;
}

TEST(SaveSettings, AWritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
    // As root, whom permission bits do not stop, the save runs as nobody in
    // folders and files of root's; otherwise as ourselves in our own.
    const bool root = geteuid() == 0;
    const uid_t saver = root ? 65534 : geteuid();
    const gid_t saverGroup = root ? 65534 : getegid();
    // Longer than the new text, so that its tail must go.
    const std::string before =
        "[Tokivu]\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=-2147483648\ny_=-2147483648\n[Other]\nk=v\n";
    // x_ and y_ at INT32_MIN take 11 characters each against 3 here, and color -1 one more than 3,
    // so the file shrinks by 17 bytes and its tail must be cut.
    const std::string after =
        "[Tokivu]\nsound=0\ncolor=3\nanaMode=1\ndigMode=0\nx_=100\ny_=200\n[Other]\nk=v\n";
    const StoredSettings saved = Settings(false, 3, true, false, 100, 200);
    const struct {
        const char* name;
        mode_t folderMode;
        std::optional<mode_t> fileMode;  // none: no file
        bool saversFile;                 // else another user's (root's)
        // written: the save must succeed in place; otherwise it must fail with Permission denied
        // and leave the old text.
        bool written;
    } cases[] = {
        {"the user's own file", 0555, 0644, true, true},
        {"a file open to all", 0555, 0666, false, true},
        // Sticky: the temporary file is made, but only the owner may replace the file.
        {"another user's file open to all in a shared folder", 01777, 0666, false, true},
        {"a read-only file", 0555, 0444, true, false},
        {"another user's file", 0555, 0644, false, false},
        {"no file", 0555, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.saversFile && !root) continue;  // without root there is no second user to own the file
        TempFolder top;
        // 0711, so the second user may pass through to shared without listing the top folder.
        fs::permissions(top.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const fs::path shared = top.Path() / "shared";
        fs::create_directory(shared);
        const fs::path ini = shared / "Tokivu.ini";
        if (c.fileMode) {
            WriteFile(ini, before);
            ASSERT_EQ(chmod(ini.c_str(), *c.fileMode), 0);
            if (c.saversFile) {
                // In the saver's rows the file goes to the saving user; in the others it stays
                // root's.
                ASSERT_EQ(chown(ini.c_str(), saver, saverGroup), 0);
            }
        }
        // The folder's mode is set last, since 0555 would stop the file from being made.
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        struct stat old {};
        // The result is unchecked: with no file, old stays zeroed and is never compared.
        stat(ini.c_str(), &old);

        const std::string error = SaveAs(saver, saverGroup, shared.string() + "/", saved);

        // Gives the folder write back so it can be listed and the TempFolder removed.
        chmod(shared.c_str(), 0755);
        EXPECT_EQ(Entries(shared),
                  c.fileMode ? std::set<std::string>{"Tokivu.ini"} : std::set<std::string>{});
        if (!c.fileMode) {
            EXPECT_NE(error.find(": Permission denied"), std::string::npos) << error;
            continue;
        }
        struct stat now {};
        ASSERT_EQ(stat(ini.c_str(), &now), 0);
        // Same inode, owner and mode: the file was rewritten in place, not replaced by a new file
        // renamed over it.
        EXPECT_EQ(now.st_ino, old.st_ino);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_mode, old.st_mode);
        if (c.written) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadFile(ini), after);
        } else {
            EXPECT_NE(error.find("Cannot write the settings file " + ini.string() + ": Permission denied"),
                      std::string::npos)
                << error;
            EXPECT_EQ(ReadFile(ini), before);
        }
    }
}

TEST(SaveSettings, UnreadableFileGivesDefaultsAndIsNotOverwritten) {
    TempFolder folder;
    WriteFile(folder.Ini(), "[Tokivu]\nsound=0\n");
    // No rights at all; root still reads it, so the test skips there.
    fs::permissions(folder.Ini(), fs::perms::none);
    if (access(folder.Ini().c_str(), R_OK) == 0)
        GTEST_SKIP() << "running as a user the permission bits do not stop";
    EXPECT_EQ(Load(folder), StoredSettings{});
    ExpectRefusal(folder.Folder());
    // Read back the file so its unchanged text can be checked.
    fs::permissions(folder.Ini(), fs::perms::owner_read);
    EXPECT_EQ(ReadFile(folder.Ini()), "[Tokivu]\nsound=0\n");
}

TEST(SaveSettings, KilledSaveLeavesOneCompleteFile) {
    TempFolder folder;
    const StoredSettings first = Settings(true, -1, true, true, 5, 7);
    const StoredSettings second = Settings(false, 44, false, false, -100, 500);
    const std::string header = "; kept\n[Tokivu]\n";
    // Only a comment and the header, which the first save fills with keys, so the two saved texts
    // differ in values only.
    WriteFile(folder.Ini(), header);
    SaveSettings(folder.Folder(), first);
    const std::string firstText = ReadFile(folder.Ini());
    SaveSettings(folder.Folder(), second);
    const std::string secondText = ReadFile(folder.Ini());
    ASSERT_NE(firstText, secondText);

    // Forty rounds, each killing with SIGKILL, which no handler can catch, a child that alternates
    // the two saves, at a different moment.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (;;) {
                    SaveSettings(folder.Folder(), first);
                    SaveSettings(folder.Folder(), second);
                }
            } catch (...) {
                _exit(1);
            }
        }
        // Different moments in the save cycle, from before the first save on.
        usleep(static_cast<useconds_t>((round * 337) % 5000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child ends by itself only if a save throws; it must still be running when killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        const std::string text = ReadFile(folder.Ini());
        // Whatever moment the kill hit, the file holds one of the two whole texts, never a mix or
        // a cut one.
        EXPECT_TRUE(text == firstText || text == secondText) << text;
        const StoredSettings loaded = Load(folder);
        EXPECT_TRUE(loaded == first || loaded == second);
    }
    // The next save sweeps the killed saves' temporary files away.
    SaveSettings(folder.Folder(), first);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"Tokivu.ini"});
}

}  // namespace
