// The replay file's reader on any bytes. What it reads must write back to
// the same file; a short run it reads is also played, with this tree's data
// hash put in so that arbitrary input reaches the game.
#include "FuzzSupport.h"
#include "Replay/DataHash.h"
#include "Replay/ReplayFile.h"
#include "Replay/Verifier.h"
#include "engine/io/Device.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Ten seconds of play: enough for every kind of input, short enough to run often.
constexpr size_t MaxPlayedFrames = 600;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzSupport::quietLog();
        return !FuzzSupport::assetCopy().empty();
    }();
    std::string error;
    const std::optional<Replay::File> file = Replay::decode(FuzzSupport::bytesOf(data, size), error);
    if (!file) {
        if (error.empty()) {
            std::fprintf(stderr, "replay fuzz: refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const std::optional<Replay::File> again = Replay::decode(Replay::encode(*file), error);
    if (!again || !(*again == *file)) {
        std::fprintf(stderr, "replay fuzz: a file read did not write back the same\n");
        std::abort();
    }
    if (!ready || file->frames.size() > MaxPlayedFrames) {
        return 0;
    }
    Replay::File playable = *file;
    playable.language = "en";
    playable.dataHash = Replay::dataHash("en");
    if (playable.result.outcome == Replay::Outcome::Unfinished) {
        playable.result.outcome = Replay::Outcome::Lost;
    }
    const Replay::Verification v = Replay::verifyReplay(Replay::encode(playable), FuzzSupport::assetCopy().string());
    (void)v;
    return 0;
}
