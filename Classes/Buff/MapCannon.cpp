/*
 * A new cannon starts through its own reset, so it is not usable until use is called.
 */
#include "Buff/MapCannon.h"

MapCannon::MapCannon()
{
    MapCannon::reset();
}
