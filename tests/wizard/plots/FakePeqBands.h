#pragma once
// Ten PEQ filters as plain values, standing in for the engine's band objects.

#include "wizard/plots/GridRowTables.h"

#include <array>

namespace olvo::test {

struct FakePeqBands : PeqBandList {
    std::array<double, 10> f{}, g{}, q{};
    std::array<bool, 10> on{};
    int Count() const override { return 10; }
    bool On(int b) const override { return on[static_cast<size_t>(b)]; }
    void SetOn(int b, bool v) override { on[static_cast<size_t>(b)] = v; }
    double Frequency(int b) const override { return f[static_cast<size_t>(b)]; }
    void SetFrequency(int b, double v) override { f[static_cast<size_t>(b)] = v; }
    double Gain(int b) const override { return g[static_cast<size_t>(b)]; }
    void SetGain(int b, double v) override { g[static_cast<size_t>(b)] = v; }
    double Q(int b) const override { return q[static_cast<size_t>(b)]; }
    void SetQ(int b, double v) override { q[static_cast<size_t>(b)] = v; }
};

} // namespace olvo::test

namespace olvo::test {

// Master row tables of a test's own, with the sizes the work state gives
// them, standing in for the work-state owner's behind a CorrectionRows view.
struct TestRowTables {
    aeq::GridRowTable TargetSegRows = aeq::GridRowTable::Empty(aeq::kTargetSegMaxItem);
    aeq::GridRowTable TargetPeqRows = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
    aeq::GridRowTable PostEqPeqRows = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
    aeq::GridRowTable SmoothMagnRows = aeq::GridRowTable::Empty(aeq::kSmoothRowsMaxItem);
    aeq::GridRowTable SmoothPhaseRows = aeq::GridRowTable::Empty(aeq::kSmoothRowsMaxItem);
    aeq::GridRowTable CorrMagnRows = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    aeq::GridRowTable AutoCorrMagnRows = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    aeq::GridRowTable CorrPhaseRows = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    aeq::GridRowTable AutoCorrPhaseRows = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);

    // `view` reads these tables.
    void PointAt(CorrectionRows& view) const
    {
        view.TargetSegRows = &TargetSegRows;
        view.TargetPeqRows = &TargetPeqRows;
        view.PostEqPeqRows = &PostEqPeqRows;
        view.SmoothMagnRows = &SmoothMagnRows;
        view.SmoothPhaseRows = &SmoothPhaseRows;
        view.CorrMagnRows = &CorrMagnRows;
        view.AutoCorrMagnRows = &AutoCorrMagnRows;
        view.CorrPhaseRows = &CorrPhaseRows;
        view.AutoCorrPhaseRows = &AutoCorrPhaseRows;
    }
};

} // namespace olvo::test
