#include "engine/core/Scheduler.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/SlotPool.h"

namespace eng {

namespace {

// Sums of frame steps are compared with intervals written as decimal seconds: without a little
// slack a timer of exactly two frames could wait for a third.
constexpr double kSlack = 1e-7;
// Removed entries stay in the lists, marked, until they are at least this many and outnumber the
// live ones: removing a target's timers costs the same whatever else is scheduled.
constexpr size_t kMinDeadBeforeCompaction = 32;
// How far ahead a frame's step asks the memory for the timers it looks at next.
constexpr size_t kPrefetchAhead = 8;

// Entries and the index come from the engine's slot pool: a scene of many nodes with timers frees
// them by the thousand at its end.
struct TimerEntry {
    static void* operator new(std::size_t bytes) { return allocatePooled(bytes); }
    static void operator delete(void* object, std::size_t bytes) { freePooled(object, bytes); }

    void* target = nullptr;
    std::string key;
    Scheduler::Callback cb;
    Scheduler::Invoke invoke = nullptr;
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;    // since scheduled or last fired
    unsigned remaining = 0;  // firings left after the next one (kRepeatForever: no end)
    bool waitingDelay = false;
    bool paused = false;
    bool removed = false;
};

struct Update {
    static void* operator new(std::size_t bytes) { return allocatePooled(bytes); }
    static void operator delete(void* object, std::size_t bytes) { freePooled(object, bytes); }

    void* target = nullptr;
    Scheduler::Callback cb;
    int priority = 0;
    bool paused = false;
    bool removed = false;
};

// What one target has scheduled, live entries only, and whether it is paused: the index behind
// every call by target. A paused target with nothing scheduled keeps an entry for the pause alone.
struct TargetEntries {
    std::vector<TimerEntry*, PoolAllocator<TimerEntry*>> timers;
    Update* update = nullptr;
    bool paused = false;
};

template <class V, class T>
void eraseOne(V& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

}  // namespace

struct Scheduler::Impl {
    // Entries live on the heap so that the index by target can point at them while the lists
    // move them around; the lists keep the order in which they run.
    std::vector<std::unique_ptr<TimerEntry>> timers;
    std::vector<std::unique_ptr<TimerEntry>>
        newTimers;                                 // scheduled during a step: they count from the next frame
    std::vector<std::unique_ptr<Update>> updates;  // sorted by priority, ties in arrival order
    std::vector<std::unique_ptr<Update>> newUpdates;
    std::unordered_map<const void*, TargetEntries, std::hash<const void*>, std::equal_to<const void*>,
                       PoolAllocator<std::pair<const void* const, TargetEntries>>>
        byTarget;
    std::vector<std::function<void()>> nextFrame;
    std::vector<std::function<void()>> running;
    size_t dead = 0;  // removed entries still in the lists
    bool stepping = false;
    bool dirty = false;  // something was marked removed during a step

