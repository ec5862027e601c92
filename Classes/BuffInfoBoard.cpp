/*
 * Builds the board where buffs are picked before a stage: a grid of slots over an info box with a
 * text and a watch-ad button. A tapped slot reports to the board, which shows the buff's text or
 * offers the advertisement. watchAd starts the video, didUnityAdsFinish takes its result and
 * unlockBuffAfterAd draws the reward into the slot held in m_AdBuffInfo. activeBuffs marks the
 * buffs as spent on a stage; without that mark, the destructor stores a granted buff in the Bag
 * for the next board.
 */
#include "BuffInfoBoard.h"

#include "BuffInfo.h"

#include "Buff/Buff.h"
#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/Native.h"
#include "UiBuilder.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"

#include "engine/actions/Instant.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

// The text is the string table's; only its first "%d" is filled in, so a
// translation with any other conversion cannot read past the argument.
std::string formatCount(const std::string& pattern, int count)
{
    std::string result = pattern;
    const size_t at = result.find("%d");
    // "%d stars" with 12 gives "12 stars"; a pattern without "%d" comes back unchanged.
    if (at != std::string::npos) {
        result.replace(at, 2, std::to_string(count));
    }
    return result;
}

constexpr float InfoWidth = 479.0f;

int totalStars()
{
    return StageManager::getInstance()->getTotalStarCount(false);
}

} // namespace

BuffInfoBoard* BuffInfoBoard::create(bool adBuffGranted, bool noNetwork)
{
    auto* board = new BuffInfoBoard();
    if (!board->initWithFlags(adBuffGranted, noNetwork)) {
        delete board;
        return nullptr;
    }
    // The autorelease pool now holds the new board, so the caller must add it to a parent or
    // retain it.
    board->autorelease();
    return board;
}

bool BuffInfoBoard::initWithFlags(bool adBuffGranted, bool noNetwork)
{
    if (!Node::init()) {
        return false;
    }
    m_BoardBox = UiBuilder::frameSprite("box_buff.png");
    m_BoardBox->setAnchorPoint({0.5f, 0.0f});
    m_BoardBox->setPosition(0.0f, 0.0f);
    addChild(m_BoardBox);

    const engine::Size box = m_BoardBox->getContentSize();
    m_TitlePlate = UiBuilder::frameSprite("box_buff_title.png");
    m_TitlePlate->setPosition(box.width / 2.0f, box.height - 43.0f);
    m_BoardBox->addChild(m_TitlePlate);
    m_Title = engine::Label::createWithBMFont(UiBuilder::font("font_buff_title"), UiBuilder::text("select_skill"));
    m_Title->setAnchorPoint({0.5f, 0.0f});
    m_Title->setPosition(box.width / 2.0f, 655.0f);
    m_BoardBox->addChild(m_Title);

    const bool noMoreAd = Bag::getInstance()->unpackBool("no_more_ad");
    // buildSlots may set m_AdBuffInfo, which the checks below read, and buildInfoBox must run
    // before any text is set.
    buildSlots(adBuffGranted, noNetwork, noMoreAd);
    buildInfoBox();

    // An advertisement slot that is already granted has nothing left to unlock.
    const bool adSlotOpen = m_AdBuffInfo != nullptr && !m_AdBuffInfo->isAdUnlocked();
    if (noNetwork && adSlotOpen) {
        setInfoText(UiBuilder::text("no_internet"));
        showWatchAdButton(true);
    }
    // With both flags set, this replaces the offline notice: the reward is drawn, the button
    // hidden again, and the "no_ad" line added under the buff's text.
    if (noMoreAd) {
        unlockBuffAfterAd();
        appendInfoText(UiBuilder::text("no_ad"));
    }
    // Registered last, when the slots and the info box that a result would touch exist.
    Native::setUnityAdsAdapterDelegate(this);
    return true;
}

BuffInfoBoard::~BuffInfoBoard()
{
    // A result that comes after the board is gone must reach nobody.
    Native::withdrawUnityAdsAdapterDelegate(this);
    // The slots can still be read here, because members are destroyed only after the destructor's
    // body.
    keepUnusedAdBuff();
}

void BuffInfoBoard::keepUnusedAdBuff()
{
    // A watched advertisement is not lost by leaving the stage list without
    // fighting: the next board shows the buff granted again.
    if (m_BuffsActivated) {
        return;
    }
    for (BuffInfo* slot : m_Slots) {
        if (slot->isAdUnlocked()) {
            Bag* bag = Bag::getInstance();
            // A buff already kept under this key is left in place, and the search ends at the
            // first granted slot, so at most one buff is stored.
            if (bag->checkBuff("adBuff") == nullptr) {
                bag->pack("adBuff", slot->getBuff());
            }
            return;
        }
    }
}

