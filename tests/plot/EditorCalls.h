#pragma once
// The editor's side of the plot, as the plot's own tests see it: each call the
// plot makes is recorded, nothing is stored (the editor's handlers are tested
// with the editor and through the program).

#include "editor/EditorParts.h"

#include <vector>

namespace olvo::test {

class EditorCalls final : public PlotEditorLink {
public:
    struct Band {
        int slot, index, frequency, gainCode;
        bool operator==(const Band&) const = default;
    };
    struct Q {
        int slot, index, qCode;
        bool operator==(const Q&) const = default;
    };
    struct Trace {
        int slot, trace;
        bool operator==(const Trace&) const = default;
    };

    void ReceivePeqFromPlot(int slot, int index, int frequency, int gainCode) override
    {
        bands.push_back({slot, index, frequency, gainCode});
    }
    void ReceivePeqFromPlotQ(int slot, int index, int qCode) override { qs.push_back({slot, index, qCode}); }
    void PlotClickTrakes(int slot, int trace) override { traces.push_back({slot, trace}); }
    void PlotClickView(int slot) override { views.push_back(slot); }

    std::vector<Band> bands;
    std::vector<Q> qs;
    std::vector<Trace> traces;
    std::vector<int> views;
};

} // namespace olvo::test
