#include "engine/core/Ref.h"

#include "engine/core/Engine.h"

namespace eng {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void ReleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void ReleasePool::drain() {
    // Draining swaps the list out first, so a destructor that autoreleases again lands in a fresh
    // list that the same drain then empties too.
    // Nothing handed over since the last drain (most frames): nothing to do.
    if (objects_.empty()) return;
    if (active_) return;  // a destructor draining again: the outer loop picks its objects up
    active_ = true;
    while (!objects_.empty()) {
        draining_.swap(objects_);
        for (Ref* r : draining_) r->release();
        draining_.clear();
    }
    active_ = false;
}

void AutoreleasePool::add(Ref* object) {
    engine().releasePool().add(object);
}

void AutoreleasePool::drain() {
    engine().releasePool().drain();
}

size_t AutoreleasePool::pending() {
    return engine().releasePool().pending();
}

}  // namespace eng
