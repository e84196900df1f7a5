/*
 * Builds the grid lines, axis labels and axis mapping of one plot kind from a KindGridRequest.
 * BuildKindGrid first marks the common label slots visible and stops if the kind's range has no
 * usable span. It then sets the kind's mapping and lets a GridBuilder append the Y lines and
 * labels, then the X ones. The builder only holds references to the request and the output. Its
 * stepped rows read the mapping's yZeroRow, yScale and yLabelOffset, and its frequency columns
 * read the output span, so each case sets these before calling it.
 */
#include "plotcore/PlotKindGrid.h"

#include "plotcore/PlotAxes.h"

#include <cmath>

namespace olvo::plot {

namespace {

// One sixth as the label rows have always been spaced (not 1/6 exactly).
constexpr double kSixth = 0.166666666666666;

// Lines on multiples of `step` from 0: upwards while they stay within
// `high`, then the ones left over go downwards, shown while within `low`.
// A range that does not hold 0 still gets its lines from 0, outside the plot.
template <typename Show, typename Hide>
void RunFromZero(int count, double step, double low, double high, Show show, Hide hide)
{
    // For count 21, step 0.005, low 0 and high 0.048, slots 0..9 show 0 to 0.045 and n is 10.
    // Slots 10..20 would need -0.005 and below, which is under low, so they are hidden.
    int i = 0;
    for (; i < count && i * step <= high; ++i)
        show(i, i * step);
    const int n = i;
    for (int j = n; j < count; ++j) {
        const double v = -(j - n + 1) * step;
        if (v >= low)
            show(j, v);
        else
            hide(j);
    }
}

struct GridBuilder {
    const KindGridRequest& r;
    KindGridDisplayList& out;

    double W() const { return r.width; }
    double H() const { return r.height; }

    QString Text(double v) const { return ShortNumberText(v, r.decimalSeparator); }

    // Horizontal lines run from the right edge to column 0; vertical ones run from the bottom row
    // H - 1 up to row 0.
    void Horizontal(double row) { out.lines.push_back({W(), row, 0.0, row}); }
    void Vertical(double column) { out.lines.push_back({column, H() - 1.0, column, 0.0}); }

    void ShowY(int i, const QString& text, double row)
    {
        GridLabel& l = out.yLabels[static_cast<size_t>(i)];
        // Every Y label starts at the left edge, and its top centres the text on the row, offset
        // by where the picture stands.
        l = {true, true, text, 0.0, r.picTop + row - r.yLabelHalfHeight};
    }
    void ShowX(int i, const QString& text, double column)
    {
        GridLabel& l = out.xLabels[static_cast<size_t>(i)];
        l = {true, true, text, r.picLeft + column - r.xLabelHalfWidth, r.picTop + H() + 3.0};
    }
    void HideY(int i) { out.yLabels[static_cast<size_t>(i)] = GridLabel{}; }
    void HideX(int i) { out.xLabels[static_cast<size_t>(i)] = GridLabel{}; }

    // Time, magnitude and phase: 13 lines at twelfths of the height, labels
    // at every second line, the highest value at the top.
    void FixedYGrid(const std::array<QString, 7>& textsBottomUp)
    {
        for (int i = 0; i <= 12; ++i)
            Horizontal(static_cast<double>(static_cast<float>(i / 12.0)) * (H() - 1.0));
        for (int i = 0; i <= 6; ++i) {
            GridLabel& l = out.yLabels[static_cast<size_t>(i)];
            l.visible = true;
            l.placed = true;
            // Slot 0 is the top label and takes the last text, so the highest value is at the top.
            l.text = textsBottomUp[static_cast<size_t>(6 - i)];
            l.left = 0.0;
            l.top = r.picTop + i * kSixth * H() - r.yLabelHalfHeight;
        }
    }

    void SteppedRow(int i, double v)
    {
        // The row counts from the row of value 0 and is rounded to single precision. The label
        // shows v less the offset, to one decimal.
        const double row = static_cast<float>(out.mapping.yZeroRow - v * out.mapping.yScale);
        Horizontal(row);
        ShowY(i, Text(RoundHalfEven(v - out.mapping.yLabelOffset, 1)), row);
    }

    // Lines hang from the top of the range in whole steps.
    void UnwrappedYGrid()
    {
        // For yMin -200 and yMax 400, the span of 600 gives step 60. Slots 0..10 show 400 down to
        // -200, and slots 11..15 fall under yMin.
        const double step = UnwrappedGridStep(r.yMax - r.yMin);
        for (int i = 0; i < kYLabelCount; ++i) {
            const double v = r.yMax - i * step;
            if (v < r.yMin)
                HideY(i);
            else
                SteppedRow(i, v);
        }
    }

    void GroupDelayYGrid()
    {
        // For a 35 ms span the step is 3: lines at 0, 3, 6 and up to yMax, then -3, -6 and down to
        // yMin.
        RunFromZero(kYLabelCount, GroupDelayGridStep(r.yMax - r.yMin), r.yMin, r.yMax,
                    [this](int i, double v) { SteppedRow(i, v); }, [this](int i) { HideY(i); });
    }

