#pragma once

namespace tokivu {

// a / b rounded towards minus infinity, for negative a or b too (b != 0).
template <class Integer>
constexpr Integer FloorDiv(Integer a, Integer b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace tokivu
