#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the Director shows; sized to the visible area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // A transition stands between two scenes: the Director hands it the scene
    // being left before onEnter(), and holds input back until it has finished.
    virtual bool isTransition() const { return false; }
    virtual bool isTransitionFinished() const { return true; }
    virtual void setOutScene(Scene* scene) {}

protected:
    Scene() = default;
};

} // namespace engine
