/*
 * Tests the random player in three parts: the EventMaker that invents the events, runMonkey
 * against small engine-only scenes, and the crash report that keeps the last context when the
 * process dies. A seed fixes the events, so a reported seed and event number lead back to the same
 * place. runMonkey returns 0 for a clean run and 1 when it stopped on a failure, and writes its
 * report to the file given in the options.
 */
#include "Monkey.h"
#include "Autoplay.h"
#include "CrashReport.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

using autoplay::EventMaker;
using autoplay::MonkeyEvent;
using ::testing::HasSubstr;

// Turns an event into text so that two can be compared in one step and a failure shows their
// values. Positions are cut to two decimals and the duration to three.
std::string describe(const MonkeyEvent& e)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%d %.2f,%.2f %.2f,%.2f %.3f %d %d", static_cast<int>(e.kind), e.gesture.from.x,
                  e.gesture.from.y, e.gesture.to.x, e.gesture.to.y, e.gesture.duration, e.awayFrames, e.pauseFrames);
    return text;
}

// The right and top edges are outside: x stops short of 640 and y short of 1136.
bool onScreen(const engine::Vec2& p)
{
    return p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 1136;
}

TEST(EventMakerTest, ASeedGivesTheSameEventsEveryTimeAndAnotherSeedOthers)
{
    EventMaker first(7);
    EventMaker again(7);
    EventMaker other(8);
    int same = 0;
    // The three makers advance in step, so each comparison is between events of the same index.
    // Different seeds may still agree by chance now and then, which is why fewer than 50 matches
    // in 500 are allowed instead of none.
    for (int i = 0; i < 500; ++i) {
        const std::string a = describe(first.next({}, 1.0f / 60.0f));
        EXPECT_EQ(a, describe(again.next({}, 1.0f / 60.0f))) << "event " << i;
        same += a == describe(other.next({}, 1.0f / 60.0f)) ? 1 : 0;
    }
    EXPECT_LT(same, 50);
}

TEST(EventMakerTest, EveryKindComesUpOnMenusAndInPlayAndEveryTouchLandsOnTheScreen)
{
    EventMaker maker(1);
    const engine::Vec2 button{600.0f, 1100.0f};
    // Kinds are stored together with the mode they came up in. With even events in play and odd
    // ones on menus, a full set holds 2 * Count pairs, and a kind missing from just one mode makes
    // it too small.
    std::set<std::pair<bool, MonkeyEvent::Kind>> kinds;
    for (int i = 0; i < 6000; ++i) {
        const bool inPlay = i % 2 == 0;
        const MonkeyEvent e = maker.next({button}, 1.0f / 60.0f, inPlay);
        kinds.emplace(inPlay, e.kind);
        EXPECT_GE(e.pauseFrames, 1);
        // These two kinds touch nothing, so their gesture has no position worth checking.
        if (e.kind == MonkeyEvent::Kind::Back || e.kind == MonkeyEvent::Kind::Background) {
            continue;
        }
        EXPECT_TRUE(onScreen(e.gesture.from) && onScreen(e.gesture.to)) << describe(e);
        if (e.kind == MonkeyEvent::Kind::TapButton) {
            // A tap on a button may miss the centre by up to 12 units. The button sits near the
            // corner at 600,1100, where such a tap still reaches no further than 612 and 1112.
            EXPECT_LE(e.gesture.from.distance(button), 12.0f) << describe(e);
        }
    }
    EXPECT_EQ(kinds.size(), 2 * static_cast<size_t>(MonkeyEvent::Kind::Count));
}

// Engine-only scenes for the monkey: no game, no pictures.
class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogToStderr(false);
        m_Driver = std::make_unique<engine::HeadlessDriver>();
        m_Out = std::tmpfile();
    }
    void TearDown() override
    {
        m_Driver.reset();
        std::fclose(m_Out);
        engine::setLogToStderr(true);
    }

    // A button of `size` centred at `at`, answering `click`.
    static engine::ui::Button* addButton(engine::Node* parent, engine::Vec2 at, engine::Size size,
                                         std::function<void()> click)
    {
        engine::ui::Button* button = engine::ui::Button::create();
        button->setContentSize(size);
        button->setPosition(at);
        // The listener owns the callback but drops the sender. Whatever the callback captures by
        // reference must live for as long as the button can be clicked.
        button->addClickEventListener([click = std::move(click)](engine::Ref*) { click(); });
        parent->addChild(button);
        return button;
    }

    int runMonkey(int events, uint32_t seed)
    {
        autoplay::MonkeyOptions options;
        options.events = events;
        options.seed = seed;
        // Three seconds without a change are enough to call the screen stuck, which keeps the
        // dead-end test short.
        options.stuckSeconds = 3.0f;
        options.out = m_Out;
        return autoplay::runMonkey(options);
    }

    std::string output() const
    {
        std::string text;
        // The report is read from its start; this moves the file position even though the method
        // is const.
        std::rewind(m_Out);
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), m_Out) != nullptr) {
            text += buffer;
        }
        return text;
    }

    std::unique_ptr<engine::HeadlessDriver> m_Driver;
    std::FILE* m_Out = nullptr;
};

