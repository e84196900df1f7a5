/*
 * Samples one analytic transfer function, Speaker, with FillFrequency into magnitude, wrapped
 * phase, unwrapped phase and group delay, and builds impulse responses with FillTime as decaying
 * sine pairs. MakeSyntheticResult builds the FFT and design axes first, because every curve is
 * filled on one of them, and then derives the AEQ, target and amount curves from the plain speaker
 * curve. It then scans the filled curves for the level, phase and group-delay extremes that
 * SyntheticResult carries next to them. MakeListenCurveSet only copies a subset of that result, so
 * it must be given a result that is already filled.
 */
#pragma once
// A made-up correction result for the wizard's plots: a loudspeaker's
// impulse response with a high-pass, a low-pass and a few resonances, its
// cut and smoothed forms, a target, the correction and the equalised curves,
// on the axes the engine gives (an FFT axis of `fftPoints` and a 1/48-octave
// design axis). Deterministic; no engine involved.

#include "plotcore/PlotScale.h"
#include "wizard/plots/ListenCurves.h"
#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/WizardPlotData.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace olvo::test {

// The curves plus the extremes that MakeSyntheticResult measures over 10 Hz .. 22 kHz.
struct SyntheticResult {
    EngineResultCurves curves;
    TraceLevelTables levels;
    // First and last sample times of the shared time axis, in seconds.
    double timeFirst = 0.0;
    double timeLast = 0.0;
    // Running extremes seeded at zero, so the reported unwrapped-phase range always contains 0
    // degrees.
    double unwrapMax = 0.0, unwrapMin = 0.0;
    // Seeded so that groupMax never ends below -30 and groupMin never above 30, whatever the
    // curves hold.
    double groupMax = -30.0, groupMin = 30.0;
};

namespace synthetic {

constexpr double kPi = 3.14159265358979323846;

// The loudspeaker: 2nd-order high-pass at 70 Hz, low-pass at 16 kHz, a
// resonance at 900 Hz (+4 dB), a dip at 3 kHz (-5 dB), a 1.2 ms delay.
inline std::complex<double> Speaker(double f, double ripple)
{
    using C = std::complex<double>;
    // The frequency is used directly as the imaginary argument, so a corner at fh sits at s = j·fh
    // and each section is evaluated in hertz.
    const C s(0.0, f);
    const double fh = 70.0, fl = 16000.0;
    // At f = fh the terms s² and fh² cancel, leaving |hp| = 0.7, about -3.1 dB; at DC hp is zero.
    const C hp = (s * s) / (s * s + s * fh / 0.7 + fh * fh);
    const C lp = (fl * fl) / (s * s + s * fl / 0.7 + fl * fl);
    auto peak = [&](double f0, double gainDb, double q) {
        // At f = f0 the s² + f0² terms cancel, so the ratio is a², and 20·log10(a²) = gainDb; for
        // example +4 dB gives a = 10^0.1.
        const double a = std::pow(10.0, gainDb / 40.0);
        return (s * s + s * f0 * a / q + f0 * f0) / (s * s + s * f0 / (a * q) + f0 * f0);
    };
    // A real ripple factor between 1 - 0.25·ripple and 1 + 0.25·ripple; with ripple 1 the
    // magnitude swings from 0.75 to 1.25.
    const C room = 1.0 + ripple * 0.25 * std::sin(f / 37.0) * std::cos(f / 911.0);
    return hp * lp * peak(900.0, 4.0, 2.0) * peak(3000.0, -5.0, 3.0) * room *
           std::exp(C(0.0, -2.0 * kPi * f * 0.0012));
}

inline double Db(std::complex<double> h)
{
    // The 1e-10 floor keeps the logarithm finite where the response is zero, so the result never
    // drops below -200 dB.
    return 20.0 * std::log10(std::max(std::abs(h), 1e-10));
}

inline double WrapDeg(double d)
{
    // std::remainder maps any angle into [-180, 180]; for example 270 becomes -90.
    return std::remainder(d, 360.0);
}

// Resizes all four vectors of out to f's length and overwrites every point. ripple feeds Speaker's
// room term, eqDb pulls the magnitude towards 0 dB, and gdScale scales the phase and group-delay
// curves.
inline void FillFrequency(ResultFrequencyCurves& out, const std::vector<double>& f, double ripple, double eqDb,
                          double gdScale)
{
    const size_t n = f.size();
    out.magnitude.resize(n);
    out.phase.resize(n);
    out.unwrappedPhase.resize(n);
    out.groupDelay.resize(n);
    // previous and unwrap carry the last wrapped phase and the running unwrapped phase from one
    // point to the next.
    double previous = 0.0;
    double unwrap = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The DC bin is evaluated at 1 Hz instead of 0.
        const std::complex<double> h = Speaker(std::max(f[i], 1.0), ripple);
        double db = Db(h);
        // The equalised forms lean towards the target by eqDb's fraction.
        db = db * (1.0 - eqDb);
        out.magnitude[i] = db;
        // Phase without the bulk delay, as the engine removes the reference.
        const double deg = std::arg(h * std::exp(std::complex<double>(0.0, 2.0 * kPi * f[i] * 0.0012))) * 180.0 / kPi;
        // The phase is scaled before it is wrapped, so gdScale changes where the ±180 jumps fall.
        out.phase[i] = WrapDeg(deg * gdScale);
        // The step is reduced to the nearest equivalent within ±180; for example 170 then -175
        // gives a raw step of -345, which becomes +15.
        double step = out.phase[i] - previous;
        step -= 360.0 * std::round(step / 360.0);
        unwrap = i == 0 ? out.phase[i] : unwrap + step;
        previous = out.phase[i];
        // An extra falling slope is added after unwrapping: at 2 kHz it subtracts 540·log10(2),
        // about 163 degrees, times gdScale.
        out.unwrappedPhase[i] = unwrap - 540.0 * std::log10(1.0 + f[i] / 2000.0) * gdScale;
        // A low-frequency term that is 6 at DC and 3 at 80 Hz, plus a bump in log-frequency with a
        // height of 1.5 at 900 Hz. The 1e-9 keeps the logarithm finite at the 0 Hz bin.
        out.groupDelay[i] = gdScale * (6.0 / (1.0 + std::pow(f[i] / 80.0, 2.0)) + 1.5 * std::exp(-std::pow(std::log(f[i] / 900.0 + 1e-9), 2.0) * 8.0));
    }
}

