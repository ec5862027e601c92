#include "HostActions.h"

#include "AppDelegate.h"
#include "DesktopServices.h"
#include "SharedOptions.h"
#include "engine/platform/SdlWindow.h"

namespace host {

void pressBack()
{
    if (!desktopServicesHandleBack()) {
        engine::Director::getInstance()->handleKeyPressed(engine::KeyCode::Back);
        engine::Director::getInstance()->handleKeyReleased(engine::KeyCode::Back);
    }
}

bool filterBackKey(engine::KeyCode key, bool released)
{
    if (key != engine::KeyCode::Back) {
        return false;
    }
    // The press only asks whether a notice is showing; the handling waits for the release, so one
    // keystroke is not handled twice.
    return released ? desktopServicesHandleBack() : desktopServicesShowingNotice();
}

void launchGame(AppDelegate& app, engine::Renderer* renderer, engine::Director::FrameDrawer drawer,
                engine::SdlWindow* window)
{
    // The window's mapping reaches the renderer only once it is attached.
    engine::Director::getInstance()->setRenderer(renderer, drawer);
    if (window != nullptr) {
        window->updateViewMapping();
    }
    app.applicationDidFinishLaunching();
}

void applySharedServices(const SharedOptions& options, DesktopServicesOptions& services)
{
    services.adReady = options.adReady;
    services.adResult = options.adResult;
    services.signInResult = options.signIn;
}

} // namespace host
