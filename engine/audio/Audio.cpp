/*
 * Forwards music and effect calls to whichever backend is installed and drops them when there is
 * none. The two volumes are kept here as well as sent on, so they outlive a backend and reach the
 * next one. Nothing here takes a lock.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

namespace engine {

Audio& Audio::getInstance()
{
    static Audio audio;
    return audio;
}

std::unique_ptr<AudioBackend> Audio::setBackend(std::unique_ptr<AudioBackend> backend)
{
    // After the swap the parameter holds the previous backend, which goes back to the caller;
    // ignoring the result destroys it. A volume of 0.3 set while no backend was installed is
    // applied just below.
    std::swap(m_Backend, backend);
    if (m_Backend) {
        m_Backend->setBackgroundMusicVolume(m_MusicVolume);
        m_Backend->setEffectsVolume(m_EffectsVolume);
    }
    return backend;
}

void Audio::playBackgroundMusic(const std::string& path, bool loop)
{
    if (m_Backend) {
        m_Backend->playBackgroundMusic(path, loop);
    }
}

void Audio::stopBackgroundMusic()
{
    if (m_Backend) {
        m_Backend->stopBackgroundMusic();
    }
}

void Audio::pauseBackgroundMusic()
{
    if (m_Backend) {
        m_Backend->pauseBackgroundMusic();
    }
}

void Audio::resumeBackgroundMusic()
{
    if (m_Backend) {
        m_Backend->resumeBackgroundMusic();
    }
}

void Audio::setBackgroundMusicVolume(float volume)
{
    // Clamped before it is stored, so 1.5 is kept and forwarded as 1.0 and the getter reports the
    // same value the backend got.
    m_MusicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Backend) {
        m_Backend->setBackgroundMusicVolume(m_MusicVolume);
    }
}

bool Audio::isBackgroundMusicPlaying() const
{
    return m_Backend && m_Backend->isBackgroundMusicPlaying();
}

unsigned int Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain)
{
    // Without a backend the id is 0, the same answer a backend gives when nothing plays.
    return m_Backend ? m_Backend->playEffect(path, loop, pitch, pan, gain) : 0;
}

void Audio::stopEffect(unsigned int id)
{
    if (m_Backend) {
        m_Backend->stopEffect(id);
    }
}

void Audio::stopAllEffects()
{
    if (m_Backend) {
        m_Backend->stopAllEffects();
    }
}

void Audio::pauseAllEffects()
{
    if (m_Backend) {
        m_Backend->pauseAllEffects();
    }
}

void Audio::resumeAllEffects()
{
    if (m_Backend) {
        m_Backend->resumeAllEffects();
    }
}

void Audio::setEffectsVolume(float volume)
{
    m_EffectsVolume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Backend) {
        m_Backend->setEffectsVolume(m_EffectsVolume);
    }
}

void Audio::preloadEffect(const std::string& path)
{
    if (m_Backend) {
        m_Backend->preloadEffect(path);
    }
}

void Audio::unloadEffect(const std::string& path)
{
    if (m_Backend) {
        m_Backend->unloadEffect(path);
    }
}

} // namespace engine
