#include "engine/core/Ref.h"

#include <cassert>

namespace eng {

namespace {

// Objects handed out during the current frame. Draining swaps the list out first, so a destructor
// that autoreleases again lands in a fresh list that the same drain then empties too.
std::vector<Ref*>& poolObjects() {
    static std::vector<Ref*> objects;
    return objects;
}

}  // namespace

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0 && "retain of a destroyed object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release of a destroyed object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    if (object) poolObjects().push_back(object);
}

void AutoreleasePool::drain() {
    auto& objects = poolObjects();
    // Reused between drains so that a steady frame allocates nothing here.
    static std::vector<Ref*> draining;
    static bool active = false;
    if (active) return;  // a destructor draining again: the outer loop picks its objects up
    active = true;
    while (!objects.empty()) {
        draining.swap(objects);
        for (Ref* r : draining) r->release();
        draining.clear();
    }
    active = false;
}

size_t AutoreleasePool::pending() {
    return poolObjects().size();
}

}  // namespace eng
