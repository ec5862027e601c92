/*
 * Plays one music track and many overlapping effects through SDL_mixer. The constructor opens the
 * device; if that fails, m_Open stays false and requests to play do nothing. An effect passes from
 * the chunk cache to an idle channel and starts there under a fresh id. Callers keep the id, and
 * channelOf turns it back into a channel. m_ChannelIds and m_ChannelGains are both indexed by
 * channel and must keep the same size.
 */
#include "engine/platform/SdlAudio.h"

#include "engine/audio/MixLevels.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

constexpr int InitialChannels = 32;
constexpr int MaxChannels = 256;

// Clamps to 0..1 and rounds to the mixer's integer scale, whose top is 128: 0.5 gives 64.
int toMixVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Sound libraries print their device probing straight to stderr (ALSA's
// "Unknown PCM default" on a machine without a sound card); the mixer's own
// answer says all a player needs, so their lines go nowhere while it opens.
class QuietStderr {
public:
    QuietStderr()
    {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        // Flushed before the switch so that text already buffered still reaches the real stderr.
        std::fflush(stderr);
        m_Saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old descriptor was saved, since otherwise the destructor could
        // not bring it back.
        if (m_Saved >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
#endif
    }
    ~QuietStderr()
    {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        if (m_Saved >= 0) {
            // Pushes out what was buffered meanwhile while descriptor 2 still points at /dev/null;
            // after the dup2 it would show up.
            std::fflush(stderr);
            dup2(m_Saved, STDERR_FILENO);
            close(m_Saved);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    [[maybe_unused]] int m_Saved = -1; // unused where stderr is not a file (the web)
};

} // namespace

SdlAudio::SdlAudio()
{
    bool started = false;
    bool opened = false;
    {
        // Lives only for this block, so stderr is restored before the outcome is logged below.
        const QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (started) {
            m_Mp3 = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
            opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        }
    }
    if (!started) {
        logAt(LogLevel::Warning, "SdlAudio: no audio (%s); running silent", SDL_GetError());
        return;
    }
    if (!opened) {
        logAt(LogLevel::Warning, "SdlAudio: cannot open an audio device (%s); running silent", Mix_GetError());
        // Undoes the steps that did succeed. m_Open is still false, so the destructor will not
        // undo them a second time.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (!m_Mp3) {
        logAt(LogLevel::Warning, "SdlAudio: the mixer cannot decode MP3 (%s)", Mix_GetError());
    }
    m_Open = true;
    const int channels = Mix_AllocateChannels(InitialChannels);
    // Sized by what the mixer granted, not by what was asked. Id 0 marks a channel that has not
    // played anything yet.
    m_ChannelIds.assign(static_cast<size_t>(channels), 0);
    m_ChannelGains.assign(static_cast<size_t>(channels), 1.0f);
}

SdlAudio::~SdlAudio()
{
    if (!m_Open) {
        return;
    }
    // Playback stops before the samples it reads are freed, and music and chunks are freed before
    // the mixer that made them closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (m_Music) {
        Mix_FreeMusic(m_Music);
    }
    for (auto& [path, chunk] : m_Chunks) {
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Logs a path once, as insert reports true only for a new entry. Music and effects share the set,
// and both loaders consult it so that a bad file is not opened again on each request.
void SdlAudio::reportFailure(const std::string& path, const char* what, const char* reason)
{
    if (m_Failed.insert(path).second) {
        logAt(LogLevel::Warning, "SdlAudio: cannot play %s [%s]: %s", what, path.c_str(), reason);
    }
}

// Asking for the track already loaded skips the file work and starts it again. Another path frees
// the old track first, so if the new one cannot be loaded, no music is left playing.
void SdlAudio::playBackgroundMusic(const std::string& path, bool loop)
{
    if (!m_Open) {
        return;
    }
    if (!m_Music || path != m_MusicPath) {
        if (m_Music) {
            Mix_FreeMusic(m_Music); // halts it first
            m_Music = nullptr;
            m_MusicPath.clear();
        }
        if (m_Failed.count(path) != 0) {
            return;
        }
        FileUtils& files = FileUtils::getInstance();
        if (!files.isFileExist(path)) {
            // Not counted as failed: a track that arrives later (a web page
            // streams its music) plays the next time it is asked for.
            if (m_MissingMusic.insert(path).second) {
                logAt(LogLevel::Warning, "SdlAudio: cannot play music [%s]: no such file", path.c_str());
            }
            return;
        }
        m_Music = Mix_LoadMUS(files.fullPathFor(path).c_str());
        if (!m_Music) {
            reportFailure(path, "music", Mix_GetError());
            return;
        }
        m_MusicPath = path;
    }
    Mix_VolumeMusic(toMixVolume(m_MusicVolume * MusicMixLevel));
    // For music the count is the number of plays: -1 repeats until stopped, 1 plays it once.
    if (Mix_PlayMusic(m_Music, loop ? -1 : 1) != 0) {
        logAt(LogLevel::Warning, "SdlAudio: cannot start music [%s]: %s", path.c_str(), Mix_GetError());
    }
}

void SdlAudio::stopBackgroundMusic()
{
    if (m_Open) {
        Mix_HaltMusic();
    }
}

void SdlAudio::pauseBackgroundMusic()
{
    if (m_Open) {
        Mix_PauseMusic();
    }
}

void SdlAudio::resumeBackgroundMusic()
{
    if (m_Open) {
        Mix_ResumeMusic();
    }
}

void SdlAudio::setBackgroundMusicVolume(float volume)
{
    // Stored before the mix level is applied, so playBackgroundMusic can scale it afresh when a
    // track starts.
    m_MusicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Open) {
        Mix_VolumeMusic(toMixVolume(m_MusicVolume * MusicMixLevel));
    }
}

bool SdlAudio::isBackgroundMusicPlaying() const
{
    // The mixer still reports paused music as playing, so the pause is asked for separately.
    return m_Open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

// m_Chunks owns the result, which stays valid until unloadEffect or the destructor frees it.
// Unlike music, a missing effect file counts as failed and is not looked for again.
Mix_Chunk* SdlAudio::loadChunk(const std::string& path)
{
    if (const auto it = m_Chunks.find(path); it != m_Chunks.end()) {
        return it->second;
    }
    if (m_Failed.count(path) != 0) {
        return nullptr;
    }
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path)) {
        reportFailure(path, "effect", "no such file");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(files.fullPathFor(path).c_str());
    if (!chunk) {
        reportFailure(path, "effect", Mix_GetError());
        return nullptr;
    }
    m_Chunks.emplace(path, chunk);
    return chunk;
}

// Returns the lowest idle channel, or -1 when there is none. When all are busy the pool doubles,
// from 32 to 64, 128 and 256, and the first new channel has the old count as its index. Paused
// channels count as busy, so a paused effect keeps its place.
int SdlAudio::findFreeChannel()
{
    const auto count = static_cast<int>(m_ChannelIds.size());
    for (int channel = 0; channel < count; ++channel) {
        if (Mix_Playing(channel) == 0) {
            return channel;
        }
    }
    if (count >= MaxChannels) {
        return -1;
    }
    const int grown = Mix_AllocateChannels(std::min(MaxChannels, count * 2));
    m_ChannelIds.resize(static_cast<size_t>(grown), 0);
    m_ChannelGains.resize(static_cast<size_t>(grown), 1.0f);
    return grown > count ? count : -1;
}

// The gain is kept per channel so that a change of the effects volume can be applied without
// losing it: gain 0.5 at effects volume 0.5 gives a quarter of EffectMixLevel.
void SdlAudio::applyChannelVolume(int channel) const
{
    Mix_Volume(channel, toMixVolume(m_ChannelGains[static_cast<size_t>(channel)] * m_EffectsVolume * EffectMixLevel));
}

// Returns the id that the other effect calls take, or 0 when nothing was started.
unsigned int SdlAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain)
{
    if (!m_Open) {
        return 0;
    }
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) {
        return 0;
    }
    const int channel = findFreeChannel();
    if (channel < 0) {
        logAt(LogLevel::Warning, "SdlAudio: all %d channels busy, dropping [%s]", MaxChannels, path.c_str());
        return 0;
    }
    // The channel is idle, so volume and panning are in place before its first sample.
    m_ChannelGains[static_cast<size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    applyChannelVolume(channel);
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: 0 gives 255 and 255, 0.5 gives 128 on the left and 255 on
    // the right, and -1 silences the right.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    // Here the count is of extra repeats, so 0 plays the effect once.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logAt(LogLevel::Warning, "SdlAudio: cannot start effect [%s]: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    const unsigned int id = m_NextId++;
    if (m_NextId == 0) {
        m_NextId = 1; // 0 means "nothing plays"
    }
    // Replaces the id of the effect that used this channel before, which from now on is not found.
    m_ChannelIds[static_cast<size_t>(channel)] = id;
    return id;
}

// An id stays in its slot after the effect ends, so a match counts only while the channel is still
// busy; a paused effect counts. 0 is refused first because it would match unused slots. Without a
// device the list is empty and the mixer is not asked.
int SdlAudio::channelOf(unsigned int id) const
{
    if (id == 0) {
        return -1;
    }
    for (size_t channel = 0; channel < m_ChannelIds.size(); ++channel) {
        if (m_ChannelIds[channel] == id) {
            return Mix_Playing(static_cast<int>(channel)) != 0 ? static_cast<int>(channel) : -1;
        }
    }
    return -1;
}

void SdlAudio::stopEffect(unsigned int id)
{
    const int channel = channelOf(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void SdlAudio::stopAllEffects()
{
    if (m_Open) {
        // -1 addresses every effect channel; the music is separate and plays on.
        Mix_HaltChannel(-1);
    }
}

void SdlAudio::pauseAllEffects()
{
    if (m_Open) {
        Mix_Pause(-1);
    }
}

void SdlAudio::resumeAllEffects()
{
    if (m_Open) {
        Mix_Resume(-1);
    }
}

void SdlAudio::setEffectsVolume(float volume)
{
    m_EffectsVolume = std::clamp(volume, 0.0f, 1.0f);
    // Idle channels are set too, which does no harm as playEffect sets the volume again. Without a
    // device there are no channels and only the value is kept.
    for (size_t channel = 0; channel < m_ChannelIds.size(); ++channel) {
        applyChannelVolume(static_cast<int>(channel));
    }
}

void SdlAudio::preloadEffect(const std::string& path)
{
    if (m_Open) {
        loadChunk(path);
    }
}

// Playing the effect again later loads it anew from its file.
void SdlAudio::unloadEffect(const std::string& path)
{
    const auto it = m_Chunks.find(path);
    if (it == m_Chunks.end()) {
        return;
    }
    Mix_FreeChunk(it->second); // halts the channels playing it
    m_Chunks.erase(it);
}

bool SdlAudio::isEffectPlaying(unsigned int id) const
{
    return channelOf(id) >= 0;
}

int SdlAudio::getPlayingEffectCount() const
{
    // Counts paused effects as well, as channelOf does.
    return m_Open ? Mix_Playing(-1) : 0;
}

} // namespace engine
