#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "media/pcm_format.h"
#include "media/wave_file.h"

namespace tokivu {

// Converts a sound to another sample type, channel count and rate, for a
// device that cannot take the file's own format. Gives nothing if the result
// would exceed maxBytes, so that a long file cannot blow up in size.
std::optional<std::vector<uint8_t>> ConvertPcm(const WaveFile& wave, const PcmFormat& to, uint64_t maxBytes);

}  // namespace tokivu