    TargetEntries* entriesOf(const void* target) {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : &it->second;
    }
    TimerEntry* findTimer(const std::string& key, const void* target) {
        if (TargetEntries* e = entriesOf(target))
            for (TimerEntry* t : e->timers)
                if (t->key == key) return t;
        return nullptr;
    }
    Update* findUpdate(const void* target) {
        TargetEntries* e = entriesOf(target);
        return e ? e->update : nullptr;
    }
    void forgetIfEmpty(const void* target) {
        auto it = byTarget.find(target);
        if (it != byTarget.end() && it->second.timers.empty() && !it->second.update && !it->second.paused)
            byTarget.erase(it);
    }
    void insertUpdate(std::unique_ptr<Update> u) {
        auto at = std::upper_bound(updates.begin(), updates.end(), u->priority,
                                   [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
        updates.insert(at, std::move(u));
    }

    // Marks an entry removed and takes it out of the index. Outside a step its callback goes at
    // once (into `doomed`, destroyed by the caller once everything is consistent again); during a
    // step it may be running, so it goes with the compaction after the step.
    template <class Entry>
    void markRemoved(Entry& e, std::vector<Scheduler::Callback>& doomed) {
        e.removed = true;
        ++dead;
        if (stepping) {
            dirty = true;
        } else {
            doomed.push_back(std::move(e.cb));
            e.cb = nullptr;
        }
    }
    void removeTimer(TimerEntry& t, std::vector<Scheduler::Callback>& doomed) {
        if (TargetEntries* e = entriesOf(t.target)) eraseOne(e->timers, &t);
        forgetIfEmpty(t.target);
        markRemoved(t, doomed);
    }
    void removeUpdate(Update& u, std::vector<Scheduler::Callback>& doomed) {
        if (TargetEntries* e = entriesOf(u.target); e && e->update == &u) e->update = nullptr;
        forgetIfEmpty(u.target);
        markRemoved(u, doomed);
    }
    // Removed entries leave the lists once they outnumber the live ones (after a step, always).
    void compactIfWorthIt() {
        if (stepping) return;
        const size_t total = timers.size() + newTimers.size() + updates.size() + newUpdates.size();
        if (!dirty && (dead < kMinDeadBeforeCompaction || dead * 2 < total)) return;
        compact();
    }
    // Drops removed entries; outside a step only, so no loop holds a reference into the lists.
    // It works in place, without a list of the dead the size of the lists: a scene's teardown
    // compacts many times, and a large temporary each time makes the system's allocator tidy all
    // its small freed blocks again and again.
    void compact() {
        // Callbacks are destroyed after the lists are consistent again: a captured reference
        // released here may run a destructor that calls back into the scheduler. Entries removed
        // outside a step gave theirs up already; only those removed during one still hold one.
        std::vector<Scheduler::Callback> doomed;
        auto split = [&doomed](auto& v) {
            size_t kept = 0;
            for (auto& e : v) {
                if (e->removed) {
                    if (e->cb) doomed.push_back(std::move(e->cb));
                    continue;
                }
                if (&v[kept] != &e) v[kept] = std::move(e);
                ++kept;
            }
            v.erase(v.begin() + long(kept), v.end());
        };
        split(timers);
        split(newTimers);
        split(updates);
        split(newUpdates);
        dead = 0;
        dirty = false;
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    // Take the lists out first: destroying a callback may call back into this scheduler, which
    // then finds no Impl and does nothing.
    std::unique_ptr<Impl> impl = std::move(impl_);
    impl->stepping = true;
    for (auto* list : {&impl->timers, &impl->newTimers})
        for (auto& t : *list) t->removed = true;
    for (auto* list : {&impl->updates, &impl->newUpdates})
        for (auto& u : *list) u->removed = true;
    std::vector<std::unique_ptr<TimerEntry>> timers = std::move(impl->timers);
    std::vector<std::unique_ptr<TimerEntry>> newTimers = std::move(impl->newTimers);
    std::vector<std::unique_ptr<Update>> updates = std::move(impl->updates);
    std::vector<std::unique_ptr<Update>> newUpdates = std::move(impl->newUpdates);
    std::vector<std::function<void()>> next = std::move(impl->nextFrame);
    impl->byTarget.clear();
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
    auto t = std::make_unique<TimerEntry>();
    t->target = timer.target;
    t->key = std::move(timer.key);
    t->cb = std::move(timer.callback);
    t->invoke = timer.invoke;
    t->interval = interval;
    t->delay = delay;
    t->remaining = timer.repeat;
    t->waitingDelay = delay > 0.f;
    TargetEntries& entries = impl_->byTarget[timer.target];
    if (timer.paused) entries.paused = true;
    t->paused = entries.paused;
    entries.timers.push_back(t.get());
    (impl_->stepping ? impl_->newTimers : impl_->timers).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!impl_) return;
    if (TimerEntry* t = impl_->findTimer(key, target)) {
        std::vector<Callback> doomed;
        impl_->removeTimer(*t, doomed);
        impl_->compactIfWorthIt();
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!impl_) return;
    // The pause goes too: a later object at the same address must not inherit it.
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    TargetEntries entries = std::move(it->second);
    impl_->byTarget.erase(it);
    std::vector<Callback> doomed;
    for (TimerEntry* t : entries.timers) impl_->markRemoved(*t, doomed);
    if (entries.update) impl_->markRemoved(*entries.update, doomed);
    impl_->compactIfWorthIt();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_ && impl_->findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused) {
    if (!impl_ || !cb) return;
    if (impl_->findUpdate(target)) return;
    auto u = std::make_unique<Update>();
    u->target = target;
    u->cb = std::move(cb);
    u->priority = priority;
    TargetEntries& entries = impl_->byTarget[target];
    if (paused) entries.paused = true;
    u->paused = entries.paused;
    entries.update = u.get();
    if (impl_->stepping)
        impl_->newUpdates.push_back(std::move(u));
    else
        impl_->insertUpdate(std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!impl_) return;
    if (Update* u = impl_->findUpdate(target)) {
        std::vector<Callback> doomed;
        impl_->removeUpdate(*u, doomed);
        impl_->compactIfWorthIt();
    }
}

void Scheduler::pauseTarget(void* target) {
    if (!impl_) return;
    TargetEntries& e = impl_->byTarget[target];
    e.paused = true;
    for (TimerEntry* t : e.timers) t->paused = true;
    if (e.update) e.update->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (!impl_) return;
    if (TargetEntries* e = impl_->entriesOf(target)) {
        e->paused = false;
        for (TimerEntry* t : e->timers) t->paused = false;
        if (e->update) e->update->paused = false;
        impl_->forgetIfEmpty(target);
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    if (!impl_) return false;
    const auto it = impl_->byTarget.find(target);
    return it != impl_->byTarget.end() && it->second.paused;
}

void Scheduler::performInNextFrame(std::function<void()> fn) {
    if (impl_ && fn) impl_->nextFrame.push_back(std::move(fn));
}

void Scheduler::unscheduleAll() {
    if (!impl_) return;
    std::vector<Callback> doomed;
    for (auto* list : {&impl_->timers, &impl_->newTimers})
        for (auto& t : *list)
            if (!t->removed) impl_->markRemoved(*t, doomed);
    for (auto* list : {&impl_->updates, &impl_->newUpdates})
        for (auto& u : *list)
            if (!u->removed) impl_->markRemoved(*u, doomed);
    impl_->byTarget.clear();
    if (!impl_->stepping) impl_->compact();
}

void Scheduler::update(float frameDt) {
    Impl& s = *impl_;
    const double dt = double(frameDt) * timeScale_;

    // Entries scheduled since the last step join now and count this frame.
    for (auto& t : s.newTimers) s.timers.push_back(std::move(t));
    s.newTimers.clear();
    for (auto& u : s.newUpdates) s.insertUpdate(std::move(u));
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
        Update& u = *s.updates[i];
        if (!u.removed && !u.paused) u.cb(float(dt));
    }
    std::vector<Callback> none;  // a step destroys no callback: they go with the compaction below
    for (size_t i = 0; i < s.timers.size(); ++i) {
        if (i + kPrefetchAhead < s.timers.size()) __builtin_prefetch(s.timers[i + kPrefetchAhead].get());
        TimerEntry& t = *s.timers[i];
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        const double due = t.waitingDelay ? t.delay : t.interval;
        if (t.elapsed + kSlack < due) continue;
        const float firedDt = float(t.elapsed);
        t.elapsed = 0.0;
        t.waitingDelay = false;
        if (t.remaining == 0) {
            // The last firing: gone before its callback may schedule the key anew, and dropped
            // from the list after the step.
            s.removeTimer(t, none);
        } else if (t.remaining != kRepeatForever) {
            --t.remaining;
        }
        // The callback runs from the entry, which stays where it is during the step.
        if (t.invoke)
            t.invoke(t.target, t.cb, firedDt);
        else
            t.cb(firedDt);
    }
    s.stepping = false;
    if (s.dirty) s.compact();
}

size_t Scheduler::timerCount() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (const auto& [target, entries] : impl_->byTarget) n += entries.timers.size();
    return n;
}

}  // namespace eng
