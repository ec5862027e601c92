#include "RealGame.h"

#include "FrameProbe.h"

#include "Autoplay.h"
#include "Screen.h"

#include "Entity/Npc.h"
#include "Entity/NpcKind.h"
#include "GameLayer.h"
#include "Manager/NpcManager.h"
#include "Manager/StatusManager.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// Steady play allocates nothing in the game or the engine, in any frame:
// the built-in player plays whole stages with every frame drawn, taps and
// swipes land, opponents and scenery are revived from the stage's pools, are
// struck, pushed and die with their effects, coins spray, the labels count,
// the hero is hurt, the cannon fires, the boss comes.
//
// Counted: the malloc family and operator new on this thread outside GL
// calls (FrameProbe.h), from just before a frame's touches to the end of its
// drawing, from the first frame of play on. Left out: the frames out of play
// (the opening, the victory) and the frame that ends the stage with its
// overlay; what the stage needs is made when it is built.
// KESTOMAR_TRACE_ALLOCATIONS=1 prints where each counted allocation came from.
class SteadyPlayAllocationTest : public RealGame {
protected:
    struct Stretch {
        int frames = 0;
        int allocating = 0;
        uint64_t allocations = 0;
        std::string firstAllocating; // "frame N: K" for the first few
        bool hurt = false;           // the hero lost a heart in a counted frame
    };

    // Events of play the built-in player may not bring about, each in a
    // frame of its own (0: never), made in the frame as the game makes them.
    struct Events {
        int cannonFrame = 0; // the map cannon fires, as its button would
        int hurtFrame = 0;   // the nearest monster reaches the hero
    };

    static std::function<void()> eventOf(int frame, const Events& events)
    {
        GameLayer* game = autoplay::findGameLayer();
        if (game == nullptr) {
            return nullptr;
        }
        if (frame == events.cannonFrame) {
            return [game] { game->mapCannonFire(nullptr); };
        }
        if (frame == events.hurtFrame) {
            Npc* monster = nullptr;
            for (Npc* npc : NpcManager::getInstance()->getNpcs()) {
                if (npc->isAlive() && !npc->IsDying() && !isVillagerLikeKind(npc->getKind())) {
                    monster = npc;
                }
            }
            return monster != nullptr ? std::function<void()>([monster] { monster->act(); }) : nullptr;
        }
        return nullptr;
    }

    // The frame that won or lost makes the overlay that ends the stage.
    static bool endedTheStage()
    {
        const GameLayer* game = autoplay::findGameLayer();
        return game == nullptr || game->getVictoryLayer() != nullptr || game->getGameOverLayer() != nullptr;
    }

    // Plays stage `sn` at 1x from its buff page to its end.
    Stretch play(int sn, const Events& events)
    {
        Stretch stretch;
        if (!autoplay::openBuffPage(sn, Speed1x)) {
            ADD_FAILURE() << "no stage " << sn;
            return stretch;
        }
        // Debug lines cost nothing in the program, where nobody reads them;
        // the test driver's sink would format each. Its recording audio
        // would keep a record of each sound.
        engine::setLogLevel(engine::LogLevel::Warning);
        std::unique_ptr<engine::AudioBackend> recording = engine::Audio::getInstance().setBackend(nullptr);
        const bool trace = std::getenv("KESTOMAR_TRACE_ALLOCATIONS") != nullptr;
        int playFrame = 0;
        uint64_t before = 0;
        int hearts = 0;

        autoplay::AutoplayOptions options;
        options.from = sn;
        options.until = sn;
        options.drawEvery = 1;
        options.out = m_Out;
        options.beforeFrame = [&] {
            const std::function<void()> event = eventOf(playFrame + 1, events);
            hearts = StatusManager::getInstance()->getHeartCount();
            probe::watchThisThread(true);
            probe::traceOwnAllocations(trace);
            before = probe::counts().ownAllocations;
            if (event) {
                event();
            }
        };
        options.afterFrame = [&](bool playing) {
            const uint64_t made = probe::counts().ownAllocations - before;
            probe::traceOwnAllocations(false);
            probe::watchThisThread(false);
            const bool counted = playing && !endedTheStage();
            playFrame += counted ? 1 : 0;
            if (trace && made > 0) {
                std::fprintf(stderr, "probe: %s made the %llu allocations above\n",
                             counted ? ("frame " + std::to_string(playFrame) + " of play").c_str()
                                     : "a frame not counted",
                             static_cast<unsigned long long>(made));
            }
            if (!counted) {
                return true;
            }
            ++stretch.frames;
            stretch.hurt = stretch.hurt || StatusManager::getInstance()->getHeartCount() < hearts;
            if (made > 0 && ++stretch.allocating <= 5) {
                stretch.firstAllocating += " frame " + std::to_string(playFrame) + ": " + std::to_string(made);
            }
            stretch.allocations += made;
            return true;
        };
        EXPECT_EQ(autoplay::runAutoplay(options), 0) << output();

        engine::Audio::getInstance().setBackend(std::move(recording));
        engine::setLogLevel(engine::LogLevel::Debug);
        return stretch;
    }
};

TEST_F(SteadyPlayAllocationTest, NoFrameOfPlayAllocates)
{
    // The stage bench_game measures, played to its boss and its end, with a
    // hurt; then the one with the most opponents before it, with a cannon shot.
    const struct {
        int sn;
        Events events;
        int atLeastFrames;
    } stages[] = {{25, {0, 1500}, 6000}, {23, {1200, 0}, 6000}};
    for (const auto& stage : stages) {
        const Stretch stretch = play(stage.sn, stage.events);
        EXPECT_GE(stretch.frames, stage.atLeastFrames) << "stage " << stage.sn << " ended too soon to tell";
        EXPECT_TRUE(stretch.hurt || stage.events.hurtFrame == 0) << "stage " << stage.sn << ": the hero was never hurt";
        EXPECT_EQ(stretch.allocations, 0u)
            << "stage " << stage.sn << ": " << stretch.allocating << " of " << stretch.frames << " frames allocated ("
            << stretch.firstAllocating << " ); KESTOMAR_TRACE_ALLOCATIONS=1 says where";
    }
}

} // namespace
