/*
 * Sets up and takes down the game for the shop tests and gives them shortcuts to open a screen,
 * reach its pages and read back state. The openers first swap the running scene for an empty one
 * and step, then build the stage list and step again so it is running when they return it. The
 * page lookups start from the running scene on every call and give null when a level is missing.
 */
#include "Shop/ShopTest.h"

#include "BuffInfo.h"
#include "BuffInfoBoard.h"
#include "BuyBuffPage.h"
#include "StageListLayer.h"

#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Analytics.h"
#include "Platform/Native.h"
#include "Util/Bag.h"

#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

void ShopTest::SetUp()
{
    GameHarness::SetUp();
    enableRendering();
    // The manager outlives a single test, so it is dropped here to keep active buffs from an
    // earlier one out of this one.
    BuffManager::destroyInstance();
    // These three are members of the fixture registered by address, so TearDown has to unregister
    // them before the fixture is destroyed.
    Native::setHostActivity(&m_Host);
    Native::setGameServices(&m_Services);
    Analytics::setKit(&m_Analytics);
    // A fixed seed makes the random choices repeat from run to run.
    engine::setRandomSeed(7);
}

void ShopTest::TearDown()
{
    // Textures are names in this test's GL context: they go before it does.
    engine::Director::getInstance()->end();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    // Objects waiting in the pool may still hold textures, so they are released while the GL
    // context exists.
    engine::AutoreleasePool::getInstance().drain();
    BuffManager::destroyInstance();
    GameHarness::TearDown();
    Analytics::setKit(nullptr);
    Native::setGameServices(nullptr);
    Native::setHostActivity(nullptr);
}

void ShopTest::leaveScene()
{
    // Without a running scene there is nothing to leave. Otherwise the step lets the empty scene
    // take over before the caller goes on.
    if (runningScene() != nullptr) {
        driver().runScene(engine::Scene::create());
        step();
    }
}

void ShopTest::startCase()
{
    // The scene goes before the shared state is reset, so no screen is still running on the bag
    // and buffs being emptied, and whatever it reports while leaving is cleared too.
    leaveScene();
    Bag::getInstance()->clear();
    BuffManager::getInstance()->inactivateAllBuff();
    m_Analytics.clear();
    m_Services.achievements.clear();
    m_Host.clear();
}

StageListLayer* ShopTest::openBuffPage(int sn, bool adBuffGranted, bool noNetwork)
{
    // The scene before goes first, as it does between the game's screens.
    leaveScene();
    driver().runScene(StageListLayer::createScene(adBuffGranted, true, stageBySn(sn), true, noNetwork, false));
    step();
    return stageList();
}

StageListLayer* ShopTest::openAreaPage()
{
    leaveScene();
    driver().runScene(StageListLayer::createScene(false, false, nullptr, false, false, false));
    step();
    return stageList();
}

// Sends both touches without stepping a frame itself, for input that must arrive before the next
// frame.
void ShopTest::quickTap(const engine::Node* node)
{
    const engine::Vec2 at = worldCentre(node);
    driver().touchBegin(at, 1);
    driver().touchEnd(at, 1);
}

StageListLayer* ShopTest::stageList() const
{
    return findNodeOfType<StageListLayer>(false);
}

BuyBuffPage* ShopTest::buffPage() const
{
    StageListLayer* list = stageList();
    return list != nullptr ? list->getBuyBuffPage() : nullptr;
}

BuffInfoBoard* ShopTest::board() const
{
    BuyBuffPage* page = buffPage();
    return page != nullptr ? page->getBoard() : nullptr;
}

BuffInfo* ShopTest::slot(int index) const
{
    BuffInfoBoard* b = board();
    return b != nullptr ? b->getSlot(index) : nullptr;
}

SettingPage* ShopTest::settingPage() const
{
    StageListLayer* list = stageList();
    return list != nullptr ? list->getSettingPage() : nullptr;
}

Stage* ShopTest::stageBySn(int sn)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            return stage;
        }
    }
    return nullptr;
}

void ShopTest::setCoins(int amount)
{
    StatusManager* status = StatusManager::getInstance();
    // Coins can only be added here, so the difference is passed and may be negative: going from
    // 300 to 230 adds -70.
    status->addCoin(amount - status->getCoin());
}

int ShopTest::coins()
{
    return StatusManager::getInstance()->getCoin();
}

int ShopTest::storedCoins()
{
    // Reads the saved value rather than the manager's, so a test can tell whether a change was
    // really written.
    return engine::UserDefault::getInstance().getIntegerForKey("coin", 0);
}

void ShopTest::setTotalStars(int stars)
{
    StageManager* stages = StageManager::getInstance();
    // Fills stages from number 1 with up to three stars each: 7 gives 3, 3 and 1. The numbers must
    // run without gaps, and later stages keep the stars they had, so the total holds only if those
    // have none.
    for (int sn = 1; stars > 0; ++sn) {
        const int here = stars < 3 ? stars : 3;
        stages->setStarCountByStage(stageBySn(sn), here, Speed1x);
        stars -= here;
    }
}

bool ShopTest::showsFrame(const engine::Sprite* sprite, const std::string& frameName)
{
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // Compares frame pointers, so the sprite must use the very frame held by the cache. An unknown
    // name or a null sprite gives false.
    return sprite != nullptr && frame != nullptr && sprite->getSpriteFrame() == frame;
}

std::vector<std::string> ShopTest::effects()
{
    return driver().audio().effectsPlayed();
}

uint64_t ShopTest::drawnInside(const engine::Node* node)
{
    // Draws first, so the pixels read below show the current state and not the last frame.
    engine::Director::getInstance()->drawScene();
    const engine::Size size = node->getContentSize();
    const engine::Vec2 low = node->convertToWorldSpace({0.0f, 0.0f});
    const engine::Vec2 high = node->convertToWorldSpace({size.width, size.height});
    const std::vector<engine::Color4B> pixels =
        renderer()->readPixels(static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x - low.x),
                               static_cast<int>(high.y - low.y));
    uint64_t hash = 1469598103934665603ull;
    for (const engine::Color4B& p : pixels) {
        for (uint8_t channel : {p.r, p.g, p.b, p.a}) {
            // Multiplying after each xor makes the order of the channels count as well as their
            // values. Unsigned overflow wraps, so equal pixels always give equal hashes.
            hash = (hash ^ channel) * 1099511628211ull;
        }
    }
    return hash;
}

engine::Vec2 ShopTest::worldAnchor(const engine::Node* node)
{
    return node->convertToWorldSpace(node->getAnchorPointInPoints());
}
