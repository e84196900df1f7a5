/*
 * Checks the drawn response of each channel. Raw bytes in a ParameterRecord, written by the
 * fixtures' SetBand, SetXover and SetGainDb helpers, are decoded into filter parameters. Curves
 * per PEQ band, crossover side and FIR are computed into slots of a DeviceCurves. BuildPlotCurves
 * then sums the magnitudes (dB) and phases of the blocks that a channel's mode, bypass masks,
 * polarity, function locks and imported response select. The band, crossover and FIR curves must
 * exist before BuildPlotCurves reads them, and BuildTest fills them with marker values so each
 * total shows which blocks went in. Exact answers come from analog prototypes or independent
 * section builders in the test reference.
 */
#include "dsp/ChannelCurves.h"
#include "support/CurveSizing.h"
#include "support/SectionCurves.h"
#include "session/ChannelRecordCurves.h"
#include "dsp/ShelfSection.h"
#include "dsp/XoverResponse.h"

#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"
#include "platform/DspToolObject.h"

#include "Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace olvo {
namespace {

using test::cd;

// Every fixture test uses this device, and SetUp sizes curves for it alone.
constexpr int kDevice = 3;

// A band curve the test writes itself: from then on the slot holds it.
Curve& OwnBand(DeviceCurves& dc, bool magnitude, size_t slot)
{
    dc.Bands.Materialise(slot);
    dc.Bands.state[slot] = {};
    return magnitude ? dc.Bands.magnitude[slot] : dc.Bands.phase[slot];
}

class ChannelCurvesTest : public ::testing::Test {
protected:
    ResponseCurves curves;
    ParameterRecord rec;

    void SetUp() override { test::SizeAllChannels(curves, kDevice, true); }
    DeviceCurves& dc() { return curves.Device(kDevice); }

