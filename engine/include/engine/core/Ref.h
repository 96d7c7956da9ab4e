#pragma once
// Intrusive reference counting. An object starts with a count of 1 owned by its creator;
// `create()` factories hand that reference to the autorelease pool, which drops it at the end of
// the frame, so whoever wants to keep the object must retain it (adding a node to a parent does).
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() {
        assert(refCount_ > 0 && "retain of a destroyed object");
        ++refCount_;
    }
    /// Deletes the object when the count reaches zero.
    void release() {
        assert(refCount_ > 0 && "release of a destroyed object");
        if (--refCount_ == 0) delete this;
    }
    /// Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned refCount_ = 1;
};

/// The objects handed to `autorelease` and not yet released. The engine owns one (and empties it
/// as it goes); the director drains it at the end of every frame.
class ReleasePool {
public:
    ReleasePool() = default;
    ~ReleasePool() { drain(); }
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    void add(Ref* object);
    /// Releases every object added since the last drain (objects added while draining too).
    void drain();
    size_t pending() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    // Reused between drains so that a steady frame allocates nothing here.
    std::vector<Ref*> draining_;
    bool active_ = false;
};

/// The current engine's release pool: what `autorelease` fills. Tests and programs that run
/// without frames drain it themselves.
class AutoreleasePool {
public:
    static void add(Ref* object);
    /// Releases every object added since the last drain (objects added while draining too).
    static void drain();
    static size_t pending();
};

/// Owning smart pointer over a Ref: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `p` (does not adopt the creator's reference).
    explicit RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        if (this != &o) reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    /// Retains the new object before releasing the old one (safe when they are the same).
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }
    /// Takes over a reference the caller already owns (e.g. from `new`), without retaining.
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

/// The usual factory: new, init(args...), autorelease; nullptr (and nothing leaked) when init fails.
template <class T, class... Args>
[[nodiscard]] T* createAutoreleased(Args&&... args) {
    T* p = new T();
    if (p->init(std::forward<Args>(args)...)) {
        p->autorelease();
        return p;
    }
    p->release();  // the creator's reference: works with protected destructors too
    return nullptr;
}

}  // namespace eng