TEST_F(MonkeyTest, AnErrorInTheLogStopsItWithTheSeedAndTheEvent)
{
    engine::Scene* scene = engine::Scene::create();
    // The button spans x 120 to 520 and y 268 to 868, a large part of the screen, so a random
    // touch soon hits it and logs the assertion.
    addButton(scene, {320, 568}, {400, 600}, [] { engine::logAssertion("Classes/Fake.cpp", "click", 7); });
    // The error is intended, so the driver is told to expect it before the scene runs.
    m_Driver->expectError("Classes/Fake.cpp function:click line:7");
    m_Driver->runScene(scene);

    EXPECT_EQ(runMonkey(1000, 5), 1);
    const std::string text = output();
    EXPECT_THAT(text, HasSubstr("(seed 5)"));
    EXPECT_THAT(text, HasSubstr("the log says: Classes/Fake.cpp function:click line:7"));
    // The event number must not begin with 0, because events are counted from 1.
    EXPECT_THAT(text, ::testing::ContainsRegex("FAILED at event [1-9][0-9]* of 1000"));
}

TEST_F(MonkeyTest, AScreenThatNoInputLeavesIsADeadEnd)
{
    engine::Scene* scene = engine::Scene::create();
    int pressed = 0;
    addButton(scene, {320, 568}, {200, 200}, [&pressed] { ++pressed; });
    m_Driver->runScene(scene);

    EXPECT_EQ(runMonkey(1000, 2), 1);
    EXPECT_THAT(output(), HasSubstr("no input leads anywhere"));
    // Shows that input did reach the button. The screen is a dead end because the clicks change
    // nothing, not because nothing was pressed.
    EXPECT_GT(pressed, 0);
}

TEST_F(MonkeyTest, AScreenLeftOnlyByTheBackKeyIsNoDeadEnd)
{
    // Each scene leads to a fresh one through the Back key and nothing else.
    std::function<engine::Scene*()> make = [&make] {
        engine::Scene* scene = engine::Scene::create();
        auto* keys = engine::EventListenerKeyboard::create();
        // The handler holds make by reference. This works because make is a local of the test and
        // the run returns before the test body ends.
        keys->onKeyReleased = [&make](engine::KeyCode key) {
            if (key == engine::KeyCode::Back) {
                engine::Director::getInstance()->replaceScene(make());
            }
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        return scene;
    };
    m_Driver->runScene(make());

    EXPECT_EQ(runMonkey(300, 4), 0) << output();
    EXPECT_THAT(output(), HasSubstr("clean after 300 events (seed 4)"));
    // The context outlives a clean run and still names the last event, 300 of 300.
    EXPECT_THAT(autoplay::getCrashContext(), HasSubstr("event 300 of 300 (seed 4)"));
}

TEST(CrashReportTest, AFatalSignalPrintsTheLastContextBeforeTheProcessDies)
{
    // The threadsafe style starts the test program afresh for each death test instead of going on
    // from a bare fork, so threads of the parent cannot upset the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process only. The handler and the context have to be in place before the
    // crash, since nothing can be added after it.
    const auto crash = [](int how) {
        autoplay::installCrashReport();
        autoplay::setCrashContext("monkey: crashed at event 7 of 9 (seed 3)");
        if (how == 0) {
            std::raise(SIGSEGV);
        } else if (how == 1) {
            // A page that may not be touched: a real fault, not one a sanitizer sees coming.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        } else {
            std::abort();
        }
    };
    for (int how = 0; how < 3; ++how) {
        // The pattern is a regular expression, so the brackets around the seed are escaped. The
        // case number tells which of the three ways to die lost the context.
        EXPECT_DEATH(crash(how), "monkey: crashed at event 7 of 9 \\(seed 3\\)") << "case " << how;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Built only where the compiler defines the address sanitizer macro, because without it a write to
// freed memory gives no report to match. The volatile type keeps that write from being optimised
// away.
TEST(CrashReportTest, ASanitizerReportEndsWithTheContextToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The middle of the pattern also crosses line breaks, so the context has to come after the
    // sanitizer's own heading.
    EXPECT_DEATH(
        {
            autoplay::installCrashReport();
            autoplay::setCrashContext("monkey: crashed at event 11 of 20 (seed 9)");
            auto* freed = new volatile int(1);
            delete freed;
            *freed = 2;
        },
        "heap-use-after-free(.|\n)*monkey: crashed at event 11 of 20 \\(seed 9\\)");
}
#endif

} // namespace
