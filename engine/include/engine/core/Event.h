#pragma once
// Input events and listeners. Touch listeners are one-by-one: a listener whose onTouchBegan returns
// true owns that touch (it gets moved/ended/cancelled), and a swallowing one stops other listeners
// from seeing it. Order: fixed priorities below 0 (lowest first), then scene-graph listeners
// (top-most drawn node first), then fixed priorities above 0. Key events go to every enabled
// listener in the same order (visibility does not matter for keys). Listeners added or removed
// during a dispatch take effect after it: a new one first hears the next event, and a removed one
// is not called again, not even later in the same dispatch. A scene-graph listener's node and its
// ancestors stay alive for the length of each call, so a button may remove its own popup; and a
// callback runs from a copy of its function, so it may clear or replace its listener's functions.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Node;

enum class KeyCode : int {
    NONE = 0,
    BACK = 6,  // the phone's back key (Escape / Backspace on a desktop)
    MENU = 15,
    ENTER = 35,
    SPACE = 59,
    OTHER = 1000,
};

class Touch {
public:
    int getId() const { return id_; }
    /// Design coordinates.
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Touch(int id, Vec2 start) : id_(id), location_(start), start_(start), previous_(start) {}
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 location_, start_, previous_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventListener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// The node of a scene-graph listener, nullptr for a fixed-priority one.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }
    /// Drops every callback, and whatever their closures hold. A callback running meanwhile
    /// finishes from its own copy.
    virtual void clearCallbacks() = 0;

protected:
    EventListener() = default;
    ~EventListener() override = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    bool removed_ = false;
    bool paused_ = false;  // its node is paused or not running
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    [[nodiscard]] static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void clearCallbacks() override;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // touch ids this listener took
};

class EventListenerKeyboard : public EventListener {
public:
    [[nodiscard]] static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    void clearCallbacks() override;
};

/// Owns the registered listeners (retained) and dispatches to them. Owned by the director. Game
/// code holds its listeners through a ListenerHandle rather than adding and removing them here.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    /// Active only while `node` is running; removed when the node is cleaned up. Retains.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Priority must not be 0 (0 is refused: nothing is registered). Retains.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    /// Design coordinates.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    void dispatchKey(KeyCode code, bool pressed);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
