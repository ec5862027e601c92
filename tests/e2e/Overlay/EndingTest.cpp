/*
 * Drives the ending scene through a simulated clock and checks its layout, scroll pace, ways out
 * and what leaving records. SetUp starts the scene and keeps the layer, then each test moves time
 * with advance or step and sends touches or the back key. The scroll runs at 140 units per second,
 * or 420 with a finger held, until the layer reports itself finished. Leaving then marks it exited
 * and starts a fade to the stage list. The tests read the layer before finishFade and look only at
 * the new scene after it.
 */
#include "Overlay/OverlayTest.h"

#include "EndLayer.h"
#include "StageListLayer.h"

#include "Manager/StatusManager.h"
#include "Platform/Native.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace {

class Ending : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        driver().runScene(EndLayer::createScene());
        // The pointer is borrowed from the running scene, so it must not be used once finishFade
        // has replaced that scene.
        m_End = findNodeOfType<EndLayer>(false);
        ASSERT_NE(m_End, nullptr);
    }
    // The pictures hang below the container's origin, so raising the container brings them up the
    // screen, and a larger value means further along.
    float scroll() const { return m_End->getContainer()->getPositionY(); }
    bool onStageList() const { return findNodeOfType<StageListLayer>(false) != nullptr; }
    // Lets the 0.8 s fade run to the stage list.
    void finishFade() { advance(1.0f); }
    size_t endingAchievements() const
    {
        const std::string id = Native::getAchievementId(Native::AchievementFamily::EndingSeen);
        // Counts repeats instead of testing for presence, so that a second unlock of the same
        // achievement would show as 2.
        return static_cast<size_t>(std::count(m_Services.achievements.begin(), m_Services.achievements.end(), id));
    }

    EndLayer* m_End = nullptr;
};

TEST_F(Ending, TwelvePicturesWaitBelowTheScreenOverBlackWithTheEndingMusic)
{
    EXPECT_EQ(m_End->getContentSize(), engine::Size(640, 1136));
    EXPECT_EQ(m_End->getOpacity(), 255);
    EXPECT_EQ(m_End->getColor(), engine::Color3B::Black);

    const auto& pictures = m_End->getContainer()->getChildren();
    ASSERT_EQ(pictures.size(), 12u);
    // Each gap is the empty space between a picture's top edge and the bottom edge of the one
    // before it. The first is 0 because that picture starts right at the container's origin.
    const float gaps[] = {0, 510, 204, 204, 204, 204, 204, 204, 204, 204, 204, 476};
    float top = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const engine::Rect box = pictures.at(k)->getBoundingBox();
        SCOPED_TRACE(k + 1);
        EXPECT_GT(box.size.height, 0);
        EXPECT_FLOAT_EQ(pictures.at(k)->getPositionX(), 320);
        // Positions run downwards: with a gap of 510, the second picture's top must lie 510 below
        // the first one's bottom, whatever the height of either.
        EXPECT_FLOAT_EQ(box.origin.y + box.size.height, top - gaps[k]);
        top = box.origin.y;
    }
    // The scroll's end brings the last picture onto the screen.
    const engine::Rect last = pictures.at(11)->getBoundingBox();
    EXPECT_GT(last.origin.y + last.size.height + EndLayer::ScrollEnd, 0);

    std::vector<engine::RecordingAudio::Call> music;
    for (const auto& call : driver().audio().getCalls()) {
        if (call.name == "playBackgroundMusic") {
            music.push_back(call);
        }
    }
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, "res/music/bgm_ending.mp3");
    EXPECT_FALSE(music[0].loop);
    EXPECT_EQ(m_Host.screens, (std::vector<std::pair<std::string, std::string>>{{"end", "EndLayer"}}));
}

TEST_F(Ending, ScrollsAtItsOwnPaceAndLeavesByItselfAfterFortyThreeSeconds)
{
    advance(10.0f);
    // Ten seconds at 140 units per second give 1400; the tolerance of 3 is about one frame of
    // travel.
    EXPECT_NEAR(scroll(), 1400, 3);
    // This reaches 35.9 s and the next advance 36.1 s, which brackets the end of the scroll at
    // about 36 s.
    advance(25.9f);
    EXPECT_FALSE(m_End->isFinished());
    advance(0.2f);
    EXPECT_TRUE(m_End->isFinished());
    EXPECT_FLOAT_EQ(scroll(), EndLayer::ScrollEnd);
    // The clock now stands at 42.9 s and then at 43.1 s, so the finished layer waits about seven
    // seconds before it leaves without input.
    advance(6.8f);
    EXPECT_FALSE(m_End->isExited());
    advance(0.2f);
    EXPECT_TRUE(m_End->isExited());
    finishFade();
    EXPECT_TRUE(onStageList());
}

