/*
 * Plays sounds through the SDL audio backend on SDL's dummy driver and judges the result by the
 * samples that the mixer produces. The fixture builds a temporary asset root with a long, a short
 * and a broken WAV and collects log lines. The WAVs hold one constant level, so the peak that a
 * post-mix callback sees on each side, divided by that level, gives the volume applied. The
 * callback runs on the mixer's thread, so the peaks sit behind a mutex. A meter is declared after
 * the backend that opens the mixer, and is therefore destroyed before it.
 */
#include "engine/platform/SdlAudio.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixLevels.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A little under half of the 16-bit maximum of 32767, so a single sound at full gain stays clear
// of clipping.
constexpr int16_t Level = 16000;

// A mono 16-bit WAV holding a constant level: after mixing, the output
// level on each side tells the volume and panning that were applied.
void writeWav(const std::filesystem::path& path, float seconds, int16_t level = Level)
{
    // A mono 16-bit sample takes two bytes: 1.0 s gives 44100 samples and 88200 data bytes, 0.1 s
    // gives 4410 samples and 8820 bytes.
    const uint32_t rate = 44100;
    const auto samples = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the bytes as they lie in memory, which gives WAV's little-endian fields
    // on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8, plus the data,
    // so 88236 for one second.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<uint16_t>(level));
    }
}

// The loudest sample on each side of the mixed output since reset().
class OutputMeter {
public:
    // SDL_mixer has a single post-mix slot and keeps this raw pointer, so only one meter may live
    // at a time and the destructor must unregister it before the members go.
    OutputMeter() { Mix_SetPostMix(&OutputMeter::onMix, this); }
    ~OutputMeter() { Mix_SetPostMix(nullptr, nullptr); }

    void reset()
    {
        std::lock_guard lock(m_Mutex);
        m_Left = m_Right = 0;
    }
    // Lets the mixer run for a while, then reads the peaks of that stretch.
    std::pair<int, int> measure()
    {
        std::this_thread::sleep_for(60ms); // what was mixed before now does not count
        reset();
        // The sleep holds no lock, so the mixer's thread can raise the peaks meanwhile.
        std::this_thread::sleep_for(150ms);
        std::lock_guard lock(m_Mutex);
        return {m_Left, m_Right};
    }

private:
    // Called with interleaved left and right samples. The length is in bytes, so 4096 bytes are
    // 2048 samples or 1024 pairs. The cast holds only for signed 16-bit stereo.
    static void onMix(void* self, Uint8* stream, int length)
    {
        auto* meter = static_cast<OutputMeter*>(self);
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        std::lock_guard lock(meter->m_Mutex);
        for (int i = 0; i + 1 < length / 2; i += 2) {
            meter->m_Left = std::max(meter->m_Left, std::abs(static_cast<int>(samples[i])));
            meter->m_Right = std::max(meter->m_Right, std::abs(static_cast<int>(samples[i + 1])));
        }
    }

    std::mutex m_Mutex;
    int m_Left = 0;
    int m_Right = 0;
};

// Polls every 10 ms, so a test waits no longer than it has to. The condition may run many times
// and should have no side effects.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    // One last look after the deadline, in case the condition came true during the final sleep.
    return condition();
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { SetUp("dummy"); }

    // Taking the driver as an argument lets a derived fixture run the same set-up with another
    // one. SDL reads the variable when its audio starts, so this must run before an SdlAudio is
    // built.
    void SetUp(const char* driver)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "kestomar-audio-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and holds
        // the real path only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        // The asset root belongs to a process-wide object, so the old one is kept for TearDown to
        // put back.
        m_PreviousRoot = FileUtils::getInstance().getAssetRoot();
        FileUtils::getInstance().setAssetRoot(m_Root.string());
        std::filesystem::create_directories(m_Root / "res/sound");
        writeWav(m_Root / "res/sound/long.wav", 1.0f);
        writeWav(m_Root / "res/sound/short.wav", 0.1f);
        // This file exists but cannot be decoded, which is a different failure from a missing
        // file.
        std::ofstream(m_Root / "res/sound/broken.wav") << "RIFF but not really a wave file";
        // The sink captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        m_LogSink = addLogSink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(m_LogMutex);
            m_Log.push_back(line);
        });
    }

    void TearDown() override
    {
        removeLogSink(m_LogSink);
        FileUtils::getInstance().setAssetRoot(m_PreviousRoot);
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        unsetenv("SDL_AUDIODRIVER");
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once.
    size_t countLogged(const std::string& text) const
    {
        std::lock_guard lock(m_LogMutex);
        size_t n = 0;
        for (const std::string& line : m_Log) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::filesystem::path m_Root;

private:
    std::string m_PreviousRoot;
    int m_LogSink = 0;
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
};

} // namespace

