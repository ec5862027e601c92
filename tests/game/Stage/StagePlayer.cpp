/*
 * Plays one stage from start to end without a window and sums the attempt up as a record and a
 * one-line text. A run first clears what an earlier stage left, switches the buffs on, then has
 * StageManager build the timeline. Each turn of the loop lets the policy make a gesture, moves the
 * stage on by one frame, steps the engine, and looks for a loss or a win. The managers are shared
 * singletons, so the run cleans them up again before it returns.
 */
#include "StagePlayer.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Entity/NpcKind.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/testing/HeadlessDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

std::string StageRun::describe() const
{
    const char* modeName = mode == Speed2x ? "2x" : (mode == SpeedSlow ? "slow" : "1x");
    const char* result = won ? "won" : (lost ? "lost" : "unfinished");
    char text[320];
    // A run that never started has a play time of 0, and the test keeps it from dividing by zero.
    // 30 gestures in 12 s print as 2.5/s.
    const float rate = playTime > 0.0f ? static_cast<float>(gestures) / playTime : 0.0f;
    int n =
        std::snprintf(text, sizeof text,
                      "stage %2d %-4s timeline %6.1f s  monsters %3d (combo %3d)  %-10s at %6.1f s  hearts %d  "
                      "%-12s  kills %3d  gestures %4d (%.1f/s, busiest 2 s: %2d)  most on road %2d",
                      sn, modeName, timelineLength, monsters, comboMax, result, playTime, hearts,
                      fullCombo ? "full combo" : "combo broken", kills, gestures, rate, busiestTwoSeconds, mostAlive);
    // snprintf returns the length the full text needs, even when it was cut. Only when n is below
    // the buffer size does text + n point at the terminator, and only then does the remaining size
    // not wrap around.
    if (sn == StageManager::UnlimitStageSn && n > 0 && n < static_cast<int>(sizeof text)) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  level %d, walks shortened %d times",
                      unlimitLevel, reduceCount);
    }
    return text;
}

void StagePlayer::switchBuffs(int sn, SpeedMode mode)
{
    BuffManager* buffs = BuffManager::getInstance();
    buffs->inactivateAllBuff();
    // The two special stages get their fixed pair of buffs whatever the mode, so the speed mode
    // only counts for the others.
    if (sn == StageManager::UnlimitStageSn || sn == StageManager::AdOutStageSn) {
        buffs->activateBuff(Buff::TypeShield);
        buffs->activateBuff(Buff::TypeMapCannon);
        return;
    }
    if (mode == Speed2x) {
        buffs->activateBuff(Buff::TypeSpeedUp);
    } else if (mode == SpeedSlow) {
        buffs->activateBuff(Buff::TypeFriendly);
    }
}

StageRun StagePlayer::play(int sn, SpeedMode mode, float timeLimit, float dt, const StagePolicy::Limits& limits)
{
    StageRun run;
    run.sn = sn;
    run.mode = mode;

    StageManager* stages = StageManager::getInstance();
    NpcManager* npcs = NpcManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    Stage* stage = nullptr;
    for (Stage* each : stages->getStages()) {
        if (each->sn == sn) {
            stage = each;
        }
    }
    // An unknown number returns the default record, neither won nor lost, before any manager has
    // been touched.
    if (stage == nullptr) {
        return run;
    }

    npcs->hideAllNpc();
    stages->clearStage();
    status->initAll();
    // The buffs must be on before the timeline is read, because slow mode stretches the entry
    // times during reading: an entry at 1 s lands at 1.75 s.
    switchBuffs(sn, mode);
    if (stages->isUnlimitStage(stage)) {
        stages->createUnlimitStage(stage);
    } else {
        stages->createStageDataByStage(stage);
    }
    // back() needs an entry. A stage without a readable pattern has an empty queue and keeps a
    // length of 0. For the unlimited stage this is the length of the first batch only.
    if (!stages->getStageData().empty()) {
        run.timelineLength = stages->getStageData().back()->enterTime;
    }
    run.monsters = stages->getNpcCountWithoutVillager();
    run.comboMax = status->getComboMax();

    bool gameOver = false;
    float now = 0.0f;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The lambda holds a reference to a local variable, so the listener has to be removed before
    // this method returns. The same goes for the tracer and `now`.
    engine::EventListenerCustom* listener =
        dispatcher->addCustomEventListener("game_over", [&gameOver] { gameOver = true; });
    // KESTOMAR_STAGE_TRACE=1 prints the road whenever the hero is hurt.
    engine::EventListenerCustom* tracer = nullptr;
    if (std::getenv("KESTOMAR_STAGE_TRACE") != nullptr) {
        tracer = dispatcher->addCustomEventListener("combo_hide", [&now, npcs] {
            std::printf("  hurt at %.2f s:", now);
            for (const Npc* npc : npcs->getNpcs()) {
                // An opponent that has reached the hero's line is printed even when it no longer
                // counts as alive, unless it is a villager-like kind.
                const bool arrived = npc->getElapsedTime() >= npc->getHeadOutTime() + npc->getWalkingTime();
                if (npc->isAlive() || (arrived && !isVillagerLikeKind(npc->getKind()))) {
                    std::printf(" [kind %d track %d hp %d t %.2f/%.2f%s]", npc->getKind(), npc->getTrack(),
                                npc->getHp(), npc->getElapsedTime(), npc->getHeadOutTime() + npc->getWalkingTime(),
                                npc->IsDying() ? " dying" : "");
                }
            }
            std::printf("\n");
        });
    }

    StagePolicy policy(limits);
    std::deque<float> recent;
    while (now < timeLimit) {
        if (policy.play(now) != StagePolicy::Gesture::None) {
            recent.push_back(now);
            // The window is open at its old end: at 5.0 s a gesture made at 3.0 s drops out. The
            // gesture just pushed never meets the condition, so the deque cannot run empty here.
            while (recent.front() <= now - 2.0f) {
                recent.pop_front();
            }
            run.busiestTwoSeconds = std::max(run.busiestTwoSeconds, static_cast<int>(recent.size()));
        }
        const int waiting = stages->update(dt);
        m_Driver.step(1, dt);
        now += dt;
        run.mostAlive = std::max(run.mostAlive, npcs->getAliveCount());
        // The loss is looked at before the win, so a frame that brings both counts as lost.
        if (gameOver) {
            run.lost = true;
            break;
        }
        // Both halves are needed: an empty road may be a gap between two entries, and an empty
        // queue may leave opponents still walking.
        if (waiting == 0 && npcs->isNpcAllDead()) {
            run.won = true;
            break;
        }
    }
    dispatcher->removeEventListener(listener);
    if (tracer != nullptr) {
        dispatcher->removeEventListener(tracer);
    }

    // The results are copied before the cleanup below, since clearStage resets stage counters such
    // as the monster count.
    run.playTime = now;
    run.hearts = status->getHeartCount();
    run.fullCombo = status->isFullCombo();
    run.gestures = policy.getGestureCount();
    run.kills = stages->getMobKillCount();
    run.unlimitLevel = stages->getUnlimitLevel();
    run.reduceCount = stages->getDisplayTimeReduceCount();
    npcs->stopAllNpcMove();
    npcs->hideAllNpc();
    stages->clearStage();
    BuffManager::getInstance()->inactivateAllBuff();
    return run;
}
