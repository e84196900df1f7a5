/*
 * Writes a saved A/B EQ snapshot back into a channel's parameter image, then re-runs the ordinary
 * EQ commands so that the device, the editor and the curves follow. Recall copies the snapshot,
 * opens one change batch and branches to the input or the output path. Each path first writes only
 * the image cells that differ, then reapplies the band, bypass, crossover and FIR blocks and
 * copies them to linked channels. An output whose crossover mode changes instead goes out as one
 * section block through CopyOutputSectionToLinked, while per-block sends are suspended. Both paths
 * end by checking the latency link.
 */
#include "programs/EqSnapshotRecall.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFirTransfer.h"
#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"
#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "device/DeviceProtocol.h"
#include "editor/EditorHost.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <optional>

namespace olvo {

namespace {

constexpr int kFirstOutput = 4;
// Output fields are indexed by channel minus kFirstOutput, across eight output columns.
constexpr int kChannels = 12;
// 48 samples per millisecond: 96 samples read as 2.00 ms.
constexpr double kSamplesPerMs = 48.0;

size_t At(int i) { return static_cast<size_t>(i); }

// These are the five per-band fields, in the order a SnapshotBand stores them: element k of band b
// belongs to field k.
constexpr const ParamField* kInputBand[5] = {&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                             &param::InputPeqQ, &param::InputPeqGain};
constexpr const ParamField* kOutputBand[5] = {&param::OutputPeqType, &param::OutputPeqFreqHigh,
                                              &param::OutputPeqFreqLow, &param::OutputPeqQ, &param::OutputPeqGain};

// The two crossover settings of a mode (slopes, the Zul flags, the shapes).
const ParamField* HpSetting(int mode)
{
    // Mode 2, and any mode other than 0, 1 or 3, gives nullptr. For modes 0, 1 and 3 both
    // functions return a field, so callers dereference LpSetting once HpSetting is non-null.
    return mode == 0 ? &param::OutputHpSlope : mode == 1 ? &param::OutputLatency19Flag : mode == 3 ? &param::OutputHpShape : nullptr;
}
const ParamField* LpSetting(int mode)
{
    return mode == 0 ? &param::OutputLpSlope : mode == 1 ? &param::OutputLatency40Flag : mode == 3 ? &param::OutputLpShape : nullptr;
}

std::string NameText(const std::array<uint8_t, 16>& name)
{
    // Only trailing spaces and NULs are trimmed; interior ones stay. A name made only of spaces
    // gives an empty string.
    std::string text(name.begin(), name.end());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.pop_back();
    }
    return text;
}

ChannelFir FirOf(const SnapshotFir& s)
{
    ChannelFir fir;
    fir.name = NameText(s.name);
    fir.codes = s.coefficients;
    // Both counts are stored as high and low bytes: tapsHigh 2 and tapsLow 16 give 2*256+16 = 528.
    fir.tapCount = s.tapsHigh * 256 + s.tapsLow;
    fir.latency = s.latencyHigh * 256 + s.latencyLow;
    // Only the value 1 sets the option; any other byte counts as off.
    fir.optionBit = s.optionBit == 1;
    return fir;
}

// The bands into the channel's rows, one image write per row that differs.
template <size_t N>
void RestoreBands(DeviceSession& session, int slot, const ParamField* const (&fields)[5], int row,
                  const std::array<SnapshotBand, N>& bands)
{
    for (size_t k = 0; k < 5; ++k) {
        // values gathers field k of every band, which is the row layout SetParameterRow takes.
        std::array<uint8_t, N> values{};
        bool same = true;
        for (size_t b = 0; b < N; ++b) {
            values[b] = bands[b][k];
            // Each cell is compared with the current image. A single differing band sends the
            // whole row.
            same = same && session.Parameters(slot).Cell(*fields[k], row, static_cast<int>(b)) == values[b];
        }
        if (!same) {
            // The row goes to the image only. Sending is left to the Apply and Copy calls that the
            // recall runs afterwards.
            session.SetParameterRow(slot, *fields[k], row, values, WriteMode::ImageOnly);
        }
    }
}

bool TapsDiffer(const DeviceWorkRecord& work, int channel, const SnapshotFir& s)
{
    // Stops at the first differing tap. All kFirTapsPerChannel taps are compared against the work
    // record's current FIR.
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        if (work.FirTap(t, channel) != s.coefficients[At(t)]) {
            return true;
        }
    }
    return false;
}

} // namespace

