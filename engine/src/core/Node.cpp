#include "engine/core/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>
#include <unordered_set>

#include "Create.h"
#include "KeepAlive.h"
#include "engine/backend/Backend.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"

namespace eng {

namespace {

// Asks the memory for the first three cache lines of a node (what a walk over the tree reads).
void prefetchNode(const Node* node) {
    const char* at = reinterpret_cast<const char*>(node);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 128);
}

// For calls that start timers, where creating the director is acceptable.
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}

// Used where the director must not be created as a side effect (destruction, queries).
Scheduler* existingScheduler() {
    Director* d = Director::peekInstance();
    return d ? d->getScheduler() : nullptr;
}
ActionManager* existingActions() {
    Director* d = Director::peekInstance();
    return d ? d->getActionManager() : nullptr;
}
EventDispatcher* existingDispatcher() {
    Director* d = Director::peekInstance();
    return d ? d->getEventDispatcher() : nullptr;
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // The last child first, like clean-up: a large tree is torn down right after its clean-up, so
    // what it touched last (the last children's memory) is what the caches still hold.
    for (size_t n = children_.size(), j = 0; j < n; ++j) {
        const size_t i = n - 1 - j;
        if (i >= kPrefetchAhead) prefetchNode(children_[i - kPrefetchAhead]);
        Node* child = children_[i];
        child->parent_ = nullptr;
        // One that somebody else still holds shows its own colours from now on.
        if (child->getReferenceCount() > 1) child->propagateDisplayChanged();
        child->release();
    }
    children_.clear();
    if (Scheduler* s = existingScheduler(); s && schedulerKnows_) s->unscheduleAllForTarget(this);
    if (EventDispatcher* e = existingDispatcher(); e && listenersKnow_)
        e->removeEventListenersForTarget(this);
}

Node* Node::create() {
    Node* n = new Node();
    return finishCreate(n, n->init());
}

bool Node::init() {
    return true;
}

// ---- tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The child keeps the z-order and tag it already has.
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->parent_ || child == this) return;
    for (const Node* p = this; p; p = p->parent_)
        if (p == child) return;  // a node cannot become its own descendant
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    child->arrival_ = engine().nextNodeArrival();
    // The newest arrival sorts last among equal z-orders: a child whose z-order is not below the
    // last one's keeps the list in order, and a large tree built in order is never sorted or even
    // checked (a pass over every child's memory).
    if (!children_.empty() && localZOrder < children_.back()->localZOrder_) childrenDirty_ = true;
    children_.push_back(child);
    child->propagateDisplayChanged();
    lookChanged();
    if (running_) child->onEnter();
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // (z, arrival) is a total order, so an unstable sort is stable in effect and allocates nothing.
    // Children added in order at one depth, the usual case, are in order already: one pass says so.
    const auto before = [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->arrival_ < b->arrival_;
    };
    if (!std::is_sorted(children_.begin(), children_.end(), before))
        std::sort(children_.begin(), children_.end(), before);
    childrenDirty_ = false;
}

template <bool Backward, class Fn>
void Node::walkChildren(Fn fn) {
    if (children_.empty()) return;
    // A copy of the pointers only: retaining each child up front, and releasing it after, would be
    // two more passes over the memory of every node in a large tree being torn down.
    std::vector<Node*> listed(children_.begin(), children_.end());
    if constexpr (Backward) std::reverse(listed.begin(), listed.end());
    // Without an engine (a tree torn down after its engine went) nothing counts removals: every
    // child is retained, as in the slow path below.
    const Engine* owner = Engine::current();
    const uint64_t removals = owner ? owner->nodeRemovals() : 0;
    size_t i = 0;
    // No child was removed anywhere since the copy: every listed child is still held by its parent.
    // A wide level (a board, a field of sprites) is bound by memory: each child asks for a sibling
    // some places further in the walk, and a nearer one for its entry in the action manager.
    for (; owner && i < listed.size() && owner->nodeRemovals() == removals; ++i) {
        if (i + kPrefetchAhead < listed.size()) prefetchNode(listed[i + kPrefetchAhead]);
        if (i + kPrefetchAhead / 2 < listed.size()) {
            if (const TargetActions* actions = listed[i + kPrefetchAhead / 2]->actions_)
                __builtin_prefetch(actions);
        }
        const RefPtr<Node> keep(listed[i]);
        fn(listed[i]);
    }
    if (i == listed.size()) return;
    // Some node lost a child: a listed one may be gone. Those still here are alive; keep them.
    const std::unordered_set<const Node*> present(children_.begin(), children_.end());
    std::vector<RefPtr<Node>> rest;
    for (; i < listed.size(); ++i)
        if (present.count(listed[i]) != 0) rest.emplace_back(listed[i]);
    for (const RefPtr<Node>& c : rest) fn(c.get());
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list, not a copy: adding or removing a child while looping over it
    // invalidates the loop.
    return children_;
}

