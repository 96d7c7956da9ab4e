/*
 * Counts rings under a mutex, so one that comes before wait() still ends it at once.
 */
#include "host/online/Doorbell.h"

#include <chrono>

namespace online {

void Doorbell::ring() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++rings_;
    }
    rung_.notify_all();
}

bool Doorbell::wait(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool rang = rung_.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                                     [this] { return rings_ != seen_; });
    // Takes in every ring so far, so several together end one wait.
    seen_ = rings_;
    return rang;
}

}  // namespace online
