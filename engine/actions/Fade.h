#pragma once

#include "engine/actions/Action.h"

#include <cstdint>

namespace engine {

// Changes the target's opacity from what it is at the start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), m_ToOpacity(opacity) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

    uint8_t m_ToOpacity;
    uint8_t m_FromOpacity = 255;
};

// To full opacity, from the current one (set it to 0 first to fade from nothing).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }
};

// To zero opacity, from the current one.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }
};

} // namespace engine
