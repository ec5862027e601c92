#pragma once

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/events/EventListener.h"

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Director;
class Scene;

// Drives a fresh Director with no window for tests: fixed frame steps,
// injected touches and keys in design units, a recording audio backend, an
// in-memory store and the log lines written meanwhile. One at a time; the
// destructor destroys the director and restores the audio backend.
//
// An error line the test did not expect fails the running test when the
// driver goes: a test expects a line by declaring it (expectError) or by
// asking for it (logged, countLogged).
class HeadlessDriver {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;

    HeadlessDriver();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Director* director() const;
    void runScene(Scene* scene);

    void step(int frames = 1, float dt = FrameTime);
    // Steps frames of dt until `seconds` have passed (the last one may be shorter).
    void advance(float seconds, float dt = FrameTime);

    void touchBegin(const Vec2& location, int id = 0);
    void touchMove(const Vec2& location, int id = 0);
    void touchEnd(const Vec2& location, int id = 0);
    // Begin and end at one place, with one frame between.
    void tap(const Vec2& location, int id = 0);
    // Begin, a few moves, end, spread over `frames` frames.
    void swipe(const Vec2& from, const Vec2& to, int frames = 6, int id = 0);
    void keyRelease(KeyCode key);

    RecordingAudio& audio() const { return *m_Audio; }
    std::vector<std::string> logLines() const;
    // Whether a line containing `text` was logged; such error lines are then expected.
    bool logged(const std::string& text) const;
    size_t countLogged(const std::string& text) const;
    void clearLog();
    // Error lines containing `text`, before or after this call, are part of the test.
    void expectError(const std::string& text);
    // The error lines logged so far that nothing expected.
    std::vector<std::string> unexpectedErrors() const;

private:
    struct Line {
        LogLevel level;
        std::string text;
        // Asked for by the test.
        bool seen = false;
    };

    bool isExpected(const Line& line) const;
    void reportUnexpectedErrors() const;

    RecordingAudio* m_Audio = nullptr;
    std::unique_ptr<AudioBackend> m_PreviousAudio;
    int m_LogSink = 0;
    mutable std::mutex m_LogMutex;
    mutable std::vector<Line> m_Log;
    // Error lines cleared from the log before anything asked for them.
    std::vector<Line> m_ClearedErrors;
    std::vector<std::string> m_ExpectedErrors;
};

} // namespace engine
