/*
 * Derives what a channel can take from the model code and the channel's mode byte in the parameter
 * record: the number of PEQ bands, FIR availability, the AEQ capability, the device's input and
 * output counts, and the captions and Enable/Link statuses shown for the channel. Every function
 * reads constant tables and the record it is given, and none keeps state, so they can be called in
 * any order. ChannelModeByte is the common entry point. Inputs read their EQ mode, outputs read
 * their crossover mode at an index shifted by kFirstWizardOutput, and any other channel yields
 * nothing, which callers turn into zero bands or capability 0.
 */
#include "wizard/state/ChannelCapabilities.h"

#include "common/ChannelLabels.h"
#include "link/WizardDevices.h"
#include "wizard/formats/WizardStartup.h"

#include <array>

namespace olvo::wizard {

namespace {

// Index: the mode byte (group A) or the mode byte + 4 (group B).
constexpr std::array<int, 8> kInputMaxIir = {31, 24, 13, 6, 31, 24, 17, 10};
constexpr std::array<int, 8> kOutputMaxIir = {8, 8, 8, 4, 8, 8, 8, 4};

// Group A types 0..4 of each count row; B types t + 5 and t + 37.
constexpr std::array<int, 5> kInputs = {2, 4, 2, 3, 4};
constexpr std::array<int, 5> kOutputs = {4, 4, 6, 6, 8};

// Folds the three model-code ranges 0..4, 5..9 and 37..41 onto the same row 0..4 of kInputs and
// kOutputs. For example, code 39 gives row 2, which means 2 inputs and 6 outputs. Any other code,
// negative ones included, yields nothing.
std::optional<int> CountRow(int modelCode)
{
    if (modelCode >= 0 && modelCode <= 4) {
        return modelCode;
    }
    if (modelCode >= 5 && modelCode <= 9) {
        return modelCode - 5;
    }
    if (modelCode >= 37 && modelCode <= 41) {
        return modelCode - 37;
    }
    return std::nullopt;
}

// Callers pass 0..7: an input's index or index + 4, or an output's index.
int Bit(uint8_t byte, int n) { return (byte >> n) & 1; }

} // namespace

std::optional<int> ChannelModeByte(const ParameterRecord& p, int channel)
{
    if (IsInput(channel)) {
        return p.Elem(param::InputEqMode, channel);
    }
    if (IsChannel(channel)) {
        return p.Elem(param::OutputXoverMode, channel - kFirstWizardOutput);
    }
    return std::nullopt;
}

// An unknown group gets the default band count before the mode is read at all, while a known group
// with no mode byte or a mode above 3 gets 0. For example, a group B input in mode 2 reads
// kInputMaxIir[6] = 17, and the same input in group A reads [2] = 13.
int GetChannelMaxIir(int modelCode, int channel, const ParameterRecord& p)
{
    const WizardDeviceGroup group = WizardGroupOf(modelCode);
    if (group == WizardDeviceGroup::None) {
        return kDefaultMaxIir;
    }
    const std::optional<int> mode = ChannelModeByte(p, channel);
    if (!mode || *mode > 3) {
        return 0;
    }
    const size_t index = static_cast<size_t>(*mode + (group == WizardDeviceGroup::B ? 4 : 0));
    return IsInput(channel) ? kInputMaxIir[index] : kOutputMaxIir[index];
}

int GetChannelMaxFirTaps(int /*modelCode*/, int /*channel*/, const ParameterRecord& /*p*/) { return kMaxFirTaps; }

int GetChannelAeqCapability(int modelCode, int channel, const ParameterRecord& p)
{
    if (!WizardSupportsDevice(modelCode)) {
        return 0;
    }
    const std::optional<int> mode = ChannelModeByte(p, channel);
    if (!mode) {
        return 0;
    }
    if (*mode == 0 || *mode == 1) {
        return 1;
    }
    return *mode == 2 || *mode == 3 ? 2 : 0;
}

bool CorrectionTypeFits(int type, int capability)
{
    return (type == kCorrectionFir && capability != 1) || (type == kCorrectionIir && capability != 0) ||
           (type == kCorrectionFirIir && capability == 2);
}

bool IsFirCrossoverOutput(int channel, const ParameterRecord& p)
{
    // The range check keeps inputs out, so an input whose EQ mode is 2 does not count. Comparing
    // the optional with 2 is false when there is no mode byte.
    return channel >= kFirstWizardOutput && channel < kWizardChannels && ChannelModeByte(p, channel) == 2;
}

std::optional<int> GetDeviceInputCount(int modelCode)
{
    const std::optional<int> row = CountRow(modelCode);
    return row ? std::optional<int>(kInputs[static_cast<size_t>(*row)]) : std::nullopt;
}

std::optional<int> GetDeviceOutputCount(int modelCode)
{
    const std::optional<int> row = CountRow(modelCode);
    return row ? std::optional<int>(kOutputs[static_cast<size_t>(*row)]) : std::nullopt;
}

QString ChannelName(int channel)
{
    if (IsInput(channel)) {
        return QString(QChar('A' + channel));
    }
    return IsChannel(channel) ? QString::number(channel - kFirstWizardOutput + 1) : QString();
}

ChannelLimitsCaptions ShowChannelLimits(int modelCode, int channel, const ParameterRecord& p,
                                        const QString& notAvailable)
{
    int bands = 0;
    bool fir = false;
    const std::optional<int> mode = ChannelModeByte(p, channel);
    // Outside a supported device or a mode of 0..3, the captions read "Max 0 PEQ" and
    // notAvailable.
    if (WizardSupportsDevice(modelCode) && mode && *mode <= 3) {
        bands = GetChannelMaxIir(modelCode, channel, p);
        fir = *mode >= 2;
    }
    ChannelLimitsCaptions c;
    c.channel = (IsInput(channel) ? QStringLiteral("Inp CH-") : QStringLiteral("Out CH-")) + ChannelName(channel);
    c.iir = QStringLiteral("Max ") + QString::number(bands) + QStringLiteral(" PEQ");
    c.fir = fir ? QStringLiteral("Max ") + QString::number(kMaxFirTaps) + QStringLiteral(" Taps") : notAvailable;
    return c;
}

// Falls back to the single type the capability allows. FIR on an IIR-only channel becomes IIR, IIR
// on capability 0 becomes FIR, and FIR+IIR becomes IIR for capability 1 and FIR otherwise. For
// example, kCorrectionFirIir with capability 0 returns kCorrectionFir, which CorrectionTypeFits
// accepts for 0.
int TypeForChannel(int type, int capability)
{
    if (type == kCorrectionFir && capability == 1) {
        return kCorrectionIir;
    }
    if (type == kCorrectionIir && capability == 0) {
        return kCorrectionFir;
    }
    if (type == kCorrectionFirIir && capability != 2) {
        return capability == 1 ? kCorrectionIir : kCorrectionFir;
    }
    return type;
}

std::optional<EnableLinkState> ShowEnableLinkState(int channel, const ParameterRecord& p)
{
    const std::optional<int> mode = ChannelModeByte(p, channel);
    if (!mode) {
        return std::nullopt;
    }
    const int m = *mode;
    EnableLinkState s;
    s.firShown = m >= 2;
    const bool input = IsInput(channel);
    const int index = input ? channel : channel - kFirstWizardOutput;
    // Outputs always get an IIR status, while an input with a mode above 3 leaves it unset.
    if (!input || m <= 3) {
        const uint8_t iirByte = input ? p.Elem(param::InputEqOnMask, 0) : p.Elem(param::OutputEqOnMask, 0);
        // An input in mode 1 or 3 reads its enable bit from the upper nibble. For example, input 1
        // tests bit 5 in mode 3 and bit 1 in mode 0.
        const int bit = input && (m == 1 || m == 3) ? index + 4 : index;
        s.iirStatus = static_cast<short>(Bit(iirByte, bit) != 0 ? 2 : 1);
    }
    // firShown is set for every mode from 2 up, but a FIR status is only given in modes 2 and 3.
    if (m == 2 || m == 3) {
        const uint8_t firByte = input ? p.Elem(param::InputFirOnMask, 0) : p.Elem(param::OutputFirOnMask, 0);
        s.firStatus = static_cast<short>(Bit(firByte, index) != 0 ? 2 : 1);
    }
    return s;
}

} // namespace olvo::wizard
