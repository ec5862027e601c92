/*
 * Builds a titled box with a picture button and a back button and turns their taps into page
 * state. m_CreditPageIndex says which picture is up; a tap on the second one either wraps to the
 * first or moves on to the ending scene, depending on StatusManager's end-played flag. Once that
 * scene change is under way, m_Leaving makes both handlers return at once.
 */
#include "CreditPage.h"

#include "CreditPageDelegate.h"
#include "EndLayer.h"

#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "UiBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/ui/Button.h"

namespace {

constexpr float FadeTime = 0.8f;

} // namespace

CreditPage* CreditPage::create(CreditPageDelegate* delegate)
{
    auto* page = new CreditPage();
    if (!page->initWithDelegate(delegate)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool CreditPage::initWithDelegate(CreditPageDelegate* delegate)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;

    m_Box = UiBuilder::addPageBox(this);
    const float w = m_Box->getContentSize().width;
    m_Title = UiBuilder::addPageTitle(m_Box, "credits");

    m_CreditButton = engine::ui::Button::create(FirstPicture, FirstPicture);
    m_CreditButton->setPosition(w / 2.0f, 541.0f);
    m_CreditButton->addClickEventListener([this](engine::Ref* sender) { creditClicked(sender); });
    m_Box->addChild(m_CreditButton);

    m_BackButton = UiBuilder::addPageButton(m_Box);
    m_BackButton->addClickEventListener([this](engine::Ref* sender) { goBack(sender); });

    Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::Credits));
    return true;
}

void CreditPage::showPicture(int index)
{
    // Any index but 0 selects the second picture. Picture and index change together here, so the
    // tap handlers can trust the index.
    const char* picture = index == 0 ? FirstPicture : SecondPicture;
    m_CreditButton->loadTextures(picture, picture, "");
    m_CreditPageIndex = index;
}

void CreditPage::creditClicked(engine::Ref* /*sender*/)
{
    if (m_Leaving) {
        return;
    }
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
    if (m_CreditPageIndex == 0) {
        showPicture(1);
        return;
    }
    StatusManager* status = StatusManager::getInstance();
    if (!status->isEndPlayed()) {
        showPicture(0);
        return;
    }
    // The ending reads the flag to know where to come back to.
    status->setBackToCredit(true);
    engine::Scene* ending = EndLayer::createScene();
    if (ending == nullptr) {
        // The flag was raised for an ending that did not come. Left set, it would make the next
        // ending take itself for a replay and skip recording itself as played.
        status->setBackToCredit(false);
        showPicture(0);
        return;
    }
    // Until the scene changes a second tap must not start another ending.
    m_Leaving = true;
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(FadeTime, ending));
}

void CreditPage::goBack(engine::Ref* /*sender*/)
{
    if (m_Leaving) {
        return;
    }
    engine::Audio::getInstance().playEffect("res/sound/se_cancel.mp3");
    if (m_CreditPageIndex == 1) {
        // Reset before the delegate is told, so that a later visit to this same page starts at the
        // first picture.
        showPicture(0);
    }
    if (m_Delegate != nullptr) {
        m_Delegate->goBackFromCredit();
    }
}