RecallCommands RecallCommandsOf(EditorHost& host)
{
    RecallCommands c;
    // The result holds pointers into host and lambdas that capture host by reference, so host must
    // outlive every recall built from it.
    c.channel = &host.Commands();
    c.eq = &host.Eq();
    c.latency = &host.Latency();
    c.computeAndSendFir = [&host](int slot, int channel) { return host.computeAndSendFir(slot, channel); };
    c.resetPlotCursor = [&host] { host.Parts().plot.ResetPlotCursor(); };
    c.showXoverLatency = [&host](int slot, int channel, const QString& text) {
        // With no editor for the channel, or no latency label, the text is dropped.
        if (FrmEditDevice* editor = host.EditorForChannel(slot, channel); editor && editor->LabelLatency) {
            editor->LabelLatency->SetCaption(text);
        }
    };
    return c;
}

QString RecallLatencyText(int samples)
{
    // Example: 100 samples / 48 = 2.0833..., printed with two decimals as 2.08.
    QString number = QString::number(samples / kSamplesPerMs, 'f', 2);
    // The user's decimal separator, as every number the editor shows.
    if (DecimalCommaFlag()) {
        number.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return QStringLiteral("Latency = ") + number + QStringLiteral(" ms");
}

EqSnapshotRecall::EqSnapshotRecall(DeviceSession& session, const EqCompareTable& table, RecallCommands commands)
    : session_(session), table_(table), commands_(std::move(commands))
{
}

bool EqSnapshotRecall::Recall(int slot, int channel, int memory)
{
    const InputEqSnapshot* input = table_.Input(slot, channel, memory);
    const OutputEqSnapshot* output = table_.Output(slot, channel, memory);
    // With neither side saved, the method reports failure before any batch opens or anything is
    // written.
    if (!input && !output) {
        return false;
    }
    // Copied: a listener of the writes below may touch the table.
    const std::optional<InputEqSnapshot> in = input ? std::optional<InputEqSnapshot>(*input) : std::nullopt;
    const std::optional<OutputEqSnapshot> out = output ? std::optional<OutputEqSnapshot>(*output) : std::nullopt;
    const ChangeBatch batch = session_.BatchChanges();
    in ? RecallInput(slot, channel, *in) : RecallOutput(slot, channel, *out);
    return true;
}

// ---- Image writes: only what differs, each as a field write of the image ----

void EqSnapshotRecall::SetCell(int slot, const ParamField& field, int row, int col, uint8_t value)
{
    // Equal values are not written at all, so unchanged cells cause no write.
    if (session_.Parameters(slot).Cell(field, row, col) != value) {
        session_.SetParameterCell(slot, field, row, col, value, WriteMode::ImageOnly);
    }
}

void EqSnapshotRecall::SetBitOf(int slot, const ParamField& mask, int bit, int value)
{
    // A read-modify-write of the mask byte changes only the given bit. SetCell then writes the
    // byte only if that bit actually flipped.
    uint8_t byte = session_.Parameters(slot)[mask.record];
    SetBit(bit, value, byte);
    SetCell(slot, mask, 0, 0, byte);
}

bool EqSnapshotRecall::Linked(int slot, int channel) const
{
    // Only a link flag of exactly 1 counts as linked.
    return session_.Work(slot).ChannelLinkFlags.at(At(channel)) == 1;
}

bool EqSnapshotRecall::LinkedFirDiffers(int slot, int channel) const
{
    if (!Linked(slot, channel)) {
        return false;
    }
    const ParameterRecord& r = session_.Parameters(slot);
    const DeviceWorkRecord& work = session_.Work(slot);
    const bool input = IsInput(channel);
    const auto mode = [&](int c) {
        // Input modes are indexed by channel, output modes by channel minus kFirstOutput.
        return input ? r.Elem(param::InputEqMode, c) : r.Elem(param::OutputXoverMode, c - kFirstOutput);
    };
    // Only channels on the same side that are linked and in the same mode are compared. The first
    // tap that differs in any of them returns true.
    for (int k = input ? 0 : kFirstOutput; k < (input ? kFirstOutput : kChannels); ++k) {
        if (k == channel || !Linked(slot, k) || mode(k) != mode(channel)) {
            continue;
        }
        for (int t = 0; t < kFirTapsPerChannel; ++t) {
            if (work.FirTap(t, k) != work.FirTap(t, channel)) {
                return true;
            }
        }
    }
    return false;
}

// ---- Inputs ----

void EqSnapshotRecall::SendEqModeToLinkedInputs(int slot, int input)
{
    if (!Linked(slot, input)) {
        return;
    }
    const uint8_t mode = session_.Parameters(slot).Elem(param::InputEqMode, input);
    for (int j = 0; j < kFirstOutput; ++j) {
        // Linked inputs already in the mode get neither a write nor a command.
        if (j == input || !Linked(slot, j) || session_.Parameters(slot).Elem(param::InputEqMode, j) == mode) {
            continue;
        }
        SetCell(slot, param::InputEqMode, 0, j, mode);
        // The first value is 0 here for inputs; ApplyRecalledXoverMode sends 1 together with the
        // output index.
        session_.SendCommand(slot, kCmdEqMode, DeviceParams{0, static_cast<uint8_t>(j), mode});
    }
}

void EqSnapshotRecall::RecallInput(int slot, int in, const InputEqSnapshot& s)
{
    ChannelCommands& channel = *commands_.channel;
    EqCommands& eq = *commands_.eq;
    // The mode goes first because the bypass bits and band count depend on it. ApplyInputEqMode
    // and the linked inputs run only on an actual change.
    if (session_.Parameters(slot).Elem(param::InputEqMode, in) != s.eqMode) {
        SetCell(slot, param::InputEqMode, 0, in, s.eqMode);
        channel.ApplyInputEqMode(slot, in);
        SendEqModeToLinkedInputs(slot, in);
    }
    const int mode = s.eqMode;
    // Modes 0 and 2 keep one bypass bit at bit in. Modes 1 and 3 also use bit in+4, so input 2
    // takes eqBypassBit at bit 6 and eqBypassBit2 at bit 2.
    if (mode == 0 || mode == 2) {
        SetBitOf(slot, param::InputEqOnMask, in, s.eqBypassBit);
    } else if (mode == 1 || mode == 3) {
        SetBitOf(slot, param::InputEqOnMask, in + 4, s.eqBypassBit);
        SetBitOf(slot, param::InputEqOnMask, in, s.eqBypassBit2);
    }
    RestoreBands(session_, slot, kInputBand, in, s.bands);
    SetBitOf(slot, param::InputFirOnMask, in, s.fir.bypassBit);
    // The taps are compared before any Apply call can touch the work record.
    const bool firChanged = TapsDiffer(session_.Work(slot), in, s.fir);

    // Every block of the EQ applied again: shown, sent, copied to the linked inputs.
    const int bands = mode == 0 || mode == 1 ? 31 : 17;
    for (int b = 0; b < bands; ++b) {
        eq.ApplyPeqBand(slot, in, b);
        eq.CopyPeqBandToLinked(slot, in, b);
    }
    eq.ApplyInputEqBypass(slot, in, 0);
    eq.CopyInputEqBypassToLinked(slot, in, 0);
    // The second bypass block is applied only in modes 1 and 3, matching the extra bit set above.
    if (mode == 1 || mode == 3) {
        eq.ApplyInputEqBypass(slot, in, 1);
        eq.CopyInputEqBypassToLinked(slot, in, 1);
    }
    // Only modes 2 and 3 reapply the FIR bypass.
    const bool firInUse = mode == 2 || mode == 3;
    if (firInUse) {
        eq.ApplyFirBypass(slot, in);
        eq.CopyFirBypassToLinked(slot, in);
    }
    // A FIR the memory brings goes to the device whatever the mode, so that
    // device and image agree; in the FIR modes the linked inputs get it too.
    if (firChanged) {
        StoreChannelFir(session_, slot, in, FirOf(s.fir));
    }
    // Linked inputs get the FIR when it changed, or when one of them already holds other taps.
    if (firInUse && (firChanged || LinkedFirDiffers(slot, in))) {
        CopyChannelFirToLinked(session_, slot, in);
    }
    commands_.latency->CheckLatencyLink(slot);
}

// ---- Outputs ----

void EqSnapshotRecall::RecallOutput(int slot, int ch, const OutputEqSnapshot& s)
{
    EqCommands& eq = *commands_.eq;
    // For example, channel 6 is output column 2.
    const int o = ch - kFirstOutput;
    // The mode is compared before its cell is written below, and the result picks which of the two
    // apply routes runs.
    const bool modeChanged = session_.Parameters(slot).Elem(param::OutputXoverMode, o) != s.xoverMode;
    SetCell(slot, param::OutputXoverMode, 0, o, s.xoverMode);
    SetBitOf(slot, param::OutputEqOnMask, o, s.eqBypassBit);
    RestoreBands(session_, slot, kOutputBand, o, s.bands);
    SetCell(slot, param::OutputHpFreqHigh, 0, o, s.xoverHpFreqHigh);
    SetCell(slot, param::OutputHpFreqLow, 0, o, s.xoverHpFreqLow);
    SetCell(slot, param::OutputLpFreqHigh, 0, o, s.xoverLpFreqHigh);
    SetCell(slot, param::OutputLpFreqLow, 0, o, s.xoverLpFreqLow);
    const int mode = s.xoverMode;
    if (const ParamField* hp = HpSetting(mode)) {
        SetCell(slot, *hp, 0, o, s.xoverHpSetting);
        SetCell(slot, *LpSetting(mode), 0, o, s.xoverLpSetting);
    }
    // The low-latency bit is restored only in mode 1; other modes leave it as it is.
    if (mode == 1) {
        SetBitOf(slot, param::OutputLowLatencyMask, o, s.xoverLowLatencyBit);
    }
    SetBitOf(slot, param::OutputFirOnMask, o, s.fir.bypassBit);
    const bool firChanged = TapsDiffer(session_.Work(slot), ch, s.fir);
    // FIR fields are set in the image here only when both the taps and the mode change. If the
    // mode is unchanged, the FIR is left to StoreChannelFir in the switch below, and only in modes
    // 2 and 3.
    if (firChanged && modeChanged) {
        // The section block below carries the FIR's fields and taps.
        SetCell(slot, param::OutputFirTapsHigh, 0, o, s.fir.tapsHigh);
        SetCell(slot, param::OutputFirTapsLow, 0, o, s.fir.tapsLow);
        SetCell(slot, param::OutputFirLatencyHigh, 0, o, s.fir.latencyHigh);
        SetCell(slot, param::OutputFirLatencyLow, 0, o, s.fir.latencyLow);
        SetBitOf(slot, param::OutputFirStateMask, o, s.fir.optionBit);
        for (int k = 0; k < 16; ++k) {
            SetCell(slot, param::OutputFirNames, o, k, s.fir.name[At(k)]);
        }
        SetCell(slot, param::OutputFirXoverKind, 0, o, s.firType);
        SetCell(slot, param::OutputFirXoverFreqA, o, 0, s.firLpFreqHigh);
        SetCell(slot, param::OutputFirXoverFreqA, o, 1, s.firLpFreqLow);
        SetCell(slot, param::OutputFirXoverFreqB, o, 0, s.firHpFreqHigh);
        SetCell(slot, param::OutputFirXoverFreqB, o, 1, s.firHpFreqLow);
        SetCell(slot, param::OutputFirXoverParam1, 0, o, s.firAttIndex);
        SetCell(slot, param::OutputFirXoverParam2, 0, o, s.firWinType);
        // The taps are handed to the session together with the trimmed name.
        session_.SetChannelFir(slot, ch, s.fir.coefficients, NameText(s.fir.name));
    }

    // After a mode change the section block has carried everything: the
    // re-apply below only refreshes the editor and the curves.
    if (modeChanged) {
        // This runs before the per-block re-apply, so the mode, section and FIR are in place when
        // the bands are shown.
        ApplyRecalledXoverMode(slot, ch);
    }
    // After a mode change, SuspendSendEq is held over the re-apply so its blocks are not sent
    // again. Otherwise no flag is held.
    BusyGuard suspend = session_.Busy(modeChanged ? BusyFlag::SuspendSendEq : BusyFlag::None);
    // Modes 0..2 reapply 8 bands; mode 3 and above reapply 4.
    const int bands = mode <= 2 ? 8 : 4;
    for (int b = 0; b < bands; ++b) {
        eq.ApplyPeqBand(slot, ch, b);
        eq.CopyPeqBandToLinked(slot, ch, b);
    }
    eq.ApplyOutputEqBypass(slot, ch);
    eq.CopyOutputEqBypassToLinked(slot, ch);
    switch (mode) {
    case 0:
        // !modeChanged matters only in mode 1: after a mode change, ApplyRecalledXoverMode has
        // already computed and sent the FIR, so it is not sent twice.
        ApplyRecalledXover(slot, ch, 0, !modeChanged);
        ApplyRecalledXover(slot, ch, 1, !modeChanged);
        break;
    case 1:
        // One design covers both sides of the Zul crossover.
        ApplyRecalledXover(slot, ch, 0, !modeChanged);
        break;
    case 2:
    case 3:
        // Mode 3 also reapplies both crossover sections; mode 2 goes straight to the FIR bypass.
        if (mode == 3) {
            ApplyRecalledXover(slot, ch, 0, !modeChanged);
            ApplyRecalledXover(slot, ch, 1, !modeChanged);
        }
        eq.ApplyFirBypass(slot, ch);
        eq.CopyFirBypassToLinked(slot, ch);
        // After a mode change the FIR already went out with the section block, so neither the
        // store nor the linked copy runs.
        if (!modeChanged) {
            if (firChanged) {
                ChannelFir fir = FirOf(s.fir);
                // The frequencies are rebuilt from high and low bytes like the tap count: a high
                // byte of 3 and a low byte of 232 give 1000.
                fir.design = OutputFirDesign{s.firType, s.firLpFreqHigh * 256 + s.firLpFreqLow,
                                             s.firHpFreqHigh * 256 + s.firHpFreqLow, s.firAttIndex, s.firWinType};
                StoreChannelFir(session_, slot, ch, fir);
            }
            if (firChanged || LinkedFirDiffers(slot, ch)) {
                CopyChannelFirToLinked(session_, slot, ch);
            }
        }
        break;
    default:
        break;
    }
    // The mark is set for every recalled output, whatever its mode, while the suspension is still
    // held.
    session_.SetWorkWord(slot, WorkWord::OutputMark, o, 1);
    suspend.Release();
    // As for inputs, the latency link is checked after everything else, once the suspension is
    // released.
    commands_.latency->CheckLatencyLink(slot);
}

void EqSnapshotRecall::ApplyRecalledXover(int slot, int ch, int section, bool sendFir)
{
    EqCommands& eq = *commands_.eq;
    const int o = ch - kFirstOutput;
    // The mode is read from the image, which RecallOutput has already written, and not from the
    // snapshot. Mode 2 matches neither branch, so nothing is applied for it.
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, o);
    if (mode == 0 || mode == 3) {
        eq.ApplyXoverFilters(slot, ch, section);
        eq.CopyXoverFiltersToLinked(slot, ch, section);
    } else if (mode == 1) {
        if (sendFir) {
            commands_.computeAndSendFir(slot, ch);
        }
        const ParameterRecord& r = session_.Parameters(slot);
        // The latency text comes from the image's FIR latency bytes, read after the optional FIR
        // send.
        commands_.showXoverLatency(slot, ch,
                                   RecallLatencyText(r.Elem(param::OutputFirLatencyHigh, o) * 256 +
                                                     r.Elem(param::OutputFirLatencyLow, o)));
        eq.ApplyXoverFrequencies(slot, ch);
        eq.CopyXoverFrequenciesToLinked(slot, ch);
    }
}

