/*
 * Builds the victory overlay in its three forms. Each create function allocates a layer and runs
 * the matching init, then returns it autoreleased, or deletes it and returns null if the init
 * fails. Every init first calls initOverlay for the dark backdrop and title, then records its form
 * and adds its own children. The pointers kept for the getters refer to those children.
 */
#include "VictoryLayer.h"

#include "CoinInfo.h"
#include "Manager/StatusManager.h"
#include "UiBuilder.h"

#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"

#include <cstdio>

namespace {

constexpr float CountUpSeconds = 2.0f;
// The rows of a normal victory, star i + 1 each: clearing, no heart lost,
// a full combo. Captions are lit or dark.
struct Row {
    const char* captionOn;
    const char* captionOff;
};
constexpr Row Rows[] = {
    {"img_clear_on.png", "img_clear.png"},
    {"img_nodamge_on.png", "img_nodamge.png"},
    {"img_fullcombo_on.png", "img_fullcombo.png"},
};

float visibleWidth()
{
    return engine::Director::getInstance()->getVisibleSize().width;
}

} // namespace

VictoryLayer* VictoryLayer::createNormalVictory(int stars, int coin)
{
    auto* layer = new VictoryLayer();
    if (!layer->initNormalVictory(stars, coin)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

VictoryLayer* VictoryLayer::createAdVictory()
{
    auto* layer = new VictoryLayer();
    if (!layer->initAdVictory()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

VictoryLayer* VictoryLayer::createUnlimitVictory(int ms)
{
    auto* layer = new VictoryLayer();
    if (!layer->initUnlimitVictory(ms)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string VictoryLayer::formatTime(int ms)
{
    // Division and remainder keep the sign in C++, so a negative time would otherwise print minus
    // signs inside the fields.
    if (ms < 0) {
        ms = 0;
    }
    char text[32];
    // For example, 83456 ms gives 1 minute, 83 % 60 = 23 seconds and 456 ms: "01:23.456". The
    // largest int gives "35791:23.647", well within the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d.%03d", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

bool VictoryLayer::initOverlay(float titleY)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (!initWithColor({0, 0, 0, 204}, size.width, size.height)) {
        return false;
    }
    setCachesBackdrop(true);
    m_Title = engine::Sprite::create("res/victory/victory.png");
    // A missing picture leaves an empty sprite as the title, so the overlay still opens.
    if (m_Title == nullptr) {
        m_Title = engine::Sprite::create();
    }
    m_Title->setPosition(size.width / 2.0f, titleY);
    addChild(m_Title);
    return true;
}

bool VictoryLayer::initNormalVictory(int stars, int coin)
{
    if (!initOverlay(904.0f)) {
        return false;
    }
    m_Form = Form::Normal;
    const float w = visibleWidth();
    // Slow speed rates a clear only: one row, its star in the middle column.
    const bool slow = StatusManager::getInstance()->getSpeedMode() == SpeedSlow;
    const int rows = slow ? 1 : 3;
    for (int i = 0; i < rows; ++i) {
        // Rows light from the top by count alone: 2 stars light rows 0 and 1, and 0 or less lights
        // none.
        const bool lit = i < stars;
        engine::Sprite* star = UiBuilder::frameSprite(lit ? "img_bigstar_on.png" : "img_bigstar_off.png");
        // Columns 0 to 2 lie at x 210, 319 and 428; the single slow-speed star takes column 1, so
        // 319.
        const int column = slow ? i + 1 : i;
        star->setPosition(static_cast<float>(column * 109 + 210), 729.0f);
        addChild(star);
        m_Stars.push_back(star);

        engine::Sprite* caption = UiBuilder::frameSprite(lit ? Rows[i].captionOn : Rows[i].captionOff);
        // Captions step down 60 per row, to y 632, 572 and 512, staying above the line at 465.
        caption->setPosition(w / 2.0f, static_cast<float>(632 - i * 60));
        addChild(caption);
        m_Captions.push_back(caption);
    }

    engine::Sprite* line = UiBuilder::frameSprite("line.png");
    line->setPosition(w / 2.0f, 465.0f);
    addChild(line);

    m_CoinInfo = CoinInfo::create();
    // Without the coin display the victory still succeeds, and getCoinInfo returns null.
    if (m_CoinInfo != nullptr) {
        m_CoinInfo->setAnchorPoint({0.5f, 0.5f});
        m_CoinInfo->setPosition(w / 2.0f, 404.0f);
        m_CoinInfo->refresh(coin);
        m_CoinInfo->runCoinNumAnim(CountUpSeconds);
        addChild(m_CoinInfo);
    }
    return true;
}

bool VictoryLayer::initAdVictory()
{
    if (!initOverlay(856.0f)) {
        return false;
    }
    m_Form = Form::AdOut;
    engine::Sprite* notice = UiBuilder::frameSprite("img_win_remove_ad.png");
    notice->setPosition(322.0f, 588.0f);
    addChild(notice);
    return true;
}

bool VictoryLayer::initUnlimitVictory(int ms)
{
    if (!initOverlay(856.0f)) {
        return false;
    }
    m_Form = Form::Unlimit;
    engine::Sprite* timer = UiBuilder::frameSprite("icon_timer.png");
    // Timer and time label are both anchored at their bottom edge at y 585, so they share a
    // baseline whatever their heights.
    timer->setAnchorPoint({0.5f, 0.0f});
    timer->setPosition(210.0f, 585.0f);
    addChild(timer);

    m_TimeLabel =
        engine::Label::createWithBMFont("res/font/font_ingame.fnt", formatTime(ms), engine::TextHAlignment::Left);
    if (m_TimeLabel != nullptr) {
        // Anchored at its left edge, so a longer time grows to the right, away from the timer
        // icon.
        m_TimeLabel->setAnchorPoint({0.0f, 0.0f});
        m_TimeLabel->setPosition(258.0f, 585.0f);
        addChild(m_TimeLabel);
    }
    return true;
}
