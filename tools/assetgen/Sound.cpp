/*
 * Synthesises sound effects and looping music as mono float samples and writes them out as MP3 or
 * WAV. Oscillators, envelopes and filtered noise are added into a sample buffer; the buffer is
 * then freed of its DC offset and brought to its level, in that order, because the first step
 * changes the peaks. An effect is chosen by its stem and scaled to a peak, while music is composed
 * from a MusicStyle and brought to a loudness. Random values come from seeded generators, so
 * adding, removing or reordering draws changes the sound that follows from a seed.
 */
#include "Sound.h"

#include "Util.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace AssetGen {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Seconds per sample. Adding hz * Dt to a phase advances it in cycles, not radians, which is the
// unit wave() expects.
constexpr double Dt = 1.0 / SampleRate;

// Drops the fraction of a sample. Sums of separately converted times can therefore come out a
// sample shorter than the converted sum, which is why mixing code checks or grows its buffers.
size_t samplesFor(double seconds)
{
    return size_t(seconds * SampleRate);
}

// Equal temperament with note 69 at 440 Hz: twelve notes up doubles the frequency, so 81 gives 880
// Hz and 60 about 261.6 Hz.
double midiHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Chamberlin state-variable filter, for swept noise.
struct Svf {
    // The filter's memory from one sample to the next. A new sound needs a new Svf, or it would
    // start with the ringing of the last one.
    double low = 0, band = 0;
    double process(double input, double cutoff, double damping, double& high)
    {
        // Capping the cutoff at 0.22 of the sample rate holds f to about 1.27, since this kind of
        // filter turns unstable as f grows. The three updates below depend on their order: low
        // uses the old band, high the new low, and band the new high. The band-pass is returned
        // and the high-pass goes out through the reference; a smaller damping makes the band
        // narrower and more resonant.
        double f = 2.0 * std::sin(Pi * std::min(cutoff, SampleRate * 0.22) / SampleRate);
        low += f * band;
        high = input - low - damping * band;
        band += f * high;
        return band;
    }
};

// One sample of a waveform, with phase counted in cycles; only its fraction matters, so callers
// may let it grow. Kind 1 is a triangle, 2 a rising sawtooth and anything above that a sine. The
// triangle starts at its top, 1, and reaches -1 at half a cycle.
double wave(int kind, double phase)
{
    double p = phase - std::floor(phase);
    switch (kind) {
    // A quarter-duty pulse whose two levels balance, so it carries no DC.
    case 0:
        return p < 0.25 ? 0.9 : -0.3;
    case 1:
        return 4.0 * std::abs(p - 0.5) - 1.0;
    case 2:
        return 2.0 * p - 1.0;
    default:
        return std::sin(2 * Pi * p);
    }
}

// Rises over attack, holds at 1 until length and falls in a straight line over release. The attack
// is part of length but the release comes on top, so a note needs length + release seconds of
// samples. With length 0.05 and release 0.05, the value at 0.075 s is 0.5.
double envelope(double t, double length, double attack, double release)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    if (t < length)
        return 1.0;
    double r = 1.0 - (t - length) / release;
    return r > 0 ? r : 0;
}

// Scales so that the largest absolute sample equals peak. The tiny starting value keeps silence
// from causing a division by zero; it simply stays silent.
void normalise(std::vector<float>& samples, double peak)
{
    double largest = 1e-9;
    for (float s : samples)
        largest = std::max(largest, double(std::abs(s)));
    for (float& s : samples)
        s = float(s * peak / largest);
}

// A one-pole high-pass near 10 Hz, then the mean that is left: a speaker
// cone pushed off centre wastes headroom and clicks when a sound starts.
void removeDc(std::vector<float>& samples)
{
    // The mean further down divides by the sample count, so an empty buffer has to leave here.
    if (samples.empty())
        return;
    // The closer r is to 1, the lower the frequency where the filter starts to cut. Each output is
    // the change of the input plus r times the last output, so a constant level dies away while
    // audible tones pass almost unchanged.
    const double r = 1.0 - 2.0 * Pi * 10.0 / SampleRate;
    double previousIn = 0, previousOut = 0;
    for (float& s : samples) {
        double out = double(s) - previousIn + r * previousOut;
        previousIn = s;
        previousOut = out;
        s = float(out);
    }
    double mean = 0;
    for (float s : samples)
        mean += s;
    mean /= double(samples.size());
    for (float& s : samples)
        s = float(s - mean);
}

