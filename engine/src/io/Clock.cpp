#include "engine/io/Clock.h"

#include <ctime>
#include <optional>

namespace eng::Clock {

namespace {
std::optional<int64_t> s_fixed;
}

int64_t now() {
    return s_fixed ? *s_fixed : static_cast<int64_t>(std::time(nullptr));
}

void setFixed(int64_t epochSeconds) {
    s_fixed = epochSeconds;
}

void clearFixed() {
    s_fixed.reset();
}

}  // namespace eng::Clock
