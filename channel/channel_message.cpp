/*
 * Turns requests and replies into length-prefixed frames and back. EncodeRequest and EncodeReply
 * join NUL-separated fields behind a tag and hand the payload to Framed. A receiver passes its
 * buffer to FirstFrame until that says Complete or TooLarge, then gives the payload to
 * DecodeRequest or DecodeReply, which check the tag.
 */
#include "channel/channel_message.h"

#include <iterator>

namespace tokivu {

namespace {
constexpr std::string_view RequestTag = "tokivu-request-1";
constexpr std::string_view DoneTag = "done";
constexpr std::string_view FailedTag = "failed";
constexpr std::size_t LengthBytes = 4;

std::string Framed(const std::string& payload) {
    std::string frame(LengthBytes, '\0');
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (std::size_t i = 0; i < LengthBytes; ++i)
        frame[i] = static_cast<char>((size >> (8 * (LengthBytes - 1 - i))) & 0xff);
    return frame + payload;
}

// The payload's fields: one more than it has NUL bytes.
std::vector<std::string> Fields(std::string_view payload) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        // At the last field, find gives npos and substr takes the rest. A trailing NUL yields one
        // more, empty, field.
        const std::size_t end = payload.find('\0', start);
        fields.emplace_back(payload.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}
}  // namespace

std::string EncodeRequest(const ChannelRequest& request) {
    std::string payload(RequestTag);
    payload += '\0';
    payload += request.Command;
    for (const std::string& argument : request.Arguments) {
        payload += '\0';
        payload += argument;
    }
    return Framed(payload);
}

std::string EncodeReply(const ChannelReply& reply) {
    std::string payload(reply.Result == ChannelReply::Status::Done ? DoneTag : FailedTag);
    payload += '\0';
    // A text too long for one frame is cut: a reply is a line or a few.
    payload += reply.Text.substr(0, MaxPayloadBytes - payload.size());
    return Framed(payload);
}

ReceivedFrame FirstFrame(std::string_view received) {
    if (received.size() < LengthBytes) return {};
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < LengthBytes; ++i)
        size = (size << 8) | static_cast<unsigned char>(received[i]);
    // Known from the four length bytes alone, so a reader can stop before the oversized payload
    // arrives.
    if (size > MaxPayloadBytes) return {ReceivedFrame::State::TooLarge, {}};
    if (received.size() - LengthBytes < size) return {};
    return {ReceivedFrame::State::Complete, received.substr(LengthBytes, size)};
}

std::optional<ChannelRequest> DecodeRequest(std::string_view payload) {
    std::vector<std::string> fields = Fields(payload);
    // An empty command name is rejected along with a wrong tag.
    if (fields.size() < 2 || fields[0] != RequestTag || fields[1].empty()) return std::nullopt;
    ChannelRequest request{std::move(fields[1]), {}};
    request.Arguments.assign(std::make_move_iterator(fields.begin() + 2),
                             std::make_move_iterator(fields.end()));
    return request;
}

std::optional<ChannelReply> DecodeReply(std::string_view payload) {
    const std::size_t end = payload.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = payload.substr(0, end);
    // Everything after the first NUL is the text, including any further NUL bytes.
    const std::string text(payload.substr(end + 1));
    if (tag == DoneTag) return ChannelReply::Done(text);
    if (tag == FailedTag) return ChannelReply::Failed(text);
    return std::nullopt;
}

}  // namespace tokivu
