#include "Overlay/OverlayTest.h"

#include "PauseLayer.h"

#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

class PauseOverlay : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        runPlayScene();
        m_Pause = PauseLayer::create(m_Play);
        m_Play->pauseOverlay = m_Pause;
        addOverlay(m_Pause);
        // The play layer pauses the engine before it opens the overlay.
        engine::Director::getInstance()->pause();
    }
    PauseLayer* m_Pause = nullptr;
};

TEST_F(PauseOverlay, DimsTheWholeScreenUnderTitleAndTwoButtons)
{
    EXPECT_EQ(m_Pause->getContentSize(), engine::Size(640, 1136));
    EXPECT_EQ(m_Pause->getColor(), engine::Color3B::Black);
    EXPECT_EQ(m_Pause->getOpacity(), 204);
    EXPECT_TRUE(showsFrame(m_Pause->getTitle(), "pause.png"));
    EXPECT_EQ(screenPosition(m_Pause->getTitle()), engine::Vec2(320, 856));
    EXPECT_EQ(screenPosition(m_Pause->getResumeButton()), engine::Vec2(320, 701));
    EXPECT_EQ(screenPosition(m_Pause->getGiveUpButton()), engine::Vec2(320, 565));
    EXPECT_TRUE(m_Pause->getResumeButton()->isVisibleInTree());
    EXPECT_TRUE(m_Pause->getGiveUpButton()->isVisibleInTree());
    EXPECT_GT(m_Pause->getResumeButton()->getContentSize().width, 0);
}

TEST_F(PauseOverlay, ResumeReachesThePlayLayerWhichTakesTheOverlayAway)
{
    tapNode(m_Pause->getResumeButton());
    EXPECT_EQ(m_Play->calls, std::vector<std::string>{"resumeGame"});
    // Searched for by type because m_Pause may already point to a destroyed layer after the
    // resume.
    EXPECT_EQ(findNodeOfType<PauseLayer>(false), nullptr);
    // The overlay went with its own click; the next touch reaches the play layer.
    tapEmptySpot();
    EXPECT_EQ(m_Play->touchesHeard, 1);
}

TEST_F(PauseOverlay, GiveUpAnswersOnceWhileThePlayLayerLeaves)
{
    tapNode(m_Pause->getGiveUpButton());
    EXPECT_EQ(m_Play->calls, std::vector<std::string>{"giveUp"});
    // The scene change has not happened yet: later taps change nothing.
    tapNode(m_Pause->getGiveUpButton());
    tapNode(m_Pause->getResumeButton());
    EXPECT_EQ(m_Play->calls, std::vector<std::string>{"giveUp"});
    EXPECT_TRUE(m_Pause->isAnswered());
}

TEST_F(PauseOverlay, NothingUnderTheOverlayHearsATouch)
{
    for (const engine::Vec2 at : {engine::Vec2(40, 40), engine::Vec2(600, 1100), engine::Vec2(320, 300)}) {
        tap(at);
        // A drag is tried as well as a tap, since the overlay has to hold a touch that moves just
        // as firmly.
        driver().swipe(at, at + engine::Vec2(100, 0));
    }
    EXPECT_EQ(m_Play->touchesHeard, 0);
    EXPECT_TRUE(m_Play->calls.empty());
}

TEST_F(PauseOverlay, WithoutADelegateTheButtonsDoNothing)
{
    m_Pause->setDelegate(nullptr);
    tapNode(m_Pause->getResumeButton());
    tapNode(m_Pause->getGiveUpButton());
    EXPECT_TRUE(m_Play->calls.empty());
    // A tap that nobody received does not count as an answer, so the buttons are not used up by
    // it.
    EXPECT_FALSE(m_Pause->isAnswered());
    // Even without a delegate the overlay keeps touches away from the play below.
    EXPECT_EQ(m_Play->touchesHeard, 0);
}

} // namespace
