#pragma once
#include <array>
#include <cstdint>

namespace tokivu {

// Eight rows of twenty entries, read as 160 entries row after row: a position
// past the end of a row reads on into the next one, which the start relies on.
inline constexpr int FaceScriptRows = 8;
inline constexpr int FaceScriptRowLength = 20;
using FaceScript = std::array<int8_t, FaceScriptRows * FaceScriptRowLength>;

extern const FaceScript EyeTable;
extern const FaceScript MouthTable;

struct FaceTrack {
    uint8_t Sequence = 0;
    uint8_t Position = 19;
};

inline int8_t ScriptEntry(const FaceScript& table, const FaceTrack& track) {
    return table[track.Sequence * FaceScriptRowLength + track.Position];
}

}  // namespace tokivu
