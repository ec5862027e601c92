/*
 * Drives the buff purchase page by simulated taps and checks the outcome in the slots, the coins,
 * the sounds, the host and service calls, the analytics and the next scene. Tests that loop over
 * cases call startCase() first, then put speed, stars, coins or bag contents in place, and only
 * then open the page, since opening reads that state. Recorders for sound, host and analytics are
 * cleared just before the action under test, so that exact comparisons cover that action alone. A
 * bought buff lives on the board until the fight button activates it, while an advertisement buff
 * can also travel between pages through the Bag.
 */
#include "Shop/ShopTest.h"

#include "AreaPage.h"
#include "BuffInfo.h"
#include "BuffInfoBoard.h"
#include "BuyBuffPage.h"
#include "CoinInfo.h"
#include "GameLayer.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"

#include "Buff/Buff.h"
#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/Native.h"
#include "Util/Bag.h"

#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

// Zero-based index of the last of the eight slots. The analytics event for its buff ends in the
// same 7.
constexpr int AdSlot = 7;

// Reads the expected wording from the same string table as the page, so checks built on it hold
// even when the wording changes. Tests that spell out English text instead pin the wording itself.
std::string text(const char* key)
{
    return StringManager::getInstance()->getString(key);
}

BuffManager* buffs()
{
    return BuffManager::getInstance();
}

std::string adBuffAchievement()
{
    return Native::getAchievementId(Native::AchievementFamily::AdBuff);
}

// std::count returns a signed difference, so the cast lets the result be compared with unsigned
// literals such as 1u.
size_t countOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

// The info text stays inside its box and clear of the watch-ad button.
void expectInfoTextFits(const BuffInfoBoard* b)
{
    // The text's rectangle is compared directly with the box's size, which treats the box's lower
    // left corner as the origin and y as growing upwards.
    const engine::Rect text = b->getInfoText()->getBoundingBox();
    const engine::Size box = b->getInfoBox()->getContentSize();
    // Lowest y the text may reach: the bottom of the box, or the top edge of the watch-ad button
    // while that is shown. A button at y 20 with height 60 would raise it to 80.
    float floor = 0.0f;
    if (b->getWatchAdButton()->isVisible()) {
        const engine::Rect button = b->getWatchAdButton()->getBoundingBox();
        floor = button.origin.y + button.size.height;
    }
    EXPECT_GE(text.origin.y, floor) << b->getInfoText()->getString();
    EXPECT_LE(text.origin.y + text.size.height, box.height);
    EXPECT_GE(text.origin.x, 0.0f);
    EXPECT_LE(text.origin.x + text.size.width, box.width);
}

} // namespace

using BuffShop = ShopTest;

