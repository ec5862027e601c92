#pragma once

// Told by a page of the stage list that the speed button of the speed-mode tip was pressed.
// Implemented by the screen that owns the page, which outlives it.
class SpeedModeTipDelegate {
public:
    virtual ~SpeedModeTipDelegate() = default;
    virtual void speedModeTipCallback() = 0;
};
