/*
 * Actions that do all their work in one update and ignore the progress value. Those that act on
 * the target do nothing without one.
 */
#include "engine/actions/Instant.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function)
{
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const
{
    // Copies the function object: captured values are duplicated, captured pointers still lead to
    // the same things.
    return create(m_Function);
}

void CallFunc::update(float t)
{
    if (m_Function) {
        m_Function();
    }
}

Show* Show::create()
{
    auto* action = new Show;
    action->autorelease();
    return action;
}

void Show::update(float t)
{
    if (m_Target != nullptr) {
        m_Target->setVisible(true);
    }
}

Hide* Hide::create()
{
    auto* action = new Hide;
    action->autorelease();
    return action;
}

void Hide::update(float t)
{
    if (m_Target != nullptr) {
        m_Target->setVisible(false);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* action = new RemoveSelf(cleanup);
    action->autorelease();
    return action;
}

void RemoveSelf::update(float t)
{
    // A target that has no parent is left alone, so the cleanup is not requested either.
    if (m_Target != nullptr && m_Target->getParent() != nullptr) {
        m_Target->removeFromParentAndCleanup(m_Cleanup);
    }
}

} // namespace engine
