/*
 * Computes the Q, bandwidth and FIR latency texts from stored codes, and holds the EqCommands
 * steps the rest of the class shares: the link and reconcile gates, the command packer, the page
 * drawing, the generator window and the poll's walk over the blocks. ShowChannelEq draws only for
 * the channel the editor shows, and corrects each band's stored frequency in the image before
 * drawing it. SyncNoiseGeneratorWindow and ReconcileEqBlocks take polled device values into the
 * image without sending them back. ReconcileEqBlocks calls the per-block reconciles in a fixed
 * order, so the crossover sections are judged by an output mode already taken from the poll.
 */
#include "channel/EqCommands.h"

#include "channel/ChannelFields.h"
#include "channel/EqFields.h"
#include "device/BitPacking.h"
#include "common/NumericText.h"
#include "device/StartupTables.h"
#include "device/StepTables.h"
#include "language/NameTables.h"
#include "common/Services.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace olvo {

using namespace channel;
using namespace eqfields;

// ---- Texts ----

double PeqQValue(int type, int q)
{
    // Only the table lookups use the clamped index; types 13 and 14 use q as given. Example: type
    // 5 with q 18 gives 18 × 0.05 + 0.1 = 1.0, and type 13 with q 10 gives 14.
    const size_t k = static_cast<size_t>(std::clamp(q, 0, 100));
    switch (type) {
    case 0: return kPeqBellQTable[k];
    case 13: case 14: return static_cast<double>(q) + 4;
    case 15: case 16: return kPeqAllPassQTable[k];
    default: return q * 0.05 + 0.1;
    }
}

QString PeqQText(int type, int q) { return FormatNumber(std::round(PeqQValue(type, q) * 1e6) / 1e6); }

QString PeqBandwidthText(int type, int q) { return FormatNumber(BandwidthFromQ(PeqQValue(type, q))); }

// Example: 512 samples × 0.0208 = 10.6496, shown as 10.65.
QString FirLatencyNumber(int samples) { return FormatNumber(std::round(samples * kMsPerSample * 100.0) / 100.0); }

QString FirLatencyText(int samples)
{
    return QStringLiteral("Latency = ") + FirLatencyNumber(samples) + QStringLiteral(" ms");
}

// ---- Shared steps ----

EqCommands::EqCommands(const EqCommandsSetup& setup, LatencyLink& latency)
    : ImageStore(*setup.session), session_(*setup.session), view_(*setup.view), names_(*setup.names),
      latencyLink_(latency),
      computeAndSendFir_(setup.computeAndSendFir), designXoverFir_(setup.designXoverFir)
{
}

bool EqCommands::Linked(int slot, int channel) const
{
    // Only flag value 1 counts as linked, and a channel outside the channel range is never linked.
    return IsChannel(channel) && session_.Work(slot).ChannelLinkFlags[static_cast<size_t>(channel)] == 1;
}

bool EqCommands::MayReconcile(int slot) const
{
    // Polled values are taken only while the device is present and its editor is open; otherwise
    // every reconcile that asks returns without touching the image.
    const DeviceRecord& device = session_.Device(slot);
    return device.Present && device.EditorOpen;
}

void EqCommands::Send(int slot, uint8_t command, std::initializer_list<int> params)
{
    // Each parameter is cut to a byte and placed in order from position 0; positions not given
    // stay zero.
    DeviceParams p{};
    size_t k = 0;
    for (int v : params) {
        p.at(k++) = static_cast<uint8_t>(v);
    }
    session_.SendCommand(slot, command, p);
}

QString EqCommands::SlopeName(int code) const { return Lookup(names_.xoverSlopeNames, code); }

// ---- The page ----

