/*
 * Records a stage while it is played and, during a replay, collects the result instead.
 * stageStarting takes the opening state and a fresh seed, playLayerBuilt starts the frame count,
 * and the director's callbacks then add steps and input to two flat lists. runEnded joins the
 * lists into frames, encodes and stores them, and tells the listener; playLayerGone drops a run
 * that never got that far. m_Armed means a recording is open, m_Counting that frames count, and
 * m_Replaying keeps the recording side still.
 */
#include "Replay/RunRecorder.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/Stage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Replay/DataHash.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/UserDefault.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace Replay {

namespace {

std::function<void(const RunRecord&)>& listener()
{
    static std::function<void(const RunRecord&)> l;
    return l;
}

uint64_t mix(uint64_t hash, uint64_t value)
{
    // Takes the value's bytes lowest first by shifting, so the digest does not depend on the
    // host's byte order.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// A name that sorts in the order the runs were played. The wall clock only
// names the file; nothing in play reads it.
std::string fileName(const File& file, uint32_t sequence)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char name[96];
    std::snprintf(name, sizeof name, "run-%04d%02d%02d-%02d%02d%02d-%03u-stage%u.ksr", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, sequence % 1000u,
                  static_cast<unsigned>(file.stage));
    return name;
}

} // namespace

// Replaces the earlier listener; an empty function turns the notice off.
void setRunFinishedListener(std::function<void(const RunRecord&)> l)
{
    listener() = std::move(l);
}

// Ten minutes of frames and a few thousand touches; a longer run grows.
constexpr size_t StepCapacity = 36000;
constexpr size_t EventCapacity = 8192;

RunRecorder& RunRecorder::instance()
{
    static RunRecorder recorder;
    return recorder;
}

// With an empty folder or a keep of 0 nothing is written to disk, but the listener still gets the
// encoded bytes.
void RunRecorder::setFolder(const std::string& folder, size_t keep)
{
    m_Folder = folder;
    m_Keep = keep;
}

void RunRecorder::stageStarting(const Stage* stage)
{
    if (m_Replaying || stage == nullptr) {
        return;
    }
    engine::Director::getInstance()->setInputTap(this);
    StatusManager* status = StatusManager::getInstance();
    BuffManager* buffs = BuffManager::getInstance();
    m_File = File{};
    m_File.gameVersion = m_GameVersion;
    m_File.language = status->getLanguageCode();
    m_File.dataHash = dataHash(m_File.language);
    m_File.stage = static_cast<uint16_t>(stage->sn);
    m_File.speed = static_cast<uint8_t>(status->getSpeedMode());
    // The file holds hearts in one byte, so the count is clamped rather than wrapped.
    m_File.start.hearts = static_cast<uint8_t>(std::clamp(status->getHeartCount(), 0, 255));
    m_File.start.coins = status->getCoin();
    for (int type = 0; type < Buff::TypeCount; ++type) {
        if (buffs->isActive(static_cast<Buff::Type>(type))) {
            // One bit per type: types 0 and 3 active give 1 + 8 = 9.
            m_File.start.activeBuffs = static_cast<uint16_t>(m_File.start.activeBuffs | (1u << type));
        }
    }
    char key[64];
    std::snprintf(key, sizeof key, "stage_%d_tip_showed", stage->sn);
    m_File.start.tipsShown = engine::UserDefault::getInstance().getBoolForKey(key, false);
    // The run's own seed, so that its picks do not depend on what came before.
    m_File.seed = engine::random32();
    // Drawn from the running generator and then set as its seed, so the file holds all a replay
    // needs to repeat the picks that follow.
    engine::setRandomSeed(m_File.seed);
    m_Steps.clear();
    m_Events.clear();
    // Room is taken before play, so that adding a step or an event seldom has to allocate during a
    // frame.
    m_Steps.reserve(StepCapacity);
    m_Events.reserve(EventCapacity);
    // Armed but not yet counting: steps and input before playLayerBuilt are not part of the run.
    m_Armed = true;
    m_Counting = false;
}

