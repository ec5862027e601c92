#pragma once

#include "engine/actions/Action.h"

#include <cstddef>

namespace engine {

// The children of a composite action, fixed when it is made: retained, null
// entries left out, with a done flag each. The storage comes from the block
// pool, like the actions' own, so a sequence made during play takes nothing
// from the heap.
class ActionList {
public:
    ActionList() = default;
    template <typename Range> explicit ActionList(const Range& actions)
    {
        for (FiniteTimeAction* action : actions) {
            m_Size += action != nullptr ? 1 : 0;
        }
        allocate();
        size_t i = 0;
        for (FiniteTimeAction* action : actions) {
            if (action != nullptr) {
                action->retain();
                m_Actions[i++] = action;
            }
        }
    }
    ~ActionList();
    ActionList(ActionList&& other) noexcept;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;
    ActionList& operator=(ActionList&&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    FiniteTimeAction* operator[](size_t i) const { return m_Actions[i]; }
    FiniteTimeAction* const* begin() const { return m_Actions; }
    FiniteTimeAction* const* end() const { return m_Actions + m_Size; }
    bool isDone(size_t i) const { return m_Done[i]; }
    void setDone(size_t i, bool done) { m_Done[i] = done; }
    void clearDone();

private:
    void allocate();
    // A pointer and a flag a child, by design.
    size_t bytes() const
    {
        return m_Size * (sizeof(FiniteTimeAction*) + sizeof(bool)); // NOLINT(bugprone-sizeof-expression)
    }

    FiniteTimeAction** m_Actions = nullptr;
    bool* m_Done = nullptr;
    size_t m_Size = 0;
};

} // namespace engine
