#include "CreditPage.h"

#include "CreditPageDelegate.h"
#include "EndLayer.h"

#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/Native.h"

#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr float FadeTime = 0.8f;

engine::Sprite* fileSprite(const std::string& path)
{
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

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

    m_Box = fileSprite("res/setting/box_setting.png");
    m_Box->setAnchorPoint({0.5f, 0.0f});
    m_Box->setPosition(0.0f, 10.0f);
    addChild(m_Box);
    const float w = m_Box->getContentSize().width;

    const std::string titleFont = "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/font_title.fnt";
    m_Title = engine::Label::createWithBMFont(titleFont, StringManager::getInstance()->getString("credits"));
    m_Title->setPosition(w / 2.0f, 927.0f);
    m_Box->addChild(m_Title);

    m_CreditButton = engine::ui::Button::create(FirstPicture, FirstPicture);
    m_CreditButton->setPosition(w / 2.0f, 541.0f);
    m_CreditButton->addClickEventListener([this](engine::Ref* sender) { creditClicked(sender); });
    m_Box->addChild(m_CreditButton);

    m_BackButton = engine::ui::Button::create("res/setting/btn_small.png", "res/setting/btn_small_press.png");
    m_BackButton->setPosition(w / 2.0f, 133.0f);
    m_BackButton->addClickEventListener([this](engine::Ref* sender) { goBack(sender); });
    m_Box->addChild(m_BackButton);

    Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::Credits));
    return true;
}

void CreditPage::showPicture(int index)
{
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
        showPicture(0);
    }
    if (m_Delegate != nullptr) {
        m_Delegate->goBackFromCredit();
    }
}
