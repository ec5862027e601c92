/*
 * Builds the settings page and switches between its box of rows and the two pages that open in its
 * place. A tap on a switch row goes through toggle, which moves the marker and stores the value,
 * and the handler then passes that value to the audio engine as a volume. The tips and credits
 * pages are made at first use, and from then on only their visibility changes. The box is hidden
 * while one of them shows, and every way back shows it again.
 */
#include "SettingPage.h"

#include "CreditPage.h"
#include "SettingPageDelegate.h"
#include "TipSelectPage.h"

#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/OnlineLink.h"
#include "UiBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* RowImage = "res/setting/box_settinglist.png";
constexpr const char* RowPressedImage = "res/setting/box_settinglist_press.png";

void playConfirm()
{
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
}

} // namespace

// The page comes back autoreleased, so the caller must add it to a parent or retain it before the
// pool is next drained. A failed init deletes it and gives null.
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

    m_SettingsBox = UiBuilder::addPageBox(this);
    m_Title = UiBuilder::addPageTitle(m_SettingsBox, "setting");

    // The marks and the marker are filled in through reference parameters, while the label is
    // fetched from the row by the name "label" that addSwitchRow gives it. Renaming it there would
    // leave a null label here.
    m_MusicRow = addSwitchRow(684.0f, "bgm", MusicKey, m_MusicOnMark, m_MusicOffMark, m_MusicMarker);
    m_MusicLabel = static_cast<engine::Label*>(m_MusicRow->getChildByName("label"));
    m_MusicRow->addClickEventListener([this](engine::Ref* sender) { music(sender); });
    m_SoundRow = addSwitchRow(549.0f, "sound_effect", SoundKey, m_SoundOnMark, m_SoundOffMark, m_SoundMarker);
    m_SoundLabel = static_cast<engine::Label*>(m_SoundRow->getChildByName("label"));
    m_SoundRow->addClickEventListener([this](engine::Ref* sender) { sound(sender); });

    m_TipsRow = UiBuilder::addPageRow(m_SettingsBox, 415.0f, "tips");
    m_TipsRow->addClickEventListener([this](engine::Ref* sender) { tip(sender); });
    m_CreditsRow = UiBuilder::addPageRow(m_SettingsBox, 281.0f, "credits");
    m_CreditsRow->addClickEventListener([this](engine::Ref* sender) { credit(sender); });

    // Decided once, while the page is built. The tap asks for the link again instead of capturing
    // it, so a link that has gone by then is simply skipped.
    if (OnlineLink::get() != nullptr) {
        // Online: the code that joins another device to this account.
        engine::ui::Button* link = UiBuilder::addPageRow(m_SettingsBox, 810.0f, "link_device");
        link->setScale(0.8f);
        link->addClickEventListener([](engine::Ref* /*sender*/) {
            playConfirm();
            if (OnlineLink* online = OnlineLink::get()) {
                online->showJoinCode();
            }
        });
    }

    m_OkButton = UiBuilder::addPageButton(m_SettingsBox);
    m_OkButton->addClickEventListener([this](engine::Ref* sender) { ok(sender); });

    // The flag is cleared as it is used, so the next settings page starts on its box. This stands
    // last because openCreditPage hides the box, which must exist by then.
    StatusManager* status = StatusManager::getInstance();
    if (status->isBackToCredit()) {
        // The ending was replayed from the credits: come back to them.
        status->setBackToCredit(false);
        // Called directly and not through credit(), so neither the confirm sound nor the click
        // event is triggered without a tap.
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

    engine::Label* label =
        engine::Label::createWithBMFont(UiBuilder::font("font_setting_menu"), UiBuilder::text(labelKey));
    // Anchored at its right edge, so a label of any length ends at x 219 and grows to the left,
    // away from the marks.
    label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(219.0f, 60.0f);
    label->setName("label");
    row->addChild(label);

    onMark = UiBuilder::fileSprite("res/setting/on.png");
    onMark->setPosition(288.0f, 62.0f);
    row->addChild(onMark);
    offMark = UiBuilder::fileSprite("res/setting/off.png");
    offMark->setPosition(378.0f, 62.0f);
    row->addChild(offMark);

    marker = UiBuilder::fileSprite("res/setting/icon_o.png");
    // A key that was never stored reads as 1, so both switches start on; any value but 0 counts as
    // on.
    const bool on = engine::UserDefault::getInstance().getFloatForKey(storeKey, 1.0f) != 0.0f;
    marker->setPosition(on ? onMark->getPosition() : offMark->getPosition());
    row->addChild(marker);
    return row;
}

// The marker's position is the switch's state. The exact comparison holds because the marker is
// only ever placed at a position copied from one of the marks; an animated or offset marker would
// break it. From on, at x 288, it moves to x 378, and 0 is stored and returned.
float SettingPage::toggle(engine::Sprite* onMark, engine::Sprite* offMark, engine::Sprite* marker, const char* storeKey)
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
    // The switch value serves directly as the volume: 1 is full, 0 is silent.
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
        // When the page can't be made, the box stays visible and the next tap tries again.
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

// Shared by the tap on the credits row and by the return from the ending. The box is hidden only
// once a credits page exists, so a failed creation leaves the settings usable.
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
    // The page doesn't close itself; removing or hiding it is left to the delegate.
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

// Only hides the chooser and leaves its inner state alone, unlike showRoot, which also takes it
// back to its own root.
void SettingPage::goBackFromTipSelect()
{
    if (m_TipSelectPage != nullptr) {
        m_TipSelectPage->setVisible(false);
    }
    m_SettingsBox->setVisible(true);
}

// Works from any state: pages not yet created are skipped, and the chooser is reset as well, so it
// opens at its root next time.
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

// False means the key was used up here. The chooser is asked first and may take a step back inside
// itself; only when it answers true is it closed, and the settings stay open even then.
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
