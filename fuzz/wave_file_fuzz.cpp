// libFuzzer target for the WAVE reader: the alarm file is whatever the user
// put next to the clock.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/wave_file.h"

using namespace tokivu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveResult result = ParseWave(std::span<const uint8_t>(data, size));
    const WaveFile* wave = std::get_if<WaveFile>(&result);
    if (!wave) return 0;

    // What the player relies on.
    const PcmFormat& f = wave->Format;
    if (f.Channels < 1 || f.Channels > MaxWaveChannels || f.SampleRate < MinWaveRate ||
        f.SampleRate > MaxWaveRate || f.BytesPerFrame() == 0 || wave->Samples.empty() ||
        wave->Samples.size() % f.BytesPerFrame() != 0 || wave->Samples.size() > size)
        __builtin_trap();
    // A mask, when kept, names one speaker per channel.
    if (f.ChannelMask != 0 && std::popcount(f.ChannelMask) != f.Channels) __builtin_trap();
    return 0;
}