    // Channels 0 to 3 are inputs and 4 to 11 are outputs (output channel - 4). The frequency is
    // split into high and low bytes, so 0x1234 is stored as 0x12 and 0x34.
    void SetBand(int channel, int band, int type, int freq, int qCode, int gainByte)
    {
        if (channel < 4) {
            rec.Cell(param::InputPeqType, channel, band) = static_cast<uint8_t>(type);
            rec.Cell(param::InputPeqFreqHigh, channel, band) = static_cast<uint8_t>(freq >> 8);
            rec.Cell(param::InputPeqFreqLow, channel, band) = static_cast<uint8_t>(freq & 255);
            rec.Cell(param::InputPeqQ, channel, band) = static_cast<uint8_t>(qCode);
            rec.Cell(param::InputPeqGain, channel, band) = static_cast<uint8_t>(gainByte);
        } else {
            const int o = channel - 4;
            rec.Cell(param::OutputPeqType, o, band) = static_cast<uint8_t>(type);
            rec.Cell(param::OutputPeqFreqHigh, o, band) = static_cast<uint8_t>(freq >> 8);
            rec.Cell(param::OutputPeqFreqLow, o, band) = static_cast<uint8_t>(freq & 255);
            rec.Cell(param::OutputPeqQ, o, band) = static_cast<uint8_t>(qCode);
            rec.Cell(param::OutputPeqGain, o, band) = static_cast<uint8_t>(gainByte);
        }
    }
    const Curve& BandMag(int channel, int band) { return dc().BandMagnitude[BandSlot(channel, band)]; }
    const Curve& BandPh(int channel, int band) { return dc().BandPhase[BandSlot(channel, band)]; }
};

// ---- PEQ bands ----

TEST_F(ChannelCurvesTest, ReadPeqBandDecodesByType)
{
    struct Case { int type, qCode, gainByte; double q, gain; int off; };
    // Gain is ((byte & 127) - 30) * 0.5 dB with bit 7 meaning off: 60 gives +15, 29 gives -0.5,
    // and 188 gives +15 switched off. Q by type: bell codes 0 to 100 run 0.4 to 128, with 101 and
    // up clamped. Type 15 has its own table (0 gives 0.27) and type 16 stops at 96. Band passes 13
    // and 14 use 4 + code (20 gives 24). Other types use 0.1 + 0.05 * code (18 gives 1.0).
    const Case cases[] = {
        {0, 0, 30, 0.4, 0.0, 0},     {0, 100, 60, 128, 15.0, 0},   {0, 101, 0, 128, -15.0, 0},
        {0, 255, 158, 128, 0.0, 1},  {15, 0, 30, 0.27, 0.0, 0},    {16, 100, 30, 96, 0.0, 0},
        {16, 200, 30, 96, 0.0, 0},   {15, 5, 30, 0.4, 0.0, 0},     {13, 0, 31, 4.0, 0.5, 0},
        {14, 20, 29, 24.0, -0.5, 0}, {1, 0, 30, 0.1, 0.0, 0},      {6, 18, 30, 1.0, 0.0, 0},
        {8, 18, 30, 1.0, 0.0, 0},    {200, 2, 30, 0.2, 0.0, 0},    {0, 16, 128 + 60, 1.0, 15.0, 1},
    };
    for (const Case& c : cases) {
        SetBand(2, 30, c.type, 0x1234, c.qCode, c.gainByte);
        SetBand(9, 7, c.type, 20000, c.qCode, c.gainByte);
        for (auto [channel, band, freq] : {std::tuple{2, 30, 0x1234}, std::tuple{9, 7, 20000}}) {
            const FilterParams p = ReadPeqBand(rec, channel, band);
            SCOPED_TRACE(testing::Message() << "type " << c.type << " q " << c.qCode << " ch " << channel);
            EXPECT_DOUBLE_EQ(p.Freq, freq);
            EXPECT_NEAR(p.Q, c.q, 1e-12);
            EXPECT_DOUBLE_EQ(p.Gain, c.gain);
            EXPECT_EQ(p.FilterType, c.type);
            EXPECT_EQ(p.BandOff, c.off);
        }
    }
    // Channel 12 or -1, input band 31 and output band 8 all lie outside the 31 input and 8 output
    // bands, and decode to an empty FilterParams.
    for (auto [channel, band] : {std::pair{12, 0}, std::pair{-1, 0}, std::pair{0, 31}, std::pair{4, 8}})
        EXPECT_EQ(ReadPeqBand(rec, channel, band), FilterParams{}) << channel << "/" << band;
}

TEST_F(ChannelCurvesTest, BandSlotsOfInputsAndOutputs)
{
    // Inputs hold 31 slots each (3 * 31 + 30 = 123). Outputs follow from 124 with 8 slots each
    // (124 + 7 * 8 + 7 = 187). Crossover slots are (channel - 4) * 2 + isLP, so 11 and 1 give 15.
    EXPECT_EQ(BandSlot(3, 30), 123);
    EXPECT_EQ(BandSlot(0, 0), 0);
    EXPECT_EQ(BandSlot(4, 0), 124);
    EXPECT_EQ(BandSlot(11, 7), 187);
    EXPECT_EQ(BandSlot(4, 8), -1);
    EXPECT_EQ(BandSlot(12, 0), -1);
    EXPECT_EQ(XoverSlot(4, 0), 0);
    EXPECT_EQ(XoverSlot(11, 1), 15);

    // A computed band lands in its own slot only.
    SetBand(11, 7, 0, 1000, 16, 50);
    ComputePeqBandCurve(curves, kDevice, rec, 11, 7);
    // Gain byte 50 gives +10 dB, and point 341 lies at 341 * 2.9296875 ≈ 999 Hz, the bell's
    // centre.
    EXPECT_NEAR(dc().BandMagnitude[187][341], 10.0, 0.05);
    for (int slot = 0; slot < 187; ++slot)
        ASSERT_EQ(dc().BandMagnitude[slot], Curve(kCurvePoints, 0.0f)) << slot;
}

TEST_F(ChannelCurvesTest, EachTypeBuildsItsSection)
{
    // Gain byte 42 gives (42 - 30) * 0.5 = 6 dB.
    const double f = 2000, g = 6.0;   // gain byte 42
    struct Case { int type; FilterSection expected; bool allPass; };
    const double shelfQ = 0.1 + 0.05 * 30;
    const Case cases[] = {
        {0, BellSection(f, 2.2, g), false},
        {1, ShelfSection(1, f, shelfQ, g), false}, {3, ShelfSection(3, f, shelfQ, g), false},
        {5, ShelfSection(5, f, shelfQ, g), false},
        {7, PassSection(1, 1, f, 1.0), false}, {8, PassSection(2, 1, f, 0.707), false},
        {9, PassSection(2, 1, f, shelfQ), false}, {10, PassSection(1, 0, f, 1.0), false},
        {11, PassSection(2, 0, f, 0.707), false}, {12, PassSection(2, 0, f, shelfQ), false},
        {13, BandSection(13, f, 34, g), false}, {14, BandSection(14, f, 34, g), false},
        {15, AllPassSection(1, f, 1.7), true}, {16, AllPassSection(2, f, 1.7), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Q code 30: Bell 2.2, all pass 1.7, band pass 34, others 1.6.
        SetBand(1, 4, c.type, 2000, 30, 42);
        ComputePeqBandCurve(curves, kDevice, rec, 1, 4);
        // All-pass types must leave the level flat, so only their phase is compared.
        const Curve wantMag = c.allPass ? Curve(kCurvePoints, 0.0f) : test::MagnitudeCurve(c.expected);
        const Curve wantPh = test::PhaseCurve(c.expected);
        ASSERT_EQ(BandMag(1, 4), wantMag);
        const Curve& ph = BandPh(1, 4);
        for (int i = 1; i < kCurvePoints; ++i) {
            // Phases are compared modulo 2π. Neighbouring points may differ by at most π, so the
            // stored curve must not jump by whole turns.
            ASSERT_NEAR(std::remainder(ph[i] - wantPh[i], 2 * kFilterPi), 0.0, 1e-5) << i;
            ASSERT_LE(std::fabs(ph[i] - ph[i - 1]), kFilterPi + 1e-5) << i;   // unwrapped
        }
    }
}

TEST_F(ChannelCurvesTest, FlatBandsSwitchedOffAndUnknownTypes)
{
    const Curve zeros(kCurvePoints, 0.0f);
    // Switched off (bit 7 of the gain byte) whatever the type, or a type
    // without a meaning.
    struct Case { int type, gainByte; };
    for (const Case& c : {Case{0, 178}, Case{2, 178}, Case{13, 178}, Case{16, 178},
                          Case{17, 50}, Case{127, 50}, Case{255, 50}}) {
        // Gain byte 178 is 128 + 50, so bit 7 switches the band off even though the gain is
        // nonzero.
        SetBand(0, 0, c.type, 1000, 10, c.gainByte);
        ComputePeqBandCurve(curves, kDevice, rec, 0, 0);
        EXPECT_EQ(BandMag(0, 0), zeros) << c.type;
        EXPECT_EQ(BandPh(0, 0), zeros) << c.type;
    }
    // A 0 dB bell is flat from point 1 on.
    SetBand(0, 0, 0, 1000, 10, 30);
    ComputePeqBandCurve(curves, kDevice, rec, 0, 0);
    // Point 0 is left out of the flatness check.
    for (int i = 1; i < kCurvePoints; ++i) {
        ASSERT_EQ(BandMag(0, 0)[i], 0.0f);
        ASSERT_EQ(BandPh(0, 0)[i], 0.0f);
    }
    // An active all pass is flat in level, not in phase.
    SetBand(0, 0, 16, 1000, 10, 30);
    ComputePeqBandCurve(curves, kDevice, rec, 0, 0);
    EXPECT_EQ(BandMag(0, 0), zeros);
    EXPECT_NE(BandPh(0, 0), zeros);
}

TEST_F(ChannelCurvesTest, SectionWithoutACurveGivesAFlatBandNotAShortOne)
{
    // A variable-Q pass at 24 kHz puts a double pole on the unit circle at the
    // last axis point: the section has no magnitude curve there.
    ASSERT_TRUE(test::MagnitudeCurve(PassSection(2, 0, 24000, 1.6)).empty());
    SetBand(6, 1, 12, 24000, 30, 30);
    ComputePeqBandCurve(curves, kDevice, rec, 6, 1);
    EXPECT_EQ(BandMag(6, 1), Curve(kCurvePoints, 0.0f));
    ASSERT_EQ(BandPh(6, 1).size(), size_t(kCurvePoints));
    for (float v : BandPh(6, 1))
        ASSERT_TRUE(std::isfinite(v));
    // The total of a channel holding such a band must stay finite at every point.
    BuildPlotCurves(curves, kDevice, 6, rec, {});
    for (float v : dc().TotalMagnitude[6])
        ASSERT_TRUE(std::isfinite(v));
}

TEST_F(ChannelCurvesTest, FixedQTypesIgnoreTheQCodeAndBigQCodesTakeTheLastEntry)
{
    // Two Q codes that must give the same curves: fixed-Q pass types, and a
    // Q code beyond the Bell and all-pass tables against the last entry.
    struct Case { int type, qCode, sameAs; };
    // The fixed-Q pass types must ignore any Q code. Bell Q codes above 100 clamp to 128, and the
    // type 16 table stops at 96, so code 250 must match code 100.
    const Case cases[] = {{7, 3, 90}, {8, 3, 90}, {10, 3, 90}, {11, 3, 90}, {0, 250, 100}, {16, 250, 100}};
    for (const Case& c : cases) {
        SetBand(5, 2, c.type, 700, c.sameAs, 40);
        ComputePeqBandCurve(curves, kDevice, rec, 5, 2);
        const Curve mag = BandMag(5, 2), ph = BandPh(5, 2);
        SetBand(5, 2, c.type, 700, c.qCode, 40);
        ComputePeqBandCurve(curves, kDevice, rec, 5, 2);
        EXPECT_EQ(BandMag(5, 2), mag) << c.type;
        EXPECT_EQ(BandPh(5, 2), ph) << c.type;
    }
}

TEST_F(ChannelCurvesTest, OutOfRangeArgumentsChangeNothing)
{
    SetBand(0, 0, 0, 1000, 10, 50);
    // Device 33, channel 12, output band 8, a crossover on input channel 3, side 2 and device -1
    // are all out of range. None may touch a curve, so every band and total stays at zero.
    ComputePeqBandCurve(curves, 33, rec, 0, 0);
    ComputePeqBandCurve(curves, kDevice, rec, 12, 0);
    ComputePeqBandCurve(curves, kDevice, rec, 4, 8);
    ComputeXoverCurve(curves, kDevice, rec, 3, 0);
    ComputeXoverCurve(curves, kDevice, rec, 4, 2);
    BuildPlotCurves(curves, 33, 0, rec, {});
    BuildPlotCurves(curves, kDevice, 12, rec, {});
    BuildPlotCurves(curves, -1, 0, rec, {});
    for (const Curve& c : dc().BandMagnitude)
        ASSERT_EQ(c, Curve(kCurvePoints, 0.0f));
    for (const Curve& c : dc().TotalMagnitude)
        ASSERT_EQ(c, Curve(kCurvePoints, 0.0f));
}

// ---- Crossover filters ----

class XoverCurvesTest : public ChannelCurvesTest {
protected:
    // The mode chooses which field carries each side's slope code: the latency flags in mode 1,
    // the shape fields in mode 3, and the slope fields otherwise. Frequencies are split into high
    // and low bytes as for PEQ bands.
    void SetXover(int channel, int mode, int hpCode, int lpCode, int hpFreq, int lpFreq)
    {
        const int o = channel - 4;
        rec.Elem(param::OutputXoverMode, o) = static_cast<uint8_t>(mode);
        rec.Elem(param::OutputHpFreqHigh, o) = static_cast<uint8_t>(hpFreq >> 8);
        rec.Elem(param::OutputHpFreqLow, o) = static_cast<uint8_t>(hpFreq & 255);
        rec.Elem(param::OutputLpFreqHigh, o) = static_cast<uint8_t>(lpFreq >> 8);
        rec.Elem(param::OutputLpFreqLow, o) = static_cast<uint8_t>(lpFreq & 255);
        const ParamField& hp = mode == 1 ? param::OutputLatency19Flag : mode == 3 ? param::OutputHpShape : param::OutputHpSlope;
        const ParamField& lp = mode == 1 ? param::OutputLatency40Flag : mode == 3 ? param::OutputLpShape : param::OutputLpSlope;
        rec.Elem(hp, o) = static_cast<uint8_t>(hpCode);
        rec.Elem(lp, o) = static_cast<uint8_t>(lpCode);
    }
    // Sets the same code and frequency on both sides in mode 0, then computes one side and returns
    // a copy, so later calls cannot change it.
    Curve Mag(int channel, int isLP, int code, int freq = 3000)
    {
        SetXover(channel, 0, code, code, freq, freq);
        ComputeXoverCurve(curves, kDevice, rec, channel, isLP);
        return dc().XoverMagnitude[XoverSlot(channel, isLP)];
    }
};

TEST_F(XoverCurvesTest, ReadsTheSlopeOfTheOutputsMode)
{
    SetXover(6, 0, 2, 7, 100, 5000);
    rec.Elem(param::OutputLatency19Flag, 2) = 11;
    rec.Elem(param::OutputLatency40Flag, 2) = 12;
    rec.Elem(param::OutputHpShape, 2) = 15;
    rec.Elem(param::OutputLpShape, 2) = 16;
    struct Case { int mode, hp, lp; };
    // Modes 2 and 9 read no slope field and give type 0. The frequencies, Q 1.0 and gain 0 are the
    // same in every mode.
    for (const Case& c : {Case{0, 2, 7}, Case{1, 11, 12}, Case{3, 15, 16}, Case{2, 0, 0}, Case{9, 0, 0}}) {
        rec.Elem(param::OutputXoverMode, 2) = static_cast<uint8_t>(c.mode);
        const FilterParams hp = ReadXoverFilter(rec, 6, 0), lp = ReadXoverFilter(rec, 6, 1);
        EXPECT_EQ(hp.FilterType, c.hp) << c.mode;
        EXPECT_EQ(lp.FilterType, c.lp) << c.mode;
        EXPECT_EQ(hp.Freq, 100);
        EXPECT_EQ(lp.Freq, 5000);
        EXPECT_EQ(hp.Q, 1.0);
        EXPECT_EQ(hp.Gain, 0.0);
    }
}

TEST_F(XoverCurvesTest, ModeWithoutFilterCrossoverGivesZeroCurves)
{
    SetXover(4, 0, 7, 7, 100, 5000);
    ComputeXoverCurve(curves, kDevice, rec, 4, 1);
    ASSERT_NE(dc().XoverMagnitude[1], Curve(kCurvePoints, 0.0f));
    // Slot 0 is the high pass of channel 4 and slot 1 is its low pass. Modes 2 and 5 blank both,
    // in magnitude and phase, even over a curve computed just before.
    for (int mode : {2, 5}) {
        rec.Elem(param::OutputXoverMode, 0) = static_cast<uint8_t>(mode);
        for (int isLP : {0, 1}) {
            ComputeXoverCurve(curves, kDevice, rec, 4, isLP);
            EXPECT_EQ(dc().XoverMagnitude[isLP], Curve(kCurvePoints, 0.0f));
            EXPECT_EQ(dc().XoverPhase[isLP], Curve(kCurvePoints, 0.0f));
        }
    }
    // These codes give no filter, both in the IIR curve and in the FIR design curve.
    for (int code : {0, 13, 14, 23, 255}) {
        SetXover(4, 0, code, code, 100, 5000);
        ComputeXoverCurve(curves, kDevice, rec, 4, 1);
        ComputeXoverCurveFir(curves, kDevice, 4, 0, ReadXoverFilter(rec, 4, 0));
        EXPECT_EQ(dc().XoverMagnitude[1], Curve(kCurvePoints, 0.0f)) << code;
        EXPECT_EQ(dc().XoverMagnitude[0], Curve(kCurvePoints, 0.0f)) << code;
        EXPECT_EQ(dc().XoverPhase[0], Curve(kCurvePoints, 0.0f)) << code;
    }
}

TEST_F(XoverCurvesTest, LinkwitzRileyCodesDoubleTheirButterworthHalves)
{
    for (int isLP : {0, 1}) {
        const Curve c1 = Mag(5, isLP, 1), c3 = Mag(5, isLP, 3);
        const Curve c2 = Mag(5, isLP, 2), c7 = Mag(5, isLP, 7);
        const Curve c6 = Mag(5, isLP, 6), c12 = Mag(5, isLP, 12);
        for (int i = 1; i < kCurvePoints; i += 3) {
            // In dB, codes 3, 7 and 12 are exactly or nearly twice codes 1, 2 and 6: each is its
            // half applied twice.
            ASSERT_EQ(c3[i], 2 * c1[i]) << i;
            ASSERT_EQ(c7[i], 2 * c2[i]) << i;
            ASSERT_NEAR(c12[i], 2 * c6[i], 1e-5 * std::fabs(c6[i]) + 1e-6) << i;
        }
        // Point 1024 lies at 1024 * 2.9296875 = 3000 Hz, the corner. A Butterworth half gives
        // -3.01 dB there, and its doubled Linkwitz-Riley form gives -6.02 dB.
        EXPECT_NEAR(c2[1024], -3.01, 0.01);
        EXPECT_NEAR(c7[1024], -6.02, 0.02);
    }
}

TEST_F(XoverCurvesTest, CascadesMatchTheirPrototypeProducts)
{
    struct Case { int code; std::vector<std::pair<int, double>> sections; };
    const Case cases[] = {
        {5, {{1, 1.0}, {2, 1.0}}},
        {9, {{2, 0.518}, {2, 0.7}, {2, 1.932}}},
        {11, {{2, 0.51}, {2, 0.6}, {2, 0.9}, {2, 2.583}}},
        {4, {{2, 0.48}}},
    };
    for (const Case& c : cases)
        for (int isLP : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " lp " << isLP);
            const Curve mag = Mag(7, isLP, c.code, 1500);
            const Curve& ph = dc().XoverPhase[XoverSlot(7, isLP)];
            for (int i : {20, 400, 512, 700, 3000}) {
                // Every section is evaluated at the bilinear-warped s of a 1500 Hz corner at 48
                // kHz. The low pass keeps 1 in the numerator and the high pass s or s^2.
                // Magnitudes must agree to 2e-3 dB.
                const double w = test::AxisOmega(i);
                const cd s = test::WarpedS(w, 1500, 48000);
                cd h = 1.0;
                for (auto [order, q] : c.sections) {
                    if (order == 1)
                        h *= (isLP ? cd(1) : s) / (s + 1.0);
                    else
                        h *= (isLP ? cd(1) : s * s) / (s * s + s / q + 1.0);
                }
                EXPECT_NEAR(mag[i], test::Db(h), 2e-3) << i;
                EXPECT_NEAR(std::remainder(ph[i] - std::arg(h), 2 * kFilterPi), 0.0, 1e-4) << i;
            }
        }
}

TEST_F(XoverCurvesTest, AllPassPairsUseTheirQAndShareOnePhase)
{
    for (int code = 15; code <= 22; ++code) {
        SCOPED_TRACE(code);
        // Mode 1 reads the codes from the latency flag fields, so codes 15 to 22 pair a
        // first-order all pass with a second-order one whose Q is kNxfQTable[code - 15].
        SetXover(8, 1, code, code, 2000, 2000);
        ComputeXoverCurve(curves, kDevice, rec, 8, 0);
        ComputeXoverCurve(curves, kDevice, rec, 8, 1);
        const FilterSection a1 = AllPassSection(1, 2000, 1.0);
        const FilterSection a2 = AllPassSection(2, 2000, kNxfQTable[code - 15]);
        EXPECT_EQ(dc().XoverMagnitude[8], test::XoverMagnitudeCurve(0, a1, a2));
        EXPECT_EQ(dc().XoverMagnitude[9], test::XoverMagnitudeCurve(1, a1, a2));
        EXPECT_NE(dc().XoverMagnitude[8], dc().XoverMagnitude[9]);
        // The two sides differ in level but share one phase curve.
        EXPECT_EQ(dc().XoverPhase[8], dc().XoverPhase[9]);

        // The FIR path is checked against the design curve instead of the IIR one.
        ComputeXoverCurveFir(curves, kDevice, 8, 1, ReadXoverFilter(rec, 8, 1));
        EXPECT_EQ(dc().XoverMagnitude[9], test::XoverDesignMagnitudeCurve(1, a1, a2));
    }
    EXPECT_DOUBLE_EQ(kNxfQTable[0], 1.66);
    EXPECT_DOUBLE_EQ(kNxfQTable[7], 1.0);
}

// ---- Channel assembly ----

class BuildTest : public ChannelCurvesTest {
protected:
    void SetUp() override
    {
        ChannelCurvesTest::SetUp();
        // Band b of every channel reads b + 1 dB and 0.01 * (b + 1) rad, so
        // that a sum tells which bands went in.
        for (int ch = 0; ch < 12; ++ch)
            for (int b = 0; b < (ch < 4 ? 31 : 8); ++b) {
                OwnBand(dc(), true, BandSlot(ch, b)).assign(kCurvePoints, float(b + 1));
                OwnBand(dc(), false, BandSlot(ch, b)).assign(kCurvePoints, 0.01f * float(b + 1));
            }
        // Crossover high-pass slots read 100 dB and low-pass slots 1000 dB. Every FIR reads 10000
        // dB. These values are far apart, so any total splits back into its blocks.
        for (int s = 0; s < kXoverSlots; ++s) {
            dc().XoverMagnitude[s].assign(kCurvePoints, s % 2 ? 1000.0f : 100.0f);
            dc().XoverPhase[s].assign(kCurvePoints, 0.0f);
        }
        for (int ch = 0; ch < 12; ++ch) {
            dc().FirMagnitude[ch].assign(kCurvePoints, 10000.0f);
            dc().FirPhase[ch].assign(kCurvePoints, 0.0f);
        }
        SetGainDb(0, 0.0);
    }
    // Gain code G with (G - 420) * 0.1 - 18 = dB.
    void SetGainDb(int channel, double db)
    {
        // For example, 6 dB gives (6 + 18) * 10 + 420 = 660 = 0x294, stored as high byte 2 and low
        // byte 0x94.
        const int g = static_cast<int>(std::lround((db + 18) * 10 + 420));
        if (channel < 4) {
            rec.Elem(param::InputGainHigh, channel) = static_cast<uint8_t>(g >> 8);
            rec.Elem(param::InputGainLow, channel) = static_cast<uint8_t>(g & 255);
        } else {
            rec.Elem(param::OutputGainHigh, channel - 4) = static_cast<uint8_t>(g >> 8);
            rec.Elem(param::OutputGainLow, channel - 4) = static_cast<uint8_t>(g & 255);
        }
    }
    // The sum of the band values b + 1 for bands first to last: Sum(0, 30) is 1 + ... + 31 = 496,
    // and Sum(7, 30) is 468.
    static float Sum(int first, int last) { return float((first + 1 + last + 1) * (last - first + 1) / 2); }
    float Total(int ch, int i = 100) { return dc().TotalMagnitude[ch][i]; }
};

TEST_F(BuildTest, InputSectionsByModeAndBypass)
{
    struct Case { int mode; uint8_t bypass; uint8_t firBypass; float eq7, eq, fir; };
    const float fir = 10000.0f;
    // Input modes choose bands and blocks: mode 0 uses all 31 bands as one group. Mode 1 splits
    // them into 0 to 6 (eq7) and 7 to 30. Mode 2 uses bands 0 to 12 with the FIR. Mode 3 uses 0 to
    // 6 and 7 to 12 with the FIR. Mode 4 uses nothing. Bypass bit 0 drops the first group and bit
    // 4 drops the second, and FIR bit 0 drops the FIR.
    const Case cases[] = {
        {0, 0x00, 0, 0, Sum(0, 30), 0},       {0, 0x01, 0, 0, 0, 0},
        {1, 0x00, 0, Sum(0, 6), Sum(7, 30), 0}, {1, 0x01, 0, 0, Sum(7, 30), 0},
        {1, 0x10, 0, Sum(0, 6), 0, 0},        {2, 0x00, 0, 0, Sum(0, 12), fir},
        {2, 0x00, 1, 0, Sum(0, 12), 0},       {3, 0x00, 0, Sum(0, 6), Sum(7, 12), fir},
        {3, 0x11, 0, 0, 0, fir},              {4, 0x00, 0, 0, 0, 0},
    };
    SetGainDb(0, 6.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " bypass " << int(c.bypass));
        rec.Elem(param::InputEqMode, 0) = static_cast<uint8_t>(c.mode);
        rec.Elem(param::InputEqOnMask, 0) = c.bypass;
        rec.Elem(param::InputFirOnMask, 0) = c.firBypass;
        BuildPlotCurves(curves, kDevice, 0, rec, {});
        EXPECT_FLOAT_EQ(Total(0), 6.0f + c.eq7 + c.eq + c.fir);
        // Section curves always carry the channel gain.
        EXPECT_FLOAT_EQ(dc().InEq7Magnitude[0][100], c.eq7 + 6.0f);
        EXPECT_FLOAT_EQ(dc().InEqMagnitude[0][100], c.eq + 6.0f);
        EXPECT_FLOAT_EQ(curves.InFirMagnitude[100], c.fir + 6.0f);
        // Phases in degrees, without gain.
        const double eqPhase = std::remainder(0.01 * c.eq, 2 * std::numbers::pi);
        EXPECT_NEAR(dc().InEqPhase[0][100], eqPhase * 57.2957795130823, 1e-3);
    }
}

