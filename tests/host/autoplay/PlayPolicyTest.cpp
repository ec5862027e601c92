/*
 * Describes roads full of opponents to PlayPolicy and checks the move it picks. A test writes rows
 * of Seen, road turns them into Sightings, observe takes them in with a time, and decide answers
 * for a later time. All times are passed in, so reaction times can be tested to the fraction of a
 * second. The remaining tests check two static helpers: the estimate of the time until an opponent
 * arrives, and the reading of a look from a picture's name.
 */
#include "PlayPolicy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using autoplay::Look;
using autoplay::PlayPolicy;
using autoplay::Sighting;
using Move = PlayPolicy::Move;

// The defaults describe an opponent that is solid, within reach and staying, so a row names a flag
// only when it differs.
struct Seen {
    int id;
    Look look;
    float x;
    float y;
    bool leaving = false;
    bool translucent = false;
    bool onRoad = true;
};

std::vector<Sighting> road(const std::vector<Seen>& seen)
{
    std::vector<Sighting> sightings;
    for (const Seen& s : seen) {
        Sighting sighting;
        // The id serves as identity alone. A small number cast to a pointer is enough for that,
        // but it points to no object and must not be followed.
        sighting.id = reinterpret_cast<const void*>(static_cast<uintptr_t>(s.id));
        sighting.look = s.look;
        sighting.position = {s.x, s.y};
        sighting.leaving = s.leaving;
        sighting.translucent = s.translucent;
        sighting.onRoad = s.onRoad;
        sightings.push_back(sighting);
    }
    return sightings;
}

// The road as it stands, watched for `seenFor` seconds.
Move decideAfter(const std::vector<Seen>& seen, double seenFor)
{
    // Each call gets a new policy, so no case can inherit what an earlier one saw. The first
    // observe sets the moment of noticing; the second keeps the same ids in view up to the
    // decision.
    PlayPolicy policy;
    policy.observe(road(seen), 0.0);
    policy.observe(road(seen), seenFor);
    return policy.decide(seenFor);
}

TEST(PlayPolicyTest, TheNearestOpponentOnASideGetsWhatItsLookAsksFor)
{
    struct Case {
        const char* name;
        std::vector<Seen> seen;
        Move expected;
    };
    // The road's middle is x 320, and a smaller y is nearer the hero. The side with the nearer
    // opponent is served first: a villager on the left at y 400 is pushed before a monster on the
    // right at 800 is struck. A heavy villager gets no move itself but shields what stands behind
    // it on its side, while one that is leaving shields nothing.
    const Case cases[] = {
        {"an empty road asks for nothing", {}, Move::None},
        {"a monster on the left is struck on the left", {{1, Look::Monster, 250, 700}}, Move::AttackLeft},
        {"a monster on the right is struck on the right", {{1, Look::Monster, 390, 700}}, Move::AttackRight},
        {"a villager is pushed off its side", {{1, Look::Villager, 250, 700}}, Move::PushLeft},
        {"a bomber is pushed off its side", {{1, Look::Bomber, 400, 650}}, Move::PushRight},
        {"a reverser is struck from the side it is not drawn on", {{1, Look::Reverser, 250, 700}}, Move::AttackRight},
        {"a see-through ghost is left alone", {{1, Look::Ghost, 250, 700, false, true}}, Move::None},
        {"a solid ghost is struck", {{1, Look::Ghost, 250, 700}}, Move::AttackLeft},
        {"a heavy villager holds back the monster behind it",
         {{1, Look::FatVillager, 250, 600}, {2, Look::Monster, 270, 800}},
         Move::None},
        {"a heavy villager holds back only its own side",
         {{1, Look::FatVillager, 250, 600}, {2, Look::Monster, 380, 800}},
         Move::AttackRight},
        {"a villager in the middle is nearer than the monster on the left, so it is pushed first",
         {{1, Look::Villager, 320, 500}, {2, Look::Monster, 250, 800}},
         Move::PushLeft},
        {"the side whose opponent is nearer the hero comes first",
         {{1, Look::Monster, 400, 800}, {2, Look::Villager, 200, 400}},
         Move::PushLeft},
        {"the other way round", {{1, Look::Monster, 250, 800}, {2, Look::Monster, 440, 400}}, Move::AttackRight},
        {"an opponent on its way out is not in the way",
         {{1, Look::Monster, 200, 400, true}, {2, Look::Villager, 260, 700}},
         Move::PushLeft},
        {"an opponent still rising behind the horizon cannot be reached",
         {{1, Look::Monster, 280, 950, false, false, false}},
         Move::None},
    };
    for (const Case& c : cases) {
        // The move is worked out again for the message to give its name; with a new policy inside,
        // the second call answers the same.
        EXPECT_EQ(decideAfter(c.seen, 0.5), c.expected)
            << c.name << ": " << autoplay::moveName(decideAfter(c.seen, 0.5));
    }
}

