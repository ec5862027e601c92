/*
 * Exercises the buff board's slots: which are locked, what they cost, how buying and selling move
 * coins, and how a finished advertisement grants a buff. Each test sets stars, coins, speed or the
 * Bag before showBoard builds a board, then calls the button handlers directly with a null sender.
 * Advertisement results travel from ShopHost's thread to the game and arrive on a later frame, so
 * the tests step the driver before looking. A grant that was not used outlives its board in the
 * Bag under "adBuff".
 */
#include "Shop/ShopFixture.h"

#include "BuffInfo.h"
#include "BuffInfoBoard.h"

#include "Buff/Buff.h"
#include "Manager/BuffManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"

#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

// Slots count from 0 while the fixture's buff list numbers its rows from 1, so slot 2 is row 3,
// Magic Sword. Reordering the rows breaks these constants.
constexpr int MagicSwordSlot = 2;
constexpr int SpeedDownSlot = 3;
constexpr int AdSlot = 7;

// The visible marks of one slot. The constants below are filled by position, so the order of these
// fields must not change without them.
struct Look {
    bool icon;
    bool check;
    bool lock;
    bool adLock;
};

Look lookOf(const BuffInfo* slot)
{
    return {slot->getIcon()->isVisible(), slot->getCheck()->isVisible(), slot->getLock()->isVisible(),
            slot->getAdLock()->isVisible()};
}

// The price has no field of its own in Look because it must be visible exactly when the icon is.
// The where text tells which case failed, as several run in one test.
void expectLook(const BuffInfo* slot, Look expected, const std::string& where)
{
    const Look look = lookOf(slot);
    EXPECT_EQ(look.icon, expected.icon) << where << ": icon";
    EXPECT_EQ(slot->getCostLabel()->isVisible(), expected.icon) << where << ": cost";
    EXPECT_EQ(look.check, expected.check) << where << ": check";
    EXPECT_EQ(look.lock, expected.lock) << where << ": lock";
    EXPECT_EQ(look.adLock, expected.adLock) << where << ": ad lock";
}

constexpr Look Open{true, false, false, false};
constexpr Look Locked{false, false, true, false};
constexpr Look AdLocked{false, false, false, true};
constexpr Look Granted{true, true, false, false};

} // namespace

TEST_F(ShopFixture, SlotsLockByStarsAndSpeedDownIsNotSoldAt2x)
{
    struct Case {
        int stars;
        SpeedMode speed;
        Look speedDown;
        Look magicSword;
    };
    const Case cases[] = {
        {0, Speed1x, Locked, Locked}, {2, Speed1x, Open, Locked}, {2, Speed2x, Locked, Locked},
        {3, SpeedSlow, Open, Open},   {3, Speed2x, Locked, Open},
    };
    // Speed Down needs 2 stars and Magic Sword 3. With 2 stars at 1x only the first opens; with 3
    // stars at 2x only the second does, since the speed lock overrides the stars.
    for (const Case& c : cases) {
        setTotalStars(c.stars);
        StatusManager::getInstance()->setSpeedMode(c.speed);
        BuffInfoBoard* board = showBoard();
        const std::string where = std::to_string(c.stars) + " stars, speed " + std::to_string(c.speed);
        expectLook(board->getSlot(SpeedDownSlot), c.speedDown, where + ", speed down");
        expectLook(board->getSlot(MagicSwordSlot), c.magicSword, where + ", magic sword");
        expectLook(board->getSlot(0), Open, where + ", shield");
        expectLook(board->getSlot(AdSlot), AdLocked, where + ", advertisement slot");
    }
}

