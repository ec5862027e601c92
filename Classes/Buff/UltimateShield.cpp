/*
 * Resets again after the Shield constructor's single charge, to start with five.
 */
#include "Buff/UltimateShield.h"

UltimateShield::UltimateShield()
{
    UltimateShield::reset();
}

void UltimateShield::reset()
{
    setCharges(5);
}
