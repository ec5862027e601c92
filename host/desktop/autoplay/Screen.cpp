/*
 * Works out which screen the game is showing by inspecting the node tree of the running scene, and
 * searches that tree for what can be pressed. readScreen gets the scene first, then tests what
 * lies over everything, and hands over to readPlay or readStageList when the scene has layers of
 * its own to tell apart. Nothing is cached: each call reads the live tree, so a result holds only
 * until the game next changes it.
 */
#include "Screen.h"

#include "BuyBuffPage.h"
#include "CreditPage.h"
#include "EndLayer.h"
#include "GameLayer.h"
#include "SettingPage.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "TipPage.h"
#include "TipSelectPage.h"

#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include "Notice.h"

namespace autoplay {

namespace {

Screen readStageList(const StageListLayer* list)
{
    // This layer counts as shown as soon as it exists, while the pages below must also be visible.
    // It is tested first, so it wins even over an open page.
    if (list->getSpeedModeTipLayer() != nullptr) {
        return Screen::SpeedModeTip;
    }
    const SettingPage* settings = list->getSettingPage();
    if (settings != nullptr && settings->isVisible()) {
        // Credits and the tip pages belong to the settings page, so they are tested before plain
        // Settings is returned, and only while that page is visible.
        if (settings->getCreditPage() != nullptr && settings->getCreditPage()->isVisible()) {
            return Screen::Credits;
        }
        if (const TipSelectPage* tips = settings->getTipSelectPage(); tips != nullptr && tips->isVisible()) {
            // The tip page is reached through the chooser, so both can be visible at once; the
            // inner one then names the screen.
            const bool browsing = tips->getTipPage() != nullptr && tips->getTipPage()->isVisible();
            return browsing ? Screen::TipBrowser : Screen::TipChooser;
        }
        return Screen::Settings;
    }
    if (list->getBuyBuffPage() != nullptr && list->getBuyBuffPage()->isVisible()) {
        return Screen::BuffPage;
    }
    return Screen::AreaPage;
}

Screen readPlay(const GameLayer* game)
{
    // These four layers are told by their existence alone. The order settles which one is reported
    // if several exist: a pause layer beats the rest.
    if (game->getPauseLayer() != nullptr) {
        return Screen::Paused;
    }
    if (game->getGameOverLayer() != nullptr) {
        return Screen::GameOver;
    }
    if (game->getVictoryLayer() != nullptr) {
        return Screen::Victory;
    }
    if (game->getTipLayer() != nullptr) {
        return Screen::PlayTips;
    }
    // Play that is running under a blackout is still reported as PlayOpening, by falling through
    // to the last return.
    if (game->isPlaying() && !game->isBlackOut()) {
        return Screen::Playing;
    }
    return Screen::PlayOpening;
}

} // namespace

const char* screenName(Screen screen)
{
    // With no default label, a compiler that warns about switches can point out a new enumerator
    // without a name. The return after the switch covers values outside the enum.
    switch (screen) {
    case Screen::Gone:
        return "gone";
    case Screen::Transition:
        return "transition";
    case Screen::Notice:
        return "notice";
    case Screen::Start:
        return "start";
    case Screen::AreaPage:
        return "area page";
    case Screen::BuffPage:
        return "buff page";
    case Screen::Settings:
        return "settings";
    case Screen::Credits:
        return "credits";
    case Screen::TipChooser:
        return "tip chooser";
    case Screen::TipBrowser:
        return "tips";
    case Screen::SpeedModeTip:
        return "speed-mode tip";
    case Screen::PlayOpening:
        return "play opening";
    case Screen::PlayTips:
        return "play tips";
    case Screen::Playing:
        return "playing";
    case Screen::Paused:
        return "paused";
    case Screen::GameOver:
        return "game over";
    case Screen::Victory:
        return "victory";
    case Screen::Ending:
        return "ending";
    case Screen::Unknown:
        return "unknown";
    }
    return "unknown";
}

engine::Scene* runningScene()
{
    // Asks only for a director that already exists, so that reading the screen after the game has
    // quit does not create one.
    engine::Director* director = engine::Director::getInstanceIfAlive();
    if (director == nullptr || director->isEnded()) {
        return nullptr;
    }
    return director->getRunningScene();
}

GameLayer* findGameLayer()
{
    engine::Scene* scene = runningScene();
    // A tag does not prove a type, so the cast turns a node of another class with the same tag
    // into null.
    return scene != nullptr ? dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::Tag)) : nullptr;
}