TEST_F(BuildTest, FirPhaseIsLeftOutBelowMinusSixtyDecibels)
{
    rec.Elem(param::InputEqMode, 1) = 2;
    rec.Elem(param::InputEqOnMask, 0) = 0x02;   // EQ of input 1 bypassed
    SetGainDb(1, 0.0);
    Curve& fm = dc().FirMagnitude[1];
    fm.assign(kCurvePoints, -70.0f);
    fm[10] = -60.0f;   // exactly -60 dB counts
    dc().FirPhase[1].assign(kCurvePoints, 1.0f);
    BuildPlotCurves(curves, kDevice, 1, rec, {});
    const float deg = float(57.2957795130823);
    EXPECT_NEAR(dc().TotalPhase[1][0], deg, 1e-4);     // point 0 always
    EXPECT_NEAR(curves.InFirPhase[0], deg, 1e-4);
    EXPECT_NEAR(dc().TotalPhase[1][10], deg, 1e-4);
    // At points where the FIR magnitude is -70 dB, its phase is dropped from both the total and
    // the input FIR curve.
    EXPECT_EQ(dc().TotalPhase[1][11], 0.0f);
    EXPECT_EQ(curves.InFirPhase[11], 0.0f);
    EXPECT_EQ(curves.InFirMagnitude[11], -70.0f);      // magnitude still follows

    // Mode 1 of an output adds the FIR phase everywhere, bypass bit or not.
    rec.Elem(param::OutputXoverMode, 1) = 1;
    rec.Elem(param::OutputFirOnMask, 0) = 0x02;
    rec.Elem(param::OutputEqOnMask, 0) = 0x02;
    SetGainDb(5, 0.0);
    dc().FirMagnitude[5].assign(kCurvePoints, -70.0f);
    dc().FirPhase[5].assign(kCurvePoints, 1.0f);
    BuildPlotCurves(curves, kDevice, 5, rec, {});
    EXPECT_NEAR(dc().TotalPhase[5][11], deg, 1e-4);
    EXPECT_EQ(Total(5, 11), -70.0f);
}

