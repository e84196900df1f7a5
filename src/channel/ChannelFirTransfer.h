#pragma once
// Putting a whole FIR into a channel of a device: its name, tap count,
// latency, the output's design settings, the 512 coefficients and the
// command that makes the device take them, then the same FIR for every
// channel linked to it. The image changes through the session step by step
// before each write, and every write is checked: a store stops at the first
// write that fails and says which one it was.

#include "device/DeviceWorkRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace olvo {

class DeviceSession;

// The design settings an output keeps beside its FIR (its crossover FIR
// designer's fields); an output in crossover mode 3 always stores type 4.
struct OutputFirDesign {
    int type = 4;            // 0 low pass, 1 high pass, 2 band pass, 4 imported
    int lowPassHz = 0;       // upper edge
    int highPassHz = 0;      // lower edge
    int attenuationIndex = 0;
    int windowIndex = 0;
};

struct ChannelFir {
    std::string name;   // as shown; the device's field takes 16 characters, blank-padded
    std::array<int32_t, kFirTapsPerChannel> codes{};   // 24-bit tap codes, zero past tapCount
    int tapCount = 0;
    int latency = 0;    // samples at 48 kHz
    std::optional<OutputFirDesign> design;   // outputs; none keeps the stored settings
    // The channel's FIR option bit; none clears it (a FIR a window stores is
    // taken as it is).
    std::optional<bool> optionBit;
};

enum class FirStoreStep { None, Name, TapCount, Design, Latency, Coefficients, Apply };

struct FirStoreResult {
    FirStoreStep failed = FirStoreStep::None;
    int channel = -1;   // the channel whose write failed
    bool Ok() const { return failed == FirStoreStep::None; }
};

// Progress of one channel's writes: value of maximum.
using FirStoreProgress = std::function<void(int value, int maximum)>;

// Stores the FIR into the channel (0..3 input, 4..11 output) and sends it.
// A channel outside 0..11 fails at the name.
FirStoreResult StoreChannelFir(DeviceSession& session, int slot, int channel, const ChannelFir& fir,
                               const FirStoreProgress& progress = {});

// Gives the channel's stored FIR, with its option bit, to every other channel
// of its side whose link flag is 1, in ascending order (inputs only in the
// same EQ mode, outputs only in the same crossover mode: a FIR means nothing
// to a channel of another layout), and sends it there; `copied` hears of each channel that got it.
// Stops at the first write that fails.
FirStoreResult CopyChannelFirToLinked(DeviceSession& session, int slot, int channel,
                                      const FirStoreProgress& progress = {},
                                      const std::function<void(int channel)>& copied = {});

} // namespace olvo
