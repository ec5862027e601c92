#pragma once

#include "engine/director/Director.h"
#include "engine/events/EventListener.h"

class AppDelegate;

namespace engine {
class SdlWindow;
}

namespace host {

struct DesktopServicesOptions;
struct SharedOptions;

// What every host does the same way, wherever its input comes from.

// Back as the player gives it: the stand-ins' own screens take it first,
// then the game.
void pressBack();
// The window's key filter: true when the key is the stand-ins', not the game's.
bool filterBackKey(engine::KeyCode key, bool released);
// The game starts, or starts again after Back on the start screen quit it
// (a phone keeps the process): the director draws with `drawer`, on the
// window's view mapping when there is a window.
void launchGame(AppDelegate& app, engine::Renderer* renderer, engine::Director::FrameDrawer drawer,
                engine::SdlWindow* window = nullptr);
// The stand-ins as the shared options choose them.
void applySharedServices(const SharedOptions& options, DesktopServicesOptions& services);

} // namespace host
