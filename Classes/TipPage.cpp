/*
 * Shows a list of tips one at a time and pages through them by index. Setting a list resets the
 * index and the buttons' visibility, paging moves the index, and both end in a refresh that writes
 * the current tip into the title, picture and text and shrinks what is too long. The widgets are
 * built once with placeholder content, so a list has to be set before real tips show. Picture taps
 * and the closing of the page are passed to SecretManager along the way.
 */
#include "TipPage.h"

#include "TipPageDelegate.h"

#include "Manager/SecretManager.h"
#include "UiBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/base/RefPtr.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

constexpr float TitleY = UiBuilder::PageTitleY;
// From the box's centre to the inner edge of each arrow, so the gap between the arrows is 330
// whatever the width of their pictures.
constexpr float ArrowOffset = 165.0f;
// The title keeps this far from each arrow.
constexpr float TitleMargin = 14.0f;
constexpr float PictureTop = 838.0f;
constexpr float TextBoxY = 541.0f;
// Measured in the text box, not the page box: the text hangs from this height and grows downwards.
constexpr float TextTop = 245.0f;
constexpr float TextWidth = 443.0f;
constexpr float TextLineSpacing = 12.0f;
constexpr float ButtonY = UiBuilder::PageButtonY;

} // namespace

TipPage* TipPage::create(TipPageDelegate* delegate, bool inGame)
{
    auto* page = new TipPage();
    if (!page->initWithDelegate(delegate, inGame)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool TipPage::initWithDelegate(TipPageDelegate* delegate, bool inGame)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;
    m_InGame = inGame;

    m_Box = UiBuilder::addPageBox(this);
    const float w = m_Box->getContentSize().width;
    m_Title = UiBuilder::addPageTitle(m_Box, "base_control");

    if (inGame) {
        // Sits at the foot button's height, so setTipData and nextTip show only one of the two at
        // a time in this layout.
        m_NextButton = engine::ui::Button::create("res/tip/btn_next.png", "res/tip/btn_next_press.png");
        m_NextButton->setPosition(w / 2.0f, ButtonY);
    } else {
        m_PrevButton = engine::ui::Button::create("res/stagelist/arraw_l.png", "res/stagelist/arraw_l_press.png");
        m_PrevButton->setAnchorPoint({1.0f, 0.5f});
        m_PrevButton->setPosition(w / 2.0f - ArrowOffset, TitleY);
        m_PrevButton->addClickEventListener([this](engine::Ref* sender) { prevTip(sender); });
        m_Box->addChild(m_PrevButton);

        m_NextButton = engine::ui::Button::create("res/stagelist/arraw_r.png", "res/stagelist/arraw_r_press.png");
        m_NextButton->setAnchorPoint({0.0f, 0.5f});
        m_NextButton->setPosition(w / 2.0f + ArrowOffset, TitleY);
    }
    m_NextButton->addClickEventListener([this](engine::Ref* sender) { nextTip(sender); });
    m_Box->addChild(m_NextButton);

    m_TextBox = UiBuilder::fileSprite("res/setting/box_info.png");
    m_TextBox->setPosition(w / 2.0f, TextBoxY);
    m_Box->addChild(m_TextBox);

    // The same picture serves both states, so a press does not swap it.
    m_TipImage = engine::ui::Button::create("res/tip/tips_base_1.png", "res/tip/tips_base_1.png");
    m_TipImage->setAnchorPoint({0.5f, 1.0f});
    m_TipImage->setPosition(w / 2.0f, PictureTop);
    m_TipImage->addClickEventListener([this](engine::Ref* sender) { tipImageClicked(sender); });
    m_Box->addChild(m_TipImage);

    m_Text = engine::Label::createWithBMFont(UiBuilder::font("font_tips"), UiBuilder::text("tips_base_1"),
                                             engine::TextHAlignment::Center);
    m_Text->setAnchorPoint({0.5f, 1.0f});
    m_Text->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    m_Text->setWidth(TextWidth);
    m_Text->setLineSpacing(TextLineSpacing);
    m_Text->setPosition(m_TextBox->getContentSize().width / 2.0f, TextTop);
    m_TextBox->addChild(m_Text);
    fitText();

    m_BackButton = UiBuilder::addPageButton(m_Box);
    m_BackButton->addClickEventListener([this](engine::Ref* sender) { goBack(sender); });

    // Begins the tap sequence that tipImageClicked feeds and goBack has checked.
    SecretManager::getInstance()->start();
    return true;
}

// With one tip or none there is nothing to page, so the paging buttons hide and the back button
// shows in either layout. An empty list also makes refresh return early, leaving the previous
// title, picture and text on screen.
void TipPage::setTipData(const std::vector<TipData>& tips)
{
    m_Tips = tips;
    m_CurrentIndex = 0;
    // A page can be given a longer list after a single tip: what was hidden comes back.
    const bool several = m_Tips.size() > 1;
    if (m_PrevButton != nullptr) {
        m_PrevButton->setVisible(several);
    }
    m_NextButton->setVisible(several);
    // Only the in-play page makes the player page through to the end before closing.
    m_BackButton->setVisible(!m_InGame || !several);
    refresh();
}

void TipPage::setTipData(const TipData& tip)
{
    setTipData(std::vector<TipData>{tip});
}

void TipPage::prevTip(engine::Ref* /*sender*/)
{
    if (m_Tips.empty()) {
        return;
    }
    // Wraps backwards: with 3 tips, index 0 goes to 2.
    m_CurrentIndex = m_CurrentIndex > 0 ? m_CurrentIndex - 1 : static_cast<int>(m_Tips.size()) - 1;
    refresh();
}

void TipPage::nextTip(engine::Ref* /*sender*/)
{
    if (m_Tips.empty()) {
        return;
    }
    const int last = static_cast<int>(m_Tips.size()) - 1;
    m_CurrentIndex = m_CurrentIndex < last ? m_CurrentIndex + 1 : 0;
    // With 3 tips in play, the second press reaches index 2 and swaps the buttons, so the player
    // cannot wrap round from there. The settings layout skips this and goes from 2 back to 0.
    if (m_InGame && m_CurrentIndex == last) {
        m_NextButton->setVisible(false);
        m_BackButton->setVisible(true);
    }
    refresh();
}

void TipPage::goBack(engine::Ref* /*sender*/)
{
    engine::Audio::getInstance().playEffect("res/sound/se_cancel.mp3");
    // The delegate may remove this page from the scene.
    engine::RefPtr<TipPage> keepAlive(this);
    if (m_Delegate != nullptr) {
        m_Delegate->goBackFromTip();
    }
    SecretManager::getInstance()->decode();
}

void TipPage::tipImageClicked(engine::Ref* /*sender*/)
{
    // The index of the tip on show tells which picture was tapped.
    SecretManager::getInstance()->click(m_CurrentIndex);
}

void TipPage::refresh()
{
    // Also covers the empty list, where index 0 is already out of range.
    if (m_CurrentIndex < 0 || m_CurrentIndex >= static_cast<int>(m_Tips.size())) {
        return;
    }
    const TipData& tip = m_Tips[static_cast<size_t>(m_CurrentIndex)];
    m_Title->setString(tip.title);
    fitTitle();
    m_TipImage->loadTextures(tip.picture, tip.picture, "");
    m_Text->setString(tip.text);
    fitText();
}

void TipPage::fitText()
{
    // Keep as much room below the text as the text box leaves above it.
    const float room = TextTop - std::max(0.0f, m_TextBox->getContentSize().height - TextTop);
    const float height = m_Text->getContentSize().height;
    // For example, a box 265 high leaves 20 above the text, so the room is 245 - 20 = 225; a text
    // 300 high is scaled to 0.75. Shorter texts stay at full size, and a room of zero or less is
    // never used as a scale.
    m_Text->setScale(room > 0.0f && height > room ? room / height : 1.0f);
}

void TipPage::fitTitle()
{
    // Long titles ("モンスター情報20") shrink to the room between the arrows, on either page.
    m_Title->setScale(1.0f);
    // 2 * (165 - 14) = 302, centred between the arrows; a title 400 wide is scaled to 0.755.
    const float room = 2.0f * (ArrowOffset - TitleMargin);
    const float width = m_Title->getContentSize().width;
    m_Title->setScale(width > room ? room / width : 1.0f);
}
