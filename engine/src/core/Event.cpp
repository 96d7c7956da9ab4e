#include "engine/core/Event.h"

#include <algorithm>
#include <unordered_map>

#include "Create.h"
#include "KeepAlive.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

void EventListenerTouchOneByOne::clearCallbacks() {
    onTouchBegan = nullptr;
    onTouchMoved = nullptr;
    onTouchEnded = nullptr;
    onTouchCancelled = nullptr;
}

void EventListenerKeyboard::clearCallbacks() {
    onKeyPressed = nullptr;
    onKeyReleased = nullptr;
}

namespace {

// Calls a copy: the callback may replace or clear its own listener's function (a screen's clean-up
// does) without destroying the closure that is running. Small closures are copied in place.
template <class F, class... Args>
auto callCopy(const F& fn, Args... args) {
    F copy = fn;
    return copy(args...);
}

}  // namespace

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // retained, in arrival order
    std::vector<EventListener*> added;      // registered during a dispatch, active after it
    std::vector<Touch> touches;             // fingers down
    int dispatching = 0;
    bool dirty = false;

    // Reused between dispatches so that input allocates nothing once warm.
    struct Ranked {
        int band;        // 0 fixed below 0, 1 scene graph, 2 fixed above 0
        long long key;   // fixed: the priority; scene graph: minus the drawing position
        size_t arrival;  // ties: the order of registration
        EventListener* listener;
    };
    std::vector<Ranked> order;
    std::vector<const Node*> drawOrder;
    // Registered scene-graph listeners per node: a node without any (nearly every node) is
    // paused, resumed and cleaned up without a look at the list.
    std::unordered_map<const Node*, unsigned> perNode;

    bool hasListeners(const Node* node) const { return perNode.count(node) != 0; }
    void forgetOne(const Node* node) {
        auto it = perNode.find(node);
        if (it != perNode.end() && --it->second == 0) perNode.erase(it);
    }

    // Drops removed listeners and activates the added ones. Releases last: a listener's captured
    // references may run destructors that call back into the dispatcher.
    void flush() {
        if (dispatching > 0) {
            dirty = true;
            return;
        }
        std::vector<EventListener*> dead;
        auto keep = std::stable_partition(listeners.begin(), listeners.end(),
                                          [](EventListener* l) { return !l->removed_; });
        dead.assign(keep, listeners.end());
        listeners.erase(keep, listeners.end());
        for (EventListener* l : added) {
            if (l->removed_)
                dead.push_back(l);
            else
                listeners.push_back(l);
        }
        added.clear();
        dirty = false;
        for (EventListener* l : dead) {
            l->registered_ = false;
            if (l->node_) forgetOne(l->node_);
            // A listener registered again later must not hear the rest of a touch it took now.
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed_.clear();
            l->release();
        }
    }

    // Nodes of the running scene in drawing order. Touches skip invisible subtrees; keys do not.
    void collectDrawOrder(const Node* n, bool skipInvisible) {
        if (skipInvisible && !n->isVisible()) return;
        const auto& children = n->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            collectDrawOrder(children[i], skipInvisible);
        drawOrder.push_back(n);
        for (; i < children.size(); ++i) collectDrawOrder(children[i], skipInvisible);
    }

    template <class ListenerT>
    void buildOrder(bool skipInvisible) {
        order.clear();
        drawOrder.clear();
        bool anySceneGraph = false;
        for (EventListener* l : listeners)
            if (l->node_ && dynamic_cast<ListenerT*>(l)) anySceneGraph = true;
        if (anySceneGraph) {
            Director* d = Director::peekInstance();
            if (d && d->getRunningScene()) collectDrawOrder(d->getRunningScene(), skipInvisible);
        }
        for (size_t i = 0; i < listeners.size(); ++i) {
            EventListener* l = listeners[i];
            if (l->removed_ || !l->enabled_ || l->paused_ || !dynamic_cast<ListenerT*>(l)) continue;
            if (!l->node_) {
                order.push_back({l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, i, l});
                continue;
            }
            if (!l->node_->isRunning()) continue;
            auto it = std::find(drawOrder.begin(), drawOrder.end(), l->node_);
            if (it == drawOrder.end()) continue;  // not shown: a hidden ancestor, or another tree
            // The top-most drawn node first.
            order.push_back({1, -static_cast<long long>(it - drawOrder.begin()), i, l});
        }
        std::sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
            if (a.band != b.band) return a.band < b.band;
            if (a.key != b.key) return a.key < b.key;
            return a.arrival < b.arrival;
        });
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->removed_ = false;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->paused_ = !node->isRunning();
    ++impl_->perNode[node];
    node->listenersKnow_ = true;
    (impl_->dispatching > 0 ? impl_->added : impl_->listeners).push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // 0 is the scene-graph band: a fixed listener there would have no defined order.
    if (!listener || fixedPriority == 0 || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->removed_ = false;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    (impl_->dispatching > 0 ? impl_->added : impl_->listeners).push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_ || listener->removed_) return;
    listener->removed_ = true;
    impl_->flush();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || !impl_->hasListeners(node)) return;
    bool any = false;
    for (auto* list : {&impl_->listeners, &impl_->added})
        for (EventListener* l : *list)
            if (l->node_ == node && !l->removed_) l->removed_ = any = true;
    if (any) impl_->flush();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    if (!impl_->hasListeners(node)) return;
    for (auto* list : {&impl_->listeners, &impl_->added})
        for (EventListener* l : *list)
            if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    if (!impl_->hasListeners(node)) return;
    for (auto* list : {&impl_->listeners, &impl_->added})
        for (EventListener* l : *list)
            if (l->node_ == node) l->paused_ = false;
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&impl_->listeners, &impl_->added})
        for (EventListener* l : *list) l->removed_ = true;
    impl_->flush();
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto* list : {&impl_->listeners, &impl_->added})
        for (EventListener* l : *list)
            if (!l->removed_) ++n;
    return n;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    Impl& s = *impl_;
    auto found =
        std::find_if(s.touches.begin(), s.touches.end(), [id](const Touch& t) { return t.getId() == id; });

    if (phase == TouchPhase::BEGAN && found != s.touches.end()) {
        // A finger that went down again without lifting: the old touch is cancelled first.
        dispatchTouch(TouchPhase::CANCELLED, id, found->getLocation());
        found = s.touches.end();
    }
    if (phase != TouchPhase::BEGAN && found == s.touches.end()) return;  // never began: ignored

    // Nested dispatches (a callback feeding input) use their own list of listeners.
    std::vector<Impl::Ranked> local;
    ++s.dispatching;
    Event event(Event::Type::TOUCH);

    if (phase == TouchPhase::BEGAN) {
        s.touches.emplace_back(id, location);
        Touch touch = s.touches.back();
        s.buildOrder<EventListenerTouchOneByOne>(true);
        local.swap(s.order);
        for (const auto& r : local) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(r.listener);
            if (l->removed_ || !l->enabled_ || l->paused_ || !l->onTouchBegan) continue;
            event.setCurrentTarget(l->node_);
            KeepAlive keep(l->node_);
            if (callCopy(l->onTouchBegan, &touch, &event)) {
                if (!l->removed_) l->claimed_.push_back(id);
                if (l->swallow_) break;
            }
            if (event.isStopped()) break;
        }
    } else {
        found->moveTo(location);
        Touch touch = *found;
        if (phase != TouchPhase::MOVED) s.touches.erase(found);
        // Only listeners that took the touch at its start hear the rest of it. The shared list's
        // storage is borrowed, so a moving finger allocates nothing.
        local.swap(s.order);
        local.clear();
        for (EventListener* l : s.listeners)
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l);
                t && std::find(t->claimed_.begin(), t->claimed_.end(), id) != t->claimed_.end())
                local.push_back({0, 0, 0, t});
        for (const auto& r : local) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(r.listener);
            if (phase != TouchPhase::MOVED) {
                auto c = std::find(l->claimed_.begin(), l->claimed_.end(), id);
                if (c != l->claimed_.end()) l->claimed_.erase(c);
            }
            if (l->removed_) continue;
            event.setCurrentTarget(l->node_);
            KeepAlive keep(l->node_);
            switch (phase) {
                case TouchPhase::MOVED:
                    if (l->onTouchMoved) callCopy(l->onTouchMoved, &touch, &event);
                    break;
                case TouchPhase::ENDED:
                    if (l->onTouchEnded) callCopy(l->onTouchEnded, &touch, &event);
                    break;
                case TouchPhase::CANCELLED:
                    if (l->onTouchCancelled) callCopy(l->onTouchCancelled, &touch, &event);
                    break;
                case TouchPhase::BEGAN:
                    break;
            }
            if (event.isStopped()) break;
        }
    }

    if (local.capacity() > s.order.capacity()) local.swap(s.order);
    --s.dispatching;
    if (s.dispatching == 0 && (s.dirty || !s.added.empty())) s.flush();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    Impl& s = *impl_;
    std::vector<Impl::Ranked> local;
    ++s.dispatching;
    s.buildOrder<EventListenerKeyboard>(false);
    local.swap(s.order);
    Event event(Event::Type::KEYBOARD);
    for (const auto& r : local) {
        auto* l = static_cast<EventListenerKeyboard*>(r.listener);
        if (l->removed_ || !l->enabled_ || l->paused_) continue;
        event.setCurrentTarget(l->node_);
        KeepAlive keep(l->node_);
        auto& cb = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (cb) callCopy(cb, code, &event);
        if (event.isStopped()) break;
    }
    if (local.capacity() > s.order.capacity()) local.swap(s.order);
    --s.dispatching;
    if (s.dispatching == 0 && (s.dirty || !s.added.empty())) s.flush();
}

}  // namespace eng
