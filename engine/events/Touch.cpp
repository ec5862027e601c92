#include "engine/events/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location)
{
    auto* touch = new Touch();
    touch->m_Id = id;
    touch->m_Location = location;
    touch->m_PreviousLocation = location;
    touch->m_StartLocation = location;
    touch->autorelease();
    return touch;
}

void Touch::moveTo(const Vec2& location)
{
    m_PreviousLocation = m_Location;
    m_Location = location;
}

} // namespace engine
