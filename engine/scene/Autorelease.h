#pragma once
// The shape of every factory in the scene library: hands a new object's first
// reference to the autorelease pool and returns it. Factories call it from inside
// the class, where the constructor is accessible.
namespace engine {

template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

}  // namespace engine
