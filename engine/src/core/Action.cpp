#include "engine/core/Action.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "engine/core/Node.h"
#include "engine/core/SlotPool.h"

namespace eng {

// ---- Where actions live -----------------------------------------------------------------------

void* Action::operator new(std::size_t bytes) {
    return allocatePooled(bytes);
}

void Action::operator delete(void* object, std::size_t bytes) {
    freePooled(object, bytes);
}

// ---- Action -----------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
    if (target) state_ = ActionState::Running;
}

// A stopped action has no target; composites check this after stepping a child, because a child's
// callback may have stopped them (a node removing itself with clean-up).
void Action::stop() {
    target_ = nullptr;
    if (state_ == ActionState::Running) state_ = ActionState::NotStarted;
}

void Action::complete() {
    if (state_ != ActionState::Running) return;
    // The manager lets go of it below, and a call-back may drop every other reference.
    RefPtr<Action> keep(this);
    finish();
    // Stopped by one of its own call-backs: the manager has let go of it already.
    if (state_ != ActionState::Done) return;
    if (manager_)
        manager_->removeAction(this);
    else if (target_)
        stop();
}

// ---- FiniteTimeAction -------------------------------------------------------------------------

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.f;
    leftover_ = 0.f;
}

void FiniteTimeAction::endWithLeftover(float leftover) {
    leftover_ = leftover;
    elapsed_ = duration_;
    markDone();
}

void FiniteTimeAction::step(float dt) {
    if (!isRunning() || !target_) return;
    elapsed_ += std::max(dt, 0.f);
    if (elapsed_ >= duration_) {
        // The last update is always at exactly t = 1, whatever the frame length. Done first, so
        // a call-back run by that update sees its action done.
        endWithLeftover(elapsed_ - duration_);
        update(1.f);
    } else {
        update(elapsed_ / duration_);
    }
}

void FiniteTimeAction::finish() {
    endWithLeftover(0.f);
    update(1.f);
}

// ---- CompositeAction ----------------------------------------------------------------------------

namespace {

// Upper bound of rounds within one step, so an inner action of a tiny duration cannot stall a
// frame.
constexpr unsigned kMaxRoundsPerStep = 10000;

}  // namespace

CompositeAction::Children::Children(std::vector<RefPtr<FiniteTimeAction>> from)
    : data_(inline_), size_(from.size()) {
    if (size_ > kInline) {
        data_ =
            static_cast<RefPtr<FiniteTimeAction>*>(allocatePooled(size_ * sizeof(RefPtr<FiniteTimeAction>)));
        for (size_t i = 0; i < size_; ++i) ::new (data_ + i) RefPtr<FiniteTimeAction>(std::move(from[i]));
    } else {
        for (size_t i = 0; i < size_; ++i) inline_[i] = std::move(from[i]);
    }
}

CompositeAction::Children::~Children() {
    // First to last, inline or not (an array member would go last to first).
    if (data_ == inline_) {
        for (size_t i = 0; i < size_; ++i) inline_[i] = nullptr;
        return;
    }
    for (size_t i = 0; i < size_; ++i) data_[i].~RefPtr();
    freePooled(data_, size_ * sizeof(RefPtr<FiniteTimeAction>));
}

CompositeAction::CompositeAction(Mode mode, std::vector<RefPtr<FiniteTimeAction>> children, unsigned rounds,
                                 float duration)
    : FiniteTimeAction(duration),
      children_(std::move(children)),
      mode_(mode),
      rounds_(children_.empty()     ? 0
              : rounds == kEachOnce ? unsigned(children_.size())
                                    : rounds),
      current_(children_.empty() ? nullptr : children_[0].get()) {}

CompositeAction::~CompositeAction() = default;

void CompositeAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    round_ = 0;
    child_ = 0;
    current_ = children_.empty() ? nullptr : children_[0].get();
    if (!target) return;
    if (mode_ == Mode::AllAtOnce) {
        for (auto& c : children_) c->startWithTarget(target);
    } else if (rounds_ > 0) {
        currentRound()->startWithTarget(target);
    }
}

