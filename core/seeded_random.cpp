#include "core/seeded_random.h"

namespace tokivu {

int SeededRandom::RandomBelow(int n) {
    // Rejection keeps every value equally likely and, unlike the standard
    // distributions, gives the same sequence with every library.
    const uint32_t range = static_cast<uint32_t>(n);
    const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    uint32_t draw;
    do {
        draw = static_cast<uint32_t>(engine_());
    } while (draw >= limit);
    return static_cast<int>(draw % range);
}

}  // namespace tokivu
