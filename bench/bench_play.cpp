// Plays a stage's frames with 40 opponents on the road: the timeline
// releasing a steady stream of entries, every opponent kind walking, rising,
// jumping, showing itself and arriving, and all the road scenery of area 1.
// Reports the time per frame against the 16.67 ms budget and the heap
// allocations per frame once the pools have reached their working size.
#include "AllocationCount.h"
#include "GameSingletons.h"
#include "Manager/AdornmentManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/RoadLayer.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Util/ConstValue.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int OnRoad = 40;
constexpr float WalkingTime = 8.0f;
constexpr int WarmUpFrames = 600;
constexpr int MeasuredFrames = 20000;

// Kind, look and hp of the entries, dealt in turn: every behaviour class.
struct Entry {
    int kind;
    int animSn;
    int hp;
};
constexpr Entry Entries[] = {
    {1, 2, 1}, {0, 1, 1}, {3, 6, 2},   {4, 9, 2},  {5, 11, 2}, {1, 3, 3},  {6, 14, 1}, {8, 17, 1},
    {2, 5, 1}, {9, 4, 2}, {10, 22, 2}, {4, 10, 3}, {3, 7, 2},  {5, 12, 3}, {6, 15, 2}, {7, 0, 1},
};

class RoadStub : public RoadLayer {
public:
    explicit RoadStub(engine::Node* node) : m_Node(node) {}
    void addRoadClippingChild(engine::Node* node, int z) override { m_Node->addChild(node, z); }

private:
    engine::Node* m_Node;
};

// An asset root with the game's res/ tree (the authored data, and what the
// build has drawn when it has) and the benchmark's timeline.
std::filesystem::path makeAssetRoot()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "kestomar_bench_play";
    fs::remove_all(root);
    fs::create_directories(root / "res");
    for (const fs::path& source : {fs::path(KESTOMAR_DATA_DIR), fs::path(KESTOMAR_RES_DIR)}) {
        if (!fs::is_directory(source)) {
            continue;
        }
        for (const auto& item : fs::directory_iterator(source)) {
            const fs::path link = root / "res" / item.path().filename();
            if (!fs::exists(link)) {
                fs::create_directory_symlink(item.path(), link);
            }
        }
    }
    fs::create_directories(root / "res" / "bench");
    std::ofstream pattern(root / "res" / "bench" / "play.csv");
    const float gap = (1.5f + WalkingTime) / static_cast<float>(OnRoad);
    const int rows = static_cast<int>((WarmUpFrames + MeasuredFrames) * FrameSeconds / gap) + OnRoad * 2;
    for (int i = 0; i < rows; ++i) {
        const Entry& e = Entries[static_cast<size_t>(i) % std::size(Entries)];
        pattern << e.kind << ',' << (i == 0 ? 0.5f : gap) << ',' << i % 3 << ',' << e.hp << ',' << e.animSn << ','
                << WalkingTime << '\n';
    }
    return root;
}

void loadSheets()
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    const char* sheets[] = {
        "res/game/ingame.plist",    "res/scene/area1/scene_1.plist", "res/npc/m0_villager1.plist",
        "res/npc/m1_deebay1.plist", "res/npc/m1_deebay2.plist",      "res/npc/m1_deebay3.plist",
        "res/npc/m2_shape1.plist",  "res/npc/m3_ghost1.plist",       "res/npc/m3_ghost2.plist",
        "res/npc/m4_shadow1.plist", "res/npc/m4_shadow2.plist",      "res/npc/m5_jump1.plist",
        "res/npc/m5_jump2.plist",   "res/npc/m6_fire1.plist",        "res/npc/m6_fire2.plist",
        "res/npc/m8_bomb1.plist",   "res/npc/m10_villager3.plist",
    };
    for (const char* sheet : sheets) {
        if (!cache->addSpriteFramesWithFile(sheet)) {
            std::fprintf(stderr, "bench_play: no sheet %s (opponents then draw without pictures)\n", sheet);
        }
    }
}

void BM_PlayFrame(benchmark::State& state)
{
    // The game's own set-up, without a test driver's log and audio recorders.
    engine::setLogToStderr(false);
    engine::setRandomSeed(1);
    std::unique_ptr<engine::AudioBackend> audio = engine::Audio::getInstance().setBackend(nullptr);
    engine::UserDefault::getInstance().openInMemory();
    // Sprite sheets need a GL context for their textures.
    std::unique_ptr<engine::OffscreenSurface> surface = engine::OffscreenSurface::create(64, 64);
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(640.0f, 1136.0f, engine::ResolutionPolicy::ShowAll);
    director->setFrameSize(640.0f, 1136.0f);
    const std::filesystem::path root = makeAssetRoot();
    engine::FileUtils::getInstance().setAssetRoot(root.string());
    if (surface) {
        loadSheets();
    }
    ConstValue::IsInvincible = true; // arrivals go on hurting, but the play never ends

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    director->mainLoop(FrameSeconds);
    RoadStub road(layer);
    NpcManager::getInstance()->setLayer(layer);
    AdornmentManager::getInstance()->setLayer(layer);
    DecorationManager::getInstance()->setLayer(&road);
    PillarManager::getInstance()->setLayer(layer);
    SectionManager::getInstance()->setLayer(&road);

    StageManager* stages = StageManager::getInstance();
    StatusManager::getInstance()->initAll();
    stages->initAll();
    stages->setPlayingArea(stages->getAreaBySn(1));
    stages->setStageDataByParsingCsv("res/bench/play.csv", 0.0f, false);
    AdornmentManager::getInstance()->createInitAdornments(1);
    DecorationManager::getInstance()->createInitDecorations();
    AdornmentManager::getInstance()->startInitAdornments(1);
    DecorationManager::getInstance()->startInitDecorations();

    for (int i = 0; i < WarmUpFrames; ++i) {
        stages->update(FrameSeconds);
        director->mainLoop(FrameSeconds);
    }

    const uint64_t before = alloccount::total();
    uint64_t frames = 0;
    uint64_t alive = 0;
    for (auto _ : state) {
        stages->update(FrameSeconds);
        director->mainLoop(FrameSeconds);
        alive += static_cast<uint64_t>(NpcManager::getInstance()->getAliveCount());
        ++frames;
    }
    const uint64_t allocations = alloccount::total() - before;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["opponents_on_road"] = static_cast<double>(alive) / static_cast<double>(frames);
    // Wall time over frames x budget, in percent.
    state.counters["budget_percent"] = benchmark::Counter(static_cast<double>(frames) * FrameSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sheets"] = surface ? 1 : 0;

    stages->clearStage();
    NpcManager::getInstance()->hideAllNpc();
    layer->removeAllChildren();
    AdornmentManager::getInstance()->setLayer(nullptr);
    DecorationManager::getInstance()->setLayer(nullptr);
    PillarManager::getInstance()->setLayer(nullptr);
    SectionManager::getInstance()->setLayer(nullptr);
    GameSingletons::destroyAll();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
    surface.reset();
    engine::Audio::getInstance().setBackend(std::move(audio));
    std::filesystem::remove_all(root);
}

} // namespace

BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(MeasuredFrames);

// Said in the output's context, so a figure is never read as a drawn frame.
const bool g_SaysWhatItMeasures =
    (benchmark::AddCustomContext(
         "measures", "the game's logic only: the stage is stepped, nothing is drawn (bench_game draws the real frame)"),
     true);

BENCHMARK_MAIN();
