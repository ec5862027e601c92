#pragma once
// Synthesised sound: effects and music loops, mono at 22050 Hz, encoded as
// MP3 with libmp3lame or written as 16-bit WAV.
#include <string>
#include <vector>

namespace AssetGen {

constexpr int SampleRate = 22050;

// Effects by file stem ("se_sword", "se_push", ...); empty for an unknown one.
std::vector<float> synthEffect(const std::string& stem);

struct MusicStyle {
    unsigned seed = 1;
    double tempo = 120;   // beats per minute
    int root = 60;        // MIDI note of the key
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
