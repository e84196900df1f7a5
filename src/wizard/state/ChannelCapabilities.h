#pragma once
// What the served channel can take: how many PEQ (IIR) bands, whether it has
// an FIR and how long, which correction types fit it, and the inputs and
// outputs of each device type. Everything follows from the device type (the
// model code) and the channel's mode byte (an input's EQ mode, an output's
// crossover mode) in the device image; nothing here keeps state.
//
// A device type outside the wizard's groups gets the defaults (50 bands, 512
// taps, capability 0); a channel outside 0..11 or a mode byte outside 0..3
// gets no bands and capability 0, so nothing but a refused upload can come
// of it.

#include "device/ParameterRecord.h"
#include "wizard/formats/CorrectionSource.h"

#include <QString>

#include <optional>

namespace olvo::wizard {

constexpr int kDefaultMaxIir = 50;
constexpr int kMaxFirTaps = 512;

// The input EQ mode of an input (0..3) or the crossover mode of an output
// (4..11); nothing for another channel.
std::optional<int> ChannelModeByte(const ParameterRecord& p, int channel);

int GetChannelMaxIir(int modelCode, int channel, const ParameterRecord& p);
int GetChannelMaxFirTaps(int modelCode, int channel, const ParameterRecord& p);
// 1: IIR only (mode 0 or 1); 2: FIR and IIR (mode 2 or 3); 0 otherwise.
int GetChannelAeqCapability(int modelCode, int channel, const ParameterRecord& p);
// Type 0 fits unless the capability is 1, type 1 unless it is 0, type 2 only
// with capability 2.
bool CorrectionTypeFits(int type, int capability);
// An output whose crossover mode is 2 (the FIR crossover); the device type
// is not consulted.
bool IsFirCrossoverOutput(int channel, const ParameterRecord& p);

// Inputs and outputs of a device type; nothing for an unsupported one.
std::optional<int> GetDeviceInputCount(int modelCode);
std::optional<int> GetDeviceOutputCount(int modelCode);

// The channel's letter in the window title and panels: "A".."D", "1".."8".
QString ChannelName(int channel);

// The device panel's three captions.
struct ChannelLimitsCaptions {
    QString channel;  // "Inp CH-B", "Out CH-4"
    QString iir;      // "Max 13 PEQ"
    QString fir;      // "Max 512 Taps", or the "not available" text
};
ChannelLimitsCaptions ShowChannelLimits(int modelCode, int channel, const ParameterRecord& p,
                                        const QString& notAvailable);

// The correction type the AEQ page switches to so that it fits the channel
// (the type unchanged when it fits).
int TypeForChannel(int type, int capability);

// The Enable and Link area of the listen page: which buttons show and the
// status each takes (1 enabled, 2 bypassed); nothing for a status the area
// leaves as it was.
struct EnableLinkState {
    bool firShown = false;
    std::optional<short> iirStatus;
    std::optional<short> firStatus;
};
// Nothing for a channel outside 0..11.
std::optional<EnableLinkState> ShowEnableLinkState(int channel, const ParameterRecord& p);

} // namespace olvo::wizard
