#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The messages a later start of the program exchanges with the clock already
// running for the same settings folder (see clock_channel.h for the channel).
//
// One connection carries one request and its reply. Each message is a frame:
// the length of its payload as 4 bytes, most significant first, then the
// payload, at most MaxPayloadBytes. A payload is fields separated by NUL bytes:
//   request: "tokivu-request-1", the command name, then each argument;
//   reply:   "done" or "failed", then the text (which may hold anything).
// Command names and arguments hold no NUL byte (no command-line word can).

namespace tokivu {

struct ChannelRequest {
    std::string Command;                 // a name registered in ChannelCommands
    std::vector<std::string> Arguments;  // as typed after the option

    bool operator==(const ChannelRequest&) const = default;
};

struct ChannelReply {
    enum class Status : std::uint8_t { Done, Failed };
    Status Result = Status::Done;
    // Done: an answer to print (empty for none); Failed: the one-line reason.
    std::string Text;

    static ChannelReply Done(std::string answer = {}) { return {Status::Done, std::move(answer)}; }
    static ChannelReply Failed(std::string reason) { return {Status::Failed, std::move(reason)}; }
    bool operator==(const ChannelReply&) const = default;
};

inline constexpr std::size_t MaxPayloadBytes = 64 * 1024;

// Whole frames, ready to send.
std::string EncodeRequest(const ChannelRequest& request);
std::string EncodeReply(const ChannelReply& reply);

// The first frame at the start of what was received so far.
struct ReceivedFrame {
    enum class State : std::uint8_t { Incomplete, Complete, TooLarge };
    State Is = State::Incomplete;
    std::string_view Payload;  // when Complete: a view into the buffer
};
ReceivedFrame FirstFrame(std::string_view received);

// Nothing when the payload is not a message of this kind and version.
std::optional<ChannelRequest> DecodeRequest(std::string_view payload);
std::optional<ChannelReply> DecodeReply(std::string_view payload);

}  // namespace tokivu