TEST_F(ShopFixture, SwitchingSpeedRelocksOnlyTheSpeedDownSlot)
{
    setTotalStars(3);
    BuffInfoBoard* board = showBoard();
    // switchSpeedMode takes no argument, so the new mode has to be in StatusManager before the
    // call.
    StatusManager::getInstance()->setSpeedMode(Speed2x);
    board->switchSpeedMode();
    expectLook(board->getSlot(SpeedDownSlot), Locked, "2x");
    expectLook(board->getSlot(MagicSwordSlot), Open, "2x");
    StatusManager::getInstance()->setSpeedMode(Speed1x);
    board->switchSpeedMode();
    expectLook(board->getSlot(SpeedDownSlot), Open, "back at 1x");
}

TEST_F(ShopFixture, ALockedSlotSaysHowToUnlockItAndSellsNothing)
{
    setTotalStars(1);
    setCoins(100);
    BuffInfoBoard* board = showBoard();
    board->getSlot(MagicSwordSlot)->setSelect(nullptr);
    // The text joins the buff's name and description, the unlock heading, the star count put in
    // place of %d, and the condition from the buff list.
    EXPECT_EQ(board->getInfoText()->getString(),
              "Magic Sword\nHits ghosts\nTo unlock:\nYour stars: 1\nCollect 3 stars");
    EXPECT_FALSE(board->getSlot(MagicSwordSlot)->isSelected());
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 100);
    EXPECT_FALSE(board->getWatchAdButton()->isVisible());
}

TEST_F(ShopFixture, PricesDimWhileTheBalanceCannotPayThem)
{
    // 55 lies between the two prices, 50 for Power Up and 60 for Shield, so one label is lit and
    // the other dimmed.
    setCoins(55);
    BuffInfoBoard* board = showBoard();
    BuffInfo* shield = board->getSlot(0);
    BuffInfo* powerUp = board->getSlot(1);
    EXPECT_EQ(shield->getCostLabel()->getString(), "60");
    EXPECT_EQ(shield->getCostLabel()->getOpacity(), BuffInfo::UnaffordableOpacity);
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity);

    powerUp->setSelect(nullptr);
    // Selecting pays at once: 55 - 50 = 5, which is also below the 10 that slot 4 costs.
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 5);
    EXPECT_TRUE(powerUp->isSelected());
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::UnaffordableOpacity)
        << "a bought price dims like any other once the coins left are below it";
    EXPECT_EQ(board->getSlot(4)->getCostLabel()->getOpacity(), BuffInfo::UnaffordableOpacity);

    // No board method is called between this change and the checks, so the labels must follow the
    // balance by themselves. 105 coins cover both prices.
    StatusManager::getInstance()->addCoin(100);
    EXPECT_EQ(shield->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity);
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity) << "selected, and paid for again";

    // Selling it back gives its price back: lit again whatever the rest.
    StatusManager::getInstance()->addCoin(-100);
    // The second call on a selected slot undoes the purchase: 5 + 50 = 55, enough for the price of
    // 50 again.
    powerUp->setSelect(nullptr);
    EXPECT_FALSE(powerUp->isSelected());
    EXPECT_EQ(powerUp->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity);
}

TEST_F(ShopFixture, InDebugModeBuffsAreFreeAndTheSelectionSimplyToggles)
{
    // Set before the board is built, so that its prices and locks already follow debug mode.
    ConstValue::IsDebug = true;
    setCoins(0);
    BuffInfoBoard* board = showBoard();
    BuffInfo* shield = board->getSlot(0);
    EXPECT_EQ(shield->getCostLabel()->getString(), "0");
    EXPECT_EQ(shield->getCostLabel()->getOpacity(), BuffInfo::AffordableOpacity);
    expectLook(board->getSlot(MagicSwordSlot), Open, "every star lock opens in debug mode");

    shield->setSelect(nullptr);
    EXPECT_TRUE(shield->isSelected());
    board->clear();
    EXPECT_FALSE(shield->isSelected());
    // The balance started at 0 and the price was 0, so neither buying nor clearing may move it.
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 0);
}

