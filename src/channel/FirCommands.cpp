// The FIR bypass, taps and information of the EQ commands (see EqCommands.h).

#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"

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

// ---- FIR bypass ----

int EqCommands::FirLatencySamples(int slot, int channel) const
{
    const ParameterRecord& r = Record(slot);
    if (IsInput(channel)) {
        return SignedWord(r.Elem(param::InputFirLatencyHigh, channel), r.Elem(param::InputFirLatencyLow, channel));
    }
    if (IsOutput(channel)) {
        return SignedWord(r.Elem(param::OutputFirLatencyHigh, channel - 4),
                          r.Elem(param::OutputFirLatencyLow, channel - 4));
    }
    return 0;
}

void EqCommands::ApplyFirBypass(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    // The bit is read from the program image, not passed in, so the new bypass state must already
    // be stored before this is called. Values that are neither an input nor an output send nothing
    // and skip the latency check.
    const int bit = GetBit(Index(channel), Record(slot)[FirMask(channel).record]);
    Send(slot, kCmdFirBypass, {Side(channel), Index(channel), bit});
    // Bypassing a FIR changes the channel's latency, so the latency link is checked after the
    // command has gone out.
    latencyLink_.CheckLatencyLink(slot);
}

void EqCommands::CopyFirBypassToLinked(int slot, int channel)
{
    if (!Linked(slot, channel)) {
        return;
    }
    // Inputs are channels 0..3 and outputs 4..11. For output 5, the loop runs k = 4..11, skips 5
    // itself and any unlinked channel, and gives each remaining one the source channel's bit.
    const int first = IsInput(channel) ? 0 : 4;
    for (int k = first; k < first + (IsInput(channel) ? 4 : 8); ++k) {
        if (k == channel || !Linked(slot, k)) {
            continue;
        }
        const int bit = GetBit(Index(channel), Record(slot)[FirMask(channel).record]);
        StoreBit(slot, FirMask(k), Index(k), bit);
        Send(slot, kCmdFirBypass, {Side(k), Index(k), bit});
        // Each copied channel is stored, sent and marked edited on its own; the source channel is
        // left to the caller.
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcileFirBypass(int slot, int channel, const ParameterRecord& polled)
{
    // Works on a record polled from the device. Nothing is sent back, because the device already
    // holds this state.
    if (!MayReconcile(slot) || !IsChannel(channel)) {
        return;
    }
    const int field = FirMask(channel).record;
    const int now = GetBit(Index(channel), polled[field]);
    // An unchanged bit returns early, so the channel is only marked edited when the device's
    // bypass state really differs from the image.
    if (GetBit(Index(channel), Record(slot)[field]) == now) {
        return;
    }
    StoreBit(slot, FirMask(channel), Index(channel), now);
    MarkOutputEdited(slot, channel);
}

// ---- FIR taps ----

void EqCommands::UploadChannelFir(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    // The session writes the filter data first, and only then does the command tell the device to
    // apply it for this side and index.
    session_.WriteChannelFir(slot, channel);
    Send(slot, kCmdApplyFilterData, {Side(channel), Index(channel)});
}

void EqCommands::ResetOutputFirFlat(int slot, int output)
{
    // Expects an output channel (4..11); `o` indexes the per-output fields, and nothing here
    // checks the range.
    const int o = output - 4;
    session_.ResetChannelEq(slot, output);
    Store(slot, param::OutputFirTapsHigh, 0, o, 0);
    Store(slot, param::OutputFirTapsLow, 0, o, 1);
    static constexpr char kFlat[] = "FLAT";
    // The name field holds 16 characters: "FLAT" followed by twelve spaces, matching the name the
    // session keeps.
    for (int c = 0; c < 16; ++c) {
        Store(slot, param::OutputFirNames, o, c, static_cast<uint8_t>(c < 4 ? kFlat[c] : ' '));
    }
    session_.SetFirName(slot, output, "FLAT");
}

// ---- FIR information ----

void EqCommands::ShowFirInfo(EqView& view, int slot, int channel)
{
    const ParameterRecord& r = Record(slot);
    const int k = Index(channel);
    const int bit = GetBit(k, r[FirMask(channel).record]);
    // A latency beyond the signed 16-bit range is no latency the device has.
    const QString latency = bit == 1 ? QStringLiteral("0") : FirLatencyNumber(std::max(0, FirLatencySamples(slot, channel)));
    if (IsInput(channel)) {
        view.SetEqButton(EqButton::FirBypass, 0, 1 - bit, Lookup(names_.offOnNames, 1 - bit));
        view.SetEqButton(EqButton::FirBypass, 2, 1 - bit, Lookup(names_.offOnNames, 1 - bit));
        const QString name = QString::fromStdString(session_.Work(slot).FirNames[static_cast<size_t>(channel)]);
        const QString taps = Decimal(SignedWord(r.Elem(param::InputFirTapsHigh, k), r.Elem(param::InputFirTapsLow, k)));
        // The two input label groups, starting at items 0 and 3, show the same name, latency and
        // taps.
        for (int base : {0, 3}) {
            view.SetEqLabel(EqLabel::InputFirInfo, base, name);
            view.SetEqLabel(EqLabel::InputFirInfo, base + 1, latency);
            view.SetEqLabel(EqLabel::InputFirInfo, base + 2, taps);
        }
        return;
    }
    view.SetEqButton(EqButton::FirBypass, 1, 1 - bit, Lookup(names_.offOnNames, 1 - bit));
    view.SetEqLabel(EqLabel::OutputFirInfo, 0, QString::fromStdString(session_.Work(slot).FirNames[static_cast<size_t>(channel)]));
    const int type = r.Elem(param::OutputFirXoverKind, k);
    view.SetEqLabel(EqLabel::OutputFirInfo, 1, Lookup(names_.firTypeNames, type));
    const QString none = QStringLiteral("--");
    // FreqB feeds the high-pass row and FreqA the low-pass row.
    const QString hp = Decimal(SignedWord(r.Cell(param::OutputFirXoverFreqB, k, 0), r.Cell(param::OutputFirXoverFreqB, k, 1)));
    const QString lp = Decimal(SignedWord(r.Cell(param::OutputFirXoverFreqA, k, 0), r.Cell(param::OutputFirXoverFreqA, k, 1)));
    const QString taps = Decimal(SignedWord(r.Elem(param::OutputFirTapsHigh, k), r.Elem(param::OutputFirTapsLow, k)));
    const QString window = Lookup(names_.firWindowNames, r.Elem(param::OutputFirXoverParam2, k));
    const QString attenuation = Decimal(r.Elem(param::OutputFirXoverParam1, k));
    // Type 1 shows only the high-pass frequency, type 0 only the low-pass, and type 2 both. Type 4
    // shows only the taps, with "--" in the other rows. Any other type leaves rows 2..6 as they
    // were.
    if (type <= 2 || type == 4) {
        const QString rows[5] = {type == 1 || type == 2 ? hp : none, type == 0 || type == 2 ? lp : none, taps,
                                 type == 4 ? none : window, type == 4 ? none : attenuation};
        for (int j = 0; j < 5; ++j) {
            view.SetEqLabel(EqLabel::OutputFirInfo, 2 + j, rows[j]);
        }
    }
    // Every output shows its latency in row 7 and in the millisecond label, whatever its type.
    view.SetEqLabel(EqLabel::OutputFirInfo, 7, latency);
    view.SetEqLabel(EqLabel::FirLatency, 1, QStringLiteral("Latency = ") + latency + QStringLiteral(" ms"));
}

} // namespace olvo
