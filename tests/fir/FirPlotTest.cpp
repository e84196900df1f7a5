// The FIR windows' plot as data: the scales, grid lines and labels of every
// view, the curve's runs with the display threshold, the read-out text; and
// the designer's rules for typed frequencies, attenuation and designs.

#include "dsp/FilterSection.h"
#include "fir/FirAnalysis.h"
#include "fir/FirPlot.h"
#include "fir/FirXoverDesign.h"
#include "platform/DspToolObject.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace olvo::test {
namespace {

// The picture is kW by kH. The log axis spans 10 Hz to 20 kHz, with x = kW * log10(f / 10) /
// kDecades. kDecades is about 3.301, which puts 100 Hz at about 267.2.
constexpr double kW = 882.0;
constexpr double kH = 384.0;
const double kDecades = std::log10(20000.0) - std::log10(10.0);

// The defaults give the wrapped phase mode, zoom 2 and scaleX 1, which is the log axis. scaleX 0
// gives the linear axis, as FirPlotAxes shows.
FirViewOptions View(int kind, int phaseMode = 0, int zoom = 2, int scaleX = 1)
{
    FirViewOptions v;
    v.graphKind = kind;
    v.phaseMode = phaseMode;
    v.zoomYIndex = zoom;
    v.scaleXMode = scaleX;
    return v;
}

// A response whose curves are all `level`, magnitude `magnitude`.
FirResponse Flat(double magnitude, double level)
{
    FirResponse r;
    // Every curve gets kCurvePoints entries, so BuildFirPlot can index each of them at each point.
    r.magnitudeDb.assign(kCurvePoints, magnitude);
    r.groupDelayMs.assign(kCurvePoints, level);
    r.phase.wrapped.assign(kCurvePoints, level);
    r.phase.unwrapped.assign(kCurvePoints, level);
    r.phase.wrappedNoLatency.assign(kCurvePoints, level);
    r.phase.unwrappedNoLatency.assign(kCurvePoints, level);
    return r;
}

// bottomLineY is the expected first horizontal line. The captions are the seven value labels from
// top to bottom. unwrapOffset is the value that scales must receive.
struct GridCase {
    const char* name;
    FirViewOptions view;
    double bottomLineY;
    std::array<const char*, 7> captions;
    int unwrapOffset;
};

class FirPlotGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(FirPlotGrid, HasThirteenLinesTheCaptionsAndTheScalesOfItsView)
{
    const GridCase& c = GetParam();
    FirPlotScales scales;
    // A null response still draws the grid and the labels and fills scales; only the curve is left
    // out.
    const FirPlotPicture pic = BuildFirPlot(nullptr, c.view, kW, kH, scales);
    ASSERT_TRUE(pic.drawn);
    ASSERT_EQ(pic.horizontalY.size(), 13u);
    EXPECT_NEAR(pic.horizontalY.front(), c.bottomLineY, 1e-9);
    for (size_t k = 1; k < 13; ++k) {
        EXPECT_NEAR(pic.horizontalY[k], kH - k * kH / 12.0, 1e-9) << "line " << k;
    }
    // The labels lie kH/6 = 64 apart: 0, 64 and so on, down to 384.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pic.valueLabels[static_cast<size_t>(i)].text, QString::fromLatin1(c.captions[static_cast<size_t>(i)]));
        EXPECT_NEAR(pic.valueLabels[static_cast<size_t>(i)].position, i * kH / 6.0, 1e-9);
    }
    EXPECT_EQ(scales.unwrapOffset, c.unwrapOffset);
    // The origin is kH/2 = 192 in every view.
    EXPECT_NEAR(scales.yOrigin, kH / 2.0, 1e-9);
}

