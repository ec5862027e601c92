/*
 * Keeps a growing pool of opponents and reuses the dead ones, so play seldom has to make new ones.
 * createNpc revives or makes an opponent, gives it its timeline entry and adds it to the layer;
 * update then sorts the pool, hands out z-orders and advances each opponent. The sort leaves the
 * dead at the back of the list, where findDeadNpc looks first. Gestures and the map cannon act
 * only on opponents that are alive, moving and not behind the road. setLayer must come before
 * createNpc.
 */
#include "Manager/NpcManager.h"

#include "Entity/Npc.h"
#include "Manager/AnimManager.h"
#include "Manager/StatusManager.h"
#include "engine/base/InsertionSort.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Animation.h"

#include <algorithm>

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string ComboMissEvent = "combo_miss";

} // namespace

NpcManager* NpcManager::m_Instance = nullptr;

NpcManager* NpcManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new NpcManager();
    }
    return m_Instance;
}

void NpcManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

NpcManager::~NpcManager() = default;

void NpcManager::setZOrderRange(int a, int b)
{
    m_FrontZMin = std::min(a, b);
    m_FrontZMax = std::max(a, b);
}

void NpcManager::setZOrderBehindRoad(int a, int b)
{
    m_BehindZMin = std::min(a, b);
    m_BehindZMax = std::max(a, b);
}

// Destroys the cached looks, so a pointer got from getLook must not be used after this.
void NpcManager::releaseNpcs()
{
    m_Npcs.clear();
    m_Looks.clear();
}

void NpcManager::prepare(size_t count)
{
    for (int animSn : AnimManager::getInstance()->getAnimSns()) {
        getLook(animSn);
    }
    m_Npcs.reserve(count);
    while (m_Npcs.size() < count) {
        Npc* npc = Npc::createSpare();
        // A failure just leaves the pool smaller; createNpc makes what is missing on demand.
        if (npc == nullptr) {
            return;
        }
        m_Npcs.pushBack(npc);
    }
}

Npc* NpcManager::createNpc(const StageData* data, float lateness)
{
    if (m_Layer == nullptr) {
        return nullptr;
    }
    Npc* npc = findDeadNpc();
    if (npc != nullptr) {
        npc->setAlive(true);
    } else {
        npc = Npc::create();
        if (npc == nullptr) {
            engine::logAssertion(__FILE__, __func__, __LINE__);
            return nullptr;
        }
        m_Npcs.pushBack(npc);
    }
    npc->setData(data);
    npc->setElapsedTime(lateness);
    npc->move(lateness);
    // The count already includes a revived opponent: with three others alive it is 4, and the
    // default range gives 1999 - 4 + 1 = 1996. The next update sets the exact order.
    m_Layer->addChild(npc, m_BehindZMax - getAliveCount() + 1);
    return npc;
}

// Two dead opponents compare false both ways, as a strict ordering needs. Opponents on the road at
// y 100 and 300 and rising ones at 350 and 400 come out as 100, 300, 400, 350.
bool comparePosYFromSmallToLarge(Npc* a, Npc* b)
{
    if (!a->isAlive()) {
        return false;
    }
    if (!b->isAlive()) {
        return true;
    }
    const bool aBehind = a->isBehindRoard();
    const bool bBehind = b->isBehindRoard();
    if (!aBehind && !bBehind) {
        return a->getPositionY() < b->getPositionY();
    }
    if (!aBehind) {
        return true;
    }
    if (!bBehind) {
        return false;
    }
    return b->getPositionY() < a->getPositionY();
}

void NpcManager::sortByDepth()
{
    engine::insertionSort(m_Npcs.raw(), comparePosYFromSmallToLarge);
}

void NpcManager::update(float dt)
{
    sortByDepth();
    int i = 0;
    for (Npc* npc : m_Npcs) {
        if (!npc->isAlive()) {
            continue;
        }
        // One counter runs through both groups: two opponents on the road get 3999 and 3998, and a
        // rising one after them gets 1999 - 2 = 1997.
        const int top = npc->isBehindRoard() ? m_BehindZMax : m_FrontZMax;
        if (npc->getLocalZOrder() != top - i) {
            npc->setLocalZOrder(top - i);
        }
        ++i;
    }
    // Indexing reads the size afresh on each pass, so an opponent appended during an update does
    // not invalidate the loop.
    for (size_t k = 0; k < m_Npcs.size(); ++k) {
        m_Npcs[k]->update(dt);
    }
}

