#pragma once
// A token bucket on the service's clock: `rate` tokens a second, at most `burst` saved up; each
// thing let through takes one. Starts full.
#include <algorithm>

namespace matchd {

class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}

    /// Whether one more may pass at `now` (taking its token if so).
    bool take(double now) {
        if (now > last_) {
            tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
            last_ = now;
        }
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }

private:
    double rate_ = 1;
    double burst_ = 1;
    double tokens_ = 1;
    double last_ = 0;
};

}  // namespace matchd
