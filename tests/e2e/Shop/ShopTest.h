#pragma once

// The harness holds these by value and filters nodes inline: complete them first.
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include "Support/GameHarness.h"
#include "Support/RecordingGameServices.h"

#include "Platform/PlatformDoubles.h"
#include "Shop/ShopHost.h"

#include "engine/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct Stage;
class BuffInfo;
class BuffInfoBoard;
class BuyBuffPage;
class SettingPage;
class StageListLayer;

namespace engine {
class Sprite;
}

// The stage list of the real game on the generated assets, opened on its
// buff page or its area page, with the host activity, the analytics kit and
// the game services replaced by recorders. Rendering is on: textures, and
// with them every sprite frame, need a GL context.
class ShopTest : public GameHarness {
protected:
    static constexpr const char* Confirm = "res/sound/se_confirm.mp3";
    static constexpr const char* Cancel = "res/sound/se_cancel.mp3";

    void SetUp() override;
    void TearDown() override;

    // Ends the running scene, so that everything on it is destroyed.
    void leaveScene();
    // Every case of a table starts here: nothing running, the bag empty, no buff on.
    void startCase();
    // The stage list as the play scene's exits open it: on the buff page of stage `sn`.
    StageListLayer* openBuffPage(int sn, bool adBuffGranted = false, bool noNetwork = false);
    // The stage list as the start screen opens it: on the area page.
    StageListLayer* openAreaPage();
    // A second finger's tap that begins and ends within the same frame, so
    // that no scene change comes between (the harness's tap spans a frame).
    void quickTap(const engine::Node* node);
    // Lets a 0.8 s fade run to its end.
    void finishFade() { advance(1.0f); }

    StageListLayer* stageList() const;
    BuyBuffPage* buffPage() const;
    BuffInfoBoard* board() const;
    BuffInfo* slot(int index) const;
    SettingPage* settingPage() const;
    static Stage* stageBySn(int sn);

    // The balance as the player has it in memory, and as it is stored.
    static void setCoins(int coins);
    static int coins();
    static int storedCoins();
    // Stars of the first stages at 1x, `stars` in all.
    static void setTotalStars(int stars);

    // Whether the sprite shows that frame of the sprite-frame cache.
    static bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);
    std::vector<std::string> effects();
    // A fingerprint of what is drawn inside a node's box on screen now.
    uint64_t drawnInside(const engine::Node* node);
    // Where a node's anchor point is on the screen.
    static engine::Vec2 worldAnchor(const engine::Node* node);

    ShopHost m_Host;
    RecordingAnalytics m_Analytics;
    RecordingGameServices m_Services;
};
