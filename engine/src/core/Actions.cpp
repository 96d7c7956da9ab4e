/*
 * Changes a node's position, scale, opacity, colour, rotation, visibility, texture or progress
 * over time, and joins such actions into sequences, spawns, repeats and eased runs. An action that
 * needs starting values reads them from the node in startWithTarget, after the base call has set
 * target_ and cleared the elapsed time. step() then turns frame time into a fraction t for
 * update(), which works from those stored values rather than adding to the previous frame's
 * result. Since they are read again at every start, a repeat can run one action object many times.
 * Sequences, spawns and repeats supply children, mode and total duration here, while
 * CompositeAction does the stepping.
 */
#include "engine/core/Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Create.h"
#include "KeepAlive.h"
#include "engine/core/Node.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"

namespace eng {

namespace {

// t >= 1 gives b itself, so an action's last update lands exactly on its target value.
float lerp(float a, float b, float t) {
    // The formula alone can miss b through float rounding: from 100000000 to 1, b - a rounds to
    // -100000000 and the sum at t = 1 would be 0.
    return t >= 1.f ? b : a + (b - a) * t;
}
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return t >= 1.f ? b : Vec2(lerp(a.x, b.x, t), lerp(a.y, b.y, t));
}
// Rounds to the nearest step, so 0 to 255 at t = 0.5 is 127.5 and gives 128. The clamp comes
// before the narrowing cast, which would otherwise wrap: t = -0.1 gives -26 there, and 0 after the
// clamp.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t >= 1.f) return b;
    const float v = float(a) + (float(b) - float(a)) * t;
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// ---- movement ---------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 to) {
    return autoreleased(new MoveTo(duration, to));
}
void MoveTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Read at start and not at creation, so in a sequence the move begins wherever the earlier
    // actions left the node.
    if (t) from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_, to_, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return autoreleased(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (!t) return;
    from_ = t->getPosition();
    // Fixed once per start, so a repeated MoveBy adds up: from x = 100 with a delta of 50, the
    // first round ends at 150 and the second at 200.
    end_ = from_ + delta_;
}
void MoveBy::update(float t) {
    // Sets a position computed from from_, so anything else that moves the node meanwhile is
    // overwritten at the next update. Two of these running together on one node do not add up.
    if (target_) target_->setPosition(t >= 1.f ? end_ : from_ + delta_ * t);
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}
void JumpBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (!t) return;
    from_ = t->getPosition();
    end_ = from_ + delta_;
}
// Adds a hop to a straight line from from_ to end_. The last update skips the formula and sets
// end_, so no rounding remainder of the hop is left in y.
void JumpBy::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setPosition(end_);
        return;
    }
    float hop = 0.f;
    if (jumps_ > 0) {
        // Each hop is a parabola 0 -> height -> 0 over 1/jumps of the time.
        const float phase = std::fmod(t * float(jumps_), 1.f);
        // The factor 4 makes the peak equal height_, since phase * (1 - phase) is at most 0.25.
        // With 2 jumps and a height of 100, t = 0.25 gives phase 0.5 and hop 100; t = 0.5 gives
        // phase 0 and hop 0, the landing between the two.
        hop = 4.f * height_ * phase * (1.f - phase);
    }
    target_->setPosition(from_.x + delta_.x * t, from_.y + delta_.y * t + hop);
}

JumpTo* JumpTo::create(float duration, Vec2 to, float height, int jumps) {
    return autoreleased(new JumpTo(duration, to, height, jumps));
}
void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    if (!t) return;
    // Must follow the base call, which reads from_ and sets end_ from the delta_ of an earlier
    // start. JumpBy::update then works unchanged, and end_ is to_ itself rather than a sum that
    // could round.
    delta_ = to_ - from_;
    end_ = to_;
}

// ---- scale, fade, blink, rotate, tint -----------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
void ScaleTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (!t) return;
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleBy(duration, sx, sy));
}
void ScaleBy::startWithTarget(Node* t) {
    // The base call has to come first, because it reads the current scale that the factors
    // multiply. Each start multiplies again: a factor of 2 repeated twice ends at 4 times the
    // first scale.
    ScaleTo::startWithTarget(t);
    toX_ = fromX_ * byX_;
    toY_ = fromY_ * byY_;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (t) from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}
FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}
FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}

Blink* Blink::create(float duration, int blinks) {
    return autoreleased(new Blink(duration, blinks));
}
void Blink::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Kept so that the node gets back the visibility it had, which may have been hidden, instead
    // of simply being shown at the end.
    if (t) originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    // Also keeps a count of zero or less away from the division below; such a blink leaves the
    // node alone until its last update.
    if (t >= 1.f || blinks_ <= 0) {
        if (t >= 1.f) target_->setVisible(originalVisible_);
        return;
    }
    // Each blink: hidden for the first half of its slice, shown for the second.
    const float slice = 1.f / float(blinks_);
    // With 2 blinks a slice is 0.5 of the time: t = 0.1 is hidden, t = 0.3 is past 0.25 and shown,
    // and t = 0.6 gives m = 0.1, hidden again.
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}
// A blink cut short in its hidden half would leave the node invisible. The restore has to precede
// the base call, which clears target_.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    FiniteTimeAction::stop();
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (!t) return;
    from_ = t->getRotation();
    // Picks the shorter way round. From 350 to 10, fmod gives -340 and adding 360 makes it 20, so
    // the node turns forward through 360 instead of back through 340 degrees. A difference of
    // exactly 180 keeps its sign.
    diff_ = std::fmod(to_ - from_, 360.f);
    if (diff_ > 180.f) diff_ -= 360.f;
    if (diff_ < -180.f) diff_ += 360.f;
}
void RotateTo::update(float t) {
    // The turn may end a whole circle away from to_, as at 370 for a target of 10, so the last
    // update stores to_ itself.
    if (target_) target_->setRotation(t >= 1.f ? to_ : from_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (t) from_ = t->getRotation();
}
void RotateBy::update(float t) {
    // The angle is not reduced to the shorter way, so by_ = 720 makes two full turns.
    if (target_) target_->setRotation(from_ + by_ * std::min(t, 1.f));
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return autoreleased(new TintTo(duration, Color3B(r, g, b)));
}
void TintTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    if (t) from_ = t->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

// ---- spline path ------------------------------------------------------------------------------

Vec2 catmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u) {
    // Hermite form with tangents (p2 - p0) / 2 and (p3 - p1) / 2.
    const float u2 = u * u, u3 = u2 * u;
    // The four weights add up to 1. At u = 0 they are 0, 1, 0, 0 and give p1; at u = 1 they are 0,
    // 0, 1, 0 and give p2; at u = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625. The curve thus
    // runs from p1 to p2, with p0 and p3 only bending it.
    const float a = -0.5f * u3 + u2 - 0.5f * u;
    const float b = 1.5f * u3 - 2.5f * u2 + 1.f;
    const float c = -1.5f * u3 + 2.f * u2 + 0.5f * u;
    const float d = 0.5f * u3 - 0.5f * u2;
    return Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

CatmullRomTo* CatmullRomTo::create(float duration, std::vector<Vec2> points) {
    return autoreleased(new CatmullRomTo(duration, std::move(points)));
}
void CatmullRomTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
}
// Follows the given points as they are, without the node's own position, so a node standing
// elsewhere jumps to the first point.
void CatmullRomTo::update(float t) {
    if (!target_ || points_.empty()) return;
    const size_t n = points_.size();
    if (n == 1 || t >= 1.f) {
        target_->setPosition(t >= 1.f ? points_.back() : points_.front());
        return;
    }
    const size_t segments = n - 1;
    const float scaled = std::max(t, 0.f) * float(segments);
    // Segments get equal shares of the time, whatever their length. With 4 points there are 3
    // segments: t = 0.5 gives scaled = 1.5, so seg = 1 and u = 0.5, halfway between the second and
    // third points. The min keeps seg valid if the product rounds up to the segment count.
    const size_t seg = std::min(size_t(scaled), segments - 1);
    const float u = scaled - float(seg);
    // The ends repeat their point, so the path starts and stops on the first and last points.
    auto at = [&](long i) { return points_[size_t(std::clamp(i, 0L, long(n) - 1))]; };
    const long i = long(seg);
    target_->setPosition(catmullRomPoint(at(i - 1), at(i), at(i + 1), at(i + 2), u));
}