// The unwrapped offset grows tenfold with each zoom step, 200, 2000 and 20000, just as the label
// steps grow from 100 to 1K to 10K.
INSTANTIATE_TEST_SUITE_P(
    Views, FirPlotGrid,
    ::testing::Values(
        GridCase{"Magnitude", View(kFirMagnitude), kH - kH / 600.0, {"+20", "  0", "-20", "-40", "-60", "-80", "-100"}, 0},
        GridCase{"Wrapped", View(kFirPhase, 0), kH - kH / 360.0, {"+180", "+120", "+60", " 0", "-60", "-120", "-180"}, 0},
        GridCase{"UnwrappedZoom0", View(kFirPhase, 1, 0), kH - kH / 600.0, {"+100", "0", "-100", "-200", "-300", "-400", "-500"}, 200},
        GridCase{"UnwrappedZoom1", View(kFirPhase, 1, 1), kH - kH / 600.0, {"+1K", "0", "-1K", "-2K", "-3K", "-4K", "-5K"}, 2000},
        GridCase{"UnwrappedZoom2", View(kFirPhase, 1, 2), kH - kH / 600.0, {"+10K", "0", "-10K", "-20K", "-30K", "-40K", "-50K"}, 20000},
        GridCase{"GroupDelay", View(kFirGroupDelay), kH - kH / 600.0, {"+10", "+8", "+6", "+4", "+2", " 0", "-2"}, 0}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(FirPlotAxes, LogAndLinearFrequencyLinesAndLabels)
{
    FirPlotScales scales;
    const FirPlotPicture log = BuildFirPlot(nullptr, View(kFirMagnitude), kW, kH, scales);
    ASSERT_EQ(log.verticalX.size(), 29u);
    EXPECT_NEAR(log.verticalX.front(), 0.0, 1e-9);
    EXPECT_NEAR(log.verticalX[27], kW * 3.0 / kDecades, 1e-9);   // 10 kHz
    EXPECT_NEAR(log.verticalX.back(), kW - 15.0, 1e-9);
    for (const FirPlotLabel& label : log.frequencyLabels) {
        EXPECT_TRUE(label.visible) << label.text.toStdString();
    }
    EXPECT_NEAR(log.frequencyLabels[8].position, kW, 1e-9);

    const FirPlotPicture linear = BuildFirPlot(nullptr, View(kFirPhase, 0, 2, 0), kW, kH, scales);
    // On the linear axis, x = (f - 10) * kW / 19990, so 1 kHz lies at 990 * kW / 19990. Only
    // labels 5 to 8 are shown.
    ASSERT_EQ(linear.verticalX.size(), 30u);
    EXPECT_NEAR(linear.verticalX[10], 990.0 * kW / 19990.0, 1e-9);   // 1 kHz
    EXPECT_NEAR(linear.verticalX[28], 18990.0 * kW / 19990.0, 1e-9);  // 19 kHz
    EXPECT_NEAR(linear.verticalX.back(), kW - 15.0, 1e-9);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(linear.frequencyLabels[static_cast<size_t>(k)].visible, k >= 5) << k;
    }
    EXPECT_NEAR(linear.frequencyLabels[5].position, 990.0 * kW / 19990.0, 1e-9);
    EXPECT_NEAR(linear.frequencyLabels[8].position, kW, 1e-9);
    EXPECT_TRUE(scales.linear);

    // No such view: nothing drawn, no scale written.
    FirPlotScales kept = scales;
    // Graph kind 3 and phase mode 2 are not views. Neither draws anything, and kept keeps its
    // earlier xScale.
    EXPECT_FALSE(BuildFirPlot(nullptr, View(3), kW, kH, kept).drawn);
    EXPECT_FALSE(BuildFirPlot(nullptr, View(kFirPhase, 2), kW, kH, kept).drawn);
    EXPECT_EQ(kept.xScale, scales.xScale);
}

TEST(FirPlotCurves, MagnitudeStartsLeftOfThePictureAndIgnoresTheThreshold)
{
    const FirResponse flat = Flat(0.0, 0.0);
    FirViewOptions view = View(kFirMagnitude);
    // A magnitude curve is drawn whole even though every point lies under this threshold.
    view.thresholdDb = 10.0;   // above everything
    FirPlotScales scales;
    const FirPlotPicture pic = BuildFirPlot(&flat, view, kW, kH, scales);
    // Dots at 2.93, 5.86 and 8.79 Hz, then one run from the 8.79 Hz point on.
    ASSERT_EQ(pic.curve.size(), 4u);
    const std::vector<plot::PlotPoint>& run = pic.curve.back();
    // Three single dots come first, then one run of the remaining kCurvePoints - 3 points. The run
    // begins at a point below 10 Hz, so its x is negative.
    ASSERT_EQ(run.size(), static_cast<size_t>(kCurvePoints - 3));
    EXPECT_LT(run[0].x, 0);
    // Each point's x is the log position rounded half to even.
    EXPECT_EQ(run[1].x, static_cast<int>(plot::RoundHalfEven(std::log10(AxisFrequency(4) / 10.0) * kW / kDecades)));
    for (const plot::PlotPoint& p : run) {
        ASSERT_EQ(p.y, 64);   // 0 dB: one sixth of 384 below the top
    }
}

TEST(FirPlotCurves, GroupDelayBreaksUnderTheThresholdAndStartsAgainWithALevelStep)
{
    // Bin 100 at -80 dB lies under the -70 dB threshold and splits the curve.
    FirResponse r = Flat(-30.0, 2.0);
    r.magnitudeDb[100] = -80.0;
    r.groupDelayMs[101] = 3.0;
    FirViewOptions view = View(kFirGroupDelay);
    view.thresholdDb = -70.0;
    FirPlotScales scales;
    const FirPlotPicture pic = BuildFirPlot(&r, view, kW, kH, scales);
    auto x = [](int i) { return static_cast<int32_t>(plot::RoundHalfEven(std::log10(AxisFrequency(i) / 10.0) * kW / kDecades)); };
    // In the group-delay view, 2 ms maps to 192 + 128 - 64 = 256 and 3 ms maps to 224. 0 ms lies
    // at 320, which is the " 0" label at index 5.
    auto y = [](double ms) { return static_cast<int32_t>(std::lround(kH / 2 + 4 * kH / 12 - ms * kH / 12)); };
    ASSERT_EQ(pic.curve.size(), 5u);   // three dots below 10 Hz, two runs
    const auto& before = pic.curve[3];
    const auto& after = pic.curve[4];
    EXPECT_EQ(before.back(), (plot::PlotPoint{x(99), y(2.0)}));
    // The run after the gap restarts at the hidden point's x, using the level of the next point (3
    // ms).
    EXPECT_EQ(after[0], (plot::PlotPoint{x(100), y(3.0)}));
    EXPECT_EQ(after[1], (plot::PlotPoint{x(101), y(3.0)}));
    EXPECT_EQ(after[2], (plot::PlotPoint{x(102), y(2.0)}));

    // A magnitude exactly at the threshold counts as shown.
    r.magnitudeDb[100] = -70.0;
    // With no gap, the curve is the three dots plus a single run.
    EXPECT_EQ(BuildFirPlot(&r, view, kW, kH, scales).curve.size(), 4u);

    // The input window: single points below 20 Hz whatever the magnitude.
    r = Flat(-100.0, 1.0);
    view.groupDelayFromHz = 20.0;
    const FirPlotPicture input = BuildFirPlot(&r, view, kW, kH, scales);
    // From 20 Hz up, every point is under the -70 dB threshold. Only the six bins below 20 Hz
    // remain, each drawn as its own dot.
    ASSERT_EQ(input.curve.size(), 6u);   // 2.93 .. 17.58 Hz
    for (const auto& dot : input.curve) {
        EXPECT_EQ(dot.size(), 1u);
    }
}

TEST(FirPlotCurves, PhaseChoosesItsCurveAndFoldsTheFirstLevelOfAStretch)
{
    FirResponse r = Flat(-100.0, 0.0);
    r.phase.wrapped.assign(kCurvePoints, 190.0);
    r.phase.wrappedNoLatency.assign(kCurvePoints, -10.0);
    r.phase.unwrapped.assign(kCurvePoints, -1000.0);
    FirViewOptions view = View(kFirPhase, 0);
    FirPlotScales scales;
    EXPECT_TRUE(BuildFirPlot(&r, view, kW, kH, scales).curve.empty());   // all under the threshold

    for (int i = 500; i < 600; ++i) {
        r.magnitudeDb[static_cast<size_t>(i)] = -10.0;
    }
    FirPlotPicture pic = BuildFirPlot(&r, view, kW, kH, scales);
    ASSERT_EQ(pic.curve.size(), 1u);
    const double degree = kH / 360.0;
    // With one degree equal to kH/360, the stored 190 is folded to -170 at the stretch's first
    // point only. Later points keep 190 and fall above the top edge.
    EXPECT_EQ(pic.curve[0][0].y, std::lround(kH / 2 - degree * -170.0));   // 190 folded once
    EXPECT_EQ(pic.curve[0][2].y, std::lround(kH / 2 - degree * 190.0));    // then as stored

    view.removeLatency = 1;
    pic = BuildFirPlot(&r, view, kW, kH, scales);
    // removeLatency switches to the wrappedNoLatency curve, where -10 degrees maps to 192 + 10.67.
    EXPECT_EQ(pic.curve[0][1].y, std::lround(kH / 2 + degree * 10.0));

    view = View(kFirPhase, 1, 0);
    pic = BuildFirPlot(&r, view, kW, kH, scales);
    // The unwrapped view at zoom 0 adds the offset of 200: -1000 becomes -800, which maps to 192 +
    // 0.64 * 800 = 704.
    EXPECT_EQ(pic.curve[0][1].y, std::lround(300 * kH / 600 - kH / 600 * (-1000.0 + 200)));
}

// x and y give the pointer position inside a w by h picture. With comma set, decimal commas are
// used.
struct ReadoutCase {
    const char* name;
    FirViewOptions view;
    double w, h, x, y;
    const char* text;
    bool comma;
};

class FirReadout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(FirReadout, NamesTheValueAndFrequencyUnderThePointer)
{
    const ReadoutCase& c = GetParam();
    DecimalCommaScope comma(c.comma);
    FirPlotScales scales;
    // The readout depends on the scales that a build of the same view fills in. x and y are passed
    // by reference and clamped into the picture, so the Clamped case reads at (0, kH).
    BuildFirPlot(nullptr, c.view, c.w, c.h, scales);
    double x = c.x, y = c.y;
    EXPECT_EQ(FirReadoutText(c.view, scales, x, y, c.w, c.h), QString::fromUtf8(c.text));
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, c.w);
    EXPECT_GE(y, 0.0);
    EXPECT_LE(y, c.h);
}