// Samples a decaying sine at f0 with time constant tau, plus a quarter-amplitude 170 Hz component
// that decays three times slower.
inline void FillTime(ResultTimeCurve& out, const std::vector<double>& t, double f0, double tau, double start,
                     double stop, double gain)
{
    out.axis = t;
    out.linear.resize(t.size());
    out.decibel.resize(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const double x = t[i];
        double v = 0.0;
        // Samples before 0 s are always silent, so a start below zero acts like 0. With start -1
        // and stop 1 the window covers the whole -5 ms .. 100 ms axis.
        if (x >= 0.0 && x >= start && x <= stop)
            v = gain * std::exp(-x / tau) * std::sin(2.0 * kPi * f0 * x + 0.6) +
                0.25 * gain * std::exp(-x / (3 * tau)) * std::sin(2.0 * kPi * 170.0 * x);
        out.linear[i] = v;
        out.decibel[i] = 20.0 * plot::PlotLog10(std::fabs(v));
        // Silent samples are held at -200 dB, so the decibel curve never reaches minus infinity.
        out.decibel[i] = std::max(out.decibel[i], -200.0);
    }
}

} // namespace synthetic

// `fftPoints` frequency points on the IR and cut axes; the time curves at
// 48 kHz from -5 ms to 100 ms.
inline SyntheticResult MakeSyntheticResult(int fftPoints = 2049)
{
    using namespace synthetic;
    SyntheticResult r;
    EngineResultCurves& c = r.curves;
    // The axis needs fftPoints ≥ 2, because the step divides by fftPoints - 1. With 2049 points
    // the step is 24000/2048 = 11.71875 Hz and the last point is exactly 24 kHz.
    const double nyquist = 24000.0;
    for (int i = 0; i < fftPoints; ++i) {
        const double f = nyquist * i / (fftPoints - 1);
        c.irAxis.linear.push_back(f);
        c.irAxis.log.push_back(plot::PlotLog10(f));
    }
    // The cut curves share the IR frequency axis.
    c.cutAxis = c.irAxis;
    // Each step multiplies by 2^(1/48) from 10 Hz up to 24 kHz, which gives about 539 points.
    for (double f = 10.0; f <= 24000.0; f *= std::pow(2.0, 1.0 / 48.0)) {
        c.resultAxis.linear.push_back(f);
        c.resultAxis.log.push_back(std::log10(f));
    }
    const std::vector<double>& fFft = c.irAxis.linear;
    const std::vector<double>& fRes = c.resultAxis.linear;
    // The first three curves lie on the FFT axis, with less ripple at each step; the equalised
    // ones lie on the design axis. For example, eqDb 0.85 keeps 15 % of the speaker's dB value.
    FillFrequency(c.ir, fFft, 1.0, 0.0, 1.0);
    FillFrequency(c.irC, fFft, 0.5, 0.0, 1.0);
    FillFrequency(c.irCS, fFft, 0.1, 0.0, 0.95);
    FillFrequency(c.irCEqualized, fRes, 0.2, 0.85, 0.6);
    FillFrequency(c.irCSEqualized, fRes, 0.0, 0.92, 0.5);
    ResultFrequencyCurves speaker;
    FillFrequency(speaker, fRes, 0.0, 0.0, 1.0);
    // aeq starts as a copy of the speaker curves only so that its vectors have the design axis's
    // size; the loop below then overwrites every point.
    c.aeq = speaker;
    c.target.resize(fRes.size());
    c.postEq.resize(fRes.size());
    c.targetPostEq.resize(fRes.size());
    c.amountMagnitude.resize(fRes.size());
    c.amountPhase.resize(fRes.size());
    for (size_t i = 0; i < fRes.size(); ++i) {
        const double f = fRes[i];
        // The distance from 1 kHz in octaves: 2 kHz gives 1, 250 Hz gives -2.
        const double octaves = std::log2(f / 1000.0);
        // The target falls 1 dB per octave through 0 dB at 1 kHz; 250 Hz gives +2 dB.
        c.target[i] = -1.0 * octaves;
        // A 3 dB bump at 120 Hz that falls to 3/e, about 1.1 dB, one octave away.
        c.postEq[i] = 3.0 * std::exp(-std::pow(std::log2(f / 120.0), 2.0));
        c.targetPostEq[i] = c.target[i] + c.postEq[i];
        // The correction is target minus speaker, limited to ±12 dB.
        c.aeq.magnitude[i] = std::clamp(c.target[i] - speaker.magnitude[i], -12.0, 12.0);
        c.aeq.phase[i] = -speaker.phase[i] * 0.8;
        c.aeq.unwrappedPhase[i] = -speaker.unwrappedPhase[i] * 0.8;
        c.aeq.groupDelay[i] = 2.0 - speaker.groupDelay[i] * 0.5;
        const double inMagn = f >= 300.0 && f <= 8000.0 ? 1.0 : 0.0;
        // Zero outside 300 Hz .. 8 kHz; inside, it varies between 0.2 and 0.9.
        c.amountMagnitude[i] = inMagn * (0.55 + 0.35 * std::sin(octaves * 2.1));
        // Zero outside 200 Hz .. 2 kHz; inside, it varies between 0.1 and 0.7.
        c.amountPhase[i] = (f >= 200.0 && f <= 2000.0 ? 1.0 : 0.0) * (0.4 + 0.3 * std::cos(octaves * 3.0));
    }
    std::vector<double> t;
    // 5041 samples at 48 kHz, from -240/48000 = -5 ms to 4800/48000 = 100 ms.
    for (int i = -240; i <= 4800; ++i)
        t.push_back(i / 48000.0);
    FillTime(c.irTime, t, 900.0, 0.004, -1.0, 1.0, 0.9);
    // The cut responses are limited to the window's span, -2 ms .. 30 ms; because FillTime
    // silences negative times, they actually begin at 0.
    FillTime(c.irCTime, t, 900.0, 0.004, -0.002, 0.030, 0.9);
    FillTime(c.aeqTime, t, 1800.0, 0.0015, -1.0, 1.0, 0.6);
    FillTime(c.irCEqualizedTime, t, 1300.0, 0.0018, -0.002, 0.030, 0.8);
    c.irCWindowAxis = t;
    c.irCWindow.resize(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const double x = t[i];
        double w = 0.0;
        // A raised-cosine fade-in from -2 ms to 0, flat up to 20 ms, then a raised-cosine fade-out
        // to 30 ms; both -1 ms and 25 ms give 0.5.
        if (x >= -0.002 && x <= 0.030)
            w = x < 0.0 ? 0.5 - 0.5 * std::cos(kPi * (x + 0.002) / 0.002) : x > 0.020 ? 0.5 + 0.5 * std::cos(kPi * (x - 0.020) / 0.010) : 1.0;
        c.irCWindow[i] = w;
    }
    r.timeFirst = t.front();
    r.timeLast = t.back();

    // The extremes the window keeps for the fits, over 10 Hz .. 22 kHz.
    const std::vector<std::pair<const std::vector<double>*, const std::vector<double>*>> magnitudes = {
        {&c.ir.magnitude, &fFft},          {&c.irC.magnitude, &fFft},         {&c.irCS.magnitude, &fFft},
        {&c.irCS.magnitude, &fFft},        {&c.target, &fRes},                {&c.aeq.magnitude, &fRes},
        {&c.irCEqualized.magnitude, &fRes}, {&c.postEq, &fRes},               {&c.targetPostEq, &fRes},
        {&c.irCSEqualized.magnitude, &fRes}};
    // Slot k of the level tables takes entry k of the list above, so the list must stay in trace
    // order.
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const auto& [values, axis] = magnitudes[k];
        for (size_t i = 0; i < values->size(); ++i) {
            // Only points inside 10 Hz .. 22 kHz count, so the DC bin and the top of the axis are
            // left out; the axis must be at least as long as the values.
            if ((*axis)[i] < 10.0 || (*axis)[i] > 22000.0)
                continue;
            r.levels.TraceMaxLevels[k] = std::max(r.levels.TraceMaxLevels[k], (*values)[i]);
            r.levels.TraceMinLevels[k] = std::min(r.levels.TraceMinLevels[k], (*values)[i]);
        }
    }
    for (const ResultFrequencyCurves* fc : {&c.ir, &c.irC, &c.irCS, &c.aeq, &c.irCEqualized, &c.irCSEqualized}) {
        // The axis is chosen by length: a curve whose length matches the FFT axis is read on it,
        // and any other curve is read on the design axis.
        const std::vector<double>& axis = fc->unwrappedPhase.size() == fFft.size() ? fFft : fRes;
        for (size_t i = 0; i < axis.size(); ++i) {
            if (axis[i] < 10.0 || axis[i] > 22000.0)
                continue;
            r.unwrapMax = std::max(r.unwrapMax, fc->unwrappedPhase[i]);
            r.unwrapMin = std::min(r.unwrapMin, fc->unwrappedPhase[i]);
            r.groupMax = std::max(r.groupMax, fc->groupDelay[i]);
            r.groupMin = std::min(r.groupMin, fc->groupDelay[i]);
        }
    }
    return r;
}

// The same result as a stored item of the listen page: its IR-C, AEQ and
// equalised impulse responses, the cut axis as the measurement axis and the
// design axis as the correction axis.
inline ListenCurveSet MakeListenCurveSet(const SyntheticResult& r)
{
    // Only the cut and equalised curves are carried over; the raw IR, the IR-S form and the cut
    // window are not part of the set.
    const EngineResultCurves& c = r.curves;
    ListenCurveSet s;
    s.irCTime = c.irCTime;
    s.aeqTime = c.aeqTime;
    s.irCEqualizedTime = c.irCEqualizedTime;
    s.measurementAxis = c.cutAxis;
    s.correctionAxis = c.resultAxis;
    s.irC = c.irC;
    s.irCS = c.irCS;
    s.aeq = c.aeq;
    s.irCEqualized = c.irCEqualized;
    s.irCSEqualized = c.irCSEqualized;
    s.target = c.target;
    s.postEq = c.postEq;
    s.targetPostEq = c.targetPostEq;
    return s;
}

} // namespace olvo::test
