/*
 * Maps user values (dB, ms, ratios, Q) to device step codes by finding the nearest step of a
 * formula or step table, and maps PEQ Q codes back to Q values according to the filter type's
 * group.
 */
#include "device/Quantizers.h"

#include "device/StepTables.h"

#include <algorithm>

namespace olvo {

namespace {

// The nearest step among value(lo) .. value(hi), ascending: an exact hit gives
// its index, a tie the lower one, anything past the last step hi.
template <typename ValueOf>
int NearestStep(int lo, int hi, double v, ValueOf value)
{
    // Scans upward; at the first step above v it picks between that step and the last step below.
    // For QuantizeGain(0.04), step 180 is 0.0 and step 181 is 0.1; 0.06 is not less than 0.04, so
    // the result is 180.
    int below = lo;
    for (int i = lo; i <= hi; ++i) {
        const double vi = value(i);
        if (vi < v) {
            below = i;
        } else if (vi == v) {
            return i;
        } else {
            // A v below the first step returns lo, because v - value(lo) is then negative.
            return vi - v < v - value(below) ? i : below;
        }
    }
    return hi;
}

template <size_t N>
auto TableValue(const std::array<double, N>& table)
{
    // The table is captured by reference, so it must outlive the returned lambda.
    return [&table](int i) { return table[static_cast<size_t>(i)]; };
}

int16_t Code(int i) { return static_cast<int16_t>(i); }

} // namespace

// Type 0 is group 0, types 13 and 14 group 2, types 15 and 16 group 3, and every other type group
// 1. PeqQCodeToQ and QuantizePeqQ pick their Q scale by this group.
int PeqQGroup(int peqFilterType)
{
    switch (peqFilterType) {
    case 0:
        return 0;
    case 13:
    case 14:
        return 2;
    case 15:
    case 16:
        return 3;
    default:
        return 1;
    }
}

int16_t QuantizeGain(double dB)
{
    return Code(NearestStep(0, 300, dB, [](int i) { return i / 10.0 - 18.0; }));
}

int16_t QuantizeGateThreshold(double dB) { return Code(NearestStep(0, 6, dB, TableValue(kGateThresholdTable))); }

int16_t QuantizeGateTime(double ms) { return Code(NearestStep(0, 28, ms, GateTimeValue)); }

int16_t QuantizeDynThreshold(double dBu, int lastIndex, double start)
{
    return Code(NearestStep(0, lastIndex, dBu, [start](int i) { return i / 5.0 + start; }));
}

int16_t QuantizeCompRatio(double ratio)
{
    return Code(NearestStep(0, 30, ratio, [](int i) { return i + 2.0; }));
}

// Only table indices 9 to 47 are searched, and the result is shifted down, so index 9 becomes code
// 0 and index 47 code 38.
int16_t QuantizeCompAttack(double ms) { return Code(NearestStep(9, 47, ms, TableValue(kCompAttackTable)) - 9); }

int16_t QuantizeCompRelease(double value) { return Code(NearestStep(0, 50, value, TableValue(kCompReleaseTable))); }

int16_t QuantizeMakeupGain(double dB)
{
    return Code(NearestStep(0, 120, dB, [](int i) { return i / 10.0; }));
}

int16_t QuantizeLoudnessLevel(double value)
{
    return Code(NearestStep(0, 100, value, [](int i) { return i / 10.0; }));
}

int16_t QuantizeLimAttack(double ms) { return Code(NearestStep(9, 34, ms, TableValue(kLimAttackTable)) - 9); }

int16_t QuantizeLimRelease(double value) { return Code(NearestStep(0, 28, value, TableValue(kLimReleaseTable))); }

int16_t QuantizeGeneratorLevel(double dB)
{
    return Code(NearestStep(0, 40, dB, [](int i) { return i - 30.0; }));
}

int16_t QuantizePeqGain(double dB)
{
    return Code(NearestStep(0, 60, dB, [](int i) { return i / 2.0 - 15.0; }));
}

double PeqQCodeToQ(int code, int group)
{
    // Codes outside 0 to 100 are clamped first, so the table lookups stay in bounds. For example,
    // group 1 with code 18 gives 0.1 + 0.9 = 1.0.
    const int c = std::clamp(code, 0, 100);
    switch (group) {
    case 0:
        return kPeqBellQTable[static_cast<size_t>(c)];
    case 2:
        return c + 4.0;
    case 3:
        return kPeqAllPassQTable[static_cast<size_t>(c)];
    default:
        return 0.1 + 0.05 * c;
    }
}

int16_t QuantizePeqQ(double q, int group)
{
    // Searches codes 0 to 100 through PeqQCodeToQ, so the nearest-step scan relies on the group's
    // Q values rising with the code.
    return Code(NearestStep(0, 100, q, [group](int i) { return PeqQCodeToQ(i, group); }));
}

} // namespace olvo