// ---- instant actions --------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Lets a repeat call the function once in each round; without the reset, later rounds would do
    // nothing.
    called_ = false;
}
void CallFunc::update(float t) {
    if (t < 1.f || called_) return;
    // Set before the call, so an update that arrives while fn_ is still running returns at the
    // check above.
    called_ = true;
    // The call may take the target, or the popup holding it, out of the tree and go on using it.
    KeepAlive keep(target_);
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return autoreleased(new CallFuncN(std::move(fn)));
}
void CallFuncN::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    called_ = false;
}
void CallFuncN::update(float t) {
    if (t < 1.f || called_) return;
    called_ = true;
    KeepAlive keep(target_);
    if (fn_) fn_(target_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
void RemoveSelf::update(float) {
    // Removal with clean-up can stop this action and the composites around it before it returns,
    // so nothing here may use target_ afterwards.
    if (target_) target_->removeFromParent(true);
}
Place* Place::create(Vec2 p) {
    return autoreleased(new Place(p));
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

// ---- composites -------------------------------------------------------------------------------

namespace {

// Takes a reference to each action and leaves out null entries. With `sum` the total is for
// running one after another, otherwise for running together: 1 s and 2 s give 3 or 2. An empty
// list gives 0, and the composite then ends at its first step.
std::vector<RefPtr<FiniteTimeAction>> keepAll(const std::vector<FiniteTimeAction*>& actions, float* total,
                                              bool sum) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    *total = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        kept.emplace_back(a);
        *total = sum ? *total + a->getDuration() : std::max(*total, a->getDuration());
    }
    return kept;
}

std::vector<RefPtr<FiniteTimeAction>> one(FiniteTimeAction* a) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    kept.emplace_back(a);
    return kept;
}

}  // namespace

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float total)
    : CompositeAction(Mode::Rounds, std::move(actions), CompositeAction::kEachOnce, total) {}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.f;
    auto kept = keepAll(actions, &total, true);
    return autoreleased(new Sequence(std::move(kept), total));
}

// The round count of 1 plays no part in this mode: all children start together, and the spawn ends
// when the last of them is done.
Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float total)
    : CompositeAction(Mode::AllAtOnce, std::move(actions), 1, total) {}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.f;
    auto kept = keepAll(actions, &total, false);
    return autoreleased(new Spawn(std::move(kept), total));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : CompositeAction(Mode::Rounds, one(action), times, action->getDuration() * float(times)) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // Checked here because the constructor reads the action's duration while initialising its
    // base.
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

// The infinite duration carries into a sequence or spawn that contains this one. Stepping never
// ends it, as the round counter stands still for kForever; complete() ends it with the round under
// way.
RepeatForever::RepeatForever(FiniteTimeAction* action)
    : CompositeAction(Mode::Rounds, one(action), kForever, std::numeric_limits<float>::infinity()) {}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

// ---- frame animation --------------------------------------------------------------------------

Animate::Animate(Animation* a) : FiniteTimeAction(a->getDuration()), animation_(a) {}
Animate::~Animate() = default;

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

void Animate::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // No frame index equals -1, so the first update after a start sets its frame even if the
    // previous run ended on the same one.
    lastFrame_ = -1;
    if (auto* sprite = dynamic_cast<Sprite*>(t)) {
        // The reference keeps the original picture alive while the sprite shows the frames, until
        // stop() has had its chance to put it back.
        original_.texture.reset(sprite->getTexture());
        original_.rect = sprite->getTextureRect();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const size_t n = frames.size();
    // Loops are laid end to end as units of equal length, and 0 loops count as 1. With 4 frames
    // and 2 loops there are 8 units: t = 0.6 gives 4.8, so unit 4, which is frame 0 of the second
    // loop; t = 1 gives unit 7, frame 3.
    const size_t units = n * std::max(animation_->getLoops(), 1u);
    // Frame k is shown from k x delay until the next one; the last stays at the end.
    size_t unit = t >= 1.f ? units - 1 : std::min(size_t(std::max(t, 0.f) * float(units)), units - 1);
    const int frame = int(unit % n);
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    const AnimationFrame& f = frames[size_t(frame)];
    sprite->setTexture(f.texture.get());
    // A frame without a rectangle shows its whole picture.
    if (f.rect.size.width > 0 && f.rect.size.height > 0) sprite->setTextureRect(f.rect);
}

