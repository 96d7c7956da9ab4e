#pragma once
// Timers and per-frame updates, by target. Owned by the director; stepped once a frame after
// input. Timers scheduled or removed from inside a callback are safe: a removed timer never fires
// again, a new one starts counting from the next frame.
#include <functional>
#include <string>

namespace eng {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = ~0u;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Fires every `interval` seconds (0: every frame) after an initial `delay`, `repeat` + 1
    /// times in all (REPEAT_FOREVER: until removed). One timer per (target, key): scheduling an
    /// existing key changes its interval only. `dt` passed is the time since the last firing.
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback cb, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(cb), target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    /// Per-frame update of a target, called before the timers; lower priority first.
    void scheduleUpdate(Callback cb, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs a function at the start of the next frame's timer step (e.g. from another step).
    void performInNextFrame(std::function<void()> fn);

    void unscheduleAll();
    /// Speeds the clock up or down (1 normal).
    void setTimeScale(float s) { timeScale_ = s; }
    /// One frame.
    void update(float dt);
    size_t timerCount() const;

    struct Impl;

private:
    Impl* impl_;
    float timeScale_ = 1.f;
};

}  // namespace eng
