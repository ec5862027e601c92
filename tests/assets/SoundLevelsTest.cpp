// The generated music and effects as the mixer hears them: decoded back from
// the files in res/ and measured for DC offset, peak and loudness, and the
// music plus each effect at the game's full volumes against clipping.
#include "Classes/PlaySounds.h"
#include "engine/audio/MixLevels.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Samples are read from the build tree, not the source tree, so the generated music and effects
// must be there before this test runs.
const fs::path ResDir = fs::path(KESTOMAR_BUILD_DIR) / "res";

// The player's volumes are on/off: 1 is the loudest the game plays at.
constexpr double FullVolume = 1.0;

// Amplitude ratio, hence 20 and not 10: -1 dB gives 0.891, -3 dB gives 0.708 and -0.5 dB gives
// 0.944.
double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}
// The floor of 1e-12 keeps log10 away from zero, so complete silence reads as -240 dB instead of
// minus infinity.
double toDb(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-12));
}

// The three levels are linear, not decibels, and load() fills them in. The mean keeps its sign,
// while the peak is the largest absolute sample.
struct Sound {
    std::string name;
    std::vector<float> samples; // the first channel, full scale 1
    double mean = 0, peak = 0, rms = 0;
};

bool decodeMp3(const fs::path& path, std::vector<float>& samples)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened also ends up here, as an empty buffer.
    if (bytes.empty())
        return false;
    hip_t hip = hip_decode_init();
    if (!hip)
        return false;
    hip_set_errorf(hip, nullptr);
    hip_set_msgf(hip, nullptr);
    hip_set_debugf(hip, nullptr);
    // hip_decode1 hands back at most one frame a call; larger buffers than a
    // frame are kept as margin.
    std::vector<short> left(4608), right(4608);
    bool failed = false;
    // Appends what one decoder call returns and passes on the count. A negative count marks the
    // failure and adds no samples, because the loop below it never runs.
    auto take = [&](unsigned char* data, size_t length) {
        int n = hip_decode1(hip, data, length, left.data(), right.data());
        if (n < 0)
            failed = true;
        for (int i = 0; i < n; ++i)
            samples.push_back(float(left[size_t(i)]) / 32768.0f);
        return n;
    };
    const size_t chunk = 512;
    // Failure ends the loop rather than returning, so the decoder handle is released on every path
    // after it was opened.
    for (size_t pos = 0; pos < bytes.size() && !failed; pos += chunk) {
        take(bytes.data() + pos, std::min(chunk, bytes.size() - pos));
        // One chunk can complete more than one frame, and each call returns at most one. Calls
        // without input drain the rest until the decoder asks for more data.
        while (!failed && take(nullptr, 0) > 0) {
        }
    }
    hip_decode_exit(hip);
    return !failed && !samples.empty();
}

bool decodeWav(const fs::path& path, std::vector<float>& samples)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The tool writes plain 16-bit mono with a 44-byte header.
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF")
        return false;
    // Samples are taken in byte pairs, so an odd byte at the end is ignored.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Little-endian: bytes 00 80 become 0x8000, which is -32768 and scales to -1.0. The
        // uint8_t casts matter where char is signed, since a low byte of FF would otherwise extend
        // to FFFF and wipe out the high byte.
        auto value = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1]) << 8));
        samples.push_back(float(value) / 32768.0f);
    }
    return !samples.empty();
}

std::vector<Sound> load(const std::string& folder)
{
    std::vector<Sound> sounds;
    std::error_code error;
    // With the error code, a folder that can't be opened yields an empty list instead of an
    // exception; EveryFileIsCentredOnZero asserts that both lists have entries.
    for (const auto& entry : fs::directory_iterator(ResDir / folder, error)) {
        Sound sound;
        sound.name = folder + "/" + entry.path().filename().string();
        const auto extension = entry.path().extension();
        // Other file types count as decoded but leave no samples, so they are skipped below
        // without a test failure.
        const bool ok = extension == ".mp3"   ? decodeMp3(entry.path(), sound.samples)
                        : extension == ".wav" ? decodeWav(entry.path(), sound.samples)
                                              : true;
        EXPECT_TRUE(ok) << sound.name << " does not decode";
        if (!ok || sound.samples.empty())
            continue;
        // Summed in double, since a float total over a whole music track would lose small samples
        // to rounding.
        double sum = 0, squares = 0;
        for (float s : sound.samples) {
            sum += s;
            squares += double(s) * s;
            sound.peak = std::max(sound.peak, double(std::abs(s)));
        }
        sound.mean = sum / double(sound.samples.size());
        sound.rms = std::sqrt(squares / double(sound.samples.size()));
        sounds.push_back(std::move(sound));
    }
    // Directory order is unspecified; sorting by name keeps the order of failure messages the same
    // between runs.
    std::sort(sounds.begin(), sounds.end(), [](const Sound& a, const Sound& b) { return a.name < b.name; });
    return sounds;
}