// Output 2 is channel 6, with its bypass bits at bit 2. Mode 0 uses all 8 bands and the crossover.
// Modes 1 and 2 replace the crossover with the FIR, which only mode 2 lets the bypass bit drop.
// Mode 3 uses bands 0 to 3, the FIR and the crossover. Mode 4 and unknown modes keep only bands 0
// to 3.
TEST_F(BuildTest, OutputBlocksByCrossoverMode)
{
    struct Case { int mode; uint8_t firBypass; float expected; };
    const float xo = 100.0f + 1000.0f, fir = 10000.0f;
    const Case cases[] = {
        {0, 0, Sum(0, 7) + xo}, {1, 0, Sum(0, 7) + fir}, {1, 1, Sum(0, 7) + fir},
        {2, 0, Sum(0, 7) + fir}, {2, 1, Sum(0, 7)},      {3, 0, Sum(0, 3) + fir + xo},
        {3, 1, Sum(0, 3) + xo},  {4, 0, Sum(0, 3)},      {255, 0, Sum(0, 3)},
    };
    SetGainDb(6, -3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fir bypass " << int(c.firBypass));
        rec.Elem(param::OutputXoverMode, 2) = static_cast<uint8_t>(c.mode);
        rec.Elem(param::OutputFirOnMask, 0) = static_cast<uint8_t>(c.firBypass << 2);
        BuildPlotCurves(curves, kDevice, 6, rec, {});
        EXPECT_FLOAT_EQ(Total(6), -3.0f + c.expected);
    }
    rec.Elem(param::OutputXoverMode, 2) = 0;
    rec.Elem(param::OutputEqOnMask, 0) = 0x04;   // PEQ of output 2 left out
    BuildPlotCurves(curves, kDevice, 6, rec, {});
    EXPECT_FLOAT_EQ(Total(6), -3.0f + xo);
}