// The root of the mean square, a measure of loudness that single peaks affect little. An empty
// buffer gives 0.
double rmsOf(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Brings the loop to a loudness, then bends the peaks under the ceiling with
// a soft knee, so the drums do not decide how loud the tune is.
void master(std::vector<float>& samples, double rms, double ceiling)
{
    const double knee = ceiling * 0.6;
    // Bending the peaks lowers the loudness again, so each pass measures anew and makes up for
    // part of the loss. The last step is a bend, which keeps the peaks within the ceiling.
    for (int pass = 0; pass < 3; ++pass) {
        double gain = rms / std::max(1e-9, rmsOf(samples));
        for (float& s : samples) {
            double x = s * gain;
            double a = std::abs(x);
            // Below the knee the sample stays as it is. Above it, tanh joins with the same slope
            // and flattens towards the ceiling: with ceiling 1 and knee 0.6, a value of 1.0
            // becomes 0.6 + 0.4 * tanh(1), about 0.90. copysign puts the sign back.
            if (a > knee)
                a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
            s = float(std::copysign(a, x));
        }
    }
}

// Noise through a band-pass whose cutoff glides from fromHz to toHz in equal ratios per unit of
// time, as the ear hears pitch: from 7000 to 1200 Hz the midpoint is about 2900. Both frequencies
// must be above zero.
std::vector<float> sweepNoise(double seconds, double fromHz, double toHz, double damping, uint64_t seed)
{
    std::vector<float> out(samplesFor(seconds));
    Rng rng(seed);
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / double(out.size());
        double cutoff = fromHz * std::pow(toHz / fromHz, t);
        double high = 0;
        double band = filter.process(rng.range(-1, 1), cutoff, damping, high);
        // A half sine swells and fades the noise. The factor 1.15 puts the loudest point at about
        // 43 % of the length and the end of the fade at 87 %, so the last part is silent and the
        // cut makes no click.
        double amp = std::sin(Pi * std::min(1.0, t * 1.15));
        out[i] = float(band * amp);
    }
    return out;
}

// Silence up to sample `at`, then the sound.
std::vector<float> silenceThen(size_t at, const std::vector<float>& sound)
{
    std::vector<float> out(at, 0.0f);
    out.insert(out.end(), sound.begin(), sound.end());
    return out;
}

// Adds a tone that glides from fromHz to toHz during length and holds the last pitch while it
// fades. It mixes into what is already there and grows the buffer if needed, so tones may overlap
// and come in any order. length must be above zero.
void addTone(std::vector<float>& out, double start, double length, double fromHz, double toHz, int kind, double gain,
             double release = 0.04)
{
    double phase = 0;
    size_t first = samplesFor(start);
    size_t count = samplesFor(length + release);
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) * Dt;
        double hz = fromHz * std::pow(toHz / fromHz, std::min(1.0, t / length));
        // The phase is summed step by step because the pitch moves. Computing it as hz * t would
        // make the wave jump with each change of hz.
        phase += hz * Dt;
        out[first + i] += float(gain * wave(kind, phase) * envelope(t, length, 0.004, release));
    }
}

// What a tap met, played over the sword's swish: each waits for the swing
// to pass its loudest, lands where the blade would, and stays well under
// the swish, so the two and the music together keep their headroom.
std::vector<float> cueEffect(const std::string& stem)
{
    std::vector<float> out;
    double peak = CuePeak;
    if (stem == "se_hit") {
        // A dull wooden knock: a falling thump under a short, dark crack.
        addTone(out, CueLanding, 0.05, 210, 95, 3, 0.9, 0.05);
        std::vector<float> crack = sweepNoise(0.06, 1800, 700, 0.7, 21);
        size_t at = samplesFor(CueLanding);
        // The tone lasts 0.1 s from the landing and the crack 0.06 s, so the buffer is long enough
        // as it stands; the resize keeps the loop within bounds if either length is changed.
        out.resize(std::max(out.size(), at + crack.size()), 0.0f);
        for (size_t i = 0; i < crack.size(); ++i)
            out[at + i] += 0.8f * crack[i];
    } else if (stem == "se_miss") {
        // Air, and nothing else: a hollow, falling breath.
        std::vector<float> breath = sweepNoise(0.2, 900, 260, 1.6, 22);
        // This assignment replaces the whole buffer, so it has to come before the tone is added.
        out = silenceThen(samplesFor(CueLanding), breath);
        addTone(out, CueLanding, 0.1, 180, 120, 1, 0.25, 0.08);
        peak = CuePeak * 0.8;
    } else if (stem == "se_kill") {
        // A bright pop and a quick rising blip: the monster is gone.
        std::vector<float> pop = sweepNoise(0.05, 3000, 1400, 0.5, 23);
        out = silenceThen(samplesFor(CueLanding), pop);
        addTone(out, CueLanding + 0.02, 0.09, 660, 1320, 0, 0.7, 0.06);
    } else if (stem == "se_coin") {
        // Coins: the two-note ring of a coin, after the kill's pop.
        addTone(out, CueLanding + 0.08, 0.05, 1976, 1976, 0, 0.6, 0.01);
        addTone(out, CueLanding + 0.13, 0.07, 2637, 2637, 0, 0.6, 0.12);
        peak = CuePeak * 0.85;
    } else {
        // Ten more in the chain: a rising bell arpeggio.
        const double notes[] = {72, 76, 79, 84};
        // The notes start 0.05 s apart but fade over 0.14 s, so they run into one another like
        // struck bells.
        for (int i = 0; i < 4; ++i)
            addTone(out, CueLanding + i * 0.05, 0.05, midiHz(notes[i]), midiHz(notes[i]), 3, 0.5, 0.14);
    }
    removeDc(out);
    normalise(out, peak);
    return out;
}

} // namespace

