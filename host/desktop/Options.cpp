/*
 * Describes the desktop command line as one table, fills Options from it and then checks which
 * options may go together. usage and parseOptions build the same table, so the help and the parser
 * share names, value forms and order. Two flags kept outside Options, speedGiven and speedNumber,
 * carry which form of --speed was used from the table's entry to the checks. Those checks run only
 * after the whole line has parsed, so the order of options on it does not matter to them.
 */
#include "Options.h"

#include "Manager/StageManager.h"

namespace host {

namespace {

// The raw string starts and ends with a newline, which leaves a blank line after the usage line
// and ends the last sentence's line before the first heading.
const char* const Intro = R"(
Kestomar: tap or click to attack on that side of the road, drag left or right
to push, Escape or Backspace for Back. In play, Left/Right (or A/D) attack,
with Shift, Up or Down held they push; Space or P pauses. A gamepad's
shoulders or d-pad attack, X and A push, Start pauses, B is Back. F11 or
Alt+Enter toggles full screen, remembered between runs.
)";

// The command line, one entry an option, in the order --help lists them.
// --speed: the speed of --stage, or with --replay a number of recorded frames a drawn one.
OptionEntry speedOption(Options& o, bool& speedGiven, bool& speedNumber)
{
    // One option serves two uses, so the value decides which field is set: a number goes to
    // replaySpeed, a word to speed. Whether --replay or --stage is there cannot be known yet, so
    // the entry only records the form and parseOptions judges it.
    return {"speed", "1x|2x|slow|N",
            "speed for --stage (default 1x); needs --stage; with\n--replay: N recorded frames a drawn one (1-64)",
            [&o, &speedGiven, &speedNumber](const std::string& v, const std::string& spelled) -> std::string {
                // At most two digits get through, which keeps std::stoi from throwing or
                // overflowing. "1x" holds a non-digit and goes on to the words below; "0", "65"
                // and "100" reach them as well and end in the error.
                if (v.size() <= 2 && !v.empty() && v.find_first_not_of("0123456789") == std::string::npos) {
                    const int n = std::stoi(v);
                    if (n >= 1 && n <= 64) {
                        o.replaySpeed = n;
                        speedNumber = true;
                        return {};
                    }
                }
                if (v != "1x" && v != "2x" && v != "slow") {
                    return spelled + " takes 1x, 2x or slow (with --replay, a number from 1 to 64), not '" + v + "'";
                }
                o.speed = v;
                // The default speed is already "1x", so the field alone could not tell an explicit
                // "--speed 1x" from no option.
                speedGiven = true;
                return {};
            }};
}

// The entries keep references to o and to both flags, so all three must live until the table has
// been parsed or described.
std::vector<OptionEntry> optionTable(Options& o, bool& speedGiven, bool& speedNumber)
{
    // Built from the same constants as the bounds of --stage, so the range in the help follows
    // them.
    const std::string stages =
        std::to_string(StageManager::FirstStageSn) + "-" + std::to_string(StageManager::AdOutStageSn);
    return {
        heading("Options:"),
        sharedOption("help", o),
        flagOption("version", "print the version and exit", o.version),
        sharedOption("verbose", o),
        sharedOption("lang", o),
        textOption("save-dir", "DIR", "a folder", "where saves go (default: the per-user data folder)", o.saveDir),
        textOption("res", "DIR", "a folder", "the folder that holds res/ (default: beside the program)", o.resDir),
        flagOption("fullscreen", "start in full screen (else as the last run left it)", o.fullscreen),
        sharedOption("mute", o),
        sharedOption("seed", o),
        numberOption("stage", "a stage number", StageManager::FirstStageSn, StageManager::AdOutStageSn,
                     "open the buff page of stage N (" + stages + ") directly",
                     [&o](long long n) { o.stage = static_cast<int>(n); }),
        speedOption(o, speedGiven, speedNumber),

        heading("Running without a display:"),
        flagOption("headless", "no window: an offscreen surface, fixed 1/60 s steps", o.headless),
        numberOption("frames", "a number", 1, 100000000,
                     "headless: stop after N frames (1-100000000); with\n--autoplay, the player stops there",
                     [&o](long long n) { o.frames = static_cast<int>(n); }),
        textOption("screenshot", "FILE", "a file name", "headless: save the last frame as PNG", o.screenshot),
        sharedOption("autoplay", o),
        sharedOption("autoplay-until", o),
        sharedOption("autoplay-from", o),
        numberOption("autoplay-draw-every", "a number", 1, 1000,
                     "the player draws one frame in N (default 30;\nin a window, each drawn one is shown)",
                     [&o](long long n) { o.autoplayDrawEvery = static_cast<int>(n); }),
        numberOption("monkey", "a number of events", 1, 100000000,
                     "headless: N random input events over every screen\n(1-100000000; with --seed S to repeat a run)",
                     [&o](long long n) { o.monkey = static_cast<int>(n); }),

        heading("Replays (every stage played is kept, the newest 20):"),
        textOption("replay-dir", "DIR", "a folder", "where replays go (default: replays/ in the save folder)",
                   o.replayDir),
        textOption("replay", "FILE", "a file",
                   "watch a replay (input is ignored); says at its end\nwhether the result matches the recorded one",
                   o.replayFile),
        textOption("verify", "FILE", "a file",
                   "replay with no window, GL or audio; print the result;\nexit 0 when it matches the file's, 1 "
                   "when not, 2 for\na file this build cannot play",
                   o.verifyFile),

        heading("Stand-ins of the platform services:"),
        sharedOption("ad-ready", o),
        sharedOption("ad-result", o),
        choiceOption("network", {"up", "down"}, "the network state (default up)",
                     [&o](const std::string& v) { o.networkUp = v == "up"; }),
        sharedOption("sign-in", o),

        heading("Online:"),
        sharedOption("server", o),
        sharedOption("join", o),
    };
}

} // namespace

