/*
 * Tests the WAVE reader by building RIFF images byte by byte in memory, so each case controls
 * every size field. ParseWave must then give either the format plus whole-frame samples or the
 * expected refusal reason. A seeded fuzz loop checks what any accepted result must hold, and
 * LocateWave runs with a counting read callback to bound its reads over a long run of chunks.
 * ReadWaveFile is tried on real files in a temporary directory: a valid file, one at the size
 * limit that must not be held in memory, and paths that are not small regular files.
 */
#include "formats/wave_file.h"

#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/own_memory.h"

namespace tokivu {
namespace {

using test::OwnMemoryKb;

using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF stores its numbers: low byte first.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters, so ids need no terminator.
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk with its fill byte; `size` overrides the size field.
Bytes Chunk(const char* id, const Bytes& body, std::optional<uint32_t> size = std::nullopt) {
    Bytes b;
    PutId(b, id);
    Put32(b, size.value_or(static_cast<uint32_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    // An odd body gets a zero fill byte to keep chunks at even offsets; the size field still
    // counts the body alone.
    if (body.size() & 1) b.push_back(0);
    return b;
}

// Defaults describe plain PCM, mono, 22050 Hz, 8 bits. An empty BlockAlign is computed from
// channels and bits.
struct Fmt {
    uint16_t Tag = 1;
    uint16_t Channels = 1;
    uint32_t Rate = 22050;
    uint16_t Bits = 8;
    std::optional<uint16_t> BlockAlign = std::nullopt;
};

Bytes FmtBody(const Fmt& f) {
    Bytes b;
    // For 2 channels of 16 bits the default align is 2 * 16 / 8 = 4. The byte rate is the rate
    // times that align, in uint32 arithmetic.
    const uint16_t align = f.BlockAlign.value_or(static_cast<uint16_t>(f.Channels * f.Bits / 8));
    Put16(b, f.Tag);
    Put16(b, f.Channels);
    Put32(b, f.Rate);
    Put32(b, f.Rate * align);
    Put16(b, align);
    Put16(b, f.Bits);
    return b;
}

// WAVE_FORMAT_EXTENSIBLE around a sub-format tag (1 is PCM, 3 is float).
Bytes ExtensibleBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag,
                     std::optional<uint32_t> mask = std::nullopt) {
    // Starts with the 16 common bytes under tag 0xFFFE. Then come the extension size 22, the valid
    // bits, the channel mask (3 for stereo and 4 otherwise, unless given) and the two-byte
    // sub-format tag.
    Bytes b = FmtBody({0xFFFE, channels, rate, bits, std::nullopt});
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, mask.value_or(channels == 2 ? 3 : 4));
    Put16(b, subTag);
    // The fixed 14 bytes that complete the 16-byte sub-format field after its tag.
    const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks, std::optional<uint32_t> riffSize = std::nullopt) {
    Bytes inner;
    PutId(inner, "WAVE");
    for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes b;
    PutId(b, "RIFF");
    // The RIFF size counts everything after its own 8-byte header, beginning with WAVE.
    Put32(b, riffSize.value_or(static_cast<uint32_t>(inner.size())));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes Samples(size_t n, uint8_t seed = 1) {
    Bytes s(n);
    // A repeatable pattern stepping by 7 modulo 256, so bytes taken from the wrong place do not
    // compare equal.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(seed + i * 7);
    return s;
}

// Name becomes the test name; Expected holds the bytes ParseWave must return.
struct ValidCase {
    const char* Name;
    Bytes Image;
    PcmFormat Format;
    Bytes Expected;
};

class ValidWave : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidWave, GivesFormatAndWholeFrames) {
    const ValidCase& c = GetParam();
    WaveResult result = ParseWave(c.Image);
    // On failure, the message names the refusal reason.
    ASSERT_TRUE(std::holds_alternative<WaveFile>(result)) << Describe(std::get<WaveError>(result));
    const WaveFile& wave = std::get<WaveFile>(result);
    EXPECT_EQ(wave.Format, c.Format);
    EXPECT_EQ(wave.Samples, c.Expected);
}

std::vector<ValidCase> ValidCases() {
    const Bytes odd = Samples(1001);
    const Bytes s16 = Samples(4000, 3);
    const Bytes list = {'I', 'N', 'F', 'O', 'a', 'b', 'c'};  // odd: needs its fill byte
    // Data that does not fill a last frame is cut. 1001 bytes of 16-bit stereo (4 bytes a frame)
    // give 1000. 4000 bytes of 24-bit stereo (6 bytes) or of 24-bit six-channel audio (18 bytes)
    // give 3996. The extensible channel mask is kept in the cases where its bit count matches the
    // channels, and dropped for 8 channels with a two-bit mask.
    return {
        {"U8Mono22050OddDataWithFactChunk",
         Riff({Chunk("fmt ", FmtBody({})), Chunk("fact", {0xE9, 3, 0, 0}), Chunk("data", odd)}),
         {1, 22050, SampleType::UInt8},
         odd},
        {"U8Mono11025AfterOddListChunk",
         Riff({Chunk("LIST", list), Chunk("fmt ", FmtBody({.Rate = 11025})), Chunk("data", odd)}),
         {1, 11025, SampleType::UInt8},
         odd},
        {"U8Stereo8000",
         Riff({Chunk("fmt ", FmtBody({.Channels = 2, .Rate = 8000})), Chunk("data", s16)}),
         {2, 8000, SampleType::UInt8},
         s16},
        {"S16Mono44100",
         Riff({Chunk("fmt ", FmtBody({.Rate = 44100, .Bits = 16})), Chunk("data", s16)}),
         {1, 44100, SampleType::Int16},
         s16},
        {"S16Stereo48000ListAfterData",
         Riff({Chunk("fmt ", FmtBody({.Channels = 2, .Rate = 48000, .Bits = 16})), Chunk("data", s16),
               Chunk("LIST", list)}),
         {2, 48000, SampleType::Int16},
         s16},
        {"S16StereoPartialFrameDropped",
         Riff({Chunk("fmt ", FmtBody({.Channels = 2, .Rate = 44100, .Bits = 16})), Chunk("data", odd)}),
         {2, 44100, SampleType::Int16},
         Bytes(odd.begin(), odd.begin() + 1000)},
        {"ExtensiblePcmS16Stereo",
         Riff({Chunk("fmt ", ExtensibleBody(2, 44100, 16, 1)), Chunk("data", s16)}),
         {2, 44100, SampleType::Int16, 3},
         s16},
        {"S24Stereo96000",  // what most audio editors save
         Riff({Chunk("fmt ", FmtBody({.Channels = 2, .Rate = 96000, .Bits = 24})), Chunk("data", s16)}),
         {2, 96000, SampleType::Int24},
         Bytes(s16.begin(), s16.begin() + 3996)},
        {"S32Mono192000",
         Riff({Chunk("fmt ", FmtBody({.Rate = 192000, .Bits = 32})), Chunk("data", s16)}),
         {1, 192000, SampleType::Int32},
         s16},
        {"FloatStereo48000",
         Riff({Chunk("fmt ", FmtBody({.Tag = 3, .Channels = 2, .Rate = 48000, .Bits = 32})),
               Chunk("data", s16)}),
         {2, 48000, SampleType::Float32},
         s16},
        {"ExtensibleFloatMono",
         Riff({Chunk("fmt ", ExtensibleBody(1, 44100, 32, 3)), Chunk("data", s16)}),
         {1, 44100, SampleType::Float32, 4},
         s16},
        {"ExtensibleS24FiveOneWithItsSpeakers",
         Riff({Chunk("fmt ", ExtensibleBody(6, 48000, 24, 1, 0x3F)), Chunk("data", s16)}),
         {6, 48000, SampleType::Int24, 0x3F},
         Bytes(s16.begin(), s16.begin() + 3996)},
        {"ExtensibleMaskNotOneSpeakerPerChannelIsTheUsualOrder",
         Riff({Chunk("fmt ", ExtensibleBody(8, 8000, 16, 1, 0x3)), Chunk("data", s16)}),
         {8, 8000, SampleType::Int16},
         s16},
        {"LongerFmtChunk",  // cbSize and extra bytes after a plain PCM format
         Riff({Chunk("fmt ",
                     [] {
                         // An 18-byte fmt chunk: two bytes beyond the 16 that plain PCM uses,
                         // which the reader must step over.
                         Bytes b = FmtBody({});
                         Put16(b, 0);
                         return b;
                     }()),
               Chunk("data", odd)}),
         {1, 22050, SampleType::UInt8},
         odd},
        {"RiffSizeTooLargeLastFillByteMissing",
         [&] {
             // A RIFF size far past the file's end, with the final fill byte removed, still
             // parses, because the data chunk itself lies wholly inside the file.
             Bytes b = Riff({Chunk("fmt ", FmtBody({})), Chunk("data", odd)}, 0xFFFFFFF0);
             b.pop_back();
             return b;
         }(),
         {1, 22050, SampleType::UInt8},
         odd},
    };
}

// Each case is named by its Name field in the test output.
INSTANTIATE_TEST_SUITE_P(Files, ValidWave, testing::ValuesIn(ValidCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

struct BrokenCase {
    const char* Name;
    Bytes Image;
    WaveError Expected;
};

class BrokenWave : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWave, IsRefusedWithItsReason) {
    const BrokenCase& c = GetParam();
    WaveResult result = ParseWave(c.Image);
    ASSERT_TRUE(std::holds_alternative<WaveError>(result));
    EXPECT_EQ(std::get<WaveError>(result), c.Expected) << Describe(std::get<WaveError>(result));
}

std::vector<BrokenCase> BrokenCases() {
    // 100 bytes is even, so there is no fill byte; a size field of 101 then claims one byte the
    // file lacks.
    const Bytes data = Chunk("data", Samples(100));
    const Bytes fmt = Chunk("fmt ", FmtBody({}));
    // good is 12 header bytes, a 24-byte fmt chunk and a 108-byte data chunk. Cut at 11 bytes it
    // is Truncated, at 12 it has no fmt, and at 30 the fmt body has only 10 of its 16 bytes.
    const Bytes good = Riff({fmt, data});
    // Only the fmt chunk changes, so each such case names one bad field.
    auto withFmt = [&](const Fmt& f) { return Riff({Chunk("fmt ", FmtBody(f)), data}); };
    // A chunk running past the end gives ChunkPastEnd, but the data chunk gives DataPastEnd.
    // BlockAlign is given for zero channels, 12 bits and zero bits, whose computed defaults would
    // be 0, 1 and 0. Rates 7999 and 192001 are refused while 8000 and 192000 parse above, and
    // float accepts only 32 bits.
    return {
        {"Empty", {}, WaveError::Truncated},
        {"TruncatedHeader", Bytes(good.begin(), good.begin() + 11), WaveError::Truncated},
        {"HeaderOnly", Bytes(good.begin(), good.begin() + 12), WaveError::NoFormat},
        {"NotRiff",
         [&] {
             Bytes b = good;
             // Index 3 is the last letter of RIFF; index 8 below is the first letter of WAVE.
             b[3] = 'X';
             return b;
         }(),
         WaveError::NotRiffWave},
        {"NotWave",
         [&] {
             Bytes b = good;
             b[8] = 'A';
             return b;
         }(),
         WaveError::NotRiffWave},
        {"FmtCutShort", Bytes(good.begin(), good.begin() + 30), WaveError::ChunkPastEnd},
        {"HugeChunkBeforeData", Riff({fmt, Chunk("LIST", {1, 2}, 0xFFFFFFFF), data}),
         WaveError::ChunkPastEnd},
        {"DataOneBytePastEnd", Riff({fmt, Chunk("data", Samples(100), 101)}), WaveError::DataPastEnd},
        {"HugeDataSize", Riff({fmt, Chunk("data", Samples(100), 0xFFFFFFFF)}), WaveError::DataPastEnd},
        {"ZeroChannels", withFmt({.Channels = 0, .BlockAlign = 1}), WaveError::NoChannels},
        {"NineChannels", withFmt({.Channels = 9}), WaveError::TooManyChannels},
        {"TwelveBits", withFmt({.Bits = 12, .BlockAlign = 2}), WaveError::BadBits},
        {"SixtyFourBits", withFmt({.Bits = 64}), WaveError::BadBits},
        {"ZeroBits", withFmt({.Bits = 0, .BlockAlign = 1}), WaveError::BadBits},
        {"RateTooLow", withFmt({.Rate = 7999}), WaveError::BadRate},
        {"RateTooHigh", withFmt({.Rate = 192001}), WaveError::BadRate},
        {"HugeRate", withFmt({.Rate = 0xFFFFFFFF}), WaveError::BadRate},
        {"BlockAlignMismatch", withFmt({.Channels = 2, .Bits = 16, .BlockAlign = 2}),
         WaveError::BadBlockAlign},
        {"ZeroBlockAlign", withFmt({.BlockAlign = 0}), WaveError::BadBlockAlign},
        {"Float16", withFmt({.Tag = 3, .Bits = 16}), WaveError::BadBits},
        {"Float64", withFmt({.Tag = 3, .Bits = 64}), WaveError::BadBits},
        {"Adpcm", withFmt({.Tag = 2}), WaveError::NotPcm},
        {"ExtensibleFloat16", Riff({Chunk("fmt ", ExtensibleBody(1, 22050, 16, 3)), data}),
         WaveError::BadBits},
        {"ExtensibleAdpcm", Riff({Chunk("fmt ", ExtensibleBody(1, 22050, 16, 2)), data}), WaveError::NotPcm},
        {"FmtTooShort",
         Riff({Chunk("fmt ",
                     [] {
                         Bytes b = FmtBody({});
                         // Cut to 14 bytes, two short of what FmtBody writes. The chunk's own size
                         // is accurate, so the result is NoFormat, not ChunkPastEnd.
                         b.resize(14);
                         return b;
                     }()),
               data}),
         WaveError::NoFormat},
        {"NoFmt", Riff({data}), WaveError::NoFormat},
        {"NoData", Riff({fmt, Chunk("LIST", {1, 2, 3, 4})}), WaveError::NoData},
        {"EmptyData", Riff({fmt, Chunk("data", {})}), WaveError::NoSamples},
        {"LessThanOneFrame",
         Riff({Chunk("fmt ", FmtBody({.Channels = 2, .Bits = 16})), Chunk("data", Samples(3))}),
         WaveError::NoSamples},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenWave, testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WaveFile, RandomBytesNeverParseAsGarbage) {
    // A fixed seed, so any failure repeats on every run.
    std::mt19937 random(20261215);
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 0 to 199.
        Bytes b(random() % 200);
        for (uint8_t& x : b) x = static_cast<uint8_t>(random());
        // Half the inputs get a real header, so that the chunk walk is reached.
        if (i % 2 && b.size() >= 12) {
            std::memcpy(b.data(), "RIFF", 4);
            std::memcpy(b.data() + 8, "WAVE", 4);
        }
        WaveResult result = ParseWave(b);
        // Refusal is fine for random input. Anything accepted must hold at least one frame, only
        // whole frames, and no more bytes than the input.
        if (auto* wave = std::get_if<WaveFile>(&result)) {
            ASSERT_FALSE(wave->Samples.empty());
            ASSERT_EQ(wave->Samples.size() % wave->Format.BytesPerFrame(), 0u);
            ASSERT_LE(wave->Samples.size(), b.size());
        }
    }
}

TEST(WaveFile, CountlessTinyChunksCostFewReads) {
    // 200,000 empty chunks before the format: each chunk read on its own
    // would be 200,000 reads of the file.
    Bytes image;
    // Each empty chunk is 8 bytes, so 200,000 of them put 1.6 MB ahead of the format.
    const Bytes empty = Chunk("junk", {});
    for (int i = 0; i < 200000; ++i) image.insert(image.end(), empty.begin(), empty.end());
    const Bytes rest = Chunk("fmt ", FmtBody({}));
    image.insert(image.end(), rest.begin(), rest.end());
    const Bytes data = Chunk("data", Samples(10));
    image.insert(image.end(), data.begin(), data.end());
    // Riff only concatenates what it is given, so the whole run goes under one RIFF header.
    image = Riff({image});

    int reads = 0;
    const auto located = LocateWave(image.size(), [&](uint64_t offset, size_t size, uint8_t* out) {
        ++reads;
        // Written as size > length - offset so that offset + size cannot overflow; a read past the
        // end returns false.
        if (offset > image.size() || size > image.size() - offset) return false;
        std::memcpy(out, image.data() + offset, size);
        return true;
    });
    ASSERT_TRUE(std::holds_alternative<WaveLayout>(located));
    EXPECT_EQ(std::get<WaveLayout>(located).DataBytes, 10u);
    // Limits the number of calls to the reader, whatever the chunk count.
    EXPECT_LT(reads, 100) << "reads of a " << image.size() << "-byte file";
}

class WaveFileOnDisk : public testing::Test {
protected:
    // Files live in a QTemporaryDir that is removed with the fixture.
    std::string PathOf(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::string Write(const char* name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    QTemporaryDir dir_;
};

Bytes AllOf(const PcmSamples& samples) {
    Bytes all(samples.Size());
    // CopyAt from offset 0 must return the full size, so every sample is reachable.
    EXPECT_EQ(samples.CopyAt(0, all.data(), all.size()), all.size());
    return all;
}

TEST_F(WaveFileOnDisk, ReadsAValidFile) {
    const Bytes samples = Samples(501);
    auto result = ReadWaveFile(Write("a.wav", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", samples)})));
    ASSERT_TRUE(std::holds_alternative<WaveSound>(result));
    EXPECT_EQ(AllOf(*std::get<WaveSound>(result).Samples), samples);
}

TEST_F(WaveFileOnDisk, TheLargestFileIsPlayedFromTheFileNotHeldInMemory) {
    // 64 MiB of float stereo at 192 kHz, less its headers: about 44 s.
    Bytes head = Riff({Chunk("fmt ", FmtBody({.Tag = 3, .Channels = 2, .Rate = 192000, .Bits = 32})),
                       Chunk("data", {}, 0)});
    // The first header only fixes the header length. The data then fills the rest up to
    // MaxWaveFileBytes, rounded down to whole 8-byte frames of 32-bit float stereo.
    const uint32_t dataBytes = static_cast<uint32_t>(MaxWaveFileBytes - head.size()) / 8 * 8;
    head = Riff({Chunk("fmt ", FmtBody({.Tag = 3, .Channels = 2, .Rate = 192000, .Bits = 32})),
                 Chunk("data", {}, dataBytes)},
                static_cast<uint32_t>(head.size() - 8 + dataBytes));
    const std::string path = Write("largest.wav", head);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const Bytes block = Samples(1 << 20, 9);
        // Appends the data in 1 MiB blocks of one pattern, with the last block cut to what is
        // left.
        for (uint32_t left = dataBytes; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(block.size()));
            out.write(reinterpret_cast<const char*>(block.data()), n);
            left -= n;
        }
    }
    // Rounding to frames drops at most 7 bytes, so the file ends within 8 bytes of the limit.
    ASSERT_GT(std::filesystem::file_size(path), MaxWaveFileBytes - 8);  // whole frames

    // Resident memory is measured before and after; holding the file's samples in memory would
    // raise it by about the file size, far over the 4096 kB allowed.
    const long before = OwnMemoryKb();
    auto result = ReadWaveFile(path);
    const long after = OwnMemoryKb();
    ASSERT_TRUE(std::holds_alternative<WaveSound>(result)) << Describe(std::get<WaveError>(result));
    const WaveSound& sound = std::get<WaveSound>(result);
    EXPECT_EQ(sound.Format, (PcmFormat{2, 192000, SampleType::Float32}));
    ASSERT_EQ(sound.Samples->Size(), dataBytes);
    EXPECT_LT(after - before, 4096) << "kB held after reading a 64 MiB file";
    // Its samples are there all the same, the last ones too.
    Bytes last(1000);
    ASSERT_EQ(sound.Samples->CopyAt(dataBytes - 1000, last.data(), last.size()), last.size());
    const Bytes block = Samples(1 << 20, 9);
    // The data repeats the block, so data byte i equals block byte i % block.size().
    const size_t at = (dataBytes - 1000) % block.size();
    EXPECT_TRUE(std::equal(last.begin(), last.end(), block.begin() + static_cast<ptrdiff_t>(at)));
}

TEST_F(WaveFileOnDisk, RefusesWhatIsNotASmallRegularFile) {
    std::filesystem::create_directory(PathOf("dir.wav"));
    ASSERT_EQ(::mkfifo(PathOf("fifo.wav").c_str(), 0600), 0);  // opening it must not block
    const std::string big = Write("big.wav", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Samples(100))}));
    std::filesystem::resize_file(big, MaxWaveFileBytes + 1);  // sparse: cheap to make
    const std::string empty = Write("empty.wav", {});

    // A missing file, a missing folder, a directory and a FIFO all give NotAFile. One byte over
    // the limit gives TooLarge, and an empty regular file reaches parsing and is Truncated.
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(PathOf("missing.wav"))), WaveError::NotAFile);
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(PathOf("missing/a.wav"))), WaveError::NotAFile);
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(PathOf("dir.wav"))), WaveError::NotAFile);
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(PathOf("fifo.wav"))), WaveError::NotAFile);
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(big)), WaveError::TooLarge);
    EXPECT_EQ(std::get<WaveError>(ReadWaveFile(empty)), WaveError::Truncated);
}

}  // namespace
}  // namespace tokivu
