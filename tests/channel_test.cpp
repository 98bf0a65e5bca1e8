#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "app/raise_command.h"
#include "channel/channel_commands.h"
#include "channel/channel_message.h"
#include "channel/channel_server.h"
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

// Root (or anyone) started with another user's HOME or runtime folder: a link
// of that user's on the way to the channel's folder may lead it today to a
// private folder of the clock's user and tomorrow into the other user's, where
// the clock would bind, chmod and unlink by path and a start would send to
// whoever listens. The channel's place has no link of another user's on the way.
TEST(ClockChannelPlace, NoLinkOfAnotherUsersLeadsToTheChannel) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    constexpr uid_t Clock = 64999;  // the clock's user
    constexpr uid_t Other = 64998;  // whose HOME it runs with
    const std::string squat = "/tmp/tokivu-" + std::to_string(Clock);
    if (std::filesystem::exists(std::filesystem::symlink_status(squat)))
        GTEST_SKIP() << squat << " is in use";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    const std::string home = root + "/home", own = root + "/own";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(own);
    ::chmod(own.c_str(), 0700);
    ASSERT_EQ(::chown(own.c_str(), Clock, Clock), 0);
    ASSERT_EQ(::chown(home.c_str(), Other, Other), 0);
    // The other user's links to the clock's user's own private folder.
    std::filesystem::create_directory_symlink(own, home + "/.cache");
    std::filesystem::create_directory_symlink("/", home + "/rt");
    ::lchown((home + "/.cache").c_str(), Other, Other);
    ::lchown((home + "/rt").c_str(), Other, Other);
    ASSERT_EQ(::mkdir(squat.c_str(), 0777), 0);  // the folder in /tmp taken
    ::chmod(squat.c_str(), 0777);
    const struct {
        const char* What;
        const char* Runtime;
    } cases[] = {
        {"the runtime folder through the link", "/rt"},  // + own's path
        {"the cache folder through the link", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        int found[2];
        ASSERT_EQ(::pipe(found), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CACHE_HOME");
            if (c.Runtime)
                ::setenv("XDG_RUNTIME_DIR", (home + c.Runtime + own).c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
            if (::setgid(Clock) != 0 || ::setuid(Clock) != 0) ::_exit(1);
            const std::string socket = ClockChannel(root + "/settings/").SocketPath();
            [[maybe_unused]] ssize_t n = ::write(found[1], socket.data(), socket.size());
            ::_exit(0);
        }
        ::close(found[1]);
        char bytes[256];
        const ssize_t n = ::read(found[0], bytes, sizeof bytes);
        ::close(found[0]);
        ::waitpid(child, nullptr, 0);
        const std::string socket(bytes, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        EXPECT_TRUE(socket.starts_with(own + "/")) << socket;
        std::filesystem::remove_all(own + "/tokivu");
    }
    ::rmdir(squat.c_str());
}

// A connected socket of this process's own, as a sender that says nothing makes.
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

long OpenFiles() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

// Lets the server (on this thread) work for `ms`.
void RunEventsFor(int ms) {
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Sends one request over `fd`, already made, and waits up to 10 s for the
// whole reply while the server works.
std::optional<ChannelReply> Ask(int fd, const std::string& path, const ChannelRequest& request) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    const std::string frame = EncodeRequest(request);
    if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return std::nullopt;
    std::string received;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10) != 1) continue;
        char bytes[4096];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) break;
        received.append(bytes, static_cast<size_t>(n));
        const ReceivedFrame first = FirstFrame(received);
        if (first.Is == ReceivedFrame::State::Complete) return DecodeReply(first.Payload);
    }
    return std::nullopt;
}

// A flood of idle connections: more than the server holds, and more than the
// process may have files open. The server lets the oldest go, goes on
// listening, and answers the next request.
TEST(ChannelServerUnderLoad, IdleConnectionsKeepNoRequestWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("c.socket").toStdString();
    ChannelCommands commands;
    commands.Register("echo", [](const std::vector<std::string>&) { return ChannelReply::Done("here"); });
    ChannelServer server(path, commands);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const struct {
        const char* What;
        int Idle;
        bool FilesRunOut;
    } cases[] = {
        {"more than it holds", 300, false},
        {"more than the process may open", 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const long before = OpenFiles();
        std::vector<int> idle;
        // Made while the server works, as a flood over time comes.
        for (int i = 0; i < c.Idle; ++i) {
            idle.push_back(ConnectTo(path));
            if (i % 10 == 0) QCoreApplication::processEvents();
        }
        const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c.FilesRunOut) {
            rlimit few = saved;
            few.rlim_cur = static_cast<rlim_t>(OpenFiles() + 8);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
        }
        RunEventsFor(300);
        EXPECT_LE(OpenFiles() - before, c.Idle + 1 + static_cast<long>(ChannelServer::MaxConnections))
            << "files open for " << c.Idle << " idle connections";
        const std::optional<ChannelReply> reply = Ask(asking, path, {"echo", {}});
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(reply, ChannelReply::Done("here"));
        ::close(asking);
        for (const int fd : idle) ::close(fd);
        RunEventsFor(100);
    }
}

