/*
 * Checks ConvertPcm, which turns a decoded WaveFile into a given channel count, rate and sample
 * type, and gives nothing when the result would pass a byte limit. Each case feeds small unsigned
 * 8-bit mono input, where 128 is silence, and compares the result with values worked by hand.
 */
#include "media/pcm_convert.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace tokivu {
namespace {

WaveFile U8Mono(uint32_t rate, std::vector<uint8_t> samples) {
    return {{1, rate, SampleType::UInt8}, std::move(samples)};
}

// Reads the bytes as native 16-bit samples; an odd last byte is dropped.
std::vector<int16_t> AsS16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(ConvertPcm, SampleTypeAndChannels) {
    const WaveFile wave = U8Mono(22050, {0, 128, 255, 64});

    // A byte v becomes (v - 128) * 256, so 255 gives 32512 and 64 gives -16384; mono is copied to
    // both sides.
    auto s16 = ConvertPcm(wave, {2, 22050, SampleType::Int16}, 1 << 20);
    ASSERT_TRUE(s16);
    EXPECT_EQ(AsS16(*s16), (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512, -16384, -16384}));

    // Float is (v - 128) / 128, so 255 gives 127/128.
    auto f32 = ConvertPcm(wave, {1, 22050, SampleType::Float}, 1 << 20);
    ASSERT_TRUE(f32);
    std::vector<float> floats(4);
    std::memcpy(floats.data(), f32->data(), 16);
    EXPECT_EQ(floats, (std::vector<float>{-1.0f, 0.0f, 127 / 128.0f, -0.5f}));

    // Mono fills the front pair of a surround device and leaves the rest silent.
    auto six = ConvertPcm(wave, {6, 22050, SampleType::UInt8}, 1 << 20);
    ASSERT_TRUE(six);
    // Two six-channel frames: the 0 sample fills only the front pair, and every other byte is
    // unsigned silence, 128.
    EXPECT_EQ(std::vector<uint8_t>(six->begin(), six->begin() + 12),
              (std::vector<uint8_t>{0, 0, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}));

    // To mono, stereo sides are mixed.
    const WaveFile stereo{{2, 22050, SampleType::Int16}, {0x00, 0x10, 0x00, 0x30, 0x00, 0xF0, 0x00, 0xF0}};
    // Little-endian 0x1000 and 0x3000 average to 0x2000; two sides at -0x1000 stay -0x1000.
    auto mono = ConvertPcm(stereo, {1, 22050, SampleType::Int16}, 1 << 20);
    ASSERT_TRUE(mono);
    EXPECT_EQ(AsS16(*mono), (std::vector<int16_t>{0x2000, -0x1000}));
}

TEST(ConvertPcm, RateChangeInterpolatesAndKeepsTheLength) {
    // Doubling puts the midpoint between neighbours, and the last input frame is held for the last
    // output frame.
    auto doubled = ConvertPcm(U8Mono(22050, {100, 200, 100}), {1, 44100, SampleType::UInt8}, 1 << 20);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(*doubled, (std::vector<uint8_t>{100, 150, 200, 150, 100, 100}));

    struct Case {
        uint32_t From, To;
        size_t InFrames, OutFrames;
    };
    // The tick loop's 0.557 s stays within half a frame at every common rate.
    for (const Case& c : {Case{22050, 48000, 12282, 26736}, Case{22050, 44100, 12282, 24564},
                          Case{11025, 8000, 1000, 726}, Case{48000, 22050, 48000, 22050}}) {
        // Output frames are input frames times To over From, rounded: 12282 * 48000 / 22050 is
        // 26736.3, and 1000 * 8000 / 11025 is 725.6, giving 726; a 16-bit stereo frame is 4 bytes.
        auto out = ConvertPcm(U8Mono(c.From, std::vector<uint8_t>(c.InFrames, 128)),
                              {2, c.To, SampleType::Int16}, 1 << 24);
        ASSERT_TRUE(out) << c.From << " -> " << c.To;
        EXPECT_EQ(out->size(), c.OutFrames * 4) << c.From << " -> " << c.To;
    }
}

TEST(ConvertPcm, RefusesAResultOverTheLimit) {
    const WaveFile wave = U8Mono(8000, std::vector<uint8_t>(1000, 128));
    // 6000 frames of float stereo at 48000 Hz: 48000 bytes.
    EXPECT_TRUE(ConvertPcm(wave, {2, 48000, SampleType::Float}, 48000));
    // A result exactly at the limit is allowed; one byte less refuses it.
    EXPECT_FALSE(ConvertPcm(wave, {2, 48000, SampleType::Float}, 47999));
}

}  // namespace
}  // namespace tokivu
