#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen node; positions place its bottom-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

} // namespace engine
