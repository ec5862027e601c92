#pragma once

#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ActionTests {

// A manager of its own, stepped by hand, and a check that every object a
// test made is gone once the manager is empty and the pool drained.
using namespace engine;

class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AutoreleasePool::getInstance().drain();
        m_HadDirector = Director::getInstanceIfAlive() != nullptr;
        m_LiveAtStart = Ref::liveCount();
    }

    void TearDown() override
    {
        m_Manager.removeAllActions();
        if (!m_HadDirector) {
            Director::destroyInstance();
        }
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(Ref::liveCount(), m_LiveAtStart) << "objects leaked or released too often";
    }

    Node* makeNode(const Vec2& position = {})
    {
        Node* node = Node::create();
        node->setPosition(position);
        return node;
    }

    void run(Action* action, Node* target) { m_Manager.addAction(action, target, false); }

    void step(const std::vector<float>& frames)
    {
        for (float dt : frames) {
            m_Manager.update(dt);
        }
    }

    void step(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i) {
            m_Manager.update(dt);
        }
    }

    ActionManager m_Manager;

private:
    bool m_HadDirector = false;
    int64_t m_LiveAtStart = 0;
};

// A node that reports its own destruction.
class Tracked : public engine::Node {
public:
    static Tracked* create(bool* destroyed)
    {
        auto* node = new Tracked(destroyed);
        node->init();
        node->autorelease();
        return node;
    }
    ~Tracked() override { *m_Destroyed = true; }

private:
    explicit Tracked(bool* destroyed) : m_Destroyed(destroyed) {}
    bool* m_Destroyed;
};

} // namespace ActionTests
