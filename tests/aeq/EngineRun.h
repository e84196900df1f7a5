/*
 * Test helpers that run a CorrectionEngine once and fold every ResultSet it reports into one.
 * RunIr turns an impulse response into a spectrum table, loads it into a new engine and calls
 * RunOnce. RunOnce hands each report to Merge, so a family present in a later report replaces an
 * earlier one. At reads a curve at the axis point nearest a frequency.
 */
#pragma once
// Runs the headless engine once and gathers every family it reports.

#include "aeq/CorrectionEngine.h"
#include "aeq/synth/SynthBench.h"

#include <vector>

namespace olvo::aeq::test {

inline void Merge(ResultSet& into, ResultSet&& r)
{
    // A family absent from this report keeps what earlier reports gave, but the window and both
    // correction settings are always taken from the latest report.
    if (r.ir.present) into.ir = std::move(r.ir);
    if (r.irC.present) into.irC = std::move(r.irC);
    if (r.irCs.present) into.irCs = std::move(r.irCs);
    if (r.target.present) into.target = std::move(r.target);
    if (r.postEq.present) into.postEq = std::move(r.postEq);
    if (r.targetPostEq.present) into.targetPostEq = std::move(r.targetPostEq);
    if (r.aeq.present) into.aeq = std::move(r.aeq);
    if (r.magnAmount.present) into.magnAmount = std::move(r.magnAmount);
    if (r.phaseAmount.present) into.phaseAmount = std::move(r.phaseAmount);
    into.window = r.window;
    into.magnCorr = r.magnCorr;
    into.phaseCorr = r.phaseCorr;
}

inline ResultSet RunOnce(CorrectionEngine& engine, const ParamSnapshot& p, int* reports = nullptr)
{
    ResultSet all;
    int count = 0;
    engine.Run(p, nullptr, [&](ResultSet&& r) {
        // Counts the engine's reports, returned through reports when the caller asks.
        ++count;
        Merge(all, std::move(r));
    });
    if (reports) {
        *reports = count;
    }
    return all;
}

inline ResultSet RunIr(const std::vector<double>& ir, const ParamSnapshot& p)
{
    CorrectionEngine engine;
    const synth::Table t = synth::TableOf(ir);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    return RunOnce(engine, p);
}

// Value of a curve at the point of its axis nearest to f.
inline double At(const std::vector<double>& axis, const std::vector<double>& curve, double f)
{
    size_t best = 0;
    // Strict less-than keeps the earliest of equally near points; for example, an axis of 20, 40,
    // 80 and f of 55 picks 40.
    for (size_t i = 1; i < axis.size(); ++i) {
        if (std::abs(axis[i] - f) < std::abs(axis[best] - f)) {
            best = i;
        }
    }
    return curve[best];
}

} // namespace olvo::aeq::test
