/*
 * Turns the progress of an interval action into sprite frames: startWithTarget notes the sprite
 * and its current frame, update picks a frame by progress, and stop can put the noted frame back.
 */
#include "engine/render/Animate.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float durationOf(const Animation* animation)
{
    return animation ? animation->getDuration() * static_cast<float>(animation->getLoops()) : 0.0f;
}

} // namespace

Animate* Animate::create(Animation* animation)
{
    if (!animation) {
        return nullptr;
    }
    auto* animate = new Animate(animation);
    animate->autorelease();
    return animate;
}

// The duration is worked out once, here; frames, delay or loops changed later do not alter it.
Animate::Animate(Animation* animation) : ActionInterval(durationOf(animation)), m_Animation(animation) {}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_Sprite = dynamic_cast<Sprite*>(target);
    ENGINE_ASSERT(m_Sprite != nullptr);
    m_OriginalFrame = m_Sprite ? m_Sprite->getSpriteFrame() : nullptr;
    // Matches no index, so the first update sets a frame even when it is frame 0.
    m_ShownIndex = -1;
}

void Animate::stop()
{
    if (m_Sprite && m_OriginalFrame && m_Animation->getRestoreOriginalFrame()) {
        m_Sprite->setSpriteFrame(m_OriginalFrame.get());
    }
    m_OriginalFrame.reset();
    m_Sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t)
{
    const auto& frames = m_Animation->getFrames();
    if (!m_Sprite || frames.empty()) {
        return;
    }
    const size_t count = frames.size();
    const size_t units = count * std::max(1u, m_Animation->getLoops());
    // The small bias keeps a step that lands exactly on a frame boundary from
    // rounding down to the previous frame.
    const double unit = std::floor(static_cast<double>(t) * static_cast<double>(units) + 1e-4);
    // With 4 frames and 2 loops there are 8 units: t = 0.6 gives unit 4, frame 0 of the second
    // loop. At t = 1 unit 8 is held to 7, so frame 3 stays instead of wrapping to 0.
    const size_t index = std::min(static_cast<size_t>(std::max(0.0, unit)), units - 1) % count;
    if (static_cast<int>(index) != m_ShownIndex) {
        m_ShownIndex = static_cast<int>(index);
        m_Sprite->setSpriteFrame(frames.at(index));
    }
}

} // namespace engine
