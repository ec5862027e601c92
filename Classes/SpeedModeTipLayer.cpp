/*
 * Shows a full-screen notice whose single button reports one press to a delegate. initWithDelegate
 * reads the current speed, the language and the bag's flag once and picks the pictures from them,
 * so later changes do not show. switchSpeedMode changes no speed itself: it passes the first press
 * on and leaves the rest to the delegate.
 */
#include "SpeedModeTipLayer.h"

#include "SpeedModeTipDelegate.h"

#include "Manager/StatusManager.h"
#include "Util/Bag.h"

#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <cstdio>
#include <string>

namespace {

// 204 of 255 is 80 % opacity.
constexpr uint8_t DimOpacity = 204;
// Measured from the right and top edges, so the button follows the visible size: at 640 by 1136 it
// is placed at 405, 1074.
constexpr float ButtonRightInset = 235.0f;
constexpr float ButtonTopInset = 62.0f;
constexpr engine::Vec2 ArrowPosition{333.0f, 990.0f};
constexpr float AnnouncementY = 893.0f;

// Any mode besides the two named ones falls back to btn_speed1.
const char* speedButtonName(SpeedMode mode)
{
    switch (mode) {
    case Speed2x:
        return "btn_speed2";
    case SpeedSlow:
        return "btn_speed0";
    default:
        return "btn_speed1";
    }
}

// The pattern must hold exactly one %s, filled by text. Results are cut at 127 characters.
std::string format(const char* pattern, const char* text)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, text);
    return buffer;
}

// A missing picture leaves an empty sprite rather than no node.
engine::Sprite* fileSprite(const std::string& path)
{
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

} // namespace

SpeedModeTipLayer* SpeedModeTipLayer::create(SpeedModeTipDelegate* delegate)
{
    auto* layer = new SpeedModeTipLayer();
    if (!layer->initWithDelegate(delegate)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SpeedModeTipLayer::initWithDelegate(SpeedModeTipDelegate* delegate)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    if (!initWithColor({0, 0, 0, DimOpacity}, size.width, size.height)) {
        return false;
    }
    m_Delegate = delegate;
    StatusManager* status = StatusManager::getInstance();

    const char* name = speedButtonName(status->getSpeedMode());
    // For Speed2x the two names become btn_speed2.png and btn_speed2_press.png.
    m_SpeedButton = engine::ui::Button::create(format("%s.png", name), format("%s_press.png", name), "",
                                               engine::ui::TextureResType::Plist);
    m_SpeedButton->setPosition(size.width - ButtonRightInset, size.height - ButtonTopInset);
    m_SpeedButton->addClickEventListener([this](engine::Ref* sender) { switchSpeedMode(sender); });
    addChild(m_SpeedButton);

    m_Arrow = fileSprite("res/stagelist/point_arrow.png");
    m_Arrow->setPosition(ArrowPosition);
    // Above the announcement: the announcement's top edge reaches the arrow's place.
    addChild(m_Arrow, 1);
    // The two moves cancel out, so the arrow swings from 333, 990 to 360, 1017 and back every 0.4
    // seconds without drifting.
    m_Arrow->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveBy::create(ArrowStepTime, {ArrowStep, ArrowStep}),
                                  engine::MoveBy::create(ArrowStepTime, {-ArrowStep, -ArrowStep})})));

    // A peek: the stage list takes the notice when the button is pressed.
    m_SlowModeTip = Bag::getInstance()->checkBool("show_slow_mode_tip");
    const char* picture =
        m_SlowModeTip ? "res/stagelist/%s/unlock_easymode.png" : "res/stagelist/%s/unlock_speedmode.png";
    m_Announcement = fileSprite(format(picture, status->getLanguageCode().c_str()));
    m_Announcement->setPosition(size.width / 2.0f, AnnouncementY);
    addChild(m_Announcement);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Accepting each touch and swallowing it keeps it from the stage list beneath. The button is a
    // child of this layer, so under scene graph priority it is asked first and still works.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void SpeedModeTipLayer::switchSpeedMode(engine::Ref* /*sender*/)
{
    // The stage list removes the overlay in its answer; a second press must not switch twice.
    if (m_Answered) {
        return;
    }
    // Set before the call because the delegate may remove this layer during it; for the same
    // reason nothing here touches a member afterwards.
    m_Answered = true;
    if (m_Delegate != nullptr) {
        m_Delegate->speedModeTipCallback();
    }
}
