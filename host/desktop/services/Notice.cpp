/*
 * Keeps a dark layer with its own touch and key listeners and puts it on the running scene while
 * the notice is open. Opening enters the notice in a shared list and schedules a per-frame update,
 * which first moves the root to the current scene and then ticks; closing undoes all of this. The
 * notice holds its own reference to the root, so the layer outlives removal from a scene and can
 * be shown again.
 */
#include "Notice.h"

#include "Manager/StatusManager.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/label/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

namespace host {

std::vector<Notice*> Notice::s_Open;

Notice::Notice()
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    m_Root = engine::LayerColor::create(engine::Color4B{16, 18, 28, 235}, size.width, size.height);

    // Bound to the root: heard only while it is on a running scene, in front of the game.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    touches->onTouchEnded = [this](engine::Touch*) { tapped(); };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) {
            backPressed();
        }
    };
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, m_Root.get());
    dispatcher->addEventListenerWithSceneGraphPriority(keys, m_Root.get());
}

Notice::~Notice()
{
    // The shared list and the scheduled update both hold a raw pointer to this notice, so it must
    // leave them before it is gone.
    close();
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        director->getEventDispatcher()->removeEventListenersForTarget(m_Root.get());
    }
}

Notice* Notice::top()
{
    return s_Open.empty() ? nullptr : s_Open.back();
}

void Notice::open()
{
    if (m_Open) {
        return;
    }
    m_Open = true;
    s_Open.push_back(this);
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0,
        [this](float dt) {
            follow();
            tick(dt);
        },
        false);
    // Shows the notice at once instead of at the next update.
    follow();
}

void Notice::close()
{
    if (!m_Open) {
        return;
    }
    m_Open = false;
    // Erased by value, as notices may close in any order: with A, B and C opened in turn, closing
    // B leaves C on top, and closing C then makes A the top.
    std::erase(s_Open, this);
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        director->getScheduler()->unscheduleUpdate(this);
    }
    if (m_Root->getParent() != nullptr) {
        m_Root->removeFromParentAndCleanup(false);
    }
}

void Notice::follow()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Also equal when no scene runs and the root has no parent: nothing to do then either.
    if (m_Root->getParent() == scene) {
        return;
    }
    if (m_Root->getParent() != nullptr) {
        m_Root->removeFromParentAndCleanup(false);
    }
    if (scene != nullptr) {
        scene->addChild(m_Root.get(), ZOrder);
    }
}

engine::Label* Notice::addLabel(const std::string& text, float x, float y, float scale)
{
    const std::string font = "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/font_setting_menu.fnt";
    engine::Label* label = engine::Label::createWithBMFont(font, text, engine::TextHAlignment::Center);
    if (label == nullptr) {
        return nullptr;
    }
    label->setPosition(x, y);
    label->setScale(scale);
    m_Root->addChild(label);
    return label;
}

} // namespace host
