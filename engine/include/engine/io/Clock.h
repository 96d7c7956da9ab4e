#pragma once
// The current time for the rare logic that needs the calendar (an agreement's date). Tests and the
// driver set it; otherwise it is the system clock.
#include <cstdint>

namespace eng::Clock {

/// Seconds since the epoch.
int64_t now();
void setFixed(int64_t epochSeconds);
void clearFixed();

}  // namespace eng::Clock
