#pragma once
// Bringing an A/B EQ memory back into its channel: the saved fields go into
// the device's records through the session, then the channel's EQ is applied
// again with the ordinary channel and EQ commands, which show each block,
// send it and copy it to the linked channels, so that the device, the image,
// the editor and the curves end up as if the user had set every value by
// hand. A FIR goes through the one FIR store (ChannelFirTransfer.h), and an
// output whose crossover mode the recall changes hands its whole filter
// section to its linked outputs and to the device as one block.

#include "common/Hook.h"
#include "programs/EqCompareTable.h"

#include <QString>

#include <functional>

namespace olvo {

class ChannelCommands;
class DeviceSession;
class EditorHost;
class EqCommands;
class LatencyAlign;

// What the recall applies through.
struct RecallCommands {
    ChannelCommands* channel = nullptr;   // required: the input EQ mode
    EqCommands* eq = nullptr;             // required: bands, bypass, crossover, FIR bypass, plot cursors
    LatencyAlign* latency = nullptr;      // required
    // Crossover mode 1: the output's FIR designed from its crossover and sent.
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"RecallCommands::computeAndSendFir"};
    // The plot lets its highlighted band go (a crossover mode changes).
    std::function<void()> resetPlotCursor = Unwired{"RecallCommands::resetPlotCursor"};
    // The crossover-mode-1 latency text of the output's page.
    std::function<void(int slot, int channel, const QString& text)> showXoverLatency =
        Unwired{"RecallCommands::showXoverLatency"};
};

// The editor host's commands, the one place that names them.
RecallCommands RecallCommandsOf(EditorHost& host);

// "Latency = 10.00 ms" for 480 samples at 48 kHz.
QString RecallLatencyText(int samples);

class EqSnapshotRecall {
public:
    EqSnapshotRecall(DeviceSession& session, const EqCompareTable& table, RecallCommands commands);

    // Memory 0 (A) or 1 (B) of the channel back into it. False, and nothing
    // written or sent, when the memory holds no snapshot or the channel is
    // not 0..11. What the recall changes is signalled once per channel when
    // it ends (one change batch).
    bool Recall(int slot, int channel, int memory);

private:
    void RecallInput(int slot, int input, const InputEqSnapshot& s);
    void RecallOutput(int slot, int channel, const OutputEqSnapshot& s);
    void SendEqModeToLinkedInputs(int slot, int input);
    void ApplyRecalledXover(int slot, int channel, int section, bool sendFir);
    void ApplyRecalledXoverMode(int slot, int channel);
    void SetCell(int slot, const ParamField& field, int row, int col, uint8_t value);
    void SetBitOf(int slot, const ParamField& mask, int bit, int value);
    bool Linked(int slot, int channel) const;
    // A linked channel of the same side and layout holds other taps.
    bool LinkedFirDiffers(int slot, int channel) const;

    DeviceSession& session_;
    const EqCompareTable& table_;
    RecallCommands commands_;
};

// The output's whole EQ, crossover and FIR given to every linked output
// (which takes its crossover mode), then the output filter section of all
// eight outputs written to the device as one block, with the FIR taps of
// the outputs that changed. The linked outputs' curves follow at once.
void CopyOutputSectionToLinked(DeviceSession& session, int slot, int channel);

} // namespace olvo
