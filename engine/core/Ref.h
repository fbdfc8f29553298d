#pragma once
// Intrusive reference counting shared by every engine and game object.
//
// A new object starts with one reference owned by whoever called `new`. Factories
// (`create`, `make...`) hand that reference to the autorelease pool, which drops it
// when the frame ends: an object from a factory dies at frame end unless something
// retained it. Members keep objects alive through RefPtr.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain();
    // Drops one reference; the object is deleted when the last one goes.
    void release();
    // Hands one reference to the current autorelease pool; returns this for chaining.
    Ref* autorelease();
    [[nodiscard]] uint32_t getReferenceCount() const { return refCount_; }

private:
    uint32_t refCount_ = 1;
};

// The pool of references dropped at the end of every frame (the director drains it).
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    AutoreleasePool() = default;
    // What is still pooled when the process ends is released with it.
    ~AutoreleasePool() { drain(); }
    void add(Ref* object);
    // Releases every pooled reference. Objects released while draining that
    // autorelease others put them into the next drain, never into this one.
    void drain();
    [[nodiscard]] size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Owning holder: retains what it points at, releases on reset or destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = p_; p_ = std::exchange(o.p_, nullptr); if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p == p_) return;
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }
    // Adopts a reference the caller already owns (from `new`), without retaining again.
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

// Builds a T with `new`, hands its first reference to the pool and returns it:
// the shape of every `create` factory.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

}  // namespace engine
