#include "media/pcm_cursor.h"

#include <vector>

#include <gtest/gtest.h>

namespace tokivu {
namespace {

PcmCursor::Samples Pcm(size_t size) {
    std::vector<uint8_t> pcm(size);
    for (size_t i = 0; i < size; ++i) pcm[i] = static_cast<uint8_t>(i * 37 + 1);
    return std::make_shared<const std::vector<uint8_t>>(std::move(pcm));
}

std::vector<uint8_t> Repeated(const std::vector<uint8_t>& pcm, size_t total) {
    std::vector<uint8_t> out;
    while (out.size() < total) out.insert(out.end(), pcm.begin(), pcm.end());
    out.resize(total);
    return out;
}

// Takes as a stream does, cycling through odd chunk sizes, until total bytes
// came or a call gives nothing.
std::vector<uint8_t> Pull(PcmCursor& cursor, size_t total) {
    const std::vector<size_t> chunks{7, 1, 333, 64, 1009, 2, 65536};
    std::vector<uint8_t> got;
    for (size_t i = 0; got.size() < total; ++i) {
        std::vector<uint8_t> chunk(std::min(chunks[i % chunks.size()], total - got.size()), 0xEE);
        const size_t n = cursor.Fill(chunk.data(), chunk.size());
        if (n == 0) break;
        EXPECT_LE(n, chunk.size());
        got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n));
    }
    return got;
}

TEST(PcmCursor, LoopRepeatsWithNoGapAndNoStrayByte) {
    const auto pcm = Pcm(1001);  // odd, so that a frame or chunk rounding would show
    PcmCursor cursor(pcm, true);
    const size_t total = pcm->size() * 23 + 500;
    EXPECT_EQ(Pull(cursor, total), Repeated(*pcm, total));
    EXPECT_FALSE(cursor.Finished());
    EXPECT_TRUE(cursor.Looping());
    // One large request wraps several times in one call.
    std::vector<uint8_t> big(pcm->size() * 5 + 3);
    EXPECT_EQ(cursor.Fill(big.data(), big.size()), big.size());
}

TEST(PcmCursor, OneShotEndsAfterItsLastSample) {
    const auto pcm = Pcm(5003);
    PcmCursor cursor(pcm, false);
    EXPECT_FALSE(cursor.Finished());
    EXPECT_EQ(Pull(cursor, 1 << 20), *pcm);
    EXPECT_TRUE(cursor.Finished());
    uint8_t byte;
    EXPECT_EQ(cursor.Fill(&byte, 1), 0u);
}

TEST(PcmCursor, NoSoundGivesNothingEvenLooped) {
    uint8_t buffer[16];
    for (const PcmCursor::Samples& samples : {PcmCursor::Samples{}, Pcm(0)}) {
        PcmCursor cursor(samples, true);
        EXPECT_TRUE(cursor.Finished());
        EXPECT_EQ(cursor.Fill(buffer, sizeof buffer), 0u);
    }
    PcmCursor none;
    EXPECT_TRUE(none.Finished());
    EXPECT_EQ(none.Fill(buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace tokivu
