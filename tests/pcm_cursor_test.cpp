#include "media/pcm_cursor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace tokivu {
namespace {

std::vector<uint8_t> Bytes(size_t size) {
    std::vector<uint8_t> pcm(size);
    for (size_t i = 0; i < size; ++i) pcm[i] = static_cast<uint8_t>(i * 37 + 1);
    return pcm;
}

PcmCursor::Samples Pcm(size_t size) { return std::make_shared<const PcmInMemory>(Bytes(size)); }

// The same bytes as a stretch of a file, between a header and a tail that
// must never be played.
class FileOfSamples {
public:
    explicit FileOfSamples(const std::vector<uint8_t>& pcm) : path_(dir_.filePath("s.raw").toStdString()) {
        std::ofstream out(path_, std::ios::binary);
        out << "HEADER--";
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
        out << "TAIL";
        size_ = pcm.size();
    }
    PcmCursor::Samples Stretch() const {
        return std::make_shared<const PcmFileStretch>(::open(path_.c_str(), O_RDONLY | O_CLOEXEC), 8, size_);
    }
    void CutTo(off_t length) const { ASSERT_EQ(::truncate(path_.c_str(), length), 0); }

private:
    QTemporaryDir dir_;
    std::string path_;
    size_t size_;
};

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

// Samples in memory and read from a file play alike.
class PcmCursorOver : public testing::TestWithParam<bool> {
protected:
    PcmCursor::Samples Samples(const std::vector<uint8_t>& pcm) {
        if (!GetParam()) return std::make_shared<const PcmInMemory>(pcm);
        file_ = std::make_unique<FileOfSamples>(pcm);
        return file_->Stretch();
    }
    std::unique_ptr<FileOfSamples> file_;
};

TEST_P(PcmCursorOver, LoopRepeatsWithNoGapAndNoStrayByte) {
    const auto pcm = Bytes(1001);  // odd, so that a frame or chunk rounding would show
    PcmCursor cursor(Samples(pcm), true);
    const size_t total = pcm.size() * 23 + 500;
    EXPECT_EQ(Pull(cursor, total), Repeated(pcm, total));
    EXPECT_FALSE(cursor.Finished());
    EXPECT_TRUE(cursor.Looping());
    // One large request wraps several times in one call.
    std::vector<uint8_t> big(pcm.size() * 5 + 3);
    EXPECT_EQ(cursor.Fill(big.data(), big.size()), big.size());
}

TEST_P(PcmCursorOver, OneShotEndsAfterItsLastSample) {
    const auto pcm = Bytes(5003);
    PcmCursor cursor(Samples(pcm), false);
    EXPECT_FALSE(cursor.Finished());
    EXPECT_EQ(Pull(cursor, 1 << 20), pcm);
    EXPECT_TRUE(cursor.Finished());
    uint8_t byte;
    EXPECT_EQ(cursor.Fill(&byte, 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, PcmCursorOver, testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(PcmCursor, AFileCutShortWhileItLoopsEndsTheSound) {
    const auto pcm = Bytes(4000);
    FileOfSamples file(pcm);
    PcmCursor cursor(file.Stretch(), true);
    EXPECT_EQ(Pull(cursor, 6000), Repeated(pcm, 6000));
    file.CutTo(8 + 1000);
    // What is still there plays; then nothing, rather than a spin over no bytes.
    std::vector<uint8_t> rest(10000);
    EXPECT_LT(cursor.Fill(rest.data(), rest.size()), rest.size());
    EXPECT_TRUE(cursor.Finished());
    EXPECT_EQ(cursor.Fill(rest.data(), rest.size()), 0u);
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
