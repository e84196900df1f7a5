#pragma once
// The delay of a channel: whole milliseconds plus a fine part in samples of
// the device's 48 kHz clock, shown and typed in milliseconds or in metres.
// The constants and the single-precision steps are the ones the device's
// users have always seen; keep them as they are.

#include <QString>

namespace olvo {

// Milliseconds of one fine step (a little less than 1/48).
constexpr double kDelayMsPerSample = 0.02083332;
constexpr int kDelayFineMax = 47;
constexpr int kInputDelayMaxMs = 600;
constexpr int kOutputDelayMaxMs = 200;
// Metres per millisecond shown (340 m/s).
constexpr double kDelayMetresPerMs = 0.34;

enum class DelayUnit { Milliseconds = 0, Metres = 1 };

struct DelayCode {
    int coarse = 0;  // whole milliseconds
    int fine = 0;    // samples
};

// The value shown for a delay: the total in single precision, times 1000 or
// 340, cut to a whole number and times 0.001 (a millisecond cut to 0.001 ms,
// metres cut to the millimetre).
double DelayDisplayValue(int coarse, int fine, DelayUnit unit);
// That value as a text with the user's decimal separator, without a unit.
QString DelayDisplayText(int coarse, int fine, DelayUnit unit);

// A typed delay in the current unit to the code of an input or an output:
// metres limited to 204.332 / 68.332 and turned into milliseconds, limited to
// 600.979 / 200.979, split into whole milliseconds and samples (halves to
// even), each limited to its range. A negative value counts as 0.
DelayCode DelayFromTyped(double value, bool input, DelayUnit unit);

} // namespace olvo
