#pragma once

// Told by a page of the stage list that the buff page was left without fighting.
// Implemented by the screen that owns the page, which outlives it.
class CancelStageDelegate {
public:
    virtual ~CancelStageDelegate() = default;
    virtual void cancelStage() = 0;
};
