/*
 * Computes sounds from tables and formulas. A render finds a recipe by name, makes a canvas of its
 * length, and lets the recipe's draw function add pitched notes and filtered noise to one buffer
 * of doubles; a finishing step then removes the mean, scales to the recipe's peak and converts to
 * float. The music takes the same path on a canvas that wraps, filled from a bar table and a
 * melody table. Each render has its own canvas, finished once after the last note, and shares only
 * the stop flag, which can cut the drawing short.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

namespace quillow {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Converts a MIDI note number to hertz in equal temperament: 69 gives 440 Hz and every 12 steps
// double it, so 81 gives 880 Hz.
double Hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// One sine component of a note: frequency ratio to the fundamental, gain, and its own exponential
// decay rate per second (higher partials dying faster is what makes a pluck or a bell).
struct Partial {
    // Need not be whole: 2.76 over a 440 Hz note sounds at about 1214 Hz, off the harmonic series,
    // which gives a metallic ring.
    double ratio = 1.0;
    double gain = 1.0;
    // Zero holds the partial steady; 14 brings it to about 37 percent after 1/14 s, or 71 ms. The
    // note's envelope multiplies on top of this.
    double decay = 0.0;
};

// Attack rises on a raised cosine, then the level falls toward sustain with the decay time
// constant, and the last `release` seconds of the note fade it smoothly to zero.
struct Envelope {
    // The draw functions fill these four fields by position, so reordering them would change the
    // sounds without a compile error.
    double attack = 0.005;
    // A time constant, not a duration: with 0.08 the distance to sustain shrinks to about 37
    // percent every 80 ms.
    double decay = 0.1;
    double sustain = 1.0;
    // Counted back from the end of the note, so it lies inside the length and does not extend it.
    double release = 0.05;
};

// One pitched sound. Start is measured in seconds from the beginning of the canvas, and the other
// times from the note's own start. Vibrato and tremolo depths are fractions, fmIndex is in
// radians, and zero in freqEnd, fmIndex or either depth switches that feature off, so a note pays
// only for what it sets.
struct Note {
    double start = 0.0;
    double length = 0.2;
    double freq = 440.0;
    // Zero means no glide; otherwise the pitch moves exponentially to freqEnd over glideTime.
    double freqEnd = 0.0;
    // Left at zero while freqEnd is set, the glide takes the whole note.
    double glideTime = 0.0;
    double amp = 0.3;
    Envelope env;
    std::vector<Partial> partials{{1.0, 1.0, 0.0}};
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmDecay = 0.0;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;
    double tremoloHz = 0.0;
    double tremoloDepth = 0.0;
};

// Band-passed noise whose centre frequency sweeps exponentially, for clicks, knocks and whooshes.
struct Noise {
    double start = 0.0;
    double length = 0.1;
    double amp = 0.3;
    Envelope env;
    double centerHz = 2000.0;
    double centerEndHz = 2000.0;
    double q = 1.5;
    // Must not be zero, since the generator in Add would then never leave zero. A fixed seed makes
    // the noise the same on every render.
    uint32_t seed = 0x9e3779b9u;
};

// Gives the envelope's gain at t seconds into a note, from 0 to 1 for a sustain in that range. For
// {0.01, 0.08, 0.35, 0.1} and a length of 0.26 the peak is at 0.01 s; at 0.21 s the decay has
// reached about 0.40 and the release, half done, halves that to 0.20.
double Level(const Envelope& e, double t, double length) {
    if (t < 0.0 || t >= length) {
        return 0.0;
    }
    double level;
    // Both branches give 1 at t equal to attack, so there is no step between them. A zero attack
    // never gets here and so never divides by zero.
    if (t < e.attack) {
        level = 0.5 - 0.5 * std::cos(std::numbers::pi * t / e.attack);
    } else {
        level = e.sustain + (1.0 - e.sustain) * std::exp(-(t - e.attack) / std::max(e.decay, 1e-6));
    }
    // A release longer than the note is cut to its length. It may overlap the attack, as the two
    // curves are multiplied.
    double release = std::min(e.release, length);
    double releaseStart = length - release;
    if (release > 0.0 && t > releaseStart) {
        level *= 0.5 + 0.5 * std::cos(std::numbers::pi * (t - releaseStart) / release);
    }
    return level;
}

// Accumulates notes into a buffer; in loop mode writes wrap around so tails at the end of the
// loop sound again at its start, which is what makes the loop point seamless.
class Canvas {
  public:
    // The stop flag may be null, which means the drawing cannot be interrupted; the canvas only
    // keeps the pointer.
    Canvas(int sampleRate, double seconds, bool loop, const std::atomic<bool>* stop)
        : sampleRate_(sampleRate),
          loop_(loop),
          stop_(stop),
          buffer_(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0) {}

    // Adds one note sample by sample, summing its partials as sines. Each oscillator keeps a
    // running phase advanced by the momentary frequency; computing sin(2 pi f t) directly would
    // make the phase jump whenever a glide or vibrato changed f.
    void Add(const Note& note) {
        const double sr = sampleRate_;
        // Partials at or above 45 percent of the sample rate are left out, since beyond half of it
        // they would fold back as false lower tones. At 8000 Hz the limit is 3600 Hz, so a 2637 Hz
        // note loses its second partial.
        const double nyquistGuard = 0.45 * sr;
        const long first = std::lround(note.start * sr);
        const long count = std::lround(note.length * sr);
        // Gliding in the logarithm makes equal times cover equal musical intervals: from 440 to
        // 880 Hz the halfway pitch is 622 Hz, not 660. The start frequency must be above zero.
        const double glideLog = note.freqEnd > 0.0 ? std::log(note.freqEnd / note.freq) : 0.0;
        const double glideTime = note.glideTime > 0.0 ? note.glideTime : note.length;
        std::vector<double> phases(note.partials.size(), 0.0);
        std::vector<double> gains(note.partials.size());
        std::vector<double> decayStep(note.partials.size());
        for (size_t k = 0; k < note.partials.size(); ++k) {
            gains[k] = note.partials[k].gain;
            // The decay becomes a constant factor per sample, which saves an exponential for every
            // partial in the inner loop.
            decayStep[k] = std::exp(-note.partials[k].decay / sr);
        }
        double fmPhase = 0.0;
        for (long i = 0; i < count; ++i) {
            if (Stopping(i)) {
                return;
            }
            const double t = i / sr;
            double f = note.freq;
            if (glideLog != 0.0) {
                // The min holds the end pitch once the glide is over, for the rest of the note.
                f *= std::exp(glideLog * std::min(1.0, t / glideTime));
            }
            if (note.vibratoDepth > 0.0) {
                // The depth is a share of the pitch: 0.015 swings it by 1.5 percent each way.
                f *= 1.0 + note.vibratoDepth * std::sin(kTwoPi * note.vibratoHz * t);
            }
            double level = note.amp * Level(note.env, t, note.length);
            if (note.tremoloDepth > 0.0) {
                // Tremolo only lowers the level, starting from full: a depth of 0.15 moves it
                // between 1 and 0.85.
                level *=
                    1.0 - note.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * note.tremoloHz * t));
            }
            double mod = 0.0;
            if (note.fmIndex > 0.0) {
                // Phase modulation adds overtones that fade as the index decays, so a note starts
                // bright and mellows. The modulator runs at fmRatio times the momentary pitch and
                // therefore follows glides.
                mod = note.fmIndex * std::exp(-note.fmDecay * t) * std::sin(fmPhase);
                fmPhase = std::fmod(fmPhase + kTwoPi * note.fmRatio * f / sr, kTwoPi);
            }
            double sample = 0.0;
            for (size_t k = 0; k < phases.size(); ++k) {
                const double partialHz = note.partials[k].ratio * f;
                if (partialHz < nyquistGuard) {
                    sample += gains[k] * std::sin(phases[k] + mod);
                }
                // Phase and gain also advance while the partial is muted, so one that drops back
                // under the limit during a glide is where it would have been. The fmod keeps the
                // phase small, which preserves precision in long notes.
                phases[k] = std::fmod(phases[k] + kTwoPi * partialHz / sr, kTwoPi);
                gains[k] *= decayStep[k];
            }
            Write(first + i, level * sample);
        }
    }

    // Runs white noise through a band-pass filter, shaped by the same envelope as notes. Both
    // centre frequencies and q must be above zero, as they go into a logarithm and a division.
    void Add(const Noise& noise) {
        const double sr = sampleRate_;
        const long first = std::lround(noise.start * sr);
        const long count = std::lround(noise.length * sr);
        const double sweepLog = std::log(noise.centerEndHz / noise.centerHz);
        // A larger q means less damping and a narrower, more pitched band.
        const double damping = 1.0 / noise.q;
        // The state-variable filter below stays stable only well under a sixth of the rate.
        const double maxCenter = sr / 6.0;
        // A 32-bit xorshift generator; the three shifts belong together, and changing one can
        // shorten its cycle.
        uint32_t state = noise.seed;
        double low = 0.0;
        double band = 0.0;
        for (long i = 0; i < count; ++i) {
            if (Stopping(i)) {
                return;
            }
            const double t = i / sr;
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Maps the 32-bit state to the range from -1 to 1.
            const double white = state / 2147483648.0 - 1.0;
            // The centre moves by equal ratios, so a sweep from 400 to 3500 Hz passes 1183 Hz
            // halfway. The cap takes hold at low sample rates: at 8000 Hz a 3000 Hz centre becomes
            // 1333 Hz.
            const double center = std::min(
                maxCenter, noise.centerHz * std::exp(sweepLog * t / std::max(noise.length, 1e-9)));
            // Tuning coefficient of the filter; at the cap of a sixth of the rate it is 2 sin(pi /
            // 6), which is 1.
            const double f = 2.0 * std::sin(std::numbers::pi * center / sr);
            // The order of these three updates is part of the filter: low uses the previous band,
            // high uses the new low, and band then takes the new high.
            low += f * band;
            const double high = white - low - damping * band;
            band += f * high;
            Write(first + i, noise.amp * Level(noise.env, t, noise.length) * band);
        }
    }

    // Fades both ends, removes the DC offset under that fade and scales to the given peak.
    std::vector<float> FinishEffect(double peak) {
        const size_t n = buffer_.size();
        // At 44100 Hz the fades are 132 and 529 samples. The cap at a quarter of the clip keeps
        // them from overlapping and matters only for clips shorter than 48 ms.
        const size_t fadeIn = std::min<size_t>(n / 4, std::lround(0.003 * sampleRate_));
        const size_t fadeOut = std::min<size_t>(n / 4, std::lround(0.012 * sampleRate_));
        std::vector<double> window(n, 1.0);
        for (size_t i = 0; i < fadeIn; ++i) {
            // Zero at i = 0, so the first sample is exactly silent; the fade-out loop mirrors this
            // at the last one.
            window[i] = 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeIn);
        }
        for (size_t i = 0; i < fadeOut; ++i) {
            window[n - 1 - i] = 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeOut);
        }
        double weighted = 0.0;
        double weights = 0.0;
        for (size_t i = 0; i < n; ++i) {
            weighted += window[i] * buffer_[i];
            weights += window[i];
        }
        // The mean is weighted by the window, so after the subtraction the faded samples sum to
        // zero. Removing the plain mean first and fading afterwards would bring some offset back,
        // and subtracting after the fade would lift the silent ends.
        const double offset = weights > 0.0 ? weighted / weights : 0.0;
        for (size_t i = 0; i < n; ++i) {
            buffer_[i] = window[i] * (buffer_[i] - offset);
        }
        return Scaled(peak);
    }

    // The loop keeps its ends as they are (they meet each other), so only the mean is removed.
    std::vector<float> FinishLoop(double peak) {
        double sum = 0.0;
        for (double v : buffer_) {
            sum += v;
        }
        const double mean = buffer_.empty() ? 0.0 : sum / buffer_.size();
        for (double& v : buffer_) {
            // Shifting all samples equally leaves the step between the last and the first
            // unchanged, so the join stays smooth.
            v -= mean;
        }
        return Scaled(peak);
    }

  private:
    // Looked at every 1024 samples: a stop is seen within a fraction of a millisecond.
    bool Stopping(long i) const {
        // True at i = 0 as well, so after a stop each remaining note returns on its first sample
        // and the draw function runs out quickly. Relaxed order is enough because no other data is
        // passed along with the flag.
        return (i & 1023) == 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed);
    }

    // Mixes one value in. Past the end, a plain canvas drops it and a loop wraps it: with 24 s of
    // music, a sample due at 24.6 s lands at 0.6 s. Loop mode needs a non-empty buffer, as n is
    // the divisor.
    void Write(long index, double value) {
        const long n = static_cast<long>(buffer_.size());
        if (loop_) {
            index %= n;
        } else if (index >= n) {
            return;
        }
        // The remainder of a negative index is negative in C++, so samples before the start are
        // dropped in loop mode too, not wrapped.
        if (index >= 0) {
            buffer_[index] += value;
        }
    }

    // Scales so that the loudest sample meets the peak: a maximum of 1.6 and a peak of 0.8 give a
    // factor of 0.5. The amplitudes in the draw functions thus only balance parts within a clip. A
    // silent buffer stays silent and avoids a division by zero.
    std::vector<float> Scaled(double peak) const {
        double max = 0.0;
        for (double v : buffer_) {
            max = std::max(max, std::abs(v));
        }
        const double scale = max > 0.0 ? peak / max : 0.0;
        std::vector<float> out(buffer_.size());
        for (size_t i = 0; i < buffer_.size(); ++i) {
            out[i] = static_cast<float>(buffer_[i] * scale);
        }
        return out;
    }

    int sampleRate_;
    bool loop_;
    const std::atomic<bool>* stop_;
    std::vector<double> buffer_;
};

// Each entry is ratio, gain, decay. With no decay here, the note's envelope alone shapes the
// sound. These vectors are built at start-up, so a render from another file's static initialiser
// could find them empty.
const std::vector<Partial> kWarm{{1.0, 1.0, 0.0}, {2.0, 0.3, 0.0}, {3.0, 0.1, 0.0}};
// Higher partials die faster, and 4.07 lies slightly off the harmonic series for a touch of metal.
const std::vector<Partial> kBell{
    {1.0, 1.0, 2.0}, {2.0, 0.35, 4.0}, {3.0, 0.12, 7.0}, {4.07, 0.06, 10.0}};
const std::vector<Partial> kSoftBell{{1.0, 1.0, 3.0}, {2.0, 0.25, 6.0}, {3.0, 0.08, 9.0}};
const std::vector<Partial> kBrightBell{{1.0, 1.0, 6.0}, {2.0, 0.3, 10.0}, {3.0, 0.1, 14.0}};
const std::vector<Partial> kCoin{{1.0, 1.0, 8.0}, {2.76, 0.25, 20.0}, {5.4, 0.1, 30.0}};
const std::vector<Partial> kPluck{
    {1.0, 1.0, 14.0}, {2.0, 0.45, 24.0}, {3.0, 0.2, 36.0}, {4.0, 0.08, 50.0}};
const std::vector<Partial> kStrum{
    {1.0, 1.0, 3.0}, {2.0, 0.5, 6.0}, {3.0, 0.25, 9.0}, {4.0, 0.12, 13.0}};
// Odd harmonics only, as in a square wave, whose gains would be 1/3 and 1/5; the lower ones here
// round it off.
const std::vector<Partial> kSoftSquare{{1.0, 1.0, 0.0}, {3.0, 0.3, 0.0}, {5.0, 0.12, 0.0}};
const std::vector<Partial> kBlip{{1.0, 1.0, 0.0}, {3.0, 0.35, 0.0}, {5.0, 0.2, 0.0}};
const std::vector<Partial> kWood{{1.0, 1.0, 30.0}, {2.32, 0.35, 55.0}, {4.1, 0.1, 80.0}};

// A rising glide with a breath of air: a panel popping up.
void DrawOpenPanel(Canvas& c) {
    // Rises an octave, from 440 to 880 Hz, in 0.12 s and then holds the top pitch while it fades.
    c.Add(Note{.length = 0.26,
               .freq = Hz(69),
               .freqEnd = Hz(81),
               .glideTime = 0.12,
               .amp = 0.5,
               .env = {0.01, 0.08, 0.35, 0.1},
               .partials = kWarm});
    c.Add(Noise{.length = 0.18,
                .amp = 0.25,
                .env = {0.03, 0.06, 0.2, 0.1},
                .centerHz = 1500.0,
                .centerEndHz = 4000.0,
                .q = 2.0});
}

// The mirror of the open sound: a falling glide, a little darker.
void DrawClosePanel(Canvas& c) {
    c.Add(Note{.length = 0.24,
               .freq = Hz(79),
               .freqEnd = Hz(67),
               .glideTime = 0.14,
               .amp = 0.5,
               .env = {0.008, 0.07, 0.3, 0.1},
               .partials = kWarm});
    c.Add(Noise{.length = 0.16,
                .amp = 0.2,
                .env = {0.02, 0.05, 0.2, 0.1},
                .centerHz = 3500.0,
                .centerEndHz = 1200.0,
                .q = 2.0,
                .seed = 0x1234567u});
}

// A short tick with a tiny noise transient, quiet enough to hear on every tap.
void DrawButtonClick(Canvas& c) {
    // With a sustain of zero the tick dies by itself: its level is down to about 4 percent after
    // 40 ms.
    c.Add(Note{.length = 0.06,
               .freq = 1760.0,
               .freqEnd = 1320.0,
               .glideTime = 0.02,
               .amp = 0.5,
               .env = {0.001, 0.012, 0.0, 0.02},
               .partials = {{1.0, 1.0, 0.0}, {2.0, 0.2, 0.0}}});
    c.Add(Noise{.length = 0.012,
                .amp = 0.4,
                .env = {0.0005, 0.003, 0.0, 0.004},
                .centerHz = 3000.0,
                .centerEndHz = 3000.0,
                .q = 1.0,
                .seed = 0xabcdefu});
}

// A rising major arpeggio of bells over a soft chord, with sparkles at the top: the big moment.
void DrawOnLevelUp(Canvas& c) {
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Each bell starts 90 ms after the last and is shortened by the same amount, so all four
        // end together at 1.1 s, the clip's length.
        const double start = 0.09 * i;
        Note n{.start = start,
               .length = 1.1 - start,
               .freq = Hz(notes[i]),
               .amp = 0.35,
               .env = {0.004, 0.25, 0.35, 0.35},
               .partials = kBell};
        if (i == 3) {
            n.amp = 0.4;
            n.tremoloHz = 6.0;
            n.tremoloDepth = 0.15;
        }
        c.Add(n);
    }
    const double sparkles[] = {88, 91, 96};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.36 + 0.06 * i;
        c.Add(Note{.start = start,
                   .length = 0.5,
                   .freq = Hz(sparkles[i]),
                   .amp = 0.12,
                   .env = {0.002, 0.1, 0.2, 0.2},
                   .partials = kBrightBell});
    }
    // The chord enters with the fourth bell, at 0.27 s, and its slow attack keeps it from sounding
    // like another strike.
    for (double midi : {60.0, 64.0, 67.0}) {
        c.Add(Note{.start = 0.27,
                   .length = 0.83,
                   .freq = Hz(midi),
                   .amp = 0.1,
                   .env = {0.15, 0.3, 0.6, 0.4},
                   .partials = kWarm});
    }
}

// Two soft, low, falling hums: a polite "no".
void DrawNotEnough(Canvas& c) {
    c.Add(Note{.length = 0.15,
               .freq = Hz(58),
               .amp = 0.5,
               .env = {0.004, 0.06, 0.5, 0.05},
               .partials = kSoftSquare});
    // Three semitones lower, after 20 ms of silence that keeps the two hums apart.
    c.Add(Note{.start = 0.17,
               .length = 0.19,
               .freq = Hz(55),
               .amp = 0.5,
               .env = {0.004, 0.06, 0.5, 0.06},
               .partials = kSoftSquare});
}

// A rising, shimmering FM sweep with air behind it, crowned by three sparkles: power-up.
void DrawBoosterActivated(Canvas& c) {
    // Climbs two octaves in 0.45 s, passing 660 Hz halfway, then holds 1320 Hz for the last 0.1 s.
    c.Add(Note{.length = 0.55,
               .freq = 330.0,
               .freqEnd = 1320.0,
               .glideTime = 0.45,
               .amp = 0.4,
               .env = {0.02, 0.2, 0.6, 0.12},
               .partials = kWarm,
               .fmRatio = 2.0,
               .fmIndex = 1.5,
               .fmDecay = 3.0,
               .vibratoHz = 8.0,
               .vibratoDepth = 0.015});
    c.Add(Noise{.length = 0.45,
                .amp = 0.12,
                .env = {0.15, 0.2, 0.4, 0.15},
                .centerHz = 800.0,
                .centerEndHz = 5000.0,
                .q = 2.0,
                .seed = 0x5eed5u});
    const double sparkles[] = {96, 100, 103};
    for (int i = 0; i < 3; ++i) {
        // The first sparkle comes in at 0.42 s, just before the sweep tops out, and all three end
        // with the clip at 0.75 s.
        const double start = 0.42 + 0.08 * i;
        c.Add(Note{.start = start,
                   .length = 0.75 - start,
                   .freq = Hz(sparkles[i]),
                   .amp = 0.15,
                   .env = {0.002, 0.08, 0.2, 0.08},
                   .partials = kBrightBell});
    }
}

// Two bells a fifth apart, the second one higher: something got better.
void DrawOnUpgrade(Canvas& c) {
    c.Add(Note{.length = 0.5,
               .freq = Hz(79),
               .amp = 0.4,
               .env = {0.003, 0.15, 0.3, 0.2},
               .partials = kBell});
    c.Add(Note{.start = 0.11,
               .length = 0.39,
               .freq = Hz(86),
               .amp = 0.45,
               .env = {0.003, 0.15, 0.3, 0.2},
               .partials = kBell});
}

// A strummed major chord ringing out under a high bell: a new place opens.
void DrawOnFloorUnlocked(Canvas& c) {
    const double strum[] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i) {
        // Strings follow 35 ms apart, the last at 0.14 s, and stop together at 0.95 s.
        const double start = 0.035 * i;
        c.Add(Note{.start = start,
                   .length = 0.95 - start,
                   .freq = Hz(strum[i]),
                   .amp = 0.3,
                   .env = {0.003, 0.5, 0.4, 0.3},
                   .partials = kStrum});
    }
    c.Add(Note{.start = 0.22,
               .length = 0.73,
               .freq = Hz(84),
               .amp = 0.2,
               .env = {0.003, 0.2, 0.3, 0.3},
               .partials = kBell});
    c.Add(Note{.start = 0.3,
               .length = 0.65,
               .freq = Hz(91),
               .amp = 0.1,
               .env = {0.003, 0.15, 0.2, 0.3},
               .partials = kBell});
}

// A tumble of metallic coin pings at uneven intervals: money pouring out.
void DrawOnGotMoneyFromTruck(Canvas& c) {
    // Paired by index with the pitches below, so both arrays need the same length as the loop
    // count. The last ping ends at 0.62 s, within the clip's 0.65 s.
    const double times[] = {0.0, 0.055, 0.11, 0.16, 0.23, 0.29, 0.37};
    const double pitches[] = {95, 100, 97, 102, 98, 103, 100};
    for (int i = 0; i < 7; ++i) {
        c.Add(Note{.start = times[i],
                   .length = 0.25,
                   .freq = Hz(pitches[i]),
                   .amp = 0.3,
                   .env = {0.001, 0.08, 0.15, 0.08},
                   .partials = kCoin});
    }
}

// A friendly two-note ding-dong, high then lower.
void DrawRateMePanelAppear(Canvas& c) {
    c.Add(Note{.length = 0.3,
               .freq = Hz(76),
               .amp = 0.4,
               .env = {0.004, 0.12, 0.3, 0.12},
               .partials = kSoftBell});
    // Starts while the first bell still has 0.12 s to run, so the two notes overlap.
    c.Add(Note{.start = 0.18,
               .length = 0.37,
               .freq = Hz(72),
               .amp = 0.4,
               .env = {0.004, 0.12, 0.3, 0.15},
               .partials = kSoftBell});
}

// The classic bright coin: a short low ping jumping to a ringing high one, then shimmer.
void DrawGetCoinsReward(Canvas& c) {
    c.Add(Note{.length = 0.09,
               .freq = Hz(83),
               .amp = 0.4,
               .env = {0.001, 0.05, 0.6, 0.02},
               .partials = kCoin});
    // Begins 10 ms before the low ping ends, which leaves no gap at the jump.
    c.Add(Note{.start = 0.08,
               .length = 0.77,
               .freq = Hz(88),
               .amp = 0.45,
               .env = {0.001, 0.2, 0.35, 0.3},
               .partials = kCoin,
               .tremoloHz = 9.0,
               .tremoloDepth = 0.1});
    const double shimmer[] = {95, 100, 103};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.2 + 0.1 * i;
        c.Add(Note{.start = start,
                   .length = 0.35,
                   .freq = Hz(shimmer[i]),
                   .amp = 0.12,
                   .env = {0.002, 0.08, 0.2, 0.12},
                   .partials = kBrightBell});
    }
}

// A warm major chord swelling in with a bell on top: thanks for watching.
void DrawOnVideoWatched(Canvas& c) {
    for (double midi : {60.0, 64.0, 67.0, 72.0}) {
        c.Add(Note{.length = 0.75,
                   .freq = Hz(midi),
                   .amp = 0.22,
                   .env = {0.08, 0.3, 0.6, 0.3},
                   .partials = kWarm,
                   .vibratoHz = 5.0,
                   .vibratoDepth = 0.004});
    }
    // Struck after the chord's 0.08 s attack has peaked, so it stands out from the swell.
    c.Add(Note{.start = 0.12,
               .length = 0.63,
               .freq = Hz(84),
               .amp = 0.18,
               .env = {0.003, 0.2, 0.3, 0.25},
               .partials = kBell});
}

// A rising whoosh of air over a revving hum: the workers speed up.
void DrawAccelerationWorkers(Canvas& c) {
    c.Add(Noise{.length = 0.55,
                .amp = 0.5,
                .env = {0.2, 0.2, 0.5, 0.2},
                .centerHz = 400.0,
                .centerEndHz = 3500.0,
                .q = 1.2,
                .seed = 0xfeedu});
    // The fast vibrato of 3 percent, 14 times a second, gives the hum its motor-like flutter as
    // the pitch triples.
    c.Add(Note{.length = 0.55,
               .freq = 150.0,
               .freqEnd = 450.0,
               .glideTime = 0.5,
               .amp = 0.25,
               .env = {0.08, 0.2, 0.6, 0.2},
               .partials = kSoftSquare,
               .vibratoHz = 14.0,
               .vibratoDepth = 0.03});
}

// Two hollow wooden knocks: crates landing on the truck bed.
void DrawLoadBoxesToTruck(Canvas& c) {
    for (double start : {0.0, 0.14}) {
        c.Add(Note{.start = start,
                   .length = 0.16,
                   .freq = 200.0,
                   .freqEnd = 110.0,
                   .glideTime = 0.06,
                   .amp = 0.55,
                   .env = {0.001, 0.05, 0.0, 0.06},
                   .partials = kWood});
        // Each knock has its own seed; with a shared one both clicks would be the same noise.
        c.Add(Noise{.start = start,
                    .length = 0.03,
                    .amp = 0.35,
                    .env = {0.0005, 0.008, 0.0, 0.015},
                    .centerHz = 1200.0,
                    .centerEndHz = 1200.0,
                    .q = 1.0,
                    .seed = start > 0.0 ? 0x777u : 0x333u});
    }
}

// Three quick bright blips climbing a major triad: a purchase went through.
void DrawUpgrade(Canvas& c) {
    const double notes[] = {84, 88, 91};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.065 * i;
        // The last blip is longer, running from 0.13 s to 0.32 s, exactly the clip's end.
        c.Add(Note{.start = start,
                   .length = i == 2 ? 0.19 : 0.12,
                   .freq = Hz(notes[i]),
                   .amp = 0.4,
                   .env = {0.002, 0.04, 0.3, 0.05},
                   .partials = kBlip});
    }
}

// A soft, quick pentatonic sparkle up high: the level-up is ready to take.
void DrawLvlUp(Canvas& c) {
    const double notes[] = {91, 93, 96, 98, 100};
    for (int i = 0; i < 5; ++i) {
        const double start = 0.045 * i;
        Note n{.start = start,
               .length = 0.5 - start,
               .freq = Hz(notes[i]),
               .amp = 0.2,
               .env = {0.002, 0.1, 0.2, 0.15},
               .partials = kBrightBell};
        // Only the top note shimmers, its level dipping by 30 percent 12 times a second.
        if (i == 4) {
            n.tremoloHz = 12.0;
            n.tremoloDepth = 0.3;
        }
        c.Add(n);
    }
}

// A short soft pluck: heard on every crop, so it stays gentle.
void DrawCollect(Canvas& c) {
    // A sustain of 1 keeps the envelope flat between attack and release, and the decay value then
    // has no effect. The fading comes from the pluck's own partials.
    c.Add(Note{.length = 0.14,
               .freq = Hz(81),
               .amp = 0.5,
               .env = {0.002, 1.0, 1.0, 0.04},
               .partials = kPluck});
}

// Ties a clip name to its length, final peak and draw function. The length must reach the end of
// the last note, because the canvas cuts off what lies beyond it.
struct Recipe {
    std::string_view name;
    double seconds;
    double peak;
    void (*draw)(Canvas&);
};

// In the order of the Sounds values; peaks set the effects' loudness relative to each other.
constexpr Recipe kRecipes[SoundSynth::kClipCount] = {
    {"OpenPanel", 0.28, 0.6, DrawOpenPanel},
    {"ClosePanel", 0.25, 0.55, DrawClosePanel},
    {"ButtonClick", 0.06, 0.5, DrawButtonClick},
    {"OnLevelUp", 1.1, 0.8, DrawOnLevelUp},
    {"NotEnough", 0.36, 0.5, DrawNotEnough},
    {"BoosterActivated", 0.75, 0.75, DrawBoosterActivated},
    {"OnUpgrade", 0.5, 0.7, DrawOnUpgrade},
    {"OnFloorUnlocked", 0.95, 0.75, DrawOnFloorUnlocked},
    {"OnGotMoneyFromTruck", 0.65, 0.65, DrawOnGotMoneyFromTruck},
    {"RateMePanelAppear", 0.55, 0.6, DrawRateMePanelAppear},
    {"GetCoinsReward", 0.85, 0.75, DrawGetCoinsReward},
    {"OnVideoWatched", 0.75, 0.7, DrawOnVideoWatched},
    {"AccelerationWorkers", 0.55, 0.65, DrawAccelerationWorkers},
    {"LoadBoxesToTruck", 0.32, 0.7, DrawLoadBoxesToTruck},
    {"Upgrade", 0.32, 0.65, DrawUpgrade},
    {"LvlUp", 0.5, 0.55, DrawLvlUp},
    {"Collect", 0.14, 0.45, DrawCollect},
};

// Music: 8 bars of 4 beats at 80 beats a minute, C Am F G C Em F G, leading back to C.
constexpr double kBeat = SoundSynth::kMusicSeconds / 32.0;

// Pitches are MIDI note numbers: one bass note and a three-note chord.
struct Bar {
    double bass;
    double chord[3];
};

// Chords are inverted to keep their voices close: from the first bar to the second only 67 moves,
// to 69.
constexpr Bar kBars[8] = {
    {48, {60, 64, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}, {43, {59, 62, 67}},
    {48, {60, 64, 67}}, {40, {59, 64, 67}}, {41, {60, 65, 69}}, {43, {59, 62, 67}},
};

// Position and duration are in beats, with the position counted from the start of the loop, not of
// the bar.
struct MelodyNote {
    double beat;
    double midi;
    double beats;
};

// The entries follow one another without gaps and fill all 32 beats; a changed duration needs the
// next beat moved to match.
constexpr MelodyNote kMelody[] = {
    {0, 79, 1.5},  {1.5, 76, 0.5},  {2, 74, 1},     {3, 72, 1},       // C
    {4, 76, 1},    {5, 72, 0.5},    {5.5, 74, 0.5}, {6, 76, 2},       // Am
    {8, 81, 1.5},  {9.5, 79, 0.5},  {10, 77, 1},    {11, 76, 1},      // F
    {12, 74, 2},   {14, 79, 1},     {15, 74, 1},                      // G
    {16, 72, 1},   {17, 76, 1},     {18, 79, 1.5},  {19.5, 81, 0.5},  // C
    {20, 79, 1.5}, {21.5, 76, 0.5}, {22, 71, 1},    {23, 76, 1},      // Em
    {24, 77, 1},   {25, 81, 1},     {26, 84, 1.5},  {27.5, 81, 0.5},  // F
    {28, 79, 2},   {30, 74, 1},     {31, 71, 1},                      // G
};

}  // namespace

SoundSynth::SoundSynth(int sampleRate, const std::atomic<bool>* stop)
    : sampleRate_(sampleRate), stop_(stop) {
    // Both limits are themselves accepted. Zero and negative rates never reach the canvas, which
    // divides by the rate and sizes its buffer from it.
    if (sampleRate < 8000 || sampleRate > 192000) {
        throw std::invalid_argument("sound sample rate " + std::to_string(sampleRate) +
                                    " Hz is outside 8000 to 192000 Hz");
    }
}

const std::array<std::string_view, SoundSynth::kClipCount>& SoundSynth::ClipNames() {
    // Built on the first call and kept, so the returned reference stays usable afterwards. The
    // order is that of the recipes, which makes an index here match the recipe's position.
    static const std::array<std::string_view, kClipCount> names = [] {
        std::array<std::string_view, kClipCount> out;
        for (int i = 0; i < kClipCount; ++i) {
            out[i] = kRecipes[i].name;
        }
        return out;
    }();
    return names;
}

// Searches the recipes for an exact match and draws on a fresh canvas, so no mutable state carries
// over between renders. After a stop it still returns a vector of full length.
std::vector<float> SoundSynth::Render(std::string_view name) const {
    for (const Recipe& recipe : kRecipes) {
        if (recipe.name == name) {
            Canvas canvas(sampleRate_, recipe.seconds, false, stop_);
            recipe.draw(canvas);
            return canvas.FinishEffect(recipe.peak);
        }
    }
    throw std::invalid_argument("no sound clip is named \"" + std::string(name) + "\"");
}

std::vector<float> SoundSynth::RenderMusic() const {
    Canvas canvas(sampleRate_, kMusicSeconds, true, stop_);
    // Two partials 0.4 percent apart beat slowly against each other, about once a second at middle
    // C, which keeps the held chords moving.
    const std::vector<Partial> pad{
        {1.0, 0.6, 0.0}, {1.004, 0.4, 0.0}, {2.0, 0.2, 0.0}, {3.0, 0.05, 0.0}};
    const std::vector<Partial> bass{{1.0, 1.0, 0.0}, {2.0, 0.35, 2.0}, {3.0, 0.1, 4.0}};
    for (int b = 0; b < 8; ++b) {
        const double barStart = b * 4 * kBeat;
        for (double midi : kBars[b].chord) {
            // Each chord lasts 3.6 s in a bar of 3 s, so its tail crosses the 0.6 s attack of the
            // next. The last one starts at 21 s and wraps into the opening bar.
            canvas.Add(Note{.start = barStart,
                            .length = 4 * kBeat + 0.6,
                            .freq = Hz(midi),
                            .amp = 0.12,
                            .env = {0.6, 1.0, 0.8, 1.0},
                            .partials = pad});
        }
        for (double half : {0.0, 2.0}) {
            // Two notes a bar, each ending 50 ms before the next so that they stay separate.
            canvas.Add(Note{.start = barStart + half * kBeat,
                            .length = 2 * kBeat - 0.05,
                            .freq = Hz(kBars[b].bass),
                            .amp = 0.3,
                            .env = {0.01, 0.35, 0.35, 0.3},
                            .partials = bass});
        }
    }
    for (const MelodyNote& m : kMelody) {
        // The extra 0.35 s equals the release, so a note fades only after its written duration,
        // under the start of the next. The modulation decays as it rings, leaving a nearly pure
        // sine.
        canvas.Add(Note{.start = m.beat * kBeat,
                        .length = m.beats * kBeat + 0.35,
                        .freq = Hz(m.midi),
                        .amp = 0.2,
                        .env = {0.008, 0.35, 0.3, 0.35},
                        .fmRatio = 1.0,
                        .fmIndex = 1.0,
                        .fmDecay = 2.5});
    }
    return canvas.FinishLoop(0.5);
}

}  // namespace quillow