StageListLayer* findStageList()
{
    engine::Scene* scene = runningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // Looks only at the scene's own children, not deeper, and takes the first match.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* list = dynamic_cast<StageListLayer*>(child)) {
            return list;
        }
    }
    return nullptr;
}

Screen readScreen()
{
    engine::Scene* scene = runningScene();
    if (scene == nullptr) {
        return Screen::Gone;
    }
    // Tested before the transition, so a notice that is up during a fade is reported as Notice.
    if (host::Notice::top() != nullptr) {
        return Screen::Notice;
    }
    // A running scene was found above, so the director is known to exist here.
    if (engine::Director::getInstance()->isInTransition()) {
        return Screen::Transition;
    }
    // Comes before the loop, so a scene with a play layer is read as play whatever its other
    // children are.
    if (const GameLayer* game = findGameLayer()) {
        return readPlay(game);
    }
    for (engine::Node* child : scene->getChildren()) {
        if (const auto* list = dynamic_cast<StageListLayer*>(child)) {
            return readStageList(list);
        }
        if (dynamic_cast<StartLayer*>(child) != nullptr) {
            return Screen::Start;
        }
        if (dynamic_cast<EndLayer*>(child) != nullptr) {
            return Screen::Ending;
        }
    }
    return Screen::Unknown;
}

void forEachNode(engine::Node* root, const std::function<void(engine::Node*)>& visit)
{
    if (root == nullptr) {
        return;
    }
    // An explicit stack replaces recursion. Children go on last to first, so the first comes off
    // next: for a root with children A and B, where A holds C, the order is root, A, C, B.
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        // The children are read only after the visit, so a change the visitor makes to them
        // counts. It must not destroy this node or one still waiting on the stack, which holds
        // plain pointers.
        visit(node);
        const auto& children = node->getChildren();
        for (auto it = children.end(); it != children.begin();) {
            stack.push_back(*--it);
        }
    }
}

bool isPressable(const engine::ui::Button* button)
{
    // The null test has to stay first, as the other tests call through the pointer.
    if (button == nullptr || !button->isEnabled() || !button->isVisibleInTree() || !button->isRunning()) {
        return false;
    }
    const engine::Vec2 at = centreOf(button);
    // Only the centre decides, with the edges included: a button centred at x = -1 is refused even
    // if its right half shows, and one at x = 640 passes.
    return at.x >= 0.0f && at.x <= 640.0f && at.y >= 0.0f && at.y <= 1136.0f;
}

std::vector<engine::ui::Button*> pressableButtons(engine::Node* root)
{
    std::vector<engine::ui::Button*> buttons;
    forEachNode(root, [&](engine::Node* node) {
        // The result keeps the visiting order of forEachNode, and buttons nested in other buttons
        // are found too.
        if (auto* button = dynamic_cast<engine::ui::Button*>(node); button != nullptr && isPressable(button)) {
            buttons.push_back(button);
        }
    });
    return buttons;
}

engine::Vec2 centreOf(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    // The middle is taken in the node's own space, (50, 20) for a 100 by 40 node, and then
    // converted to world space.
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

bool showsFrame(const engine::Sprite* sprite, const std::string& frameName)
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The order matters: the frame is fetched only once the sprite is non-null and the cache has
    // confirmed the name.
    return sprite != nullptr && cache->hasSpriteFrame(frameName) &&
           sprite->isFrameDisplayed(cache->getSpriteFrameByName(frameName));
}

} // namespace autoplay