// Builds the effect named by stem; an unknown stem gives an empty buffer. The five cues played
// with a sword stroke come finished from cueEffect and return at once, since the scaling at the
// end would raise them from their own lower peak to EffectPeak.
std::vector<float> synthEffect(const std::string& stem)
{
    std::vector<float> out;
    if (stem == "se_sword") {
        // A fast swish from high to low, then a short metallic ring.
        out = sweepNoise(0.22, 7000, 1200, 0.5, 11);
        std::vector<float> ring;
        addTone(ring, 0.02, 0.02, 2900, 2800, 3, 0.25, 0.18);
        addTone(ring, 0.02, 0.02, 4350, 4300, 3, 0.12, 0.12);
        out.resize(std::max(out.size(), ring.size()), 0.0f);
        for (size_t i = 0; i < ring.size(); ++i)
            out[i] += ring[i];
    } else if (stem == "se_push") {
        out = sweepNoise(0.38, 400, 2400, 0.9, 12);
        std::vector<float> back = sweepNoise(0.38, 2400, 500, 0.9, 13);
        // Blends a rising and a falling sweep. Both are made with the same duration, so one index
        // fits both buffers; the two 0.38 values have to change together.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = 0.6f * out[i] + 0.4f * back[i];
    } else if (stem == "se_hurt") {
        addTone(out, 0, 0.22, 520, 180, 0, 0.5, 0.06);
        // The thud of 0.12 s is shorter than the tone, which takes 0.22 + 0.06 s, so it can be
        // added without growing the buffer.
        std::vector<float> thud = sweepNoise(0.12, 900, 200, 1.2, 14);
        for (size_t i = 0; i < thud.size(); ++i)
            out[i] += 0.8f * thud[i];
    } else if (stem == "se_explosion") {
        out = sweepNoise(1.1, 2600, 80, 1.4, 15);
        for (size_t i = 0; i < out.size(); ++i) {
            double t = double(i) * Dt;
            // The decay is applied before the low tone is added, so it shapes only the noise.
            // After one second the factor is 1.6 * exp(-2.5), about 0.13.
            out[i] *= float(std::exp(-t * 2.5) * 1.6);
        }
        addTone(out, 0, 0.5, 90, 38, 3, 0.7, 0.4);
    } else if (stem == "se_show") {
        // A ghost fades in: a wavering pair of sines with a slow echo.
        size_t n = samplesFor(0.9);
        out.assign(n, 0.0f);
        double phase1 = 0, phase2 = 0;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) * Dt;
            double vibrato = 1.0 + 0.03 * std::sin(2 * Pi * 6.5 * t);
            // Both sines follow the same glide and vibrato, which keeps them at a ratio of about 3
            // to 2. The first climbs from 520 Hz to about 800 Hz over the 0.9 s.
            phase1 += 520 * (1 + t * 0.6) * vibrato * Dt;
            phase2 += 781 * (1 + t * 0.6) * vibrato * Dt;
            double amp = std::sin(Pi * t / 0.9);
            out[i] = float(amp * (0.5 * std::sin(2 * Pi * phase1) + 0.3 * std::sin(2 * Pi * phase2)));
        }
        size_t delay = samplesFor(0.12);
        out.resize(n + 3 * delay, 0.0f);
        // Runs from the end to the front so that out[i - delay] has not been changed yet, which
        // gives a single echo 0.12 s later at 0.45 of the level. Running forwards would feed
        // echoes into further echoes. The test compares before it decrements, so the last i is
        // delay and reads sample 0.
        for (size_t i = out.size(); i-- > delay;)
            out[i] += 0.45f * out[i - delay];
    } else if (stem == "se_jump") {
        // The two tones start 2 Hz apart and end 4 Hz apart, so they drift in and out of step and
        // sound fuller than one.
        addTone(out, 0, 0.2, 260, 880, 0, 0.45, 0.05);
        addTone(out, 0, 0.2, 262, 884, 1, 0.3, 0.05);
    } else if (stem == "se_confirm") {
        // Confirm steps up by a fifth and cancel, below, steps down by one, so the two can be told
        // apart by direction.
        addTone(out, 0, 0.06, 988, 988, 0, 0.4, 0.03);
        addTone(out, 0.07, 0.09, 1480, 1480, 0, 0.4, 0.06);
    } else if (stem == "se_cancel") {
        addTone(out, 0, 0.07, 740, 740, 1, 0.55, 0.03);
        addTone(out, 0.08, 0.1, 494, 494, 1, 0.55, 0.07);
    } else if (stem == "se_stagestart") {
        // Four rising notes, 0.11 s apart, lead into a held chord at 0.46 s, with a sawtooth triad
        // on top and two triangle notes as its bass.
        const double notes[] = {60, 64, 67, 72};
        for (int i = 0; i < 4; ++i)
            addTone(out, i * 0.11, 0.1, midiHz(notes[i]), midiHz(notes[i]), 0, 0.3, 0.05);
        for (double note : {72.0, 76.0, 79.0})
            addTone(out, 0.46, 0.5, midiHz(note), midiHz(note), 2, 0.18, 0.35);
        for (double note : {48.0, 55.0})
            addTone(out, 0.46, 0.5, midiHz(note), midiHz(note), 1, 0.3, 0.35);
    } else if (stem == "se_hit" || stem == "se_miss" || stem == "se_kill" || stem == "se_coin" || stem == "se_combo") {
        return cueEffect(stem);
    } else {
        return out;
    }
    removeDc(out);
    normalise(out, EffectPeak);
    return out;
}