TEST_F(ShopFixture, AnAdvertisementResultGrantsOnlyForTheAdvertisementTheBoardShowed)
{
    BuffInfoBoard* board = showBoard();
    BuffInfo* adSlot = board->getSlot(AdSlot);
    // The cast to the delegate base comes first because a base part can sit at another address
    // than the whole object, and the host hands this number back as a delegate.
    EXPECT_EQ(m_Host.registered, reinterpret_cast<intptr_t>(static_cast<UnityAdsAdapterDelegate*>(board)));

    // finishAd returns once the host's thread has made its report, but the game acts on it only in
    // a later frame; without the steps the check would pass too early.
    m_Host.finishAd(UnityAdsAdapterResultCompleted);
    driver().step(2);
    EXPECT_FALSE(adSlot->isAdUnlocked()) << "no advertisement was showing";

    adSlot->setSelect(nullptr);
    board->watchAd(nullptr);
    board->watchAd(nullptr);
    EXPECT_EQ(m_Host.count("showUnityAds 1"), 1u) << "the button is ignored while the advertisement runs";
    m_Host.finishAd(UnityAdsAdapterResultCompleted);
    // The first report ends the showing, so the second finds no advertisement running and must add
    // nothing.
    m_Host.finishAd(UnityAdsAdapterResultCompleted);
    driver().step(2);
    EXPECT_TRUE(adSlot->isAdUnlocked());
    EXPECT_FALSE(board->isAdShowing());
    EXPECT_EQ(m_Services.achievements.size(), 1u) << "one report, one grant";
}

TEST_F(ShopFixture, AResultForADestroyedBoardReachesNobody)
{
    BuffInfoBoard* board = showBoard();
    // Kept now because destroying the board makes the host's registered address 0, and finishAd
    // would then report to 0 instead of the old board.
    const int64_t address = m_Host.registered;
    board->getSlot(AdSlot)->setSelect(nullptr);
    board->watchAd(nullptr);
    leaveBoard();
    EXPECT_EQ(m_Host.registered, 0) << "the host was told to forget the board";

    ShopHost::finishAdAt(address, UnityAdsAdapterResultCompleted);
    driver().step(2);
    // The log line proves that the late report did arrive and was dropped; an empty achievement
    // list alone would not tell that from a report never delivered.
    EXPECT_TRUE(driver().logged("no delegate at"));
    EXPECT_TRUE(m_Services.achievements.empty());
}

TEST_F(ShopFixture, AGrantNoFightUsedComesBackOnTheNextBoard)
{
    // The board starts with its advertisement buff granted and is left without activeBuffs, so the
    // grant has to return to the Bag.
    showBoard(true, false);
    leaveBoard();
    ASSERT_NE(Bag::getInstance()->checkBuff("adBuff"), nullptr);

    BuffInfoBoard* next = showBoard();
    expectLook(next->getSlot(AdSlot), Granted, "next board");
    EXPECT_TRUE(next->getSlot(AdSlot)->isAdUnlocked());

    // activeBuffs has to run before the board goes, as it is what marks the grant as spent.
    next->activeBuffs(1);
    leaveBoard();
    EXPECT_EQ(Bag::getInstance()->checkBuff("adBuff"), nullptr) << "a fight spends the grant";
}

TEST_F(ShopFixture, AnAlreadyGrantedSlotIsNotOfferedAgainWithoutNetwork)
{
    // Packed before the board exists, since the board looks for an earlier grant when it is built.
    // The slot must then hold this very buff type, not another advertisement buff.
    Bag::getInstance()->pack("adBuff", BuffManager::getInstance()->getBuffByType(Buff::TypeSummonStand));
    BuffInfoBoard* board = showBoard(false, true);
    BuffInfo* adSlot = board->getSlot(AdSlot);
    EXPECT_TRUE(adSlot->isAdUnlocked());
    EXPECT_EQ(adSlot->getBuff()->getType(), Buff::TypeSummonStand);
    EXPECT_FALSE(board->getWatchAdButton()->isVisible());
    EXPECT_EQ(board->getInfoText()->getString(), "");
}
