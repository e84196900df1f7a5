#pragma once
// Whole curves of one section or one all-pass-pair crossover, for tests that
// compare or inspect them: the product fills curves it already holds.

#include "dsp/FilterSection.h"
#include "dsp/XoverResponse.h"

namespace olvo::test {

// Empty when the section has a pole on the unit circle at an axis point.
inline Curve MagnitudeCurve(const FilterSection& section)
{
    Curve out(kCurvePoints);
    if (!SectionMagnitudeDbInto(section, out))
        return {};
    return out;
}

inline Curve PhaseCurve(const FilterSection& section)
{
    Curve out(kCurvePoints);
    SectionPhaseInto(section, out);
    return out;
}

inline Curve XoverMagnitudeCurve(int kind, const FilterSection& first, const FilterSection& second)
{
    Curve out(kCurvePoints);
    XoverMagnitudeDbInto(kind, first, second, out.data());
    return out;
}

inline Curve XoverDesignMagnitudeCurve(int kind, const FilterSection& first, const FilterSection& second)
{
    Curve out(kCurvePoints);
    XoverDesignMagnitudeDbInto(kind, first, second, out.data());
    return out;
}

inline Curve XoverPhaseCurve(const FilterSection& first, const FilterSection& second)
{
    Curve out(kCurvePoints);
    XoverPhaseInto(first, second, out.data());
    return out;
}

} // namespace olvo::test
