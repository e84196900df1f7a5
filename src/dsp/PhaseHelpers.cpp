/*
 * Wraps std::floor and folds a phase in degrees back by one turn, keeping the first point
 * unchanged.
 */
#include "dsp/PhaseHelpers.h"

#include <cmath>

namespace olvo {

double FloorDouble(double x) { return std::floor(x); }

double WrapPhaseDegrees(double value, int index)
{
    if (index == 0)
        return value;
    if (value > 180.0)
        return value - 360.0;
    if (value < -180.0)
        return value + 360.0;
    return value;
}

} // namespace olvo
