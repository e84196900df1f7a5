#pragma once
// Second-order filter sections at the device rate of 48 kHz and their response
// on the linear frequency axis (8193 points, 0..24000 Hz in 2.9296875 Hz steps).

#include <cstdint>
#include <span>
#include <vector>

namespace olvo {

// The section maths keeps the device's own rounded constants, not the full
// double-precision pi, so that curves match what the device reports.
constexpr double kFilterPi = 3.14159265358979;
constexpr double kFilterTwoPi = 6.28318530717958;
constexpr double kFilterHalfPi = 1.5707963267949;
constexpr double kFilterRate = 48000.0;

constexpr int kPointCount = 8192;              // last point index N
constexpr int kCurvePoints = kPointCount + 1;  // points per curve
constexpr double kAxisStepHz = 2.9296875;      // 48000 / 16384

using Curve = std::vector<float>;

// Frequency of axis point i in Hz, single precision as the axis stores it.
inline float AxisFrequency(int i) { return static_cast<float>(i * kAxisStepHz); }

// H(z) = (B0 + B1 z^-1 + B2 z^-2) / (1 - NegA1 z^-1 - NegA2 z^-2): the feedback
// terms carry the sign of the difference equation.
struct FilterSection {
    double NegA1 = 0.0;
    double NegA2 = 0.0;
    double B0 = 0.0;
    double B1 = 0.0;
    double B2 = 0.0;

    static constexpr FilterSection Unity() { return {0.0, 0.0, 1.0, 0.0, 0.0}; }
    static constexpr FilterSection Zero() { return {}; }
    bool operator==(const FilterSection&) const = default;
};

// Computes the axis tables once (the squared-sine table and the per-point
// sines and cosines); the curve functions call it themselves, start-up calls it
// early so that the first drag does not pay for it.
void InitFilterTables();
// Magnitude in dB over the axis into a curve the caller holds (kCurvePoints
// values), point 0 evaluated as amplitude 0; false, and the curve
// unspecified, when the section has a pole on the unit circle at an axis point.
bool SectionMagnitudeDbInto(const FilterSection& section, std::span<float> out);
// Phase in radians within -pi..pi over the axis; 0 at point 0.
void SectionPhaseInto(const FilterSection& section, std::span<float> out);

// -200 for x <= 0 or NaN, else log10(x).
double Log10Safe(double x);
constexpr double FilterSampleRate() { return kFilterRate; }
// The bell's Q widened for small gains: Q * min(p(x), 1.9799), x = |gain dB|.
double BellQCorrection(double q, double gainMagnitudeDb);

FilterSection BellSection(double f, double q, double gainDb);
// kind 1 = low pass, any other value = high pass; order 0 unity, 1 or 2.
FilterSection PassSection(int order, int kind, double f, double q);
// type 13 band pass (peak 10^(g/20)), 14 notch.
FilterSection BandSection(int type, double f, double q, double gainDb);
// order 1 (Q unused) or 2.
FilterSection AllPassSection(int order, double f, double q);

namespace detail {
// Axis tables and curve buffers are padded to whole vectors of eight points.
constexpr int kPaddedPoints = (kCurvePoints + 7) / 8 * 8;
// cos/sin of w and 2w at each axis point, w = 2*pi*F(i)/48000; shared by the
// section phase and the crossover loops so that neither pays four
// trigonometric calls per point.
struct AxisTrig {
    const double* cos1;
    const double* sin1;
    const double* cos2;
    const double* sin2;
};
AxisTrig GetAxisTrig();
// S(i) = sin^2(pi * F(i) / 48000), i = 0..8192, padded to kPaddedPoints values.
const double* SquaredSineTable();
} // namespace detail

} // namespace olvo
