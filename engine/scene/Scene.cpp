/*
 * Creates autoreleased scenes sized to the director's window size at construction.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
    return autoreleased(new Scene());
}

Scene::Scene() {
    setContentSize(Director::shared().getWinSize());
}

}  // namespace engine
