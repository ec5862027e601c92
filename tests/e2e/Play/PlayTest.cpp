/*
 * Drives the play scene for end-to-end tests, from choosing a stage to its victory or game-over
 * overlay. SetUp swaps the platform's outer edges for the fixture's recorders, play() prepares the
 * manager singletons and runs the scene, and the other helpers either advance frames or read state
 * back. The scene and the code here share those singletons, so buffs, speed and timeline must be
 * set before the scene is created. TearDown undoes it in a fixed order, because textures need a
 * live GL context.
 */
#include "Play/PlayTest.h"

#include "GameLayer.h"
#include "StageListLayer.h"
#include "engine/audio/RecordingAudio.h"

#include "Entity/Npc.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Analytics.h"
#include "Platform/Native.h"

#include "engine/director/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>

bool RecordingServices::isUnlocked(const std::string& id) const
{
    // A linear search is enough: the list holds one entry per unlock call, duplicates included, in
    // the order they came.
    return std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
}

void PlayTest::SetUp()
{
    GameHarness::SetUp();
    if (drawsFrames()) {
        enableRendering();
    } else {
        // Without frame drawing, textures still need a current GL context. A failed ASSERT leaves
        // SetUp here, before the recorders are installed; gtest then skips the test body but still
        // runs TearDown.
        m_Context = engine::OffscreenSurface::create(640, 1136);
        ASSERT_NE(m_Context, nullptr) << "no GL context for the textures";
    }
    destroyPlayManagers();
    Native::setHostActivity(&m_Host);
    Native::setGameServices(&m_Services);
    Analytics::setKit(&m_Analytics);
}

void PlayTest::TearDown()
{
    // The play scene goes first: it hands the managers back. Their pooled
    // nodes and the cached textures go while the GL context is current.
    engine::Director::getInstance()->end();
    destroyPlayManagers();
    engine::TextureCache::getInstance()->removeAllTextures();
    GameHarness::TearDown();
    // The context goes after the textures and the harness teardown, since GL objects can be
    // released only while it exists.
    m_Context.reset();
    // The recorders are members of this fixture, so the static pointers to them are cleared before
    // the fixture is destroyed.
    Analytics::setKit(nullptr);
    Native::setGameServices(nullptr);
    Native::setHostActivity(nullptr);
}

GameLayer* PlayTest::play(int sn, SpeedMode mode, const std::vector<Buff::Type>& bought)
{
    Stage* stage = stageBySn(sn);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void; the
    // check below does the early return.
    EXPECT_NE(stage, nullptr) << "no stage " << sn;
    if (stage == nullptr) {
        return nullptr;
    }
    StatusManager::getInstance()->setSpeedMode(mode);
    BuffManager* buffs = BuffManager::getInstance();
    for (Buff::Type type : bought) {
        buffs->activateBuff(type);
    }
    StageManager* stages = StageManager::getInstance();
    if (stages->isUnlimitStage(stage) || stages->isAdOutStage(stage)) {
        // Runs after the bought buffs, so on these two stages a bought speed-up is switched off
        // again, while shield and map cannon are on whatever was bought.
        buffs->inactivateBuff(Buff::TypeSpeedUp);
        buffs->activateBuff(Buff::TypeShield);
        buffs->activateBuff(Buff::TypeMapCannon);
    } else {
        // The speed alone decides these two buffs: Speed2x leaves speed-up on and friendly off,
        // SpeedSlow the reverse, Speed1x neither, even if one was in the bought list.
        if (mode == Speed2x) {
            buffs->activateBuff(Buff::TypeSpeedUp);
        } else {
            buffs->inactivateBuff(Buff::TypeSpeedUp);
        }
        if (mode == SpeedSlow) {
            buffs->activateBuff(Buff::TypeFriendly);
        } else {
            buffs->inactivateBuff(Buff::TypeFriendly);
        }
    }
    if (stages->isUnlimitStage(stage)) {
        stages->createUnlimitStage(stage);
    } else {
        stages->createStageDataByStage(stage);
    }
    StatusManager::getInstance()->save();
    driver().runScene(GameLayer::createScene(stage));
    step();
    return layer();
}

GameLayer* PlayTest::layer() const
{
    engine::Node* scene = runningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // Null both when no child carries the tag and when the tagged child is of another type.
    return dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::Tag));
}

StageListLayer* PlayTest::stageList() const
{
    return findNodeOfType<StageListLayer>(false);
}

void PlayTest::finishOpening()
{
    advance(GameLayer::OpeningFade + 0.1f);
}

void PlayTest::autoplay(float seconds, const std::function<bool()>& done)
{
    const int frames = static_cast<int>(seconds * 60.0f);
    NpcManager* npcs = NpcManager::getInstance();
    for (int i = 0; i < frames; ++i) {
        // Checked before each action, so a condition that already holds costs no frame.
        if (done && done()) {
            return;
        }
        // Three passes in four just step; the fourth picks a target, so at most 15 gestures are
        // made per 60 passes.
        if (i % 4 != 0) {
            step();
            continue;
        }
        Npc* left = npcs->findFrontmostNpc(NpcManager::FindLeft);
        Npc* right = npcs->findFrontmostNpc(NpcManager::FindRight);
        // The lower y is nearer the hero, and a tie goes to the left. With left at 300 and right
        // at 250 the right one is served first.
        const bool useLeft = left != nullptr && (right == nullptr || left->getPositionY() <= right->getPositionY());
        Npc* target = useLeft ? left : right;
        if (target == nullptr) {
            step();
            continue;
        }
        const float x = useLeft ? LeftX : RightX;
        if (target->isMapCannonTarget()) {
            tap({x, GestureY});
        } else {
            swipe({320.0f, GestureY}, {useLeft ? 200.0f : 440.0f, GestureY});
        }
    }
}

bool PlayTest::playToWin(float seconds)
{
    autoplay(seconds, [this] { return layer() != nullptr && layer()->getVictoryLayer() != nullptr; });
    // Asked again because autoplay returns the same way on success and on timeout, and its last
    // pass may have brought the overlay.
    return layer() != nullptr && layer()->getVictoryLayer() != nullptr;
}

bool PlayTest::waitForLoss(float seconds)
{
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
        if (layer() != nullptr && layer()->getGameOverLayer() != nullptr) {
            return true;
        }
        step();
    }
    return layer() != nullptr && layer()->getGameOverLayer() != nullptr;
}

Stage* PlayTest::stageBySn(int sn)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            return stage;
        }
    }
    return nullptr;
}

bool PlayTest::showsFrame(const engine::Sprite* sprite, const std::string& frameName)
{
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return sprite != nullptr && frame != nullptr && sprite->isFrameDisplayed(frame);
}

std::vector<std::string> PlayTest::eventsNamed(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& line : m_Analytics.events()) {
        // The trailing space keeps longer names out: "stage_2_1x_clear" matches itself or itself
        // followed by parameters, not "stage_2_1x_clear_more".
        if (line == name || line.rfind(name + " ", 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

size_t PlayTest::musicStarts()
{
    const auto& calls = driver().audio().getCalls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const engine::RecordingAudio::Call& call) {
        return call.name == "playBackgroundMusic";
    }));
}

size_t PlayTest::effectCount(const std::string& path)
{
    const std::vector<std::string> effects = driver().audio().effectsPlayed();
    return static_cast<size_t>(std::count(effects.begin(), effects.end(), path));
}