// Pins the layout in world coordinates with exact comparison, so moving any of these nodes means
// changing the numbers here too.
TEST_F(BuffShop, PageAndBoardSitWhereTheLayoutPutsThem)
{
    openBuffPage(1);
    BuyBuffPage* page = buffPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisibleInTree());
    EXPECT_EQ(page->getPosition(), engine::Vec2(320.0f, 0.0f));
    EXPECT_EQ(worldAnchor(page->getStageInfo()), engine::Vec2(320.0f, 952.0f));
    EXPECT_EQ(worldAnchor(page->getFightButton()), engine::Vec2(441.0f, 103.0f));
    EXPECT_EQ(worldAnchor(page->getCancelButton()), engine::Vec2(139.0f, 103.0f));

    BuffInfoBoard* b = board();
    const engine::Size box = b->getBoardBox()->getContentSize();
    // Left edge of the board, which is centred on x 320. The slot columns are measured from it, so
    // they follow a change of the box's width.
    const float left = 320.0f - box.width / 2.0f;
    // The middle of the box's bottom edge must lie at y 167. The heights of the title, the info
    // box and the slots below are all added to that base.
    EXPECT_EQ(b->getBoardBox()->convertToWorldSpace({box.width / 2.0f, 0.0f}), engine::Vec2(320.0f, 167.0f));
    EXPECT_EQ(worldAnchor(b->getTitle()), engine::Vec2(320.0f, 167.0f + 655.0f));
    EXPECT_EQ(b->getTitle()->getString(), "Choose your buffs");
    EXPECT_EQ(worldAnchor(b->getInfoBox()), engine::Vec2(320.0f, 167.0f + 191.0f));
    EXPECT_FALSE(b->getWatchAdButton()->isVisible());
    EXPECT_FALSE(b->getSpecialStageText()->isVisible());

    ASSERT_EQ(b->getSlots().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        BuffInfo* s = slot(i);
        // Four columns 130 apart and two rows 156 apart, with the first row on top. Slot 5 is
        // column 1, row 1: x is left + 236 and y is 167 + 589 - 156 = 600. The division i / 4 must
        // stay an integer one, done before the cast, to give the row.
        const engine::Vec2 centre(left + 106.0f + 130.0f * static_cast<float>(i % 4),
                                  167.0f + 589.0f - 156.0f * static_cast<float>(i / 4));
        EXPECT_EQ(worldCentre(s->getSlotButton()), centre);
        // 130 is the distance between columns, so a wider button would take taps meant for its
        // neighbour.
        EXPECT_LE(s->getSlotButton()->getContentSize().width, 130.0f) << "neighbours do not overlap";
        // Slot order is buff order: slot i holds buff i, compared by pointer. Other tests rely on
        // this when they pick a buff by its slot number.
        EXPECT_EQ(s->getBuff(), buffs()->getBuff(i));
        EXPECT_TRUE(showsFrame(s->getIcon(), s->getBuff()->getIconName() + ".png"));
        EXPECT_EQ(s->getCostLabel()->getString(), std::to_string(s->getBuff()->getCost()));
    }
}

TEST_F(BuffShop, ATapBuysWhatTheCoinsPayForAndASecondTapSellsIt)
{
    // Enough for either buff, 100 or 120, but not for both, so the second purchase has to be
    // refused.
    setCoins(160);
    StageListLayer* list = openBuffPage(1);
    BuffInfo* shield = slot(0);  // 100 coins
    BuffInfo* powerUp = slot(1); // 120 coins
    // Drops whatever opening the page played, since the check further down wants no effect at all
    // from the slots.
    driver().audio().clear();

    tapNode(shield->getSlotButton());
    EXPECT_TRUE(shield->isSelected());
    EXPECT_TRUE(shield->getCheck()->isVisibleInTree());
    EXPECT_EQ(coins(), 60);
    EXPECT_EQ(board()->getInfoText()->getString(), "Shield\nAbsorbs the first hit you take.");

    tapNode(powerUp->getSlotButton());
    EXPECT_FALSE(powerUp->isSelected()) << "60 coins do not pay 120";
    EXPECT_EQ(coins(), 60);
    // A refused purchase still describes the buff that was tapped.
    EXPECT_EQ(board()->getInfoText()->getString(), "Power Up\nEvery strike deals 1 more damage.");
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::UnaffordableOpacity);
    // The price is dimmed by comparing it with the coins left, whether or not the buff is already
    // bought.
    EXPECT_EQ(shield->getCostLabel()->getOpacity(), BuffInfo::UnaffordableOpacity)
        << "bought, yet 60 coins are below 100";

    tapNode(shield->getSlotButton());
    EXPECT_FALSE(shield->isSelected());
    EXPECT_EQ(coins(), 160);
    // Selling returns the 100, and 160 covers 120 again, so the other slot's price has to light up
    // as well.
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity);
    EXPECT_TRUE(effects().empty()) << "slots make no sound";
    // Purchases change only the coins in memory here. The stored amount is written when the fight
    // begins, as the fight button's test checks.
    EXPECT_EQ(storedCoins(), 0) << "choosing stores nothing";

    advance(3.0f);
    EXPECT_EQ(list->getCoinInfo()->getCoin(), 160);
}

