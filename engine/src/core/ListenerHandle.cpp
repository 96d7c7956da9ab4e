#include "engine/core/ListenerHandle.h"

#include <utility>

#include "engine/core/Director.h"

namespace eng {

ListenerHandle::ListenerHandle(ListenerHandle&& other) noexcept : listener_(std::move(other.listener_)) {}

ListenerHandle& ListenerHandle::operator=(ListenerHandle&& other) noexcept {
    if (this != &other) {
        stop();
        listener_ = std::move(other.listener_);
    }
    return *this;
}

void ListenerHandle::listenWithSceneGraphPriority(EventListener* listener, Node* node) {
    stop();
    if (!listener || !node || listener->isRegistered()) return;
    RefPtr<EventListener> keep(listener);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    if (listener->isRegistered()) listener_ = std::move(keep);
}

void ListenerHandle::listenWithFixedPriority(EventListener* listener, int fixedPriority) {
    stop();
    if (!listener || listener->isRegistered()) return;
    RefPtr<EventListener> keep(listener);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, fixedPriority);
    if (listener->isRegistered()) listener_ = std::move(keep);
}

void ListenerHandle::stop() {
    if (!listener_) return;
    // Out of our hands first: whatever the callbacks' closures free cannot reach us twice.
    RefPtr<EventListener> listener = std::move(listener_);
    listener->setEnabled(false);
    listener->clearCallbacks();
    // At the end of the program the director may already be gone, and its listeners with it.
    if (Director* director = Director::peekInstance())
        director->getEventDispatcher()->removeEventListener(listener.get());
}

}  // namespace eng
