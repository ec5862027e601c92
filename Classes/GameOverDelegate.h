#pragma once

// Told by the game-over overlay which button the player chose. Implemented
// by the play layer, which owns the overlay and outlives it.
class GameOverDelegate {
public:
    virtual ~GameOverDelegate() = default;
    virtual void watchAdThenRechallenge() = 0;
    virtual void returnToStageListLayer() = 0;
    virtual void retry() = 0;
};
