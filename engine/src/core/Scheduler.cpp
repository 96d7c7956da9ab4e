#include "engine/core/Scheduler.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng {

namespace {

// Sums of frame steps are compared with intervals written as decimal seconds: without a little
// slack a timer of exactly two frames could wait for a third.
constexpr double kSlack = 1e-7;

struct TimerEntry {
    void* target = nullptr;
    std::string key;
    Scheduler::Callback cb;
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;    // since scheduled or last fired
    unsigned remaining = 0;  // firings left after the next one (REPEAT_FOREVER: no end)
    bool waitingDelay = false;
    bool paused = false;
    bool removed = false;
};

struct Update {
    void* target = nullptr;
    Scheduler::Callback cb;
    int priority = 0;
    bool paused = false;
    bool removed = false;
};

}  // namespace

struct Scheduler::Impl {
    std::vector<TimerEntry> timers;
    std::vector<TimerEntry> newTimers;  // scheduled during a step: they count from the next frame
    std::vector<Update> updates;        // sorted by priority, ties in arrival order
    std::vector<Update> newUpdates;
    std::unordered_set<const void*> pausedTargets;
    std::vector<std::function<void()>> nextFrame;
    std::vector<std::function<void()>> running;
    bool stepping = false;
    bool dirty = false;  // something was marked removed during a step

    TimerEntry* findTimer(const std::string& key, const void* target) {
        for (auto* list : {&timers, &newTimers})
            for (TimerEntry& t : *list)
                if (!t.removed && t.target == target && t.key == key) return &t;
        return nullptr;
    }
    Update* findUpdate(const void* target) {
        for (auto* list : {&updates, &newUpdates})
            for (Update& u : *list)
                if (!u.removed && u.target == target) return &u;
        return nullptr;
    }
    void insertUpdate(Update u) {
        auto at = std::upper_bound(updates.begin(), updates.end(), u.priority,
                                   [](int p, const Update& e) { return p < e.priority; });
        updates.insert(at, std::move(u));
    }
    // Drops removed entries; outside a step only, so no loop holds a reference into the lists.
    void compact() {
        if (stepping) {
            dirty = true;
            return;
        }
        // Callbacks are destroyed after the lists are consistent again: a captured reference
        // released here may run a destructor that calls back into the scheduler.
        std::vector<TimerEntry> deadTimers;
        std::vector<Update> deadUpdates;
        auto splitTimers = [&](std::vector<TimerEntry>& v) {
            auto it =
                std::stable_partition(v.begin(), v.end(), [](const TimerEntry& t) { return !t.removed; });
            if (it == v.end()) return;
            for (auto j = it; j != v.end(); ++j) deadTimers.push_back(std::move(*j));
            v.erase(it, v.end());
        };
        auto splitUpdates = [&](std::vector<Update>& v) {
            auto it = std::stable_partition(v.begin(), v.end(), [](const Update& u) { return !u.removed; });
            if (it == v.end()) return;
            for (auto j = it; j != v.end(); ++j) deadUpdates.push_back(std::move(*j));
            v.erase(it, v.end());
        };
        splitTimers(timers);
        splitTimers(newTimers);
        splitUpdates(updates);
        splitUpdates(newUpdates);
        dirty = false;
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    // Take the lists out first: destroying a callback may call back into this scheduler, which
    // then finds no Impl and does nothing.
    std::unique_ptr<Impl> impl = std::move(impl_);
    impl->stepping = true;
    for (TimerEntry& t : impl->timers) t.removed = true;
    for (TimerEntry& t : impl->newTimers) t.removed = true;
    for (Update& u : impl->updates) u.removed = true;
    for (Update& u : impl->newUpdates) u.removed = true;
    std::vector<TimerEntry> timers = std::move(impl->timers);
    std::vector<TimerEntry> newTimers = std::move(impl->newTimers);
    std::vector<Update> updates = std::move(impl->updates);
    std::vector<Update> newUpdates = std::move(impl->newUpdates);
    std::vector<std::function<void()>> next = std::move(impl->nextFrame);
    timers.clear();
    newTimers.clear();
    updates.clear();
    newUpdates.clear();
    next.clear();
}

void Scheduler::schedule(Timer timer) {
    if (!impl_ || !timer.callback) return;
    const float interval = std::max(timer.interval, 0.f);
    const float delay = std::max(timer.delay, 0.f);
    if (TimerEntry* t = impl_->findTimer(timer.key, timer.target)) {
        t->interval = interval;
        return;
    }
    TimerEntry t;
    t.target = timer.target;
    t.key = std::move(timer.key);
    t.cb = std::move(timer.callback);
    t.interval = interval;
    t.delay = delay;
    t.remaining = timer.repeat;
    t.waitingDelay = delay > 0.f;
    if (timer.paused) impl_->pausedTargets.insert(timer.target);
    t.paused = impl_->pausedTargets.count(timer.target) != 0;
    (impl_->stepping ? impl_->newTimers : impl_->timers).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!impl_) return;
    if (TimerEntry* t = impl_->findTimer(key, target)) {
        t->removed = true;
        impl_->compact();
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!impl_) return;
    bool any = false;
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (TimerEntry& t : *list)
            if (t.target == target && !t.removed) t.removed = any = true;
    for (auto* list : {&impl_->updates, &impl_->newUpdates})
        for (Update& u : *list)
            if (u.target == target && !u.removed) u.removed = any = true;
    // A later object at the same address must not inherit the pause.
    impl_->pausedTargets.erase(target);
    if (any) impl_->compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_ && impl_->findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused) {
    if (!impl_ || !cb) return;
    if (impl_->findUpdate(target)) return;
    Update u;
    u.target = target;
    u.cb = std::move(cb);
    u.priority = priority;
    if (paused) impl_->pausedTargets.insert(target);
    u.paused = impl_->pausedTargets.count(target) != 0;
    if (impl_->stepping)
        impl_->newUpdates.push_back(std::move(u));
    else
        impl_->insertUpdate(std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!impl_) return;
    if (Update* u = impl_->findUpdate(target)) {
        u->removed = true;
        impl_->compact();
    }
}