void BuffInfoBoard::buildSlots(bool adBuffGranted, bool noNetwork, bool noMoreAd)
{
    BuffManager* buffs = BuffManager::getInstance();
    const int count = buffs->getBuffCount();
    for (int i = 0; i < count; ++i) {
        Buff* buff = buffs->getBuff(i);
        // Only the last catalogue entry can be replaced. Raising the flag here touches no other
        // slot, since the earlier ones have already been refreshed.
        if (i == count - 1) {
            // An advertisement buff left unused by a special stage comes back here, granted.
            if (Buff* kept = Bag::getInstance()->unpackBuff("adBuff")) {
                buff = kept;
                adBuffGranted = true;
            }
        }
        BuffInfo* slot = BuffInfo::create(buff);
        // A slot that cannot be built leaves a gap in the grid but not in m_Slots, so later
        // indices there no longer match the catalogue's.
        if (slot == nullptr) {
            continue;
        }
        // Slots fill row by row from the top left: index 0 sits at (106, 589), and index
        // SlotColumns starts the second row at (106, 433).
        const int column = i % SlotColumns;
        const int row = i / SlotColumns;
        const float x = 106.0f + 130.0f * static_cast<float>(column);
        const float y = 589.0f - 156.0f * static_cast<float>(row);
        slot->setPosition(x, y);
        slot->setDelegate(this);
        slot->refresh(adBuffGranted);
        m_BoardBox->addChild(slot);
        m_Slots.pushBack(slot);
        // The slot is noted this early only when the constructor path needs it; otherwise
        // selectBuff or unlockBuffAfterAd finds it later.
        if (buff->isAdLocked() && (noNetwork || noMoreAd)) {
            m_AdBuffInfo = slot;
        }
    }
}

void BuffInfoBoard::buildInfoBox()
{
    const engine::Size box = m_BoardBox->getContentSize();
    m_InfoBox = UiBuilder::frameSprite("box_buffinfo.png");
    m_InfoBox->setPosition(box.width / 2.0f, 191.0f);
    m_BoardBox->addChild(m_InfoBox);

    const float infoWidth = m_InfoBox->getContentSize().width;
    m_InfoText = engine::Label::createWithBMFont(UiBuilder::font("font_buff_info"), "", engine::TextHAlignment::Center);
    m_InfoText->setAnchorPoint({0.5f, 1.0f});
    // The text hangs from its top edge and grows downwards. This height must match Top in
    // fitInfoText, which measures the room from it.
    m_InfoText->setPosition(infoWidth / 2.0f, 253.0f);
    m_InfoText->setWidth(InfoWidth);
    m_InfoText->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    m_InfoText->setLineSpacing(20.0f);
    m_InfoBox->addChild(m_InfoText);

    m_WatchAdButton =
        engine::ui::Button::create("btn_watch_ad.png", "btn_watch_ad_press.png", "", engine::ui::TextureResType::Plist);
    m_WatchAdButton->setTitleFontName(UiBuilder::font("font_buff_title"));
    m_WatchAdButton->setTitleText(UiBuilder::text("btn_unlock_adbuff"));
    m_WatchAdButton->setPosition(infoWidth / 2.0f, 77.0f);
    fitWatchAdTitle();
    // Hiding the button also refits the text, so both the label and the button must exist by now.
    showWatchAdButton(false);
    m_WatchAdButton->addClickEventListener([this](engine::Ref* sender) { watchAd(sender); });
    m_InfoBox->addChild(m_WatchAdButton);

    m_SpecialStageText =
        engine::Label::createWithBMFont(UiBuilder::font("font_buff_title"), "", engine::TextHAlignment::Center);
    m_SpecialStageText->setPosition(box.width / 2.0f, box.height / 2.0f);
    m_SpecialStageText->setWidth(508.0f);
    m_SpecialStageText->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    m_SpecialStageText->setLineSpacing(22.0f);
    m_SpecialStageText->setVisible(false);
    m_BoardBox->addChild(m_SpecialStageText);
}

void BuffInfoBoard::fitWatchAdTitle()
{
    // The button's picture carries a video icon at its left end; the title
    // sits in the rest, shrunk if a translation is too long for it.
    constexpr float IconRoom = 62.0f;
    constexpr float Margin = 20.0f;
    engine::Label* title = m_WatchAdButton->getTitleLabel();
    if (title == nullptr) {
        return;
    }
    // For a button 400 wide the room is 400 - 62 - 40 = 298. A title 350 wide then gets 298/350,
    // about 0.85, of its font size, and its centre goes to 62 + 20 + 149 = 231.
    const float room = m_WatchAdButton->getContentSize().width - IconRoom - 2.0f * Margin;
    const float width = title->getContentSize().width * title->getScaleX();
    if (width > room && width > 0.0f) {
        m_WatchAdButton->setTitleFontSize(m_WatchAdButton->getTitleFontSize() * room / width);
    }
    title->setPositionX(IconRoom + Margin + room / 2.0f);
}