TEST(PlayPolicyTest, NothingIsDoneAboutAnOpponentUntilTheReactionTimeHasPassed)
{
    const std::vector<Seen> monster{{1, Look::Monster, 250, 900}};
    // The reaction time lies between these two: 0.2 s is too soon, and at 0.25 s the policy
    // already acts.
    EXPECT_EQ(decideAfter(monster, 0.2), Move::None);
    EXPECT_EQ(decideAfter(monster, 0.25), Move::AttackLeft);

    // The same node back on the road is a new opponent, noticed afresh.
    PlayPolicy policy;
    policy.observe(road(monster), 0.0);
    policy.observe(road(monster), 1.0);
    // An empty road makes the policy forget the node. It returns at 1.2, so at 1.3 it has been
    // seen for only 0.1 s, and at 1.45 for the needed 0.25 s. Counted from the first sighting at
    // 0.0, both decisions would have been attacks.
    policy.observe({}, 1.1);
    policy.observe(road(monster), 1.2);
    EXPECT_EQ(policy.decide(1.3), Move::None);
    EXPECT_EQ(policy.decide(1.45), Move::AttackLeft);
}

TEST(PlayPolicyTest, TheTimeLeftFollowsTheWalkThatSpeedsUpDownTheRoad)
{
    // The road runs from y 957 down to 300, which is 657 units. A quarter of that is 164.25, so y
    // 792.75 marks half the time of a walk. Reached after 1.5 s, it leaves another 1.5 s; reached
    // after 0.75 s, it leaves 0.75 s. At 957 no time has passed to measure a pace by, so the usual
    // 3 s is expected.
    struct Case {
        float y;
        double sinceCleared;
        float expected;
    };
    // A walk covers a quarter of the road in half its time.
    const Case cases[] = {
        {957.0f, 0.0, 3.0f},    // just cleared: the usual walk
        {792.75f, 1.5, 1.5f},   // a 3 s walk, half done
        {792.75f, 0.75, 0.75f}, // a runner's 1.5 s walk, half done
        {300.0f, 3.0, 0.0f},    // at the hero's line
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PlayPolicy::timeToArrival(c.y, c.sinceCleared), c.expected, 0.01f)
            << c.y << " after " << c.sinceCleared;
    }
}

} // namespace

#include "Opponents.h"

namespace {

TEST(LookBookTest, APictureTellsWhatTheOpponentIs)
{
    struct Case {
        const char* frame;
        Look expected;
    };
    // The word and the number behind it both count: villager1 is an ordinary villager and
    // villager3 the heavy one, whatever number follows the leading m. A stand picture is a
    // villager too, although its name does not say so.
    const Case cases[] = {
        {"m0_villager1_2.png", Look::Villager},
        {"m0_stand1_1.png", Look::Villager},
        {"m10_villager3_1.png", Look::FatVillager},
        {"m8_bomb1_2.png", Look::Bomber},
        {"m3_ghost3_1.png", Look::Ghost},
        {"m4_shadow2_3.png", Look::Reverser},
        // Dressed as a villager, but a monster all the same.
        {"m2_shape1_2.png", Look::Monster},
        {"m1_deebay1_2.png", Look::Monster},
        {"m9_boss5_1.png", Look::Monster},
        {"m5_jump3_2.png", Look::Monster},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(autoplay::LookBook::lookOfName(c.frame), c.expected) << c.frame;
    }
}

} // namespace
