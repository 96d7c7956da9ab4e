/*
 * Makes one event record and hands the caller its only reference.
 */
#include "app/services/MessageStack.h"

MessageStack* MessageStack::createWithStack(int32_t code, int32_t value) {
    auto* event = new MessageStack();
    event->eventCode = code;
    event->eventValue = value;
    return event;
}
