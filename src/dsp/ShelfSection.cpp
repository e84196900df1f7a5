/*
 * Builds biquad coefficients, normalised by a0, for high and low shelving bands from type,
 * frequency, Q and gain in dB. Fixed-order types use a constant steepness ratio and warp the
 * frequency with an effective sample rate, while variable-Q types derive the ratio from Q and keep
 * kFilterRate. ShelfSampleRate gets that rate by two interpolations in turn. First it evaluates a
 * frequency polynomial for each gain node from the table, then a cubic in the gain magnitude
 * through those values and 48000 at 6 dB.
 */
#include "dsp/ShelfSection.h"

#include <array>
#include <cmath>

namespace olvo {

namespace {

// Groups of five Newton coefficients (frequency nodes 2, 7, 11, 16 kHz) at
// index 30*kind + 15*cut + 5*node + m; kind 0 HS1, 1 HS2, 2 LS1, 3 LS2; node
// 0/1/2 for 15/12/9 dB.
constexpr std::array<double, 120> kShelfCorrection = {
    // kind 0 (high shelf, first order): boost 15, 12, 9 dB, then cut
    117000, -1600, 108.333333333333, -41.6666666666667, 6.01851851851852,
    98000, -1200, -102.777777777778, 5.95238095238095, 0.607108940442274,
    76500, -800, -50, 3.17460317460317, 0.702075702075702,
    112000, -1000, -125, -5.15873015873016, 0.274725274725275,
    94000, -800, -91.6666666666667, -3.17460317460317, 0.134818884818885,
    73000, -400, -52.7777777777778, -2.77777777777778, 0.136514719848053,
    // kind 1 (high shelf, second order)
    67100, -420, -54.7222222222222, 3.45238095238095, -0.036290869624203,
    61600, -320, -38.0555555555556, 2.65873015873016, -0.00407000407000406,
    56000, -200, -26.3888888888889, 2.42063492063492, -0.0205196038529372,
    66200, -400, -34.7222222222222, -0.515873015873016, 0.0725817392484059,
    60700, -270, -25.5555555555556, -0.396825396825397, 0.51943426943427,
    55000, -150, -11.1111111111111, -0.873015873015873, 0.503154253154253,
    // kind 2 (low shelf, first order)
    20000, 1000, 41.6666666666667, -2.77777777777778, 0.0118708452041785,
    24000, 800, 50, -4.36507936507937, 0.189085605752272,
    30000, 600, 30.5555555555556, -2.3015873015873, -0.0122100122100122,
    21000, 900, 45.8333333333333, -2.57936507936508, 0.190781440781441,
    24500, 800, 29.1666666666667, -0.277777777777778, -0.00474833808167141,
    31500, 450, 33.3333333333333, -0.714285714285715, -0.420906254239588,
    // kind 3 (low shelf, second order)
    34500, 400, 27.7777777777778, -1.58730158730159, -0.0127187627187627,
    37500, 300, 22.2222222222222, -1.19047619047619, -0.0407000407000407,
    41250, 200, 15.2777777777778, -1.15079365079365, -0.0298466965133632,
    35000, 350, 26.3888888888889, -0.674603174603175, 0.011362094695428,
    38000, 250, 20.8333333333333, -0.198412698412698, -0.250135666802333,
    41850, 140, 13.6111111111111, -0.0396825396825397, -0.251831501831502,
};

// Steepness of the fixed-order shelves.
constexpr double kFirstOrderSteepness = 0.9 / 0.4;
// Types 1 and 4 take the first constant and types 2 and 5 this one, as the ratio r that
// ShelfSection multiplies by sqrt(A) to get beta.
constexpr double kSecondOrderSteepness = 1.578486 / 1.3081;

} // namespace

double ShelfSampleRate(int kind, double g, double f)
{
    // Gains within plus or minus 6 dB inclusive, and unknown kinds, return the plain rate before
    // any table index is formed.
    if ((g >= -6.0 && g <= 6.0) || kind < 0 || kind > 3)
        return kFilterRate;
    const int cut = g < -6.0 ? 1 : 0;
    // Gains below -6 dB use the cut half; for example kind 2 at -9 dB starts at 30*2 + 15 = 75.
    const size_t base = static_cast<size_t>(30 * kind + 15 * cut);
    double x = f / 1000.0;
    // Below 2 kHz the first node is used, so every d term is zero and p[j] is t[0]; above 16 kHz
    // the polynomial extrapolates.
    if (x <= 2.0)
        x = 2.0;
    const double d1 = x - 2.0;
    const double d2 = (x - 7.0) * d1;
    const double d3 = (x - 11.0) * d2;
    const double d4 = (x - 16.0) * d3;
    double p[3];
    for (size_t j = 0; j < 3; ++j) {
        const double* t = &kShelfCorrection[base + 5 * j];
        p[j] = t[0] + t[1] * d1 + t[2] * d2 + t[3] * d3 + t[4] * d4;
    }
    const double gm = std::fabs(g);
    // These are divided differences of a cubic in |g| through (6, 48000), (9, p[2]), (12, p[1])
    // and (15, p[0]). At |g| = 9 the result is 48000 + 3*e1 = p[2], and at 6 it is 48000, meeting
    // the flat range.
    const double e1 = (p[2] - 48000.0) * 0.333333333333;
    const double e2 = (p[1] - p[2]) * 0.333333333333;
    const double e3 = (p[0] - p[1]) * 0.333333333333;
    const double f1 = (e2 - e1) * 0.166666666666667;
    const double f2 = (e3 - e2) * 0.166666666666667;
    const double g1 = (f2 - f1) * 0.111111111111111;
    return 48000.0 + e1 * (gm - 6.0) + f1 * (gm - 6.0) * (gm - 9.0)
           + g1 * (gm - 6.0) * (gm - 9.0) * (gm - 12.0);
}

FilterSection ShelfSection(int type, double f, double q, double g)
{
    if (type < 1 || type > 6)
        return FilterSection::Zero();
    if (g == 0.0)
        return FilterSection::Unity();
    const bool variableQ = type == 3 || type == 6;
    double r;
    if (variableQ) {
        // Example: q = 0.5 gives steep 1.0 and r 2.0; q = 2 gives 1.62 and r 0.81.
        const double steep = q < 1.0 ? q + 0.5 : 0.06 * q + 1.5;
        r = steep / q;
    } else {
        r = (type == 1 || type == 4) ? kFirstOrderSteepness : kSecondOrderSteepness;
    }
    // Type 1 maps to kind 0, 2 to 1, 4 to 2 and 5 to 3; the entries for 0, 3 and 6 are never read,
    // since those types are rejected or variable-Q.
    static constexpr int kKindOfType[7] = {0, 0, 1, 0, 2, 3, 0};
    const double fsEff = variableQ ? kFilterRate : ShelfSampleRate(kKindOfType[type], g, f);

    // A = 10^(g/40); g = 12 dB gives about 1.995.
    const double a = std::sqrt(std::pow(10.0, g / 20.0));
    const double beta = std::sqrt(a) * r;
    // A higher warped rate lowers w0 for the same f.
    const double w0 = kFilterTwoPi * f / fsEff;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    double a0, b0, b1, b2, a1, a2;
    if (type <= 3) {
        a0 = (a + 1) - (a - 1) * cs + beta * sn;
        b0 = a * ((a + 1) + (a - 1) * cs + beta * sn) / a0;
        b1 = -2.0 * a * ((a - 1) + (a + 1) * cs) / a0;
        b2 = a * ((a + 1) + (a - 1) * cs - beta * sn) / a0;
        a1 = 2.0 * ((a - 1) - (a + 1) * cs) / a0;
        a2 = ((a + 1) - (a - 1) * cs - beta * sn) / a0;
    } else {
        a0 = (a + 1) + (a - 1) * cs + beta * sn;
        b0 = a * ((a + 1) - (a - 1) * cs + beta * sn) / a0;
        b1 = 2.0 * a * ((a - 1) - (a + 1) * cs) / a0;
        b2 = a * ((a + 1) - (a - 1) * cs - beta * sn) / a0;
        a1 = -2.0 * ((a - 1) + (a + 1) * cs) / a0;
        a2 = ((a + 1) + (a - 1) * cs - beta * sn) / a0;
    }
    // The denominator terms go in negated, ahead of the numerator's three.
    return {-a1, -a2, b0, b1, b2};
}

} // namespace olvo
