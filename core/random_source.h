#pragma once

namespace tokivu {

// The one seam through which the core draws random numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // An integer from 0 to n - 1, each with equal chance; n >= 1.
    virtual int RandomBelow(int n) = 0;
};

}  // namespace tokivu
