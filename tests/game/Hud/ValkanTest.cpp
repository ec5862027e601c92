/*
 * Checks the hero's poses, hit reaction and final poses by stepping the scene in frames of 1/60 s
 * and looking at which sprite is visible. SetUp fills the frame cache, then creates the hero and
 * puts it on the fixture's layer, so its actions run as the driver steps. The helpers reduce the
 * pose sprites to the one on show, and the tests compare that with the expected pose just before
 * and just after a time limit. Frame counts therefore carry the timing: 8 frames are 0.133 s and
 * 10 are 0.167 s, on either side of a 0.15 s pose.
 */
#include "HudFixture.h"

#include "Valkan.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"

#include <algorithm>
#include <cmath>

namespace {

class ValkanTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        // The frames go into the cache before Valkan::create, so that the names are known when the
        // hero is built.
        for (const char* name :
             {"valkan_stand_0.png", "valkan_stand_1.png", "valkan_attack_right.png", "valkan_attack_left.png",
              "valkan_push_right.png", "valkan_push_left.png", "valkan_victory.png", "valkan_game_over.png"}) {
            addFrame(name, 160, 252);
        }
        addFrame("dialog_box.png", 150, 160);
        addFrame("exclamation_mark.png", 40, 90);
        m_Valkan = Valkan::create();
        ASSERT_NE(m_Valkan, nullptr);
        m_Valkan->setPosition(320, 180);
        m_Layer->addChild(m_Valkan);
    }

    // The pose sprites shown now; exactly one while the hero is on screen.
    std::vector<engine::Sprite*> shown() const
    {
        std::vector<engine::Sprite*> all = {m_Valkan->getStandSprite(),       m_Valkan->getAttackSprite(true),
                                            m_Valkan->getAttackSprite(false), m_Valkan->getPushSprite(true),
                                            m_Valkan->getPushSprite(false),   m_Valkan->getVictorySprite(),
                                            m_Valkan->getGameOverSprite()};
        std::erase_if(all, [](engine::Sprite* s) { return !s->isVisible(); });
        return all;
    }
    // Null stands for no visible pose as well as for several at once, so comparing the result with
    // a sprite fails in both cases.
    engine::Sprite* onlyShown() const
    {
        const auto visible = shown();
        return visible.size() == 1 ? visible.front() : nullptr;
    }
    bool standsOnFrame(int index) const
    {
        auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("valkan_stand_" +
                                                                                    std::to_string(index) + ".png");
        return m_Valkan->getStandSprite()->isFrameDisplayed(frame);
    }

    Valkan* m_Valkan = nullptr;
};

TEST_F(ValkanTest, PosesStandOnTheFeetWithOneAnchorPerSide)
{
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
    EXPECT_TRUE(m_Valkan->isCascadeOpacityEnabled());
    // On the 252 high frames this is 30 pixels above the bottom edge. Across the width of 160,
    // 0.4875 is pixel 78 and 0.50625 is pixel 81.
    const float y = 0.11904762f;
    EXPECT_EQ(m_Valkan->getStandSprite()->getAnchorPoint(), engine::Vec2(0.4875f, y));
    EXPECT_EQ(m_Valkan->getAttackSprite(false)->getAnchorPoint(), engine::Vec2(0.50625f, y));
    EXPECT_EQ(m_Valkan->getPushSprite(false)->getAnchorPoint(), engine::Vec2(0.50625f, y));
    EXPECT_EQ(m_Valkan->getAttackSprite(true)->getAnchorPoint(), engine::Vec2(0.4875f, y));
    EXPECT_EQ(m_Valkan->getPushSprite(true)->getAnchorPoint(), engine::Vec2(0.4875f, y));
    EXPECT_EQ(m_Valkan->getVictorySprite()->getAnchorPoint(), engine::Vec2(0.4875f, y));
    EXPECT_EQ(m_Valkan->getStandSprite()->getLocalZOrder(), 200);
    EXPECT_EQ(m_Valkan->getDialogBox()->getLocalZOrder(), 500);
    EXPECT_EQ(m_Valkan->getDialogBox()->getPosition(), engine::Vec2(115, 387));
    EXPECT_FALSE(m_Valkan->getDialogBox()->isVisible());
}

TEST_F(ValkanTest, EachGestureShowsItsPoseForFifteenHundredthsThenStandsFromTheFirstFrame)
{
    struct Case {
        bool push;
        bool left;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << (c.push ? "push" : "attack") << (c.left ? " left" : " right"));
        // Restarts the standing loop, so that the seven frames below lead to the same point in
        // every case.
        m_Valkan->stand();
        frames(7); // the standing loop is on its second frame
        ASSERT_TRUE(standsOnFrame(1));
        engine::Sprite* pose = c.push ? m_Valkan->getPushSprite(c.left) : m_Valkan->getAttackSprite(c.left);
        EXPECT_TRUE(c.push ? m_Valkan->push(c.left) : m_Valkan->attack(c.left));
        EXPECT_EQ(onlyShown(), pose);
        frames(8); // 0.133 s
        EXPECT_EQ(onlyShown(), pose);
        frames(2); // past 0.15 s
        EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
        // The loop was on index 1 when the gesture began, so index 0 shows that it starts afresh
        // instead of resuming.
        EXPECT_TRUE(standsOnFrame(0));
        EXPECT_FALSE(m_Valkan->isPosing());
    }
}