void EqCommands::ShowChannelEq(EqView& view, int slot, int channel)
{
    if (!IsChannel(channel) || view_.EditorPage(slot) != channel) {
        return;
    }
    for (int b = 0; b < (IsInput(channel) ? 31 : 8); ++b) {
        // The correction writes the image before the look is built, so an out-of-range frequency
        // is fixed in the stored band and not only on screen.
        CorrectBandFrequency(slot, channel, b);
        view.ShowPeqBand(IsOutput(channel), b, BandLook(slot, channel, b));
    }
    ShowEqBypass(view, slot, channel);
    if (IsOutput(channel)) {
        const int mode = Record(slot).Elem(param::OutputXoverMode, channel - 4);
        // A mode no device has leaves the block as the page drew it.
        if (mode >= 0 && mode <= 3) {
            view.SetXoverModeCaption(Lookup(names_.outputXoverModeNames, mode));
            ShowXoverBlock(view, slot, channel, mode);
        }
    }
    ShowFirInfo(view, slot, channel);
}

// ---- The generator window ----

void EqCommands::SyncNoiseGeneratorWindow(int slot, const uint8_t* polledSettings)
{
    if (!MayReconcile(slot) || polledSettings == nullptr) {
        return;
    }
    // The generator's settings as the device's front panel left them.
    constexpr SettingsFieldId kGeneratorFields[] = {SettingsFieldId::GeneratorOn, SettingsFieldId::GeneratorLevel,
                                                    SettingsFieldId::GeneratorType, SettingsFieldId::GeneratorInjection,
                                                    SettingsFieldId::GeneratorOutputMask};
    bool changed = false;
    for (SettingsFieldId field : kGeneratorFields) {
        // Once one field differs, the rest are not compared.
        changed = changed || session_.Settings(slot).At(field) != polledSettings[SettingsOffset(field)];
    }
    if (!changed) {
        return;
    }
    for (SettingsFieldId field : kGeneratorFields) {
        // All five fields are written image-only, including those already equal, and nothing is
        // sent to the device.
        session_.SetSettingsByte(slot, field, 0, polledSettings[SettingsOffset(field)], WriteMode::ImageOnly);
    }
}

// ---- The poll's share ----

void EqCommands::ReconcileEqBlocks(int slot, const ParameterRecord& polled)
{
    // The device list's input and output counts bound every loop below, and output o is channel 4
    // + o.
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    for (int i = 0; i < inputs; ++i) {
        ReconcileFirBypass(slot, i, polled);
    }
    for (int o = 0; o < outputs; ++o) {
        ReconcileFirBypass(slot, 4 + o, polled);
    }
    for (int i = 0; i < inputs; ++i) {
        ReconcileInputEqBypass(slot, i, 0, polled);
        ReconcileInputEqBypass(slot, i, 1, polled);
    }
    for (int o = 0; o < outputs; ++o) {
        ReconcileOutputEqBypass(slot, 4 + o, polled);
    }
    for (int i = 0; i < inputs; ++i) {
        const int mode = Record(slot).Elem(param::InputEqMode, i);
        if (mode != polled.Elem(param::InputEqMode, i)) {
            continue;  // the EQ mode's reconcile takes the bands
        }
        // Input modes 0 and 1 have 31 bands; every other mode has 13.
        const int bands = mode == 0 || mode == 1 ? 31 : 13;
        for (int b = 0; b < bands; ++b) {
            ReconcilePeqBand(slot, i, b, polled);
        }
    }
    for (int o = 0; o < outputs; ++o) {
        for (int b = 0; b < 8; ++b) {
            ReconcilePeqBand(slot, 4 + o, b, polled);
        }
    }
    for (int o = 0; o < outputs; ++o) {
        const int p = polled.Elem(param::OutputXoverMode, o);
        if (p != Record(slot).Elem(param::OutputXoverMode, o)) {
            ReconcileOutputXoverMode(slot, 4 + o, p, polled);
        }
    }
    for (int o = 0; o < outputs; ++o) {
        // The mode is read after the mode reconcile above, so the IIR sections follow a mode just
        // taken from the poll; only modes 0 and 3 have sections.
        const int mode = Record(slot).Elem(param::OutputXoverMode, o);
        if (mode == 0 || mode == 3) {
            ReconcileXover(slot, 4 + o, 0, polled);
            ReconcileXover(slot, 4 + o, 1, polled);
        }
    }
}

} // namespace olvo