// Whether the server has let the connection go: its end reads as closed.
bool LetGo(int fd) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_PEEK) == 0;
}

// A sender that stays silent, or stops halfway through its request, is let
// go once its time is up, and not before.
TEST(ChannelServerUnderLoad, ASlowSenderIsLetGoWhenItsTimeIsUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("c.socket").toStdString();
    ChannelCommands commands;
    ChannelServer server(path, commands);
    const int silent = ConnectTo(path);
    const int halfway = ConnectTo(path);
    const std::string frame = EncodeRequest({"echo", {}});
    ASSERT_EQ(::write(halfway, frame.data(), 5), 5);
    RunEventsFor(ChannelServer::RequestWaitMs - 1000);
    EXPECT_FALSE(LetGo(silent));
    EXPECT_FALSE(LetGo(halfway));
    RunEventsFor(2000);
    EXPECT_TRUE(LetGo(silent));
    EXPECT_TRUE(LetGo(halfway));
    ::close(silent);
    ::close(halfway);
}

// A start's end of one exchange, against a clock that answers each way a
// clock can, or does not: whether it is answered, tried again (a clock in its
// last moments drops what it has not answered) or given up, and why.
TEST(ClockChannelSend, EachWayTheClockAnswersOrNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string runtime = dir.filePath("run").toStdString();
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const ClockChannel channel(dir.filePath("settings/").toStdString());
    const std::string path = channel.SocketPath();
    ASSERT_TRUE(path.starts_with(runtime + "/")) << path;
    const ChannelRequest request{"echo", {"a b", ""}};
    const std::string answer = EncodeReply(ChannelReply::Done("here\n"));
    const std::string halfAnswer = answer.substr(0, answer.size() / 2);
    using Attempt = ClockChannel::Attempt;
    const struct {
        const char* What;
        bool Listening;
        std::vector<std::string> Says;  // each a moment apart, then it closes
        bool StaysSilent;               // until the start gives up
        Attempt Expected;
        const char* Problem;
    } cases[] = {
        {"answers in pieces", true, {answer.substr(0, 3), answer.substr(3)}, false, Attempt::Answered, ""},
        {"none listens",
         false,
         {},
         false,
         Attempt::NotListening,
         "cannot connect: No such file or directory"},
        {"closes without a word", true, {}, false, Attempt::NotListening, "it closed the connection"},
        {"closes halfway through", true, {halfAnswer}, false, Attempt::NoAnswer, "it closed the connection"},
        {"never answers", true, {}, true, Attempt::NoAnswer, "no reply in time"},
        {"answers too long",
         true,
         {std::string("\x40\0\0\0", 4)},
         true,
         Attempt::NoAnswer,
         "its reply is too long"},
        {"answers nonsense",
         true,
         {std::string("\0\0\0\2ok", 6)},
         false,
         Attempt::NoAnswer,
         "its reply is not one this program understands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ::unlink(path.c_str());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        if (c.Listening) {
            ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(listener, 4), 0);
        }
        std::string heard;
        std::thread clock([&] {
            if (!c.Listening) return;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            char bytes[4096];
            ssize_t n = 0;
            while (FirstFrame(heard).Is == ReceivedFrame::State::Incomplete &&
                   (n = ::read(fd, bytes, sizeof bytes)) > 0)
                heard.append(bytes, static_cast<size_t>(n));
            for (const std::string& part : c.Says) {
                [[maybe_unused]] ssize_t sent = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
                ::usleep(50000);
            }
            // Until the start has given up.
            if (c.StaysSilent)
                while (::read(fd, bytes, sizeof bytes) > 0) {
                }
            ::close(fd);
        });
        // The stop signal that ends a wait on a silent clock, as Ctrl+C in the terminal.
        QElapsedTimer waited;
        waited.start();
        const auto stopAsked = [&] { return waited.elapsed() > 500; };
        ChannelReply reply;
        std::string problem;
        EXPECT_EQ(channel.TrySend(request, reply, problem, stopAsked), c.Expected);
        clock.join();
        ::close(listener);
        EXPECT_EQ(problem, c.Problem);
        EXPECT_LT(waited.elapsed(), 3000) << "a stop asked for is not heard";
        if (c.Expected == Attempt::Answered) EXPECT_EQ(reply, ChannelReply::Done("here\n"));
        if (c.Listening) EXPECT_EQ(DecodeRequest(FirstFrame(heard).Payload), request);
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
