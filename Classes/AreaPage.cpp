/*
 * Builds the area page and moves it between unlocked areas. The arrows lead to slideTo, which
 * picks the next index, retitles the page and slides a new column in while the old one leaves.
 * showArea jumps straight to a stage's area by refilling the current column. The area index, the
 * title and the current column change together, and a flag keeps a second slide from starting
 * during the first.
 */
#include "AreaPage.h"

#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "StageInfoList.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Move.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr float TitleY = 925.0f;
constexpr float ArrowX = 165.0f;
// Kept free on each side of the title inside its box, clear of the box's rim.
constexpr float TitleMargin = 20.0f;

// An index with no area gives an empty title.
std::string areaName(int index)
{
    const Area* area = StageManager::getInstance()->getAreaByIndex(index);
    return area != nullptr ? area->name : "";
}

} // namespace

AreaPage* AreaPage::create(SelectStageDelegate* delegate, Stage* stage)
{
    auto* page = new AreaPage();
    if (!page->init(delegate, stage)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool AreaPage::init(SelectStageDelegate* delegate, Stage* stage)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;
    // This is the starting area even when a stage is given: showArea replaces it at the end of
    // init, or keeps it if the stage belongs to no area.
    m_AreaIndex = StatusManager::getInstance()->getLatestAreaIndex();

    engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("box_area.png");
    if (box == nullptr) {
        box = engine::Sprite::create();
    }
    box->setPosition(0.0f, TitleY);
    addChild(box);
    // Must be set before the first setTitle, which shrinks the text to this room. A box of zero
    // width gives -40, and setTitle then leaves the text at full size.
    m_TitleRoom = box->getContentSize().width - 2.0f * TitleMargin;

    using engine::ui::Button;
    m_LeftArrow = Button::create("res/stagelist/arraw_l.png", "res/stagelist/arraw_l_press.png");
    // Anchored by its right edge, so the arrow grows outwards from the title whatever its
    // picture's width; the right arrow mirrors this.
    m_LeftArrow->setAnchorPoint({1.0f, 0.5f});
    m_LeftArrow->setPosition(-ArrowX, TitleY);
    m_LeftArrow->addClickEventListener([this](engine::Ref* sender) { prevArea(sender); });
    addChild(m_LeftArrow);

    m_RightArrow = Button::create("res/stagelist/arraw_r.png", "res/stagelist/arraw_r_press.png");
    m_RightArrow->setAnchorPoint({0.0f, 0.5f});
    m_RightArrow->setPosition(ArrowX, TitleY);
    m_RightArrow->addClickEventListener([this](engine::Ref* sender) { nextArea(sender); });
    addChild(m_RightArrow);

    const std::string font = "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/font_title.fnt";
    m_Title = engine::Label::createWithBMFont(font, "", engine::TextHAlignment::Center);
    m_Title->setPosition(0.0f, TitleY);
    addChild(m_Title);
    setTitle(m_AreaIndex);

    m_StageInfoList = StageInfoList::create();
    m_StageInfoList->setPosition(0.0f, 0.0f);
    addChild(m_StageInfoList);
    // Filled before the stage is looked at, because showArea returns without touching the column
    // when it finds no area.
    m_StageInfoList->setList(m_AreaIndex, m_Delegate);

    if (stage != nullptr) {
        showArea(stage);
    }
    return true;
}

void AreaPage::nextArea(engine::Ref* /*sender*/)
{
    slideTo(1);
}

void AreaPage::prevArea(engine::Ref* /*sender*/)
{
    slideTo(-1);
}

void AreaPage::slideTo(int direction)
{
    // Taps during a slide are dropped. A second slide would otherwise push out a column that is
    // still moving in.
    if (m_Switching) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    const int count = stages->getAreaCount();
    if (count <= 0) {
        return;
    }
    m_Switching = true;

    // The first area is always unlocked, so the search ends; the bound only
    // guards a catalogue where none is.
    int index = m_AreaIndex;
    for (int tries = 0; tries < count; ++tries) {
        // Wraps at both ends. C++ keeps the sign in a remainder, so with five areas a step left
        // from 0 gives -1; adding 5 and taking the remainder again gives 4.
        index = ((index + direction) % count + count) % count;
        const Area* area = stages->getAreaByIndex(index);
        if (area != nullptr && area->isUnlock) {
            break;
        }
    }
    // If no other area is unlocked, the search has gone full circle and this is the old index
    // again; the page then slides in a fresh column of the same area.
    m_AreaIndex = index;
    setTitle(index);

    const float width = engine::Director::getInstance()->getVisibleSize().width;
    // Both columns move by the same amount. For a step of +1 on a view 640 wide, the new one goes
    // from 640 to 0 and the old one from 0 to -640.
    const engine::Vec2 shift(-static_cast<float>(direction) * width, 0.0f);

    StageInfoList* incoming = StageInfoList::create();
    incoming->setPosition(static_cast<float>(direction) * width, 0.0f);
    incoming->setList(index, m_Delegate);
    addChild(incoming);
    incoming->runAction(engine::MoveBy::create(SlideDuration, shift));

    // The incoming column is the page's at once, so a speed change or a
    // refresh during the slide reaches the cards that stay.
    StageInfoList* outgoing = m_StageInfoList;
    m_StageInfoList = incoming;
    // The old column stays a child until its move is over. The flag is lowered in the same
    // callback, so the arrows work again only once the slide is done.
    outgoing->runAction(engine::Sequence::create({
        engine::MoveBy::create(SlideDuration, shift),
        engine::CallFunc::create([this, outgoing] {
            outgoing->removeFromParent();
            m_Switching = false;
        }),
    }));

    // Saved as the slide starts, so leaving the page halfway still keeps the new area.
    StatusManager::getInstance()->setLatestAreaIndex(index);
}

// Changes the column in place, without a slide. A stage found in no area leaves the page as it
// was.
void AreaPage::showArea(Stage* stage)
{
    const int index = StageManager::getInstance()->findAreaIndexByStage(stage);
    if (index < 0) {
        return;
    }
    m_AreaIndex = index;
    setTitle(index);
    m_StageInfoList->setList(index, m_Delegate);
}

void AreaPage::setTitle(int areaIndex)
{
    m_Title->setString(areaName(areaIndex));
    const float width = m_Title->getContentSize().width;
    // The width is read after the new text is set. With a room of 260, a title 325 wide is scaled
    // to 0.8, while one 200 wide goes back to 1, clearing any earlier shrink.
    m_Title->setScale(width > m_TitleRoom && m_TitleRoom > 0.0f ? m_TitleRoom / width : 1.0f);
}

void AreaPage::switchSpeedMode()
{
    m_StageInfoList->switchSpeedMode();
}

void AreaPage::refresh()
{
    m_StageInfoList->refresh();
}
