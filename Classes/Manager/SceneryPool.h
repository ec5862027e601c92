#pragma once

#include "engine/base/InsertionSort.h"
#include "engine/base/Log.h"
#include "engine/base/Vector.h"

#include <algorithm>
#include <cstddef>

// The pooling every scenery manager shares. A manager derives from
// SceneryPool<itself, its object type> and gives only what differs:
//   bool hasLayer() const                          whether there is a layer to draw into
//   void attach(Object* object, int z)             where its objects go
//   bool isBefore(const Object&, const Object&)    its order of the objects on the road
// The pool keeps every object it ever made, retained; objects are revived,
// never destroyed during play. An object counts as on the road while it is
// alive and has a parent: one whose layer let it go is reused like a retired one.
//
// One instance per manager, created on first use; main thread only.
template <typename Manager, typename Object> class SceneryPool {
public:
    static Manager* getInstance()
    {
        if (m_Instance == nullptr) {
            m_Instance = new Manager();
        }
        return m_Instance;
    }
    static void destroyInstance()
    {
        delete m_Instance;
        m_Instance = nullptr;
    }

    // The local z-orders of objects in front of the road, either argument order.
    void setZOrderRange(int a, int b) { m_Front = ZRange::of(a, b); }
    int getAliveCount() const { return static_cast<int>(std::count_if(m_Objects.begin(), m_Objects.end(), isOnRoad)); }
    // Sorts the objects, rewrites the z-orders of those on the road, then advances every object.
    void update(float dt)
    {
        sortObjects();
        int n = 0;
        for (Object* object : m_Objects) {
            if (!isOnRoad(object)) {
                break;
            }
            object->setLocalZOrder(upperBoundFor(*object) - n);
            ++n;
        }
        for (Object* object : m_Objects) {
            object->update(dt);
        }
    }
    const engine::Vector<Object*>& getObjects() const { return m_Objects; }
    // When the play layer goes: the objects go too, and with them the pictures
    // only they still held (the next stage start makes them again).
    void releaseObjects() { m_Objects.clear(); }
    // At stage start: `count` objects made ahead, so that play only revives them.
    void prepare(size_t count)
    {
        m_Objects.reserve(count);
        while (m_Objects.size() < count) {
            Object* object = Object::create();
            if (object == nullptr) {
                return;
            }
            object->setAlive(false);
            m_Objects.pushBack(object);
        }
    }

protected:
    struct ZRange {
        int lower = 0;
        int upper = 0;
        static ZRange of(int a, int b) { return {std::min(a, b), std::max(a, b)}; }
    };

    SceneryPool(ZRange front, ZRange behind) : m_Front(front), m_Behind(behind) {}
    ~SceneryPool() = default;

    // The local z-orders of objects behind the road, either argument order.
    void setBehindRoadRange(int a, int b) { m_Behind = ZRange::of(a, b); }

    // The creation steps: revive or make an object, give it its path with
    // `setData(object)`, advance it by t, log `operation`, and attach it.
    template <typename SetData> Object* createObject(const char* operation, float t, SetData&& setData)
    {
        Manager& manager = static_cast<Manager&>(*this);
        if (!manager.hasLayer()) {
            return nullptr;
        }
        Object* object = acquire();
        if (object == nullptr) {
            return nullptr;
        }
        setData(*object);
        object->setElapsedTime(t);
        object->move(t);
        engine::log("%s elapsedTime:%f", operation, t);
        // Upper bound - alive count + 1, the count including this object,
        // which is not on the road yet.
        manager.attach(object, upperBoundFor(*object) - getAliveCount());
        return object;
    }

    void hideAll()
    {
        for (Object* object : m_Objects) {
            if (object->isAlive()) {
                object->setAlive(false);
            }
        }
    }

private:
    static bool isOnRoad(const Object* object) { return object->isAlive() && object->getParent() != nullptr; }

    int upperBoundFor(const Object& object) const { return object.isBehindRoard() ? m_Behind.upper : m_Front.upper; }

    // The last object off the road, else a new one.
    Object* acquire()
    {
        for (size_t i = m_Objects.size(); i-- > 0;) {
            Object* object = m_Objects[i];
            if (!isOnRoad(object)) {
                object->setAlive(true);
                return object;
            }
        }
        Object* object = Object::create();
        if (object != nullptr) {
            m_Objects.pushBack(object);
        }
        return object;
    }

    // Objects on the road first, in the manager's order, the rest after.
    bool precedes(const Object* a, const Object* b) const
    {
        const bool aOnRoad = isOnRoad(a);
        if (aOnRoad != isOnRoad(b)) {
            return aOnRoad;
        }
        return aOnRoad && static_cast<const Manager&>(*this).isBefore(*a, *b);
    }

    void sortObjects()
    {
        engine::insertionSort(m_Objects.raw(), [this](const Object* a, const Object* b) { return precedes(a, b); });
    }

    inline static Manager* m_Instance = nullptr;

    ZRange m_Front;
    ZRange m_Behind;
    engine::Vector<Object*> m_Objects;
};
