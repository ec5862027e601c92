#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

#include <string>

// What every pooled piece of road scenery shares: one sprite child, the
// alive / elapsed time / moving state, and retiring at the end of the path.
// A retired object stays with its manager and is reused by a later creation.
//
// Its manager's list retains it for the life of the process; the scene graph
// holds it only while it is on the road.
class SceneryObject : public engine::Node {
public:
    ~SceneryObject() override;

    bool init() override;

    // True revives the object (elapsed time 0, moving); false retires it at once.
    void setAlive(bool alive);
    bool isAlive() const { return m_Alive; }
    void setElapsedTime(float t) { m_ElapsedTime = t; }
    float getElapsedTime() const { return m_ElapsedTime; }
    bool isMoving() const { return m_Moving; }
    void stopMove() { m_Moving = false; }
    void resumeMove() { m_Moving = true; }

    // Places the object where its path is after t seconds.
    virtual void move(float t) = 0;
    // Advances the path by the frame time while the object is alive, moving and on the road.
    void update(float dt) override;
    virtual bool isBehindRoard() const { return false; }

    // The bottom edge of the picture, in screen coordinates.
    float getBottomY() const;
    engine::Sprite* getSprite() const { return m_Sprite; }

    // A picture number from 1 to count, drawn from the platform's random source.
    static int randomPictureIndex(int count);

protected:
    SceneryObject() = default;

    // Whether the path is over; a timed path clamps its elapsed time here.
    virtual bool reachedEnd() = 0;
    // True at most at the end time, to which the elapsed time is then clamped.
    bool reachedTimeLimit(float endTime);
    float getTopY() const;

    // Shows the frame named by `format` with the area number and the picture index.
    void showFrame(const char* format, int areaSn, int index);
    // The frame names live in one buffer per object, so a reused object names its picture without allocating.
    void showFrame(const std::string& name);
    std::string& frameNameBuffer() { return m_FrameName; }

private:
    // Goes dead on the next action step, so a path that ends during the
    // managers' update is still drawn in that frame.
    void retire();

    engine::Sprite* m_Sprite = nullptr;
    engine::RefPtr<engine::Action> m_RetireAction;
    bool m_Retiring = false;
    bool m_Alive = true;
    float m_ElapsedTime = 0.0f;
    bool m_Moving = true;
    std::string m_FrameName;
};
