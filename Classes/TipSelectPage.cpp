#include "TipSelectPage.h"

#include "TipPage.h"
#include "TipSelectPageDelegate.h"

#include "Manager/SecretManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Manager/TipManager.h"
#include "Platform/AnalyticsEvents.h"

#include "engine/audio/Audio.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr float TitleY = 927.0f;
constexpr float ControlRowY = 819.0f;
constexpr float MonsterRowY = 684.0f;
constexpr float ButtonY = 133.0f;

std::string font(const char* name)
{
    return "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/" + name + ".fnt";
}

std::string text(const std::string& key)
{
    return StringManager::getInstance()->getString(key);
}

// A missing picture leaves an empty sprite rather than no node.
engine::Sprite* fileSprite(const std::string& path)
{
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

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

    m_Box = fileSprite("res/setting/box_setting.png");
    m_Box->setAnchorPoint({0.5f, 0.0f});
    m_Box->setPosition(0.0f, 10.0f);
    addChild(m_Box);
    const float w = m_Box->getContentSize().width;

    m_Title = engine::Label::createWithBMFont(font("font_title"), text("tips"));
    m_Title->setPosition(w / 2.0f, TitleY);
    m_Box->addChild(m_Title);

    m_ControlTipsRow = addRow(ControlRowY, "base_control");
    m_ControlTipsRow->addClickEventListener([this](engine::Ref* sender) { openControlTip(sender); });
    m_MonsterTipsRow = addRow(MonsterRowY, "monster_info");
    m_MonsterTipsRow->addClickEventListener([this](engine::Ref* sender) { openMonsterTip(sender); });

    m_BackButton = engine::ui::Button::create("res/setting/btn_small.png", "res/setting/btn_small_press.png");
    m_BackButton->setPosition(w / 2.0f, ButtonY);
    m_BackButton->addClickEventListener([this](engine::Ref* sender) { ok(sender); });
    m_Box->addChild(m_BackButton);

    m_TipPage = TipPage::create(this, false);
    if (m_TipPage == nullptr) {
        return false;
    }
    m_TipPage->setVisible(false);
    addChild(m_TipPage);
    return true;
}

engine::ui::Button* TipSelectPage::addRow(float y, const char* titleKey)
{
    engine::ui::Button* row =
        engine::ui::Button::create("res/setting/box_settinglist.png", "res/setting/box_settinglist_press.png");
    row->setTitleFontName(font("font_setting_menu"));
    row->setTitleText(text(titleKey));
    row->setPosition(m_Box->getContentSize().width / 2.0f, y);
    m_Box->addChild(row);
    return row;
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

void TipSelectPage::goBackFromTip()
{
    m_Box->setVisible(true);
    m_TipPage->setVisible(false);
}

void TipSelectPage::showRoot()
{
    if (m_TipPage->isVisible()) {
        // Left without its back button: the taps of this visit count for nothing.
        SecretManager::getInstance()->start();
    }
    goBackFromTip();
}

bool TipSelectPage::keyBackPressed()
{
    if (!m_TipPage->isVisible()) {
        return true;
    }
    showRoot();
    return false;
}
