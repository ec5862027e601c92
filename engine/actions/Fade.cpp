/*
 * Fades by sampling the target's opacity at the start and blending from it to a fixed end value.
 * The fade-in and fade-out variants only fix that end, at 255 and 0, and inherit the rest.
 */
#include "engine/actions/Fade.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo(ActionTiming::clampDuration(duration), opacity);
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const
{
    return create(m_Duration, m_ToOpacity);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_FromOpacity = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_Target == nullptr) {
        return;
    }
    // The end value is written as it is, with no float arithmetic on the last step.
    if (t >= 1.0f) {
        m_Target->setOpacity(m_ToOpacity);
        return;
    }
    // Going from 200 to 100, t = 0.25 gives 175.
    const float from = m_FromOpacity;
    const float value = from + (static_cast<float>(m_ToOpacity) - from) * t;
    m_Target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn(ActionTiming::clampDuration(duration));
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const
{
    return create(m_Duration);
}

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut(ActionTiming::clampDuration(duration));
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const
{
    return create(m_Duration);
}

} // namespace engine
