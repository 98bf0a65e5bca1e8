/*
 * Resamples and remixes PCM in three steps. Each input sample is decoded to a float of about -1 to
 * 1, neighbouring frames are interpolated linearly at the output rate, and the channels are mapped
 * and encoded to the target type. A format that needs no change returns the samples unconverted. A
 * zero rate or channel count, an empty result, or one larger than maxBytes gives nothing.
 */
#include "media/pcm_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tokivu {
namespace {

float Decode(const uint8_t* p, SampleType type) {
    switch (type) {
    // UInt8 is offset by 128: byte 0 gives -1, 128 gives 0, and 255 gives about 0.992.
    case SampleType::UInt8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case SampleType::Int16: {
        // Int16 is assembled little-endian byte by byte, whatever the host's byte order.
        const int16_t v = static_cast<int16_t>(p[0] | (p[1] << 8));
        return v / 32768.0f;
    }
    case SampleType::Int32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v / 2147483648.0);
    }
    case SampleType::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
    return 0;
}

void Encode(float value, SampleType type, uint8_t* p) {
    // NaN becomes silence and values outside -1 to 1 are clipped before scaling, so the integer
    // casts stay in range.
    const double v = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1.0, 1.0);
    switch (type) {
    case SampleType::UInt8:
        p[0] = static_cast<uint8_t>(std::clamp<long>(std::lround(v * 128) + 128, 0, 255));
        return;
    case SampleType::Int16: {
        // Full scale 1.0 gives 32768, which is clamped to 32767; -1.0 gives exactly -32768.
        const auto s = static_cast<int16_t>(std::clamp<long>(std::lround(v * 32768), -32768, 32767));
        p[0] = static_cast<uint8_t>(s & 0xFF);
        p[1] = static_cast<uint8_t>((s >> 8) & 0xFF);
        return;
    }
    case SampleType::Int32: {
        const auto s =
            static_cast<int32_t>(std::clamp<long long>(std::llround(v * 2147483648.0), INT32_MIN, INT32_MAX));
        std::memcpy(p, &s, 4);
        return;
    }
    case SampleType::Float: {
        const float f = static_cast<float>(v);
        std::memcpy(p, &f, 4);
        return;
    }
    }
}

// The input channel heard on output channel c: mono goes to the front pair,
// stereo keeps its sides, further channels stay silent; to mono, the sides mix.
float Mix(const float* frame, uint16_t inChannels, uint16_t outChannels, uint16_t c) {
    if (outChannels == 1 && inChannels == 2) return (frame[0] + frame[1]) / 2;
    // Channels beyond an output's count are dropped: 5.1 to stereo keeps only the first two.
    if (inChannels == 1) return (c < 2) ? frame[0] : 0.0f;
    return c < inChannels ? frame[c] : 0.0f;
}

}  // namespace

std::optional<std::vector<uint8_t>> ConvertPcm(const WaveFile& wave, const PcmFormat& to, uint64_t maxBytes) {
    const PcmFormat& from = wave.Format;
    if (from.Channels == 0 || to.Channels == 0 || from.SampleRate == 0 || to.SampleRate == 0)
        return std::nullopt;
    const uint64_t inFrames = wave.Samples.size() / from.BytesPerFrame();
    // An unchanged format returns the samples as they are, without checking them against maxBytes.
    if (from == to) return wave.Samples;

    // Rounded, so that a looped sound keeps its period as nearly as the rate allows.
    const uint64_t outFrames = (inFrames * to.SampleRate + from.SampleRate / 2) / from.SampleRate;
    // Dividing maxBytes by the frame size avoids a multiplication that could overflow. An empty
    // input gives zero frames and stops here, so inFrames - 1 below cannot wrap.
    if (outFrames == 0 || outFrames > maxBytes / to.BytesPerFrame()) return std::nullopt;

    std::vector<uint8_t> out(outFrames * to.BytesPerFrame());
    std::vector<float> a(from.Channels), b(from.Channels), mixed(from.Channels);
    const size_t inBytes = BytesPerSample(from.Type);
    const size_t outBytes = BytesPerSample(to.Type);
    auto decodeFrame = [&](uint64_t frame, std::vector<float>& into) {
        const uint8_t* p = wave.Samples.data() + frame * from.BytesPerFrame();
        for (uint16_t c = 0; c < from.Channels; ++c) into[c] = Decode(p + c * inBytes, from.Type);
    };

    uint8_t* o = out.data();
    for (uint64_t i = 0; i < outFrames; ++i) {
        // Linear interpolation between the two nearest input frames.
        const uint64_t scaled = i * from.SampleRate;
        // The min keeps the final output frames from reading past the input. Example for 44100 to
        // 48000 Hz: frame 1 has scaled 44100, so n is 0 and t is about 0.919.
        const uint64_t n = std::min(scaled / to.SampleRate, inFrames - 1);
        const float t = static_cast<float>(scaled % to.SampleRate) / to.SampleRate;
        decodeFrame(n, a);
        // The last input frame, or an exact hit where t is 0, is copied without reading a
        // neighbour.
        if (n + 1 < inFrames && t > 0) {
            decodeFrame(n + 1, b);
            for (uint16_t c = 0; c < from.Channels; ++c) mixed[c] = a[c] + (b[c] - a[c]) * t;
        } else {
            mixed = a;
        }
        for (uint16_t c = 0; c < to.Channels; ++c, o += outBytes)
            Encode(Mix(mixed.data(), from.Channels, to.Channels, c), to.Type, o);
    }
    return out;
}

}  // namespace tokivu
