/*
 * Draws one card of the stage list and reports taps on it. A card starts locked; setStage gives it
 * a stage, unlock opens it, and the success mark or the record is set after that, because unlock
 * hides both. The setters that change what stands on the right end in fitName, which works out the
 * room left for the name. The name's scale is shared by all cards and comes from sharedNameScale,
 * which measures every stage name once and keeps the answer.
 */
#include "StageInfo.h"

#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "SelectStageDelegate.h"
#include "engine/audio/Audio.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The card of this stage number opens the game-services achievements.
constexpr int AchievementsStageSn = 28;
// The success mark and the record end this far from the card's right edge.
constexpr float RightMargin = 69.0f;
// Room between a stage's name and the star plate, the success mark or the record.
constexpr float Gap = 18.0f;

// The font depends on the language, which is why sharedNameScale puts the language code into its
// key.
std::string stageFont()
{
    return "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/font_stage.fnt";
}

// A missing frame leaves an empty picture rather than no node.
engine::Sprite* frameSprite(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

} // namespace

StageInfo* StageInfo::create()
{
    auto* card = new StageInfo();
    if (!card->init()) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool StageInfo::init()
{
    if (!Node::init()) {
        return false;
    }
    using engine::ui::Button;
    // The pictures are sprite frames, not files, so their sheet must be loaded before a card is
    // made. The button's size then places everything below, and its children move with it.
    m_CardButton = Button::create("box_stage.png", "box_stage_press.png", "", engine::ui::TextureResType::Plist);
    m_CardButton->setPosition(0.0f, 0.0f);
    m_CardButton->addClickEventListener([this](engine::Ref* sender) { selectStage(sender); });
    addChild(m_CardButton);

    const engine::Size size = m_CardButton->getContentSize();
    const float w = size.width;
    const float h = size.height;

    m_Lock = frameSprite("lock.png");
    m_Lock->setPosition(w / 2.0f, h / 2.0f + 5.0f);
    m_CardButton->addChild(m_Lock);

    m_Name = engine::Label::createWithBMFont(stageFont(), "");
    m_Name->setAnchorPoint({0.0f, 0.5f});
    m_Name->setPosition(84.0f, h / 2.0f);
    m_CardButton->addChild(m_Name);

    // The plate behind the stars, shown only with them.
    m_StarStrip = frameSprite("box_stars.png");
    m_StarStrip->setPosition(w - 124.0f, h / 2.0f);
    m_CardButton->addChild(m_StarStrip);

    // The stars stand at w - 193, w - 144 and w - 95.
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* star = frameSprite("star_empty.png");
        star->setPosition(w - 193.0f + 49.0f * static_cast<float>(i), h / 2.0f + 2.0f);
        m_CardButton->addChild(star);
        m_Stars.pushBack(star);
    }

    m_Success = engine::Label::createWithBMFont(stageFont(), "success");
    m_Success->setAnchorPoint({1.0f, 0.5f});
    m_Success->setPosition(w - RightMargin, h / 2.0f);
    m_Success->setVisible(false);
    m_CardButton->addChild(m_Success);

    m_Record = engine::Label::createWithBMFont(stageFont(), "");
    m_Record->setAnchorPoint({1.0f, 0.5f});
    m_Record->setPosition(w - RightMargin, h / 2.0f);
    m_Record->setVisible(false);
    m_CardButton->addChild(m_Record);

    // Must come last, as it touches every node created above.
    lock();
    return true;
}

// A null stage gives an empty name and counts as an ordinary area. The lock isn't touched, so a
// locked card still needs unlock.
void StageInfo::setStage(Stage* stage, int starCount, SpeedMode speed)
{
    m_Stage = stage;
    m_Name->setString(stage != nullptr ? stage->name : "");
    refreshStar(starCount, speed);
}

