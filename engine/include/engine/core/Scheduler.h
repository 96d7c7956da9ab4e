#pragma once
// Timers and per-frame updates, by target. Owned by the director; stepped once a frame after
// input. Timers scheduled or removed from inside a callback are safe: a removed timer never fires
// again, a new one starts counting from the next frame.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    /// Makes a timer's call on behalf of its target (keeping it alive around the call, say):
    /// `invoke(target, callback, dt)` in place of `callback(dt)`.
    using Invoke = void (*)(void* target, const Callback& callback, float dt);
    static constexpr unsigned kRepeatForever = ~0u;

    /// What schedule() sets up; name the fields: `{.callback = f, .target = this, .key = "k"}`.
    struct Timer {
        /// Called with the seconds since the last firing (since scheduled, for the first).
        Callback callback = nullptr;
        /// Whose timer it is: the key is per target, and pausing the target pauses it. Not owned.
        void* target = nullptr;
        /// Seconds between firings; 0 fires every frame.
        float interval = 0.f;
        /// Firings after the first (0: a one-shot; kRepeatForever: until removed).
        unsigned repeat = kRepeatForever;
        /// Seconds before the first firing; 0 waits one interval.
        float delay = 0.f;
        /// Starts paused and marks the target paused, so that what it schedules next waits as
        /// well; timers already running go on. resumeTarget() starts them all.
        bool paused = false;
        /// One timer per (target, key).
        std::string key = {};
        /// How each call is made; null: the callback is called directly.
        Invoke invoke = nullptr;
    };

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Adds a timer; one without a callback is ignored. Scheduling a key the target has already
    /// changes that timer's interval only.
    void schedule(Timer timer);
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
    std::unique_ptr<Impl> impl_;  // null while it is being destroyed: late calls do nothing
    float timeScale_ = 1.f;
};

}  // namespace eng