    void FrequencyXGrid()
    {
        // Scale mode 1 is linear hertz, where xScale becomes pixels per hertz; otherwise it is
        // pixels per decade.
        const bool linear = r.scaleMode == 1;
        out.mapping.xScale = out.span.PixelsPerUnit(linear, W());
        int label = 0;
        const auto& rows = FrequencyGridRows();
        for (size_t k = 0; k < rows.size(); ++k) {
            const FrequencyGridRow& row = rows[k];
            // On the linear scale the unlabelled rows from 30 to 90 Hz are skipped; 20 Hz and
            // every row from 100 Hz on are still drawn.
            if (linear && row.label == nullptr && row.hz < 100.0)
                continue;
            // Distance from the span's lower bound in the scale's unit, rounded half to even to a
            // whole column.
            const double d = linear ? row.hz - out.span.FreqMin() : row.log10Hz - out.span.LogFreqMin();
            double column = RoundHalfEven(d * out.mapping.xScale);
            if (k == rows.size() - 1)
                column -= 1.0;   // the 20 kHz line stays inside a span that ends there
            Vertical(column);
            if (row.label != nullptr) {
                // `label` counts only labelled rows, so the five labels fill X slots 0..4, the
                // slots the common steps show.
                ShowX(label, QString::fromLatin1(row.label), column);
                if (row.hz == 100.0)
                    out.xLabels[static_cast<size_t>(label)].visible = !linear;
                ++label;
            }
        }
    }