void BuffInfoBoard::appendInfoText(const std::string& line)
{
    // Going through setInfoText refits the whole text, as the added line may need a smaller scale.
    setInfoText(m_InfoText->getString() + "\n" + line);
}

void BuffInfoBoard::setInfoText(const std::string& info)
{
    m_InfoText->setString(info);
    fitInfoText();
}

void BuffInfoBoard::showWatchAdButton(bool visible)
{
    m_WatchAdButton->setVisible(visible);
    // The button takes room from the text, so each change of its visibility needs a new fit.
    fitInfoText();
}

void BuffInfoBoard::fitInfoText()
{
    // A long description, or a notice over the watch-ad button, is shrunk
    // to the room it has rather than run out of the box or under the button.
    constexpr float Top = 253.0f;
    // The last line's descenders and the box's rim take this much.
    constexpr float Margin = 24.0f;
    float bottom = Margin;
    if (m_WatchAdButton->isVisible()) {
        bottom = m_WatchAdButton->getPositionY() + m_WatchAdButton->getContentSize().height / 2.0f + Margin;
    }
    // Without the button the room is 253 - 24 = 229. A button 100 high, centred at 77, raises the
    // bottom to 151 and leaves 102.
    const float room = Top - bottom;
    // Shrunk text wraps wider, so that it keeps the box's width on screen;
    // the largest scale that fits is found by halving.
    auto fits = [this, room](float scale) {
        // At scale 0.5 the wrap width is 958, which shows as 479 on screen. Each probe leaves its
        // width set on the label.
        m_InfoText->setWidth(InfoWidth / scale);
        return m_InfoText->getContentSize().height * scale <= room;
    };
    float scale = 1.0f;
    m_InfoText->setWidth(InfoWidth);
    if (room > 0.0f && !fits(1.0f)) {
        float low = 0.25f;
        float high = 1.0f;
        // Ten halvings narrow the range of 0.75 to under 0.001. low moves only to scales that fit,
        // so it is the one to keep; if none does, it stays at the floor of 0.25.
        for (int pass = 0; pass < 10; ++pass) {
            const float middle = (low + high) / 2.0f;
            (fits(middle) ? low : high) = middle;
        }
        scale = low;
        // Called for its side effect: the last probe may have been a scale that failed, and the
        // label must wrap at the width of the chosen one.
        fits(scale);
    }
    m_InfoText->setScale(scale);
}

BuffInfo* BuffInfoBoard::getSlot(int index) const
{
    // An index outside the board gives null instead of reaching at().
    if (index < 0 || static_cast<size_t>(index) >= m_Slots.size()) {
        return nullptr;
    }
    return m_Slots.at(static_cast<size_t>(index));
}

void BuffInfoBoard::selectBuff(BuffInfo* info)
{
    if (info == nullptr) {
        return;
    }
    // Hidden first, so a button left from another slot goes away and only the advertisement branch
    // brings it back.
    showWatchAdButton(false);
    const Buff* buff = info->getBuff();
    std::string shown = buff->getName() + "\n" + buff->getDesc();
    const int stars = totalStars();
    // The star lock is checked before the advertisement lock, so a buff under both shows its star
    // condition and no watch button.
    if (buff->isLocked(stars)) {
        shown += "\n" + UiBuilder::text("unlock_condition") + "\n" +
                 formatCount(UiBuilder::text("current_star_num"), stars) + buff->getUnlockCondition();
    } else if (buff->isAdLocked() && !info->isAdUnlocked()) {
        // The watch button below is the way to unlock: a "To unlock:" line above it would lead nowhere.
        shown = UiBuilder::text("ad") + "\n" + UiBuilder::text("ad_text");
        // Remembers which slot the reward goes into once the advertisement ends.
        m_AdBuffInfo = info;
        showWatchAdButton(true);
    }
    // Set after the button's visibility is settled, so the fit uses the final room.
    setInfoText(shown);
}

void BuffInfoBoard::clear()
{
    setInfoText("");
    for (BuffInfo* slot : m_Slots) {
        // Bought buffs are sold back at their price, while a granted one stays.
        slot->unselect();
    }
    showWatchAdButton(false);
}

void BuffInfoBoard::activeBuffs(int stageSn)
{
    // Tells the destructor that the grant went into a stage, so it is not put back into the Bag.
    m_BuffsActivated = true;
    for (BuffInfo* slot : m_Slots) {
        slot->activeBuff(stageSn);
    }
}

