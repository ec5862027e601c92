/*
 * Builds two short effects as sequences of fixed steps, for the caller to run on a node.
 */
#include "Util/ActionFactory.h"

#include "engine/actions/Actions.h"

namespace {

constexpr float ShakeStep = 0.075f;
constexpr float TwinkleGap = 0.1f;
constexpr uint8_t TwinkleLow = 64;
constexpr uint8_t TwinkleHigh = 255;

} // namespace

engine::FiniteTimeAction* ActionFactory::createShake()
{
    // The offsets from the start run 20, -20, 20, 0. The moves are relative, so the shake works
    // from any position.
    return engine::Sequence::create({
        engine::MoveBy::create(ShakeStep, engine::Vec2(20.0f, 0.0f)),
        engine::MoveBy::create(ShakeStep, engine::Vec2(-40.0f, 0.0f)),
        engine::MoveBy::create(ShakeStep, engine::Vec2(40.0f, 0.0f)),
        engine::MoveBy::create(ShakeStep, engine::Vec2(-20.0f, 0.0f)),
    });
}

engine::FiniteTimeAction* ActionFactory::createTwinkle()
{
    // A fade of zero length sets the opacity at once and the delays hold it. The last step leaves
    // 255, whatever the opacity was before.
    return engine::Sequence::create({
        engine::FadeTo::create(0.0f, TwinkleLow),
        engine::DelayTime::create(TwinkleGap),
        engine::FadeTo::create(0.0f, TwinkleHigh),
        engine::DelayTime::create(TwinkleGap),
        engine::FadeTo::create(0.0f, TwinkleLow),
        engine::DelayTime::create(TwinkleGap),
        engine::FadeTo::create(0.0f, TwinkleHigh),
    });
}
