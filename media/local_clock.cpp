#include "media/local_clock.h"

#include <QTime>

namespace tokivu {

LocalTime LocalClock::Now() {
    const QTime t = QTime::currentTime();
    return {t.hour(), t.minute(), t.second(), t.msec()};
}

}  // namespace tokivu
