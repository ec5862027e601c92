#pragma once

#include "engine/actions/Action.h"

#include <functional>
#include <utility>

namespace engine {

// Calls a function once. The function may stop, start or remove anything,
// this action and its node included: the action manager keeps both alive
// until the call has returned. Owns the function and what it captured.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const;
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> function) : m_Function(std::move(function)) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    std::function<void()> m_Function;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const { return create(); }
    void update(float t) override;

protected:
    Show() = default;
    FiniteTimeAction* cloneAction() const override { return clone(); }
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const { return create(); }
    void update(float t) override;

protected:
    Hide() = default;
    FiniteTimeAction* cloneAction() const override { return clone(); }
};

// Takes the target out of its parent, by default with cleanup (its actions
// stop). The running actions keep the node alive until they have returned.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const { return create(m_Cleanup); }
    void update(float t) override;

protected:
    explicit RemoveSelf(bool cleanup) : m_Cleanup(cleanup) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    bool m_Cleanup;
};

} // namespace engine
