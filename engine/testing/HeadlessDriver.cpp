/*
 * Drives the Director from a test without a real frame loop: scenes, frames, touches and keys are
 * passed straight to it, and log lines are recorded for the test to query. Constructing a driver
 * replaces the shared Director, the audio backend and the stored settings; destroying it puts the
 * previous audio backend back. Error lines that were neither matched by a query nor declared with
 * expectError() are reported at destruction, as a test failure when a test is running. The log
 * lists are guarded by m_LogMutex.
 */
#include "engine/testing/HeadlessDriver.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace engine {

HeadlessDriver::HeadlessDriver()
{
    Director::destroyInstance();
    auto audio = std::make_unique<RecordingAudio>();
    // The raw pointer is taken before ownership moves to Audio, so the recording stays reachable
    // through m_Audio while that backend is installed.
    m_Audio = audio.get();
    m_PreviousAudio = Audio::getInstance().setBackend(std::move(audio));
    UserDefault::getInstance().openInMemory();
    m_LogSink = addLogSink([this](LogLevel level, const std::string& line) {
        std::lock_guard lock(m_LogMutex);
        m_Log.push_back({level, line});
    });
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(640.0f, 1136.0f, ResolutionPolicy::ShowAll);
    d->setFrameSize(640.0f, 1136.0f);
}

HeadlessDriver::~HeadlessDriver()
{
    // The order matters: the Director and autoreleased objects go while the sink still records, so
    // errors logged during teardown count. The sink captures this and must be gone before the
    // driver is, and the report comes last, when the log is complete.
    Director::destroyInstance();
    AutoreleasePool::getInstance().drain();
    removeLogSink(m_LogSink);
    Audio::getInstance().setBackend(std::move(m_PreviousAudio));
    reportUnexpectedErrors();
}

Director* HeadlessDriver::director() const
{
    return Director::getInstance();
}

void HeadlessDriver::runScene(Scene* scene)
{
    Director* d = director();
    if (d->getRunningScene() == nullptr) {
        d->runWithScene(scene);
    } else {
        d->replaceScene(scene);
    }
    step();
}

void HeadlessDriver::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        director()->mainLoop(dt);
    }
}

void HeadlessDriver::advance(float seconds, float dt)
{
    // The last frame is shortened to land on the total: 1 second with dt 0.375 runs 0.375, 0.375
    // and 0.25. The threshold absorbs rounding left by the float frames. dt must be positive, as
    // the loop ends only by left shrinking.
    double left = seconds;
    while (left > 1e-9) {
        const float frame = static_cast<float>(std::min<double>(dt, left));
        director()->mainLoop(frame);
        left -= frame;
    }
}

void HeadlessDriver::touchBegin(const Vec2& location, int id)
{
    director()->handleTouchBegan(id, location);
}

void HeadlessDriver::touchMove(const Vec2& location, int id)
{
    director()->handleTouchMoved(id, location);
}

void HeadlessDriver::touchEnd(const Vec2& location, int id)
{
    director()->handleTouchEnded(id, location);
}

void HeadlessDriver::tap(const Vec2& location, int id)
{
    touchBegin(location, id);
    // One frame passes between press and release; none runs after the release, so call step() to
    // see what later frames make of it.
    step();
    touchEnd(location, id);
}

void HeadlessDriver::swipe(const Vec2& from, const Vec2& to, int frames, int id)
{
    // At least one frame, which also keeps the division below from dividing by zero.
    frames = std::max(frames, 1);
    touchBegin(from, id);
    for (int i = 1; i <= frames; ++i) {
        step();
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const Vec2 at = from + (to - from) * t;
        // The final point is sent by touchEnd() instead of a move. From x 0 to 100 in 4 frames,
        // moves go to 25, 50 and 75 and the touch ends at 100; with 1 frame there are no moves.
        if (i < frames) {
            touchMove(at, id);
        }
    }
    touchEnd(to, id);
}

void HeadlessDriver::keyRelease(KeyCode key)
{
    // Sends the press as well, with no frame between the two.
    director()->handleKeyPressed(key);
    director()->handleKeyReleased(key);
}

std::vector<std::string> HeadlessDriver::logLines() const
{
    std::lock_guard lock(m_LogMutex);
    std::vector<std::string> lines;
    lines.reserve(m_Log.size());
    for (const Line& line : m_Log) {
        lines.push_back(line.text);
    }
    return lines;
}

bool HeadlessDriver::logged(const std::string& text) const
{
    // Marks the matching lines as seen, as countLogged() does.
    return countLogged(text) > 0;
}

size_t HeadlessDriver::countLogged(const std::string& text) const
{
    std::lock_guard lock(m_LogMutex);
    size_t count = 0;
    for (Line& line : m_Log) {
        if (line.text.find(text) != std::string::npos) {
            // Asking about a line counts as expecting it, so a matched error is no longer
            // reported. Each line counts once, however often the text occurs in it.
            line.seen = true;
            ++count;
        }
    }
    return count;
}

void HeadlessDriver::clearLog()
{
    std::lock_guard lock(m_LogMutex);
    for (Line& line : m_Log) {
        if (line.level == LogLevel::Error && !line.seen) {
            // Unseen errors outlive the clearing, so emptying the log does not hide them. Queries
            // no longer find them, but expectError() can still cover them.
            m_ClearedErrors.push_back(std::move(line));
        }
    }
    m_Log.clear();
}

void HeadlessDriver::expectError(const std::string& text)
{
    std::lock_guard lock(m_LogMutex);
    m_ExpectedErrors.push_back(text);
}

bool HeadlessDriver::isExpected(const Line& line) const
{
    // Takes no lock itself; unexpectedErrors() holds m_LogMutex around the call.
    if (line.level != LogLevel::Error || line.seen) {
        return true;
    }
    return std::any_of(m_ExpectedErrors.begin(), m_ExpectedErrors.end(),
                       [&line](const std::string& text) { return line.text.find(text) != std::string::npos; });
}

std::vector<std::string> HeadlessDriver::unexpectedErrors() const
{
    std::lock_guard lock(m_LogMutex);
    std::vector<std::string> lines;
    // Cleared errors come first because they were logged before what is in m_Log now.
    const std::vector<Line>* lists[] = {&m_ClearedErrors, &m_Log};
    for (const std::vector<Line>* list : lists) {
        for (const Line& line : *list) {
            if (!isExpected(line)) {
                lines.push_back(line.text);
            }
        }
    }
    return lines;
}

void HeadlessDriver::reportUnexpectedErrors() const
{
    const std::vector<std::string> lines = unexpectedErrors();
    if (lines.empty()) {
        return;
    }
    std::string report = "error lines the test did not expect (declare them with expectError):";
    for (const std::string& line : lines) {
        report += "\n  " + line;
    }
    // Outside a running test (a benchmark, a tool) there is no test to fail.
    if (testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        std::fprintf(stderr, "%s\n", report.c_str());
        return;
    }
    // Records a failure without throwing or ending the test, which suits a call from the
    // destructor.
    ADD_FAILURE() << report;
}

} // namespace engine
