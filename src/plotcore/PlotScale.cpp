/*
 * Provides logarithms with fixed factors and floors, a usability test for linear spans, the
 * frequency span's mapping between frequency and column on both scales, and the short number text
 * of labels. FrequencySpan::Set checks a span through LinearAxis::Usable and PlotLog10 before it
 * writes any member, so the mapping methods read the last accepted span.
 */
#include "plotcore/PlotScale.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace olvo::plot {

namespace {

// The plots' own factors, not the exact reciprocals of ln 10 and ln 2: their
// results differ from a library logarithm in the last digits, and the axis
// positions were laid out with them.
constexpr double kLog10Factor = 0.434294481903252;
constexpr double kLog2Factor = 1.44269504088896;

double FactorLog(double x, double factor, double atZero)
{
    // Zero and NaN give the caller's floor; any negative x is taken as 1e-10.
    if (x == 0.0 || std::isnan(x))
        return atZero;
    if (x < 0.0)
        return std::log(1e-10) * factor;
    return std::log(x) * factor;
}

} // namespace

double PlotLog10(double x)
{
    return FactorLog(x, kLog10Factor, -10.0);
}

double PlotLog2(double x)
{
    return FactorLog(x, kLog2Factor, -33.0);
}

bool LinearAxis::Usable(double min, double max)
{
    const double span = max - min;
    // The span check also refuses finite bounds whose difference overflows, such as -1e308 and
    // 1e308.
    return std::isfinite(min) && std::isfinite(max) && std::isfinite(span) && span > 0.0;
}

bool FrequencySpan::Set(double fMin, double fMax)
{
    // Through PlotLog10 an fMin of 0 counts as -10 decades, so a span starting at 0 Hz is
    // accepted.
    const double logSpan = PlotLog10(fMax) - PlotLog10(fMin);
    if (!LinearAxis::Usable(fMin, fMax) || !(logSpan > 0.0) || !std::isfinite(logSpan))
        return false;
    logFreqSpanInv_ = 1.0 / logSpan;
    logFreqMin_ = PlotLog10(fMin);
    freqSpanInv_ = 1.0 / (fMax - fMin);
    freqMin_ = fMin;
    freqMax_ = fMax;
    return true;
}

double FrequencySpan::ToX(double f, bool linear, double width) const
{
    if (linear)
        return (f - freqMin_) * width * freqSpanInv_;
    return (PlotLog10(f) - logFreqMin_) * width * logFreqSpanInv_;
}

double FrequencySpan::FromX(double x, bool linear, double width) const
{
    // A zero width returns the lower bound instead of dividing by zero.
    if (width == 0.0)
        return freqMin_;
    if (linear)
        return freqMin_ + x / (width * freqSpanInv_);
    return std::pow(10.0, logFreqMin_ + x / (width * logFreqSpanInv_));
}

double FrequencyToColumn(const FrequencySpan& span, int mode, double width, double f, double& xScale)
{
    float d = 0.0F;
    if (mode == 0) {
        xScale = width * span.LogFreqSpanInv();
        d = static_cast<float>(PlotLog10(f) - span.LogFreqMin());
    } else if (mode == 1) {
        xScale = width * span.FreqSpanInv();
        d = static_cast<float>(f - span.FreqMin());
    } else {
        return 0.0;
    }
    // The distance goes through single precision, then nearbyint rounds half to even under the
    // default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(d) * xScale));
}

QString ShortNumberText(double value, QChar decimalSeparator, int significantDigits)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");
    // First the decimal of at most `significantDigits` digits nearest to the
    // value, then its shortest fixed form (no exponent, no trailing zeros).
    char digits[64];
    // With 15 digits, 0.1 + 0.2 prints as 0.3, so strtod returns 0.3 and the fixed form is "0.3".
    std::snprintf(digits, sizeof digits, "%.*g", significantDigits, value);
    const double nearest = std::strtod(digits, nullptr);
    if (nearest == 0.0)
        return QStringLiteral("0");
    // The buffer holds the fixed form of the largest double, which runs past 300 digits.
    char fixed[400];
    const auto result = std::to_chars(fixed, fixed + sizeof fixed, nearest, std::chars_format::fixed);
    QString text = QString::fromLatin1(fixed, static_cast<qsizetype>(result.ptr - fixed));
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

} // namespace olvo::plot
