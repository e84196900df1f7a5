#pragma once
// The fixed step tables that give the meaning of the table-based parameter
// codes. Every table is ascending, which the quantisers rely on.

#include <array>
#include <string>
#include <string_view>

namespace olvo {

constexpr std::array<double, 7> kGateThresholdTable = {-80, -70, -65, -60, -55, -50, -45};

// Held as the texts the gate times are shown with; compared as numbers.
constexpr std::array<std::string_view, 29> kGateTimeTable = {
    "1",   "2",   "3",   "4",   "5",   "6",   "7",   "8",   "9",   "10",
    "15",  "20",  "30",  "40",  "50",  "60",  "70",  "80",  "90",  "100",
    "200", "300", "400", "500", "600", "700", "800", "900", "1000"};

// Entries 0..8 are never a compressor attack code (codes run from 9).
constexpr std::array<double, 48> kCompAttackTable = {
    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   20,    30,    40,   50,   60,   70,
    80,   90,   100,  150,  200,  250,  300,  350,  400,  450,  500,   600,   700,  800,  900,  1000,
    1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000, 7500, 10000, 12500, 15000};

constexpr std::array<double, 51> kCompReleaseTable = {
    0.1, 0.3, 0.5, 1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  11,  12,  13,  14,
    15,  16,  17,  18, 19, 20, 22, 24, 26, 28, 30,  35,  40,  45,  50,  60,  70,
    80,  90,  100, 120, 140, 160, 180, 200, 250, 300, 400, 500, 600, 700, 800, 900, 1000};

// Only entries 9..34 are limiter attack codes.
constexpr std::array<double, 41> kLimAttackTable = {
    1,   2,   3,   4,   5,   6,    7,    8,    9,    10,   20,   30,   40,   50,
    60,  70,  80,  90,  100, 200,  300,  400,  500,  600,  700,  800,  900,  1000,
    1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000};

constexpr std::array<double, 29> kLimReleaseTable = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,
                                                     12,  14,  16,  18,  20,  30,  40,  50,  70,  100,
                                                     200, 300, 400, 500, 600, 700, 800, 900, 1000};

// Close to 0.4 * 2^(c/12), but held as listed.
constexpr std::array<double, 101> kPeqBellQTable = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89,
    0.94, 1,    1.06, 1.12, 1.19, 1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,
    2.2,  2.4,  2.5,  2.7,  2.8,  3,    3.2,  3.4,  3.6,  3.8,  4,    4.2,  4.5,  4.8,  5,
    5.3,  5.7,  6,    6.3,  6.7,  7.1,  7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,
    12.7, 13.5, 14,   15,   16,   17,   18,   19,   20,   21,   23,   24,   25,   27,   29,
    30,   32,   34,   36,   38,   40,   43,   45,   48,   51,   54,   57,   60,   64,   68,
    72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  128};

// Five low entries, then the bell table's entries 0..95.
constexpr std::array<double, 101> MakePeqAllPassQTable()
{
    std::array<double, 101> t{0.27, 0.3, 0.32, 0.35, 0.37};
    for (size_t c = 5; c < t.size(); ++c) {
        t[c] = kPeqBellQTable[c - 5];
    }
    return t;
}
constexpr std::array<double, 101> kPeqAllPassQTable = MakePeqAllPassQTable();

constexpr int kLimiterVoltsCount = 151;
// The limiter threshold (-10 + 0.2k) dBu in volts with three decimals, cut
// (not rounded) after the third: "0.244" for k = 0 .. "7.745" for k = 150.
// k outside 0..150 gives an empty text.
std::string LimiterVoltsText(int k);

// Value of a gate-time entry; 0 for an index outside the table.
double GateTimeValue(int index);

} // namespace olvo
