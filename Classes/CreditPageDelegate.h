#pragma once

// Told by the credits page that the player left it. Implemented by the
// settings page, which owns the credits page and outlives it.
class CreditPageDelegate {
public:
    virtual ~CreditPageDelegate() = default;
    virtual void goBackFromCredit() = 0;
};