TEST_F(BuildTest, PolarityAndPhaseFinishing)
{
    rec.Elem(param::InputEqMode, 2) = 4;   // no sections
    SetGainDb(2, 0.0);
    // Bit 2 inverts input 2, and with no sections the phase is ±180 degrees at every point.
    rec.Elem(param::InputPolarityMask, 0) = 0x04;
    BuildPlotCurves(curves, kDevice, 2, rec, {});
    for (int i = 0; i < kCurvePoints; i += 97)
        ASSERT_NEAR(std::fabs(dc().TotalPhase[2][i]), 180.0f, 1e-3);

    // A phase beyond one turn comes back wrapped into -180..180.
    rec.Elem(param::InputPolarityMask, 0) = 0;
    rec.Elem(param::InputEqMode, 2) = 0;
    for (int b = 0; b < 31; ++b)
        OwnBand(dc(), false, BandSlot(2, b)).assign(kCurvePoints, 0.0f);
    OwnBand(dc(), false, BandSlot(2, 0)).assign(kCurvePoints, 4.0f);
    BuildPlotCurves(curves, kDevice, 2, rec, {});
    // A 4 rad band phase comes back as 4 - 2π rad in degrees.
    EXPECT_NEAR(dc().TotalPhase[2][5], (4.0 - 2 * std::numbers::pi) * 57.2957795130823, 1e-3);
    EXPECT_NEAR(dc().InEqPhase[2][5], (4.0 - 2 * std::numbers::pi) * 57.2957795130823, 1e-3);
}

