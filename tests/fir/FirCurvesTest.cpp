// The curves both FIR windows draw, against a direct DFT of the taps: the
// magnitude, the four phase curves (wrapped and unwrapped, with and without
// the latency) and the group delay of an impulse, a delayed impulse and a
// designed crossover; and the taps as the device holds them.

#include "dsp/FilterSection.h"
#include "dsp/FirResponse.h"
#include "fir/FirAnalysis.h"
#include "fir/FirXoverDesign.h"
#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace olvo::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBinHz = 48000.0 / 16384.0;

std::complex<double> Dft(const std::vector<double>& taps, int bin)
{
    const double w = 2.0 * kPi * bin / 16384.0;
    std::complex<double> sum;
    for (size_t n = 0; n < taps.size(); ++n) {
        sum += taps[n] * std::polar(1.0, -w * static_cast<double>(n));
    }
    return sum;
}

// a - b brought into -180 .. 180 degrees.
double TurnDifference(double a, double b) { return std::remainder(a - b, 360.0); }

struct CurveCase {
    const char* name;
    std::vector<double> taps;
    int latency;               // the main peak
    double passBandHz;         // up to here the magnitude is flat at 0 dB
    double groupDelayMs;       // in the pass band
};

FirTapSet Designed()
{
    DspToolObject designer, fft;
    FirDesignFields f;
    f.type = kFirLowPass;
    f.lowPassHz = 1000;
    f.tapsIndex = 0;   // 256 taps
    f.windowIndex = 1;
    f.attenuationIndex = 59;
    return DesignCrossoverFir(f, designer, fft).value_or(FirTapSet{});
}

std::vector<CurveCase> Cases()
{
    std::vector<double> delayed(32, 0.0);
    delayed[10] = 1.0;
    const std::vector<double> crossover = Designed().Coefficients();
    return {
        {"Impulse", {1.0, 0.0}, 0, 24000.0, 0.0},
        {"DelayedImpulse", delayed, 10, 24000.0, 10 / 48.0},
        {"Crossover", crossover, 0, 300.0, 127.5 / 48.0},
    };
}

class FirCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(FirCurves, MatchADirectDft)
{
    const CurveCase& c = GetParam();
    ASSERT_GE(c.taps.size(), 2u);
    DspToolObject fft;
    FirResponse r;
    ASSERT_TRUE(AnalyseFir(c.taps, fft, r));
    const int latency = c.name == std::string("Crossover") ? FindPeakIndex(c.taps) : c.latency;
    EXPECT_EQ(r.peakIndex, latency);
    ASSERT_EQ(r.magnitudeDb.size(), static_cast<size_t>(kCurvePoints));
    ASSERT_EQ(r.phase.unwrappedNoLatency.size(), static_cast<size_t>(kCurvePoints));

    for (int i = 1; i < kPointCount; i += 37) {
        const std::complex<double> h = Dft(c.taps, i);
        const double db = 20.0 * std::log10(std::abs(h));
        if (db < -90.0) {
            continue;
        }
        // The spectrum is single precision: deep in the stop band it is rougher.
        const double dbTolerance = db > -60.0 ? 1e-3 : 0.05;
        const double degreeTolerance = db > -40.0 ? 2e-3 : 0.2;
        EXPECT_NEAR(r.magnitudeDb[i], db, dbTolerance) << "bin " << i;
        const double angle = std::arg(h) * 180.0 / kPi;
        EXPECT_NEAR(TurnDifference(r.phase.wrapped[i], angle), 0.0, degreeTolerance) << "bin " << i;
        EXPECT_GE(r.phase.wrapped[i], -180.0);
        EXPECT_LE(r.phase.wrapped[i], 180.0);
        EXPECT_NEAR(TurnDifference(r.phase.unwrapped[i], angle), 0.0, degreeTolerance) << "bin " << i;
        // The latency taken out: the phase of the taps advanced by the peak.
        const double advanced = std::arg(h * std::polar(1.0, 2.0 * kPi * i * latency / 16384.0)) * 180.0 / kPi;
        EXPECT_NEAR(TurnDifference(r.phase.unwrappedNoLatency[i], advanced), 0.0, degreeTolerance) << "bin " << i;
        EXPECT_NEAR(TurnDifference(r.phase.wrappedNoLatency[i], advanced), 0.0, degreeTolerance) << "bin " << i;
        EXPECT_LE(std::abs(r.phase.wrappedNoLatency[i]), 180.0);
        // The group delay: the phase step to the next bin.
        if (db > -40.0 && 20.0 * std::log10(std::abs(Dft(c.taps, i + 1))) > -40.0) {
            const double step = std::arg(h / Dft(c.taps, i + 1));
            EXPECT_NEAR(r.groupDelayMs[i], step / (2.0 * kPi * kBinHz) * 1000.0, 1e-3) << "bin " << i;
        }
    }
    for (int i = 1; i < kCurvePoints; ++i) {
        ASSERT_LT(std::abs(r.phase.unwrapped[i] - r.phase.unwrapped[i - 1]), 180.0) << "bin " << i;
    }
    for (int i = 1; i * kBinHz < c.passBandHz; i += 11) {
        EXPECT_NEAR(r.magnitudeDb[i], 0.0, 0.05) << "bin " << i;
        EXPECT_NEAR(r.groupDelayMs[i], c.groupDelayMs, 1e-3) << "bin " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, FirCurves, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(FirPhaseCurves, OfAPureDelayAreALineThatTheLatencyRemovalFlattens)
{
    std::vector<double> delayed(64, 0.0);
    delayed[24] = 0.5;
    DspToolObject fft;
    FirResponse r;
    ASSERT_TRUE(AnalyseFir(delayed, fft, r));
    for (int i = 0; i < kCurvePoints; i += 101) {
        EXPECT_NEAR(r.phase.unwrapped[i], -360.0 * i * 24 / 16384.0, 1e-4) << "bin " << i;
        EXPECT_NEAR(r.phase.unwrappedNoLatency[i], 0.0, 1e-4) << "bin " << i;
        EXPECT_NEAR(r.phase.wrappedNoLatency[i], 0.0, 1e-4) << "bin " << i;
    }
    // With no latency both pairs are the same.
    FirPhaseCurves same;
    BuildPhaseCurves(r.phaseRad, 0.0, same);
    EXPECT_EQ(same.unwrapped, same.unwrappedNoLatency);
    EXPECT_EQ(same.wrapped, same.wrappedNoLatency);
}

TEST(FirTaps, AreHeldAsTheDeviceCodesWithoutWrappingRound)
{
    const std::vector<double> coefficients{-1.0, 0.5, 3.9999999, -4.2, 1e-7};
    const FirTapSet set = QuantiseFirTaps(coefficients);
    EXPECT_EQ(set.count, 5);
    EXPECT_EQ(set.codes[0], 0xE00000);
    EXPECT_EQ(set.codes[1], 0x100000);
    // Rounded up to 2^23 the code would read back as -4: the largest code stays positive.
    EXPECT_EQ(set.codes[2], 8388607);
    EXPECT_EQ(set.codes[3], 8388608);
    EXPECT_EQ(set.codes[4], 0);
    EXPECT_EQ(set.codes[5], 0);
    const std::vector<double> back = set.Coefficients();
    EXPECT_EQ(back[0], -1.0);
    EXPECT_EQ(back[1], 0.5);
    EXPECT_GT(back[2], 3.999);
}

} // namespace
} // namespace olvo::test
