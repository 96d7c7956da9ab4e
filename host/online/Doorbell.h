#pragma once
// What a loop with several transports waits on: each transport given the doorbell rings it when
// something arrives on its own threads, and wait() returns at the first ring (or when the time is
// up), so one wait covers all of them.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace online {

class Doorbell {
public:
    /// Any thread.
    void ring();
    /// Returns when rung since the last wait, or after `seconds`; whether it was rung.
    bool wait(double seconds);

private:
    std::mutex mutex_;
    std::condition_variable rung_;
    uint64_t rings_ = 0;
    uint64_t seen_ = 0;
};

}  // namespace online
