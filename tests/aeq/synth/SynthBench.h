#pragma once
// The seeded synthetic bench of the correction engine: loudspeakers, rooms
// and a measurement chain with known answers, built from analogue prototypes
// evaluated on the frequency axis, so that every response's magnitude and
// phase are known exactly. Every generator takes an explicit seed.

#include "aeq/RealFft.h"
#include "dsp/FilterSection.h"

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace olvo::aeq::synth {

using Complex = std::complex<double>;
constexpr double kRate = 48000.0;

// A 2-way loudspeaker: vented high-pass, baffle step, LR4 crossover with a
// driver offset, a breakup peak and a high-frequency roll-off.
struct Speaker {
    double ventHz = 50.0, ventQ = 0.7;     // high-pass of highPassOrder (2..4)
    int highPassOrder = 4;
    double baffleHz = 500.0;                // -6 dB shelf below
    double crossoverHz = 2000.0;
    double tweeterLead = 0.0001;            // s the tweeter leads (negative: lags)
    double tweeterLevelDb = 0.0;
    double breakupHz = 6000.0, breakupQ = 5.0, breakupDb = 6.0;
    double rollOffHz = 20000.0;
    double levelDb = 0.0;
    Complex Response(double f) const;
};

Speaker RandomSpeaker(uint64_t seed);
// A loudspeaker whose own roll-off lies well inside the bass: a high-pass of
// order 2 to 4 between 60 and 160 Hz (a small sealed or ported box).
Speaker RolledOffSpeaker(uint64_t seed);

// Reflections and low-frequency room modes around a loudspeaker.
struct Room {
    struct Reflection {
        double delay = 0.003;  // s after the direct sound
        double gain = 0.5;
        double lowPassHz = 8000.0;  // the surface absorbs the top
    };
    std::vector<Reflection> reflections;
    struct Mode {
        double freq = 80.0, q = 8.0, gainDb = 6.0;
    };
    std::vector<Mode> modes;
    double tailRt60 = 0.0;   // s; 0 = no diffuse tail
    double tailLevelDb = -40.0;
    double tailStart = 0.005;  // s after the direct sound
    Complex ModeResponse(double f) const;
};

// Mode 1: the speaker in free space with one floor bounce (1.5..6 ms).
Room QuasiAnechoicRoom(uint64_t seed);
// Mode 0: a shoebox: modes below 200 Hz, early reflections, a diffuse tail.
Room ListeningRoom(uint64_t seed);
// Mode 0, a room that rings like a real one: 3..6 modes of Q 3..12 between
// 30 and 200 Hz (a Q-12 mode at 30 Hz rings for about a second), early
// reflections from 1.5 ms on with quiet gaps between them, and a diffuse
// tail after them.
Room RingingRoom(uint64_t seed);

struct System {
    Speaker speaker;
    Room room;
    double delay = 0.0;  // s of the direct sound after time zero
};

// The system's impulse response, n samples at 48 kHz, time zero at sample
// 0; `noiseDb` adds white noise at that level re the IR's peak (none when
// below -200), from `seed`.
std::vector<double> SystemIr(const System& s, size_t n, double noiseDb = -300.0, uint64_t seed = 1);
// The loudspeaker alone (no room), for the reference's true position.
std::vector<double> SpeakerIr(const Speaker& s, double delay, size_t n);

// A spectrum table of an IR (Hz, dB, degrees), as the wizard's IR file holds it.
struct Table {
    std::vector<double> freq, magnDb, phaseDeg;
};
Table TableOf(const std::vector<double>& circularIr);

// A measurement: the played signal through a static nonlinearity
// x + a2 x^2 + a3 x^3, the system's IR, white noise at noiseDb re the
// sweep's RMS, a DC offset and a latency of whole samples.
struct Chain {
    double a2 = 0.0, a3 = 0.0;
    double noiseDb = -300.0;
    double dc = 0.0;
    size_t latency = 0;
    double driftPpm = 0.0;  // recording clock off by this much
    uint64_t seed = 7;
};
std::vector<double> Record(const std::vector<double>& played, const std::vector<double>& ir, const Chain& chain);

// Linear convolution, output as long as `a`.
std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b);

// `x` through one biquad section in time, in place (the device's filtering).
void RunSection(const FilterSection& s, std::vector<double>& x);

} // namespace olvo::aeq::synth