void CompositeAction::stop() {
    // Only children under way have a target: the round in progress, or a spawn's unfinished ones.
    for (auto& c : children_)
        if (c->getTarget()) c->stop();
    FiniteTimeAction::stop();
}

void CompositeAction::step(float dt) {
    if (!isRunning() || !target_) return;
    dt = std::max(dt, 0.f);
    elapsed_ += dt;
    if (mode_ == Mode::AllAtOnce)
        stepAllAtOnce(dt);
    else
        stepRounds(dt);
}

void CompositeAction::nextRound() {
    if (rounds_ != kForever) ++round_;
    if (++child_ == children_.size()) child_ = 0;
    current_ = children_[child_].get();
}

void CompositeAction::stepRounds(float dt) {
    float remaining = dt;
    // A sequence's own children never reach the bound; only repeated rounds can.
    const size_t limit = kMaxRoundsPerStep + children_.size();
    for (size_t guard = 0; round_ < rounds_ && guard < limit; ++guard) {
        // The children stay held by this composite, which its own holder keeps during the step.
        FiniteTimeAction* current = currentRound();
        current->step(remaining);
        if (!target_) return;  // a call-back stopped this composite
        if (!current->isDone()) return;
        remaining = current->leftover();
        if (current->getTarget()) current->stop();
        nextRound();
        if (round_ == rounds_) break;
        currentRound()->startWithTarget(target_);
        // An endless round without duration runs once a frame, not endlessly within one.
        if (rounds_ == kForever && current->getDuration() <= 0.f) return;
    }
    if (round_ < rounds_) return;
    endWithLeftover(remaining);
}

void CompositeAction::stepAllAtOnce(float dt) {
    bool all = true;
    float least = dt;  // the leftover of the child that needed the most of this step
    for (const RefPtr<FiniteTimeAction>& child : children_) {
        FiniteTimeAction* c = child.get();
        if (!c->getTarget()) continue;  // finished earlier
        c->step(dt);
        if (!target_) return;  // a call-back stopped this composite
        if (c->isDone()) {
            least = std::min(least, c->leftover());
            if (c->getTarget()) c->stop();
        } else {
            all = false;
        }
    }
    if (all) endWithLeftover(least);
}

void CompositeAction::finish() {
    if (mode_ == Mode::AllAtOnce)
        finishAllAtOnce();
    else
        finishRounds();
    // Unless a call-back stopped it on the way, everything has reached its end.
    if (isRunning() && target_) endWithLeftover(0.f);
}

void CompositeAction::finishRounds() {
    while (round_ < rounds_) {
        FiniteTimeAction* current = currentRound();
        current->complete();
        if (!target_) return;
        if (current->getTarget()) current->stop();
        // An endless repeat ends with the round under way.
        if (rounds_ == kForever) return;
        nextRound();
        if (round_ == rounds_) return;
        currentRound()->startWithTarget(target_);
    }
}

void CompositeAction::finishAllAtOnce() {
    // The child that would end first ends first; ties in their order, as in a frame.
    std::vector<std::pair<float, RefPtr<FiniteTimeAction>>> open;
    for (auto& c : children_)
        if (c->getTarget()) open.emplace_back(c->getDuration() - c->getElapsed(), c);
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [left, c] : open) {
        (void)left;
        c->complete();
        if (!target_) return;
        if (c->getTarget()) c->stop();
    }
}

// ---- ActionManager ----------------------------------------------------------------------------

namespace {

// Retired targets stay in the stepping order, marked, until they are at least this many and
// outnumber the live ones: a target's last action costs the same however many others run.
constexpr size_t kMinRetiredBeforeCompaction = 32;
// How far ahead a frame's step asks the memory for the targets it steps next.
constexpr size_t kPrefetchAhead = 8;

// A target's entry and its list come from the engine's slot pool, like the actions: a scene of many
// moving nodes frees them by the thousand at its end.
using ActionList = std::vector<RefPtr<Action>, PoolAllocator<RefPtr<Action>>>;

}  // namespace

// What one target has in the manager. The target points at it (Node::actions_) while it is live,
// which is the manager's index: no table by address to look up, grow or tidy.
struct TargetActions {
    static void* operator new(std::size_t bytes) { return allocatePooled(bytes); }
    static void operator delete(void* object, std::size_t bytes) { freePooled(object, bytes); }

