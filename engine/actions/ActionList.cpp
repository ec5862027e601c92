/*
 * Manages the single pool block behind a composite's children, from allocation through moves to
 * the release of each child.
 */
#include "engine/actions/ActionList.h"

#include "engine/base/BlockPool.h"

#include <algorithm>

namespace engine {

void ActionList::allocate()
{
    if (m_Size == 0) {
        return;
    }
    void* storage = BlockPool::allocate(bytes());
    m_Actions = static_cast<FiniteTimeAction**>(storage);
    // Pointers come first so that they stay aligned: three children on a 64-bit platform take 24
    // bytes, then three flags, 27 in all.
    m_Done = reinterpret_cast<bool*>(m_Actions + m_Size);
    std::fill(m_Done, m_Done + m_Size, false);
}

ActionList::~ActionList()
{
    if (m_Actions == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_Size; ++i) {
        m_Actions[i]->release();
    }
    BlockPool::deallocate(m_Actions, bytes());
}

ActionList::ActionList(ActionList&& other) noexcept
    : m_Actions(other.m_Actions), m_Done(other.m_Done), m_Size(other.m_Size)
{
    // Emptied so that the source's destructor releases nothing.
    other.m_Actions = nullptr;
    other.m_Done = nullptr;
    other.m_Size = 0;
}

void ActionList::clearDone()
{
    std::fill(m_Done, m_Done + m_Size, false);
}

} // namespace engine