void BuffInfoBoard::switchSpeedMode()
{
    for (BuffInfo* slot : m_Slots) {
        if (slot->getBuff()->getType() != Buff::TypeSpeedDown) {
            continue;
        }
        // At 2x this buff is locked whatever the stars; at other speeds the star count decides.
        // The search stops at the first slot of this type.
        const bool at2x = StatusManager::getInstance()->getSpeedMode() == Speed2x;
        if (at2x || slot->getBuff()->isLocked(totalStars())) {
            slot->normalLock();
        } else {
            slot->unlock();
        }
        return;
    }
}

void BuffInfoBoard::hideAllBuff()
{
    // Only visibility changes, so the slots and the text are as they were when showAllBuff brings
    // them back.
    m_Title->setVisible(false);
    m_TitlePlate->setVisible(false);
    m_InfoBox->setVisible(false);
    for (BuffInfo* slot : m_Slots) {
        slot->setVisible(false);
    }
}

void BuffInfoBoard::showAllBuff()
{
    m_Title->setVisible(true);
    m_TitlePlate->setVisible(true);
    m_InfoBox->setVisible(true);
    for (BuffInfo* slot : m_Slots) {
        slot->setVisible(true);
    }
    m_SpecialStageText->setVisible(false);
}

void BuffInfoBoard::showSpecialStageInfo(const std::string& info)
{
    hideAllBuff();
    m_SpecialStageText->setString(info);
    m_SpecialStageText->setVisible(true);
}

void BuffInfoBoard::watchAd(engine::Ref* /*sender*/)
{
    // While a video is running, further taps are ignored; didUnityAdsFinish lifts this block.
    if (m_AdShowing) {
        return;
    }
    if (ConstValue::IsAdDebug) {
        unlockBuffAfterAd();
        return;
    }
    if (Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo)) {
        Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
        m_AdShowing = true;
        return;
    }
    engine::log("isUnityAdsReady return false");
    // Online but with no video ready, the player gets the reward anyway. The notice is appended
    // afterwards because unlockBuffAfterAd replaces the text.
    if (Native::isNetworkAvailable()) {
        unlockBuffAfterAd();
        appendInfoText(UiBuilder::text("no_ad"));
    } else {
        // The button stays visible, so the player can try again once the network is back.
        setInfoText(UiBuilder::text("no_internet"));
    }
}

void BuffInfoBoard::didUnityAdsFinish(UnityAdsAdapterResult result)
{
    engine::log("didUnityAdsFinish: %d", static_cast<int>(result));
    // One grant per advertisement this board started: a repeated or stray
    // report must not draw the reward again.
    const bool expected = m_AdShowing;
    // Cleared for every result, so after an advertisement that was not completed the button works
    // again.
    m_AdShowing = false;
    if (!expected || result != UnityAdsAdapterResultCompleted) {
        return;
    }
    // Queued as an action on the board, so the grant is not made inside the advertisement
    // service's own call.
    runAction(engine::CallFunc::create([this] { unlockBuffAfterAd(); }));
}

void BuffInfoBoard::unlockBuffAfterAd()
{
    // Without a slot noted earlier, the first advertisement buff on the board takes the reward. If
    // there is none, the text still changes but no slot does.
    if (m_AdBuffInfo == nullptr) {
        for (BuffInfo* slot : m_Slots) {
            if (slot->getBuff()->isAdLocked()) {
                m_AdBuffInfo = slot;
                break;
            }
        }
    }
    showWatchAdButton(false);
    // An odd number gives SummonStand and an even one UltimateShield, so each has an even chance.
    const Buff::Type type = engine::random32() % 2 == 1 ? Buff::TypeSummonStand : Buff::TypeUltimateShield;
    Buff* buff = BuffManager::getInstance()->getBuffByType(type);
    setInfoText(buff->getName() + "\n" + buff->getDesc());
    if (m_AdBuffInfo != nullptr) {
        // The reward replaces the slot's buff before the slot is marked as granted, so the grant
        // belongs to the buff just drawn.
        m_AdBuffInfo->switchBuff(buff);
        m_AdBuffInfo->adUnlock();
    }
    // Reported for every grant made here, including those given without a video.
    Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::AdBuff));
}

void BuffInfoBoard::disableAllBtn()
{
    // Only the buttons are switched off; what is selected in the slots stays.
    m_WatchAdButton->setEnabled(false);
    for (BuffInfo* slot : m_Slots) {
        slot->setEnabled(false);
    }
}

void BuffInfoBoard::refresh()
{
    for (BuffInfo* slot : m_Slots) {
        // The grant flag matters only while the slots are built, so a later refresh passes false
        // and claims no grant of its own.
        slot->refresh(false);
    }
}