    RefPtr<Node> target;  // keeps the target alive while it has actions
    ActionList actions;   // null slots: removed while stepping
    uint64_t serial = 0;  // the order of arrival, which is the order of stepping
    bool paused = false;
    bool removed = false;  // every action gone; erased from the order later
    bool holes = false;    // null slots to erase after the frame's step
};

struct ActionManager::Impl {
    std::vector<std::unique_ptr<TargetActions>> order;  // first-added target first
    uint64_t nextSerial = 0;
    size_t retired = 0;  // elements in `order` marked removed
    bool updating = false;
    // Touched during a step, tidied after it: elements with null slots, and those retired.
    std::vector<TargetActions*> withHoles;
    std::vector<TargetActions*> retiredInStep;
    // Targets whose last action went: released when no step is running, so a node is never
    // deleted in the middle of its own call into the manager.
    std::vector<RefPtr<Node>> released;
    std::vector<RefPtr<Node>> spare;  // empty; its capacity serves the next release

    static TargetActions* find(const Node* target) { return target ? target->actions_ : nullptr; }

    // Stops and drops the action in slot i; the slot is emptied in place while stepping.
    void dropSlot(TargetActions& e, size_t i) {
        RefPtr<Action> a = std::move(e.actions[i]);
        e.actions[i] = nullptr;
        if (!updating) {
            e.actions.erase(e.actions.begin() + long(i));
        } else if (!e.holes) {
            e.holes = true;
            withHoles.push_back(&e);
        }
        if (a) leave(*a);
        retireIfEmpty(e);
    }

    // The manager lets go of an action it held: it stops, unless it has already.
    static void leave(Action& a) {
        a.manager_ = nullptr;
        if (a.getTarget()) a.stop();
    }

    void retireIfEmpty(TargetActions& e) {
        if (e.removed) return;
        for (const auto& a : e.actions)
            if (a) return;
        markRetired(e);
        letGo(e);
    }

    // No more actions: the element leaves its target now and the stepping order later.
    void markRetired(TargetActions& e) {
        e.removed = true;
        ++retired;
        e.target->actions_ = nullptr;
    }

    // The retired element's target is released at once outside a step, after the step inside one.
    void letGo(TargetActions& e) {
        if (updating) {
            retiredInStep.push_back(&e);
            return;
        }
        released.push_back(std::move(e.target));
        shrinkIfWorthIt();
        flushReleased();
    }

