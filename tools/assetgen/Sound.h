#pragma once
// Synthesised sound: effects and music loops, mono at 22050 Hz, encoded as
// MP3 with libmp3lame or written as 16-bit WAV.
#include <string>
#include <vector>

namespace AssetGen {

constexpr int SampleRate = 22050;

// Levels the tree is mastered to, as fractions of full scale: effects peak
// at -3 dBFS, music sits near -16 dBFS RMS with its peaks under -5.5 dBFS.
// With the mixer's channel levels (engine/audio/MixLevels.h) the music and
// any one effect together stay under full scale.
constexpr double EffectPeak = 0.708;
// The effects that tell what a tap met sound over the sword's swish: they
// begin when its swing has passed its loudest and peak at -10.5 dBFS.
constexpr double CueLanding = 0.16;
constexpr double CuePeak = 0.3;
constexpr double MusicRms = 0.158;
constexpr double MusicPeak = 0.53;

// Effects by file stem ("se_sword", "se_push", ...); empty for an unknown one.
std::vector<float> synthEffect(const std::string& stem);

struct MusicStyle {
    unsigned seed = 1;
    double tempo = 120; // beats per minute
    int root = 60;      // MIDI note of the key
    bool minor = false;
    int bars = 20;        // 4/4 bars; the loop ends where it began
    int lead = 0;         // 0 pulse, 1 triangle, 2 saw, 3 sine bell
    double drums = 1.0;   // 0: none
    bool fanfare = false; // a rising opening phrase
    bool falling = false; // a falling opening phrase
};

std::vector<float> synthMusic(const MusicStyle& style);

bool writeMp3(const std::string& path, const std::vector<float>& samples, int kbps);
bool writeWav(const std::string& path, const std::vector<float>& samples);

} // namespace AssetGen
