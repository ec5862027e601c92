// Counts heap allocations through AllocationCount, which this test program
// links but under AddressSanitizer: a different allocator changes what the
// sanitizer's leak scan finds in unrelated tests of this program.
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"

#ifndef KESTOMAR_COUNTS_ALLOCATIONS
#define KESTOMAR_COUNTS_ALLOCATIONS 0
#endif
#if KESTOMAR_COUNTS_ALLOCATIONS
#include "AllocationCount.h"
#endif

using namespace engine;
using ActionTests::ActionFixture;

namespace {

class ActionAllocationTest : public ActionFixture {};

uint64_t allocationsSoFar()
{
#if KESTOMAR_COUNTS_ALLOCATIONS
    return alloccount::total();
#else
    return 0;
#endif
}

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
    if (!KESTOMAR_COUNTS_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    }
    int calls = 0;
    for (int i = 0; i < 500; ++i) {
        run(busyAction(i, &calls), makeNode({static_cast<float>(i), 0.0f}));
    }
    AutoreleasePool::getInstance().drain();
    step(30, 1.0f / 60.0f);

    const uint64_t before = allocationsSoFar();
    step(120, 1.0f / 60.0f);
    EXPECT_EQ(allocationsSoFar() - before, 0u);
    EXPECT_GT(calls, 0);
}