std::string usage(const std::string& program)
{
    // These exist only so that the entries have something to refer to; describing the table calls
    // no apply function, so they keep their defaults.
    Options options;
    bool speedGiven = false;
    bool speedNumber = false;
    return "Usage: " + program + " [options]\n" + Intro +
           describeOptions(optionTable(options, speedGiven, speedNumber), CommandLineStyle);
}

ParseResult parseOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    // The entries write straight into the result. When an error is returned its options may be
    // partly filled, so the caller must look at error first.
    Options& o = result.options;
    bool speedGiven = false;
    bool speedNumber = false;
    // A copy, since args is const and "-h" has to be respelled: the parser looks up only arguments
    // that begin with "--" and would call it unknown.
    std::vector<std::string> spelled = args;
    for (std::string& arg : spelled) {
        if (arg == "-h") {
            arg = "--help";
        }
    }
    result.error = parseOptionList(optionTable(o, speedGiven, speedNumber), spelled, CommandLineStyle);
    if (!result.error.empty()) {
        return result;
    }
    // Zero frames or events means the option was not given, as the table accepts nothing below 1.
    // The checks form one chain, so a line with several conflicts reports just the first.
    if (!o.headless && (o.frames > 0 || !o.screenshot.empty() || o.monkey > 0)) {
        result.error = "--frames, --screenshot and --monkey need --headless";
    } else if (o.autoplay && o.monkey > 0) {
        // --autoplay-until and --autoplay-from set autoplay too, so either of them with --monkey
        // ends here as well.
        result.error = "--autoplay and --monkey cannot run together";
    } else if (o.monkey > 0 && o.frames > 0) {
        result.error = "--monkey N runs N events; --frames does not apply to it";
    } else if (!o.joinCode.empty() && o.server.empty()) {
        result.error = "--join needs --server";
    } else if (speedNumber && o.replayFile.empty()) {
        // Only the numeric form arrives here: "--speed 4" alone sets speedNumber and finds no
        // replay file.
        result.error = "--speed N is the playback speed of --replay FILE; give --replay too";
    } else if (speedGiven && o.stage == 0) {
        // The word form needs a stage even when it names the default. "--replay FILE --speed 2x"
        // also stops here, because its stage is still 0.
        result.error = "--speed chooses the speed of --stage N; give --stage too";
    } else if ((!o.replayFile.empty() || !o.verifyFile.empty()) &&
               (o.stage != 0 || o.autoplay || o.monkey > 0 || (!o.replayFile.empty() && !o.verifyFile.empty()))) {
        // The innermost test catches --replay together with --verify; the others catch either one
        // beside a stage or an automatic player. "--verify FILE --autoplay-until 3" fails through
        // the autoplay flag which that option sets.
        result.error = "--replay and --verify each run alone (not with --stage, --autoplay, --monkey or each other)";
    }
    return result;
}

} // namespace host
