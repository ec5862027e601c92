/*
 * Gives tests two views of the audio calls: the ordered entries and the state they add up to.
 * Audio::setBackend() pushes both volumes at once, so a newly installed recorder already holds two
 * entries. Preloading and unloading use the base class's empty bodies and leave none.
 */
#pragma once

#include "engine/audio/Audio.h"

#include <string>
#include <vector>

namespace engine {

// An audio backend that plays nothing and remembers every call, so tests can
// assert what the game played and when.
class RecordingAudio : public AudioBackend {
public:
    // One flat record for all kinds of call. Fields that a call does not use keep these defaults,
    // so look at the name before reading them.
    struct Call {
        std::string name; // "playBackgroundMusic", "playEffect", "pauseAllEffects", ...
        std::string path;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        float volume = 0.0f;
        // The id handed out by playEffect() or passed to stopEffect().
        unsigned int id = 0;
    };

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override { return m_MusicPlaying && !m_MusicPaused; }

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    const std::vector<Call>& getCalls() const { return m_Calls; }
    // Paths of every effect played, in order.
    std::vector<std::string> effectsPlayed() const;
    const std::string& getCurrentMusic() const { return m_CurrentMusic; }
    float getMusicVolume() const { return m_MusicVolume; }
    float getEffectsVolume() const { return m_EffectsVolume; }
    bool isMusicPaused() const { return m_MusicPaused; }
    bool areEffectsPaused() const { return m_EffectsPaused; }
    // Empties the list only. The track, flags, volumes and next id carry on, so setup calls can be
    // dropped midway.
    void clear() { m_Calls.clear(); }

private:
    void record(const char* name, const std::string& path = {});

    std::vector<Call> m_Calls;
    std::string m_CurrentMusic;
    bool m_MusicPlaying = false;
    bool m_MusicPaused = false;
    bool m_EffectsPaused = false;
    float m_MusicVolume = 1.0f;
    float m_EffectsVolume = 1.0f;
    // Starts at 1 because 0 means that nothing plays.
    unsigned int m_NextId = 1;
};

} // namespace engine
