/*
 * Tracks one touch's current, previous and start positions: begin() sets all three equal, so the
 * delta starts at zero.
 */
#include "engine/events/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location)
{
    auto* touch = new Touch();
    touch->begin(id, location);
    touch->autorelease();
    return touch;
}

void Touch::begin(int id, const Vec2& location)
{
    m_Id = id;
    m_Location = location;
    m_PreviousLocation = location;
    m_StartLocation = location;
}

void Touch::moveTo(const Vec2& location)
{
    // Saved before the overwrite: a move from (10, 10) to (14, 10) gives the delta (4, 0).
    m_PreviousLocation = m_Location;
    m_Location = location;
}

} // namespace engine
