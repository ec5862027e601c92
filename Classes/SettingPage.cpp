#include "SettingPage.h"

#include "CreditPage.h"
#include "SettingPageDelegate.h"
#include "TipSelectPage.h"

#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/AnalyticsEvents.h"

#include "engine/audio/Audio.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* RowImage = "res/setting/box_settinglist.png";
constexpr const char* RowPressedImage = "res/setting/box_settinglist_press.png";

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

void playConfirm()
{
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
}

} // namespace

SettingPage* SettingPage::create(SettingPageDelegate* delegate)
{
    auto* page = new SettingPage();
    if (!page->initWithDelegate(delegate)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool SettingPage::initWithDelegate(SettingPageDelegate* delegate)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;

    m_SettingsBox = fileSprite("res/setting/box_setting.png");
    m_SettingsBox->setAnchorPoint({0.5f, 0.0f});
    m_SettingsBox->setPosition(0.0f, 10.0f);
    addChild(m_SettingsBox);
    const float w = m_SettingsBox->getContentSize().width;

    m_Title = engine::Label::createWithBMFont(font("font_title"), text("setting"));
    m_Title->setPosition(w / 2.0f, 927.0f);
    m_SettingsBox->addChild(m_Title);

    m_MusicRow = addSwitchRow(684.0f, "bgm", MusicKey, m_MusicOnMark, m_MusicOffMark, m_MusicMarker);
    m_MusicLabel = static_cast<engine::Label*>(m_MusicRow->getChildByName("label"));
    m_MusicRow->addClickEventListener([this](engine::Ref* sender) { music(sender); });
    m_SoundRow = addSwitchRow(549.0f, "sound_effect", SoundKey, m_SoundOnMark, m_SoundOffMark, m_SoundMarker);
    m_SoundLabel = static_cast<engine::Label*>(m_SoundRow->getChildByName("label"));
    m_SoundRow->addClickEventListener([this](engine::Ref* sender) { sound(sender); });

    m_TipsRow = addEntryRow(415.0f, "tips");
    m_TipsRow->addClickEventListener([this](engine::Ref* sender) { tip(sender); });
    m_CreditsRow = addEntryRow(281.0f, "credits");
    m_CreditsRow->addClickEventListener([this](engine::Ref* sender) { credit(sender); });

    m_OkButton = engine::ui::Button::create("res/setting/btn_small.png", "res/setting/btn_small_press.png");
    m_OkButton->setPosition(w / 2.0f, 133.0f);
    m_OkButton->addClickEventListener([this](engine::Ref* sender) { ok(sender); });
    m_SettingsBox->addChild(m_OkButton);

    StatusManager* status = StatusManager::getInstance();
    if (status->isBackToCredit()) {
        // The ending was replayed from the credits: come back to them.
        status->setBackToCredit(false);
        openCreditPage();
    }
    return true;
}

engine::ui::Button* SettingPage::addSwitchRow(float y, const std::string& labelKey, const char* storeKey,
                                              engine::Sprite*& onMark, engine::Sprite*& offMark,
                                              engine::Sprite*& marker)
{
    engine::ui::Button* row = engine::ui::Button::create(RowImage, RowPressedImage);
    row->setPosition(m_SettingsBox->getContentSize().width / 2.0f, y);
    m_SettingsBox->addChild(row);

    engine::Label* label = engine::Label::createWithBMFont(font("font_setting_menu"), text(labelKey));
    label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(219.0f, 60.0f);
    label->setName("label");
    row->addChild(label);

    onMark = fileSprite("res/setting/on.png");
    onMark->setPosition(288.0f, 62.0f);
    row->addChild(onMark);
    offMark = fileSprite("res/setting/off.png");
    offMark->setPosition(378.0f, 62.0f);
    row->addChild(offMark);

    marker = fileSprite("res/setting/icon_o.png");
    const bool on = engine::UserDefault::getInstance().getFloatForKey(storeKey, 1.0f) != 0.0f;
    marker->setPosition(on ? onMark->getPosition() : offMark->getPosition());
    row->addChild(marker);
    return row;
}

engine::ui::Button* SettingPage::addEntryRow(float y, const std::string& titleKey)
{
    engine::ui::Button* row = engine::ui::Button::create(RowImage, RowPressedImage);
    row->setTitleFontName(font("font_setting_menu"));
    row->setTitleText(text(titleKey));
    row->setPosition(m_SettingsBox->getContentSize().width / 2.0f, y);
    m_SettingsBox->addChild(row);
    return row;
}

float SettingPage::toggle(engine::Sprite* onMark, engine::Sprite* offMark, engine::Sprite* marker,
                          const char* storeKey)
{
    const bool wasOn = marker->getPosition() == onMark->getPosition();
    const float value = wasOn ? 0.0f : 1.0f;
    marker->setPosition(wasOn ? offMark->getPosition() : onMark->getPosition());
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setFloatForKey(storeKey, value);
    store.flush();
    return value;
}

void SettingPage::music(engine::Ref* /*sender*/)
{
    playConfirm();
    const float volume = toggle(m_MusicOnMark, m_MusicOffMark, m_MusicMarker, MusicKey);
    engine::Audio::getInstance().setBackgroundMusicVolume(volume);
}

void SettingPage::sound(engine::Ref* /*sender*/)
{
    const float volume = toggle(m_SoundOnMark, m_SoundOffMark, m_SoundMarker, SoundKey);
    engine::Audio::getInstance().setEffectsVolume(volume);
    // After the change, so that it is heard at the new volume.
    playConfirm();
}

void SettingPage::tip(engine::Ref* /*sender*/)
{
    playConfirm();
    if (m_TipSelectPage == nullptr) {
        m_TipSelectPage = TipSelectPage::create(this);
        if (m_TipSelectPage == nullptr) {
            return;
        }
        addChild(m_TipSelectPage);
    }
    m_TipSelectPage->setVisible(true);
    m_SettingsBox->setVisible(false);
}

void SettingPage::credit(engine::Ref* /*sender*/)
{
    playConfirm();
    openCreditPage();
    AnalyticsEvents::creditButtonClick();
}

void SettingPage::openCreditPage()
{
    if (m_CreditPage == nullptr) {
        m_CreditPage = CreditPage::create(this);
        if (m_CreditPage == nullptr) {
            return;
        }
        addChild(m_CreditPage);
    }
    m_CreditPage->setVisible(true);
    m_SettingsBox->setVisible(false);
}

void SettingPage::ok(engine::Ref* /*sender*/)
{
    engine::Audio::getInstance().playEffect("res/sound/se_cancel.mp3");
    if (m_Delegate != nullptr) {
        m_Delegate->settingOk();
    }
}

void SettingPage::goBackFromCredit()
{
    if (m_CreditPage != nullptr) {
        m_CreditPage->setVisible(false);
    }
    m_SettingsBox->setVisible(true);
}

void SettingPage::goBackFromTipSelect()
{
    if (m_TipSelectPage != nullptr) {
        m_TipSelectPage->setVisible(false);
    }
    m_SettingsBox->setVisible(true);
}

void SettingPage::showRoot()
{
    if (m_CreditPage != nullptr) {
        m_CreditPage->setVisible(false);
    }
    if (m_TipSelectPage != nullptr) {
        m_TipSelectPage->setVisible(false);
        m_TipSelectPage->showRoot();
    }
    m_SettingsBox->setVisible(true);
}

bool SettingPage::keyBackPressed()
{
    if (m_CreditPage != nullptr && m_CreditPage->isVisible()) {
        goBackFromCredit();
        return false;
    }
    if (m_TipSelectPage != nullptr && m_TipSelectPage->isVisible()) {
        if (m_TipSelectPage->keyBackPressed()) {
            goBackFromTipSelect();
        }
        return false;
    }
    return true;
}