// Frame 0 is the next one to start. Replays count from here as well, which makes their end frame
// comparable with the recorded one.
void RunRecorder::playLayerBuilt()
{
    m_Steps.clear();
    m_Events.clear();
    m_FramesSinceBuilt = 0;
    m_Counting = m_Armed || m_Replaying;
}

void RunRecorder::frameStarted(float dt)
{
    if (!m_Counting) {
        return;
    }
    ++m_FramesSinceBuilt;
    if (m_Replaying) {
        return;
    }
    m_Steps.push_back(dt);
}

void RunRecorder::addEvent(const Event& event)
{
    if (m_Counting && !m_Replaying) {
        // The number of steps so far is the index of the frame still to come: after frames 0, 1
        // and 2 have started, an event gets 3 and is replayed before that frame's step.
        m_Events.push_back(Delivered{static_cast<uint32_t>(m_Steps.size()), event});
    }
}

void RunRecorder::touchDelivered(TouchPhase phase, int id, const engine::Vec2& location)
{
    // The cast needs TouchPhase to number its phases like the first four event kinds.
    addEvent(Event{static_cast<EventKind>(phase), static_cast<uint8_t>(id & 0xff), location.x, location.y});
}

void RunRecorder::keyDelivered(engine::KeyCode key, bool released)
{
    addEvent(Event{released ? EventKind::KeyReleased : EventKind::KeyPressed, static_cast<uint8_t>(key), 0, 0});
}

void RunRecorder::appBackground(bool background, bool pausesPlay)
{
    // The id field carries the pause flag, which the player hands back when it replays the trip.
    addEvent(
        Event{background ? EventKind::Background : EventKind::Foreground, pausesPlay ? uint8_t{1} : uint8_t{0}, 0, 0});
}

// Recording and replay must mix the same values in the same order, so any change here makes the
// digests in existing files mismatch. Floats go in as bits, so even a tiny drift shows.
uint64_t RunRecorder::digestPlayState()
{
    uint64_t h = 0xcbf29ce484222325ULL;
    const StatusManager* status = StatusManager::getInstance();
    const StageManager* stages = StageManager::getInstance();
    h = mix(h, static_cast<uint64_t>(status->getHeartCount()));
    h = mix(h, static_cast<uint64_t>(status->getCombo()));
    h = mix(h, static_cast<uint64_t>(status->getComboMax()));
    h = mix(h, static_cast<uint64_t>(status->getCoin()));
    h = mix(h, static_cast<uint64_t>(stages->getAttackCount()));
    h = mix(h, static_cast<uint64_t>(stages->getMobKillCount()));
    h = mix(h, floatBits(stages->getTimelineClock()));
    h = mix(h, engine::peekRandom32());
    // The opponents on the road, in any order: a retried stage reuses a
    // pool whose order a fresh one does not have.
    uint64_t opponents = 0;
    for (const Npc* npc : NpcManager::getInstance()->getNpcs()) {
        if (npc->isAlive()) {
            uint64_t one = mix(0xcbf29ce484222325ULL, static_cast<uint64_t>(npc->getHp()));
            one = mix(one, floatBits(npc->getPositionX()));
            one = mix(one, floatBits(npc->getPositionY()));
            // A sum is the same in any order, and unlike an exclusive or it does not let two
            // identical opponents cancel out.
            opponents += one;
        }
    }
    return mix(h, opponents);
}

// Fixes the digest ahead of runEnded, for an end reported after the play state has moved on. It
// serves one runEnded and is then dropped.
void RunRecorder::capturePlayState()
{
    m_CapturedDigest = digestPlayState();
    m_Captured = true;
}

