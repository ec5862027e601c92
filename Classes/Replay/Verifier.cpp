/*
 * Plays a recorded run again without window or sound and says whether it ends as its file claims.
 * verifyReplay decodes the bytes, sets up a LogicWorld, lets a ReplayPlayer step until it has
 * finished and compares the two results; when they differ, the message names the figures.
 * LogicWorld works on process-wide singletons, so only one can stand at a time and its destructor
 * must run before normal play goes on.
 */
#include "Replay/Verifier.h"

#include "AppDelegate.h"
#include "GameLayer.h"
#include "GameSingletons.h"
#include "Replay/ReplayPlayer.h"
#include "Replay/RunRecorder.h"
#include "engine/audio/Audio.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <cstdio>

namespace Replay {

namespace {

// Sets up a bare world for the logic and takes it down again.
class LogicWorld {
public:
    explicit LogicWorld(const std::string& resRoot)
    {
        // The asset root and the audio backend are the two settings kept in members, because the
        // destructor has to hand these very values back.
        engine::FileUtils& files = engine::FileUtils::getInstance();
        m_PreviousRoot = files.getAssetRoot();
        files.setAssetRoot(resRoot);
        engine::Texture::setSizesOnly(true);
        m_PreviousAudio = engine::Audio::getInstance().setBackend(nullptr);
        engine::UserDefault::getInstance().openInMemory();
        // Destroyed before it is fetched, so that getInstance builds a new director and no scene
        // or timer of an earlier one runs into the replay.
        engine::Director::destroyInstance();
        engine::Director* director = engine::Director::getInstance();
        director->setAnimationInterval(AppDelegate::ForegroundInterval);
        director->setDesignResolutionSize(640.0f, 1136.0f, engine::ResolutionPolicy::ShowAll);
        director->setFrameSize(640.0f, 1136.0f);
    }
    ~LogicWorld()
    {
        RunRecorder::instance().stopReplaying();
        // The director goes before the pool is drained, so objects it leaves to autorelease are
        // freed here, while the singletons and caches cleared below still exist.
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().drain();
        GameSingletons::destroyAll();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::Texture::setSizesOnly(false);
        engine::Audio::getInstance().setBackend(std::move(m_PreviousAudio));
        engine::FileUtils::getInstance().setAssetRoot(m_PreviousRoot);
    }
    LogicWorld(const LogicWorld&) = delete;
    LogicWorld& operator=(const LogicWorld&) = delete;

private:
    std::string m_PreviousRoot;
    std::unique_ptr<engine::AudioBackend> m_PreviousAudio;
};

// Lists only the figures that differ, joined by "; ". Claimed 3 stars against 2 replayed gives
// "stars 2 where the file claims 3"; equal results give an empty string.
std::string differences(const Result& claimed, const Result& replayed)
{
    std::string out;
    auto add = [&out](const char* what, const std::string& a, const std::string& b) {
        if (a != b) {
            out += std::string(out.empty() ? "" : "; ") + what + " " + b + " where the file claims " + a;
        }
    };
    add("outcome", outcomeName(claimed.outcome), outcomeName(replayed.outcome));
    add("stars", std::to_string(claimed.stars), std::to_string(replayed.stars));
    add("coins", std::to_string(claimed.coins), std::to_string(replayed.coins));
    add("time", std::to_string(claimed.timeMs) + " ms", std::to_string(replayed.timeMs) + " ms");
    add("score", std::to_string(claimed.score), std::to_string(replayed.score));
    add("end frame", std::to_string(claimed.endFrame), std::to_string(replayed.endFrame));
    add("play state", std::to_string(claimed.stateDigest), std::to_string(replayed.stateDigest));
    return out;
}

} // namespace

std::string describe(const Result& result)
{
    std::string text = outcomeName(result.outcome);
    text += ", " + std::to_string(result.stars) + (result.stars == 1 ? " star, " : " stars, ");
    text += std::to_string(result.coins) + " coins, ";
    text += GameLayer::formatClock(result.timeMs) + ", score " + std::to_string(result.score);
    return text;
}

// The status starts as BadFile, so each early return needs only a message.
Verification verifyReplay(std::string_view bytes, const std::string& resRoot)
{
    Verification out;
    std::string error;
    std::optional<File> file = decode(bytes, error);
    if (!file) {
        out.message = error;
        return out;
    }
    out.file = *file;
    if (file->result.outcome == Outcome::Unfinished) {
        out.message = "the file claims no result";
        return out;
    }
    // Declared before the app and the player, so it is destroyed after them on every return, and
    // neither outlives the world it ran in.
    LogicWorld world(resRoot);
    AppDelegate app;
    ReplayPlayer player;
    if (!player.start(*file, app, error)) {
        out.message = error;
        return out;
    }
    while (!player.finished()) {
        player.stepFrame();
    }
    out.replayed = player.result();
    // If Result's equality comes to cover another field, differences needs it too, or a mismatch
    // in that field alone would carry an empty message.
    if (out.replayed == file->result) {
        out.status = Verification::Status::Match;
        return out;
    }
    out.status = Verification::Status::Mismatch;
    out.message = differences(file->result, out.replayed);
    return out;
}

} // namespace Replay
