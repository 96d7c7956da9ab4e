#pragma once
// The scene-graph node: tree, transform, lifecycle. Actions and timers are kept by the director's
// ActionManager and Scheduler; the node's helpers below only forward to them with itself as target.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Action;
class ActionManager;
class DrawContext;
struct TargetActions;

class Node : public Ref {
    friend class EventDispatcher;  // marks listenersKnow_ as it registers a listener
    friend class ActionManager;    // keeps actions_, the node's entry in it
public:
    static constexpr int kInvalidTag = -1;

    [[nodiscard]] static Node* create();
    virtual bool init();

    // ---- tree -------------------------------------------------------------------------------
    /// Adds with the child's own z-order and tag. A child that has a parent already is ignored.
    /// Children of equal z-order draw in the order they were added. A running parent enters the
    /// child at once.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    /// First child with this tag in drawing order, or nullptr.
    Node* getChildByTag(int tag) const;
    /// Children sorted by local z-order (ties in arrival order). The list is a snapshot-safe copy
    /// only when copied: do not hold the reference across a change of the tree.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getParent() const { return parent_; }
    /// Cleanup stops the child's actions and timers and those of its descendants.
    void removeChild(Node* child, bool cleanup = true);
    /// Removes the first child with the tag; does nothing when there is none.
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes every child with the tag.
    void removeAllChildrenByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getLocalZOrder() const { return localZOrder_; }
    /// Re-sorts among the siblings; a changed z-order counts as a new arrival for ties.
    void setLocalZOrder(int z);
    /// An integer the game stores on the node (button ids).
    int getUserValue() const { return userValue_; }
    void setUserValue(int v) { userValue_ = v; }
    /// The engine type name shown by scene dumps ("Sprite", "Label", ...). Game classes keep the
    /// default, which is their own class name.
    virtual std::string getTypeName() const;  // default: the dynamic class name, no namespace

    // ---- transform ----------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    /// Normalised: (0,0) bottom left, (0.5,0.5) centre (the default for sprites).
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    /// When true the position names the node's bottom-left corner whatever the anchor (layers);
    /// scale and rotation still act about the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    /// Uniform scale; meaningful when x and y scale are equal (returns x).
    float getScale() const { return scaleX_; }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setVisible(bool v);
    bool isVisible() const { return visible_; }

    /// Own opacity 0..255. The displayed opacity is own x parent's displayed / 255 when the parent
    /// cascades (every node cascades by default). The displayed values are kept until the node's
    /// or an ancestor's colour, opacity or cascading changes, or the node moves to another parent.
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const {
        if (displayDirty_) updateDisplayed();
        return displayedOpacity_;
    }
    virtual void setColor(Color3B c);
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const {
        if (displayDirty_) updateDisplayed();
        return displayedColor_;
    }
    void setCascadeOpacityEnabled(bool on);
    void setCascadeColorEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    /// The node's rectangle (0,0,content size) in its parent's space.
    Rect getBoundingBox() const;
    /// Kept until the position, anchor, size, scale or rotation changes.
    const Affine& getNodeToParentTransform() const {
        if (transformDirty_) updateTransform();
        return transform_;
    }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    /// World position of the anchor point (what scene dumps print).
    Vec2 getWorldAnchorPosition() const;

    // ---- lifecycle ----------------------------------------------------------------------------
    /// Called when the node joins a running scene (parents before children). Resumes its actions,
    /// timers and listeners. Overrides must call the base.
    virtual void onEnter();
    /// Called when the node leaves a running scene (children before parents). Pauses them.
    virtual void onExit();
    /// Stops every action and timer of this node and of its descendants, and removes the listeners
    /// registered with this node. Overrides must call the base.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- actions (forward to the director's ActionManager) ------------------------------------
    /// Retains and starts the action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- timers (forward to the director's Scheduler) -----------------------------------------
    /// The node and its ancestors stay alive for the length of each call, so a timer or update
    /// may remove the node (or the popup holding it) and still use it until it returns.
    using TimerCallback = std::function<void(float dt)>;
    /// Repeating timer under `key` (one per key and node; scheduling it again replaces the
    /// interval). Interval 0 means every frame. Fires at the first frame in which `interval` has
    /// elapsed since it was scheduled or last fired.
    void schedule(TimerCallback cb, float interval, const std::string& key);
    /// Fires once after `delay` seconds, then is gone.
    void scheduleOnce(TimerCallback cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Calls `update(dt)` every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    /// Removes every timer and the update of this node.
    void unscheduleAllCallbacks();
    /// Pauses / resumes this node's actions, timers and listeners (not its children's). Actions
    /// and timers started while it is paused wait for resume().
    void pause();
    void resume();

    // ---- drawing ------------------------------------------------------------------------------
    /// Draws this subtree: children with negative z first, then the node itself, then the rest.
    /// Invisible nodes and their subtrees are skipped.
    virtual void visit(DrawContext& ctx, const Affine& parentToWorld);
    /// Draws the node alone with its world transform. Plain nodes draw nothing.
    virtual void draw(DrawContext& ctx, const Affine& nodeToWorld);

protected:
    Node();
    ~Node() override;
    /// Hook for subclasses whose look depends on their displayed colour/opacity or size.
    virtual void onDisplayChanged() {}
    /// What the node shows changed (its place, its look, its children): while it is in the running
    /// scene, the director draws the next frame (Director::hasChangesToDraw). Every setter that
    /// changes the picture calls it; one that sets what is already there does not.
    void lookChanged() const;

private:
    static constexpr size_t kPrefetchAhead = 8;
    void sortChildrenIfNeeded() const;
    /// Calls `fn(child)` for each child there was when the walk began, in the list's order (the
    /// last child first when `Backward`), each kept alive for its own call. A call may change the
    /// tree: the walk then goes on with those of the list that are still this node's children
    /// (kept alive from then on); one taken away meanwhile is skipped, as it may be gone. No child
    /// of a large tree is retained up front.
    template <bool Backward, class Fn>
    void walkChildren(Fn fn);
    void detachChild(Node* child, size_t index, bool cleanup);
    /// onDisplayChanged on this node and its descendants (their displayed colour/opacity moved).
    void propagateDisplayChanged();
    void updateTransform() const;
    /// The displayed colour and opacity from the own ones and the ancestors', nearest first.
    void updateDisplayed() const;

    // What a frame's walk and a teardown's walk read of every node comes first, in the cache line
    // of the object's header (a teardown reads no other line of a plain node); the cached values
    // are remade when marked dirty.
    int localZOrder_ = 0;  // beside the reference count, in the header's padding
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    // The action manager's entry for this node while it has actions (null otherwise), set and
    // cleared by the manager: the node's calls reach its actions without a look-up by address.
    TargetActions* actions_ = nullptr;
    bool visible_ = true;
    mutable bool childrenDirty_ = false;
    mutable bool transformDirty_ = true;
    mutable bool displayDirty_ = true;
    bool running_ = false;
    // Whether the scheduler or the event dispatcher may hold anything of this node (timers, an
    // update, a remembered pause; listeners): set by the call that hands them something, so that a
    // node they know nothing of asks them nothing as it leaves the scene or goes. Tearing down a
    // large tree then costs the same per node whatever its size.
    bool schedulerKnows_ = false;
    bool listenersKnow_ = false;
    mutable Affine transform_;
    Size contentSize_;
    mutable uint8_t displayedOpacity_ = 255;
    mutable Color3B displayedColor_;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = true;
    bool ignoreAnchor_ = false;
    unsigned arrival_ = 0;
    int tag_ = kInvalidTag;
    int userValue_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
};

}  // namespace eng
