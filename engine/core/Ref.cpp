/*
 * Keeps the count inside the object and deletes it at zero; autoreleased references wait in one
 * shared pool until it is drained.
 */
#include "engine/core/Ref.h"

#include "engine/core/Log.h"

namespace engine {

void Ref::retain() { ++refCount_; }

void Ref::release() {
    ENGINE_CHECK(refCount_ > 0, "Ref::release on an object that has no references left");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Swapping first lets a destructor autorelease into objects_ without invalidating this loop.
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

}  // namespace engine
