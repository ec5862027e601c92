/*
 * Rebuilds the state a recorded run began in and feeds the run's frames back through the director.
 * start refuses a file whose language, data, stage or opening state does not fit, then switches
 * RunRecorder to replaying, seeds the random generator and puts the play scene up. Each stepFrame
 * then delivers one frame's input before stepping the director, the order in which it was
 * recorded. The outcome comes back through RunRecorder, which both finished and result ask, so its
 * replaying state must last until they have been read.
 */
#include "Replay/ReplayPlayer.h"

#include "AppDelegate.h"
#include "GameLayer.h"
#include "GameSingletons.h"
#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Replay/DataHash.h"
#include "Replay/RunRecorder.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/events/EventListener.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"

#include <cinttypes>
#include <cstdio>

namespace Replay {

namespace {

std::string hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

Stage* findStage(int sn)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            return stage;
        }
    }
    return nullptr;
}

} // namespace

bool ReplayPlayer::start(const File& file, AppDelegate& app, std::string& error)
{
    m_File = file;
    m_App = &app;
    m_Next = 0;
    // Refused before the override below, so an unknown language leaves the current one and the
    // singletons alone.
    if (file.language != "en" && file.language != "zh" && file.language != "ja") {
        error = "unknown language '" + file.language + "'";
        return false;
    }
    engine::setLanguageOverride(file.language);
    // The managers used below are fetched after this, so none of those pointers dates from before
    // it.
    GameSingletons::destroyAll();
    const uint64_t ours = dataHash(file.language);
    if (ours != file.dataHash) {
        error = "recorded on other game data (data hash " + hex(file.dataHash) + ", this build's " + hex(ours) + ")";
        return false;
    }
    StageManager* stages = StageManager::getInstance();
    Stage* stage = findStage(file.stage);
    if (stage == nullptr) {
        error = "the stage list has no stage " + std::to_string(file.stage);
        return false;
    }
    stages->setPlayingArea(stages->getAreaBySn(stage->areaSn));
    char key[64];
    // The same key RunRecorder::stageStarting reads, so the two must change together.
    std::snprintf(key, sizeof key, "stage_%d_tip_showed", stage->sn);
    engine::UserDefault::getInstance().setBoolForKey(key, file.start.tipsShown);

    StatusManager* status = StatusManager::getInstance();
    status->setSpeedMode(static_cast<SpeedMode>(file.speed));
    // The call takes a difference: with 120 coins held and 500 recorded it gets 380, and a
    // negative number when too many are held.
    status->addCoin(file.start.coins - status->getCoin());
    BuffManager* buffs = BuffManager::getInstance();
    buffs->inactivateAllBuff();
    for (int type = 0; type < Buff::TypeCount; ++type) {
        if ((file.start.activeBuffs & (1u << type)) != 0) {
            buffs->activateBuff(type);
        }
    }
    // Reads the state back instead of trusting the setters. Hearts are only compared, as nothing
    // above sets them directly, and buff bits beyond the known types are refused because the loop
    // skips them.
    if (status->getHeartCount() != file.start.hearts || status->getCoin() != file.start.coins ||
        file.start.activeBuffs >= (1u << Buff::TypeCount)) {
        error = "a start state this game never begins a stage in";
        return false;
    }

    // From here stageStarting returns at once, so it can neither arm a recording nor replace the
    // seed set next.
    RunRecorder::instance().startReplaying();
    // Seeded before the timeline and the scene are built, so whatever they draw comes from the
    // recorded seed.
    engine::setRandomSeed(file.seed);
    if (stages->isUnlimitStage(stage)) {
        stages->createUnlimitStage(stage);
    } else {
        stages->createStageDataByStage(stage);
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = GameLayer::createScene(stage);
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    return true;
}

void ReplayPlayer::stepFrame()
{
    if (m_Next >= m_File.frames.size()) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // The index moves on first, so frameIndex already counts this frame while its input is
    // delivered.
    const Frame& frame = m_File.frames[m_Next++];
    for (const Event& e : frame.events) {
        const engine::Vec2 at(e.x, e.y);
        switch (e.kind) {
        case EventKind::TouchBegan:
            director->handleTouchBegan(e.id, at);
            break;
        case EventKind::TouchMoved:
            director->handleTouchMoved(e.id, at);
            break;
        case EventKind::TouchEnded:
            director->handleTouchEnded(e.id, at);
            break;
        case EventKind::TouchCancelled:
            director->handleTouchCancelled(e.id, at);
            break;
        case EventKind::KeyPressed:
            director->handleKeyPressed(static_cast<engine::KeyCode>(e.id));
            break;
        case EventKind::KeyReleased:
            director->handleKeyReleased(static_cast<engine::KeyCode>(e.id));
            break;
        case EventKind::Background:
            // For this event the id is not a touch: non-zero means the trip paused play.
            m_App->replayBackground(e.id != 0);
            break;
        case EventKind::Foreground:
            m_App->applicationWillEnterForeground();
            break;
        }
    }
    // A run that ended on input between frames ends here, as it did.
    if (RunRecorder::instance().replayedResult().outcome == Outcome::Unfinished) {
        director->mainLoop(frame.dt);
    }
}

bool ReplayPlayer::finished() const
{
    return RunRecorder::instance().replayedResult().outcome != Outcome::Unfinished || m_Next >= m_File.frames.size();
}

Result ReplayPlayer::result() const
{
    Result result = RunRecorder::instance().replayedResult();
    if (result.outcome == Outcome::Unfinished) {
        // No end was reported, so the number of frames taken from the file stands in for the end
        // frame.
        result.endFrame = static_cast<uint32_t>(m_Next);
    }
    return result;
}

} // namespace Replay