    void TimeXGrid()
    {
        const double spanMs = (r.xMax - r.xMin) * 1000.0;
        out.mapping.xScale = W() / spanMs;
        const double step = TimeGridStep(spanMs);
        auto line = [&](int i, double t) {
            const double column = static_cast<float>((t - r.xMin) * 1000.0 * out.mapping.xScale);
            Vertical(column);
            // The label shows milliseconds relative to axisReference, which is itself in ms, to
            // three decimals.
            ShowX(i, Text(RoundHalfEven((t - r.axisReference / 1000.0) * 1000.0, 3)), column);
        };
        RunFromZero(kXLabelCount, step, r.xMin, r.xMax, line, [this](int i) { HideX(i); });
    }
};

} // namespace

// Built once on first call. The rows are 20 Hz, 30 to 90, 100 to 900, 1000 to 9000, 10000 and
// 20000.
const std::array<FrequencyGridRow, 28>& FrequencyGridRows()
{
    static const std::array<FrequencyGridRow, 28> kRows = {{
        {20, 1.30102999566398, "20"},    {30, 1.47712125471966, nullptr}, {40, 1.60205999132796, nullptr},
        {50, 1.69897000433602, nullptr}, {60, 1.77815125038364, nullptr}, {70, 1.84509804001426, nullptr},
        {80, 1.90308998699194, nullptr}, {90, 1.95424250943932, nullptr}, {100, 2.0, "100"},
        {200, 2.30102999566398, nullptr}, {300, 2.47712125471966, nullptr}, {400, 2.60205999132796, nullptr},
        {500, 2.69897000433602, nullptr}, {600, 2.77815125038364, nullptr}, {700, 2.84509804001426, nullptr},
        {800, 2.90308998699194, nullptr}, {900, 2.95424250943932, nullptr}, {1000, 3.0, "1K"},
        {2000, 3.30102999566398, nullptr}, {3000, 3.47712125471966, nullptr}, {4000, 3.60205999132796, nullptr},
        {5000, 3.69897000433602, nullptr}, {6000, 3.77815125038364, nullptr}, {7000, 3.84509804001426, nullptr},
        {8000, 3.90308998699194, nullptr}, {9000, 3.95424250943932, nullptr}, {10000, 4.0, "10K"},
        {20000, 4.30102999566398, "20K"},
    }};
    return kRows;
}

double TimeGridStep(double spanMs)
{
    // A 50 ms span gives 0.005 s, ten 5 ms intervals; a span of exactly 20 ms still takes the 1 ms
    // step.
    if (spanMs <= 20.0) return 0.001;
    if (spanMs <= 100.0) return 0.005;
    if (spanMs <= 200.0) return 0.01;
    if (spanMs <= 500.0) return 0.025;
    if (spanMs <= 1000.0) return 0.05;
    if (spanMs <= 2000.0) return 0.1;
    if (spanMs <= 4000.0) return 0.2;
    return 0.4;
}

double UnwrappedGridStep(double span)
{
    // A 600 degree span gives 60, ten intervals; a span of exactly 360 still takes 45.
    if (span <= 360.0) return 45.0;
    if (span <= 720.0) return 60.0;
    if (span <= 2700.0) return 180.0;
    if (span <= 5400.0) return 360.0;
    if (span <= 10800.0) return 720.0;
    return 1440.0;
}

double GroupDelayGridStep(double span)
{
    const double step = std::floor(span * 0.1);
    return step == 0.0 ? 1.0 : step;
}

double MagnitudeValueToRow(double value, double yMin, double yMax, double height)
{
    if (!LinearAxis::Usable(yMin, yMax))
        return height * 0.5;
    return (1.0 - (value - yMin) / (yMax - yMin)) * height;
}

KindGridDisplayList BuildKindGrid(const KindGridRequest& r)
{
    KindGridDisplayList out;
    out.span = r.span;
    out.mapping.picWidth = static_cast<float>(r.width);
    out.mapping.picHeight = static_cast<float>(r.height);
    // The common steps: Y 0..6 and X 0..4 shown, the others hidden.
    for (int i = 0; i < kYLabelCount; ++i)
        out.yLabels[static_cast<size_t>(i)].visible = i <= 6;
    for (int i = 0; i < kXLabelCount; ++i)
        out.xLabels[static_cast<size_t>(i)].visible = i <= 4;

    GridBuilder g{r, out};
    const double H = r.height;
    KindAxisMapping& m = out.mapping;
    // The grid is drawn whole or not at all: a range without a usable span
    // stops it before the first line.
    switch (r.kind) {
    case kKindTime: {
        if (!LinearAxis::Usable(r.xMin, r.xMax))
            return out;
        std::array<QString, 7> texts;
        if (r.scaleMode == 1) {
            // H * 0.005 is H/200 pixels per unit of the -100..+100 scale, with 0 at mid-height.
            // The labels run -1 to +1 in thirds, so i = 1 gives -0.67.
            m.yScale = H * 0.005;
            m.yZeroRow = m.yScale * 100.0;
            for (int i = 0; i <= 6; ++i)
                texts[static_cast<size_t>(i)] = g.Text(RoundHalfEven(i / 3.0 - 1.0, 2));
        } else if (r.timeLevels == TimeLevelAxis::Db200) {
            // 0 dB sits on row 0 with H/200 pixels per dB. The labels are rounded whole: -200,
            // -167, -133, -100, -67, -33, 0.
            m.yScale = H * 0.005;
            m.yZeroRow = 0.0;
            for (int i = 0; i <= 6; ++i)
                texts[static_cast<size_t>(i)] = g.Text(RoundHalfEven(i / 3.0 * 100.0 - 200.0, 0));
        } else {
            // Not 1/120: -120 dB falls just above the bottom line.
            m.yScale = H * 0.0083;
            m.yZeroRow = 0.0;
            for (int i = 0; i <= 6; ++i)
                texts[static_cast<size_t>(i)] = g.Text(RoundHalfEven(i / 5.0 * 100.0 - 120.0, 0));
        }
        m.yLabelOffset = 0.0;
        g.FixedYGrid(texts);
        g.TimeXGrid();
        break;
    }
    case kKindMagnitude: {
        if (!LinearAxis::Usable(r.yMin, r.yMax))
            return out;
        out.span.Set(r.xMin, r.xMax);   // a span without width keeps the one in force
        // The PEQ gain scale depends on the height alone, H/600 per unit with its zero at
        // mid-height, whatever yMin and yMax are.
        m.peqGainScale = H / 600.0;
        m.peqZeroRow = H / 2.0;
        m.yScale = H / (r.yMax - r.yMin);
        m.yZeroRow = MagnitudeValueToRow(0.0, r.yMin, r.yMax, H);
        m.yLabelOffset = r.axisReference;
        const double span = r.yMax - r.yMin;
        const int decimals = span < 20.0 ? 2 : 1;
        std::array<QString, 7> texts;
        for (int i = 0; i <= 6; ++i) {
            // Each label value is a sixth-step point of the range, rounded to two decimals before
            // the reference is taken off.
            const double v = RoundHalfEven(r.yMin + span * i * kSixth, 2);
            texts[static_cast<size_t>(i)] = g.Text(RoundHalfEven(v - m.yLabelOffset, decimals));
        }
        g.FixedYGrid(texts);
        g.FrequencyXGrid();
        break;
    }
    case kKindPhase: {
        m.yScale = H / 360.0;
        m.yZeroRow = m.yScale * 180.0;
        m.yLabelOffset = 0.0;
        g.FixedYGrid({QStringLiteral("-180"), QStringLiteral("-120"), QStringLiteral("-60"), QStringLiteral("0"),
                      QStringLiteral("+60"), QStringLiteral("+120"), QStringLiteral("+180")});
        g.FrequencyXGrid();
        break;
    }
    case kKindUnwrappedPhase:
    case kKindGroupDelay: {
        if (!LinearAxis::Usable(r.yMin, r.yMax))
            return out;
        m.yScale = H / (r.yMax - r.yMin);
        // Putting 0 at yMax * yScale maps yMax to row 0 and yMin to row H.
        m.yZeroRow = r.yMax * m.yScale;
        m.yLabelOffset = RoundHalfEven(r.axisReference, 1);
        if (r.kind == kKindUnwrappedPhase)
            g.UnwrappedYGrid();
        else
            g.GroupDelayYGrid();
        g.FrequencyXGrid();
        break;
    }
    default:
        // Any other kind returns the list incomplete, with only the common label visibility set.
        return out;
    }
    out.complete = true;
    return out;
}

} // namespace olvo::plot