size_t Node::getChildrenCount() const {
    return children_.size();
}

Node* Node::getChildByTag(int tag) const {
    // Sorted first, so that among children sharing a tag the one drawn first is found.
    sortChildrenIfNeeded();
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    (void)index;  // the position may change under the callbacks below; found again after them
    RefPtr<Node> keep(child);
    lookChanged();
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // removed again from inside its own exit
    children_.erase(it);
    if (Engine* e = Engine::current()) e->noteNodeRemoval();
    child->parent_ = nullptr;
    // Held by `keep` and by this node alone, the child goes with the release below: the colours it
    // shows without its parent are nobody's concern, and telling its whole subtree would be one
    // more pass over memory that is about to be freed.
    if (child->getReferenceCount() > 2) child->propagateDisplayChanged();
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, size_t(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenByTag(int tag, bool cleanup) {
    // removeChild edits children_, so the matches are collected first. One that an earlier
    // callback already took out is skipped, since removeChild checks the parent.
    std::vector<RefPtr<Node>> doomed;
    for (Node* c : getChildren())
        if (c->tag_ == tag) doomed.emplace_back(c);
    for (auto& c : doomed) removeChild(c.get(), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> doomed;
    for (Node* c : getChildren()) doomed.emplace_back(c);
    for (auto& c : doomed) removeChild(c.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::setLocalZOrder(int z) {
    lookChanged();
    localZOrder_ = z;
    arrival_ = engine().nextNodeArrival();
    if (parent_) parent_->childrenDirty_ = true;
}

std::string Node::getTypeName() const {
    // Dereferencing this gives the type of the actual object, not Node, once construction is over.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangled text comes from malloc and belongs to the caller; free accepts null if
    // demangling failed.
    std::free(demangled);
    // Namespaces and enclosing classes are not part of the type's name in a dump.
    size_t depth = 0, start = 0;
    // Only a :: outside template brackets moves the start: eng::Foo<ns::Bar> becomes Foo<ns::Bar>.
    for (size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        if (ch == '<')
            ++depth;
        else if (ch == '>' && depth > 0)
            --depth;
        else if (depth == 0 && ch == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

// ---- transform ----------------------------------------------------------------------------------

void Node::lookChanged() const {
    if (!running_) return;
    if (Director* d = Director::peekInstance()) d->markChanged();
}

void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    lookChanged();
}

void Node::setPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    transformDirty_ = true;
    lookChanged();
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    transformDirty_ = true;
    lookChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
    lookChanged();
}

void Node::setContentSize(Size s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    transformDirty_ = true;
    lookChanged();
    onDisplayChanged();
}

void Node::setScaleX(float s) {
    if (s == scaleX_) return;
    scaleX_ = s;
    transformDirty_ = true;
    lookChanged();
}
void Node::setScaleY(float s) {
    if (s == scaleY_) return;
    scaleY_ = s;
    transformDirty_ = true;
    lookChanged();
}
void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    transformDirty_ = true;
    lookChanged();
}

void Node::propagateDisplayChanged() {
    displayDirty_ = true;
    lookChanged();
    onDisplayChanged();
    for (Node* c : children_) c->propagateDisplayChanged();
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (on == cascadeOpacity_) return;
    cascadeOpacity_ = on;
    // The flag decides what the children inherit, so the node's own displayed value does not
    // change.
    for (Node* c : children_) c->propagateDisplayChanged();
}

void Node::setCascadeColorEnabled(bool on) {
    if (on == cascadeColor_) return;
    cascadeColor_ = on;
    for (Node* c : children_) c->propagateDisplayChanged();
}

void Node::setOpacity(uint8_t o) {
    if (o == opacity_) return;
    opacity_ = o;
    propagateDisplayChanged();
}

void Node::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    propagateDisplayChanged();
}

void Node::updateDisplayed() const {
    // Nearest ancestor first, rounding down at each step: the order matters for the last bit.
    unsigned value = opacity_;
    // The walk ends at the first ancestor that does not cascade, and nothing above it counts.
    // Opacity 128 under 128 under 200 gives 64 and then 50.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) value = value * p->opacity_ / 255u;
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255u;
        g = g * p->color_.g / 255u;
        b = b * p->color_.b / 255u;
    }
    displayedOpacity_ = uint8_t(value);
    displayedColor_ = Color3B(uint8_t(r), uint8_t(g), uint8_t(b));
    displayDirty_ = false;
}

void Node::updateTransform() const {
    const Vec2 anchorPts(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // Rotation and scale act about the anchor point. The anchor sits at the position, or, when
    // the anchor is ignored for positioning, the bottom-left corner does.
    const Vec2 pivot = ignoreAnchor_ ? position_ + anchorPts : position_;
    const float rad = rotation_ * std::numbers::pi_v<float> / 180.f;
    const float cs = rotation_ == 0.f ? 1.f : std::cos(rad);
    const float sn = rotation_ == 0.f ? 0.f : std::sin(rad);
    Affine m;
    // Clockwise in a y-up space: (1,0) turns towards (0,-1).
    m.a = cs * scaleX_;
    m.b = -sn * scaleX_;
    m.c = sn * scaleY_;
    m.d = cs * scaleY_;
    // Chosen so that the anchor point lands exactly on the pivot. For size 100 by 50, anchor (0.5,
    // 0.5), position (200, 100) and scale 2, the anchor is at (50, 25) and the translation is
    // (100, 50), which takes (50, 25) to (200, 100).
    m.tx = pivot.x - (m.a * anchorPts.x + m.c * anchorPts.y);
    m.ty = pivot.y - (m.b * anchorPts.x + m.d * anchorPts.y);
    transform_ = m;
    transformDirty_ = false;
}

Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    // Each ancestor is multiplied in on the left, so a point passes through the node's own matrix
    // first and the root's last. Nothing is cached: the cost grows with the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Affine Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::getWorldAnchorPosition() const {
    return convertToWorldSpace(Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height));
}

// The box is upright, in the parent's coordinates, and covers the content size but not the
// children. A node of 100 by 50 turned by 90 degrees gives 50 by 100. Taking the minimum and
// maximum of all corners also handles negative scales.
Rect Node::getBoundingBox() const {
    const Affine m = getNodeToParentTransform();
    const Vec2 corners[4] = {m.apply({0.f, 0.f}), m.apply({contentSize_.width, 0.f}),
                             m.apply({contentSize_.width, contentSize_.height}),
                             m.apply({0.f, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    resume();
    // A child's onEnter may add or remove its siblings.
    sortChildrenIfNeeded();
    walkChildren<false>([this](Node* c) {
        if (c->parent_ == this && !c->running_ && running_) c->onEnter();
    });
}

void Node::onExit() {
    sortChildrenIfNeeded();
    walkChildren<false>([this](Node* c) {
        if (c->parent_ == this && c->running_) c->onExit();
    });
    // Leaving, the node pauses only what the managers hold already: what it schedules or runs
    // from now on waits anyway, since it is not running, and entering again resumes it first.
    if (Scheduler* s = existingScheduler(); s && schedulerKnows_) s->pauseTarget(this);
    if (ActionManager* a = existingActions(); a && actions_) a->pauseTarget(this);
    if (EventDispatcher* e = existingDispatcher(); e && listenersKnow_) e->pauseEventListenersForTarget(this);
    running_ = false;
}

void Node::cleanup() {
    if (ActionManager* a = existingActions(); a && actions_) a->removeAllActionsFromTarget(this);
    if (Scheduler* s = existingScheduler(); s && schedulerKnows_) s->unscheduleAllForTarget(this);
    schedulerKnows_ = false;
    if (EventDispatcher* e = existingDispatcher(); e && listenersKnow_)
        e->removeEventListenersForTarget(this);
    listenersKnow_ = false;
    // The last child first: exit has just walked them first to last, so the last ones' memory is
    // what the caches hold; in the same order a tree larger than the caches would find none.
    walkChildren<true>([](Node* c) { c->cleanup(); });
}

// ---- actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    ActionManager* a = actions();
    // Paused by pause() counts as well as not running: the scheduler remembers both even for a
    // node that had nothing to pause at the time.
    Scheduler* s = existingScheduler();
    const bool paused = !running_ || (actions_ && a->isTargetPaused(this)) ||
                        (s && schedulerKnows_ && s->isTargetPaused(this));
    a->addAction(action, this, paused);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* a = existingActions(); a && actions_) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* a = existingActions(); a && action) a->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* a = existingActions()) a->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (ActionManager* a = existingActions()) a->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    // Without a director there can be no actions, so the answer is null and no director is created
    // for the question.
    ActionManager* a = existingActions();
    return a ? a->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    ActionManager* a = existingActions();
    return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---- timers -------------------------------------------------------------------------------------

namespace {

// The node (and whatever holds it) outlives its own timer's call, even when the call removes it.
// The scheduler makes the call through this, so the game's callback is stored as it is: a small
// one needs no block of memory of its own.
void keptAlive(void* node, const Scheduler::Callback& cb, float dt) {
    KeepAlive keep(static_cast<Node*>(node));
    cb(dt);
}

}  // namespace

void Node::schedule(TimerCallback cb, float interval, const std::string& key) {
    Scheduler* s = scheduler();
    schedulerKnows_ = true;
    s->schedule({.callback = std::move(cb),
                 .target = this,
                 .interval = interval,
                 .paused = !running_ || s->isTargetPaused(this),
                 .key = key,
                 .invoke = keptAlive});
}

void Node::scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
    Scheduler* s = scheduler();
    schedulerKnows_ = true;
    s->schedule({.callback = std::move(cb),
                 .target = this,
                 .repeat = 0,
                 .delay = delay,
                 .paused = !running_ || s->isTargetPaused(this),
                 .key = key,
                 .invoke = keptAlive});
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = existingScheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = existingScheduler();
    return s && s->isScheduled(key, this);
}

void Node::scheduleUpdate() {
    Scheduler* s = scheduler();
    schedulerKnows_ = true;
    s->scheduleUpdate(
        [this](float dt) {
            KeepAlive keep(this);
            update(dt);
        },
        this, 0, !running_ || s->isTargetPaused(this));
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = existingScheduler()) s->unscheduleUpdate(this);
}

