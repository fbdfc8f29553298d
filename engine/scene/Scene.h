#pragma once
// The root of one screen. The director runs, replaces, pushes and pops scenes;
// a scene has the design size and its anchor at the bottom left.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    const char* getTypeName() const override { return "Scene"; }
};

}  // namespace engine