void EqSnapshotRecall::ApplyRecalledXoverMode(int slot, int ch)
{
    const int o = ch - kFirstOutput;
    // The plot cursor is reset before anything is sent for the new mode.
    commands_.resetPlotCursor();
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, o);
    // The section block carries the whole recalled state, with a Zul
    // crossover's FIR designed for it first.
    if (mode == 1) {
        commands_.computeAndSendFir(slot, ch);
    }
    // The section is sent even for an unlinked output, and the mode command follows it.
    CopyOutputSectionToLinked(session_, slot, ch);
    // A first value of 1 addresses the output side, with the output index.
    session_.SendCommand(slot, kCmdEqMode, DeviceParams{1, static_cast<uint8_t>(o), static_cast<uint8_t>(mode)});
    if (Linked(slot, ch)) {
        for (int j = kFirstOutput; j < kChannels; ++j) {
            if (j != ch && Linked(slot, j)) {
                const uint8_t own = session_.Parameters(slot).Elem(param::OutputXoverMode, j - kFirstOutput);
                // Each linked output gets its own image mode, which CopyOutputSectionToLinked has
                // just set to this output's mode.
                session_.SendCommand(slot, kCmdEqMode, DeviceParams{1, static_cast<uint8_t>(j - kFirstOutput), own});
            }
        }
    }
}

