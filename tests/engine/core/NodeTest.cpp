/*
 * Checks the node tree: how transforms place a node, in which order children are drawn, and how
 * opacity, visibility and running state pass from parent to child. Most tests build a small tree
 * by hand and compare it with numbers worked out from the transform rules. The fixture's driver
 * supplies the running engine, the 640 x 1136 visible area and a captured log in which refused
 * calls can be found.
 */
#include "engine/scene/Node.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(const Vec2& actual, const Vec2& expected)
{
    // Rotation goes through sine and cosine in floats, so right angles do not come out exact and
    // need a tolerance.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class NodeTest : public ::testing::Test {
protected:
    HeadlessDriver m_Driver;
};

} // namespace

TEST_F(NodeTest, TransformPlacesTheAnchorAtThePosition)
{
    struct Case {
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Vec2 local;
        Vec2 expected;
    };
    // Content 100 x 50 at (200, 300).
    const Case cases[] = {
        {{0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, {0.0f, 0.0f}, {200.0f, 300.0f}},
        {{0.5f, 0.5f}, 1.0f, 1.0f, 0.0f, {50.0f, 25.0f}, {200.0f, 300.0f}},
        {{0.5f, 0.0f}, 2.0f, 2.0f, 0.0f, {100.0f, 50.0f}, {300.0f, 400.0f}},
        {{0.5f, 0.5f}, -1.0f, 1.0f, 0.0f, {100.0f, 25.0f}, {150.0f, 300.0f}}, // flipped
        {{0.0f, 0.0f}, 1.0f, 1.0f, 90.0f, {10.0f, 0.0f}, {200.0f, 290.0f}},   // clockwise
        {{0.5f, 0.5f}, 1.0f, 1.0f, -90.0f, {100.0f, 25.0f}, {200.0f, 350.0f}},
    };
    // A point maps to position + rotation(scale * (local - anchor * size)). In the third row the
    // anchor is at (50, 0), so (100, 50) becomes (50, 50), doubled to (100, 100), and lands on
    // (300, 400). Positive rotation is clockwise with y up: in the fifth row (10, 0) turns into
    // (0, -10), giving y = 290.
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize({100.0f, 50.0f});
        node->setAnchorPoint(c.anchor);
        node->setPosition(200.0f, 300.0f);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->convertToWorldSpace(c.local), c.expected);
        // The same pair read backwards, so the inverse is checked for flips and rotations too.
        expectNear(node->convertToNodeSpace(c.expected), c.local);
    }
}

TEST_F(NodeTest, ParentTransformsCompose)
{
    Node* parent = Node::create();
    parent->setPosition(100.0f, 100.0f);
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition(10.0f, 5.0f);
    child->setRotation(180.0f);
    parent->addChild(child);
    // The parent's scale also applies to the child's position: 100 + 2 * 10 = 120 and 100 + 2 * 5
    // = 110. Below, the half turn makes (1, 0) into (-1, 0), which doubles to -2 and gives 118.
    expectNear(child->convertToWorldSpace({0.0f, 0.0f}), {120.0f, 110.0f});
    expectNear(child->convertToWorldSpace({1.0f, 0.0f}), {118.0f, 110.0f});
}

TEST_F(NodeTest, BoundingBoxIsInParentSpace)
{
    Node* node = Node::create();
    node->setContentSize({40.0f, 20.0f});
    node->setAnchorPoint({0.5f, 0.0f});
    node->setPosition(320.0f, 0.0f);
    node->setScale(0.5f);
    // The scaled size is 20 x 10. The anchor puts half the width on each side of x = 320 and the
    // whole height above y = 0.
    const Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 310.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 330.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), 0.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 10.0f);
}

TEST_F(NodeTest, ChildrenSortByZWithStableTies)
{
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 5);
    parent->addChild(b, -1);
    parent->addChild(c, 5);
    parent->addChild(d, 0);
    std::vector<Node*> order;
    parent->walkDrawOrder([&order](Node* n) { order.push_back(n); });
    // The parent itself is visited after children with negative z and before the rest. a and c
    // share z 5 and keep the order in which they were added.
    EXPECT_EQ(order, (std::vector<Node*>{b, parent, d, a, c}));

    a->setLocalZOrder(5); // reordering to the same z moves it behind its ties' newer peers
    order.clear();
    parent->walkDrawOrder([&order](Node* n) { order.push_back(n); });
    EXPECT_EQ(order, (std::vector<Node*>{b, parent, d, c, a}));
}

TEST_F(NodeTest, TagsNamesAndRemoval)
{
    Node* parent = Node::create();
    Node* a = Node::create();
    parent->addChild(a, 0, 1001);
    Node* b = Node::create();
    parent->addChild(b, 0, "b");
    EXPECT_EQ(parent->getChildByTag(1001), a);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(1001);
    EXPECT_EQ(parent->getChildByTag(1001), nullptr);
    b->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // b can still be read after its parent let go because the autorelease pool has not been
    // drained since it was created.
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(NodeTest, AddingAChildTwiceIsRefusedWithAnAssertionLineNamingTheCondition)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    // Refused by an assertion that logs and returns, so the child stays where it was and must be
    // removed from its first parent before it can move.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(m_Driver.countLogged("function:addChild line:"), 1u);
    // Matches the literal text of the condition, so rewording the assertion in addChild breaks
    // this test.
    EXPECT_TRUE(m_Driver.logged("failed: child == nullptr || child->m_Parent == nullptr"));
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenEnabled)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 = 64.25, cut to 64. Switching the cascade on updates existing children at
    // once.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255); // child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    Node* late = Node::create();
    late->setOpacity(255);
    child->addChild(late);
    // A child added later takes on the parent's displayed opacity at that moment, without any
    // further setter call.
    EXPECT_EQ(late->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree)
{
    Scene* scene = Scene::create();
    m_Driver.runScene(scene);
    Layer* layer = Layer::create();
    Node* child = Node::create();
    layer->addChild(child);
    // Adding to a layer that is not running itself starts nothing; the child begins to run when
    // the layer joins the running scene.
    EXPECT_FALSE(child->isRunning());
    scene->addChild(layer);
    EXPECT_TRUE(layer->isRunning());
    EXPECT_TRUE(child->isRunning());
    // Keeps the layer and its child alive past the removal, so the child's state can still be
    // read.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    layer->release();
}

TEST_F(NodeTest, VisibilityInTree)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_TRUE(child->isVisibleInTree());
    parent->setVisible(false);
    // Hiding the parent leaves the child's own flag alone; only the check through its ancestors
    // changes.
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isVisibleInTree());
}

TEST_F(NodeTest, LayersAndScenesFillTheVisibleArea)
{
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(640.0f, 1136.0f));
    EXPECT_EQ(layer->getBoundingBox(), Rect(0.0f, 0.0f, 640.0f, 1136.0f));
    LayerColor* color = LayerColor::create(Color4B{0, 0, 0, 128}, 100.0f, 50.0f);
    EXPECT_EQ(color->getContentSize(), Size(100.0f, 50.0f));
    // The alpha of the colour becomes the node's opacity, while getColor returns the other three
    // channels.
    EXPECT_EQ(color->getOpacity(), 128);
    EXPECT_EQ(color->getColor(), Color3B::Black);
}
