// Replaces the global allocation functions of this test program to count
// heap allocations while a flag is up. Everything still goes to malloc.
// Under AddressSanitizer the sanitizer keeps its own allocator and the count
// is skipped: a different allocator changes what its leak scan finds in
// unrelated tests of this program.
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ACTIONS_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ACTIONS_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ACTIONS_COUNT_ALLOCATIONS
#define ACTIONS_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<uint64_t> g_Allocations{0};
} // namespace

#if ACTIONS_COUNT_ALLOCATIONS
namespace {

void* allocate(std::size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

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
#endif

using namespace engine;
using ActionTests::ActionFixture;

namespace {

class ActionAllocationTest : public ActionFixture {};

// One of each kind that runs for ever, so the set stays the same size.
FiniteTimeAction* busyAction(int i, int* calls)
{
    const BezierConfig curve{{0.0f, 20.0f}, {20.0f, 20.0f}, {20.0f, 0.0f}};
    switch (i % 6) {
    case 0:
        return RepeatForever::create(
            Sequence::create({MoveBy::create(0.2f, {10.0f, 0.0f}), MoveBy::create(0.2f, {-10.0f, 0.0f})}));
    case 1:
        return RepeatForever::create(
            Spawn::create({JumpBy::create(0.3f, {0.0f, 0.0f}, 10.0f, 2), RotateBy::create(0.3f, 90.0f)}));
    case 2:
        return RepeatForever::create(
            Sequence::create({FadeOut::create(0.1f), FadeIn::create(0.1f), DelayTime::create(0.05f)}));
    case 3:
        return RepeatForever::create(Sequence::create(
            {BezierBy::create(0.25f, curve), Hide::create(), Show::create(), MoveBy::create(0.0f, {-20.0f, 0.0f})}));
    case 4:
        return RepeatForever::create(
            Repeat::create(Sequence::create({ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.0f)}), 3));
    default:
        return RepeatForever::create(
            Sequence::create({DelayTime::create(0.05f), CallFunc::create([calls] { ++*calls; })}));
    }
}

} // namespace

TEST_F(ActionAllocationTest, SteadyFramesAllocateNothing)
{
    if (!ACTIONS_COUNT_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    }
    int calls = 0;
    for (int i = 0; i < 500; ++i) {
        run(busyAction(i, &calls), makeNode({static_cast<float>(i), 0.0f}));
    }
    AutoreleasePool::getInstance().drain();
    step(30, 1.0f / 60.0f);

    g_Allocations = 0;
    g_Counting = true;
    step(120, 1.0f / 60.0f);
    g_Counting = false;
    EXPECT_EQ(g_Allocations.load(), 0u);
    EXPECT_GT(calls, 0);
}
