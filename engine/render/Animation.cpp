/*
 * Builds the frame lists that Animate plays, from given frames or from names looked up in the
 * SpriteFrameCache.
 */
#include "engine/render/Animation.h"

#include "engine/render/SpriteFrameCache.h"

namespace engine {

// The result is autoreleased, so a caller that keeps it must retain it.
Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    Animation* animation = create();
    animation->m_Frames = frames;
    animation->m_DelayPerUnit = delayPerUnit;
    animation->m_Loops = loops;
    return animation;
}

Animation* Animation::createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                                 unsigned int loops)
{
    Animation* animation = create();
    for (const std::string& name : names) {
        animation->addSpriteFrameWithName(name);
    }
    animation->m_DelayPerUnit = delayPerUnit;
    animation->m_Loops = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    // A null frame is dropped, which also shortens the animation: five names with one unknown, at
    // 0.1 s each, last 0.4 s.
    if (frame) {
        m_Frames.pushBack(frame);
    }
}

void Animation::addSpriteFrameWithName(const std::string& name)
{
    addSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

} // namespace engine
