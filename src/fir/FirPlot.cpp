/*
 * Turns a FIR view, a picture size and a FIR's response into plain drawing data: scales, grid
 * lines, labels and curve runs in picture pixels, plus the text of a point read under the mouse.
 * BuildFirPlot first picks the view and writes its scales into the caller's FirPlotScales, then
 * places the grid and labels from those scales, and last feeds the chosen curve to RunBuilder,
 * which splits it into polylines and dots. FirReadoutText inverts the same mapping, reading the
 * phase scales from the FirPlotScales that the last phase build left behind, so a phase read-out
 * needs a phase build first.
 */
#include "fir/FirPlot.h"

#include "common/Services.h"
#include "dsp/FilterSection.h"
#include "dsp/PhaseHelpers.h"
#include "fir/FirAnalysis.h"
#include "plotcore/PlotAxes.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace olvo {

namespace {

constexpr double kLowestHz = 10.0;
constexpr double kHighestHz = 20000.0;
constexpr int kDivisions = 12;
constexpr double kRightLineInset = 15.0;   // the last vertical line stays inside the picture

// Per unwrapped zoom step: the full range, half of it, and the shift of the centre. With zoom 0
// the origin sits at 300 degrees of scale, and y = origin - scale * (value + 200), so +100 lands
// on the top edge and -500 on the bottom edge.
constexpr std::array<int, 3> kUnwrapSpan{600, 6000, 60000};
constexpr std::array<int, 3> kUnwrapHalfSpan{300, 3000, 30000};
constexpr std::array<int, 3> kUnwrapOffset{200, 2000, 20000};
// Seven captions per zoom step, read as 7 * zoom + label index.
constexpr std::array<const char*, 21> kUnwrapCaptions{
    "+100", "0", "-100", "-200", "-300", "-400", "-500",    //
    "+1K",  "0", "-1K",  "-2K",  "-3K",  "-4K",  "-5K",     //
    "+10K", "0", "-10K", "-20K", "-30K", "-40K", "-50K"};
constexpr std::array<const char*, 7> kMagnitudeCaptions{"+20", "  0", "-20", "-40", "-60", "-80", "-100"};
constexpr std::array<const char*, 7> kWrappedCaptions{"+180", "+120", "+60", " 0", "-60", "-120", "-180"};
constexpr std::array<const char*, 7> kDelayCaptions{"+10", "+8", "+6", "+4", "+2", " 0", "-2"};

constexpr std::array<double, 9> kLabelHz{10, 20, 50, 100, 500, 1000, 5000, 10000, 20000};
constexpr std::array<const char*, 9> kLabelTexts{"10Hz",  "20Hz", "50Hz", "100Hz", "500Hz",
                                                 "1kHz", "5kHz", "10kHz", "20kHz"};
// Only labels with an index of at least this count show on the linear axis, that is 1 kHz and up.
constexpr int kLinearHiddenLabels = 5;   // 10 .. 500 Hz crowd the left edge of the linear axis

// About 3.301 decades, from log10(20000 / 10); a log picture is this many decades wide.
double Decades() { return std::log10(kHighestHz) - std::log10(kLowestHz); }

int ZoomIndex(const FirViewOptions& v) { return std::clamp(v.zoomYIndex, 0, 2); }

// log10(F(i) / 10) of every axis point but 0 Hz, computed once.
const std::vector<double>& AxisDecades()
{
    // Built on first use and kept for the program's life, so the x lambda below can hold it by
    // reference. Index 0 keeps -200 in place of the log of 0 Hz.
    static const std::vector<double> decades = [] {
        std::vector<double> d(kCurvePoints, -200.0);
        for (int i = 1; i < kCurvePoints; ++i) {
            d[static_cast<size_t>(i)] = std::log10(AxisFrequency(i) / kLowestHz);
        }
        return d;
    }();
    return decades;
}

// First axis point at or above f.
int FirstPointAt(double f)
{
    // Starts at 1, skipping the 0 Hz point; returns kCurvePoints when no point reaches f.
    int i = 1;
    while (i < kCurvePoints && AxisFrequency(i) < f) {
        ++i;
    }
    return i;
}

enum class View { None, Magnitude, Wrapped, Unwrapped, GroupDelay };

View ViewOf(const FirViewOptions& v)
{
    switch (v.graphKind) {
    case kFirMagnitude: return View::Magnitude;
    case kFirGroupDelay: return View::GroupDelay;
    // A phase mode other than 0 or 1 gives no view, and BuildFirPlot then returns an undrawn
    // picture.
    case kFirPhase: return v.phaseMode == 0 ? View::Wrapped : v.phaseMode == 1 ? View::Unwrapped : View::None;
    default: return View::None;
    }
}

// The points of one curve, broken where the magnitude falls under the
// threshold; where it comes back, the run starts with a level step reaching
// back to the previous point's frequency.
struct RunBuilder {
    std::span<const double> values;
    std::span<const double> magnitude;
    bool threshold = false;
    double thresholdDb = 0.0;
    bool foldTick = false;   // wrapped phase: the step's level folded into one turn
    std::function<int32_t(int)> x;
    std::function<int32_t(double)> y;