void Scheduler::pauseTarget(void* target) {
    if (!impl_) return;
    impl_->pausedTargets.insert(target);
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (TimerEntry& t : *list)
            if (t.target == target) t.paused = true;
    for (auto* list : {&impl_->updates, &impl_->newUpdates})
        for (Update& u : *list)
            if (u.target == target) u.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (!impl_) return;
    impl_->pausedTargets.erase(target);
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (TimerEntry& t : *list)
            if (t.target == target) t.paused = false;
    for (auto* list : {&impl_->updates, &impl_->newUpdates})
        for (Update& u : *list)
            if (u.target == target) u.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return impl_ && impl_->pausedTargets.count(target) != 0;
}

void Scheduler::performInNextFrame(std::function<void()> fn) {
    if (impl_ && fn) impl_->nextFrame.push_back(std::move(fn));
}

void Scheduler::unscheduleAll() {
    if (!impl_) return;
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (TimerEntry& t : *list) t.removed = true;
    for (auto* list : {&impl_->updates, &impl_->newUpdates})
        for (Update& u : *list) u.removed = true;
    impl_->pausedTargets.clear();
    impl_->compact();
}

void Scheduler::update(float frameDt) {
    Impl& s = *impl_;
    const double dt = double(frameDt) * timeScale_;

    // Entries scheduled since the last step join now and count this frame.
    for (TimerEntry& t : s.newTimers) s.timers.push_back(std::move(t));
    s.newTimers.clear();
    for (Update& u : s.newUpdates) s.insertUpdate(std::move(u));
    s.newUpdates.clear();

    s.stepping = true;
    if (!s.nextFrame.empty()) {
        s.running.swap(s.nextFrame);
        for (auto& fn : s.running) fn();
        s.running.clear();
    }

    // Indices, not iterators: nothing is inserted into these lists while stepping (new entries
    // wait in newTimers/newUpdates), and removal only marks.
    for (size_t i = 0; i < s.updates.size(); ++i) {  // NOLINT(modernize-loop-convert): see above
        Update& u = s.updates[i];
        if (!u.removed && !u.paused) u.cb(float(dt));
    }
    for (size_t i = 0; i < s.timers.size(); ++i) {
        TimerEntry& t = s.timers[i];
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        const double due = t.waitingDelay ? t.delay : t.interval;
        if (t.elapsed + kSlack < due) continue;
        const float firedDt = float(t.elapsed);
        t.elapsed = 0.0;
        t.waitingDelay = false;
        if (t.remaining == 0) {
            t.removed = true;  // the last firing: gone before its callback may schedule the key anew
            s.dirty = true;    // and dropped from the list after the step
        } else if (t.remaining != REPEAT_FOREVER) {
            --t.remaining;
        }
        // The callback runs from the list's storage, which cannot move during the step.
        s.timers[i].cb(firedDt);
    }
    s.stepping = false;
    if (s.dirty) s.compact();
}

size_t Scheduler::timerCount() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (const TimerEntry& t : *list)
            if (!t.removed) ++n;
    return n;
}

}  // namespace eng
