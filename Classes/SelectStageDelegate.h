#pragma once

struct Stage;

// Told by a page of the stage list that a stage card was tapped.
// Implemented by the screen that owns the page, which outlives it.
class SelectStageDelegate {
public:
    virtual ~SelectStageDelegate() = default;
    virtual void selectStage(Stage* stage) = 0;
};
