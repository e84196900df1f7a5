/*
 * Carries out the plot navigation rules as stateless functions keyed by a kind number. Per-kind
 * tables cover typed limits and zoom spans, and row scales map Y values to picture rows. Limit
 * texts, read-outs and captions are formatted through ShortNumberText with the caller's decimal
 * separator. ReadoutCaption uses KindRowScale and ValueAtRow for the Y kinds and PixelsPerMs for
 * the time kind. Values are rounded half-to-even at fixed decimals before they are shown, and no
 * function keeps state between calls.
 */
#include "plotcore/ViewRules.h"

#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"

#include <cmath>

namespace olvo::plot {

namespace {

QString Num(double v, QChar sep)
{
    return ShortNumberText(v, sep);
}

// Read-out values are held in single precision.
QString SingleNum(double v, QChar sep)
{
    // The float cast makes the text show what a single-precision value holds rather than the
    // double's extra digits.
    return ShortNumberText(static_cast<float>(v), sep, 7);
}

} // namespace

std::optional<TypedLimitRule> TypedLimitRuleFor(int kind)
{
    switch (kind) {
    // Each box's inner bound stops one gap short of the other box's outer bound: 1998 = 2000 - 2
    // and -1998 = -2000 + 2. A gap-moved limit therefore always has room.
    case kKindTime: return TypedLimitRule{2.0, -2000.0, 1998.0, -1998.0, 2000.0, 2};
    case kKindMagnitude: return TypedLimitRule{1.0, -500.0, 499.0, -499.0, 500.0, 2};
    case kKindUnwrappedPhase: return TypedLimitRule{30.0, -10000.0, 10000.0, -10000.0, 10000.0, 2};
    case kKindGroupDelay: return TypedLimitRule{12.0, -5000.0, 5000.0, -5000.0, 5000.0, 1};
    default: return std::nullopt;
    }
}

std::optional<TypedLimit> ApplyTypedLimit(int kind, int box, double lower, double upper)
{
    const std::optional<TypedLimitRule> rule = TypedLimitRuleFor(kind);
    // A box number other than 0 or 1 gives nullopt, just as an unknown kind does.
    if (!rule || (box != 0 && box != 1))
        return std::nullopt;
    double typed = box == 0 ? lower : upper;
    // Touching or crossed limits put the typed box one gap past the other box. For the time kind,
    // upper box, with lower 500 and upper 400, this gives 502.
    if (!(lower < upper))
        typed = box == 1 ? lower + rule->gap : upper - rule->gap;
    const double min = box == 0 ? rule->lowerMin : rule->upperMin;
    const double max = box == 0 ? rule->lowerMax : rule->upperMax;
    // Clamping comes after the gap step, so a gap-moved value still keeps to the box's bounds.
    // With lower 1999 and upper 1000 in the time kind's upper box, 2001 is clamped to 2000.
    if (typed < min)
        typed = min;
    if (typed > max)
        typed = max;
    typed = RoundHalfEven(typed, rule->digits);
    // The time kind stores whole hundredths of a second.
    const double stored = kind == kKindTime ? RoundHalfEven(typed * 0.001, 2) : typed;
    return TypedLimit{typed, stored};
}

std::optional<std::pair<double, double>> ScaleViewRange(int kind, double low, double high, double factor,
                                                        double timeMaxSpan)
{
    // Multiplying both ends scales about 0, so a view away from 0 also shifts: 2..4 with factor 2
    // becomes 4..8.
    const double newLow = low * factor;
    const double newHigh = high * factor;
    double span = std::fabs(newHigh - newLow);
    double minSpan = 0.0, maxSpan = 0.0;
    switch (kind) {
    case kKindTime:
        // The time kind uses the signed span, so a factor that swaps the ends fails the minimum.
        // The Y kinds take the absolute span.
        span = newHigh - newLow;
        minSpan = 0.0001;
        maxSpan = timeMaxSpan;
        break;
    case kKindMagnitude: minSpan = 0.1; maxSpan = 1000.0; break;
    case kKindUnwrappedPhase: minSpan = 180.0; maxSpan = 20000.0; break;
    case kKindGroupDelay: minSpan = 1.0; maxSpan = 5000.0; break;
    default: return std::nullopt;
    }
    // Written as a negation so that a NaN span is rejected as well. Example: magnitude 0..0.05 has
    // span 0.05, below 0.1, so the result is nullopt.
    if (!(span >= minSpan && span <= maxSpan))
        return std::nullopt;
    return std::make_pair(newLow, newHigh);
}

std::optional<std::pair<QString, QString>> AxisLimitTexts(int kind, double low, double high, double reference,
                                                          QChar sep)
{
    // Each end is rounded to the kind's decimals, shifted by the reference, then rounded again, so
    // digits left over from the subtraction stay out of the text.
    auto pair = [&](double a, double b, int digits) {
        return std::make_pair(Num(RoundHalfEven(RoundHalfEven(a, digits) - reference, digits), sep),
                              Num(RoundHalfEven(RoundHalfEven(b, digits) - reference, digits), sep));
    };
    switch (kind) {
    // Time ends arrive in seconds and are shown in ms: 0.25 s with reference 10 gives "240".
    case kKindTime: return pair(low * 1000.0, high * 1000.0, 2);
    case kKindMagnitude: return pair(low, high, 2);
    // The phase texts ignore low, high and the reference.
    case kKindPhase: return std::make_pair(QStringLiteral("-180"), QStringLiteral("180"));
    case kKindUnwrappedPhase:
    case kKindGroupDelay: return pair(low, high, 1);
    default: return std::nullopt;
    }
}

std::optional<RowScale> KindRowScale(int kind, int scaleMode, double yMin, double yMax, double height,
                                     TimeLevelAxis timeLevels)
{
    switch (kind) {
    case kKindTime:
        // Linear mode puts amplitude 0 at mid-height. In dB mode row 0 is 0 dB, and 0.005 x 200
        // dB, or about 0.0083 x 120 dB, spans the whole height.
        if (scaleMode == 1)
            return RowScale{height * 0.005, height * 0.5};
        return RowScale{height * (timeLevels == TimeLevelAxis::Db200 ? 0.005 : 0.0083), 0.0};
    // 360 degrees over the height with 0 at mid-height, so +180 sits at row 0.
    case kKindPhase: return RowScale{height / 360.0, height / 2.0};
    case kKindMagnitude:
        if (!LinearAxis::Usable(yMin, yMax))
            return std::nullopt;
        return RowScale{height / (yMax - yMin), MagnitudeValueToRow(0.0, yMin, yMax, height)};
    case kKindUnwrappedPhase:
    case kKindGroupDelay: {
        if (!LinearAxis::Usable(yMin, yMax))
            return std::nullopt;
        const double scale = height / (yMax - yMin);
        // With zero row at yMax x scale, yMax maps to row 0 and yMin to row height. Example:
        // -10..10 at height 200 gives scale 10 and zero row 100.
        return RowScale{scale, yMax * scale};
    }
    default: return std::nullopt;
    }
}

double ValueAtRow(double y, const RowScale& s, double reference)
{
    // This equals (yZeroRow - y) / yScale - reference. Example: zero row 100, scale 10, row 50,
    // reference 2 gives 5 - 2 = 3.
    return (s.yZeroRow - y - reference * s.yScale) / s.yScale;
}

double PixelsPerMs(double width, double xMinSeconds, double xMaxSeconds)
{
    // Example: 500 px showing 0..0.25 s gives 2 px per ms.
    return width / ((xMaxSeconds - xMinSeconds) * 1000.0);
}

double TimeAtColumn(double x, double xMinSeconds, double pixelsPerMs)
{
    // This inverts PixelsPerMs: column 100 with xMin 0 at 2 px per ms gives 0.05 s.
    return xMinSeconds + x / (1000.0 * pixelsPerMs);
}

std::optional<QString> ReadoutCaption(const ReadoutRequest& r)
{
    const QChar sep = r.decimalSeparator;
    // A zero or negative picture size gives nullopt before any division by width or height.
    if (r.width <= 0.0 || r.height <= 0.0)
        return std::nullopt;
    if (r.kind == kKindTime) {
        if (!LinearAxis::Usable(r.xMin, r.xMax))
            return std::nullopt;
        const double p = PixelsPerMs(r.width, r.xMin, r.xMax);
        // Example: xMin 0.1 s, reference 50, column 100 at 2 px per ms gives 100 - 50 + 50 = 100
        // ms.
        const double t = RoundHalfEven(r.xMin * 1000.0 - r.reference + r.x / p, 3);
        if (r.scaleMode == 1) {
            // The top row reads 1, mid-height 0 and the bottom row -1.
            const double a = RoundHalfEven(1.0 - 2.0 * r.y / r.height, 2);
            return QStringLiteral("y:") + SingleNum(a, sep) + QStringLiteral("; x:") + Num(t, sep) +
                   QStringLiteral("ms");
        }
        const double perDb = r.timeLevels == TimeLevelAxis::Db200 ? 0.005 : 0.0083;
        // Example: Db200 at height 400 gives 2 px per dB, so row 100 reads -50 dB.
        const double d = RoundHalfEven(-r.y / (perDb * r.height), 2);
        return QStringLiteral("y:") + SingleNum(d, sep) + QStringLiteral("dB; x:") + Num(t, sep) +
               QStringLiteral("ms");
    }
    // Only kind numbers from magnitude to group delay go on; any other gives nullopt.
    if (r.kind < kKindMagnitude || r.kind > kKindGroupDelay)
        return std::nullopt;
    double v = 0.0;
    if (r.kind == kKindPhase) {
        // Phase is read from the row alone, without a reference: row 0 is 180 and mid-height is 0.
        v = RoundHalfEven(180.0 - r.y * 360.0 / r.height, 1);
    } else {
        // An unusable magnitude, unwrapped-phase or group-delay range makes KindRowScale return
        // nullopt, and that passes straight out as the read-out.
        const std::optional<RowScale> s = KindRowScale(r.kind, r.scaleMode, r.yMin, r.yMax, r.height);
        if (!s)
            return std::nullopt;
        v = RoundHalfEven(ValueAtRow(r.y, *s, r.reference), r.kind == kKindMagnitude ? 2 : 1);
    }
    const bool linear = r.scaleMode == 1;
    const double f = RoundHalfEven(r.span.FromX(r.x, linear, r.width));
    // The unwrapped phase and phase kinds both fall through to the degree mark.
    const QString unit = r.kind == kKindMagnitude ? QStringLiteral("dB")
                         : r.kind == kKindGroupDelay ? QStringLiteral("ms")
                                                     : QStringLiteral("'");
    return QStringLiteral("y:") + SingleNum(v, sep) + unit + QStringLiteral("; x:") + Num(f, sep) +
           QStringLiteral("Hz");
}

QString ValueUnit(int kind)
{
    switch (kind) {
    case kKindMagnitude: return QStringLiteral("dB");
    case kKindUnwrappedPhase: return QStringLiteral("Deg");
    case kKindGroupDelay: return QStringLiteral("ms");
    default: return QString();
    }
}

QString TimeZoomCaption(double t0, double t1, QChar sep)
{
    return QStringLiteral("x0=") + Num(RoundHalfEven(t0, 5), sep) + QStringLiteral("s; x1=") +
           Num(RoundHalfEven(t1, 5), sep) + QStringLiteral("s");
}

QString ValueZoomCaption(int kind, double top, double bottom, QChar sep)
{
    const QString unit = ValueUnit(kind);
    return QStringLiteral("y0=") + Num(RoundHalfEven(top, 1), sep) + unit + QStringLiteral("; y1=") +
           Num(RoundHalfEven(bottom, 1), sep) + unit;
}

// The pointer's share of the width times the visible span in ms. Example: 50 px of 500 over 0..1 s
// gives 100 ms.
double TimePanStepMs(double dx, double width, double xMinSeconds, double xMaxSeconds)
{
    return RoundHalfEven(dx / width * (xMaxSeconds - xMinSeconds) * 1000.0, 2);
}

double ValuePanStep(int kind, double dy, double yScale)
{
    // Values grow upward, so the sign flip turns an upward drag (negative dy) into a positive
    // step: dy -20 at scale 10 gives 2.
    return RoundHalfEven(-dy / yScale, kind == kKindMagnitude ? 2 : 1);
}

} // namespace olvo::plot
