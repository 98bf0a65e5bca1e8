// The built-in sounds, synthesised deterministically, and their WAV layout.
#pragma once

#include <cstdint>
#include <vector>

namespace artgen {

// PBC0: the clock's tick-tock loop, 8-bit unsigned mono at 22050 Hz (128 = silence).
std::vector<std::uint8_t> SynthTickTock();
// PBC1: the panel click, looped as the alarm; spans 1..254.
std::vector<std::uint8_t> SynthAlarm();
// CHIME: the full hour's chime, two soft strokes of a small bell, falling a fifth.
std::vector<std::uint8_t> SynthChime();

// RIFF/WAVE PCM, mono 8-bit 22050 Hz. withFact adds a "fact" chunk (sample
// count) and pads odd data to an even length; without it nothing is padded.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::uint8_t>& samples, bool withFact);

}  // namespace artgen