TEST_F(ValkanTest, AGestureDuringAPoseShowsOneFrameOfStandingThenItsOwnFullPose)
{
    EXPECT_TRUE(m_Valkan->attack(true));
    frames(3); // 0.05 s
    // False means the pose was not shown at once. It is returned both for a gesture that is queued
    // and for one that is dropped, so the queue is checked separately.
    EXPECT_FALSE(m_Valkan->attack(false));
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
    EXPECT_TRUE(m_Valkan->hasQueuedGesture());

    // A third gesture while the repeat waits is dropped.
    EXPECT_FALSE(m_Valkan->push(true));
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());

    frames(1);
    EXPECT_EQ(onlyShown(), m_Valkan->getAttackSprite(false));
    EXPECT_FALSE(m_Valkan->hasQueuedGesture());
    // The queued pose gets its own 0.15 s. Had it only used up what was left of the first one,
    // about 0.1 s, it would be gone after these 8 frames.
    frames(8);
    EXPECT_EQ(onlyShown(), m_Valkan->getAttackSprite(false));
    frames(2);
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
    // The dropped push never shows.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        ASSERT_EQ(onlyShown(), m_Valkan->getStandSprite()) << "frame " << i;
    }
}

TEST_F(ValkanTest, RepeatedHitsShakeAroundTheSavedPositionAndNeverDrift)
{
    const engine::Vec2 start = m_Valkan->getPosition();
    m_Valkan->beAttacked();
    EXPECT_TRUE(m_Valkan->getDialogBox()->isVisible());
    frames(6); // 0.1 s: mid-shake, off its place and dimmed
    EXPECT_NE(m_Valkan->getPositionX(), start.x);
    // The second hit lands while the hero is displaced. Taking the current position as the place
    // to return to would move him a little with every such hit.
    m_Valkan->beAttacked();
    float widest = 0;
    // 17 frames are 0.283 s, so the box is still open; the first hit alone would have closed it
    // about 12 frames after the second. The hit time thus starts again in full.
    for (int i = 0; i < 17; ++i) {
        frames(1);
        widest = std::max(widest, std::fabs(m_Valkan->getPositionX() - start.x));
        EXPECT_EQ(m_Valkan->getPositionY(), start.y);
    }
    EXPECT_TRUE(m_Valkan->getDialogBox()->isVisible());
    EXPECT_LE(widest, 20.5f);
    frames(2); // 0.3 s after the second hit
    EXPECT_FALSE(m_Valkan->getDialogBox()->isVisible());
    EXPECT_FALSE(m_Valkan->isHurting());
    EXPECT_FLOAT_EQ(m_Valkan->getPositionX(), start.x);
    EXPECT_EQ(m_Valkan->getOpacity(), 255);
}

TEST_F(ValkanTest, AHitDoesNotDisturbAPose)
{
    m_Valkan->beAttacked();
    EXPECT_TRUE(m_Valkan->attack(true));
    // The pose and the hit run side by side: after 0.167 s the pose of 0.15 s is over while the
    // hit of 0.3 s goes on, and after 0.333 s both are done.
    frames(10);
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
    EXPECT_TRUE(m_Valkan->isHurting());
    frames(10);
    EXPECT_FALSE(m_Valkan->isHurting());
    EXPECT_FLOAT_EQ(m_Valkan->getPositionX(), 320);
}

TEST_F(ValkanTest, TheFinalPosesEndEverythingAndIgnoreLaterHits)
{
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "win" : "lose");
        // Also brings the hero back from the victory pose of the first round, so that both endings
        // start from the same state.
        m_Valkan->stand();
        m_Valkan->attack(false);
        m_Valkan->beAttacked();
        // 0.067 s in, both the attack and the hit are still under way when the final pose cuts
        // them off.
        frames(4);
        won ? m_Valkan->win() : m_Valkan->lose();
        // The hit in progress is undone at once.
        EXPECT_EQ(m_Valkan->getPosition(), engine::Vec2(320, 180));
        EXPECT_EQ(m_Valkan->getOpacity(), 255);
        EXPECT_FALSE(m_Valkan->getDialogBox()->isVisible());
        EXPECT_EQ(onlyShown(), won ? m_Valkan->getVictorySprite() : m_Valkan->getGameOverSprite());

        m_Valkan->beAttacked();
        // Half a second is longer than a pose or a hit, so a leftover timer would have had time to
        // change the picture.
        frames(30);
        EXPECT_FALSE(m_Valkan->getDialogBox()->isVisible());
        EXPECT_EQ(m_Valkan->getPosition(), engine::Vec2(320, 180));
        EXPECT_EQ(onlyShown(), won ? m_Valkan->getVictorySprite() : m_Valkan->getGameOverSprite());
        EXPECT_EQ(m_Valkan->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(m_Valkan->getStandSprite()->getNumberOfRunningActions(), 0u);
    }
    // A new attempt stands and loops again.
    m_Valkan->stand();
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
    frames(7);
    EXPECT_TRUE(standsOnFrame(1));
}

TEST_F(ValkanTest, ActionsStoppedFromOutsideLeaveNoDanglingPose)
{
    // A clean-up elsewhere may stop the hero's actions mid-pose; the next
    // gesture must still work (and, under ASan, touch no freed action).
    m_Valkan->attack(true);
    m_Valkan->beAttacked();
    m_Valkan->stopAllActions();
    frames(30);
    // The stopped timer never ended the first pose, so the hero still counts as posing and this
    // gesture takes the queued path. It shows one frame later.
    EXPECT_FALSE(m_Valkan->attack(false));
    frames(1);
    EXPECT_EQ(onlyShown(), m_Valkan->getAttackSprite(false));
    // The earlier hit was cut off without its ending, so this one checks that a new hit still runs
    // through and closes the box.
    m_Valkan->beAttacked();
    frames(20);
    EXPECT_FALSE(m_Valkan->getDialogBox()->isVisible());
    EXPECT_EQ(onlyShown(), m_Valkan->getStandSprite());
}

} // namespace
