#pragma once
// The one owner of an input listener, touch or key: a screen keeps it as a member. listen...()
// registers the listener (with a node's scene-graph priority or at a fixed one); stop() or the
// handle's destruction takes it out of the dispatcher and drops its callbacks, so none is called
// after either, not even later in a dispatch under way. A handle stopped or destroyed from its own
// callback is safe: the running call goes on from a copy. Main thread only.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng {

class Node;

class ListenerHandle {
public:
    ListenerHandle() = default;
    /// Stops: the callbacks, and whatever they refer to, go with the owner.
    ~ListenerHandle() { stop(); }
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;
    /// Moves the listener to another owner; the one this handle had stops first.
    ListenerHandle(ListenerHandle&& other) noexcept;
    ListenerHandle& operator=(ListenerHandle&& other) noexcept;

    /// Registers `listener` (typically fresh from its create()) to hear events while `node` is
    /// running, top-most drawn first; the node's clean-up removes it too. The listener this
    /// handle had stops first. A null listener or node, or one registered already, is refused:
    /// the handle is left empty.
    void listenWithSceneGraphPriority(EventListener* listener, Node* node);
    /// The same at a fixed priority (below 0 before the scene graph, above 0 after it; 0 is
    /// refused).
    void listenWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Disables the listener, clears its callbacks and takes it out of the dispatcher. Calling it
    /// again, or before any listen, does nothing.
    void stop();
    /// True from a successful listen until stop().
    bool isListening() const { return static_cast<bool>(listener_); }
    EventListener* get() const { return listener_.get(); }

private:
    RefPtr<EventListener> listener_;
};

}  // namespace eng
