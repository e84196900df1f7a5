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
