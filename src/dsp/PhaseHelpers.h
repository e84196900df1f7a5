#pragma once
// Small numeric helpers of the phase curves.

namespace olvo {

// The largest whole number not above x.
double FloorDouble(double x);

// Folds a phase in degrees back by one turn when it lies beyond -180..+180
// (strictly); the first point of a curve (index 0) is left as it is.
double WrapPhaseDegrees(double value, int index);

} // namespace olvo