// Both lists are decoded once for the whole suite and shared by its tests, which only read them.
// Pointers from find() point into these vectors and stay valid as long as nobody changes them.
class SoundLevelsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Music = load("music");
        s_Effects = load("sound");
    }
    static std::vector<Sound> s_Music, s_Effects;
};

std::vector<Sound> SoundLevelsTest::s_Music, SoundLevelsTest::s_Effects;

TEST_F(SoundLevelsTest, EveryFileIsCentredOnZero)
{
    ASSERT_FALSE(s_Music.empty());
    ASSERT_FALSE(s_Effects.empty());
    // The limit of 0.005 is half a percent of full scale, about 164 steps of a 16-bit sample.
    for (const auto* group : {&s_Music, &s_Effects})
        for (const Sound& sound : *group)
            EXPECT_LT(std::abs(sound.mean), 0.005) << sound.name << " has a DC offset of " << sound.mean;
}

TEST_F(SoundLevelsTest, EffectsPeakBelowOneDecibelUnderFullScale)
{
    for (const Sound& sound : s_Effects)
        EXPECT_LT(sound.peak, fromDb(-1.0)) << sound.name << " peaks at " << toDb(sound.peak) << " dBFS";
}

TEST_F(SoundLevelsTest, MusicIsMasteredWithHeadroom)
{
    for (const Sound& sound : s_Music) {
        // Accepts -18 to -14 dBFS, a linear RMS of about 0.126 to 0.200.
        EXPECT_NEAR(toDb(sound.rms), -16.0, 2.0) << sound.name << " RMS";
        EXPECT_LT(sound.peak, fromDb(-3.0)) << sound.name << " peaks at " << toDb(sound.peak) << " dBFS";
    }
}

// The peaks add up at the worst alignment; the mixer clamps what goes over.
TEST_F(SoundLevelsTest, MusicAndAnyOneEffectTogetherDoNotClip)
{
    const double music = FullVolume * engine::MusicMixLevel;
    const double effect = FullVolume * engine::EffectMixLevel;
    for (const Sound& track : s_Music)
        for (const Sound& sound : s_Effects) {
            // Adding the two peaks assumes they fall on the same sample with the same sign, so no
            // timing of the effect can exceed this sum.
            const double sum = track.peak * music + sound.peak * effect;
            EXPECT_LT(sum, fromDb(-0.5)) << track.name << " with " << sound.name << " reaches " << toDb(sum) << " dBFS";
        }
    for (const Sound& sound : s_Effects)
        EXPECT_LT(sound.peak * effect, fromDb(-1.0)) << sound.name << " alone";
}

// Turns a game path into the name load() gave: "res/sound/se_sword.wav" is looked up as
// "sound/se_sword.wav". The first four characters are cut without a check, and no match returns
// null.
const Sound* find(const std::vector<Sound>& sounds, const std::string& path)
{
    const std::string name = path.substr(std::string("res/").size());
    for (const Sound& sound : sounds)
        if (sound.name == name)
            return &sound;
    return nullptr;
}

// Energy in third-octave bands from 100 Hz up, over 1024-sample frames, as a
// unit vector: two effects that sound alike point the same way.
std::vector<double> bandProfile(const std::vector<float>& samples)
{
    constexpr int Rate = 22050;
    constexpr size_t Frame = 1024;
    constexpr double Pi = 3.14159265358979323846;
    std::vector<double> bands(20, 0.0);
    // The start == 0 case gives a sound shorter than one frame a single frame, with the absent
    // samples counting as zero. In longer sounds an incomplete last frame is left out: 2500
    // samples use frames at 0 and 1024 only.
    for (size_t start = 0; start + Frame <= samples.size() || start == 0; start += Frame) {
        // A plain Fourier sum for each bin, 22050 / 1024 or about 21.5 Hz apart. Bin 0 is skipped
        // because it holds only the DC offset.
        for (size_t k = 1; k < Frame / 2; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < Frame && start + i < samples.size(); ++i) {
                const double a = 2 * Pi * double(k * i) / double(Frame);
                re += samples[start + i] * std::cos(a);
                im -= samples[start + i] * std::sin(a);
            }
            const double hz = double(k) * Rate / double(Frame);
            // 440 Hz gives 3 * log2(4.4) = 6.4, so band 6. Everything below 100 Hz joins band 0,
            // and the top bin, near 11 kHz, computes to 20 and is clamped to 19.
            const int band = int(std::floor(3.0 * std::log2(std::max(hz, 100.0) / 100.0)));
            bands[size_t(std::clamp(band, 0, 19))] += re * re + im * im;
        }
        if (start + Frame > samples.size())
            break;
    }
    double length = 0;
    for (double b : bands)
        length += b * b;
    // Dividing by the length removes loudness, leaving only the spectrum's shape to compare. The
    // floor leaves a silent sound as all zeros instead of dividing by zero.
    for (double& b : bands)
        b /= std::sqrt(std::max(length, 1e-30));
    return bands;
}

