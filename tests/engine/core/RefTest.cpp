/*
 * Checks that references balance: objects created through the pool are freed when nothing else
 * holds them, and containers and node trees give back what they took. Small test objects raise a
 * flag in their destructor, so the moment of freeing can be seen from outside. The live object
 * count taken before and after catches leaks that no flag covers.
 */
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/scene/Node.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Probe : public Ref {
public:
    static Probe* create(bool* destroyed)
    {
        auto* p = new Probe(destroyed);
        p->autorelease();
        return p;
    }
    ~Probe() override { *m_Destroyed = true; }

private:
    // Private, so a probe can only come from create() and always starts with the pool holding its
    // one reference.
    explicit Probe(bool* destroyed) : m_Destroyed(destroyed) {}
    bool* m_Destroyed;
};

// Autoreleases another object from its destructor, as nodes freeing children may.
class Chained : public Ref {
public:
    static Chained* create(bool* destroyed)
    {
        auto* c = new Chained();
        c->m_Next = destroyed;
        c->autorelease();
        return c;
    }
    ~Chained() override { Probe::create(m_Next); }

private:
    Chained() = default;
    bool* m_Next = nullptr;
};

} // namespace

TEST(AutoreleasePool, DrainFreesUnretainedAndKeepsRetained)
{
    bool freed = false;
    bool kept = false;
    Probe* a = Probe::create(&freed);
    Probe* b = Probe::create(&kept);
    b->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(a));
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(kept);
    // The drain gave back the pool's reference, which leaves the one from retain().
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    EXPECT_TRUE(kept);
}

TEST(AutoreleasePool, DrainsObjectsAutoreleasedDuringDrain)
{
    bool inner = false;
    Chained::create(&inner);
    // The probe enters the pool while the drain is running, so the drain must go on until the pool
    // is empty and not stop after the objects it started with.
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(inner);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST(RefContainers, VectorAndRefPtrBalanceReferences)
{
    const int64_t before = Ref::liveCount();
    bool freed = false;
    {
        Probe* p = Probe::create(&freed);
        Vector<Probe*> list;
        list.pushBack(p);
        list.pushBack(p);
        RefPtr<Probe> owner(p);
        // One from the pool, two from the list, which holds the same object twice, and one from
        // the RefPtr.
        EXPECT_EQ(p->getReferenceCount(), 4u);
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(p->getReferenceCount(), 3u);
        EXPECT_TRUE(list.eraseObject(p));
        Vector<Probe*> copy = list;
        // Erasing removed one of the two entries, 3 to 2, and the copied list retained the
        // remaining one again.
        EXPECT_EQ(p->getReferenceCount(), 3u);
        owner = nullptr;
        EXPECT_FALSE(freed);
    }
    EXPECT_TRUE(freed);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(RefContainers, NodeTreeFreesWithItsRoot)
{
    HeadlessDriver driver;
    const int64_t before = Ref::liveCount();
    {
        RefPtr<Node> root(Node::create());
        for (int i = 0; i < 10; ++i) {
            Node* child = Node::create();
            root->addChild(child, i % 3);
            child->addChild(Node::create());
        }
        AutoreleasePool::getInstance().drain();
        // The root, ten children and ten grandchildren. After the drain only the tree and the
        // RefPtr hold them.
        EXPECT_EQ(Ref::liveCount(), before + 21);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}
