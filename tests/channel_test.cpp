#include <gtest/gtest.h>

#include <stdexcept>

#include "channel/channel_commands.h"
#include "channel/channel_message.h"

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

}  // namespace
}  // namespace tokivu