TEST_F(BuffShop, StarLockedSlotExplainsItselfAndSpeedDownIsNotSoldAt2x)
{
    // speedDownOpen is the expectation: whether Speed Down can be bought at that speed once the
    // stars suffice.
    struct Case {
        SpeedMode speed;
        bool speedDownOpen;
    };
    for (const Case c : {Case{Speed1x, true}, Case{Speed2x, false}, Case{SpeedSlow, true}}) {
        SCOPED_TRACE(c.speed);
        startCase();
        StatusManager::getInstance()->setSpeedMode(c.speed);
        // 30 lies between the two demands, so one slot is open by its stars and the other locked.
        // Speed Down being locked at 2x can then come only from the speed.
        setTotalStars(30); // Speed Down asks 25, Bomber Shake 35
        setCoins(1000);
        openBuffPage(2);
        BuffInfo* speedDown = slot(3);
        EXPECT_EQ(speedDown->getIcon()->isVisible(), c.speedDownOpen);
        EXPECT_EQ(speedDown->getLock()->isVisibleInTree(), !c.speedDownOpen);
        tapNode(speedDown->getSlotButton());
        EXPECT_EQ(speedDown->isSelected(), c.speedDownOpen);
        // Speed Down costs 250, so 1000 drops to 750. Where the slot is locked, the tap must take
        // nothing.
        EXPECT_EQ(coins(), c.speedDownOpen ? 750 : 1000);

        BuffInfo* bomberShake = slot(4);
        EXPECT_TRUE(bomberShake->getLock()->isVisibleInTree());
        EXPECT_FALSE(bomberShake->getCostLabel()->isVisible());
        tapNode(bomberShake->getSlotButton());
        EXPECT_FALSE(bomberShake->isSelected());
        EXPECT_EQ(board()->getInfoText()->getString(),
                  "Bomber Shake\nStrikes on bombers do no harm:\nthey only shake. Push them away.\n"
                  "To unlock:\nYour stars: 30\nCollect 35 stars in all");
        expectInfoTextFits(board());
        // Calls the handler directly with no sender, which closes the page and gives back what
        // this case bought.
        buffPage()->cancel(nullptr);
    }
}

TEST_F(BuffShop, CancellingGivesBackEveryBoughtBuffButKeepsTheGrantedOne)
{
    // The cancel button and the Back key leave the page alike.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Back key" : "cancel button");
        startCase();
        // Covers both purchases: 250 - 100 - 120 leaves 30. Cancelling must bring back exactly
        // those 220.
        setCoins(250);
        // The second argument opens the list with an advertisement buff already granted, so the
        // last slot starts unlocked and selected without any tap.
        StageListLayer* list = openBuffPage(1, true);
        BuffInfo* granted = slot(AdSlot);
        EXPECT_TRUE(granted->isAdUnlocked());
        EXPECT_TRUE(granted->isSelected());
        EXPECT_FALSE(granted->getAdLock()->isVisible());
        EXPECT_TRUE(showsFrame(granted->getIcon(), "buff_08.png"));
        EXPECT_EQ(granted->getCostLabel()->getString(), "0");

        tapNode(slot(0)->getSlotButton());
        tapNode(slot(1)->getSlotButton());
        EXPECT_EQ(coins(), 30);
        // On a bought slot a second tap sells. The granted one must ignore it, or the player would
        // lose a buff that cannot be bought again.
        tapNode(granted->getSlotButton());
        EXPECT_TRUE(granted->isSelected()) << "a granted buff cannot be sold";

        // Cleared here so that the single cancel sound and the single reported screen below belong
        // to leaving the page.
        m_Host.clear();
        driver().audio().clear();
        if (byKey) {
            back();
        } else {
            tapNode(buffPage()->getCancelButton());
        }
        EXPECT_EQ(countOf(effects(), Cancel), 1u);
        EXPECT_EQ(coins(), 250);
        EXPECT_FALSE(slot(0)->isSelected());
        EXPECT_FALSE(slot(1)->isSelected());
        EXPECT_TRUE(granted->isSelected());
        EXPECT_EQ(board()->getInfoText()->getString(), "");
        EXPECT_FALSE(buffPage()->isVisible());
        EXPECT_TRUE(list->getAreaPage()->isVisible());
        // Compares the whole list, so reporting the stage list twice fails just as not reporting
        // it does.
        EXPECT_EQ(m_Host.screens, std::vector<std::string>{"stage list / StageListLayer"});

        // Opens the page again from the first stage's card. The list was never left, so the board
        // is the same one and still holds the grant.
        tapNode(list->getAreaPage()->getStageInfoList()->getStageInfos().at(0)->getCardButton());
        EXPECT_TRUE(buffPage()->isVisible());
        EXPECT_TRUE(slot(AdSlot)->isSelected()) << "the grant lasts as long as the board";
    }
}