void Node::update(float dt) {
    (void)dt;
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = existingScheduler()) s->unscheduleAllForTarget(this);
}

void Node::pause() {
    // The scheduler remembers the pause even of a node with nothing scheduled yet, so that what it
    // schedules while paused waits too.
    if (Scheduler* s = existingScheduler()) {
        schedulerKnows_ = true;
        s->pauseTarget(this);
    }
    if (ActionManager* a = existingActions(); a && actions_) a->pauseTarget(this);
    if (EventDispatcher* e = existingDispatcher(); e && listenersKnow_) e->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (Scheduler* s = existingScheduler(); s && schedulerKnows_) s->resumeTarget(this);
    if (ActionManager* a = existingActions(); a && actions_) a->resumeTarget(this);
    if (EventDispatcher* e = existingDispatcher(); e && listenersKnow_)
        e->resumeEventListenersForTarget(this);
}

// ---- drawing ------------------------------------------------------------------------------------

void Node::visit(DrawContext& ctx, const Affine& parentToWorld) {
    if (!visible_) return;
    const Affine world = parentToWorld * getNodeToParentTransform();
    if (children_.empty()) {
        draw(ctx, world);
        return;
    }
    sortChildrenIfNeeded();
    // Indices with a bound check: drawing must not change the tree, but a stray change must not
    // read freed memory either. A wide level of nodes (a board of pieces, a particle field) is
    // bound by memory, so each child asks for a later sibling while it is drawn.
    size_t i = 0;
    bool drawn = false;
    for (; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (!drawn && child->localZOrder_ >= 0) {
            draw(ctx, world);
            drawn = true;
        }
        if (i + kPrefetchAhead < children_.size()) prefetchNode(children_[i + kPrefetchAhead]);
        child->visit(ctx, world);
    }
    if (!drawn) draw(ctx, world);
}

void Node::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    (void)ctx;
    (void)nodeToWorld;
}

}  // namespace eng