TEST_F(BuildTest, LockedGroupsAreHiddenOnlyWithTheHideBitAndWithoutAdmin)
{
    // Locks hide only with bit 11 set and only for a non-administrator. Bit 5 hides the gain and
    // the polarity, and bit 3 hides the filters. Output 0 is channel 4, with polarity bit 0.
    const uint16_t hideBit = 1 << 11;
    rec.Elem(param::OutputXoverMode, 0) = 0;
    rec.Elem(param::OutputPolarityMask, 0) = 0x01;
    SetGainDb(4, 4.0);
    for (int b = 0; b < 8; ++b)
        OwnBand(dc(), false, BandSlot(4, b)).assign(kCurvePoints, 0.0f);
    struct Case { uint16_t mask; bool admin; float total; bool inverted; };
    const float all = Sum(0, 7) + 1100.0f;
    const Case cases[] = {
        {0, false, 4.0f + all, true},
        {uint16_t(1 << 5), false, 4.0f + all, true},                 // no hide bit
        {uint16_t((1 << 5) | hideBit), false, all, false},           // gain and polarity hidden
        {uint16_t((1 << 5) | hideBit), true, 4.0f + all, true},      // administrator sees them
        {uint16_t((1 << 3) | hideBit), false, 4.0f, true},           // filters hidden
        {uint16_t((1 << 3) | (1 << 5) | hideBit), false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " admin " << c.admin);
        BuildPlotCurves(curves, kDevice, 4, rec, FunctionLocks{c.mask, c.admin});
        EXPECT_FLOAT_EQ(Total(4), c.total);
        EXPECT_NEAR(std::fabs(dc().TotalPhase[4][100]), c.inverted ? 180.0f : 0.0f, 1e-3);
    }

    // Input equaliser hidden: the section curves are the flat gain.
    rec.Elem(param::InputEqMode, 3) = 3;
    SetGainDb(3, -2.0);
    // Bit 7 hides the input equaliser. Every section curve then holds only the -2 dB gain.
    BuildPlotCurves(curves, kDevice, 3, rec, FunctionLocks{uint16_t((1 << 7) | hideBit), false});
    EXPECT_FLOAT_EQ(Total(3), -2.0f);
    EXPECT_FLOAT_EQ(dc().InEqMagnitude[3][100], -2.0f);
    EXPECT_FLOAT_EQ(dc().InEq7Magnitude[3][100], -2.0f);
    EXPECT_FLOAT_EQ(curves.InFirMagnitude[100], -2.0f);
}

