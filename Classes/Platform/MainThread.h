#pragma once

#include <functional>

// Hands work from any thread to the engine's main thread, where it runs at
// the start of the next frame. Without a director the work is dropped with
// a log line: nothing would ever run it.
class MainThread {
public:
    static void post(std::function<void()> work);
};
