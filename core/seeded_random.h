#pragma once
#include <cstdint>
#include <random>

#include "core/random_source.h"

namespace tokivu {

// The program's generator, seeded once when the window is created.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    int RandomBelow(int n) override;

private:
    std::mt19937 engine_;
};

}  // namespace tokivu
