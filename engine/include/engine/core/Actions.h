#pragma once
// The concrete actions. Every `create` returns an autoreleased action; run it with
// Node::runAction. An action runs on one target at a time.
#include <functional>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Animation.h"
#include "engine/core/Types.h"

namespace eng {

class Node;
class ProgressTimer;

class MoveTo : public FiniteTimeAction {
public:
    [[nodiscard]] static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 to) : FiniteTimeAction(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public FiniteTimeAction {
public:
    [[nodiscard]] static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    Vec2 from_, delta_;
    Vec2 end_;
};

/// Parabolic hops: `jumps` arcs of `height` while moving by `delta` (or to `to`).
class JumpBy : public FiniteTimeAction {
public:
    [[nodiscard]] static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    JumpBy(float d, Vec2 delta, float h, int j) : FiniteTimeAction(d), delta_(delta), height_(h), jumps_(j) {}
    Vec2 from_, delta_;
    Vec2 end_;  // where the last update puts the target, exactly
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    [[nodiscard]] static JumpTo* create(float duration, Vec2 to, float height, int jumps);
    void startWithTarget(Node* t) override;

protected:
    JumpTo(float d, Vec2 to, float h, int j) : JumpBy(d, Vec2(), h, j), to_(to) {}
    Vec2 to_;
};

class ScaleTo : public FiniteTimeAction {
public:
    [[nodiscard]] static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    [[nodiscard]] static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

/// Multiplies the scale the target has when it starts.
class ScaleBy : public ScaleTo {
public:
    [[nodiscard]] static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    [[nodiscard]] static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* t) override;

protected:
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

class FadeTo : public FiniteTimeAction {
public:
    [[nodiscard]] static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t o) : FiniteTimeAction(d), to_(o) {}
    uint8_t from_ = 255, to_;
};

/// Fade to 255.
class FadeIn : public FadeTo {
public:
    [[nodiscard]] static FadeIn* create(float duration);

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

/// Fade to 0.
class FadeOut : public FadeTo {
public:
    [[nodiscard]] static FadeOut* create(float duration);

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

/// Toggles visibility `blinks` times over the duration; restores the original visibility at the end.
class Blink : public FiniteTimeAction {
public:
    [[nodiscard]] static Blink* create(float duration, int blinks);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

protected:
    Blink(float d, int b) : FiniteTimeAction(d), blinks_(b) {}
    int blinks_;
    bool originalVisible_ = true;
};

/// Rotates to an angle by the shortest way.
class RotateTo : public FiniteTimeAction {
public:
    [[nodiscard]] static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    RotateTo(float d, float deg) : FiniteTimeAction(d), to_(deg) {}
    float from_ = 0, to_, diff_ = 0;
};

class RotateBy : public FiniteTimeAction {
public:
    [[nodiscard]] static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    RotateBy(float d, float deg) : FiniteTimeAction(d), by_(deg) {}
    float from_ = 0, by_;
};

/// The Catmull-Rom point (tension 0.5) between p1 (u = 0) and p2 (u = 1).
Vec2 catmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u);

/// Moves along a Catmull-Rom spline (tension 0.5) through the points, in absolute coordinates,
/// evenly in time per segment. Ends on the last point.
class CatmullRomTo : public FiniteTimeAction {
public:
    [[nodiscard]] static CatmullRomTo* create(float duration, std::vector<Vec2> points);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    const std::vector<Vec2>& getPoints() const { return points_; }

protected:
    CatmullRomTo(float d, std::vector<Vec2> p) : FiniteTimeAction(d), points_(std::move(p)) {}
    std::vector<Vec2> points_;
};

class TintTo : public FiniteTimeAction {
public:
    [[nodiscard]] static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    TintTo(float d, Color3B to) : FiniteTimeAction(d), to_(to) {}
    Color3B from_, to_;
};

class DelayTime : public FiniteTimeAction {
public:
    [[nodiscard]] static DelayTime* create(float duration);
    void update(float) override {}

protected:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
};

/// Calls a function once, in the frame the action is reached. The target is passed to `CallFuncN`
/// callbacks (the "sender"); bind any further value into the closure.
class CallFunc : public FiniteTimeAction {
public:
    [[nodiscard]] static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;

public:
    void startWithTarget(Node* t) override;
};

class CallFuncN : public FiniteTimeAction {
public:
    [[nodiscard]] static CallFuncN* create(std::function<void(Node*)> fn);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
    bool called_ = false;
};

/// Shows / hides the target, or removes it from its parent (with clean-up), at once.
class Show : public FiniteTimeAction {
public:
    [[nodiscard]] static Show* create();
    void update(float t) override;

protected:
    Show() : FiniteTimeAction(0.f) {}
};
class Hide : public FiniteTimeAction {
public:
    [[nodiscard]] static Hide* create();
    void update(float t) override;

protected:
    Hide() : FiniteTimeAction(0.f) {}
};
class RemoveSelf : public FiniteTimeAction {
public:
    [[nodiscard]] static RemoveSelf* create();
    void update(float t) override;

protected:
    RemoveSelf() : FiniteTimeAction(0.f) {}
};
class Place : public FiniteTimeAction {
public:
    [[nodiscard]] static Place* create(Vec2 p);
    void update(float t) override;

protected:
    explicit Place(Vec2 p) : FiniteTimeAction(0.f), pos_(p) {}
    Vec2 pos_;
};

/// One action after the other; time left over by one carries into the next. Null entries are
/// skipped.
class Sequence : public CompositeAction {
public:
    [[nodiscard]] static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    [[nodiscard]] static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

protected:
    Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float total);
};

/// All actions at once; done when the longest is. complete() finishes the one that would end
/// first first. Null entries are skipped.
class Spawn : public CompositeAction {
public:
    [[nodiscard]] static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    [[nodiscard]] static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

protected:
    Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float total);
};

/// The inner action `times` times (restarted on the target each time); nullptr without one.
class Repeat : public CompositeAction {
public:
    [[nodiscard]] static Repeat* create(FiniteTimeAction* action, unsigned times);

protected:
    Repeat(FiniteTimeAction* action, unsigned times);
};

/// The inner action for ever (an infinite duration): never done by time, so stop it or its
/// target; complete() ends it with the round under way. An inner action without duration runs
/// once a frame. nullptr without an inner action.
class RepeatForever : public CompositeAction {
public:
    [[nodiscard]] static RepeatForever* create(FiniteTimeAction* action);
    FiniteTimeAction* getInnerAction() const { return child(0); }

protected:
    explicit RepeatForever(FiniteTimeAction* action);
};

/// Shows the animation's frames on a Sprite target.
class Animate : public FiniteTimeAction {
public:
    [[nodiscard]] static Animate* create(Animation* animation);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    explicit Animate(Animation* a);
    ~Animate() override;
    RefPtr<Animation> animation_;
    AnimationFrame original_;
    int lastFrame_ = -1;
};

/// Time curve: exponential ease in (2^(10(t-1)), exactly 0 at 0 and 1 at 1), for any inner
/// action, composites included.
class EaseExponentialIn : public FiniteTimeAction {
public:
    [[nodiscard]] static EaseExponentialIn* create(FiniteTimeAction* inner);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit EaseExponentialIn(FiniteTimeAction* a);
    ~EaseExponentialIn() override;
    /// The inner action completes.
    void finish() override;
    RefPtr<FiniteTimeAction> inner_;
    float innerTime_ = 0.f;  // eased seconds handed to the inner action so far
};

/// Changes a ProgressTimer target's percentage from one value to another.
class ProgressFromTo : public FiniteTimeAction {
public:
    /// The percentages at the start and at the end.
    struct Span {
        float from = 0.f;
        float to = 0.f;
    };
    [[nodiscard]] static ProgressFromTo* create(float duration, Span percent);
    void update(float t) override;

protected:
    ProgressFromTo(float duration, Span percent) : FiniteTimeAction(duration), percent_(percent) {}
    Span percent_;
};

class ProgressTo : public FiniteTimeAction {
public:
    [[nodiscard]] static ProgressTo* create(float duration, float toPercent);
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    ProgressTo(float d, float to) : FiniteTimeAction(d), to_(to) {}
    float from_ = 0, to_;
};

}  // namespace eng
