/*
 * Appends an entry to one list for each call it handles and keeps a small state alongside: current
 * track, pause flags, last volumes. Each handler calls record() first and then fills in the
 * remaining fields through the entry now at the back. Paths are stored as given and no file is
 * opened.
 */
#include "engine/audio/RecordingAudio.h"

namespace engine {

void RecordingAudio::record(const char* name, const std::string& path)
{
    Call call;
    call.name = name;
    call.path = path;
    m_Calls.push_back(std::move(call));
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop)
{
    record("playBackgroundMusic", path);
    m_Calls.back().loop = loop;
    m_CurrentMusic = path;
    m_MusicPlaying = true;
    // A new track starts unpaused even if the one before it was paused.
    m_MusicPaused = false;
}

void RecordingAudio::stopBackgroundMusic()
{
    record("stopBackgroundMusic");
    m_CurrentMusic.clear();
    m_MusicPlaying = false;
    m_MusicPaused = false;
}

void RecordingAudio::pauseBackgroundMusic()
{
    record("pauseBackgroundMusic");
    // m_MusicPlaying stays as it is, so resuming makes isBackgroundMusicPlaying() true again only
    // if a track had been started.
    m_MusicPaused = true;
}

void RecordingAudio::resumeBackgroundMusic()
{
    record("resumeBackgroundMusic");
    m_MusicPaused = false;
}

void RecordingAudio::setBackgroundMusicVolume(float volume)
{
    record("setBackgroundMusicVolume");
    m_Calls.back().volume = volume;
    m_MusicVolume = volume;
}

unsigned int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain)
{
    record("playEffect", path);
    // Usable only until the next record(), which may move the entries.
    Call& call = m_Calls.back();
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = m_NextId++;
    return call.id;
}

void RecordingAudio::stopEffect(unsigned int id)
{
    record("stopEffect");
    m_Calls.back().id = id;
}

void RecordingAudio::stopAllEffects()
{
    record("stopAllEffects");
}

void RecordingAudio::pauseAllEffects()
{
    record("pauseAllEffects");
    m_EffectsPaused = true;
}

void RecordingAudio::resumeAllEffects()
{
    record("resumeAllEffects");
    m_EffectsPaused = false;
}

void RecordingAudio::setEffectsVolume(float volume)
{
    record("setEffectsVolume");
    m_Calls.back().volume = volume;
    m_EffectsVolume = volume;
}

std::vector<std::string> RecordingAudio::effectsPlayed() const
{
    std::vector<std::string> paths;
    for (const Call& call : m_Calls) {
        // Matches the literal that playEffect() records, so the two strings must change together.
        if (call.name == "playEffect") {
            paths.push_back(call.path);
        }
    }
    return paths;
}

} // namespace engine
