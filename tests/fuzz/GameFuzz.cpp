// The whole game with one data file replaced: the catalogues, the strings,
// the animations, the services configuration or the played stage's pattern.
// The input's first byte picks the file, the second the stage (and, with
// its high four bits all set, the start screen first); the rest is the
// file. The stage is played for three seconds after its opening with taps
// and swipes on both sides.
#include "FuzzSupport.h"
#include "GameLayer.h"
#include "GameSingletons.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "StartLayer.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/HeadlessDriver.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int FirstStage = 1;
constexpr int StageChoices = 5;

// The pictures and sprite sheets are no input here: loaded once, they stay
// for every later run instead of going with each scene (decoding and reading
// them again was most of a run).
void keepDecodedPictures()
{
    static std::set<const engine::Texture*> known;
    static std::vector<engine::RefPtr<engine::Texture>> kept;
    engine::TextureCache::getInstance()->forEachTexture([](const engine::Texture& texture) {
        if (known.insert(&texture).second) {
            kept.emplace_back(const_cast<engine::Texture*>(&texture));
        }
    });
    static const std::vector<std::string> sheets = [] {
        std::vector<std::string> found;
        const std::filesystem::path root = FuzzSupport::assetCopy();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "res")) {
            if (entry.path().extension() == ".plist") {
                found.push_back(entry.path().lexically_relative(root).string());
            }
        }
        return found;
    }();
    static std::set<std::string> leased;
    static std::vector<engine::SpriteFrameCache::SheetLease> leases;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) {
        if (!leased.contains(sheet) && cache->isSpriteFramesWithFileLoaded(sheet)) {
            leased.insert(sheet);
            leases.push_back(cache->leaseSheet(sheet));
        }
    }
}

std::string replacedFile(uint8_t pick, int sn)
{
    static const char* const Files[] = {
        "res/data/en/stage_list.csv",  "res/data/en/area_list.csv",  "res/data/en/buff_list.csv",
        "res/data/en/string_list.csv", "res/data/monster_anime.csv", "res/config/services.csv",
    };
    constexpr size_t Count = std::size(Files);
    return pick % (Count + 1) == Count ? "res/pattern/m" + std::to_string(sn) + ".csv" : Files[pick % (Count + 1)];
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void play(int sn, bool startScreen, std::string_view moves)
{
    engine::HeadlessDriver driver;
    driver.expectError(""); // damaged data is what this run is about
    engine::setLanguageOverride("en");
    GameSingletons::destroyAll();
    // Straight into play: the tip pages before a first play wait for taps.
    for (int n = FirstStage; n < FirstStage + StageChoices; ++n) {
        engine::UserDefault::getInstance().setBoolForKey("stage_" + std::to_string(n) + "_tip_showed", true);
    }
    if (startScreen) {
        driver.runScene(StartLayer::createScene());
        driver.step(30);
    }

    Stage* stage = nullptr;
    for (Stage* s : StageManager::getInstance()->getStages()) {
        stage = s->sn == sn ? s : stage;
    }
    if (stage != nullptr) {
        StageManager::getInstance()->createStageDataByStage(stage);
        driver.runScene(GameLayer::createScene(stage));
        driver.advance(GameLayer::OpeningFade + 0.1f, 0.25f); // nothing moves behind the fade
        for (int frame = 0; frame < 180; ++frame) {
            const uint8_t move =
                moves.empty() ? 0 : static_cast<uint8_t>(moves[static_cast<size_t>(frame) % moves.size()]);
            if (frame % 12 == 0) {
                const float x = move % 2 == 0 ? 160.0f : 480.0f;
                if (move % 5 == 0) {
                    driver.swipe({x, 400.0f}, {move % 3 == 0 ? x + 200.0f : x - 200.0f, 400.0f});
                } else {
                    driver.tap({x, 500.0f});
                }
            }
            driver.step();
        }
        engine::log("game fuzz: stage %d played with %zu opponents made", sn,
                    NpcManager::getInstance()->getNpcs().size());
    }
    keepDecodedPictures();
    engine::Director::getInstance()->end();
    driver.step();
    GameSingletons::destroyAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzSupport::quietLog();
        return FuzzSupport::ensureGlContext() && !FuzzSupport::assetCopy().empty();
    }();
    if (!ready || size < 2) {
        return 0;
    }
    const int sn = FirstStage + data[1] % StageChoices;
    const std::filesystem::path file = FuzzSupport::assetCopy() / replacedFile(data[0], sn);
    const std::string original = readFile(file);
    FuzzSupport::writeFile(file, FuzzSupport::bytesOf(data + 2, size - 2));
    play(sn, (data[1] & 0xf0) == 0xf0, FuzzSupport::bytesOf(data + 2, size - 2));
    FuzzSupport::writeFile(file, original);
    return 0;
}
