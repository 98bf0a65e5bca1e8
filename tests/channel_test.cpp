#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <stdexcept>

#include "app/raise_command.h"
#include "channel/channel_commands.h"
#include "channel/channel_message.h"
#include "channel/clock_channel.h"
#include "x11/window_activation.h"

namespace tokivu {
namespace {

std::string_view PayloadOf(const std::string& frame) {
    const ReceivedFrame received = FirstFrame(frame);
    EXPECT_EQ(received.Is, ReceivedFrame::State::Complete);
    return received.Payload;
}

TEST(ChannelMessage, RequestsAndRepliesComeThroughAsSent) {
    const ChannelRequest requests[] = {
        {"raise", {}},
        {"alarm", {""}},
        {"countdown", {"5:30", "", "with spaces", "Grüße \xe2\x80\x94 \x01\n"}},
    };
    for (const ChannelRequest& request : requests)
        EXPECT_EQ(DecodeRequest(PayloadOf(EncodeRequest(request))), request) << request.Command;
    const ChannelReply replies[] = {
        ChannelReply::Done(),
        ChannelReply::Done("07:30\n"),
        ChannelReply::Failed("no alarm is set"),
        ChannelReply::Failed(std::string("a\0b", 3)),
    };
    for (const ChannelReply& reply : replies) EXPECT_EQ(DecodeReply(PayloadOf(EncodeReply(reply))), reply);
}

TEST(ChannelMessage, AFrameIsTakenOnlyWhenWholeAndNeverLargerThanTheLimit) {
    const std::string frame = EncodeRequest({"raise", {}});
    for (std::size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_EQ(FirstFrame(frame.substr(0, cut)).Is, ReceivedFrame::State::Incomplete) << cut;
    // What follows a frame is not part of it.
    EXPECT_EQ(FirstFrame(frame + "more").Payload, PayloadOf(frame));
    EXPECT_EQ(FirstFrame(std::string("\0\1\0\0", 4)).Is, ReceivedFrame::State::Incomplete);  // 64 KiB
    EXPECT_EQ(FirstFrame(std::string("\0\1\0\1", 4)).Is, ReceivedFrame::State::TooLarge);
    EXPECT_EQ(FirstFrame("\xff\xff\xff\xff").Is, ReceivedFrame::State::TooLarge);
    // A reply's text is cut to fit.
    const std::string longReply = EncodeReply(ChannelReply::Failed(std::string(MaxPayloadBytes, 'x')));
    EXPECT_EQ(FirstFrame(longReply).Is, ReceivedFrame::State::Complete);
}

TEST(ChannelMessage, PayloadsOfAnotherKindOrVersionAreRefused) {
    using namespace std::string_view_literals;
    for (std::string_view payload : {""sv, "raise"sv, "tokivu-request-1"sv, "tokivu-request-1\0"sv,
                                     "tokivu-request-1\0\0x"sv, "tokivu-request-2\0raise"sv, "done\0"sv})
        EXPECT_FALSE(DecodeRequest(payload)) << payload;
    for (std::string_view payload : {""sv, "done"sv, "ok\0"sv, "tokivu-request-1\0raise"sv})
        EXPECT_FALSE(DecodeReply(payload)) << payload;
}

TEST(ChannelCommands, EachNameRunsItsHandlerAndEveryFailureIsAReply) {
    ChannelCommands commands;
    std::vector<std::string> seen;
    commands.Register("echo", [&](const std::vector<std::string>& arguments) {
        seen = arguments;
        return ChannelReply::Done(arguments.empty() ? "" : arguments.front());
    });
    commands.Register("broken", [](const std::vector<std::string>&) -> ChannelReply {
        throw std::runtime_error("cannot write /x/Tokivu.ini: Read-only file system");
    });
    EXPECT_EQ(commands.Run({"echo", {"a", "b"}}), ChannelReply::Done("a"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(commands.Run({"broken", {}}),
              ChannelReply::Failed("cannot write /x/Tokivu.ini: Read-only file system"));
    EXPECT_EQ(commands.Run({"pack", {"3"}}),
              ChannelReply::Failed("the running clock does not know the command 'pack'"));
    commands.Register("echo", [](const std::vector<std::string>&) { return ChannelReply::Done("second"); });
    EXPECT_EQ(commands.Run({"echo", {"a"}}), ChannelReply::Done("second"));
}

// Where a clock's channel goes for a runtime folder, and that a settings
// folder's channel stays the same once the folder has been made.
TEST(ClockChannelPlace, APrivateRuntimeFolderThatFitsElseOwnFolderInTmp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string ownInTmp = "/tmp/tokivu-" + std::to_string(::getuid()) + "/";
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const struct {
        const char* What;
        std::string Runtime;
        mode_t Mode;
        bool InRuntime;
    } cases[] = {
        {"private", root + "/run", 0700, true},
        {"others may enter", root + "/open", 0755, false},
        {"too long for a socket's address", root + "/" + std::string(100, 'r'), 0700, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::create_directories(c.Runtime);
        ::chmod(c.Runtime.c_str(), c.Mode);
        ::setenv("XDG_RUNTIME_DIR", c.Runtime.c_str(), 1);
        const std::string settings = root + "/config/tokivu/";
        std::filesystem::remove_all(root + "/config");
        const std::string beforeTheFolder = ClockChannel(settings).SocketPath();
        std::filesystem::create_directories(settings);
        const std::string socket = ClockChannel(settings).SocketPath();
        EXPECT_EQ(socket, beforeTheFolder);
        EXPECT_EQ(socket.starts_with(c.Runtime + "/"), c.InRuntime) << socket;
        if (!c.InRuntime) EXPECT_TRUE(socket.starts_with(ownInTmp)) << socket;
        EXPECT_LT(socket.size(), sizeof(sockaddr_un::sun_path));
    }
    if (saved.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace tokivu

namespace tokivu {
namespace {

// A second start's raise carries the launcher's startup id; the time in it
// is what the window manager is told, and an id without one gives none.
TEST(RaiseFromLauncher, TheStartupIdsTimeOrNone) {
    const struct {
        const char* Id;
        std::optional<uint32_t> Time;
    } cases[] = {
        {"gnome-shell-1234-host-tokivu-2_TIME98765", 98765u},
        {"kwin;host;1;2_TIME4294967295", 4294967295u},
        {"a_TIME1_TIME77", 77u},
        {"launcher-without-time", std::nullopt},
        {"x_TIME", std::nullopt},
        {"x_TIME0", std::nullopt},
        {"x_TIME12ab", std::nullopt},
        {"x_TIME4294967296", std::nullopt},
        {"x_TIME-5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StartupIdTime(c.Id), c.Time) << c.Id;

    qputenv("DESKTOP_STARTUP_ID", "id_TIME5");
    qputenv("XDG_ACTIVATION_TOKEN", "token");
    EXPECT_EQ(RaiseRequestFromLauncher().Arguments, (std::vector<std::string>{"startup-id", "id_TIME5"}));
    qunsetenv("DESKTOP_STARTUP_ID");
    EXPECT_EQ(RaiseRequestFromLauncher().Arguments, (std::vector<std::string>{"activation-token", "token"}));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_TRUE(RaiseRequestFromLauncher().Arguments.empty());
}

}  // namespace
}  // namespace tokivu
