#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Does nothing for its duration; a gap in a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const;

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }
};

} // namespace engine
