#include "Entity/SceneryObject.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <cstdio>

namespace {

// Retires its target when stepped. One per object, run again on every
// retirement, so retiring allocates nothing.
class RetireAction : public engine::ActionInstant {
public:
    static RetireAction* create()
    {
        auto* action = new RetireAction();
        action->autorelease();
        return action;
    }

    void update(float) override
    {
        if (auto* object = dynamic_cast<SceneryObject*>(m_Target)) {
            object->setAlive(false);
        }
    }
};

// Longest frame name: "area_%d_side_cover_%d.png" with two large numbers.
constexpr size_t FrameNameCapacity = 64;

} // namespace

SceneryObject::~SceneryObject() = default;

bool SceneryObject::init()
{
    if (!Node::init()) {
        return false;
    }
    m_Sprite = engine::Sprite::create();
    if (m_Sprite == nullptr) {
        return false;
    }
    addChild(m_Sprite);
    m_RetireAction = RetireAction::create();
    m_FrameName.reserve(FrameNameCapacity);
    return true;
}

void SceneryObject::setAlive(bool alive)
{
    if (m_Retiring) {
        m_Retiring = false;
        stopAction(m_RetireAction.get());
    }
    m_Alive = alive;
    m_Moving = alive;
    if (alive) {
        m_ElapsedTime = 0.0f;
    } else {
        removeFromParent();
    }
}

void SceneryObject::update(float dt)
{
    if (!m_Alive || !m_Moving || getParent() == nullptr) {
        return;
    }
    m_ElapsedTime += dt;
    if (reachedEnd()) {
        retire();
    }
    move(m_ElapsedTime);
}

bool SceneryObject::reachedTimeLimit(float endTime)
{
    if (m_ElapsedTime < endTime) {
        return false;
    }
    m_ElapsedTime = endTime;
    return true;
}

void SceneryObject::retire()
{
    // A path that has ended stays ended until the action has run.
    if (m_Retiring) {
        return;
    }
    m_Retiring = true;
    runAction(m_RetireAction.get());
}

float SceneryObject::getBottomY() const
{
    return convertToWorldSpace(m_Sprite->getBoundingBox().origin).y;
}

float SceneryObject::getTopY() const
{
    const engine::Rect box = m_Sprite->getBoundingBox();
    return convertToWorldSpace(engine::Vec2(box.getMinX(), box.getMaxY())).y;
}

int SceneryObject::randomPictureIndex(int count)
{
    // Callers skip kinds an area has no pictures of; a zero here is their fault, not a division.
    ENGINE_ASSERT(count > 0);
    if (count <= 0) {
        return 1;
    }
    return static_cast<int>(engine::random32() % static_cast<uint32_t>(count)) + 1;
}

void SceneryObject::showFrame(const char* format, int areaSn, int index)
{
    char name[FrameNameCapacity];
    std::snprintf(name, sizeof name, format, areaSn, index);
    m_FrameName.assign(name);
    m_Sprite->setSpriteFrame(m_FrameName);
}

void SceneryObject::showFrame(const std::string& name)
{
    m_Sprite->setSpriteFrame(name);
}
