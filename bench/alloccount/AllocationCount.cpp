/*
 * Replaces the global operator new and delete. The new forms go through one helper, which notes
 * the allocation and then asks rawAllocate for memory; the plain forms turn null into
 * std::bad_alloc, the nothrow forms return it. The deletes call std::free, so a replacement
 * rawAllocate must return memory that std::free accepts. The total and the observer are atomics
 * shared by all threads.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_Total{0};
std::atomic<alloccount::Observer> g_Observer{nullptr};

void* allocate(std::size_t size) noexcept
{
    // Counted before the memory is taken, so a request that fails counts too.
    alloccount::noteAllocation();
    // malloc(0) may return null, which allocateOrThrow would take for exhausted memory.
    return alloccount::rawAllocate(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

namespace alloccount {

uint64_t total()
{
    return g_Total.load(std::memory_order_relaxed);
}

void setObserver(Observer observer)
{
    g_Observer.store(observer);
}

void noteAllocation()
{
    g_Total.fetch_add(1, std::memory_order_relaxed);
    if (Observer observer = g_Observer.load(std::memory_order_relaxed)) {
        observer();
    }
}

// Weak, so that a program replacing malloc can take the memory from below it.
__attribute__((weak)) void* rawAllocate(std::size_t size)
{
    return std::malloc(size);
}

} // namespace alloccount

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