    void Build(int dotsBelow, int linesFrom, std::vector<std::vector<plot::PlotPoint>>& runs) const
    {
        // Only the points present in both arrays are used.
        const int n = static_cast<int>(std::min(values.size(), magnitude.size()));
        // Points below dotsBelow are drawn as lone dots, whatever the magnitude; point 0 is never
        // one.
        for (int i = 1; i < std::min(dotsBelow, n); ++i) {
            runs.push_back({{x(i), y(values[static_cast<size_t>(i)])}});
        }
        std::vector<plot::PlotPoint> run;
        auto close = [&] {
            if (!run.empty()) {
                runs.push_back(std::move(run));
                run.clear();
            }
        };
        for (int i = std::max(linesFrom, 1); i < n; ++i) {
            const auto at = static_cast<size_t>(i);
            // A point under the threshold ends the open run and is itself dropped.
            if (threshold && magnitude[at] < thresholdDb) {
                close();
                continue;
            }
            // The previous point is visible too: the run opens at the previous point, so two
            // visible points are always joined.
            if (!threshold || magnitude[at - 1] >= thresholdDb) {
                if (run.empty()) {
                    run.push_back({x(i - 1), y(values[at - 1])});
                }
                run.push_back({x(i), y(values[at])});
                continue;
            }
            // The previous point was hidden: a fresh run starts with a flat segment at this
            // point's level. For example, with a -70 dB threshold and magnitudes -90 then -60, the
            // second point draws a level line from the first point's x to its own.
            close();
            const double tick = foldTick ? WrapPhaseDegrees(values[at], 1) : values[at];
            run.push_back({x(i - 1), y(tick)});
            run.push_back({x(i), y(tick)});
        }
        close();
    }
};

QString Shortest(double value)
{
    // The value is shown at single precision with 7 significant digits; a negative zero turns into
    // plain 0 instead of "-0".
    const auto single = static_cast<float>(value);
    QString text = QString::number(single == 0.0f ? 0.0 : static_cast<double>(single), 'g', 7);
    if (DecimalCommaFlag()) {
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return text;
}

} // namespace

// Position 0 gives -40 dB and 40 gives -80; the start position 30 gives -70. Positions outside the
// range are clamped first.
double FirThresholdOfSlider(int position) { return -40.0 - std::clamp(position, 0, kFirThresholdSteps); }

FirPlotPicture BuildFirPlot(const FirResponse* response, const FirViewOptions& v, double width, double height,
                            FirPlotScales& s)
{
    FirPlotPicture pic;
    const View view = ViewOf(v);
    // Nothing is written to the scales in this case, so the read-out keeps the scales of the last
    // drawn grid.
    if (view == View::None || width <= 0.0 || height <= 0.0) {
        return pic;
    }
    pic.drawn = true;
    const double w = width, h = height;
    const int z = ZoomIndex(v);

    // Scales of the view.
    const bool linear = (view == View::Wrapped || view == View::Unwrapped) && v.scaleXMode == 0;
    // Pixels per hertz on the linear axis (width / 19990), else pixels per decade (width / 3.301).
    s.xScale = linear ? w / (kHighestHz - kLowestHz) : w / Decades();
    s.linear = linear;
    switch (view) {
    case View::Magnitude:
        s.dbScale = h / 120.0;
        // Origin at half height; with yOf below, +20 dB maps to y = 0 and -100 dB to y = height.
        s.yOrigin = 60.0 * s.dbScale;
        break;
    case View::Wrapped:
        s.degreeScale = h / 360.0;
        s.yOrigin = 180.0 * s.degreeScale;
        break;
    case View::Unwrapped:
        s.degreeScale = h / kUnwrapSpan[static_cast<size_t>(z)];
        s.yOrigin = kUnwrapHalfSpan[static_cast<size_t>(z)] * s.degreeScale;
        s.unwrapOffset = kUnwrapOffset[static_cast<size_t>(z)];
        break;
    case View::GroupDelay:
        s.divisionHeight = h / 12.0;
        // yOf gives (10 - value) divisions, so +10 ms is the top edge and -2 ms the bottom edge.
        s.yOrigin = 6.0 * s.divisionHeight;
        break;
    case View::None: break;
    }
    // The lambdas capture this copy by value.
    const FirPlotScales sc = s;
    auto yOf = [view, sc](double value) {
        switch (view) {
        case View::Magnitude: return sc.yOrigin - sc.dbScale * (value + 40.0);
        case View::Wrapped: return sc.yOrigin - sc.degreeScale * value;
        case View::Unwrapped: return sc.yOrigin - sc.degreeScale * (value + sc.unwrapOffset);
        case View::GroupDelay: return sc.yOrigin + 4.0 * sc.divisionHeight - value * sc.divisionHeight;
        case View::None: break;
        }
        return 0.0;
    };
    auto xOfHz = [sc](double f) {
        return sc.linear ? (f - kLowestHz) * sc.xScale : std::log10(f / kLowestHz) * sc.xScale;
    };

    // Horizontal lines, bottom first: one just above the bottom edge, then a
    // line on each of the 12 division boundaries up to the top edge.
    std::array<double, kDivisions + 1> values{};
    switch (view) {
    case View::Magnitude:
        // Just above -100 dB so the bottom line lands inside the picture; the loop then gives -90
        // .. +20 dB.
        values[0] = -99.8;
        for (int k = 1; k <= kDivisions; ++k) values[static_cast<size_t>(k)] = -100.0 + 10.0 * k;
        break;
    case View::Wrapped:
        values[0] = -179.0;
        for (int k = 1; k <= kDivisions; ++k) values[static_cast<size_t>(k)] = -180.0 + 30.0 * k;
        break;
    case View::Unwrapped: {
        // The lowest line sits 1, 10 or 100 degrees above the range's bottom. With zoom 0: 1 - 300
        // - 200 = -499, then -450 up to +100 in 50-degree steps.
        const double c = z == 0 ? 1.0 : z == 1 ? 10.0 : 100.0;
        const double half = kUnwrapHalfSpan[static_cast<size_t>(z)];
        values[0] = c - half - sc.unwrapOffset;
        for (int k = 1; k <= kDivisions; ++k)
            values[static_cast<size_t>(k)] = -half + k * kUnwrapSpan[static_cast<size_t>(z)] / 12.0 - sc.unwrapOffset;
        break;
    }
    case View::GroupDelay:
        values[0] = -1.98;
        for (int k = 1; k <= kDivisions; ++k) values[static_cast<size_t>(k)] = -2.0 + k;
        break;
    case View::None: break;
    }
    for (double value : values) {
        pic.horizontalY.push_back(yOf(value));
    }

    // Vertical lines: the log grid 10 Hz .. 10 kHz, or on the linear axis
    // 10 Hz, every 100 Hz to 900 Hz and every kHz to 19 kHz; then one near
    // the right edge in place of 20 kHz.
    if (linear) {
        // Linear axis: 1 + 9 + 19 lines, then the inset line gives 30 in all; the log axis gives
        // 27 + 1 + 1 = 29.
        pic.verticalX.push_back(xOfHz(10.0));
        for (int f = 100; f <= 900; f += 100) pic.verticalX.push_back(xOfHz(f));
        for (int f = 1000; f <= 19000; f += 1000) pic.verticalX.push_back(xOfHz(f));
    } else {
        for (double decade : {10.0, 100.0, 1000.0}) {
            for (int m = 1; m <= 9; ++m) pic.verticalX.push_back(xOfHz(decade * m));
        }
        pic.verticalX.push_back(xOfHz(10000.0));
    }
    pic.verticalX.push_back(w - kRightLineInset);

    // The unwrapped view reads its captions from kUnwrapCaptions instead, so this pointer is not
    // used there.
    const std::array<const char*, 7>* captions = view == View::Magnitude ? &kMagnitudeCaptions
                                                 : view == View::Wrapped ? &kWrappedCaptions
                                                                         : &kDelayCaptions;
    for (int i = 0; i < 7; ++i) {
        FirPlotLabel& label = pic.valueLabels[static_cast<size_t>(i)];
        label.text = QString::fromLatin1(view == View::Unwrapped ? kUnwrapCaptions[static_cast<size_t>(7 * z + i)]
                                                                 : (*captions)[static_cast<size_t>(i)]);
        // Every second horizontal division from the top: i * height / 6.
        label.position = 2.0 * i * h / kDivisions;
        label.visible = true;
    }
    for (int k = 0; k < 9; ++k) {
        FirPlotLabel& label = pic.frequencyLabels[static_cast<size_t>(k)];
        label.text = QString::fromLatin1(kLabelTexts[static_cast<size_t>(k)]);
        label.position = xOfHz(kLabelHz[static_cast<size_t>(k)]);
        label.visible = !linear || k >= kLinearHiddenLabels;
    }

    // The grid and labels stay drawn without a curve when there is no response or it is too short.
    if (!response || response->magnitudeDb.size() < static_cast<size_t>(kCurvePoints)) {
        return pic;
    }
    const std::vector<double>& decades = AxisDecades();
    RunBuilder runs;
    runs.magnitude = response->magnitudeDb;
    runs.thresholdDb = v.thresholdDb;
    if (linear) {
        // Both x mappings round half to even to whole pixels; the log one reads the cached decades
        // instead of taking a log per point.
        runs.x = [sc](int i) { return static_cast<int32_t>(plot::RoundHalfEven((AxisFrequency(i) - kLowestHz) * sc.xScale)); };
    } else {
        runs.x = [&decades, sc](int i) { return static_cast<int32_t>(plot::RoundHalfEven(decades[static_cast<size_t>(i)] * sc.xScale)); };
    }
    // Points far off the picture are held a little beyond its edge: the
    // segments that leave it still leave within their own pixel column.
    const double yMin = -2.0 * h, yMax = 3.0 * h;
    runs.y = [yOf, yMin, yMax](double value) {
        // A value that is not finite, such as a magnitude of minus infinity in dB, is put at the
        // lower hold line.
        const double y = std::isfinite(value) ? yOf(value) : yMax;
        return static_cast<int32_t>(std::lround(std::clamp(y, yMin, yMax)));
    };
    const int firstAtTen = FirstPointAt(kLowestHz);
    switch (view) {
    case View::Magnitude:
        runs.values = response->magnitudeDb;
        // The magnitude has no threshold: dots below 10 Hz, then one polyline from 10 Hz on.
        runs.Build(firstAtTen, firstAtTen, pic.curve);
        break;
    case View::GroupDelay: {
        // Group delay: dots below the window's start frequency (never below 10 Hz), lines from
        // there, both only where the magnitude passes the threshold.
        const int from = FirstPointAt(std::max(v.groupDelayFromHz, kLowestHz));
        runs.values = response->groupDelayMs;
        runs.threshold = true;
        runs.Build(from, from, pic.curve);
        break;
    }
    case View::Wrapped:
    case View::Unwrapped: {
        const FirPhaseCurves& p = response->phase;
        const bool noLatency = v.removeLatency == 1;
        runs.values = view == View::Wrapped ? (noLatency ? p.wrappedNoLatency : p.wrapped)
                                            : (noLatency ? p.unwrappedNoLatency : p.unwrapped);
        runs.threshold = true;
        runs.foldTick = view == View::Wrapped;
        // Phase draws no dots: only lines from 10 Hz, hidden under the threshold; the wrapped
        // phase folds its step levels into one turn.
        runs.Build(1, firstAtTen, pic.curve);
        break;
    }
    case View::None: break;
    }
    return pic;
}

QString FirReadoutText(const FirViewOptions& v, const FirPlotScales& s, double& x, double& y, double width,
                       double height)
{
    // x and y are written back clamped, so the caller sees the point the text is about.
    x = std::clamp(x, 0.0, std::max(0.0, width));
    y = std::clamp(y, 0.0, std::max(0.0, height));
    const double w = width, h = height;
    auto d1 = [](double value) { return plot::RoundHalfEven(value, 1); };
    // Inverts the log axis: x = 0 gives 10 Hz and x = width gives 10 * 10^3.301, about 20 kHz.
    // Values are rounded to one decimal.
    auto logFrequency = [&](double scale) { return scale > 0.0 ? d1(10.0 * std::pow(10.0, x / scale)) : 10.0; };
    double value = 0.0, frequency = 0.0;
    const char* unit = "";
    switch (v.graphKind) {
    case kFirMagnitude:
        // Recomputed from the height, not from the scales: y = 0 reads +20 dB and y = height reads
        // -100 dB.
        value = d1(20.0 - y / (h / 120.0));
        unit = "dB; ";
        // The scale is taken at single precision before the inversion.
        frequency = logFrequency(static_cast<float>(w / Decades()));
        break;
    case kFirGroupDelay:
        value = d1(10.0 - y / (h / 12.0));
        unit = "ms; ";
        frequency = logFrequency(static_cast<float>(w / Decades()));
        break;
    case kFirPhase:
        unit = "Deg; ";
        // The phase uses the scales of the last phase build; before any phase build the degree
        // scale is 0 and the value stays 0.
        if (s.degreeScale > 0.0) {
            if (v.phaseMode == 0) {
                value = d1(180.0 - y / s.degreeScale);
            } else if (v.phaseMode == 1) {
                // Unwrapped: half span minus offset at the top, so with zoom 0, y = 0 reads 300 -
                // 200 = +100 degrees.
                value = d1(kUnwrapHalfSpan[static_cast<size_t>(ZoomIndex(v))] - s.unwrapOffset - y / s.degreeScale);
            }
        }
        if (v.scaleXMode == 0) {
            frequency = s.xScale > 0.0 ? x / s.xScale + kLowestHz : kLowestHz;
        } else {
            frequency = logFrequency(s.xScale);
        }
        break;
    // Any other graph kind gives an empty text.
    default: return QString();
    }
    return Shortest(value) + QLatin1String(unit) + Shortest(frequency) + QStringLiteral("Hz");
}

} // namespace olvo
