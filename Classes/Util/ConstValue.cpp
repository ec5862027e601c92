/*
 * Defines the three changeable flags, each starting as false.
 */
#include "Util/ConstValue.h"

namespace ConstValue {

bool IsDebug = false;
bool IsInvincible = false;
bool IsAdDebug = false;

} // namespace ConstValue