TEST_F(BuildTest, ShownImportedResponseIsAddedEverywhere)
{
    rec.Elem(param::InputEqMode, 0) = 1;
    rec.Elem(param::InputEqOnMask, 0) = 0x01;
    dc().ExtIrMagnitude[0].assign(kCurvePoints, -5.0f);
    dc().ExtIrPhase[0].assign(kCurvePoints, 0.5f);
    // The imported response is added only when ExtIrOn is set for the channel. Until then the
    // shared plot phase is left as it was.
    const Curve before = curves.ExtIrPlotPhase;
    BuildPlotCurves(curves, kDevice, 0, rec, {});
    EXPECT_EQ(curves.ExtIrPlotPhase, before);   // not shown: untouched

    dc().ExtIrOn[0] = 1;
    BuildPlotCurves(curves, kDevice, 0, rec, {});
    // Mode 1 with bypass bit 0 keeps bands 7 to 30, and the imported -5 dB is added to the total
    // and to each section curve.
    EXPECT_FLOAT_EQ(Total(0), Sum(7, 30) - 5.0f);
    EXPECT_FLOAT_EQ(dc().InEq7Magnitude[0][100], -5.0f);
    EXPECT_FLOAT_EQ(curves.InFirMagnitude[100], -5.0f);
    EXPECT_NEAR(curves.InFirPhase[100], 0.5 * 57.2957795130823, 1e-3);
    EXPECT_NEAR(curves.ExtIrPlotPhase[100], 0.5 * 57.2957795130823, 1e-3);
    EXPECT_EQ(dc().ExtIrPhase[0][100], 0.5f);   // the block curve keeps radians

    // A phase that is not full length is never copied into the plot curve.
    for (size_t length : {size_t{1}, size_t{100}, size_t{kCurvePoints + 1}}) {
        dc().ExtIrPhase[0].assign(length, 0.5f);
        BuildPlotCurves(curves, kDevice, 0, rec, {});
        ASSERT_EQ(curves.ExtIrPlotPhase.size(), size_t{kCurvePoints}) << length;
        EXPECT_EQ(curves.ExtIrPlotPhase[100], 0.0f) << length;
    }

    // Outputs: the imported response survives hidden filters.
    dc().ExtIrOn[9] = 1;
    // Channel 9 is output 5. Bit 3 with bit 11 hides its filters, but the imported +7 dB still
    // reaches the total.
    dc().ExtIrMagnitude[9].assign(kCurvePoints, 7.0f);
    SetGainDb(9, 0.0);
    BuildPlotCurves(curves, kDevice, 9, rec, FunctionLocks{uint16_t((1 << 3) | (1 << 11)), false});
    EXPECT_FLOAT_EQ(Total(9), 7.0f);
}

TEST_F(BuildTest, InputFirCurvesBelongToTheInputBuiltLast)
{
    rec.Elem(param::InputEqMode, 0) = 2;
    // One InFir curve set is shared by all channels. Building an output must leave it holding
    // input 0's curves.
    BuildPlotCurves(curves, kDevice, 0, rec, {});
    const Curve firOfInput0 = curves.InFirMagnitude;
    BuildPlotCurves(curves, kDevice, 7, rec, {});
    EXPECT_EQ(curves.InFirMagnitude, firOfInput0);
}

