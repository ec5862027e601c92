/*
 * Builds small scenes under a headless driver and checks what the autoplayer makes of them: which
 * buttons it would press, where it would put the finger and which screen it believes is showing.
 * The helper attaches each button to its parent, so that a test only states places and states.
 */
#include "Screen.h"

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using autoplay::Screen;

engine::ui::Button* button(engine::Node* parent, engine::Vec2 at, const std::string& name)
{
    engine::ui::Button* b = engine::ui::Button::create();
    b->setContentSize({100, 60});
    b->setPosition(at);
    b->setName(name);
    parent->addChild(b);
    return b;
}

TEST(ScreenTest, OnlyButtonsAFingerCanPressCount)
{
    engine::HeadlessDriver driver;
    engine::Scene* scene = engine::Scene::create();
    button(scene, {100, 100}, "shown");
    button(scene, {200, 100}, "disabled")->setEnabled(false);
    button(scene, {300, 100}, "hidden")->setVisible(false);
    engine::Node* page = engine::Node::create();
    // With the page 640 to the right, its buttons at -100 and 100 stand at 540 and 740 in the
    // scene; only the first is expected back.
    page->setPosition(640, 0);
    scene->addChild(page);
    button(page, {-100, 500}, "on a page slid in");
    button(page, {100, 500}, "on a page slid out");
    engine::Node* closed = engine::Node::create();
    closed->setVisible(false);
    scene->addChild(closed);
    button(closed, {320, 800}, "under a hidden page");
    driver.runScene(scene);

    const auto buttons = autoplay::pressableButtons(scene);
    std::vector<std::string> names;
    for (const engine::ui::Button* b : buttons) {
        names.push_back(b->getName());
    }
    // The order counts too, and the assertion ends the test before buttons[1] is read from a list
    // that is too short.
    ASSERT_EQ(names, (std::vector<std::string>{"shown", "on a page slid in"}));
    // Where a finger goes: the page's place plus the button's.
    EXPECT_EQ(autoplay::centreOf(buttons[1]).x, 540.0f);
    EXPECT_EQ(autoplay::centreOf(buttons[1]).y, 500.0f);
}

TEST(ScreenTest, ASceneOfNoKnownScreenIsUnknownAndAGameThatEndedIsGone)
{
    engine::HeadlessDriver driver;
    EXPECT_EQ(autoplay::readScreen(), Screen::Gone);
    driver.runScene(engine::Scene::create());
    EXPECT_EQ(autoplay::readScreen(), Screen::Unknown);
    driver.director()->end();
    EXPECT_EQ(autoplay::readScreen(), Screen::Gone);
}

} // namespace
