/*
 * Implements the reference counts and the pool that postpones releases. The last release() deletes
 * the object; autorelease() queues one release for drain() to carry out. The process totals are
 * atomic, but an object's own count and the pool are not guarded.
 */
#include "engine/base/Ref.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
std::atomic<int64_t> g_LiveRefs{0};
std::atomic<uint64_t> g_MadeRefs{0};
} // namespace

Ref::Ref()
{
    ++g_LiveRefs;
    g_MadeRefs.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref()
{
    --g_LiveRefs;
}

int64_t Ref::liveCount()
{
    return g_LiveRefs.load();
}
uint64_t Ref::madeCount()
{
    return g_MadeRefs.load();
}

void Ref::retain()
{
    ENGINE_ASSERT(m_ReferenceCount > 0);
    ++m_ReferenceCount;
}

void Ref::release()
{
    ENGINE_ASSERT(m_ReferenceCount > 0);
    // The assertion only logs, so this return keeps a count of 0 from wrapping around.
    if (m_ReferenceCount == 0) {
        return;
    }
    if (--m_ReferenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    // Takes over one reference without retaining; an object added twice is released twice.
    m_Objects.push_back(object);
}

void AutoreleasePool::drain()
{
    // Releasing may destroy objects whose destructors autorelease others, so
    // loop until nothing new arrived. The swap keeps both buffers' capacity.
    while (!m_Objects.empty()) {
        // Walking the swapped-out list lets destructors append to m_Objects without invalidating
        // this loop.
        m_Draining.swap(m_Objects);
        for (Ref* object : m_Draining) {
            object->release();
        }
        m_Draining.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end();
}

} // namespace engine
