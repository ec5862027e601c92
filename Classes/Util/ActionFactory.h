#pragma once

namespace engine {
class FiniteTimeAction;
}

// The two hit effects shared by opponents and the hero. Each call makes a
// fresh, autoreleased action for one node.
class ActionFactory {
public:
    // 0.3 s of sideways shaking that ends where it began.
    static engine::FiniteTimeAction* createShake();
    // Blinks the opacity twice: 64, 255, 64, 255, 0.1 s apart.
    static engine::FiniteTimeAction* createTwinkle();
};
