#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/ActionList.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs its actions one after the other. Each starts when the one before it
// ends, in the same step, with the time that step had left over, so a long
// frame can finish several of them and an instant after a delay runs in the
// frame that ends the delay. Null entries are skipped.
//
// Retains its actions; like every action it does not retain its target.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // Null when one of the actions cannot be copied.
    Sequence* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return m_Index >= m_Actions.size(); }

protected:
    explicit Sequence(ActionList actions);
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    template <typename Range> static Sequence* createFrom(const Range& actions);

    ActionList m_Actions;
    size_t m_Index = 0;
    // When the current action began, on this sequence's clock.
    double m_Offset = 0.0;
    // Changes on every start and stop; a step that sees it change returned
    // from a callback that stopped or restarted this sequence.
    unsigned m_Run = 0;
};

// Runs its actions side by side; done when the longest is. Null entries are
// skipped. Retains its actions.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // Null when one of the actions cannot be copied.
    Spawn* clone() const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return m_FinishedCount >= m_Actions.size(); }

protected:
    explicit Spawn(ActionList actions);
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    template <typename Range> static Spawn* createFrom(const Range& actions);

    ActionList m_Actions;
    size_t m_FinishedCount = 0;
    unsigned m_Run = 0;
};

} // namespace engine
