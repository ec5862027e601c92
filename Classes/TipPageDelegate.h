#pragma once

// Told by a tip page that the player closed it with its back button.
// Implemented by the owner of the page (the play layer, the tip chooser),
// which outlives it.
class TipPageDelegate {
public:
    virtual ~TipPageDelegate() = default;
    virtual void goBackFromTip() = 0;
};