Npc* NpcManager::findFrontmostNpc(Find find) const
{
    Npc* best = nullptr;
    for (Npc* npc : m_Npcs) {
        if (!npc->isAlive() || !npc->isMoving() || npc->isBehindRoard()) {
            continue;
        }
        // Track 0 is out of reach for FindLeft and track 1 for FindRight; the middle track 2
        // passes for both.
        if ((find == FindLeft && npc->getTrack() == 0) || (find == FindRight && npc->getTrack() == 1)) {
            continue;
        }
        // The lowest on the screen is the nearest; on a tie the earlier in the list stays.
        if (best == nullptr || npc->getPositionY() < best->getPositionY()) {
            best = npc;
        }
    }
    return best;
}

void NpcManager::attack(Find find)
{
    if (Npc* target = findFrontmostNpc(find)) {
        target->beAttacked();
        return;
    }
    // Only an attack pays for a miss; a push without a target does nothing.
    StatusManager::getInstance()->clearCombo();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ComboMissEvent);
}

void NpcManager::attackLeft()
{
    attack(FindLeft);
}

void NpcManager::attackRight()
{
    attack(FindRight);
}

void NpcManager::pushLeft()
{
    if (Npc* target = findFrontmostNpc(FindLeft)) {
        target->bePushed(true);
    }
}

void NpcManager::pushRight()
{
    if (Npc* target = findFrontmostNpc(FindRight)) {
        target->bePushed(false);
    }
}

void NpcManager::mapCannonFire()
{
    for (size_t i = 0; i < m_Npcs.size(); ++i) {
        Npc* npc = m_Npcs[i];
        if (!npc->isAlive() || !npc->isMoving() || npc->isBehindRoard()) {
            continue;
        }
        if (npc->isMapCannonTarget()) {
            npc->beAttacked();
        } else {
            // Track 0 is pushed with false, as in pushRight, the others with true, as in pushLeft.
            npc->bePushed(npc->getTrack() != 0);
        }
    }
}

// The opponent returned is still dead; the caller has to revive it.
Npc* NpcManager::findDeadNpc() const
{
    for (size_t i = m_Npcs.size(); i > 0; --i) {
        if (!m_Npcs[i - 1]->isAlive()) {
            return m_Npcs[i - 1];
        }
    }
    return nullptr;
}

void NpcManager::hideAllNpc()
{
    for (size_t i = 0; i < m_Npcs.size(); ++i) {
        if (m_Npcs[i]->isAlive()) {
            m_Npcs[i]->setAlive(false);
        }
    }
}

bool NpcManager::isNpcAllDead() const
{
    // An empty list also counts as all dead.
    return std::none_of(m_Npcs.begin(), m_Npcs.end(), [](const Npc* npc) { return npc->isAlive(); });
}

bool NpcManager::isNpcAllDeadOrDying() const
{
    return std::none_of(m_Npcs.begin(), m_Npcs.end(), [](const Npc* npc) { return npc->isAlive() && !npc->IsDying(); });
}

int NpcManager::getAliveCount() const
{
    return static_cast<int>(std::count_if(m_Npcs.begin(), m_Npcs.end(), [](const Npc* npc) { return npc->isAlive(); }));
}

void NpcManager::stopAllNpcMove()
{
    for (Npc* npc : m_Npcs) {
        if (npc->isAlive() && !npc->IsDying()) {
            npc->stopMove();
        }
    }
}

const NpcLook* NpcManager::getLook(int animSn)
{
    constexpr float FrameTime = 0.2f;
    auto found = m_Looks.find(animSn);
    // A look built before its sheet was loaded is built again.
    if (found != m_Looks.end() && !found->second.animation->getFrames().empty()) {
        return &found->second;
    }
    const std::vector<std::string> frames = AnimManager::getInstance()->getAnim(animSn);
    if (frames.empty()) {
        return nullptr;
    }
    // An existing entry is refilled in place, and unordered_map does not move its elements when it
    // grows, so pointers handed out earlier stay valid.
    NpcLook& look = m_Looks[animSn];
    look.standFrameName = frames.front();
    look.animation = engine::Animation::createWithSpriteFrameNames(frames, FrameTime, 1);
    return &look;
}
