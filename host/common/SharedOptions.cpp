/*
 * Makes the table entries that hosts have in common and puts three of the choices into effect.
 * sharedOption picks an entry by name while a host builds its table; the entry writes to the given
 * SharedOptions only when the parser applies it, so that object must outlive the table.
 * applySharedOptions then takes the parsed result and sets the log, the language and the seed; the
 * other fields are left for the host to read.
 */
#include "SharedOptions.h"

#include "Data/Languages.h"
#include "Manager/StageManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/Device.h"

#include <cstdio>
#include <cstdlib>

namespace host {

OptionEntry sharedOption(const std::string& name, SharedOptions& o)
{
    const std::string lastStage = std::to_string(StageManager::AdOutStageSn);
    const std::string finalStage = std::to_string(StageManager::FinalStageSn);
    if (name == "help") {
        return flagOption("help", "show this text and exit", o.help);
    }
    if (name == "verbose") {
        return flagOption("verbose", "write the game's debug log to stderr", o.verbose);
    }
    if (name == "lang") {
        // The accepted words and those shown in the help both come from the authored language
        // list, so a language added there needs no change here.
        return choiceOption("lang", {AuthoredData::Languages.begin(), AuthoredData::Languages.end()},
                            "language of texts (default: the system's)", o.language);
    }
    if (name == "mute") {
        return flagOption("mute", "no music and no sound effects", o.mute);
    }
    if (name == "seed") {
        // The bounds are checked before this runs, so the cast to 32 bits loses nothing. The
        // optional keeps a seed of 0 apart from no seed at all.
        return numberOption("seed", "a number", 0, UINT32_MAX, "seed of the random source, for a repeatable game",
                            [&o](long long n) { o.seed = static_cast<uint32_t>(n); });
    }
    if (name == "autoplay") {
        return flagOption("autoplay", "a built-in player plays the campaign from a fresh save", o.autoplay);
    }
    if (name == "autoplay-until") {
        // Giving a limit also turns the built-in player on, so "--autoplay-until 5" works without
        // "--autoplay".
        return numberOption("autoplay-until", "a stage number", StageManager::FirstStageSn, StageManager::AdOutStageSn,
                            "the built-in player stops after stage N (1-" + lastStage + ")", [&o](long long n) {
                                o.autoplay = true;
                                o.autoplayUntil = static_cast<int>(n);
                            });
    }
    if (name == "autoplay-from") {
        // The upper bound is the final story stage, not the bound autoplay-until uses. This too
        // turns the player on by itself.
        return numberOption(
            "autoplay-from", "a story stage number", StageManager::FirstStageSn, StageManager::FinalStageSn,
            "it starts at stage N (1-" + finalStage + ", open in the save; 1 needs a fresh save)", [&o](long long n) {
                o.autoplay = true;
                o.autoplayFrom = static_cast<int>(n);
            });
    }
    if (name == "ad-ready") {
        return choiceOption("ad-ready", {"yes", "no"}, "whether a rewarded advertisement is ready (default yes)",
                            [&o](const std::string& v) { o.adReady = v == "yes"; });
    }
    if (name == "ad-result") {
        return choiceOption("ad-result", {"completed", "skipped", "failed"},
                            "how the advertisement ends (default completed)", o.adResult);
    }
    if (name == "sign-in") {
        return choiceOption("sign-in", {"success", "failure", "cancelled"},
                            "how game-services sign-in answers (default success)", o.signIn);
    }
    if (name == "server") {
        return {"server", "URL",
                "game services and analytics on the Kestomar server at\nURL (http://host:port) instead of the local "
                "stand-ins",
                [&o](const std::string& v, const std::string& spelled) -> std::string {
                    const bool http = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
                    if (!http || v.size() <= 8 || v.find_first_of(" \t\r\n\"\\") != std::string::npos) {
                        return spelled + " takes an address such as http://127.0.0.1:8787, not '" + v + "'";
                    }
                    o.server = v;
                    return {};
                }};
    }
    if (name == "join") {
        return {"join", "CODE",
                "this device joins the account of the device that shows\nCODE (its settings page); needs server",
                [&o](const std::string& v, const std::string& spelled) -> std::string {
                    // Only the length is checked here, from 1 to 32 bytes. That a server must be
                    // given too is left to the host, since an entry sees just its own value and
                    // the server may come later in the list.
                    if (v.empty() || v.size() > 32) {
                        return spelled + " takes the code another device shows";
                    }
                    o.joinCode = v;
                    return {};
                }};
    }
    // A misspelt name in a host's table is the host's bug, found at its first start.
    std::fprintf(stderr, "kestomar: no shared option '%s'\n", name.c_str());
    std::abort();
}

void applySharedOptions(const SharedOptions& options)
{
    // Called whether or not the option was given, so false sets the log's stderr output off. The
    // language and the seed below are touched only when chosen, which leaves the system's language
    // and the engine's own seeding in place.
    engine::setLogToStderr(options.verbose);
    if (!options.language.empty()) {
        engine::setLanguageOverride(options.language);
    }
    if (options.seed) {
        engine::setRandomSeed(*options.seed);
    }
}

} // namespace host
