#pragma once
// Timed actions. States are explicit: an action is created, started on a target (startWithTarget),
// stepped by the ActionManager once a frame, and done. A finite action maps elapsed time to
// update(t) with t in [0,1] and always ends with update(1), so it ends exactly on its target values.
// Time a finished action did not use carries into the next one of a sequence or repeat, so long
// chains do not drift by a frame per step.
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// Begins on `target` from its current state. Called again by sequences and repeats to restart.
    virtual void startWithTarget(Node* target);
    /// Called once when the action is removed, done or not. Clears the target, so isStarted()
    /// tells a composite whether a child's callback stopped it.
    virtual void stop();
    virtual bool isDone() const = 0;
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Seconds of the last step that the action did not need because it finished (0 if running).
    virtual float leftover() const { return 0.f; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isStarted() const { return target_ != nullptr; }

protected:
    Action() = default;
    ~Action() override = default;
    Node* target_ = nullptr;  // not retained: the manager's entry keeps the target alive
    Node* originalTarget_ = nullptr;

private:
    int tag_ = INVALID_TAG;
};

/// An action with a duration. Subclasses implement update(t) (and usually startWithTarget).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float leftover() const override { return leftover_; }
    /// t in [0,1]: 0 at the start, 1 at the end.
    virtual void update(float t) = 0;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0.f ? 0.f : duration) {}
    float duration_;
    float elapsed_ = 0.f;
    float leftover_ = 0.f;
    bool firstTick_ = true;
    bool done_ = false;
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
    Impl* impl_;
};

}  // namespace eng
