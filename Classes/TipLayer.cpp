/*
 * Lays a dimmed, touch-claiming overlay over the screen with one in-play tip page on it. Creation
 * builds the page first, then looks up the stage's tips and hands them over, and the page does the
 * paging itself.
 */
#include "TipLayer.h"

#include "TipPage.h"

#include "Manager/TipManager.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

namespace {

// Out of 255, so 204 / 255 = 0.8 black.
constexpr uint8_t DimOpacity = 204;

} // namespace

TipLayer* TipLayer::create(TipPageDelegate* delegate, int stageSn)
{
    auto* layer = new TipLayer();
    if (!layer->initWithStage(delegate, stageSn)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TipLayer::initWithStage(TipPageDelegate* delegate, int stageSn)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    if (!initWithColor({0, 0, 0, DimOpacity}, size.width, size.height)) {
        return false;
    }
    setCachesBackdrop(true);

    m_TipPage = TipPage::create(delegate, true);
    if (m_TipPage == nullptr) {
        return false;
    }
    m_TipPage->setPosition(size.width / 2.0f, 0.0f);
    m_TipPage->setTipData(TipManager::getInstance()->getTipDataByStageSn(stageSn));
    addChild(m_TipPage);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further to listeners
    // behind the overlay.
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
