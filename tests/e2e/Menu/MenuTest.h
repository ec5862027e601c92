#pragma once

#include "Platform/AnalyticsKit.h"
#include "Platform/HostActivity.h"
#include "Support/GameHarness.h"
#include "engine/platform/OffscreenSurface.h" // the harness owns one: its destructor needs it whole
#include "engine/render/Renderer.h"           // likewise
#include "engine/render/Sprite.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct Stage;
class AreaPage;
class StageInfo;
class StageListLayer;
class StartLayer;

namespace engine {
class Label;
}

// The host activity as the menus see it: screen reports kept, no
// advertisement ready, the network as a test sets it.
class MenuHost : public HostActivity {
public:
    bool setUnityAdsDelegate(int64_t delegateAddress) override
    {
        delegate = delegateAddress;
        return true;
    }
    bool isUnityAdsReady(int32_t /*type*/) override { return adsReady; }
    void showUnityAds(int32_t type) override { adsShown.push_back(type); }
    bool isNetworkAvailable() override { return network; }
    void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        screens.emplace_back(screenName, screenClass);
    }
    size_t countScreen(const std::string& name) const;

    int64_t delegate = 0;
    bool adsReady = false;
    bool network = true;
    std::vector<int32_t> adsShown;
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> screens;
};

// Keeps the names of the analytics events sent.
class MenuAnalytics : public AnalyticsKit {
public:
    void createApp(void*, void*) override {}
    void logEvent(const std::string& name, const std::string&, int32_t) override { events.push_back(name); }
    void logEvent(const std::string& name, const std::string&, double) override { events.push_back(name); }
    void logEvent(const std::string& name, const AnalyticsParameter*, size_t) override { events.push_back(name); }
    void setCurrentScreen(const std::string&, const std::string&) override {}
    size_t count(const std::string& name) const;

    std::vector<std::string> events;
};

// Ends the scenes and frees every texture while the test's GL context is current.
void releaseTextures();

// The menus on the generated assets, with the host and the analytics kit
// replaced by the recorders above.
class MenuTest : public GameHarness {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start screen, as the app does at launch.
    StartLayer* launch();
    // Runs a stage list made with these flags, as its callers do.
    StageListLayer* openStageList(bool adBuffGranted = false, bool showBuyBuff = false, Stage* stage = nullptr,
                                  bool playMainBgm = false, bool noNetwork = false, bool showSpeedModeTip = false);
    // Lets a 0.8 s fade run to its end.
    void finishFade() { advance(1.0f); }

    StartLayer* startLayer() const;
    StageListLayer* stageList() const;
    // The cards of the area page's column.
    std::vector<StageInfo*> cards() const;
    static Stage* stageBySn(int sn);

    // The first node of type T in the subtree of `root` (root included).
    template <typename T> static T* findIn(engine::Node* root, bool visibleOnly = false)
    {
        if (root == nullptr) {
            return nullptr;
        }
        if (auto* match = dynamic_cast<T*>(root); match != nullptr && (!visibleOnly || root->isVisibleInTree())) {
            return match;
        }
        for (engine::Node* child : root->getChildren()) {
            if (T* found = findIn<T>(child, visibleOnly)) {
                return found;
            }
        }
        return nullptr;
    }

    // Whether the sprite shows that frame of the sprite-frame cache.
    static bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);

    MenuHost m_Host;
    MenuAnalytics m_Analytics;
};
