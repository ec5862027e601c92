/*
 * Runs a recorded replay and reports whether it ends as the file claims, either through the
 * verifier alone or frame by frame on a running app. Both ways read the file into memory first,
 * share one printed report and return the same three exit codes. A file that cannot be read or
 * played ends early with a line on stderr and no report.
 */
#include "ReplayHost.h"

#include "AppDelegate.h"
#include "Replay/ReplayPlayer.h"
#include "Replay/RunRecorder.h"
#include "Replay/Verifier.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace host {

namespace {

// The reason is printed only on a mismatch, so a matching caller may pass it empty.
void printResult(const Replay::File& file, const Replay::Result& replayed, bool match, const std::string& why)
{
    std::printf("replay: stage %u, recorded by kestomar %s, %zu frames\n", static_cast<unsigned>(file.stage),
                file.gameVersion.empty() ? "?" : file.gameVersion.c_str(), file.frames.size());
    std::printf("result: %s\n", Replay::describe(replayed).c_str());
    if (match) {
        std::printf("matches the recorded result\n");
    } else {
        std::printf("DOES NOT MATCH the recorded result (%s): %s\n", Replay::describe(file.result).c_str(),
                    why.c_str());
    }
}

} // namespace

bool readReplayFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the bytes as stored, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kestomar: cannot read the replay %s\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int verifyReplayFile(const std::string& path, const std::string& assetRoot)
{
    std::string bytes;
    if (!readReplayFile(path, bytes)) {
        return ReplayBadFile;
    }
    const Replay::Verification v = Replay::verifyReplay(bytes, assetRoot);
    // Handled before the report, so a bad file is not printed as a mismatch.
    if (v.status == Replay::Verification::Status::BadFile) {
        std::fprintf(stderr, "kestomar: %s is not a replay this build can play: %s\n", path.c_str(), v.message.c_str());
        return ReplayBadFile;
    }
    const bool match = v.status == Replay::Verification::Status::Match;
    printResult(v.file, v.replayed, match, v.message);
    return match ? ReplayMatch : ReplayMismatch;
}

int watchReplay(const std::string& path, AppDelegate& app, int speed, const std::function<bool()>& drawn)
{
    std::string bytes;
    if (!readReplayFile(path, bytes)) {
        return ReplayBadFile;
    }
    std::string error;
    const std::optional<Replay::File> file = Replay::decode(bytes, error);
    Replay::ReplayPlayer player;
    // Either step may fail, and both write their reason to the same string. The player starts only
    // if decoding gave a file.
    if (!file || !player.start(*file, app, error)) {
        std::fprintf(stderr, "kestomar: %s is not a replay this build can play: %s\n", path.c_str(), error.c_str());
        return ReplayBadFile;
    }
    bool going = true;
    while (going && !player.finished()) {
        // Checks for the end inside the group too, so the last group may be short: 10 frames at
        // speed 4 run as 4, 4 and 2. The speed must be at least 1 for the replay to advance.
        for (int i = 0; i < speed && !player.finished(); ++i) {
            player.stepFrame();
        }
        going = drawn();
    }
    // Also reached when drawn stopped the loop, in which case the result so far is compared with
    // the full recorded one.
    const Replay::Result replayed = player.result();
    const bool match = replayed == file->result;
    printResult(*file, replayed, match, match ? "" : "the replay came to another end");
    Replay::RunRecorder::instance().stopReplaying();
    return match ? ReplayMatch : ReplayMismatch;
}

} // namespace host