std::vector<float> synthMusic(const MusicStyle& style)
{
    // The tempo is in beats per minute and a bar has four beats: 120 makes a beat 0.5 s, and 8
    // bars 16 s. The buffer gets its final length here, and whatever is mixed in later stops at
    // its end, so the loop keeps its exact duration.
    const double beat = 60.0 / style.tempo;
    const double total = style.bars * 4 * beat;
    std::vector<float> out(samplesFor(total), 0.0f);
    Rng rng(style.seed);

    const int majorScale[] = {0, 2, 4, 5, 7, 9, 11};
    const int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = style.minor ? minorScale : majorScale;
    auto degreeNote = [&](int degree) {
        // Rounds down for negative degrees too, where plain integer division would round towards
        // zero and leave a negative index. Degree -1 gives octave -1 and index 6, in major one
        // semitone below the root. Degree 9 gives octave 1 and index 2, which is root + 16 in
        // major.
        int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
        int index = degree - octave * 7;
        return style.root + 12 * octave + scale[index];
    };

    // Eight-bar chord cycle by scale degree.
    const int majorCycle[][8] = {{0, 4, 5, 3, 0, 4, 3, 4}, {0, 5, 3, 4, 0, 5, 1, 4}, {0, 3, 4, 0, 5, 3, 1, 4}};
    const int minorCycle[][8] = {{0, 5, 6, 4, 0, 3, 6, 4}, {0, 3, 4, 0, 5, 6, 4, 4}, {0, 6, 5, 6, 0, 3, 4, 4}};
    const int* cycle = style.minor ? minorCycle[rng.below(3)] : majorCycle[rng.below(3)];

    // Two phrases of four bars, A and B, laid out as A A B A ...: the tune
    // is recognisable and the loop point falls on a phrase boundary.
    struct Note {
        double start, length;
        int degree;
    };
    std::vector<Note> phrases[2];
    // Note lengths in beats, with 0 marking the end. Each row adds up to 4, one bar; a new row
    // must do the same, or its notes would leave a gap or run into the next bar.
    const double rhythms[][8] = {{1, 0.5, 0.5, 1, 1, 0, 0, 0},
                                 {0.5, 0.5, 0.5, 0.5, 1, 1, 0, 0},
                                 {1.5, 0.5, 1, 1, 0, 0, 0, 0},
                                 {0.5, 0.5, 1, 0.5, 0.5, 1, 0, 0},
                                 {2, 1, 1, 0, 0, 0, 0, 0}};
    for (int p = 0; p < 2; ++p) {
        int degree = 7 + (p == 1 ? 2 : 0);
        for (int bar = 0; bar < 4; ++bar) {
            int chord = cycle[(p * 4 + bar) % 8];
            const double* rhythm = rhythms[rng.below(5)];
            double t = bar * 4.0;
            for (int k = 0; k < 8 && rhythm[k] > 0; ++k) {
                // The lengths are multiples of a half, which a double holds exactly, so comparing
                // with 0.0 is reliable. Notes on a whole beat are tied to the chord and those
                // between move by one step.
                bool strong = std::fmod(t, 1.0) == 0.0;
                if (strong) {
                    // Land on a chord tone near the current degree.
                    int best = degree, bestDistance = 99;
                    for (int tone : {0, 2, 4})
                        for (int oct = 0; oct <= 2; ++oct) {
                            int candidate = chord + tone + 7 * oct;
                            int distance = std::abs(candidate - degree);
                            // Keeps the melody within degrees 4 to 14. On a tie the candidate
                            // found first stays: for chord 4 and degree 7, both 6 and 8 are one
                            // step away, and 6 wins because its tone is tried earlier.
                            if (distance < bestDistance && candidate >= 4 && candidate <= 14) {
                                bestDistance = distance;
                                best = candidate;
                            }
                        }
                    degree = best;
                } else {
                    degree += rng.below(2) ? 1 : -1;
                    degree = std::clamp(degree, 4, 14);
                }
                phrases[p].push_back({t, rhythm[k], degree});
                t += rhythm[k];
            }
        }
    }
    if (style.fanfare) {
        // Open on the tonic, a leap up to the third.
        phrases[0].front().degree = 7;
        phrases[0][1 % phrases[0].size()].degree = 9;
    }
    // Sets the first four notes to degrees 12, 10, 8 and 6. It runs after the fanfare, so a style
    // with both flags opens with the falling line.
    if (style.falling)
        for (size_t i = 0; i < phrases[0].size() && i < 4; ++i)
            phrases[0][i].degree = 12 - int(i) * 2;

    // Mixes a note of steady pitch with optional vibrato. Unlike addTone it does not grow the
    // buffer but cuts the note at the end of the loop.
    auto mixNote = [&](double start, double length, double hz, int kind, double gain, double attack, double release,
                       double vibratoDepth) {
        size_t first = samplesFor(start);
        size_t count = samplesFor(length + release);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            double t = double(i) * Dt;
            // The wobble reaches its full depth after a third of a second, so short notes stay
            // nearly straight.
            double vibrato = 1.0 + vibratoDepth * std::sin(2 * Pi * 5.5 * t) * std::min(1.0, t * 3);
            phase += hz * vibrato * Dt;
            double env = envelope(t, length, attack, release);
            // Sines also die away while held, which makes them sound plucked rather than blown.
            if (kind == 3)
                env *= std::exp(-t * 3.0);
            out[first + i] += float(gain * env * wave(kind, phase));
        }
    };

    const int phraseOrder[] = {0, 0, 1, 0};
    // A whole division: 16 bars give four sections. The lead plays only in complete groups of four
    // bars, so style.bars should be a multiple of four.
    const int sections = style.bars / 4;
    for (int s = 0; s < sections; ++s) {
        const auto& phrase = phrases[phraseOrder[s % 4]];
        double offset = s * 16 * beat;
        for (const auto& note : phrase)
            mixNote(offset + note.start * beat, note.length * beat * 0.9, midiHz(degreeNote(note.degree)), style.lead,
                    0.22, 0.01, 0.08, 0.006);
    }
    for (int bar = 0; bar < style.bars; ++bar) {
        int chord = cycle[bar % 8];
        double barStart = bar * 4 * beat;
        // Pad: the triad, soft triangle.
        for (int tone : {0, 2, 4})
            mixNote(barStart, 4 * beat * 0.95, midiHz(degreeNote(chord + tone) - 12), 1, 0.06, 0.08, 0.1, 0.0);
        // Bass on the root in eighths, the fifth on the last two.
        for (int e = 0; e < 8; ++e) {
            int degree = e >= 6 ? chord + 4 : chord;
            mixNote(barStart + e * beat / 2, beat / 2 * 0.8, midiHz(degreeNote(degree) - 24), 1, 0.2, 0.005, 0.03, 0.0);
        }
    }
    if (style.drums > 0) {
        // The drums have their own generator, so their noise does not depend on how many numbers
        // the melody drew.
        Rng noise(style.seed * 31 + 7);
        for (int b = 0; b < style.bars * 4; ++b) {
            double t0 = b * beat;
            bool kick = b % 2 == 0;
            size_t first = samplesFor(t0);
            size_t count = samplesFor(0.18);
            double phase = 0;
            Svf hat;
            for (size_t i = 0; i < count && first + i < out.size(); ++i) {
                double t = double(i) * Dt;
                double value = 0;
                if (kick) {
                    // The kick's pitch drops from 160 Hz towards 50 Hz, and is near 55 Hz after
                    // 0.1 s; that quick fall makes the thump. Odd beats get a burst of noise
                    // instead.
                    phase += (50 + 110 * std::exp(-t * 30)) * Dt;
                    value += 0.55 * std::sin(2 * Pi * phase) * std::exp(-t * 14);
                } else {
                    value += 0.25 * noise.range(-1, 1) * std::exp(-t * 22);
                }
                out[first + i] += float(value * style.drums);
            }
            // Off-beat hat.
            size_t hatFirst = samplesFor(t0 + beat / 2);
            for (size_t i = 0; i < samplesFor(0.05) && hatFirst + i < out.size(); ++i) {
                double t = double(i) * Dt;
                double high = 0;
                // The hat uses the high-pass output and ignores the returned band. On low sample
                // rates the filter's own cap lowers the 8000 Hz cutoff.
                hat.process(noise.range(-1, 1), 8000, 0.7, high);
                out[hatFirst + i] += float(0.08 * high * std::exp(-t * 60) * style.drums);
            }
        }
    }
    removeDc(out);
    // As the mix is brought to a set loudness here, the gains above matter only relative to one
    // another.
    master(out, MusicRms, MusicPeak);
    return out;
}

