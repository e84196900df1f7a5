#pragma once
// Copying chosen sections of one channel of a device onto another channel
// of the same side: each section's bytes are copied in the program image and
// sent to the device at once, the destination held muted on the device while
// it changes; the two filter sections (input equaliser, output filter chain)
// carry their bands, FIR data and crossover with them. The editor is then
// redrawn from the image without sending anything back.

#include "channel/EqCompareMemories.h"
#include "common/Hook.h"
#include <array>
#include <functional>

namespace olvo {

class ChannelCommands;
class DeviceSession;
class WholeApply;

// Sections by index; the meaning of 4..7 depends on the side.
constexpr int kCopySections = 8;
using CopySections = std::array<int, kCopySections>;  // 1 = copy the section
enum CopySection : int {
    kCopyGain = 0,
    kCopyMute = 1,
    kCopyPolarity = 2,
    kCopyDelay = 3,
    kCopyInputGate = 4,
    kCopyInputLoudness = 5,
    kCopyInputEqualizer = 6,
    kCopyInputCompressor = 7,
    kCopyOutputFilterChain = 4,
    kCopyOutputCompressor = 5,
    kCopyOutputLimiter = 6,
    kCopyOutputHardLimiter = 7,
};

struct ChannelCopySetup {
    DeviceSession* session = nullptr;    // required
    ChannelCommands* channel = nullptr;  // required
    WholeApply* apply = nullptr;         // required
    // Designs, checks and uploads the crossover FIR of an output in mode 1.
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"ChannelCopySetup::computeAndSendFir"};
};

class ChannelCopy {
public:
    // A copied-to channel's A/B EQ compare state is forgotten (`compare`).
    ChannelCopy(const ChannelCopySetup& setup, EqCompareMemories& compare);

    // Copies the chosen sections of `source` onto `destination` (channels
    // 0..11, both of one side); a pair of different sides copies nothing.
    // The image gets every chosen section even when a request fails; false
    // when a request to the device failed, so the device holds only part
    // of the copy.
    bool CopyChannel(int slot, int source, int destination, const CopySections& sections);

private:
    bool CopyLevelSection(int slot, int channel, int from, int to, int section);
    void CopyInputSection(int slot, int s, int i, int section);
    void CopyOutputSection(int slot, int p, int o, int section);
    void CopyInputEqData(int slot, int s, int i);
    void SendInputFirBlocks(int slot, int i);
    void CopyOutputFilterChain(int slot, int p, int o);
    void CopyFirData(int slot, int from, int to);

    void Send(int slot, int command, std::initializer_list<int> params);
    void CopyElem(int slot, const struct ParamField& field, int from, int to);
    void CopyBit(int slot, const struct ParamField& mask, int from, int to);
    void CopyRow(int slot, const struct ParamField& field, int from, int to);
    void CopyCellAt(int slot, const struct ParamField& field, int fromRow, int toRow, int col);
    // The image's bytes of these neighbouring fields, written to the device as one block.
    void WriteSpan(int slot, const struct ParamField& first, const struct ParamField& last);
    void WriteRow(int slot, const struct ParamField& field, int row);

    DeviceSession& session_;
    ChannelCommands& channel_;
    WholeApply& apply_;
    std::function<bool(int, int)> computeAndSendFir_;
    EqCompareMemories& compare_;
};

} // namespace olvo
