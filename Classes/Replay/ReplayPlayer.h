#pragma once

#include "Replay/ReplayFile.h"

#include <cstddef>
#include <string>

class AppDelegate;

namespace Replay {

// Plays a replay file on the current director: sets the world to the
// run's start (status, buffs, seed, timeline), runs the play scene, then
// steps the recorded frames with their input. The world it leaves is the
// run's; whoever called it tidies up. Main thread; one at a time.
class ReplayPlayer {
public:
    // False with the reason in `error` when the file cannot be played on this
    // build's data. `app` gets the recorded trips to the background.
    bool start(const File& file, AppDelegate& app, std::string& error);
    // Delivers the next frame's input and steps the director by its time.
    void stepFrame();
    // The run has ended, or no frames are left.
    bool finished() const;
    size_t frameIndex() const { return m_Next; }
    const File& file() const { return m_File; }
    // What the replay came to (Unfinished when the frames ran out first).
    Result result() const;

private:
    File m_File;
    AppDelegate* m_App = nullptr;
    size_t m_Next = 0;
};

} // namespace Replay
