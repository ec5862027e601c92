#pragma once

// Told by the tip chooser that the player left it. Implemented by the
// settings page, which owns the chooser and outlives it.
class TipSelectPageDelegate {
public:
    virtual ~TipSelectPageDelegate() = default;
    virtual void goBackFromTipSelect() = 0;
};
