#pragma once

// The harness filters nodes inline and holds these by value: complete them first.
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include "Support/GameHarness.h"
#include "Support/RecordingGameServices.h"

#include "GameOverDelegate.h"
#include "PauseDelegate.h"
#include "Platform/HostActivity.h"

#include "engine/scene/Layer.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Sprite;
}

// The host as the overlays see it: it only keeps the screen reports.
class OverlayHost : public HostActivity {
public:
    bool setUnityAdsDelegate(int64_t) override { return true; }
    bool isUnityAdsReady(int32_t) override { return false; }
    void showUnityAds(int32_t) override {}
    bool isNetworkAvailable() override { return true; }
    void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        screens.emplace_back(screenName, screenClass);
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> screens;
};

// Stands where the play layer stands: it receives both overlays' buttons,
// keeps what it was told, and hears the touches that reach it. Like the play
// layer it takes the pause overlay away when told to resume.
class PlayStandIn : public engine::Layer, public PauseDelegate, public GameOverDelegate {
public:
    static PlayStandIn* create();
    bool init() override;

    void resumeGame() override;
    void giveUp() override { calls.emplace_back("giveUp"); }
    void watchAdThenRechallenge() override { calls.emplace_back("watchAdThenRechallenge"); }
    void returnToStageListLayer() override { calls.emplace_back("returnToStageListLayer"); }
    void retry() override { calls.emplace_back("retry"); }

    std::vector<std::string> calls;
    int touchesHeard = 0;
    // Set by the test when a pause overlay is up.
    engine::Node* pauseOverlay = nullptr;

protected:
    PlayStandIn() = default;
};

// The overlays on the generated assets, over a stand-in of the play layer,
// with the play scene's sheets loaded as the play layer loads them.
class OverlayTest : public GameHarness {
protected:
    void SetUp() override;
    // The language the overlays speak; its word sheet is loaded as the play layer loads it.
    virtual std::string overlayLanguage() const { return "en"; }
    void TearDown() override;
    // Draws the running scene and saves it as <build>/screens/<name>.png.
    // Frames are not drawn otherwise: 43 s of the ending would cost seconds.
    bool shootScreen(const std::string& name);

    // Runs a scene holding only the stand-in, at the play layer's size.
    PlayStandIn* runPlayScene();
    // Adds an overlay over the stand-in at the overlays' local order.
    void addOverlay(engine::Node* overlay);

    // Whether the sprite shows that frame of the sprite-frame cache.
    static bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);
    // The visible children of `parent` that show this frame.
    static std::vector<engine::Sprite*> spritesShowing(const engine::Node* parent, const std::string& frameName);
    // Where a child's anchor sits on the screen.
    static engine::Vec2 screenPosition(const engine::Node* node);
    // A tap where nothing but the overlay itself is.
    void tapEmptySpot() { tap({40, 40}); }

    OverlayHost m_Host;
    RecordingGameServices m_Services;
    PlayStandIn* m_Play = nullptr;
};