TEST_F(BuffShop, TheAdvertisementSlotWithEachOutcome)
{
    // ready and network set up the host, result is what the advertisement reports, and granted is
    // the expectation. result is read only when ready is true, hence -1 in the other rows.
    struct Case {
        const char* name;
        bool ready;
        bool network;
        int32_t result;
        bool granted;
    };
    // Only a completed advertisement grants the buff, with one exception: when none is ready
    // although the network is up, the player gets the buff anyway. Without a network nothing is
    // given.
    const Case cases[] = {
        {"watched to the end", true, true, UnityAdsAdapterResultCompleted, true},
        {"skipped", true, true, UnityAdsAdapterResultSkipped, false},
        {"nothing shown", true, true, UnityAdsAdapterResultError, false},
        {"not ready, network up", false, true, -1, true},
        {"not ready, no network", false, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        m_Host.adReady = c.ready;
        m_Host.networkUp = c.network;
        openBuffPage(1);
        BuffInfoBoard* b = board();
        BuffInfo* adSlot = slot(AdSlot);
        EXPECT_TRUE(adSlot->getAdLock()->isVisibleInTree());
        EXPECT_FALSE(adSlot->getIcon()->isVisible());

        // Tapping the locked slot does not start the advertisement. It explains the offer and
        // brings up the button that does.
        tapNode(adSlot->getSlotButton());
        EXPECT_EQ(b->getInfoText()->getString(), text("ad") + "\n" + text("ad_text"));
        ASSERT_TRUE(b->getWatchAdButton()->isVisibleInTree());
        expectInfoTextFits(b);
        EXPECT_EQ(b->getWatchAdButton()->getTitleText(), "Watch video");
        EXPECT_EQ(worldAnchor(b->getWatchAdButton()).x, 320.0f);

        m_Host.clear();
        tapNode(b->getWatchAdButton());
        if (c.ready) {
            EXPECT_EQ(m_Host.calls(), (std::vector<std::string>{"isUnityAdsReady 1", "showUnityAds 1"}));
            EXPECT_TRUE(b->isAdShowing());
            // A second tap while the first advertisement is still running must not ask the host
            // for another.
            tapNode(b->getWatchAdButton());
            EXPECT_EQ(m_Host.count("showUnityAds 1"), 1u) << "ignored while the advertisement runs";
            // The result is reported first and its effects are checked only after two frames.
            m_Host.finishAd(c.result);
            step(2);
            EXPECT_FALSE(b->isAdShowing());
        } else {
            EXPECT_EQ(m_Host.count("showUnityAds 1"), 0u);
            EXPECT_TRUE(driver().logged("isUnityAdsReady return false"));
        }

        EXPECT_EQ(adSlot->isAdUnlocked(), c.granted);
        EXPECT_EQ(adSlot->isSelected(), c.granted);
        EXPECT_EQ(adSlot->getAdLock()->isVisible(), !c.granted);
        if (c.granted) {
            const Buff* buff = adSlot->getBuff();
            // The advertisement may give either of these two buffs, so the checks after this read
            // name, icon and description from the buff the slot actually received.
            EXPECT_TRUE(buff->getType() == Buff::TypeUltimateShield || buff->getType() == Buff::TypeSummonStand);
            EXPECT_TRUE(showsFrame(adSlot->getIcon(), buff->getIconName() + ".png"));
            EXPECT_EQ(adSlot->getCostLabel()->getString(), "0");
            std::string info = buff->getName() + "\n" + buff->getDesc();
            // A buff given for want of an advertisement carries an extra line saying so. The text
            // gets longer, which is why the fit is checked again below.
            if (!c.ready) {
                info += "\n" + text("no_ad");
            }
            EXPECT_EQ(b->getInfoText()->getString(), info);
            EXPECT_FALSE(b->getWatchAdButton()->isVisible());
            expectInfoTextFits(b);
            // Whole-list comparison: the achievement is unlocked exactly once per grant, also when
            // no advertisement was shown.
            EXPECT_EQ(m_Services.achievements, std::vector<std::string>{adBuffAchievement()});
        } else {
            EXPECT_TRUE(b->getWatchAdButton()->isVisibleInTree()) << "another try is offered";
            EXPECT_TRUE(m_Services.achievements.empty());
            if (!c.network) {
                EXPECT_EQ(b->getInfoText()->getString(), text("no_internet"));
            }
            expectInfoTextFits(b);
            // With the network and an advertisement back, the same button works.
            m_Host.adReady = true;
            m_Host.networkUp = true;
            tapNode(b->getWatchAdButton());
            m_Host.finishAd(UnityAdsAdapterResultCompleted);
            step(2);
            EXPECT_TRUE(adSlot->isAdUnlocked());
        }
    }
}

TEST_F(BuffShop, TheWayTheStageListWasOpenedShowsOnTheAdvertisementSlot)
{
    // The first three flags describe how the list was opened, and the last two are what the slot
    // and the watch-ad button should then show. adBuffGranted and noNetwork are passed as
    // arguments, while noMoreAd travels through the Bag.
    struct Case {
        const char* name;
        bool adBuffGranted;
        bool noNetwork;
        bool noMoreAd;
        bool granted;
        bool button;
    };
    const Case cases[] = {
        {"retry advertisement watched", true, false, false, true, false},
        {"retry advertisement not finished", false, false, false, false, false},
        {"no network for the retry advertisement", false, true, false, false, true},
        {"no advertisement for the retry", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        if (c.noMoreAd) {
            // Has to be packed before the page is opened, because opening takes the notice out
            // again. Packed later, it would be missed by this page.
            Bag::getInstance()->pack("no_more_ad", true);
        }
        openBuffPage(3, c.adBuffGranted, c.noNetwork);
        BuffInfoBoard* b = board();
        BuffInfo* adSlot = slot(AdSlot);
        EXPECT_EQ(adSlot->isAdUnlocked(), c.granted);
        EXPECT_EQ(adSlot->isSelected(), c.granted);
        EXPECT_EQ(b->getWatchAdButton()->isVisibleInTree(), c.button);
        // A buff granted before the page opened earns the achievement too, not just one won on the
        // board.
        EXPECT_EQ(m_Services.achievements.empty(), !c.granted);
        EXPECT_FALSE(Bag::getInstance()->checkBool("no_more_ad")) << "the notice is taken off the bag";

        // Stays empty for the first two cases: neither a watched nor an unfinished retry
        // advertisement puts any text on the board.
        std::string info;
        if (c.noNetwork) {
            info = text("no_internet");
        } else if (c.noMoreAd) {
            info = adSlot->getBuff()->getName() + "\n" + adSlot->getBuff()->getDesc() + "\n" + text("no_ad");
        }
        EXPECT_EQ(b->getInfoText()->getString(), info);
        // A visible button must also work straight away, without the advertisement slot being
        // tapped first.
        if (c.button) {
            m_Host.clear();
            tapNode(b->getWatchAdButton());
            EXPECT_EQ(m_Host.count("showUnityAds 1"), 1u);
        }
    }
}

TEST_F(BuffShop, TheFightButtonStartsTheStageWithTheChosenBuffsOnce)
{
    // label is the speed's part of the analytics event names. speedUp and friendly are the buffs
    // expected to be active because of the speed alone, although nobody bought them.
    struct Case {
        SpeedMode speed;
        const char* label;
        bool speedUp;
        bool friendly;
    };
    for (const Case c :
         {Case{Speed1x, "1x", false, false}, Case{Speed2x, "2x", true, false}, Case{SpeedSlow, "slow", false, true}}) {
        SCOPED_TRACE(c.label);
        startCase();
        StatusManager::getInstance()->setSpeedMode(c.speed);
        setCoins(300);
        openBuffPage(1);
        // Without music playing at this point, the later check that the fight stops it would prove
        // little.
        ASSERT_TRUE(driver().audio().isBackgroundMusicPlaying());
        tapNode(slot(0)->getSlotButton());
        ASSERT_EQ(coins(), 200);
        m_Analytics.clear();
        driver().audio().clear();

        BuyBuffPage* page = buffPage();
        tapNode(page->getFightButton());
        EXPECT_TRUE(page->isChallenging());
        EXPECT_EQ(countOf(effects(), Confirm), 1u);
        const auto& calls = driver().audio().getCalls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                [](const auto& call) { return call.name == "stopBackgroundMusic"; }));
        // Kept for comparison after the repeated taps below, which must add no further sound.
        const std::vector<std::string> effectsAfterFight = effects();
        EXPECT_TRUE(buffs()->isActive(Buff::TypeShield));
        EXPECT_FALSE(buffs()->isActive(Buff::TypePowerUp));
        EXPECT_EQ(buffs()->isActive(Buff::TypeSpeedUp), c.speedUp);
        EXPECT_EQ(buffs()->isActive(Buff::TypeFriendly), c.friendly);
        EXPECT_EQ(storedCoins(), 200) << "the coins spent are saved as the fight begins";
        EXPECT_FALSE(StageManager::getInstance()->getStageData().empty()) << "the timeline is built";
        // The trailing 0 is the bought slot's number. At 2x the name is stage_1_2x_buff_0.
        const std::string buffEvent = std::string("stage_1_") + c.label + "_buff_0";
        // The order counts as well: the buff with its price, the coins spent on it, then the
        // challenge. The untouched slots must not add events of their own.
        EXPECT_EQ(m_Analytics.events(),
                  (std::vector<std::string>{buffEvent + " value=i:100",
                                            "spend_virtual_currency item_name=s:" + buffEvent +
                                                " virtual_currency_name=s:coin value=i:100",
                                            std::string("stage_1_") + c.label + "_challenge_times value=d:1"}));
        // Once the coins are stored and the buffs active, a further purchase or sale would no
        // longer match the fight, so the slots stop taking taps.
        for (BuffInfo* s : board()->getSlots()) {
            EXPECT_FALSE(s->getSlotButton()->isEnabled());
        }

        // Before the fade begins: the fight answers once, cancel no more, even
        // when reached straight (the stage list's Back key calls it so).
        quickTap(page->getFightButton());
        quickTap(page->getCancelButton());
        back();
        // Goes past the buttons, so it is the page's own challenging state that has to hold off a
        // second fight or a refund.
        page->challenge(nullptr);
        page->cancel(nullptr);
        EXPECT_EQ(effects(), effectsAfterFight);
        EXPECT_EQ(coins(), 200);
        EXPECT_EQ(m_Analytics.events().size(), 3u);

        // The scene change shows only after a frame has run, so the fade is looked for after this
        // step and not right after the tap.
        step();
        auto* fade = dynamic_cast<engine::TransitionFade*>(runningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
        finishFade();
        auto* game = findNodeOfType<GameLayer>(false);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(stageList(), nullptr);
        // The host keeps the delegate as an integer. The static_cast to the delegate type comes
        // first because a base class may sit at another address than the whole object, and casting
        // the GameLayer pointer directly could give a different number.
        EXPECT_EQ(m_Host.registered, reinterpret_cast<intptr_t>(static_cast<UnityAdsAdapterDelegate*>(game)))
            << "the board's leaving does not take the play scene's registration";
    }
}

TEST_F(BuffShop, SpecialStagesExplainThemselvesAndKeepTheAdvertisementBuffForLater)
{
    // infoKey names the text expected in place of the slots.
    struct Case {
        int sn;
        const char* infoKey;
    };
    for (const Case c : {Case{26, "info_stage_unlimited"}, Case{27, "info_stage_ad"}}) {
        SCOPED_TRACE(c.sn);
        startCase();
        // Both the clear mark and the record are set in each case, so the card has to choose by
        // stage: the record for 26, the success label for 27.
        StatusManager::getInstance()->setAdOutStageClear(true);
        StatusManager::getInstance()->setUnlimitChallengeRecord(83'456);
        // Opened with a grant although the slots are hidden here, to see what becomes of a buff
        // that this stage does not use.
        openBuffPage(c.sn, true);
        BuffInfoBoard* b = board();
        StageInfo* card = buffPage()->getStageInfo();
        EXPECT_FALSE(b->getTitle()->isVisibleInTree());
        EXPECT_FALSE(b->getInfoBox()->isVisibleInTree());
        for (BuffInfo* s : b->getSlots()) {
            EXPECT_FALSE(s->isVisibleInTree());
        }
        ASSERT_TRUE(b->getSpecialStageText()->isVisibleInTree());
        EXPECT_EQ(b->getSpecialStageText()->getString(), text(c.infoKey));
        EXPECT_EQ(worldAnchor(b->getSpecialStageText()),
                  b->getBoardBox()->convertToWorldSpace({b->getBoardBox()->getContentSize().width / 2.0f,
                                                         b->getBoardBox()->getContentSize().height / 2.0f}));
        EXPECT_FALSE(card->getStar(0)->isVisibleInTree());
        EXPECT_EQ(card->getRecordLabel()->isVisibleInTree(), c.sn == 26);
        EXPECT_EQ(card->getSuccessLabel()->isVisibleInTree(), c.sn == 27);

        m_Analytics.clear();
        tapNode(buffPage()->getFightButton());
        // No slot was tapped: the special stage brings its own buffs, and the shield is among them
        // without being paid for.
        EXPECT_TRUE(buffs()->isActive(Buff::TypeShield));
        EXPECT_TRUE(buffs()->isActive(Buff::TypeMapCannon));
        EXPECT_FALSE(buffs()->isActive(Buff::TypeSpeedUp));
        EXPECT_FALSE(buffs()->isActive(Buff::TypeUltimateShield)) << "kept for a later stage";
        // The unused buff waits in the Bag, compared by pointer with the manager's own object.
        EXPECT_EQ(Bag::getInstance()->checkBuff("adBuff"), buffs()->getBuffByType(Buff::TypeUltimateShield));
        const std::string adEvent = "stage_" + std::to_string(c.sn) + "_1x_ad_buff_7";
        const std::vector<std::string> events = m_Analytics.events();
        // An assertion rather than an expectation, since front() on an empty list is undefined
        // behaviour.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), adEvent + " value=i:0");
        // Lets the change to the play scene finish before another page is opened.
        finishFade();

        // No grant is passed this time, so an unlocked slot can only come from the Bag. The buff
        // is taken out on the way, which keeps it from being granted twice.
        openBuffPage(1);
        BuffInfo* adSlot = slot(AdSlot);
        EXPECT_TRUE(adSlot->isAdUnlocked());
        EXPECT_TRUE(adSlot->isSelected());
        EXPECT_EQ(adSlot->getBuff(), buffs()->getBuffByType(Buff::TypeUltimateShield));
        EXPECT_EQ(Bag::getInstance()->checkBuff("adBuff"), nullptr);
    }
}

// Follows the buff over a change of scene: granted, not used, list left for the start screen, then
// list opened anew.
TEST_F(BuffShop, AnAdvertisementBuffNotFoughtWithSurvivesLeavingTheStageList)
{
    openBuffPage(1, true);
    // The page has to be closed first, because the Back key on an open buff page only cancels it
    // and stays on the stage list.
    tapNode(buffPage()->getCancelButton());
    back(); // to the start screen
    finishFade();
    ASSERT_EQ(stageList(), nullptr);
    EXPECT_EQ(Bag::getInstance()->checkBuff("adBuff"), buffs()->getBuffByType(Buff::TypeUltimateShield));

    // Builds a new stage list with no grant of its own. The slot unlocked at the end therefore
    // shows that the buff came back out of the Bag.
    openAreaPage();
    StageListLayer* list = stageList();
    tapNode(list->getAreaPage()->getStageInfoList()->getStageInfos().at(0)->getCardButton());
    EXPECT_TRUE(slot(AdSlot)->isAdUnlocked());
}
