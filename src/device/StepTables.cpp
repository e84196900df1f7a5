#include "device/StepTables.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace olvo {

std::string LimiterVoltsText(int k)
{
    if (k < 0 || k >= kLimiterVoltsCount) {
        return {};
    }
    if (k == kLimiterVoltsCount - 1) {
        return "7.745";
    }
    const double volts = 0.7746 * std::pow(10.0, (-10.0 + 0.2 * k) / 20.0);
    // The small lift keeps a value that is a whole number of millivolts on
    // paper from dropping to the step below through rounding error.
    const auto millivolts = static_cast<long>(std::floor(volts * 1000.0 + 1e-9));
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%03ld", millivolts / 1000, millivolts % 1000);
    return text;
}

double GateTimeValue(int index)
{
    if (index < 0 || index >= static_cast<int>(kGateTimeTable.size())) {
        return 0;
    }
    const std::string_view text = kGateTimeTable[static_cast<size_t>(index)];
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace olvo
