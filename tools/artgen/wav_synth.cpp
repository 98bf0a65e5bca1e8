#include "wav_synth.h"

#include "le_bytes.h"

#include "tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

constexpr double Rate = SampleRate;

// Fixed-seed xorshift: the sounds must come out identical on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed) {}
    double Next()  // -1..1
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<double>(s_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t s_;
};

struct Mode {
    double Freq;  // Hz
    double Amp;
    double Decay;  // seconds to fall to 1/e
};

// A struck resonator: quick exponential attack, exponential ring-down.
double Ring(const Mode& m, double t, double attack) {
    if (t < 0) return 0;
    return m.Amp * (1 - std::exp(-t / attack)) * std::exp(-t / m.Decay) *
           std::sin(2 * std::numbers::pi * m.Freq * t);
}

// Raised-cosine fade over the last `fade` seconds before `end`; zero after it.
double Taper(double t, double end, double fade) {
    if (t >= end) return 0;
    if (t <= end - fade) return 1;
    return 0.5 + 0.5 * std::cos(std::numbers::pi * (t - (end - fade)) / fade);
}

// One wooden tick: a few damped modes plus a short scrape of filtered noise.
std::vector<double> Tick(const std::vector<Mode>& modes, double length, double contact, std::uint32_t seed) {
    const int n = static_cast<int>(std::lround(length * Rate));
    std::vector<double> out(static_cast<std::size_t>(n));
    Noise noise(seed);
    double prev = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / Rate;
        double v = 0;
        for (const Mode& m : modes) v += Ring(m, t, 0.00025);
        // Differenced noise is tilted to the treble: the dry "contact" of the escapement.
        const double w = noise.Next();
        v += contact * (w - prev) * std::exp(-t / 0.0005);
        prev = w;
        out[static_cast<std::size_t>(i)] = v * Taper(t, length, length * 0.3);
    }
    return out;
}

// Scales so the largest excursion is exactly `peak` steps and writes it at `start`.
void Place(std::vector<std::uint8_t>& samples, const std::vector<double>& sound, int start, int peak) {
    double maxAbs = 0;
    for (double v : sound) maxAbs = std::max(maxAbs, std::abs(v));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const long v = std::lround(sound[i] * peak / maxAbs);
        samples[static_cast<std::size_t>(start) + i] = static_cast<std::uint8_t>(128 + v);
    }
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> SynthTickTock() {
    std::vector<std::uint8_t> samples(TickSamples, 128);
    // Tick: the balance wheel's ~1.2 kHz knock with a dull body under it.
    Place(samples,
          Tick({{1200, 1.0, 0.0075}, {1870, 0.40, 0.0038}, {760, 0.36, 0.0085}, {2950, 0.12, 0.0010}}, 0.025,
               0.22, 0x7a11c0de),
          0, 24);
    // Tock: lower and softer, inside 0.267..0.281 s.
    Place(samples,
          Tick({{880, 1.0, 0.0032}, {1390, 0.40, 0.0020}, {590, 0.30, 0.0040}}, 0.014, 0.15, 0x0b5e55ed),
          static_cast<int>(std::ceil(0.267 * Rate)), 12);
    // The faint catch of the pallet before the next tick.
    Place(samples, Tick({{1500, 1.0, 0.0015}, {2300, 0.5, 0.0010}}, 0.006, 0.1, 0x00c0ffee),
          static_cast<int>(std::ceil(0.533 * Rate)), 2);
    return samples;
}

