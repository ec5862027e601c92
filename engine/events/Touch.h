#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// One finger (or the mouse button) in design units, origin bottom-left.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return m_Id; }
    Vec2 getLocation() const { return m_Location; }
    Vec2 getPreviousLocation() const { return m_PreviousLocation; }
    Vec2 getStartLocation() const { return m_StartLocation; }
    Vec2 getDelta() const { return m_Location - m_PreviousLocation; }
    void moveTo(const Vec2& location);
    // Starts the object over for a new finger: the director reuses touches
    // nobody holds any more, so a gesture allocates nothing.
    void begin(int id, const Vec2& location);

private:
    Touch() = default;
    int m_Id = 0;
    Vec2 m_Location;
    Vec2 m_PreviousLocation;
    Vec2 m_StartLocation;
};

} // namespace engine
