#pragma once
// Timed actions. Every action is in one of three states, which it reports: not started (made, or
// stopped before its end), running (started on a target by Node::runAction, or by the composite
// that holds it), done (it reached its end, by time or by complete()). The ActionManager steps the
// running ones once a frame. A finite action maps elapsed time to update(t) with t in [0,1] and
// always ends with update(1), so it ends exactly on its target values. Time a finished action did
// not use carries into the next one of a sequence or repeat, so long chains do not drift by a frame
// per step. Main thread only, like the whole engine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SlotPool.h"

namespace eng {

class Node;
class ActionManager;

enum class ActionState : uint8_t {
    NotStarted,  // not run yet, or stopped before its end: running it starts it over
    Running,     // on its target, stepped once a frame (while the target is not paused)
    Done,        // reached its end; it stays done after it left its target
};

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /// Actions are made and freed by the thousand: they come from the current engine's slot pool
    /// (engine/core/SlotPool.h), from the system only when there is no engine or the action is
    /// larger than the pool's slots. Each remembers where it came from, so it goes back there
    /// whichever engine is current then.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* object, std::size_t bytes);

    ActionState getState() const { return state_; }
    bool isDone() const { return state_ == ActionState::Done; }
    bool isRunning() const { return state_ == ActionState::Running; }

    /// Begins (running) on `target` from the target's current state; a null target leaves the
    /// state alone. Called again by sequences and repeats to restart.
    virtual void startWithTarget(Node* target);
    /// Leaves the target: called once when the action is removed, done or not, and clears the
    /// target. A running action goes back to not started; a done one stays done.
    virtual void stop();
    /// Advances a running action by dt seconds; does nothing in the other states.
    virtual void step(float dt) = 0;
    /// Seconds of the last step that the action did not need because it finished (0 if running).
    virtual float leftover() const { return 0.f; }
    /// Finishes a running action now, within this call: its end state is applied and what its end
    /// runs (the rest of a sequence, the remaining rounds of a repeat, their call-backs) runs in
    /// the order it would have. Then the action is done, and one run by a node leaves the node's
    /// actions as a finished one does. A call-back that stops the action (removes its node) ends
    /// the completion there. Does nothing to an action that is not running.
    void complete();

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    ~Action() override = default;
    /// What complete() does to a running action: reach the end at once and mark it done.
    virtual void finish() = 0;
    /// Running to done (the end was reached); the target stays until stop().
    void markDone() { state_ = ActionState::Done; }

    Node* target_ = nullptr;  // not retained: the manager's entry keeps the target alive
    Node* originalTarget_ = nullptr;

private:
    friend class ActionManager;
    ActionManager* manager_ = nullptr;  // the manager that steps it, while it holds it
    int tag_ = kInvalidTag;
    ActionState state_ = ActionState::NotStarted;
};

/// An action with a duration. Subclasses implement update(t) (and usually startWithTarget).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float leftover() const override { return leftover_; }
    /// t in [0,1]: 0 at the start, 1 at the end.
    virtual void update(float t) = 0;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0.f ? 0.f : duration) {}
    /// The last update, update(1), with no time left over.
    void finish() override;
    /// Done now, with `leftover` seconds of the step unused; the elapsed time is the duration.
    void endWithLeftover(float leftover);

    float duration_;
    float elapsed_ = 0.f;
    float leftover_ = 0.f;
};

/// Child actions on the composite's own target, either in rounds one after the other (the
/// children of a sequence in turn, or one child repeated) or all at once (a spawn). A round that
/// ends hands the time it did not use to the next one. A child's call-back may stop the composite
/// (the node removed with clean-up): the composite then stops stepping at once.
class CompositeAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float) override {}
    void stop() override;

protected:
    enum class Mode : uint8_t { Rounds, AllAtOnce };
    static constexpr unsigned kForever = ~0u;
    /// Rounds: one round per child, in order.
    static constexpr unsigned kEachOnce = ~0u - 1;

    /// Rounds mode runs children[i % children.size()] as round i, `rounds` rounds (kForever: no
    /// end; kEachOnce: as many as there are children); all-at-once mode runs every child once and
    /// ignores `rounds`.
    CompositeAction(Mode mode, std::vector<RefPtr<FiniteTimeAction>> children, unsigned rounds,
                    float duration);
    ~CompositeAction() override;
    void finish() override;
    FiniteTimeAction* child(size_t i) const { return children_[i].get(); }

private:
    FiniteTimeAction* currentRound() const { return current_; }
    void nextRound();
    void stepRounds(float dt);
    void stepAllAtOnce(float dt);
    void finishRounds();
    void finishAllAtOnce();

    /// The children, in order: up to two (nearly every sequence, spawn and repeat) inside the
    /// composite itself, more in a block from the engine's slot pool. One object and one read of
    /// memory less per composite wherever it runs, stops or goes.
    class Children {
    public:
        explicit Children(std::vector<RefPtr<FiniteTimeAction>> from);
        ~Children();
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        RefPtr<FiniteTimeAction>& operator[](size_t i) const { return data_[i]; }
        RefPtr<FiniteTimeAction>* begin() const { return data_; }
        RefPtr<FiniteTimeAction>* end() const { return data_ + size_; }

    private:
        static constexpr size_t kInline = 2;
        RefPtr<FiniteTimeAction>* data_;  // inline_, or the pooled block
        size_t size_;
        RefPtr<FiniteTimeAction> inline_[kInline];
    };

    Children children_;
    Mode mode_;
    unsigned rounds_;
    unsigned round_ = 0;  // the round under way (rounds mode); stays 0 for kForever
    // The child of that round (round_ % children_.size()), and the child itself: no division and
    // no trip through the vector in a frame's step.
    size_t child_ = 0;
    FiniteTimeAction* current_ = nullptr;
};

/// Runs and steps all actions, by target. Owned by the director; stepped once a frame after the
/// timers. Actions added or removed while stepping are safe: removal marks them, addition takes
/// effect in the next frame. Targets are stepped in the order they got their first action, and a
/// target's actions in the order they were run. A target stays retained while it has actions; when
/// its last one goes, it is released outside any step, so a node never dies inside its own call.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void removeAllActions();
    size_t totalRunning() const;
    /// One frame. Done actions run their last update (and so their callbacks) within this call.
    void update(float dt);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;  // null while it is being destroyed: late calls do nothing
};

}  // namespace eng
