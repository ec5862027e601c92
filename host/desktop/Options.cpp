#include "Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace host {

namespace {

bool parseInt(const std::string& text, long long min, long long max, long long& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed) {
        if (value == a) {
            return true;
        }
    }
    return false;
}

// A handler of a whole-number option in [min, max]; its error names the
// option, what the number is and the range.
std::function<std::string(const std::string&)> numberOption(const std::string& name, const char* what, long long min,
                                                            long long max, const std::function<void(long long)>& set)
{
    return [=](const std::string& v) -> std::string {
        long long n = 0;
        if (!parseInt(v, min, max, n)) {
            return name + " takes " + what + " from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" +
                   v + "'";
        }
        set(n);
        return {};
    };
}

} // namespace

std::string usage(const std::string& program)
{
    return "Usage: " + program + R"( [options]

Kestomar: tap or click to attack on that side of the road, drag left or right
to push, Escape or Backspace for Back. In play, Left/Right (or A/D) attack,
with Shift, Up or Down held they push; Space or P pauses. A gamepad's
shoulders or d-pad attack, X and A push, Start pauses, B is Back. F11 or
Alt+Enter toggles full screen, remembered between runs.

Options:
  --help                 show this text and exit
  --version              print the version and exit
  --verbose              write the game's debug log to stderr
  --lang en|zh|ja        language of texts (default: from the environment)
  --save-dir DIR         where saves go (default: the per-user data folder)
  --res DIR              the folder that holds res/ (default: beside the program)
  --fullscreen           start in full screen (else as the last run left it)
  --mute                 no music and no sound effects
  --seed N               seed of the random source, for a repeatable game
  --stage N              open the buff page of stage N (1-27) directly
  --speed 1x|2x|slow     speed for --stage (default 1x); needs --stage

Replays (every stage played is kept, the newest 20):
  --replay-dir DIR       where replays go (default: replays/ in the save folder)
  --replay FILE          watch a replay (input is ignored); says at its end
                         whether the result matches the recorded one
  --speed N              with --replay: N recorded frames a drawn one (1-64)
  --verify FILE          replay with no window, GL or audio; print the result;
                         exit 0 when it matches the file's, 1 when not, 2 for
                         a file this build cannot play

Running without a display:
  --headless             no window: an offscreen surface, fixed 1/60 s steps
  --frames N             headless: stop after N frames (1-100000000); with
                         --autoplay, the player stops there
  --screenshot FILE      headless: save the last frame as PNG
  --autoplay             headless: a built-in player plays the campaign
  --autoplay-until N     headless: the built-in player stops after stage N
  --autoplay-from N      headless: it starts at stage N (open in the save; 1 needs a fresh save)
  --autoplay-draw-every N
                         headless: it draws one frame in N (default 30)
  --monkey N             headless: N random input events over every screen
                         (1-100000000)
                         (with --seed S to repeat a run)

Stand-ins of the platform services:
  --ad-ready yes|no      whether a rewarded advertisement is ready (default yes)
  --ad-result completed|skipped|failed
                         how the advertisement ends (default completed)
  --network up|down      the network state (default up)
  --sign-in success|failure|cancelled
                         how game-services sign-in answers (default success)
)";
}

