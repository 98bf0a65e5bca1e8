#pragma once
#include "core/time_source.h"

namespace tokivu {

// The local wall-clock time of this machine.
class LocalClock final : public TimeSource {
public:
    LocalTime Now() override;
};

}  // namespace tokivu