// Encodes in memory and writes the file only at the end, so a failing encoder leaves no partial
// file. Each way out after lame_init succeeds closes the encoder.
bool writeMp3(const std::string& path, const std::vector<float>& samples, int kbps)
{
    lame_t lame = lame_init();
    if (!lame)
        return false;
    // The same rate in and out avoids resampling. These settings have to be made before
    // lame_init_params, which checks and applies them.
    lame_set_in_samplerate(lame, SampleRate);
    lame_set_out_samplerate(lame, SampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(double(samples[i]), -1.0, 1.0) * 32767.0));
    std::string bytes;
    // LAME's worst case is 1.25 times the samples plus 7200 bytes. The buffer is sized for the
    // whole sound, so it covers any chunk as well as the flush.
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200 + 8192);
    const size_t chunk = 8192;
    for (size_t pos = 0; pos < pcm.size(); pos += chunk) {
        int n = int(std::min(chunk, pcm.size() - pos));
        // Mono input passes the same pointer for left and right. A result of 0 is normal while the
        // encoder gathers a full frame; only a negative one is an error.
        int written =
            lame_encode_buffer(lame, pcm.data() + pos, pcm.data() + pos, n, buffer.data(), int(buffer.size()));
        if (written < 0) {
            lame_close(lame);
            return false;
        }
        bytes.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    }
    // The encoder still holds the last samples; without the flush the end of the sound would be
    // missing. It has to come before lame_close.
    int written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    lame_close(lame);
    if (written < 0)
        return false;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    return writeFile(path, bytes);
}

bool writeWav(const std::string& path, const std::vector<float>& samples)
{
    // Writes the lowest byte first by shifting, as WAV requires, whatever the byte order of the
    // machine.
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    };
    std::string out = "RIFF";
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36. For 1000
    // samples the data takes 2000 bytes, this field says 2036 and the file has 2044.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    // The format block of 16 bytes: PCM, one channel, the rate, bytes per second, bytes per sample
    // and bits per sample. The factor 2, the 2 and the 16 describe the same sample width and must
    // change together.
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, SampleRate);
    put32(out, SampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples)
        put16(out, uint16_t(int16_t(std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0))));
    return writeFile(path, out);
}

} // namespace AssetGen
