#pragma once
#include <functional>
#include <optional>
#include <string>

#include "channel/channel_message.h"

namespace tokivu {

// One clock per user and settings folder, and how a later start reaches it.
//
// The clock holds an flock on "<runtime>/tokivu-<id>.lock" for its whole life
// and answers on the local socket "<runtime>/tokivu-<id>.socket" (see
// ChannelServer). <runtime> is $XDG_RUNTIME_DIR, or without a usable one
// /tmp/tokivu-<uid>, made private to the user, or, when someone else has taken
// that name, the user's private <cache folder>/tokivu; each by its path
// without links, and only where no other user can change where that leads
// (root with another user's HOME finds no place there); <id> is made from the
// settings folder, so a portable copy with settings of its own is a clock of
// its own.
// A clock killed with SIGKILL leaves both files behind: the system drops its
// lock with the process, and the next clock replaces the socket.
//
// A later start sends one request (channel_message.h) over the socket and
// gets one reply; ChannelCommands holds what the clock does for each command.
// To add a command: register its handler in the running clock, and send it
// from the command line with SendToClock.
class ClockChannel {
public:
    // settingsFolder: where this start keeps Tokivu.ini, with a trailing '/'.
    explicit ClockChannel(const std::string& settingsFolder);
    ~ClockChannel();
    ClockChannel(const ClockChannel&) = delete;
    ClockChannel& operator=(const ClockChannel&) = delete;

    // Empty when there is no safe place for the channel.
    const std::string& SocketPath() const { return socketPath_; }

    // True when this process is now the clock for its settings folder (until
    // it ends), false when another process is. Without a place for the
    // channel it says so on stderr and returns true: the clock runs alone.
    bool Claim();

    // Whether another process is the clock now.
    bool HeldByAnother() const;

    // How long a start waits for a clock that holds the channel but does not
    // listen yet (it is starting up, or ending).
    static constexpr int StartingClockWaitMs = 30000;
    // How long a request may take once the clock has taken it.
    static constexpr int ReplyWaitMs = 10000;

    // One request to the clock holding the channel; see the functions below.
    enum class Attempt { Answered, NotListening, NoAnswer };
    // `stopAsked` is asked while it waits for the reply: true gives up.
    Attempt TrySend(const ChannelRequest& request, ChannelReply& reply, std::string& problem,
                    const std::function<bool()>& stopAsked) const;

private:
    std::string settingsFolder_;
    std::string socketPath_;
    std::string lockPath_;
    std::string notice_;  // why the channel is not where it is looked for first
    int lockFd_ = -1;
};

// These need a QCoreApplication, print the reply (its text on standard
// output, a failure as one line on standard error) and give the exit status:
// 0 for Done, 1 for Failed, no clock or no answer. While they wait, they ask
// `stopAsked` (a stop signal came: Ctrl+C in the terminal) and give up with 1.

// A start of the clock: claims the channel (nothing returned: this process is
// the clock), or sends `request` to the clock that holds it. It waits for a
// clock that is starting up, and takes over from one that ends meanwhile.
std::optional<int> BecomeClockOrSend(ClockChannel& channel, const ChannelRequest& request,
                                     const std::function<bool()>& stopAsked);

// A command for the running clock: fails when no clock holds the channel.
int SendToClock(ClockChannel& channel, const ChannelRequest& request, const std::function<bool()>& stopAsked);

}  // namespace tokivu
