#pragma once
// The overview's traces of one device: which channels are shown, and for
// each output which input is cascaded into it (dB and degrees add) and which
// other outputs are summed with it (linear magnitudes add, phases add). The
// traces are computed from the channels' totals as the session's response
// curves hold them; nothing here writes to a device. The selection is kept
// per device in the view record the session file saves.

#include "dsp/FilterSection.h"
#include "shell/SessionRecords.h"

#include <array>
#include <cstdint>

namespace olvo {

struct DeviceCurves;

constexpr int kOverviewChannels = 12;
constexpr int kOverviewRows = 8;    // one per output
constexpr int kOverviewInputs = 4;

// Word positions of the view record.
constexpr int ViewShownWord(int channel) { return channel; }
constexpr int ViewInputAddWord(int row, int input) { return 12 + row + 8 * input; }
constexpr int ViewOutputAddWord(int row, int output) { return 44 + row + 8 * output; }

struct OverviewSelection {
    std::array<int16_t, kOverviewChannels> shown{};
    std::array<std::array<int16_t, kOverviewInputs>, kOverviewRows> inputAdd{};   // [row][input]
    std::array<std::array<int16_t, kOverviewRows>, kOverviewRows> outputAdd{};    // [row][output]

    bool operator==(const OverviewSelection&) const = default;
};

// The selection an opening starts with: the stored one, or only the editor's
// channel when the record shows no channel.
OverviewSelection SelectionFromView(const OverviewViewState& view, int editorChannel);
void StoreSelection(const OverviewSelection& selection, OverviewViewState& view);

// The phase of a summed trace followed point to point and folded by at most
// one turn per point into -180..+180 (the first point is taken as it is).
class PhaseFold {
public:
    float Step(float x, int point);

private:
    float x0_ = 0;
    float y0_ = 0;
};

// One magnitude (dB) and phase (degrees) curve per channel.
struct OverviewTraces {
    std::array<Curve, kOverviewChannels> magnitude;
    std::array<Curve, kOverviewChannels> phase;

    // Every curve `points` zeros (each opening starts so).
    void Reset(size_t points);
};

// The traces of every shown channel of a device with `inputs` inputs and
// `outputs` outputs from the channels' totals; a channel not shown keeps
// what it had. An added output contributes its own total.
void ComputeOverviewCurves(const DeviceCurves& device, int inputs, int outputs, const OverviewSelection& selection,
                           OverviewTraces& traces);

} // namespace olvo