ParseResult parseOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    Options& o = result.options;

    bool speedGiven = false;
    bool speedNumber = false;
    using Handler = std::function<std::string(const std::string&)>;
    const std::map<std::string, bool*> flags = {
        {"--help", &o.help},
        {"-h", &o.help},
        {"--version", &o.version},
        {"--verbose", &o.verbose},
        {"--fullscreen", &o.fullscreen},
        {"--mute", &o.mute},
        {"--headless", &o.headless},
        {"--autoplay", &o.autoplay},
    };
    const std::map<std::string, Handler> valued = {
        {"--lang",
         [&](const std::string& v) -> std::string {
             if (!oneOf(v, {"en", "zh", "ja"})) {
                 return "--lang takes en, zh or ja, not '" + v + "'";
             }
             o.language = v;
             return {};
         }},
        {"--save-dir",
         [&](const std::string& v) -> std::string {
             o.saveDir = v;
             return v.empty() ? "--save-dir needs a folder" : "";
         }},
        {"--res",
         [&](const std::string& v) -> std::string {
             o.resDir = v;
             return v.empty() ? "--res needs a folder" : "";
         }},
        {"--seed",
         numberOption("--seed", "a number", 0, UINT32_MAX, [&](long long n) { o.seed = static_cast<uint32_t>(n); })},
        {"--stage",
         numberOption("--stage", "a stage number", 1, 27, [&](long long n) { o.stage = static_cast<int>(n); })},
        {"--speed",
         [&](const std::string& v) -> std::string {
             if (long long n = 0; parseInt(v, 1, 64, n)) {
                 o.replaySpeed = static_cast<int>(n);
                 speedNumber = true;
                 return {};
             }
             if (!oneOf(v, {"1x", "2x", "slow"})) {
                 return "--speed takes 1x, 2x or slow (with --replay, a number from 1 to 64), not '" + v + "'";
             }
             o.speed = v;
             speedGiven = true;
             return {};
         }},
        {"--replay-dir",
         [&](const std::string& v) -> std::string {
             o.replayDir = v;
             return v.empty() ? "--replay-dir needs a folder" : "";
         }},
        {"--replay",
         [&](const std::string& v) -> std::string {
             o.replayFile = v;
             return v.empty() ? "--replay needs a file" : "";
         }},
        {"--verify",
         [&](const std::string& v) -> std::string {
             o.verifyFile = v;
             return v.empty() ? "--verify needs a file" : "";
         }},
        {"--frames",
         numberOption("--frames", "a number", 1, 100000000, [&](long long n) { o.frames = static_cast<int>(n); })},
        {"--screenshot",
         [&](const std::string& v) -> std::string {
             o.screenshot = v;
             return v.empty() ? "--screenshot needs a file name" : "";
         }},
        {"--autoplay-until", numberOption("--autoplay-until", "a stage number", 1, 27,
                                          [&](long long n) {
                                              o.autoplay = true;
                                              o.autoplayUntil = static_cast<int>(n);
                                          })},
        {"--autoplay-from", numberOption("--autoplay-from", "a story stage number", 1, 25,
                                         [&](long long n) {
                                             o.autoplay = true;
                                             o.autoplayFrom = static_cast<int>(n);
                                         })},
        {"--autoplay-draw-every", numberOption("--autoplay-draw-every", "a number", 1, 1000,
                                               [&](long long n) { o.autoplayDrawEvery = static_cast<int>(n); })},
        {"--monkey", numberOption("--monkey", "a number of events", 1, 100000000,
                                  [&](long long n) { o.monkey = static_cast<int>(n); })},
        {"--ad-ready",
         [&](const std::string& v) -> std::string {
             if (!oneOf(v, {"yes", "no"})) {
                 return "--ad-ready takes yes or no, not '" + v + "'";
             }
             o.adReady = v == "yes";
             return {};
         }},
        {"--ad-result",
         [&](const std::string& v) -> std::string {
             if (!oneOf(v, {"completed", "skipped", "failed"})) {
                 return "--ad-result takes completed, skipped or failed, not '" + v + "'";
             }
             o.adResult = v;
             return {};
         }},
        {"--network",
         [&](const std::string& v) -> std::string {
             if (!oneOf(v, {"up", "down"})) {
                 return "--network takes up or down, not '" + v + "'";
             }
             o.networkUp = v == "up";
             return {};
         }},
        {"--sign-in",
         [&](const std::string& v) -> std::string {
             if (!oneOf(v, {"success", "failure", "cancelled"})) {
                 return "--sign-in takes success, failure or cancelled, not '" + v + "'";
             }
             o.signIn = v;
             return {};
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        if (auto flag = flags.find(arg); flag != flags.end()) {
            if (hasInlineValue) {
                result.error = arg + " takes no value";
                return result;
            }
            *flag->second = true;
            continue;
        }
        auto handler = valued.find(arg);
        if (handler == valued.end()) {
            result.error = "unknown option '" + arg + "' (see --help)";
            return result;
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                result.error = arg + " needs a value (see --help)";
                return result;
            }
            value = args[++i];
        }
        if (std::string error = handler->second(value); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    if (!o.headless && (o.frames > 0 || !o.screenshot.empty() || o.autoplay || o.monkey > 0)) {
        result.error = "--frames, --screenshot, --autoplay and --monkey need --headless";
    } else if (o.autoplay && o.monkey > 0) {
        result.error = "--autoplay and --monkey cannot run together";
    } else if (o.monkey > 0 && o.frames > 0) {
        result.error = "--monkey N runs N events; --frames does not apply to it";
    } else if (speedNumber && o.replayFile.empty()) {
        result.error = "--speed N is the playback speed of --replay FILE; give --replay too";
    } else if (speedGiven && o.stage == 0) {
        result.error = "--speed chooses the speed of --stage N; give --stage too";
    } else if ((!o.replayFile.empty() || !o.verifyFile.empty()) &&
               (o.stage != 0 || o.autoplay || o.monkey > 0 || (!o.replayFile.empty() && !o.verifyFile.empty()))) {
        result.error = "--replay and --verify each run alone (not with --stage, --autoplay, --monkey or each other)";
    }
    return result;
}

} // namespace host
