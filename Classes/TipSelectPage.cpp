/*
 * Switches between a box with two rows and one tip page that is built once, hidden, and reused for
 * both lists. A row's click runs openTips, which fills the page and swaps it in for the box. The
 * way back is goBackFromTip, called by the page's own back button or through showRoot when the
 * owner closes it. Leaving the chooser itself goes through ok to the delegate, or through a true
 * result of keyBackPressed.
 */
#include "TipSelectPage.h"

#include "TipPage.h"
#include "TipSelectPageDelegate.h"

#include "Manager/SecretManager.h"
#include "Manager/TipManager.h"
#include "Platform/AnalyticsEvents.h"
#include "UiBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr float ControlRowY = 819.0f;
constexpr float MonsterRowY = 684.0f;

} // namespace

TipSelectPage* TipSelectPage::create(TipSelectPageDelegate* delegate)
{
    auto* page = new TipSelectPage();
    if (!page->initWithDelegate(delegate)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool TipSelectPage::initWithDelegate(TipSelectPageDelegate* delegate)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;

    m_Box = UiBuilder::addPageBox(this);
    m_Title = UiBuilder::addPageTitle(m_Box, "tips");

    m_ControlTipsRow = UiBuilder::addPageRow(m_Box, ControlRowY, "base_control");
    m_ControlTipsRow->addClickEventListener([this](engine::Ref* sender) { openControlTip(sender); });
    m_MonsterTipsRow = UiBuilder::addPageRow(m_Box, MonsterRowY, "monster_info");
    m_MonsterTipsRow->addClickEventListener([this](engine::Ref* sender) { openMonsterTip(sender); });

    m_BackButton = UiBuilder::addPageButton(m_Box);
    m_BackButton->addClickEventListener([this](engine::Ref* sender) { ok(sender); });

    // The chooser is the page's delegate, so closing the page returns to the rows and not to the
    // settings. False picks the layout with two arrows.
    m_TipPage = TipPage::create(this, false);
    // On failure create deletes this half-built chooser.
    if (m_TipPage == nullptr) {
        return false;
    }
    m_TipPage->setVisible(false);
    addChild(m_TipPage);
    return true;
}

void TipSelectPage::openControlTip(engine::Ref* /*sender*/)
{
    openTips(TipManager::ControlTip);
    AnalyticsEvents::controlTipButtonClick();
}

void TipSelectPage::openMonsterTip(engine::Ref* /*sender*/)
{
    openTips(TipManager::MonsterTip);
    AnalyticsEvents::monsterTipButtonClick();
}

void TipSelectPage::openTips(int type)
{
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
    m_Box->setVisible(false);
    // Filled before it is shown, so the list of the last visit does not appear; this also rewinds
    // to the first tip.
    m_TipPage->setTipData(TipManager::getInstance()->getTipData(type));
    m_TipPage->setVisible(true);
}

void TipSelectPage::ok(engine::Ref* /*sender*/)
{
    engine::Audio::getInstance().playEffect("res/sound/se_cancel.mp3");
    if (m_Delegate != nullptr) {
        m_Delegate->goBackFromTipSelect();
    }
}

// Only swaps what is visible. The page stays a child, ready for the next openTips.
void TipSelectPage::goBackFromTip()
{
    m_Box->setVisible(true);
    m_TipPage->setVisible(false);
}

void TipSelectPage::showRoot()
{
    // Has to be tested before goBackFromTip hides the page, or the restart would never happen.
    if (m_TipPage->isVisible()) {
        // Left without its back button: the taps of this visit count for nothing.
        SecretManager::getInstance()->start();
    }
    goBackFromTip();
}

bool TipSelectPage::keyBackPressed()
{
    // True leaves the step to the caller; false means it was used up here by closing the tip page.
    if (!m_TipPage->isVisible()) {
        return true;
    }
    showRoot();
    return false;
}