// Cosine of the angle between two profiles. Band energies are never negative, so the result runs
// from 0 for no shared bands to 1 for the same shape. Both vectors need the same length.
double likeness(const std::vector<double>& a, const std::vector<double>& b)
{
    double dot = 0;
    for (size_t i = 0; i < a.size(); ++i)
        dot += a[i] * b[i];
    return dot;
}

// What a tap meets has a sound of its own, short, and unlike the others and
// the swish every tap makes.
TEST_F(SoundLevelsTest, EveryMomentOfPlayHasItsOwnShortEffect)
{
    const std::map<std::string, std::string> cues = {
        {"a hit", PlaySounds::HitSound},
        {"a miss", PlaySounds::MissSound},
        {"a kill", PlaySounds::KillSound},
        {"coins", PlaySounds::CoinSound},
        {"ten in a combo", PlaySounds::ComboSound},
        {"the swing", "res/sound/se_sword.wav"},
    };
    std::map<std::string, std::vector<double>> profiles;
    for (const auto& [moment, path] : cues) {
        const Sound* sound = find(s_Effects, path);
        ASSERT_NE(sound, nullptr) << moment << " has no effect " << path;
        // The decoders return no sample rate, so the duration assumes 22050 Hz; 0.6 s is 13230
        // samples.
        EXPECT_LT(double(sound->samples.size()) / 22050.0, 0.6) << path << " is too long for " << moment;
        profiles[moment] = bandProfile(sound->samples);
    }
    // Starting b after a compares each pair once and no sound with itself: six cues make 15 pairs.
    for (auto a = profiles.begin(); a != profiles.end(); ++a)
        for (auto b = std::next(a); b != profiles.end(); ++b)
            EXPECT_LT(likeness(a->second, b->second), 0.8) << a->first << " sounds like " << b->first;
}

// The effects of one tap start together (the coins' ring with the kill);
// sample by sample, with the music at its loudest, they stay under full scale.
TEST_F(SoundLevelsTest, TheEffectsOfOneTapTogetherWithTheMusicDoNotClip)
{
    // Only the loudest track's peak is kept, as a constant level under every moment of the
    // effects.
    double music = 0;
    for (const Sound& track : s_Music)
        music = std::max(music, track.peak * FullVolume * engine::MusicMixLevel);
    const std::vector<std::vector<std::string>> taps = {
        {PlaySounds::HitSound},
        {PlaySounds::MissSound},
        {PlaySounds::KillSound, PlaySounds::CoinSound},
        {PlaySounds::ComboSound, PlaySounds::CoinSound},
    };
    const Sound* sword = find(s_Effects, "res/sound/se_sword.wav");
    ASSERT_NE(sword, nullptr);
    for (const auto& tap : taps) {
        // The swing is the base of every mix. Double values can pass 1.0 here without clipping, so
        // an overshoot still shows in the peak.
        std::vector<double> sum(sword->samples.begin(), sword->samples.end());
        for (const std::string& path : tap) {
            const Sound* sound = find(s_Effects, path);
            ASSERT_NE(sound, nullptr) << path;
            // Grows the mix to the longest effect and pads with silence; taking the maximum
            // prevents a shorter effect from cutting off the swing's tail.
            sum.resize(std::max(sum.size(), sound->samples.size()), 0.0);
            for (size_t i = 0; i < sound->samples.size(); ++i)
                sum[i] += sound->samples[i];
        }
        double peak = 0;
        for (double s : sum)
            peak = std::max(peak, std::abs(s) * FullVolume * engine::EffectMixLevel);
        EXPECT_LT(music + peak, fromDb(-0.5))
            << "the swing with " << tap.front() << " reaches " << toDb(music + peak) << " dBFS";
        std::printf("the swing with %s: %.1f dBFS with the music\n", tap.front().c_str(), toDb(music + peak));
    }
    // Prints levels for tuning and checks nothing; an effect that isn't found is left out.
    for (const auto& path : {PlaySounds::HitSound, PlaySounds::MissSound, PlaySounds::KillSound, PlaySounds::CoinSound,
                             PlaySounds::ComboSound})
        if (const Sound* sound = find(s_Effects, path))
            std::printf("%s: peak %.1f dBFS, RMS %.1f dBFS, %.2f s\n", path.c_str(), toDb(sound->peak),
                        toDb(sound->rms), double(sound->samples.size()) / 22050.0);
}

} // namespace
