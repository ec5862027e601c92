#pragma once

// The harness holds these by unique_ptr: a fixture's destructor needs them whole.
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"

#include "Support/GameHarness.h"

#include "Buff/Buff.h"
#include "Manager/SpeedMode.h"
#include "Platform/GameServices.h"
#include "Platform/PlatformDoubles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Stage;
class GameLayer;
class StageListLayer;

namespace engine {
class Sprite;
}

// The game-services calls that got past Native's off switch and unlock memory.
class RecordingServices : public GameServices {
public:
    void submitScore(GoogleLeaderBoardType type, uint64_t score) override
    {
        scores.push_back(std::to_string(static_cast<int>(type)) + " " + std::to_string(score));
    }
    void unlockAchievement(const std::string& achievementId) override { unlocked.push_back(achievementId); }
    bool isUnlocked(const std::string& id) const;

    std::vector<std::string> scores;
    std::vector<std::string> unlocked;
};

// The play scene on the generated assets and the authored stages, with the
// host, the analytics kit and the game services replaced by recorders.
class PlayTest : public GameHarness {
protected:
    void SetUp() override;
    void TearDown() override;
    // Screens draw every frame; the other tests only need a GL context, for the textures.
    virtual bool drawsFrames() const { return false; }

    // What the buff page's fight button does before it opens the play scene:
    // the bought buffs and the speed's buffs on, the timeline built, the
    // status saved; then the play scene runs and one frame passes.
    GameLayer* play(int sn, SpeedMode mode = Speed1x, const std::vector<Buff::Type>& bought = {});
    // The play layer of the running scene, found as the application finds it.
    GameLayer* layer() const;
    StageListLayer* stageList() const;
    // Lets the 3 s opening fade end; play has started unless tips are up.
    void finishOpening();
    // Lets a scene change (0.8 s at most) run to its end.
    void finishFade() { advance(1.0f); }

    // Plays like a careful player for at most `seconds`, or until `done`:
    // every few frames the opponent nearest the hero gets what it needs, a
    // tap on its side for a monster, a push off the road for a villager or
    // a bomber. It never attacks an empty side, so it never breaks a combo.
    void autoplay(float seconds, const std::function<bool()>& done);
    // Plays to the victory overlay; false if it did not come in time.
    bool playToWin(float seconds = 150.0f);
    // Does nothing until the game-over overlay comes; false if it did not.
    bool waitForLoss(float seconds = 60.0f);

    static Stage* stageBySn(int sn);
    static bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);
    // The analytics lines whose event name is `name`.
    std::vector<std::string> eventsNamed(const std::string& name) const;
    bool sent(const std::string& name) const { return !eventsNamed(name).empty(); }
    size_t effectCount(const std::string& path);
    const std::string& music() { return driver().audio().getCurrentMusic(); }
    // How many times a track was started.
    size_t musicStarts();

    RecordingHost m_Host;
    RecordingAnalytics m_Analytics;
    RecordingServices m_Services;

    // Where gestures land: clear of every button.
    static constexpr float GestureY = 480.0f;
    static constexpr float LeftX = 160.0f;
    static constexpr float RightX = 480.0f;

private:
    std::unique_ptr<engine::OffscreenSurface> m_Context;
};
