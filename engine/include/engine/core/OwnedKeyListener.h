#pragma once
// A fixed-priority keyboard listener held by one owner (a screen keeps it as a member): it hears
// key releases from listen() until stop() or the owner's destruction, and its handler is never
// called after either, even when that happens in the middle of a dispatch.
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng {

class OwnedKeyListener {
public:
    using Handler = std::function<void(KeyCode, Event*)>;

    OwnedKeyListener() = default;
    /// Stops: the handler, and whatever it refers to, is dropped with the owner.
    ~OwnedKeyListener() { stop(); }
    OwnedKeyListener(const OwnedKeyListener&) = delete;
    OwnedKeyListener& operator=(const OwnedKeyListener&) = delete;

    /// Registers a new listener at `fixedPriority` (not 0) whose key releases go to `onKeyReleased`;
    /// one listening before stops first.
    void listen(int fixedPriority, Handler onKeyReleased);
    /// Disables the listener, clears its handler and takes it out of the dispatcher. Calling it
    /// again, or before listen(), does nothing.
    void stop();
    bool isListening() const { return static_cast<bool>(listener_); }

private:
    RefPtr<EventListenerKeyboard> listener_;
};

}  // namespace eng
