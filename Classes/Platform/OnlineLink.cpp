/*
 * Keeps one unowned pointer for the process; set replaces it, null included.
 */
#include "OnlineLink.h"

namespace {

OnlineLink* s_Link = nullptr;

} // namespace

void OnlineLink::set(OnlineLink* link)
{
    s_Link = link;
}

OnlineLink* OnlineLink::get()
{
    return s_Link;
}