// ---- The output filter section ----

void CopyOutputSectionToLinked(DeviceSession& session, int slot, int channel)
{
    // Input channels are ignored, and nothing is sent for them.
    if (!IsOutput(channel)) {
        return;
    }
    const int o = channel - kFirstOutput;
    const auto& links = session.Work(slot).ChannelLinkFlags;
    std::vector<int> linked;
    // An unlinked output leaves the list empty, and then only the span and its own FIR are
    // written.
    if (links.at(At(channel)) == 1) {
        for (int j = kFirstOutput; j < kChannels; ++j) {
            if (j != channel && links.at(At(j)) == 1) {
                linked.push_back(j);
            }
        }
    }
    if (!linked.empty()) {
        // A copy of the record is edited and then installed whole, so the linked outputs change in
        // one replace rather than cell by cell.
        ParameterRecord r = session.Parameters(slot);
        const auto copyBit = [&](const ParamField& mask, int to) {
            uint8_t byte = r[mask.record];
            // Copies bit o of the mask byte into bit to: when output 1 is linked to output 3, bit
            // 3 takes bit 1's value.
            SetBit(to, GetBit(o, byte), byte);
            r[mask.record] = byte;
        };
        for (int j : linked) {
            const int t = j - kFirstOutput;
            const auto copy = [&](const ParamField& f) { r.Elem(f, t) = r.Elem(f, o); };
            copy(param::OutputXoverMode);
            copyBit(param::OutputEqOnMask, t);
            for (const ParamField* f : kOutputBand) {
                // Only the first kOutputBandsKept bands of each field are copied.
                for (int b = 0; b < kOutputBandsKept; ++b) {
                    r.Cell(*f, t, b) = r.Cell(*f, o, b);
                }
            }
            for (const ParamField* f : {&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputLpFreqHigh,
                                        &param::OutputLpFreqLow}) {
                copy(*f);
            }
            const int mode = r.Elem(param::OutputXoverMode, o);
            // This follows the same rule as RecallOutput: mode 2 copies neither crossover setting.
            if (const ParamField* hp = HpSetting(mode)) {
                copy(*hp);
                copy(*LpSetting(mode));
            }
            if (mode == 1) {
                copyBit(param::OutputLowLatencyMask, t);
            }
            copyBit(param::OutputFirOnMask, t);
            for (const ParamField* f : {&param::OutputFirTapsHigh, &param::OutputFirTapsLow,
                                        &param::OutputFirLatencyHigh, &param::OutputFirLatencyLow,
                                        &param::OutputFirXoverKind, &param::OutputFirXoverParam1,
                                        &param::OutputFirXoverParam2}) {
                copy(*f);
            }
            copyBit(param::OutputFirStateMask, t);
            for (int k = 0; k < 16; ++k) {
                r.Cell(param::OutputFirNames, t, k) = r.Cell(param::OutputFirNames, o, k);
            }
            for (int k = 0; k < 2; ++k) {
                r.Cell(param::OutputFirXoverFreqA, t, k) = r.Cell(param::OutputFirXoverFreqA, o, k);
                r.Cell(param::OutputFirXoverFreqB, t, k) = r.Cell(param::OutputFirXoverFreqB, o, k);
            }
        }
        // One whole record: every view and every linked output's curves follow once.
        session.ReplaceImages(slot, kFromEdit, ImageSet{.parameters = r});
        for (int j : linked) {
            // The taps are copied only after the record is in place.
            session.CopyChannelFir(slot, channel, j);
        }
    }
    // The span from OutputEqOnMask to OutputFirXoverParam2 is sent whether or not any output was
    // linked.
    session.SendParameterSpan(slot, param::OutputEqOnMask, param::OutputFirXoverParam2);
    for (int j : linked) {
        session.WriteChannelFir(slot, j);
    }
    // The source output's FIR is written last, after the FIRs of its linked outputs.
    session.WriteChannelFir(slot, channel);
}

} // namespace olvo
