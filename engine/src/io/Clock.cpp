/*
 * Tells the time in whole seconds, from the engine's fixed value while one is set and otherwise
 * from the system clock.
 */
#include "engine/io/Clock.h"

#include <ctime>

#include "core/EngineState.h"
#include "engine/core/Engine.h"

namespace eng::Clock {

int64_t now() {
    const ClockState& c = engine().clock();
    return c.fixed ? *c.fixed : static_cast<int64_t>(std::time(nullptr));
}

void setFixed(int64_t epochSeconds) {
    engine().clock().fixed = epochSeconds;
}

void clearFixed() {
    engine().clock().fixed.reset();
}

}  // namespace eng::Clock