TEST_F(SdlAudioTest, OpensTheDummyDeviceInTheFormatTheMeterReads)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    EXPECT_TRUE(audio.canDecodeMp3());
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns how often the device has been opened, so zero means that it is closed.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
}

TEST_F(SdlAudioTest, PanGainAndEffectsVolumeShapeTheMixedOutput)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    OutputMeter meter;
    // The last two columns are factors on Level * EffectMixLevel. Pan keeps the near side full and
    // lowers the far one: 0.5 leaves 1 - 0.5 = 0.5 on the left and 1 on the right.
    const struct {
        const char* name;
        float pan;
        float gain;
        float effectsVolume;
        float left;
        float right;
    } cases[] = {
        {"centre", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"hard left", -1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
        {"hard right", 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {"half right", 0.5f, 1.0f, 1.0f, 0.5f, 1.0f},
        {"half gain", 0.0f, 0.5f, 1.0f, 0.5f, 0.5f},
        {"half effects volume", 0.0f, 1.0f, 0.5f, 0.5f, 0.5f},
        {"gain and volume multiply", 0.0f, 0.5f, 0.5f, 0.25f, 0.25f},
        {"pitch is ignored, gain above 1 is 1", 0.0f, 3.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        // The previous row's looped sound would otherwise add to this row's peaks.
        audio.stopAllEffects();
        audio.setEffectsVolume(c.effectsVolume);
        ASSERT_NE(audio.playEffect("res/sound/long.wav", true, 1.7f, c.pan, c.gain), 0u) << c.name;
        const auto [left, right] = meter.measure();
        // The tolerance is 480, which leaves room for the mixer's volume steps of 0 to 128 and its
        // rounding.
        EXPECT_NEAR(left, c.left * Level * EffectMixLevel, Level * 0.03f) << c.name;
        EXPECT_NEAR(right, c.right * Level * EffectMixLevel, Level * 0.03f) << c.name;
    }

    // A volume change reaches effects already playing.
    audio.setEffectsVolume(0.0f);
    EXPECT_EQ(meter.measure(), std::make_pair(0, 0));
}

TEST_F(SdlAudioTest, EffectsLoopStopPauseAndEndByThemselves)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    OutputMeter meter;

    // An id names one playing effect, not a file, so the first two differ although they share
    // short.wav.
    const unsigned once = audio.playEffect("res/sound/short.wav", false, 1.0f, 0.0f, 1.0f);
    const unsigned looped = audio.playEffect("res/sound/short.wav", true, 1.0f, 0.0f, 1.0f);
    const unsigned other = audio.playEffect("res/sound/long.wav", true, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(once, 0u);
    EXPECT_NE(once, looped);
    EXPECT_EQ(audio.getPlayingEffectCount(), 3);
    EXPECT_TRUE(eventually([&] { return !audio.isEffectPlaying(once); })) << "a 0.1 s effect should end";
    // Twice the length of the short sound, so only looping can keep it playing.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(audio.isEffectPlaying(looped)) << "a looped effect outlives its length";

    audio.stopEffect(looped);
    EXPECT_FALSE(audio.isEffectPlaying(looped));
    EXPECT_TRUE(audio.isEffectPlaying(other));
    audio.stopEffect(looped); // stopping twice, or an id long gone, does nothing
    audio.stopEffect(0);
    EXPECT_TRUE(audio.isEffectPlaying(other));

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(other)) << "paused is not stopped";
    // Only the long sound is left by now, so the silence here and the full level after resuming
    // are its own.
    EXPECT_EQ(meter.measure().first, 0);
    audio.resumeAllEffects();
    EXPECT_NEAR(meter.measure().first, Level * EffectMixLevel, Level * 0.03f);

    audio.unloadEffect("res/sound/long.wav");
    EXPECT_FALSE(audio.isEffectPlaying(other));
    audio.stopAllEffects();
    EXPECT_EQ(audio.getPlayingEffectCount(), 0);
}

TEST_F(SdlAudioTest, MoreEffectsThanChannelsAtOnce)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 looped effects can play together only if the backend
    // provides more.
    for (int i = 0; i < 40; ++i) {
        ids.push_back(audio.playEffect("res/sound/long.wav", true, 1.0f, 0.0f, 0.1f));
    }
    for (unsigned id : ids) {
        EXPECT_TRUE(audio.isEffectPlaying(id));
    }
    EXPECT_EQ(audio.getPlayingEffectCount(), 40);
}

