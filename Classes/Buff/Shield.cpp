/*
 * Keeps the charge count: reset refills it to one, and use takes one off but stops at zero.
 */
#include "Buff/Shield.h"

Shield::Shield()
{
    Shield::reset();
}

void Shield::reset()
{
    m_Charges = 1;
}

void Shield::use()
{
    if (isUsable()) {
        --m_Charges;
    }
}
