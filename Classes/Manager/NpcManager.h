#pragma once

#include "Entity/Npc.h"
#include "engine/base/Vector.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace engine {
class Node;
}

struct StageData;

// Every opponent of the play: turns timeline entries into opponents (reusing
// dead ones), keeps them in depth order, finds the one a gesture on a side
// hits, fires the map cannon, and says who is still alive.
// Singleton for the whole process. The list only grows and retains each
// opponent; so does the cache of looks. The layer is the play layer's, not
// owned. Main thread only.
class NpcManager {
public:
    enum Find : int32_t {
        FindLeft = 0,  // the left and the middle track
        FindRight = 1, // the right and the middle track
        FindAll = 2,
    };

    static NpcManager* getInstance();
    static void destroyInstance();

    void setLayer(engine::Node* layer) { m_Layer = layer; }
    engine::Node* getLayer() const { return m_Layer; }
    void setZOrderRange(int a, int b);
    void setZOrderBehindRoad(int a, int b);

    // When the play layer goes: the opponents and the looks go too, and with
    // them the pictures only they still held (the next stage start makes them again).
    void releaseNpcs();
    // At stage start: every look built and `count` opponents made ahead, so
    // that spawning them during play only revives.
    void prepare(size_t count);
    // Puts an entry on the road, `lateness` seconds along its way; null
    // without a layer.
    Npc* createNpc(const StageData* data, float lateness);
    // Depth order, then every opponent's frame.
    void update(float dt);

    void attackLeft();
    void attackRight();
    void pushLeft();
    void pushRight();
    void mapCannonFire();

    Npc* findFrontmostNpc(Find find) const;
    Npc* findDeadNpc() const;
    void hideAllNpc();
    bool isNpcAllDead() const;
    bool isNpcAllDeadOrDying() const;
    int getAliveCount() const;
    void stopAllNpcMove();

    const engine::Vector<Npc*>& getNpcs() const { return m_Npcs; }
    // The look of an animation number from the animation catalogue, built
    // on first use and shared; null for a number without frames.
    const NpcLook* getLook(int animSn);

    ~NpcManager();

private:
    NpcManager() = default;
    void attack(Find find);
    void sortByDepth();

    static NpcManager* m_Instance;

    engine::Vector<Npc*> m_Npcs;
    int m_FrontZMin = 3001;
    int m_FrontZMax = 3999;
    engine::Node* m_Layer = nullptr;
    int m_BehindZMin = 1001;
    int m_BehindZMax = 1999;
    std::unordered_map<int, NpcLook> m_Looks;
};

// The depth order of NpcManager::update: on the road from the nearest up,
// then the rising ones from the highest down, then the dead.
bool comparePosYFromSmallToLarge(Npc* a, Npc* b);