    // What a step left behind: null slots erased, the targets retired during it released in the
    // order they were stepped, the order itself shrunk when mostly retired. Nothing to do (and
    // nothing done) after a step that removed nothing.
    void afterStep() {
        for (TargetActions* e : withHoles) {
            e->holes = false;
            e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), RefPtr<Action>()),
                             e->actions.end());
        }
        withHoles.clear();
        if (!retiredInStep.empty()) {
            std::sort(retiredInStep.begin(), retiredInStep.end(),
                      [](const TargetActions* a, const TargetActions* b) { return a->serial < b->serial; });
            for (TargetActions* e : retiredInStep) released.push_back(std::move(e->target));
            retiredInStep.clear();
        }
        shrinkIfWorthIt();
        flushReleased();
    }

    void shrinkIfWorthIt() {
        if (updating || retired < kMinRetiredBeforeCompaction || retired * 2 < order.size()) return;
        std::erase_if(order, [](const std::unique_ptr<TargetActions>& e) { return e->removed; });
        retired = 0;
    }

    void flushReleased() {
        // Releasing a target may delete it and its children, which may call back into the
        // manager and release more; loop until nothing is left. The lists trade places with a
        // spare that keeps its capacity, so that a target's last action allocates nothing here.
        while (!released.empty() && !updating) {
            std::vector<RefPtr<Node>> batch;
            batch.swap(spare);
            batch.swap(released);
            batch.clear();
            if (spare.capacity() == 0) spare.swap(batch);
        }
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    removeAllActions();
    // Out of impl_ first: whatever the destruction frees and calls back into finds no manager.
    std::unique_ptr<Impl> impl = std::move(impl_);
    impl.reset();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!impl_ || !action || !target) return;
    RefPtr<Action> keep(action);
    // An action runs on one target at a time: running it elsewhere takes it from the old one.
    if (action->getTarget() && action->getOriginalTarget() != target) removeAction(action);
    TargetActions* e = impl_->find(target);
    if (!e) {
        auto fresh = std::make_unique<TargetActions>();
        fresh->target.reset(target);
        fresh->paused = paused;
        fresh->serial = impl_->nextSerial++;
        e = fresh.get();
        impl_->order.push_back(std::move(fresh));
        target->actions_ = e;
    }
    if (std::find(e->actions.begin(), e->actions.end(), keep) != e->actions.end()) return;
    e->actions.push_back(keep);
    action->manager_ = this;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    // One this manager does not hold is on none of its targets; its original target may be gone.
    if (!impl_ || !action || action->manager_ != this) return;
    TargetActions* e = impl_->find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].get() == action) {
            impl_->dropSlot(*e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!impl_) return;
    TargetActions* e = impl_->find(target);
    if (!e) return;
    // Stopping an action may run code that adds actions to the same target: take a copy first.
    ActionList actions;
    actions.swap(e->actions);
    if (impl_->updating) e->actions.resize(actions.size());  // keep indices valid for the step
    impl_->markRetired(*e);
    for (auto& a : actions)
        if (a) Impl::leave(*a);
    impl_->letGo(*e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!impl_ || tag == Action::kInvalidTag) return;
    TargetActions* e = impl_->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            impl_->dropSlot(*e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!impl_ || tag == Action::kInvalidTag) return;
    for (;;) {
        TargetActions* e = impl_->find(target);
        if (!e) return;
        size_t i = 0;
        while (i < e->actions.size() && !(e->actions[i] && e->actions[i]->getTag() == tag)) ++i;
        if (i == e->actions.size()) return;
        impl_->dropSlot(*e, i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!impl_ || tag == Action::kInvalidTag) return nullptr;
    TargetActions* e = impl_->find(target);
    if (!e) return nullptr;
    for (const auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!impl_) return 0;
    TargetActions* e = impl_->find(target);
    if (!e) return 0;
    return size_t(
        std::count_if(e->actions.begin(), e->actions.end(), [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (!impl_) return;
    if (TargetActions* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!impl_) return;
    if (TargetActions* e = impl_->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    if (!impl_) return false;
    TargetActions* e = impl_->find(target);
    return e && e->paused;
}

void ActionManager::removeAllActions() {
    if (!impl_) return;
    std::vector<Node*> targets;
    for (const auto& e : impl_->order)
        if (!e->removed) targets.push_back(e->target.get());
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

size_t ActionManager::totalRunning() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (const auto& e : impl_->order) {
        if (e->removed) continue;
        for (const auto& a : e->actions)
            if (a) ++n;
    }
    return n;
}

void ActionManager::update(float dt) {
    if (!impl_ || impl_->updating) return;
    impl_->updating = true;
    // Targets and actions added during this step wait for the next frame.
    const size_t targets = impl_->order.size();
    for (size_t ti = 0; ti < targets; ++ti) {
        // Many targets are bound by memory: ask for a later one's entry and first action early.
        if (ti + kPrefetchAhead < targets) {
            const TargetActions* ahead = impl_->order[ti + kPrefetchAhead].get();
            __builtin_prefetch(ahead);
            if (!ahead->actions.empty()) __builtin_prefetch(ahead->actions.front().get());
        }
        TargetActions* e = impl_->order[ti].get();
        if (e->removed || e->paused) continue;
        const size_t count = e->actions.size();
        for (size_t ai = 0; ai < count && ai < e->actions.size(); ++ai) {
            if (e->removed || e->paused) break;
            RefPtr<Action> action = e->actions[ai];
            if (!action) continue;
            action->step(dt);
            // The step may have removed the action (or all of the target's) already.
            if (action->isDone() && ai < e->actions.size() && e->actions[ai] == action)
                impl_->dropSlot(*e, ai);
        }
    }
    impl_->updating = false;
    impl_->afterStep();
}

}  // namespace eng
