#pragma once

// Told by the pause overlay which button the player chose. Implemented by
// the play layer, which owns the overlay and outlives it.
class PauseDelegate {
public:
    virtual ~PauseDelegate() = default;
    virtual void resumeGame() = 0;
    virtual void giveUp() = 0;
};
