#include "engine/core/OwnedKeyListener.h"

#include <utility>

#include "engine/core/Director.h"

namespace eng {

void OwnedKeyListener::listen(int fixedPriority, Handler onKeyReleased) {
    stop();
    listener_.reset(EventListenerKeyboard::create());
    listener_->onKeyReleased = std::move(onKeyReleased);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(),
                                                                                     fixedPriority);
}

void OwnedKeyListener::stop() {
    if (!listener_) return;
    // Take it out of our hands first: whatever the handler's closure frees cannot reach us twice.
    RefPtr<EventListenerKeyboard> listener = std::move(listener_);
    listener->setEnabled(false);
    listener->onKeyReleased = nullptr;
    // At the end of the program the director may already be gone, and its listeners with it.
    if (Director* director = Director::peekInstance())
        director->getEventDispatcher()->removeEventListener(listener.get());
}

}  // namespace eng
