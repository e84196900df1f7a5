#include "aeq/Smoothing.h"

#include "aeq/SpectrumMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::aeq {
namespace {

constexpr double kBinHz = 48000.0 / 32768.0;
constexpr size_t kBins = 16385;

Smoothing Segments(std::vector<double> starts, std::vector<double> stops, std::vector<double> widths)
{
    Smoothing s;
    s.SetSegmentStarts(starts);
    s.SetSegmentStops(stops);
    s.SetSegmentWidths(widths);
    return s;
}

TEST(Smoothing, WidthZeroIsTheIdentity)
{
    std::vector<double> v(kBins);
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = std::sin(0.37 * i) + 2.0;
    }
    const std::vector<double> widths = BinWidths(Smoothing{}, kBins, kBinHz);
    EXPECT_EQ(SmoothReal(v, widths, kBinHz), v);
    std::vector<Complex> bins(kBins);
    for (size_t i = 0; i < kBins; ++i) {
        bins[i] = std::polar(v[i], 0.1 * i);
    }
    const std::vector<double> db = SmoothMagnitudeDb(bins, widths, kBinHz);
    for (size_t i = 0; i < kBins; ++i) {
        EXPECT_NEAR(db[i], 20.0 * std::log10(v[i]), 1e-12);
    }
}

// The triangular average over [f 2^-w/2, f 2^w/2] of known curves: a
// constant stays, a linear power moves to the triangle's centroid, as the
// closed form of a continuous triangle gives it.
TEST(Smoothing, KnownCurvesMatchTheirAnalyticAverage)
{
    const Smoothing third = Segments({0.0}, {24000.0}, {0.333});
    const std::vector<double> widths = BinWidths(third, kBins, kBinHz);
    const std::vector<double> constant(kBins, 3.0);
    for (double v : SmoothReal(constant, widths, kBinHz)) {
        EXPECT_NEAR(v, 3.0, 1e-9);
    }
    std::vector<double> ramp(kBins);
    for (size_t i = 0; i < kBins; ++i) {
        ramp[i] = static_cast<double>(i);
    }
    const std::vector<double> out = SmoothReal(ramp, widths, kBinHz);
    for (size_t c : {700u, 3000u, 9000u}) {
        const double lo = c * std::exp2(-widths[c] / 2.0);
        const double hi = c * std::exp2(widths[c] / 2.0);
        const double centroid = (lo + c + hi) / 3.0;
        EXPECT_NEAR(out[c], centroid, 0.02 * (hi - lo) / 3.0 + 0.5) << c;
    }
    // A sinusoidal ripple much finer than the window is averaged away; one
    // much coarser passes.
    std::vector<double> fine(kBins), coarse(kBins);
    for (size_t i = 0; i < kBins; ++i) {
        fine[i] = 1.0 + 0.5 * std::cos(2.0 * kPi * i / 20.0);
        coarse[i] = 1.0 + 0.5 * std::cos(2.0 * kPi * i / 40000.0);
    }
    const std::vector<double> sf = SmoothReal(fine, widths, kBinHz);
    const std::vector<double> sc = SmoothReal(coarse, widths, kBinHz);
    for (size_t c : {5000u, 8000u}) {
        EXPECT_NEAR(sf[c], 1.0, 0.01) << c;
        EXPECT_NEAR(sc[c], coarse[c], 0.01) << c;
    }
}

// Averages read at single frequencies, between bins too, are the same
// kernel: a constant stays, a ramp gives the triangle's centroid, and at a
// bin the whole smoothed curve's value.
TEST(Smoothing, AveragesAtSingleFrequenciesAreTheSameKernel)
{
    const std::vector<double> constant(kBins, 3.0);
    const PowerAverages flat(constant, kBinHz);
    std::vector<double> ramp(kBins), ripple(kBins);
    for (size_t i = 0; i < kBins; ++i) {
        ramp[i] = static_cast<double>(i);
        ripple[i] = 2.0 + std::sin(0.37 * static_cast<double>(i)) + std::cos(0.0011 * static_cast<double>(i));
    }
    const PowerAverages rising(ramp, kBinHz);
    for (double c : {700.4, 3000.0, 9000.75}) {
        for (double w : {0.0, 1.0 / 6.0, 1.0 / 3.0}) {
            EXPECT_NEAR(flat.Db(c * kBinHz, w), 10.0 * std::log10(3.0), 1e-9) << c << " " << w;
        }
        const double lo = c * std::exp2(-1.0 / 6.0), hi = c * std::exp2(1.0 / 6.0);
        EXPECT_NEAR(rising.Db(c * kBinHz, 1.0 / 3.0), 10.0 * std::log10((lo + c + hi) / 3.0), 1e-3) << c;
        // Width 0: the power interpolated between the bins either side.
        EXPECT_NEAR(rising.Db(c * kBinHz, 0.0), 10.0 * std::log10(c), 1e-9) << c;
    }
    const Smoothing sixth = Segments({0.0}, {24000.0}, {1.0 / 6.0});
    const std::vector<double> widths = BinWidths(sixth, kBins, kBinHz);
    const std::vector<double> whole = SmoothReal(ripple, widths, kBinHz);
    const PowerAverages at(ripple, kBinHz);
    for (size_t c : {40u, 700u, 5000u, 16000u}) {
        EXPECT_NEAR(at.Db(static_cast<double>(c) * kBinHz, widths[c]), 10.0 * std::log10(whole[c]), 1e-9) << c;
    }
}

// Widths blend over 1/12 octave at a segment edge: the curve has no step.
TEST(Smoothing, WidthsAreContinuousAtSegmentEdges)
{
    const Smoothing s = Segments({0.0, 1000.0}, {1000.0, 24000.0}, {0.333, 0.0});
    const std::vector<double> w = BinWidths(s, kBins, kBinHz);
    auto at = [&](double f) { return w[static_cast<size_t>(std::lround(f / kBinHz))]; };
    EXPECT_NEAR(at(500.0), 0.333, 1e-9);
    EXPECT_NEAR(at(2000.0), 0.0, 1e-9);
    EXPECT_NEAR(at(1000.0), 0.333 / 2.0, 0.03);
    for (size_t i = 1; i + 1 < kBins; ++i) {
        EXPECT_LE(std::fabs(w[i + 1] - w[i]), 0.01) << i;
    }
}

// Complex smoothing of a pure delay gives back the same delay.
TEST(Smoothing, ComplexSmoothingKeepsAPureDelay)
{
    const size_t nfft = 32768;
    const double delay = 123.0;
    std::vector<Complex> bins(kBins);
    for (size_t k = 0; k < kBins; ++k) {
        bins[k] = std::polar(1.0, -2.0 * kPi * k * delay / nfft);
    }
    const std::vector<double> widths = BinWidths(Segments({0.0}, {24000.0}, {1.0}), kBins, kBinHz);
    const std::vector<Complex> s = SmoothComplex(bins, widths, kBinHz, delay, nfft);
    for (size_t k : {10u, 300u, 5000u, 16000u}) {
        EXPECT_NEAR(std::abs(s[k]), 1.0, 1e-9) << k;
        EXPECT_NEAR(std::remainder(std::arg(s[k]) - std::arg(bins[k]), 2.0 * kPi), 0.0, 1e-9) << k;
    }
}

} // namespace
} // namespace olvo::aeq
