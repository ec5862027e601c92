/*
 * Turns the host's launch, background and foreground calls into engine work. Launch sets up ads,
 * the view, analytics and the stored volumes before the start scene runs. A live trip to the
 * background and a replayed one both end in enterBackground, which pauses play, slows and stops
 * the animation and silences the audio; only the live one is reported to the run recorder.
 */
#include "AppDelegate.h"

#include "GameLayer.h"
#include "Platform/Analytics.h"
#include "Platform/Native.h"
#include "Replay/RunRecorder.h"
#include "StartLayer.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Scene.h"

AppDelegate::GLContextAttrs AppDelegate::initGLContextAttrs()
{
    return {};
}

bool AppDelegate::applicationDidFinishLaunching()
{
    Native::initUnityAds();

    // The host opens the view (titled ViewTitle) before launching us.
    engine::Director* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(ForegroundInterval);
    director->setDesignResolutionSize(640.0f, 1136.0f, engine::ResolutionPolicy::ShowAll);

    Analytics::initialize();

    engine::UserDefault& store = engine::UserDefault::getInstance();
    engine::Audio& audio = engine::Audio::getInstance();
    // With nothing stored yet, both volumes fall back to 1.0.
    audio.setBackgroundMusicVolume(store.getFloatForKey("music", 1.0f));
    audio.setEffectsVolume(store.getFloatForKey("sound", 1.0f));

    director->runWithScene(StartLayer::createScene());
    return true;
}

namespace {

// The play layer a trip to the background pauses: none while the scene
// that holds it is still fading in, or while it is blacked out.
GameLayer* pausableGame()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto* game = scene != nullptr ? dynamic_cast<GameLayer*>(scene->getChildByTag(AppDelegate::GameLayerTag)) : nullptr;
    return game != nullptr && !game->isBlackOut() ? game : nullptr;
}

} // namespace

void AppDelegate::applicationDidEnterBackground()
{
    // The layer is looked up once, so the recorder notes exactly the pause that enterBackground
    // then makes.
    GameLayer* game = pausableGame();
    Replay::RunRecorder::instance().appBackground(true, game != nullptr);
    enterBackground(game);
}

void AppDelegate::replayBackground(bool pausesPlay)
{
    // A recorded pause still needs a pausable layer now; without one, only animation and sound
    // stop.
    enterBackground(pausesPlay ? pausableGame() : nullptr);
}

void AppDelegate::enterBackground(GameLayer* game)
{
    engine::Director* director = engine::Director::getInstance();
    if (game != nullptr) {
        game->showPauseLayer();
    }
    director->setAnimationInterval(BackgroundInterval);
    director->stopAnimation();

    engine::Audio& audio = engine::Audio::getInstance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground()
{
    Replay::RunRecorder::instance().appBackground(false);
    engine::Director* director = engine::Director::getInstance();
    // This restarts frames and sound but leaves a pause layer standing, so play does not resume by
    // itself.
    director->setAnimationInterval(ForegroundInterval);
    director->startAnimation();

    engine::Audio& audio = engine::Audio::getInstance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}
