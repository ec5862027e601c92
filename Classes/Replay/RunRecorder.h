#pragma once

#include "Replay/ReplayFile.h"
#include "engine/director/Director.h"

#include <cstdint>
#include <functional>
#include <string>

struct Stage;

namespace Replay {

// A finished run as an online kit would upload it: the figures and the
// replay file that proves them.
struct RunRecord {
    int stage = 0;
    int speed = 0; // SpeedMode
    bool won = false;
    int stars = 0;
    int coins = 0;
    uint32_t timeMs = 0;
    uint32_t score = 0;
    std::string bytes;
    // Where the file was kept; empty when no folder is set or writing failed.
    std::string path;
};

// Called on the main thread after every recorded run; null removes it.
void setRunFinishedListener(std::function<void(const RunRecord&)> listener);

// Records every attempt at a stage: the play layer and the stage's start
// tell it when, the director's tap gives it the frames and the input. One
// per process, main thread only. While a replay plays (replaying()), the
// same hooks report the replayed run's end instead of recording.
class RunRecorder : public engine::InputTap {
public:
    static RunRecorder& instance();

    // --- The host's settings ---
    void setGameVersion(const std::string& version) { m_GameVersion = version; }
    // Files go to `folder` (made when needed), the newest `keep` kept; an empty folder keeps none.
    void setFolder(const std::string& folder, size_t keep);
    const std::string& getFolder() const { return m_Folder; }
    // Called with the path of each file kept (the page copies its saves on then).
    void setKeptHook(std::function<void(const std::string&)> hook) { m_KeptHook = std::move(hook); }
    static constexpr size_t DefaultKeep = 20;

    // --- Hooks in the game ---
    // Before the stage's timeline is built: takes the start state and seeds
    // the random source with a seed of the run's own.
    void stageStarting(const Stage* stage);
    // The play layer is built (or rebuilt for a retry): frames count from the next one.
    void playLayerBuilt();
    // The attempt is over; the play layer says how.
    void runEnded(Outcome outcome, int stars, int coins, uint32_t timeMs, uint32_t score);
    // Takes the play state for the coming runEnded, before stopping play clears it.
    void capturePlayState();
    // The app left for the background or came back (recorded as input).
    // `pausesPlay`: the trip paused the play layer.
    void appBackground(bool background, bool pausesPlay = false);
    // The play layer went without an end (the program quit mid-stage): nothing is kept.
    void playLayerGone();

    // --- Replaying ---
    // From now on the hooks watch a replay instead of recording.
    void startReplaying();
    void stopReplaying();
    bool replaying() const { return m_Replaying; }
    // The replayed run's end, Unfinished until it comes.
    const Result& replayedResult() const { return m_Replayed; }
    // Frames stepped since the play layer was built.
    uint32_t framesSinceBuilt() const { return m_FramesSinceBuilt; }

    // The state a run ended in, condensed: what the verifier compares besides the figures.
    static uint64_t digestPlayState();

    void frameStarted(float dt) override;
    void touchDelivered(TouchPhase phase, int id, const engine::Vec2& location) override;
    void keyDelivered(engine::KeyCode key, bool released) override;

private:
    RunRecorder() = default;
    void keep(const File& file, RunRecord& record);
    void addEvent(const Event& event);

    std::string m_GameVersion;
    std::string m_Folder;
    std::function<void(const std::string&)> m_KeptHook;
    size_t m_Keep = DefaultKeep;
    // A run between stageStarting and runEnded.
    bool m_Armed = false;
    bool m_Counting = false;
    bool m_Replaying = false;
    // Play takes nothing from the heap: the frames' steps and the input go
    // into room made when the stage starts, and become the file at its end.
    struct Delivered {
        uint32_t frame = 0; // the index of the frame it came before
        Event event;
    };
    File m_File;
    std::vector<float> m_Steps;
    std::vector<Delivered> m_Events;
    uint32_t m_FramesSinceBuilt = 0;
    Result m_Replayed;
    bool m_Captured = false;
    uint64_t m_CapturedDigest = 0;
};

} // namespace Replay
