#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

class GameLayer;
class StageListLayer;

namespace autoplay {

// The screens a player can tell apart.
enum class Screen {
    Gone,       // no scene: the game has quit
    Transition, // a fade between two scenes
    Notice,     // a full-screen notice of a platform service (advertisement, leaderboards)
    Start,
    AreaPage,
    BuffPage,
    Settings,
    Credits,
    TipChooser,
    TipBrowser,
    SpeedModeTip,
    PlayOpening, // the play scene before play starts, or under a fade to black
    PlayTips,
    Playing,
    Paused,
    GameOver,
    Victory,
    Ending,
    Unknown,
};

constexpr int ScreenCount = static_cast<int>(Screen::Unknown) + 1;

const char* screenName(Screen screen);

// What is on the screen now, read from the running scene's tree by the kind
// of the nodes that show it.
Screen readScreen();

engine::Scene* runningScene();
// The play layer of the running scene, or null.
GameLayer* findGameLayer();
StageListLayer* findStageList();

// Visits `root` and every node below it, parents first, children in
// drawing order.
void forEachNode(engine::Node* root, const std::function<void(engine::Node*)>& visit);

template <typename T> T* findFirst(engine::Node* root, bool visibleOnly)
{
    T* found = nullptr;
    forEachNode(root, [&](engine::Node* node) {
        if (found == nullptr) {
            if (auto* match = dynamic_cast<T*>(node); match != nullptr && (!visibleOnly || node->isVisibleInTree())) {
                found = match;
            }
        }
    });
    return found;
}

// Buttons a finger can press below `root`: shown, enabled, inside the screen.
std::vector<engine::ui::Button*> pressableButtons(engine::Node* root);
bool isPressable(const engine::ui::Button* button);
// The centre of a node's content, in design units.
engine::Vec2 centreOf(const engine::Node* node);
// Whether the sprite shows the frame of that name (false when no loaded sheet has it).
bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);

} // namespace autoplay