// Since log10(44.72) is about 1.65, half of kDecades, this x lies at 447.2 Hz, the log midpoint of
// 10 Hz and 20 kHz. At kH/2 the magnitude view reads -40 dB, halfway between +20 and -100.
const double kX447 = kW * std::log10(44.72) / kDecades;

// In the group-delay view, kH/12 is 1 ms, so y = kH/12 reads 9 ms below the +10 top. The linear
// case reads 10 + 450.2 * 19990 / 9000 = 1009.944 Hz.
INSTANTIATE_TEST_SUITE_P(
    Views, FirReadout,
    ::testing::Values(
        ReadoutCase{"TopLeft", View(kFirMagnitude), kW, kH, 0, 0, "20dB; 10Hz", false},
        ReadoutCase{"BottomRight", View(kFirMagnitude), kW, kH, kW, kH, "-100dB; 20000Hz", false},
        ReadoutCase{"Clamped", View(kFirMagnitude), kW, kH, -5, kH + 500, "-100dB; 10Hz", false},
        ReadoutCase{"DecimalComma", View(kFirMagnitude), kW, kH, kX447, kH / 2, "-40dB; 447,2Hz", true},
        ReadoutCase{"GroupDelay", View(kFirGroupDelay), kW, kH, kW / kDecades, kH / 12, "9ms; 100Hz", false},
        ReadoutCase{"Wrapped", View(kFirPhase, 0), kW, kH, kW / kDecades, 30 * kH / 360, "150Deg; 100Hz", false},
        ReadoutCase{"LinearAxisFullPrecision", View(kFirPhase, 0, 2, 0), 9000, 5760, 450.2, 0, "180Deg; 1009.944Hz", false},
        ReadoutCase{"UnwrappedTop", View(kFirPhase, 1, 2), kW, kH, 0, 0, "10000Deg; 10Hz", false},
        ReadoutCase{"NoView", View(5), kW, kH, 0, 0, "", false}),
    [](const ::testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

TEST(FirDesignerRules, TypedEdgesAreHeldToTheirRange)
{
    struct Case {
        const char* typed;
        int field;
        const char* shown;
        int hz;
    };
    // A typed value is clamped to 250 .. 20000. Unreadable or empty input keeps the field's
    // current value, and the text shown always matches hz.
    for (const Case& c : {Case{"100", 1000, "250", 250}, Case{"30000", 1000, "20000", 20000},
                          Case{"abc", 1200, "1200", 1200}, Case{"", 900, "900", 900}, Case{"1500", 900, "1500", 1500}}) {
        const EdgeFrequency e = TakeEdgeFrequency(QString::fromLatin1(c.typed), c.field);
        EXPECT_EQ(e.text, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(e.hz, c.hz) << c.typed;
    }
}

TEST(FirDesignerRules, WindowFunctionsBringTheirAttenuation)
{
    struct Case {
        int window;
        bool enabledBefore;
        std::optional<int> selection;
        bool enabled;
    };
    // Windows 0, 4 and 6 set a fixed selection and disable the attenuation control. Windows 1 and
    // 10 enable it, selecting 59 only when it was disabled before. Window 2 keeps the current
    // choice, and window 11 stays disabled with no selection.
    for (const Case& c : {Case{0, true, 0, false}, Case{4, true, 32, false}, Case{6, false, 87, false},
                          Case{1, false, 59, true}, Case{1, true, std::nullopt, true}, Case{10, false, 59, true},
                          Case{2, true, std::nullopt, true}, Case{11, false, std::nullopt, false}}) {
        const AttenuationChoice a = AttenuationForWindow(c.window, c.enabledBefore);
        EXPECT_EQ(a.selection, c.selection) << c.window;
        EXPECT_EQ(a.enabled, c.enabled) << c.window;
    }
}

TEST(FirDesignerRules, DesignsKeepTheListsTapCountAndRefuseAnUpsideDownBand)
{
    DspToolObject designer, fft;
    FirDesignFields f;
    f.type = kFirHighPass;
    f.highPassHz = 250;
    f.tapsIndex = 0;
    f.windowIndex = 1;
    f.attenuationIndex = 59;
    // Taps index 0 gives 256 taps. Every code past the count is zero, and the middle tap, 127, is
    // not.
    const std::optional<FirTapSet> hp = DesignCrossoverFir(f, designer, fft);
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->count, 256);
    for (size_t t = 256; t < hp->codes.size(); ++t) {
        ASSERT_EQ(hp->codes[t], 0) << t;
    }
    EXPECT_NE(hp->codes[127], 0);

    f.type = kFirBandPass;
    f.highPassHz = 5000;
    f.lowPassHz = 1000;
    // A band pass whose high-pass edge lies above its low-pass edge is refused. The imported type
    // cannot be designed at all.
    EXPECT_FALSE(DesignCrossoverFir(f, designer, fft));
    f.type = kFirImported;
    EXPECT_FALSE(DesignCrossoverFir(f, designer, fft));
}

} // namespace
} // namespace olvo::test
