#pragma once

class GameLayer;

// The application object the host calls: before the graphics context, at
// launch, and on every trip to the background and back. It holds no state;
// the process owns one for its whole life.
class AppDelegate {
public:
    // What the host's graphics context must offer.
    struct GLContextAttrs {
        int redBits = 8;
        int greenBits = 8;
        int blueBits = 8;
        int alphaBits = 8;
        int depthBits = 24;
        int stencilBits = 8;
    };

    static constexpr const char* ViewTitle = "Kestomar";
    static constexpr float ForegroundInterval = 1.0f / 60.0f;
    static constexpr float BackgroundInterval = 0.25f;
    static constexpr int GameLayerTag = 1001;

    static GLContextAttrs initGLContextAttrs();
    // Starts the services, sets up the view and runs the start screen. Always true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // A recorded trip to the background played again: whether it paused the
    // play layer is the recording's (the scene may be fading in then).
    void replayBackground(bool pausesPlay);

private:
    static void enterBackground(GameLayer* game);
};
