#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Intrusive reference count shared by every engine object.
// An object starts with one reference owned by its creator; create() functions
// hand that reference to the current AutoreleasePool, which drops it at the
// end of the frame unless someone retained the object meanwhile.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return m_ReferenceCount; }

    // Live Ref objects in the process; tests use it to prove balance.
    static int64_t liveCount();
    // Objects made since the process started.
    static uint64_t madeCount();

protected:
    Ref();

private:
    uint32_t m_ReferenceCount = 1;
};

// Holds one pending release per autoreleased object until drain().
// The Director drains the pool once per frame, after drawing.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return m_Objects.size(); }

private:
    std::vector<Ref*> m_Objects;
    std::vector<Ref*> m_Draining;
};

} // namespace engine