TEST_F(XoverCurvesTest, OutputTotalMatchesTheProductOfItsBlocks)
{
    // Output 7 (channel 11): gain +2 dB, polarity inverted, a 6 dB bell at
    // 1 kHz (Q code 16: 1.0), a -4 dB band pass at 5 kHz (Q code 0: 4.0), an
    // LR24 high pass at 200 Hz and a BW12 low pass at 8 kHz; evaluated from
    // the analog prototypes, independently of the section designers.
    SetBand(11, 0, 0, 1000, 16, 42);
    SetBand(11, 3, 13, 5000, 0, 22);
    SetXover(11, 0, 7, 2, 200, 8000);
    const int g = static_cast<int>(std::lround((2.0 + 18) * 10 + 420));
    rec.Elem(param::OutputGainHigh, 7) = static_cast<uint8_t>(g >> 8);
    rec.Elem(param::OutputGainLow, 7) = static_cast<uint8_t>(g & 255);
    // Bit 7 of the output polarity mask inverts output 7 (channel 11), which is the minus sign at
    // the end of h.
    rec.Elem(param::OutputPolarityMask, 0) = 0x80;
    for (int b = 0; b < 8; ++b)
        ComputePeqBandCurve(curves, kDevice, rec, 11, b);
    ComputeXoverCurve(curves, kDevice, rec, 11, 0);
    ComputeXoverCurve(curves, kDevice, rec, 11, 1);
    BuildPlotCurves(curves, kDevice, 11, rec, {});

    for (int i : {30, 100, 341, 1000, 1707, 2800, 5000}) {
        const double w = test::AxisOmega(i);
        const double a = std::pow(10.0, 6.0 / 20), qc = BellQCorrection(1.0, 6.0);
        cd s = test::WarpedS(w, 1000, 48000);
        cd h = (s * s + s * a / qc + 1.0) / (s * s + s / qc + 1.0);
        // Band pass: peak 10^(-4/20) at 5 kHz, bandwidth 5000/4 Hz, from its all pass.
        const double t = std::tan(std::numbers::pi * 1250.0 / 48000);
        const double c = (t - 1) / (t + 1), d = -std::cos(2 * std::numbers::pi * 5000 / 48000);
        const cd z1 = std::polar(1.0, -w), z2 = z1 * z1;
        const cd ap = (-c + d * (1 - c) * z1 + z2) / (1.0 + d * (1 - c) * z1 - c * z2);
        h *= std::pow(10.0, -4.0 / 20) * (1.0 - ap) / 2.0;
        s = test::WarpedS(w, 200, 48000);
        h *= std::pow(s * s / (s * s + s / 0.707 + 1.0), 2);
        s = test::WarpedS(w, 8000, 48000);
        h *= 1.0 / (s * s + s / 0.707 + 1.0);
        h *= -std::pow(10.0, 2.0 / 20);
        EXPECT_NEAR(dc().TotalMagnitude[11][i], test::Db(h), 2e-3) << i;
        EXPECT_NEAR(std::remainder(dc().TotalPhase[11][i] - std::arg(h) * 180 / std::numbers::pi, 360.0), 0.0, 5e-3) << i;
    }
}

TEST(ResponseCurves, AxesAndSizing)
{
    ResponseCurves curves;
    // Axis point i lies at i * 24000 / kPointCount Hz, so point 1 is 2.9296875 Hz and point
    // kPointCount is 24000 Hz. Log axis point 0 reads -10.
    EXPECT_EQ(curves.FreqAxis()[1], 2.9296875f);
    EXPECT_EQ(curves.FreqAxis()[kPointCount], 24000.0f);
    EXPECT_EQ(curves.LogFreqAxis()[0], -10.0f);
    EXPECT_NEAR(curves.LogFreqAxis()[4096], std::log10(1200.0), 1e-6);
    EXPECT_FALSE(curves.IsSized(5));
    // Until it is sized, a device's curves are empty vectors.
    EXPECT_TRUE(curves.Device(5).BandMagnitude[0].empty()) << "a free device's curves hold nothing";
    test::SizeAllChannels(curves, 5, true);
    EXPECT_TRUE(curves.IsSized(5));
    OwnBand(curves.Device(5), true, 3)[7] = 2.0f;
    test::SizeAllChannels(curves, 5, true);   // sized curves keep their contents
    EXPECT_EQ(curves.Device(5).BandMagnitude[3][7], 2.0f);
    // Unsizing empties the curves again, and StorageBytes drops to 0. Device 33 is out of range
    // and throws.
    test::SizeAllChannels(curves, 5, false);
    EXPECT_TRUE(curves.Device(5).BandMagnitude[3].empty());
    EXPECT_EQ(curves.StorageBytes(), 0u);
    EXPECT_THROW(curves.Device(33), std::out_of_range);
}

TEST(ChannelFirResponse, TapsOfTheWorkRecordGiveTheChannelsCurves)
{
    ResponseCurves curves;
    DspToolObject fft;
    DeviceWorkRecord work;
    const ParameterRecord record;
    // A lone first tap of 2097152 on channel 6 must give a flat 0 dB, zero-phase curve at every
    // checked point.
    work.FirTap(0, 6) = 2097152;
    ASSERT_TRUE(ComputeChannelFirCurves(curves, 2, 6, record, work, fft));
    const DeviceCurves& dc = curves.Device(2);
    for (int i = 0; i < kCurvePoints; i += 31) {
        ASSERT_NEAR(dc.FirMagnitude[6][i], 0.0f, 1e-4);
        ASSERT_NEAR(dc.FirPhase[6][i], 0.0f, 1e-4);
    }
    // Channel 12 does not exist, so the call reports failure.
    EXPECT_TRUE(dc.FirMagnitude[5].empty());   // other channels untouched, and holding nothing
    EXPECT_FALSE(ComputeChannelFirCurves(curves, 2, 12, record, work, fft));
}

} // namespace
} // namespace olvo
