#pragma once

#include <memory>
#include <string>

namespace engine {

// Background music and sound effects. The game talks to Audio::getInstance();
// the host installs a backend (SDL2_mixer), tests install a recording one.
// With no backend installed every call is silently ignored.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Returns an id for the effect, 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& path) {}
    virtual void unloadEffect(const std::string& path) {}
};

class Audio {
public:
    static Audio& getInstance();
    // Installs the backend (null: silent). Returns the previous one.
    std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return m_Backend.get(); }

    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_MusicVolume; }
    bool isBackgroundMusicPlaying() const;

    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_EffectsVolume; }
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

private:
    std::unique_ptr<AudioBackend> m_Backend;
    float m_MusicVolume = 1.0f;
    float m_EffectsVolume = 1.0f;
};

} // namespace engine
