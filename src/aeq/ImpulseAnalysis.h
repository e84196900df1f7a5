#pragma once
// The impulse response in time: its reference point (the first strong
// arrival), the automatic cut windows of both AEQ modes, and the tapered cut
// window with the rules of the IR window panel.

#include "aeq/RealFft.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olvo::aeq {

struct Reference {
    long sample = 0;        // signed time index of the first strong arrival
    double subSample = 0.0; // its refined position
};

// Band-passes the circular IR (200 Hz..8 kHz), takes its envelope and finds
// the first local maximum within 6 dB of the highest one, scanning from the
// earliest (most negative) time.
Reference FindReference(std::span<const double> circular, size_t pre, FftCache& ffts);

// The envelope (linear) of the band-passed circular IR.
std::vector<double> BandEnvelope(std::span<const double> circular, FftCache& ffts);
// The same search on an envelope already taken.
Reference ReferenceFromEnvelope(std::span<const double> envelope, size_t pre);

struct AutoWindow {
    double startA = -0.02, stopA = 0.1;    // s, mode 0 (system in a room)
    double startB = -0.005, stopB = 0.005; // s, mode 1 (quasi-anechoic)
    int32_t taperA = 25, taperB = 25;       // percent, each from its own pair
    double reflection = 0.0;  // s after the reference; 0 when none was found
    int32_t Taper(int32_t mode) const { return mode == 0 ? taperA : taperB; }
};

// Both automatic windows of a circular IR whose reference is at `ref`; the
// IR's time axis bounds them. Mode 0 stops where the room's decay meets the
// noise (held within 100..500 ms after the reference), mode 1 just before
// the first reflection.
AutoWindow FindAutoWindow(std::span<const double> circular, size_t pre, long ref);

// Where the decay of a squared IR meets its noise, by Lundeby's iteration:
// the noise from the tail, a line fitted to the decay in intervals that
// follow its slope, their crossing, until it settles. `power` holds the
// squared samples from the reference on; the result counts samples from
// its start (its length when no decay stands out of the noise).
long DecayMeetsNoise(std::span<const double> power);

// ---- The cut window (times in seconds, 48 kHz samples) ----

// Shortest pre- and post-window the panel allows, s.
constexpr double kMinCutSide = 0.002;

// Tapers the edges of a window buffer holding nl + nr + 2 ones: the first and
// last samples become 0 and each side fades over taper % of its samples with
// a raised cosine. A buffer of another size, a negative side or a taper
// outside 0..100 is left as it is and false returned.
bool TukeyWin(std::vector<double>& buffer, long nl, long nr, int32_t taperPercent);

// Samples of the two sides of a window around the reference point, each
// rounded half to even. Empty when a side would be negative or the window
// longer than the engine takes.
struct WindowSides {
    long nl = 0;
    long nr = 0;
};
std::optional<WindowSides> CutWindowSides(double start, double stop, int32_t refOffset);

// The cut window curve: time(i) = start - 1/48000 + i/48000 and its gain for
// i = 0 .. nl + nr + 1. Empty (both) when the sides are refused.
struct WindowCurve {
    std::vector<double> time;
    std::vector<double> gain;
};
WindowCurve CutWindowCurve(double start, double stop, int32_t refOffset, int32_t taperPercent);

// ---- Typed and dragged values of the IR window panel ----

// The outcome of a typed value: the value to apply, or the message (a
// language key) and its title key, with which the box takes its stored
// value back.
struct PanelValue {
    std::optional<double> value;
    std::string messageKey;
    std::string titleKey;
};

// A text as the panel reads a number: "." or "," as the decimal separator,
// surrounding blanks allowed. nullopt when it is no finite number.
std::optional<double> ParsePanelNumber(std::string_view text);
// Nearest multiple of 10^-decimals, halves to even.
double RoundDecimals(double value, int decimals);

// Cut start and stop typed in ms, brought within the panel's limits: the
// start at or before -2 ms and not before -100 ms (IR axis starting earlier
// than -0.1 s) or the axis's first time; the stop likewise after +2 ms and
// not after 500 ms or the axis's last time.
PanelValue TypedCutStart(std::string_view text, double irTimeFirst);
PanelValue TypedCutStop(std::string_view text, double irTimeLast);
// Taper typed in percent: 0..100, then down to a multiple of 5.
PanelValue TypedTaper(std::string_view text);
// A taper set while Auto Win is on stores the window shown in the two boxes
// as the manual pair; boxes that hold no usable window are refused.
struct ManualPair {
    std::optional<std::pair<double, double>> pair;  // s
    std::string messageKey;
    std::string titleKey;
};
ManualPair PairFromBoxes(std::string_view startMs, std::string_view stopMs);
// A dragged window: start at most -2 ms, stop at least +2 ms.
std::pair<double, double> ClampDraggedWindow(double start, double stop);

} // namespace olvo::aeq
