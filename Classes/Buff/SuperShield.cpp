/*
 * The Shield constructor has already set one charge, so this one resets again to reach two.
 */
#include "Buff/SuperShield.h"

SuperShield::SuperShield()
{
    SuperShield::reset();
}

void SuperShield::reset()
{
    setCharges(2);
}
