#pragma once
// The last step of the engine's create() functions: a new object (reference count one) goes to
// the autorelease pool and is returned; one whose init failed is released and the caller gets
// nullptr.

namespace eng {

template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

template <class T>
T* finishCreate(T* object, bool initialised) {
    if (initialised) return autoreleased(object);
    object->release();
    return nullptr;
}

}  // namespace eng