std::vector<std::uint8_t> SynthAlarm() {
    // Two small bells of slightly different pitch, struck in turn by one hammer.
    // The partials are inharmonic like a real bell's, and die quickly.
    const std::vector<Mode> bells[2] = {
        {{1480, 1.0, 0.030},
         {2390, 0.70, 0.021},
         {3520, 0.50, 0.014},
         {4870, 0.30, 0.009},
         {6310, 0.16, 0.006}},
        {{1660, 1.0, 0.028},
         {2710, 0.66, 0.019},
         {3950, 0.46, 0.013},
         {5420, 0.28, 0.008},
         {7010, 0.14, 0.005}},
    };
    struct Hit {
        double Time, Strength;
    };
    const Hit hits[] = {
        {0.000, 0.85},                                                                            // the click
        {0.080, 1.0},  {0.097, 1.0},  {0.114, 1.0},  {0.131, 1.0},  {0.148, 1.0},  {0.165, 1.0},  // the ring
        {0.190, 0.60}, {0.212, 0.42}, {0.236, 0.28}, {0.262, 0.17}, {0.285, 0.09},  // running down
    };
    constexpr double End = 0.305;

    std::vector<double> x(AlarmSamples, 0.0);
    Noise noise(0x5eed1234);
    for (std::size_t h = 0; h < std::size(hits); ++h) {
        const auto& bell = bells[h % 2];
        const double jitter = 1.0 + 0.04 * noise.Next();  // no two hammer blows alike
        for (int i = 0; i < AlarmSamples; ++i) {
            const double t = i / Rate - hits[h].Time;
            if (t < 0 || t > 0.12) continue;
            double v = 0;
            for (const Mode& m : bell) v += Ring(m, t, 0.00012);
            v += 0.5 * noise.Next() * std::exp(-t / 0.0004);  // the hammer's metal-on-metal tick
            x[static_cast<std::size_t>(i)] += hits[h].Strength * jitter * v;
        }
    }

    // Gentle saturation makes it loud without flattening it into a square wave.
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::abs(v));
    double maxPos = 0, maxNeg = 0;
    for (int i = 0; i < AlarmSamples; ++i) {
        double& v = x[static_cast<std::size_t>(i)];
        v = std::tanh(1.8 * v / peak) * Taper(i / Rate, End, 0.015);
        maxPos = std::max(maxPos, v);
        maxNeg = std::max(maxNeg, -v);
    }
    // Full scale is 1..254: both extremes land exactly there.
    std::vector<std::uint8_t> samples(AlarmSamples);
    for (int i = 0; i < AlarmSamples; ++i) {
        const double v = x[static_cast<std::size_t>(i)];
        const long s = std::lround(v >= 0 ? v * 126 / maxPos : v * 127 / maxNeg);
        samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(128 + s);
    }
    return samples;
}

std::vector<std::uint8_t> SynthChime() {
    // A bell's partials (hum, prime, tierce, quint, nominal) over each stroke's
    // note, struck softly and left to ring; the second note a fifth below.
    const double partials[][2] = {{0.5, 0.35}, {1.0, 1.0},  {1.19, 0.30},
                                  {1.5, 0.22}, {2.0, 0.45}, {2.61, 0.12}};
    struct Stroke {
        double Time, Note;
    };
    const Stroke strokes[] = {{0.0, 784.0}, {0.55, 523.25}};
    constexpr double Length = 1.8;
    const int n = static_cast<int>(std::lround(Length * Rate));
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (const Stroke& stroke : strokes) {
        for (int i = 0; i < n; ++i) {
            const double t = i / Rate - stroke.Time;
            if (t < 0) continue;
            double v = 0;
            for (const auto& [ratio, amp] : partials)
                v += Ring({stroke.Note * ratio, amp, 0.55 / std::sqrt(ratio)}, t, 0.002);
            x[static_cast<std::size_t>(i)] += v * Taper(i / Rate, Length, 0.3);
        }
    }
    std::vector<std::uint8_t> samples(x.size(), 128);
    Place(samples, x, 0, 90);
    return samples;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::uint8_t>& samples, bool withFact) {
    const auto n = static_cast<std::uint32_t>(samples.size());
    const bool pad = withFact && (n % 2);
    const std::uint32_t total = 12 + 24 + (withFact ? 12 : 0) + 8 + n + (pad ? 1 : 0);

    std::vector<std::uint8_t> out;
    out.reserve(total);
    PutTag(out, "RIFF");
    Put32(out, total - 8);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, SampleRate);
    Put32(out, SampleRate);  // bytes per second
    Put16(out, 1);           // block align
    Put16(out, 8);           // bits per sample
    if (withFact) {
        PutTag(out, "fact");
        Put32(out, 4);
        Put32(out, n);
    }
    PutTag(out, "data");
    Put32(out, n);
    out.insert(out.end(), samples.begin(), samples.end());
    if (pad) out.push_back(0);
    return out;
}

}  // namespace artgen