TEST_F(Ending, AHeldFingerScrollsThreeTimesFasterAndTheNextTapLeaves)
{
    driver().touchBegin({320, 568});
    advance(11.9f);
    EXPECT_FALSE(m_End->isFinished());
    // The fast pace is 3 x 140 = 420, so the scroll is near 4998 here and ends by 12.1 s instead
    // of 36.
    EXPECT_NEAR(scroll(), 11.9f * 420, 5);
    advance(0.2f);
    EXPECT_TRUE(m_End->isFinished());
    // Lifting the finger that sped it up only slows it down.
    driver().touchEnd({320, 568});
    step();
    EXPECT_FALSE(m_End->isExited());
    EXPECT_FALSE(m_End->isFast());
    tap({320, 568});
    EXPECT_TRUE(m_End->isExited());
    finishFade();
    EXPECT_TRUE(onStageList());
}

TEST_F(Ending, LiftingTheFingerDuringTheScrollGoesBackToTheNormalPace)
{
    driver().touchBegin({100, 100});
    advance(1.0f);
    driver().touchEnd({100, 100});
    const float fast = scroll();
    EXPECT_NEAR(fast, 420, 8);
    advance(1.0f);
    // Measured from the point where the finger was lifted, so only the normal pace of 140 in one
    // second counts.
    EXPECT_NEAR(scroll() - fast, 140, 3);

    // A finger the system takes away slows it down as well.
    driver().touchBegin({100, 100});
    step();
    EXPECT_TRUE(m_End->isFast());
    engine::Director::getInstance()->handleTouchCancelled(0, {100, 100});
    EXPECT_FALSE(m_End->isFast());
    EXPECT_FALSE(m_End->isExited());
}

TEST_F(Ending, TheBackKeyLeavesOnlyOnceTheScrollHasFinished)
{
    // At 20 s the scroll is a little over half done, so both the key and the tap must be ignored;
    // 17 s more pass its end at about 36 s.
    advance(20.0f);
    back();
    step();
    EXPECT_FALSE(m_End->isExited());
    tap({320, 568}); // a tap during the scroll is no way out either
    EXPECT_FALSE(m_End->isExited());
    advance(17.0f);
    ASSERT_TRUE(m_End->isFinished());
    back();
    EXPECT_TRUE(m_End->isExited());
    finishFade();
    EXPECT_TRUE(onStageList());
}

TEST_F(Ending, LeavingTheFirstTimeRecordsItAsPlayedAndIntroducesTheNewSpeed)
{
    ASSERT_FALSE(StatusManager::getInstance()->isEndPlayed());
    // Just past the end of the scroll but well before the automatic exit at 43 s, so it is the
    // back key that leaves.
    advance(36.1f);
    back();
    // Leaving once more while the fade runs neither unlocks again nor changes scene twice.
    m_End->exit();
    m_End->onKeyReleased(engine::KeyCode::Back);
    EXPECT_TRUE(StatusManager::getInstance()->isEndPlayed());
    EXPECT_EQ(endingAchievements(), 1u);
    finishFade();
    StageListLayer* list = findNodeOfType<StageListLayer>(false);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->getSpeedModeTipLayer(), nullptr);
}

TEST_F(Ending, AReplayFromTheCreditsRecordsNothing)
{
    // SetUp has already created the layer, so this works only because the flag is consulted later
    // than creation.
    StatusManager::getInstance()->setBackToCredit(true);
    advance(43.1f);
    EXPECT_TRUE(m_End->isExited());
    EXPECT_FALSE(StatusManager::getInstance()->isEndPlayed());
    EXPECT_EQ(endingAchievements(), 0u);
    finishFade();
    StageListLayer* list = findNodeOfType<StageListLayer>(false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getSpeedModeTipLayer(), nullptr);
}

} // namespace
