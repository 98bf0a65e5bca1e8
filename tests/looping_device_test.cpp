#include "media/looping_audio_device.h"

#include <QByteArray>
#include <vector>

#include <gtest/gtest.h>

namespace tokivu {
namespace {

QByteArray Pcm(int size) {
    QByteArray pcm(size, 0);
    for (int i = 0; i < size; ++i) pcm[i] = static_cast<char>(i * 37 + 1);
    return pcm;
}

// Pulls as a sink does, cycling through odd chunk sizes, until `total` bytes
// came or a read gives nothing.
QByteArray Pull(LoopingAudioDevice& device, qint64 total) {
    const std::vector<qint64> chunks{7, 1, 333, 64, 1009, 2, 4096};
    QByteArray got;
    for (size_t i = 0; got.size() < total; ++i) {
        QByteArray chunk(static_cast<qsizetype>(std::min(chunks[i % chunks.size()], total - got.size())), 0);
        const qint64 n = device.read(chunk.data(), chunk.size());
        if (n <= 0) break;
        EXPECT_LE(n, chunk.size());
        got += chunk.left(n);
    }
    return got;
}

TEST(LoopingAudioDevice, LoopRepeatsWithNoGapAndNoStrayByte) {
    const QByteArray pcm = Pcm(1001);  // odd, so that a frame or chunk rounding would show
    LoopingAudioDevice device(pcm, true);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    const QByteArray got = Pull(device, pcm.size() * 23 + 500);
    ASSERT_EQ(got.size(), pcm.size() * 23 + 500);
    EXPECT_EQ(got, pcm.repeated(24).left(got.size()));
    EXPECT_FALSE(device.atEnd());
}

TEST(LoopingAudioDevice, OneShotEndsAfterItsLastSample) {
    const QByteArray pcm = Pcm(5003);
    LoopingAudioDevice device(pcm, false);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // The sink starts a sound shorter than its pre-buffer only if it knows the length.
    EXPECT_EQ(device.bytesAvailable(), pcm.size());

    EXPECT_EQ(Pull(device, 1 << 20), pcm);
    EXPECT_TRUE(device.atEnd());
    EXPECT_EQ(device.bytesAvailable(), 0);
    char byte;
    EXPECT_EQ(device.read(&byte, 1), 0);
}

TEST(LoopingAudioDevice, BufferedReadsServeTheSameStream) {
    // Opened with QIODevice's own buffer, reads come through its read-ahead.
    const QByteArray pcm = Pcm(777);
    LoopingAudioDevice loop(pcm, true);
    LoopingAudioDevice once(pcm, false);
    ASSERT_TRUE(loop.open(QIODevice::ReadOnly));
    ASSERT_TRUE(once.open(QIODevice::ReadOnly));
    EXPECT_EQ(Pull(loop, pcm.size() * 30), pcm.repeated(30));
    EXPECT_EQ(Pull(once, 1 << 20), pcm);
    EXPECT_TRUE(once.atEnd());
}

TEST(LoopingAudioDevice, EmptySoundGivesNothingEvenLooped) {
    LoopingAudioDevice device(QByteArray(), true);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_TRUE(device.atEnd());
    char buffer[16];
    EXPECT_EQ(device.read(buffer, sizeof buffer), 0);
}

TEST(LoopingAudioDevice, ReplacedSoundStartsAtTheNextReadFromItsBeginning) {
    const QByteArray tick = Pcm(1001), click = Pcm(333).repeated(2);
    LoopingAudioDevice device(tick, true);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const QByteArray before = Pull(device, 2500);  // in the middle of the third pass
    device.Replace(click, false);
    EXPECT_EQ(device.bytesAvailable(), click.size());
    EXPECT_EQ(Pull(device, 1 << 20), click);  // all of it, then the end
    EXPECT_TRUE(device.atEnd());
    device.Replace(tick, true);
    EXPECT_EQ(Pull(device, 3000), tick.repeated(3).left(3000));
    EXPECT_EQ(before, tick.repeated(3).left(2500));
}

}  // namespace
}  // namespace tokivu
