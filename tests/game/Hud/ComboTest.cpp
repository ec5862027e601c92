/*
 * Tests the combo display, which shows either a kill count with its caption or a miss sign. Tests
 * change the combo in StatusManager first and then call refresh, with true for a miss. Each
 * refresh shows its part for a second, and the count also makes the node jump. The tests step
 * frames, 60 to the second, to check when things hide and where the node stands.
 */
#include "HudFixture.h"

#include "Combo.h"
#include "Manager/StatusManager.h"

#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

#include <algorithm>

namespace {

constexpr float WordWidth = 150;
constexpr float WordHeight = 50;
constexpr float MissWidth = 120;
constexpr float MissHeight = 70;

class ComboTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        addFrame("combo.png", WordWidth, WordHeight);
        addFrame("miss.png", MissWidth, MissHeight);
        m_Combo = Combo::create();
        ASSERT_NE(m_Combo, nullptr);
        // As the play layer places it: middle-bottom anchor.
        m_Combo->setAnchorPoint({0.5f, 0.0f});
        m_Combo->setPosition(320, 530);
        m_Layer->addChild(m_Combo);
    }
    // The order matters: refresh is given no number, so the combo must be raised before it for the
    // new count to show.
    void kill()
    {
        StatusManager::getInstance()->addCombo();
        m_Combo->refresh(false);
    }
    bool countShown() const { return m_Combo->getComboNum()->isVisible() && m_Combo->getComboWord()->isVisible(); }
    bool nothingShown() const
    {
        return !m_Combo->getComboNum()->isVisible() && !m_Combo->getComboWord()->isVisible() &&
               !m_Combo->getMiss()->isVisible();
    }

    Combo* m_Combo = nullptr;
};

TEST_F(ComboTest, StartsHiddenAtTheMissSignsSize)
{
    EXPECT_TRUE(nothingShown());
    EXPECT_EQ(m_Combo->getContentSize(), engine::Size(MissWidth, MissHeight));
    EXPECT_EQ(m_Combo->getComboNum()->getString(), "0");
}

TEST_F(ComboTest, TheCountAndCaptionSitSideBySideAndSizeTheNode)
{
    // Digits are 48 x 67 cells; the caption follows the last digit.
    struct Case {
        int kills;
        const char* text;
        float width;
    };
    for (const Case c : {Case{1, "1", 48}, Case{12, "12", 96}, Case{105, "105", 144}}) {
        SCOPED_TRACE(c.text);
        // The cases share one node and one combo, so the count starts again from 0. For 12, the
        // loop adds 11 without a refresh and kill() adds and shows the last.
        StatusManager::getInstance()->clearCombo();
        for (int i = 1; i < c.kills; ++i) {
            StatusManager::getInstance()->addCombo();
        }
        kill();
        EXPECT_TRUE(countShown());
        EXPECT_FALSE(m_Combo->getMiss()->isVisible());
        EXPECT_EQ(m_Combo->getComboNum()->getString(), c.text);
        EXPECT_EQ(m_Combo->getComboWord()->getPosition(), engine::Vec2(c.width, 0));
        EXPECT_EQ(m_Combo->getContentSize(), engine::Size(c.width + WordWidth, 67));
        // Centred over its anchor whatever the width.
        EXPECT_FLOAT_EQ(m_Combo->getBoundingBox().origin.x, 320 - (c.width + WordWidth) / 2);
    }
}

TEST_F(ComboTest, KillsHalfASecondApartKeepTheCountUpUntilOneSecondAfterTheLast)
{
    kill();
    frames(30);
    kill();
    frames(30);
    kill();
    EXPECT_EQ(m_Combo->getComboNum()->getString(), "3");
    // The first kill was 60 frames ago when the third one lands, so its hide would be due now. 59
    // frames later the count must still be up, and two more pass the full second.
    frames(59);
    EXPECT_TRUE(countShown());
    frames(2);
    EXPECT_TRUE(nothingShown());
}

TEST_F(ComboTest, AMissReplacesTheCountAtOnceAndHidesAfterASecond)
{
    kill();
    frames(20);
    StatusManager::getInstance()->clearCombo();
    m_Combo->refresh(true);
    EXPECT_TRUE(m_Combo->getMiss()->isVisible());
    EXPECT_FALSE(m_Combo->getComboNum()->isVisible());
    EXPECT_FALSE(m_Combo->getComboWord()->isVisible());
    EXPECT_EQ(m_Combo->getContentSize(), engine::Size(MissWidth, MissHeight));
    // The count's pending hide was stopped: nothing pops back or hides early.
    frames(50);
    EXPECT_TRUE(m_Combo->getMiss()->isVisible());
    frames(11);
    EXPECT_TRUE(nothingShown());
}

TEST_F(ComboTest, ARefreshInTheAirJumpsAgainFromTheGround)
{
    kill();
    // Six frames in, the node is off the ground. A second jump measured from there would rise
    // above 530 + JumpHeight.
    frames(6);
    EXPECT_GT(m_Combo->getPositionY(), 530);
    kill();
    float highest = 0;
    // Stepping single frames catches the top of the jump. A frame may fall just beside the peak,
    // so the lower bound allows one unit.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        highest = std::max(highest, m_Combo->getPositionY());
    }
    EXPECT_LE(highest, 530 + Combo::JumpHeight + 0.01f);
    EXPECT_GT(highest, 530 + Combo::JumpHeight - 1);
    EXPECT_FALSE(m_Combo->isJumping());
    EXPECT_FLOAT_EQ(m_Combo->getPositionY(), 530);
    EXPECT_FLOAT_EQ(m_Combo->getPositionX(), 320);
}

TEST_F(ComboTest, HideTakesEverythingAwayAtOnce)
{
    kill();
    m_Combo->hide();
    EXPECT_TRUE(nothingShown());
    // 70 frames outlast the one-second hide, so anything still scheduled would have shown itself
    // by now.
    frames(70);
    EXPECT_TRUE(nothingShown());
    m_Combo->refresh(true);
    m_Combo->hide();
    EXPECT_TRUE(nothingShown());
}

} // namespace