// Gives the x where the space for the name ends: the left edge of the leftmost item asked for, or
// the right margin if there is none. On a card 600 wide it starts at 531, and a plate whose box
// begins at 390 brings it down to 390. The flags are passed in, not read from the nodes, so that
// sharedNameScale can ask about the layouts of other cards.
float StageInfo::rightEdge(bool stars, bool success, bool record) const
{
    float right = m_CardButton->getContentSize().width - RightMargin;
    auto limitBy = [&right](const engine::Node* node) { right = std::min(right, node->getBoundingBox().origin.x); };
    if (stars) {
        limitBy(m_StarStrip);
    }
    if (success) {
        limitBy(m_Success);
    }
    if (record) {
        limitBy(m_Record);
    }
    return right;
}

// Finds one scale at which every stage name fits the room its own kind of card leaves. The result
// is kept in a static map for all cards, which relies on their having the same size and layout.
float StageInfo::sharedNameScale() const
{
    const float maxHeight = m_CardButton->getContentSize().height - 30.0f;
    const std::vector<Stage*>& stages = StageManager::getInstance()->getStages();
    // The key holds the language and all names, one to a line, so a change in either leads to a
    // new measurement instead of an outdated scale.
    std::string key = StatusManager::getInstance()->getLanguageCode();
    for (const Stage* stage : stages) {
        key += "\n" + stage->name;
    }
    static std::map<std::string, float> s_Scales;
    if (const auto it = s_Scales.find(key); it != s_Scales.end()) {
        return it->second;
    }
    engine::Label* probe = engine::Label::createWithBMFont(stageFont(), "");
    // Every name on one line, at the size the longest allows: two small lines beside one large look uneven.
    auto fits = [&](const std::string& name, float room, float scale) {
        probe->setString(name);
        const engine::Size size = probe->getContentSize();
        return probe->getStringNumLines() <= 1 && size.width * scale <= room && size.height * scale <= maxHeight;
    };
    // The record label may be empty yet; a time of the same length stands in.
    engine::Label* record = engine::Label::createWithBMFont(stageFont(), "00:00.000");
    record->setAnchorPoint({1.0f, 0.5f});
    record->setPosition(m_Record->getPosition());
    const float recordLeft = record->getBoundingBox().origin.x;
    float scale = 1.0f;
    StageManager* manager = StageManager::getInstance();
    for (const Stage* stage : stages) {
        const bool special = manager->isSpecialArea(stage->areaSn);
        // Stages outside the special areas share their line with the stars; in a special area it
        // is the success mark, the record or neither, depending on the stage.
        float right = rightEdge(!special, special && manager->isAdOutStage(stage), false);
        if (special && manager->isUnlimitStage(stage)) {
            right = std::min(right, recordLeft);
        }
        const float room = right - Gap - m_Name->getPositionX();
        // The scale only ever shrinks, so names that passed earlier still fit at the end. A card
        // with no room at all is skipped, since no scale would help it.
        if (room <= 0.0f || fits(stage->name, room, scale)) {
            continue;
        }
        // Halves the range between a scale taken as fitting and one known to be too large. If a
        // name fits up to 0.7, then 0.625 becomes low, 0.8125 becomes high, and so on; after 12
        // passes the gap is below 0.0002. Taking low stays on the fitting side, and 0.25 is the
        // floor even for a name that needs less.
        float low = 0.25f;
        float high = scale;
        for (int pass = 0; pass < 12; ++pass) {
            const float middle = (low + high) / 2.0f;
            (fits(stage->name, room, middle) ? low : high) = middle;
        }
        scale = low;
    }
    s_Scales.emplace(key, scale);
    return scale;
}

void StageInfo::fitName()
{
    bool stars = false;
    for (engine::Sprite* star : m_Stars) {
        stars = stars || star->isVisible();
    }
    // A locked card never shows the plate, even if its stars have been made visible.
    m_StarStrip->setVisible(stars && m_Lock != nullptr && !m_Lock->isVisible());
    const float right = rightEdge(stars, m_Success->isVisible(), m_Record->isVisible());
    const float room = right - Gap - m_Name->getPositionX();
    const float scale = sharedNameScale();
    m_Name->setScale(scale);
    // The line width is measured before scaling, so the room is divided by the scale: 300 of room
    // at 0.75 allows a line of 400. A name too wide even at the shared scale then wraps.
    m_Name->setMaxLineWidth(room > 0.0f ? room / scale : 0.0f);
}

