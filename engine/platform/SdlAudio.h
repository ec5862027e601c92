#pragma once

#include "engine/audio/Audio.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music; // NOLINT(bugprone-reserved-identifier): SDL_mixer's own tag of Mix_Music

namespace engine {

// The audio backend on SDL2_mixer: one music stream and up to 256 effect
// channels. Paths are asset paths (FileUtils). A file that is missing or
// cannot be decoded logs one line the first time and then plays nothing.
// With no audio device the backend stays silent: every call is a no-op.
//
// Owns the SDL audio subsystem and the mixer from construction to
// destruction; one instance at a time.
class SdlAudio : public AudioBackend {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False when no device could be opened (silent).
    bool isOpen() const { return m_Open; }
    bool canDecodeMp3() const { return m_Mp3; }

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const override;

    // Pitch is accepted and ignored (played at 1). Pan -1 (left) .. 1 (right), gain 0 .. 1.
    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    // Playing or paused.
    bool isEffectPlaying(unsigned int id) const;
    int getPlayingEffectCount() const;

private:
    Mix_Chunk* loadChunk(const std::string& path);
    int findFreeChannel();
    int channelOf(unsigned int id) const;
    void applyChannelVolume(int channel) const;
    // Logs once per path, so a missing sound played on every tap is not a flood.
    void reportFailure(const std::string& path, const char* what, const char* reason);

    bool m_Open = false;
    bool m_Mp3 = false;
    _Mix_Music* m_Music = nullptr;
    std::string m_MusicPath;
    float m_MusicVolume = 1.0f;
    float m_EffectsVolume = 1.0f;
    std::unordered_map<std::string, Mix_Chunk*> m_Chunks;
    std::unordered_set<std::string> m_Failed;
    std::unordered_set<std::string> m_MissingMusic;
    std::vector<unsigned int> m_ChannelIds;
    std::vector<float> m_ChannelGains;
    unsigned int m_NextId = 1;
};

} // namespace engine
