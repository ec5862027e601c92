#include "CoinInfo.h"

#include "Manager/StatusManager.h"

#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"

#include <string>

CoinInfo* CoinInfo::create()
{
    auto* info = new CoinInfo();
    if (!info->init()) {
        delete info;
        return nullptr;
    }
    info->autorelease();
    return info;
}

bool CoinInfo::init()
{
    if (!Node::init()) {
        return false;
    }
    m_CoinIcon = engine::Sprite::create("res/stagelist/coin_large.png");
    if (m_CoinIcon == nullptr) {
        // The texture cache has logged the path; the number still shows.
        m_CoinIcon = engine::Sprite::create();
    }
    m_CoinIcon->setAnchorPoint({0.0f, 0.5f});
    m_CoinIcon->setPosition(0.0f, 0.0f);
    addChild(m_CoinIcon);

    m_Coin = StatusManager::getInstance()->getCoin();
    m_CoinNum = engine::LabelAtlas::create(std::to_string(m_Coin), "res/stagelist/coin_num.png", 29, 40, '0');
    if (m_CoinNum == nullptr) {
        return false;
    }
    m_CoinNum->setAnchorPoint({0.0f, 0.5f});
    m_CoinNum->setPosition(m_CoinIcon->getContentSize().width, 1.0f);
    addChild(m_CoinNum);
    updateContentSize();
    return true;
}

void CoinInfo::updateContentSize()
{
    setContentSize({m_CoinNum->getPositionX() + m_CoinNum->getContentSize().width, 0.0f});
}

void CoinInfo::refresh(const int& coin)
{
    // A new count ends a running count-up, so the number is back in its
    // resting place before the size is measured.
    if (m_Counting) {
        finishCount();
    }
    m_Coin = coin;
    m_CoinNum->setString(std::to_string(m_Coin));
    updateContentSize();
}

void CoinInfo::runCoinNumAnim(float duration)
{
    if (m_Counting) {
        finishCount();
    }
    m_AnimDuration = duration;
    m_AnimTime = 0.0;
    m_CoinNum->setAnchorPoint({1.0f, 0.5f});
    m_CoinNum->setPositionX(m_CoinNum->getPositionX() + m_CoinNum->getContentSize().width);
    m_CoinNum->setString("0");
    m_Counting = true;
    scheduleUpdate();
}

void CoinInfo::update(float dt)
{
    if (!m_Counting) {
        return;
    }
    m_AnimTime += dt;
    if (!(m_AnimTime < m_AnimDuration)) {
        finishCount();
        return;
    }
    const int shown = static_cast<int>(static_cast<float>(m_Coin) * static_cast<float>(m_AnimTime) / m_AnimDuration);
    m_CoinNum->setString(std::to_string(shown));
}

void CoinInfo::finishCount()
{
    // The last value is the count itself: in single precision coin x t / d
    // can fall one short of it.
    m_AnimTime = m_AnimDuration;
    m_Counting = false;
    unscheduleUpdate();
    m_CoinNum->setAnchorPoint({0.0f, 0.5f});
    m_CoinNum->setPosition(m_CoinIcon->getContentSize().width, 1.0f);
    m_CoinNum->setString(std::to_string(m_Coin));
}