void RunRecorder::runEnded(Outcome outcome, int stars, int coins, uint32_t timeMs, uint32_t score)
{
    Result result;
    result.outcome = outcome;
    result.stars = static_cast<uint8_t>(std::clamp(stars, 0, 255));
    result.coins = coins;
    result.timeMs = timeMs;
    result.score = score;
    result.endFrame = m_FramesSinceBuilt;
    result.stateDigest = m_Captured ? m_CapturedDigest : digestPlayState();
    m_Captured = false;
    if (m_Replaying) {
        // The first end counts; a later report in the same replay does not overwrite it.
        if (m_Replayed.outcome == Outcome::Unfinished) {
            m_Replayed = result;
        }
        return;
    }
    // The run was already stored or none was open, so a second report does nothing.
    if (!m_Armed) {
        return;
    }
    m_Armed = false;
    m_Counting = false;
    m_File.result = result;
    // The input that ended the run between two frames (a button let go) is
    // played before a last frame that is never stepped.
    if (!m_Events.empty() && m_Events.back().frame == m_Steps.size()) {
        // After 500 steps such input carries index 500, which no frame has; this adds one.
        // endFrame was taken above and stays 500, as it will in the replay.
        m_Steps.push_back(0.0f);
    }
    m_File.frames.clear();
    m_File.frames.reserve(m_Steps.size());
    for (float step : m_Steps) {
        m_File.frames.push_back(Frame{step, {}});
    }
    for (const Delivered& d : m_Events) {
        if (d.frame < m_File.frames.size()) {
            m_File.frames[d.frame].events.push_back(d.event);
        }
    }
    RunRecord record;
    record.stage = m_File.stage;
    record.speed = m_File.speed;
    record.won = outcome == Outcome::Won;
    record.stars = result.stars;
    record.coins = coins;
    record.timeMs = timeMs;
    record.score = score;
    // Fills in the record's bytes and, if a file was written, its path, so it must come before the
    // listener.
    keep(m_File, record);
    m_File.frames.clear();
    if (listener()) {
        listener()(record);
    }
}

// A replay is left alone here, since its result may still be wanted; stopReplaying ends it.
void RunRecorder::playLayerGone()
{
    if (!m_Replaying) {
        m_Armed = false;
        m_Counting = false;
        m_File.frames.clear();
        m_Steps.clear();
        m_Events.clear();
    }
}

void RunRecorder::keep(const File& file, RunRecord& record)
{
    // Encoded before the early return, so a record has its bytes even when no file is kept.
    record.bytes = encode(file);
    if (m_Folder.empty() || m_Keep == 0) {
        return;
    }
    // Tells apart runs stored within the same second; the name shows its last three digits.
    static uint32_t sequence = 0;
    std::error_code ec;
    fs::create_directories(m_Folder, ec);
    const fs::path path = fs::path(m_Folder) / fileName(file, sequence++);
    {
        // The inner block closes the stream before the folder is listed and the hook gets the
        // path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(record.bytes.data(), static_cast<std::streamsize>(record.bytes.size()));
        if (!out) {
            engine::logAt(engine::LogLevel::Error, "replay: cannot write [%s]", path.string().c_str());
            return;
        }
    }
    record.path = path.string();
    std::vector<fs::path> kept;

    for (const auto& entry : fs::directory_iterator(m_Folder, ec)) {
        // Only names this recorder gives are candidates, so other files in the folder are not
        // removed.
        if (entry.path().extension() == ".ksr" && entry.path().filename().string().starts_with("run-")) {
            kept.push_back(entry.path());
        }
    }
    std::sort(kept.begin(), kept.end());
    // The names sort oldest first: with five files and a keep of 3, indexes 0 and 1 go. Adding to
    // i instead of subtracting from the size avoids wrapping when there are fewer files than that.
    for (size_t i = 0; i + m_Keep < kept.size(); ++i) {
        fs::remove(kept[i], ec);
    }
    if (m_KeptHook) {
        m_KeptHook(record.path);
    }
}

// Drops any open recording and sets the replayed result back to Unfinished, which ReplayPlayer
// takes as still running. Counting waits for playLayerBuilt, as in a recorded run.
void RunRecorder::startReplaying()
{
    m_Replaying = true;
    m_Armed = false;
    m_Counting = false;
    m_Replayed = Result{};
    m_FramesSinceBuilt = 0;
    engine::Director::getInstance()->setInputTap(this);
}

// The replayed result is kept, so it can still be read after this.
void RunRecorder::stopReplaying()
{
    m_Replaying = false;
    m_Counting = false;
}

} // namespace Replay
