#pragma once

#include "engine/events/EventListener.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
class Touch;
namespace ui {
class Button;
}
} // namespace engine

// The title screen: a splash with a pulsing start sign and the game-services
// switch. A tap anywhere else leaves for the stage list; the Back key quits.
// Lives in a scene of its own; the scene graph owns it and its children, the
// members only point at them. Its language's sprite sheet is in the frame
// cache for as long as it lives.
class StartLayer : public engine::Layer {
public:
    static engine::Scene* createScene();
    static StartLayer* create();

    bool init() override;

    // The game-services button.
    void switchGPGS(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);

    engine::Sprite* getStartSign() const { return m_StartSign; }
    engine::Sprite* getSplash() const { return m_Splash; }
    engine::ui::Button* getGPGSButton() const { return m_GPGSButton; }
    engine::Sprite* getCheckMark() const { return m_CheckMark; }
    bool isLeaving() const { return m_Leaving; }

protected:
    StartLayer() = default;

private:
    engine::Sprite* m_StartSign = nullptr;
    engine::Sprite* m_Splash = nullptr;
    bool m_Leaving = false;
    engine::Sprite* m_CheckMark = nullptr;
    engine::ui::Button* m_GPGSButton = nullptr;
    // Two start screens overlap while one replaces the other.
    engine::SpriteFrameCache::SheetLease m_Sheet;
};
