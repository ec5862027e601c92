#include "WebReplay.h"

#include "AppDelegate.h"
#include "Replay/ReplayPlayer.h"
#include "Replay/RunRecorder.h"
#include "Replay/Verifier.h"

#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace webreplay {

namespace {

constexpr const char* Folder = "/save/replays";
// How long the end of a watched run stays on screen before the game comes back.
constexpr double EndShown = 4.0;

struct Watch {
    Replay::ReplayPlayer player;
    int speed = 1;
    bool ended = false;
    double shownFor = 0.0;
};

HostHooks s_Hooks;
std::unique_ptr<Watch> s_Watch;
// The last answer of the replay calls, for the page and its tests.
std::string s_State = "{}";

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

void setState(const char* status, const std::string& result, const std::string& message)
{
    s_State = std::string("{\"status\":\"") + status + "\",\"watching\":" + (s_Watch ? "true" : "false") +
              ",\"result\":" + jsonText(result) + ",\"message\":" + jsonText(message) + "}";
}

bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void finishWatch()
{
    const Replay::Result replayed = s_Watch->player.result();
    const bool match = replayed == s_Watch->player.file().result;
    const std::string text = Replay::describe(replayed);
    std::printf("replay: %s; %s\n", text.c_str(), match ? "matches the recorded result" : "DOES NOT MATCH");
    s_Hooks.notice("Replay: " + text +
                   (match ? ". It matches the recorded result." : ". It does NOT match the recorded result."));
    Replay::RunRecorder::instance().stopReplaying();
    s_Watch->ended = true;
    setState(match ? "match" : "mismatch", text, "");
}

} // namespace

void install(const std::string& gameVersion, const HostHooks& hooks)
{
    s_Hooks = hooks;
    Replay::RunRecorder& recorder = Replay::RunRecorder::instance();
    recorder.setGameVersion(gameVersion);
    recorder.setFolder(Folder, Replay::RunRecorder::DefaultKeep);
    recorder.setKeptHook([](const std::string&) { s_Hooks.syncSaves(); });
}

bool stepWatching(double elapsedSeconds)
{
    if (!s_Watch) {
        return false;
    }
    // The player's input goes nowhere while a replay plays.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine::Director* director = engine::Director::getInstance();
    if (!s_Watch->ended) {
        for (int i = 0; i < s_Watch->speed && !s_Watch->player.finished(); ++i) {
            s_Watch->player.stepFrame();
        }
        if (s_Watch->player.finished()) {
            finishWatch();
        }
        return true;
    }
    director->mainLoop(static_cast<float>(std::min(elapsedSeconds, 0.25)));
    s_Watch->shownFor += elapsedSeconds;
    if (s_Watch->shownFor >= EndShown) {
        s_Watch.reset();
        s_Hooks.restart();
    }
    return true;
}

} // namespace webreplay

extern "C" {

// Plays a replay file of the page's file system on the canvas, `speed`
// recorded frames a drawn one; the state says how it ended.
EMSCRIPTEN_KEEPALIVE void kestomar_watch_replay(const char* path, int speed)
{
    using namespace webreplay;
    std::string bytes;
    std::string error;
    std::optional<Replay::File> file;
    if (!readFile(path, bytes)) {
        error = std::string("cannot read ") + path;
    } else {
        file = Replay::decode(bytes, error);
    }
    if (!file || s_Watch) {
        setState("bad", "", s_Watch ? "a replay is playing" : error);
        s_Hooks.notice("This is not a replay the game can play: " + error);
        return;
    }
    // The player's progress stays as it was: the replay plays on a store in memory.
    engine::UserDefault::getInstance().openInMemory();
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(AppDelegate::ForegroundInterval);
    director->setDesignResolutionSize(640.0f, 1136.0f, engine::ResolutionPolicy::ShowAll);
    s_Hooks.attachRenderer();
    s_Watch = std::make_unique<Watch>();
    s_Watch->speed = std::clamp(speed, 1, 64);
    if (!s_Watch->player.start(*file, *s_Hooks.app, error)) {
        s_Watch.reset();
        setState("bad", "", error);
        s_Hooks.notice("This replay cannot be played here: " + error);
        s_Hooks.restart();
        return;
    }
    setState("playing", "", "");
}

// Verifies a replay file of the page's file system with the game's logic
// alone, then gives the game back to the player. The answer is the state.
EMSCRIPTEN_KEEPALIVE const char* kestomar_verify_replay(const char* path)
{
    using namespace webreplay;
    std::string bytes;
    if (s_Watch) {
        setState("bad", "", "a replay is playing");
        return s_State.c_str();
    }
    if (!readFile(path, bytes)) {
        setState("bad", "", std::string("cannot read ") + path);
        return s_State.c_str();
    }
    const Replay::Verification v = Replay::verifyReplay(bytes, "/");
    s_Hooks.restart();
    const char* status = v.status == Replay::Verification::Status::Match      ? "match"
                         : v.status == Replay::Verification::Status::Mismatch ? "mismatch"
                                                                              : "bad";
    setState(status, v.status == Replay::Verification::Status::BadFile ? "" : Replay::describe(v.replayed), v.message);
    return s_State.c_str();
}

// The last replay call's answer, and the replays kept, newest last.
EMSCRIPTEN_KEEPALIVE const char* kestomar_replay_state()
{
    using namespace webreplay;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    static std::string answer;
    answer = s_State.substr(0, s_State.size() - 1) + (s_State == "{}" ? "" : ",") + "\"kept\":[";
    for (size_t i = 0; i < names.size(); ++i) {
        answer += (i ? "," : "") + jsonText(names[i]);
    }
    answer += "]}";
    return answer.c_str();
}

} // extern "C"
