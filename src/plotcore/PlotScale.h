#pragma once
// Scale pieces of the wizard's plots: their own logarithms (with floors of
// their own, kept apart from Log10Plot of the main program's plots), the
// frequency span of the X mapping on both scales, a linear axis for time and
// linear frequency, and the short number form of axis and read-out texts.

#include <QChar>
#include <QString>

namespace olvo::plot {

// ln(x) x 0.434294481903252: -10 exactly at 0 (and for NaN), and the value
// for 1e-10 below 0. Never fails.
double PlotLog10(double x);
// ln(x) x 1.44269504088896: -33 exactly at 0 (and for NaN), and the value for
// 1e-10 below 0. Never fails.
double PlotLog2(double x);

// A linear axis takes only a usable span, finite and above zero, so that
// its mapping never divides by zero; a refused span keeps the one in force.
struct LinearAxis {
    static bool Usable(double min, double max);
};

// The frequency span of the frequency kinds' X axis, held as its lower bound
// and reciprocal width on the logarithmic and on the linear scale. A span
// with no width on either scale is refused and the span in force is kept.
class FrequencySpan {
public:
    FrequencySpan() { Set(10.0, 22000.0); }

    // False, and nothing changed, when fMax is not above fMin or either
    // scale would have no width.
    bool Set(double fMin, double fMax);

    double FreqMin() const { return freqMin_; }
    double FreqMax() const { return freqMax_; }
    double FreqSpanInv() const { return freqSpanInv_; }
    double LogFreqMin() const { return logFreqMin_; }
    double LogFreqSpanInv() const { return logFreqSpanInv_; }

    // Pixels per decade (logarithmic) or per hertz (linear) across `width`.
    double PixelsPerUnit(bool linear, double width) const
    {
        return width * (linear ? freqSpanInv_ : logFreqSpanInv_);
    }
    // The axis minimum in the unit of a curve's X values: decades (log10 Hz)
    // on the logarithmic scale, hertz on the linear one.
    double Origin(bool linear) const { return linear ? freqMin_ : logFreqMin_; }
    // Column of a frequency, not rounded.
    double ToX(double f, bool linear, double width) const;
    // Frequency at a column.
    double FromX(double x, bool linear, double width) const;

private:
    double freqMin_ = 10.0;
    double freqMax_ = 22000.0;
    double freqSpanInv_ = 0.0;
    double logFreqMin_ = 1.0;
    double logFreqSpanInv_ = 0.0;
};

// Column of a frequency in the X mode of a kind, as the markers place
// themselves: mode 0 logarithmic, 1 linear, rounded half to even through a
// single-precision distance. `xScale` receives the pixels per unit used (the
// drags read it back); any other mode gives 0 and leaves `xScale` alone.
double FrequencyToColumn(const FrequencySpan& span, int mode, double width, double f, double& xScale);

// A number in the plain short form of the plots: the given decimal
// separator, a minus sign for negatives, no plus sign, no grouping, no
// exponent, no trailing zeros, at most `significantDigits` significant
// digits. Zero (also -0) is "0".
QString ShortNumberText(double value, QChar decimalSeparator, int significantDigits = 15);

} // namespace olvo::plot
