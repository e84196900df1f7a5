/*
 * Converts a channel delay between the device's code (whole milliseconds plus fine samples) and
 * the value shown or typed in milliseconds or metres. The display path works in single precision,
 * and the typed path clamps before it splits.
 */
#include "channel/DelayCode.h"

#include "common/NumericText.h"

#include <algorithm>
#include <cmath>

namespace olvo {

double DelayDisplayValue(int coarse, int fine, DelayUnit unit)
{
    const auto total = static_cast<float>(coarse + fine * kDelayMsPerSample);
    const float factor = unit == DelayUnit::Metres ? 340.0f : 1000.0f;
    const float scaled = factor * total;
    return std::floor(scaled) * 0.001;
}

QString DelayDisplayText(int coarse, int fine, DelayUnit unit)
{
    return FormatNumber(DelayDisplayValue(coarse, fine, unit));
}

DelayCode DelayFromTyped(double value, bool input, DelayUnit unit)
{
    value = std::max(value, 0.0);
    if (unit == DelayUnit::Metres) {
        value = std::min(value, input ? 204.332 : 68.332) / kDelayMetresPerMs;
    }
    value = std::min(value, input ? 600.979 : 200.979);
    const double ms = std::floor(value);
    // The leftover below one millisecond becomes a sample count; for example, 1.5 ms typed for an
    // input gives ms 1 and 0.5 / 0.02083332 ≈ 24.00002, which rounds to fine 24.
    const double fine = RoundHalfEven((value - ms) / kDelayMsPerSample);
    return DelayCode{std::clamp(static_cast<int>(ms), 0, input ? kInputDelayMaxMs : kOutputDelayMaxMs),
                     std::clamp(static_cast<int>(fine), 0, kDelayFineMax)};
}

} // namespace olvo
