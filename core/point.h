#pragma once
#include <cstdint>

namespace tokivu {

// A point of the back buffer or of a scene picture.
struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace tokivu