// The first starCount stars are full and the rest empty: 2 gives full, full, empty. The speed is
// remembered because setStarVisible and unlock need it later.
void StageInfo::refreshStar(int starCount, SpeedMode speed)
{
    m_SpeedMode = speed;
    const bool special = m_Stage != nullptr && StageManager::getInstance()->isSpecialArea(m_Stage->areaSn);
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* star = m_Stars.at(static_cast<size_t>(i));
        if (starCount < i + 1) {
            star->setSpriteFrame("star_empty.png");
        } else if (speed == Speed2x) {
            star->setSpriteFrame("star_full_2x.png");
        } else {
            star->setSpriteFrame("star_full.png");
        }
        // At slow speed only the first star can show, and in a special area none does.
        const bool slowHidden = i > 0 && speed == SpeedSlow;
        star->setVisible(!slowHidden && !special);
    }
    fitName();
}

// Showing the stars still leaves the second and third hidden at slow speed. The area isn't checked
// here, so the caller decides for special stages.
void StageInfo::setStarVisible(bool visible)
{
    for (int i = 0; i < 3; ++i) {
        const bool slowHidden = i > 0 && m_SpeedMode == SpeedSlow;
        m_Stars.at(static_cast<size_t>(i))->setVisible(!slowHidden && visible);
    }
    fitName();
}

void StageInfo::setSuccessVisible(bool visible)
{
    m_Success->setVisible(visible);
    fitName();
}

// Turns 113250 into "01:53.250". Minutes aren't carried into hours, so a full hour reads
// "60:00.000". The label can only be shown here; lock and unlock are what hide it.
void StageInfo::setRecordVisible(int milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d.%03d", milliseconds / 60000, (milliseconds / 1000) % 60,
                  milliseconds % 1000);
    m_Record->setString(text);
    m_Record->setVisible(true);
    fitName();
}

// Forgets the stage, so setStage is needed again before the card can be used. No refit is needed,
// because the name is hidden too.
void StageInfo::lock()
{
    m_Stage = nullptr;
    m_CardButton->setEnabled(false);
    m_Lock->setVisible(true);
    m_Name->setVisible(false);
    for (engine::Sprite* star : m_Stars) {
        star->setVisible(false);
    }
    m_Success->setVisible(false);
    m_Record->setVisible(false);
    m_StarStrip->setVisible(false);
}

// Shows the stars by speed alone, without asking about the area. On a special stage they must be
// hidden again afterwards with setStarVisible or refreshStar.
void StageInfo::unlock()
{
    m_CardButton->setEnabled(true);
    m_Lock->setVisible(false);
    m_Name->setVisible(true);
    for (int i = 0; i < 3; ++i) {
        m_Stars.at(static_cast<size_t>(i))->setVisible(i == 0 || m_SpeedMode != SpeedSlow);
    }
    m_Success->setVisible(false);
    m_Record->setVisible(false);
    fitName();
}

// Changes only whether the button takes taps; the lock picture and the name stay as they are.
void StageInfo::setEnabled(bool enabled)
{
    m_CardButton->setEnabled(enabled);
}

void StageInfo::createStageData()
{
    if (m_Stage == nullptr) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    // Unlimit stages have a builder of their own in the manager, so the kind must be settled
    // before any data is made.
    if (stages->isUnlimitStage(m_Stage)) {
        stages->createUnlimitStage(m_Stage);
    } else {
        stages->createStageDataByStage(m_Stage);
    }
}

void StageInfo::selectStage(engine::Ref* /*sender*/)
{
    // A locked card keeps no stage; its button is disabled anyway.
    if (m_Delegate == nullptr || m_Stage == nullptr) {
        return;
    }
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
    // This card never reaches the delegate. The status flag is turned on first if it was off, and
    // then the achievements open in place of a stage.
    if (m_Stage->sn == AchievementsStageSn) {
        StatusManager* status = StatusManager::getInstance();
        if (status->isGPGSOff()) {
            status->setGPGS(true);
        }
        Native::googleShowAllAchievements();
        return;
    }
    m_Delegate->selectStage(m_Stage);
}
