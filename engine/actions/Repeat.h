#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an action `times` times in a row. Each run restarts it from where the
// target is, in the same step as the previous run ends, with the time left
// over. Retains the action.
class Repeat : public ActionInterval {
public:
    // Null without an action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    // Null when the action cannot be copied.
    Repeat* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return m_Count >= m_Times; }

protected:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    RefPtr<FiniteTimeAction> m_Inner;
    unsigned m_Times;
    unsigned m_Count = 0;
    unsigned m_Run = 0;
};

// Runs an action again and again; never done. An action that takes no time
// runs once per step. Retains the action.
class RepeatForever : public ActionInterval {
public:
    // Null without an action.
    static RepeatForever* create(FiniteTimeAction* action);
    // Null when the action cannot be copied.
    RepeatForever* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(FiniteTimeAction* action);
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    RefPtr<FiniteTimeAction> m_Inner;
    // When the current run began, on this action's clock.
    double m_RunStart = 0.0;
    unsigned m_Run = 0;
};

} // namespace engine