// Runs after a normal end as well as an interruption, so the original picture returns in both
// cases when the animation asks for it. The base call comes last because it clears target_, which
// the restore needs.
void Animate::stop() {
    if (animation_->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
            sprite->setTexture(original_.texture.get());
            sprite->setTextureRect(original_.rect);
        }
    }
    original_.texture = nullptr;
    FiniteTimeAction::stop();
}

// ---- easing -----------------------------------------------------------------------------------

EaseExponentialIn::EaseExponentialIn(FiniteTimeAction* a) : FiniteTimeAction(a->getDuration()), inner_(a) {}
EaseExponentialIn::~EaseExponentialIn() = default;

EaseExponentialIn* EaseExponentialIn::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    return autoreleased(new EaseExponentialIn(inner));
}

void EaseExponentialIn::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    innerTime_ = 0.f;
    if (t) inner_->startWithTarget(t);
}

void EaseExponentialIn::update(float t) {
    // The inner action may have been stopped by one of its own call-backs, or be done already;
    // stepping it further has no effect.
    if (!inner_->isRunning()) return;
    // Starts slowly and speeds up: t = 0.5 gives 2^-5 = 0.03125 and t = 0.9 gives 0.5. The formula
    // gives about 0.001 at t = 0, so the start is set to 0 explicitly.
    const float eased = t <= 0.f ? 0.f : t >= 1.f ? 1.f : std::exp2(10.f * (t - 1.f));
    // The inner action is stepped by the eased time, so sequences and repeats ease as a whole.
    // At the end it gets more than it needs, which makes it finish exactly on its last update.
    const float d = inner_->getDuration();
    if (eased >= 1.f) {
        // innerTime_ is a sum of rounded steps and the inner action keeps its own, so passing just
        // the difference could fall short. With d = 2 and innerTime_ = 1.9 the step is 1.1.
        inner_->step(d - innerTime_ + 1.f);
        innerTime_ = d;
        return;
    }
    const float to = eased * d;
    if (to <= innerTime_) return;
    // step() takes a time difference, not a position, hence the record in innerTime_. For an inner
    // duration of 2 s, t = 0.5 stands for 0.0625 s, of which the part already stepped is taken
    // off.
    inner_->step(to - innerTime_);
    innerTime_ = to;
}

// Completes the inner action instead of giving it one large step, so a spawn inside ends its
// children in order of time left. This action is marked done first, so call-backs run by the inner
// one see it finished.
void EaseExponentialIn::finish() {
    endWithLeftover(0.f);
    innerTime_ = inner_->getDuration();
    inner_->complete();
}

void EaseExponentialIn::stop() {
    // An inner action that is done still has its target until stopped, and its own stop() may have
    // something to restore, as Blink and Animate do.
    if (inner_->getTarget()) inner_->stop();
    FiniteTimeAction::stop();
}

// ---- progress ---------------------------------------------------------------------------------

ProgressFromTo* ProgressFromTo::create(float duration, Span percent) {
    return autoreleased(new ProgressFromTo(duration, percent));
}
void ProgressFromTo::update(float t) {
    // On a node of another type the action changes nothing but still takes its full time, so a
    // sequence around it keeps its timing.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_))
        p->setPercentage(lerp(percent_.from, percent_.to, t));
}

ProgressTo* ProgressTo::create(float duration, float toPercent) {
    return autoreleased(new ProgressTo(duration, toPercent));
}
void ProgressTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Starts from the percentage shown now, unlike ProgressFromTo, whose first update jumps to its
    // fixed start.
    if (auto* p = dynamic_cast<ProgressTimer*>(t)) from_ = p->getPercentage();
}
void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(lerp(from_, to_, t));
}

}  // namespace eng