TEST_F(SdlAudioTest, MusicPlaysPausesResumesAndFollowsItsVolume)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    OutputMeter meter;

    audio.playBackgroundMusic("res/sound/long.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_NEAR(meter.measure().first, Level * MusicMixLevel, Level * 0.03f);
    audio.setBackgroundMusicVolume(0.5f);
    EXPECT_NEAR(meter.measure().first, Level * MusicMixLevel / 2, Level * 0.03f);

    audio.pauseBackgroundMusic();
    // A paused track counts as not playing, unlike a paused effect, which still does.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(meter.measure().first, 0);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // Played once, a short track ends by itself.
    audio.playBackgroundMusic("res/sound/short.wav", false);
    // Checked first, so that a track which never started cannot pass for one that ended.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(eventually([&] { return !audio.isBackgroundMusicPlaying(); }));
}

TEST_F(SdlAudioTest, MissingOrUnreadableFilesLogOnceAndPlayNothing)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    // Without a memory of failed paths, three rounds would log three lines for each file.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("res/sound/missing.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
        EXPECT_EQ(audio.playEffect("res/sound/broken.wav", false, 1.0f, 0.0f, 1.0f), 0u);
        audio.playBackgroundMusic("res/music/missing.mp3", true);
    }
    EXPECT_EQ(audio.getPlayingEffectCount(), 0);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(countLogged("[res/sound/missing.mp3]"), 1u);
    EXPECT_EQ(countLogged("[res/sound/broken.wav]"), 1u);
    EXPECT_EQ(countLogged("[res/music/missing.mp3]"), 1u);

    // A bad track replacing a good one leaves silence, not the old track.
    audio.playBackgroundMusic("res/sound/long.wav", true);
    audio.playBackgroundMusic("res/sound/broken.wav", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

// A page streams its music after the first screen: a track asked for before
// it arrived plays when asked for again, and is logged only once meanwhile.
TEST_F(SdlAudioTest, MusicThatArrivesLaterPlaysWhenAskedForAgain)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.isOpen());
    audio.playBackgroundMusic("res/music/late.wav", true);
    audio.playBackgroundMusic("res/music/late.wav", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(countLogged("[res/music/late.wav]"), 1u);

    std::filesystem::create_directories(m_Root / "res/music");
    writeWav(m_Root / "res/music/late.wav", 1.0f);
    // The earlier failure may silence the log line but must not prevent a new look at the disk.
    audio.playBackgroundMusic("res/music/late.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(countLogged("[res/music/late.wav]"), 1u);
}

// SDL has no driver of this name, so the device cannot open while the sound files are all in
// place.
class SdlAudioWithoutDevice : public SdlAudioTest {
protected:
    void SetUp() override { SdlAudioTest::SetUp("no-such-driver"); }
};

TEST_F(SdlAudioWithoutDevice, RunsSilentThroughTheAudioFacade)
{
    Audio& facade = Audio::getInstance();
    auto backend = std::make_unique<SdlAudio>();
    EXPECT_FALSE(backend->isOpen());
    EXPECT_EQ(countLogged("running silent"), 1u);
    // The facade is shared by the whole process, so the backend it held is kept here and put back
    // at the end. The new one is questioned before the move, which leaves the local pointer empty.
    std::unique_ptr<AudioBackend> previous = facade.setBackend(std::move(backend));

    facade.playBackgroundMusic("res/sound/long.wav", true);
    EXPECT_FALSE(facade.isBackgroundMusicPlaying());
    facade.pauseBackgroundMusic();
    facade.resumeBackgroundMusic();
    facade.setBackgroundMusicVolume(0.3f);
    EXPECT_EQ(facade.playEffect("res/sound/short.wav"), 0u);
    facade.preloadEffect("res/sound/short.wav");
    facade.pauseAllEffects();
    facade.resumeAllEffects();
    facade.setEffectsVolume(0.2f);
    facade.stopEffect(1);
    facade.stopAllEffects();
    facade.unloadEffect("res/sound/short.wav");
    facade.stopBackgroundMusic();

    facade.setBackend(std::move(previous));
}
