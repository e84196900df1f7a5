/*
 * Copies chosen sections of one channel onto another channel of the same side. CopyChannel holds
 * the destination muted on the device, then runs each chosen section in a fixed per-side order.
 * Each section first copies its fields in the program image only (CopyElem, CopyBit, CopyRow,
 * CopyCellAt). It then sends device commands built from the destination's new image values, or
 * writes whole image spans and rows with WriteSpan and WriteRow. Failed requests for the slot are
 * counted through the session's RequestFailed signal, and the editor is redrawn at the end with
 * sending suspended.
 */
#include "channel/ChannelCopy.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFields.h"
#include "channel/WholeApply.h"
#include "device/BitPacking.h"
#include "device/DeviceRequester.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <QObject>

#include <vector>

namespace olvo {

using namespace channel;

namespace {


// Order in which the chosen sections run on each side.
constexpr int kInputOrder[] = {0, 2, 3, 4, 5, 7, 6, 1};
// Outputs run gain, polarity, delay, compressor, limiter, hard limiter, filter chain, then mute.
constexpr int kOutputOrder[] = {0, 2, 3, 5, 6, 7, 4, 1};

// The seven compressor fields of each side, copied element by element before
// ChannelCommands::SendCompressor builds the long command from the image.
const ParamField* const kInputCompressorBytes[] = {
    &param::InputCompThreshold, &param::InputCompRatio, &param::InputCompAttack, &param::InputCompRelease,
    &param::InputCompByte5,     &param::InputCompMakeup, &param::InputLoudnessAux};
const ParamField* const kOutputCompressorBytes[] = {
    &param::OutputCompThreshold, &param::OutputCompRatio,  &param::OutputCompAttack, &param::OutputCompRelease,
    &param::OutputCompByte5,     &param::OutputCompMakeup, &param::OutputDynByteA};
// The five per-band fields; each band is one column of these fields, with one row per channel.
const ParamField* const kInputBandFields[] = {&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                              &param::InputPeqQ, &param::InputPeqGain};
const ParamField* const kOutputBandFields[] = {&param::OutputPeqType, &param::OutputPeqFreqHigh,
                                               &param::OutputPeqFreqLow, &param::OutputPeqQ, &param::OutputPeqGain};

} // namespace

// Every setup pointer is dereferenced here, so each must be non-null when the object is built.
ChannelCopy::ChannelCopy(const ChannelCopySetup& setup, EqCompareMemories& compare)
    : session_(*setup.session), channel_(*setup.channel), apply_(*setup.apply),
      computeAndSendFir_(setup.computeAndSendFir), compare_(compare)
{
}

// ---- Small steps ----

void ChannelCopy::Send(int slot, int command, std::initializer_list<int> params)
{
    // The bytes go in list order and the unused ones stay zero; each int is cut to its low byte,
    // so {1, 3, 2} fills the first three bytes with 1, 3 and 2.
    DeviceParams p{};
    size_t k = 0;
    for (int v : params) {
        p.at(k++) = static_cast<uint8_t>(v);
    }
    session_.SendCommand(slot, static_cast<uint8_t>(command), p);
}

void ChannelCopy::CopyElem(int slot, const ParamField& field, int from, int to)
{
    // Element `from` of the field is written into element `to`, with row 0 and column `to`, in the
    // image only; the section's own Send carries it to the device.
    session_.SetParameterCell(slot, field, 0, to, session_.Parameters(slot).Elem(field, from), WriteMode::ImageOnly);
}

void ChannelCopy::CopyBit(int slot, const ParamField& mask, int from, int to)
{
    // The whole mask byte is rewritten with only bit `to` changed. For example, copying from 1 to
    // 3 with byte 0b0010 gives 0b1010.
    uint8_t byte = session_.Parameters(slot)[mask.record];
    SetBit(to, GetBit(from, byte), byte);
    session_.SetParameterCell(slot, mask, 0, 0, byte, WriteMode::ImageOnly);
}

void ChannelCopy::CopyRow(int slot, const ParamField& field, int from, int to)
{
    // Every column of row `from` is gathered first, then written as row `to` in the image only.
    std::vector<uint8_t> row(static_cast<size_t>(field.cols));
    for (int j = 0; j < field.cols; ++j) {
        row[static_cast<size_t>(j)] = session_.Parameters(slot).Cell(field, from, j);
    }
    session_.SetParameterRow(slot, field, to, row, WriteMode::ImageOnly);
}

// Copies one column, such as an EQ band, between two rows of a matrix field, in the image only.
void ChannelCopy::CopyCellAt(int slot, const ParamField& field, int fromRow, int toRow, int col)
{
    session_.SetParameterCell(slot, field, toRow, col, session_.Parameters(slot).Cell(field, fromRow, col),
                              WriteMode::ImageOnly);
}

void ChannelCopy::WriteSpan(int slot, const ParamField& first, const ParamField& last)
{
    // Unlike the ImageOnly copies, this uses the session's default write, so the bytes from
    // `first` through `last` reach the device.
    session_.SetParameterSpan(slot, first, last, ImageSpanBytes(session_.Parameters(slot), first, last));
}

void ChannelCopy::WriteRow(int slot, const ParamField& field, int row)
{
    // Sends the image's current row with the default write mode, after a CopyRow has filled it.
    std::vector<uint8_t> bytes(static_cast<size_t>(field.cols));
    for (int j = 0; j < field.cols; ++j) {
        bytes[static_cast<size_t>(j)] = session_.Parameters(slot).Cell(field, row, j);
    }
    session_.SetParameterRow(slot, field, row, bytes);
}

// FIR name text, response curves and taps of a channel.
void ChannelCopy::CopyFirData(int slot, int from, int to) { session_.CopyChannelFir(slot, from, to); }

// ---- The copy ----

bool ChannelCopy::CopyChannel(int slot, int source, int destination, const CopySections& sections)
{
    bool failed = false;
    // `failed` latches on the first RequestFailed for this slot; signals for other slots leave it
    // unchanged. The connection lives until the disconnect below.
    const QMetaObject::Connection watch = QObject::connect(
        &session_, &DeviceSession::RequestFailed, [&failed, slot](int s, int, int) { failed = failed || s == slot; });
    // Kept so that a device that was active before the copy and is inactive after it also counts
    // as a failure.
    const bool wasActive = session_.Device(slot).Active;

    // A mixed pair (an input with an output) skips every section but still reaches the redraw
    // below.
    const bool inputs = IsInput(source) && IsInput(destination);
    const bool outputs = IsOutput(source) && IsOutput(destination);
    if (inputs || outputs) {
        const int side = inputs ? 0 : 1;
        const int to = Index(destination);
        const int from = Index(source);
        const ParamField& muteMask = kMuteMask.Of(destination);
        // When the destination's mute bit is clear in the image, command value 1 is sent before
        // any section runs. The same check after the sections sends 0, so a copied set mute bit
        // leaves the device holding the destination muted.
        if (GetBit(to, session_.Parameters(slot)[muteMask.record]) == 0) {
            Send(slot, kCmdMute, {side, to, 1});
        }
        for (int section : inputs ? kInputOrder : kOutputOrder) {
            // Only entries equal to 1 run; any other value skips the section.
            if (sections[static_cast<size_t>(section)] != 1) {
                continue;
            }
            if (inputs) {
                CopyInputSection(slot, from, to, section);
            } else {
                CopyOutputSection(slot, from, to, section);
                // Each chosen output section marks the destination as edited, whether or not its
                // bytes changed.
                session_.MarkOutputChanged(slot, to);
            }
        }
        if (GetBit(to, session_.Parameters(slot)[muteMask.record]) == 0) {
            Send(slot, kCmdMute, {side, to, 0});
        }
    }

    {
        // The redraw runs under SuspendSend so that the apply calls send nothing. Page 13 redraws
        // the whole device, a page showing the destination redraws that channel, and any other
        // page is left alone.
        const BusyGuard quiet = session_.Busy(BusyFlag::SuspendSend);
        const int page = channel_.Shown().EditorPage(slot);
        if (page == 13) {
            apply_.ApplyDeviceState(slot);
        } else if (page == destination && page < 12) {
            apply_.ApplyChannelState(slot);
        }
    }
    QObject::disconnect(watch);
    return !failed && (!wasActive || session_.Device(slot).Active);
}

// Gain, mute, polarity and delay, which both sides keep alike; false for
// the other sections.
bool ChannelCopy::CopyLevelSection(int slot, int channel, int from, int to, int section)
{
    // The sends read `r` after the copies, so they carry the destination's new values; `channel`
    // picks the side's field set and the side byte.
    const ParameterRecord& r = session_.Parameters(slot);
    const int side = Side(channel);
    switch (section) {
    case kCopyGain:
        CopyElem(slot, kGainHigh.Of(channel), from, to);
        CopyElem(slot, kGainLow.Of(channel), from, to);
        Send(slot, kCmdGain, {side, to, r.Elem(kGainHigh.Of(channel), to), r.Elem(kGainLow.Of(channel), to)});
        return true;
    case kCopyPolarity:
        CopyBit(slot, kPolarityMask.Of(channel), from, to);
        Send(slot, kCmdPolarity, {side, to, GetBit(to, r[kPolarityMask.Of(channel).record])});
        return true;
    case kCopyDelay:
        CopyElem(slot, kDelayHigh.Of(channel), from, to);
        CopyElem(slot, kDelayLow.Of(channel), from, to);
        CopyElem(slot, kDelayFine.Of(channel), from, to);
        Send(slot, kCmdDelay, {side, to, r.Elem(kDelayHigh.Of(channel), to), r.Elem(kDelayLow.Of(channel), to),
                               r.Elem(kDelayFine.Of(channel), to)});
        return true;
    // The mute bit is copied into the image only; CopyChannel's final check decides whether an
    // unmute command follows.
    case kCopyMute:
        // Sent by the final unmute, or held muted.
        CopyBit(slot, kMuteMask.Of(channel), from, to);
        return true;
    default:
        return false;
    }
}

// The level sections take the input index as their channel number, since inputs are channels 0..3.
void ChannelCopy::CopyInputSection(int slot, int s, int i, int section)
{
    const ParameterRecord& r = session_.Parameters(slot);
    if (CopyLevelSection(slot, i, s, i, section)) {
        return;
    }
    switch (section) {
    case kCopyInputGate:
        CopyElem(slot, kGateThreshold, s, i);
        CopyElem(slot, kGateAttack, s, i);
        CopyElem(slot, kGateBypassRelease, s, i);
        // The command's byte order (attack, bypass/release, threshold) differs from the order in
        // which the fields are copied.
        Send(slot, kCmdNoiseGate, {i, r.Elem(kGateAttack, i), r.Elem(kGateBypassRelease, i), r.Elem(kGateThreshold, i)});
        break;
    case kCopyInputLoudness:
        for (const ParamField* f : {&kLoudnessBypassLow, &kLoudnessHigh, &kLoudnessSpeedA, &kLoudnessSpeedB}) {
            CopyElem(slot, *f, s, i);
        }
        Send(slot, kCmdLoudness, {i, r.Elem(kLoudnessBypassLow, i), r.Elem(kLoudnessHigh, i), r.Elem(kLoudnessSpeedA, i),
                                  r.Elem(kLoudnessSpeedB, i)});
        break;
    case kCopyInputCompressor:
        for (const ParamField* f : kInputCompressorBytes) {
            CopyElem(slot, *f, s, i);
        }
        channel_.SendCompressor(slot, i);
        break;
    case kCopyInputEqualizer:
        // The mode is copied and sent only when it differs, and before the band copy, because
        // CopyInputEqData sizes its loop from the destination's mode.
        if (r.Elem(param::InputEqMode, i) != r.Elem(param::InputEqMode, s)) {
            CopyElem(slot, param::InputEqMode, s, i);
            Send(slot, kCmdEqMode, {0, i, r.Elem(param::InputEqMode, i)});
        }
        CopyInputEqData(slot, s, i);
        compare_.ClearEqCompare(slot, i);
        // The latency bytes go out as a delay command with side byte 3.
        CopyElem(slot, param::LatencyBytesA, s, i);
        CopyElem(slot, param::LatencyBytesB, s, i);
        Send(slot, kCmdDelay, {3, i, r.Elem(param::LatencyBytesA, i), r.Elem(param::LatencyBytesB, i)});
        break;
    default:
        break;
    }
}

void ChannelCopy::CopyInputEqData(int slot, int s, int i)
{
    const ParameterRecord& r = session_.Parameters(slot);
    const int mode = r.Elem(param::InputEqMode, i);
    // Modes 0 and 1 carry 31 bands, and modes 2 and above carry 13. For example, mode 3 copies 13
    // bands, the second section's on bit (odd mode) and the FIR (modes 2 and 3).
    const int bands = mode < 2 ? 31 : 13;
    for (int b = 0; b < bands; ++b) {
        for (const ParamField* f : kInputBandFields) {
            CopyCellAt(slot, *f, s, i, b);
        }
        Send(slot, kCmdPeqBand, {0, i, b, r.Cell(param::InputPeqType, i, b), r.Cell(param::InputPeqFreqHigh, i, b),
                                 r.Cell(param::InputPeqFreqLow, i, b), r.Cell(param::InputPeqQ, i, b),
                                 r.Cell(param::InputPeqGain, i, b)});
    }
    CopyBit(slot, param::InputEqOnMask, s, i);
    Send(slot, kCmdEqBypass, {0, i, GetBit(i, r[param::InputEqOnMask.record])});
    if (mode % 2 == 1) {
        // The second EQ section's on bit of input i sits at bit i + 4 of the same mask byte.
        CopyBit(slot, param::InputEqOnMask, s + 4, i + 4);
        Send(slot, kCmdEqBypass, {0, i + 4, GetBit(i + 4, r[param::InputEqOnMask.record])});
    }
    if (mode == 2 || mode == 3) {
        // The FIR's on bit, name row, tap count, latency and state bit are all copied in the image
        // before its data is copied and uploaded.
        CopyBit(slot, param::InputFirOnMask, s, i);
        CopyRow(slot, param::InputFirNames, s, i);
        for (const ParamField* f : {&param::InputFirTapsHigh, &param::InputFirTapsLow, &param::InputFirLatencyHigh,
                                    &param::InputFirLatencyLow}) {
            CopyElem(slot, *f, s, i);
        }
        CopyBit(slot, param::InputFirStateMask, s, i);
        CopyFirData(slot, s, i);
        SendInputFirBlocks(slot, i);
    }
}

void ChannelCopy::SendInputFirBlocks(int slot, int i)
{
    // The FIR is sent from the image first, then its bypass bit.
    channel_.SendInputFir(slot, i);
    Send(slot, kCmdFirBypass, {0, i, GetBit(i, session_.Parameters(slot)[param::InputFirOnMask.record])});
}

void ChannelCopy::CopyOutputSection(int slot, int p, int o, int section)
{
    const ParameterRecord& r = session_.Parameters(slot);
    // The output fields are indexed by `o`, while the level sections, the compressor send and the
    // compare memory take the channel number kFirstOutputChannel + o.
    const int destination = kFirstOutputChannel + o;
    if (CopyLevelSection(slot, destination, p, o, section)) {
        return;
    }
    switch (section) {
    case kCopyOutputCompressor:
        for (const ParamField* f : kOutputCompressorBytes) {
            CopyElem(slot, *f, p, o);
        }
        channel_.SendCompressor(slot, destination);
        break;
    case kCopyOutputLimiter:
        CopyElem(slot, kLimThreshold, p, o);
        CopyElem(slot, kLimRelease, p, o);
        CopyElem(slot, kLimBypassAttack, p, o);
        // The command's byte order is release, bypass/attack, threshold.
        Send(slot, kCmdLimiter, {o, r.Elem(kLimRelease, o), r.Elem(kLimBypassAttack, o), r.Elem(kLimThreshold, o)});
        break;
    case kCopyOutputHardLimiter:
        CopyElem(slot, kHardLimit, p, o);
        CopyElem(slot, kHardLimitAttack, p, o);
        Send(slot, kCmdHardLimiter, {o, r.Elem(kHardLimit, o), r.Elem(kHardLimitAttack, o)});
        break;
    case kCopyOutputFilterChain:
        CopyOutputFilterChain(slot, p, o);
        compare_.ClearEqCompare(slot, destination);
        // The output latency bytes go out as a delay command with side byte 4.
        CopyElem(slot, param::LatencyBytesC, p, o);
        CopyElem(slot, param::LatencyBytesD, p, o);
        Send(slot, kCmdDelay, {4, o, r.Elem(param::LatencyBytesC, o), r.Elem(param::LatencyBytesD, o)});
        break;
    default:
        break;
    }
}

void ChannelCopy::CopyOutputFilterChain(int slot, int p, int o)
{
    const ParameterRecord& r = session_.Parameters(slot);
    const int destination = kFirstOutputChannel + o;
    CopyBit(slot, param::OutputEqOnMask, p, o);
    Send(slot, kCmdEqBypass, {1, o, GetBit(o, r[param::OutputEqOnMask.record])});
    for (int b = 0; b < 8; ++b) {
        for (const ParamField* f : kOutputBandFields) {
            CopyCellAt(slot, *f, p, o, b);
        }
        Send(slot, kCmdPeqBand, {1, o, b, r.Cell(param::OutputPeqType, o, b), r.Cell(param::OutputPeqFreqHigh, o, b),
                                 r.Cell(param::OutputPeqFreqLow, o, b), r.Cell(param::OutputPeqQ, o, b),
                                 r.Cell(param::OutputPeqGain, o, b)});
    }
    // Crossover and FIR fields; each block carries every output's bytes.
    for (const ParamField* f : {&param::OutputHpSlope, &param::OutputHpFreqHigh, &param::OutputHpFreqLow,
                                &param::OutputLpSlope, &param::OutputLpFreqHigh, &param::OutputLpFreqLow}) {
        CopyElem(slot, *f, p, o);
    }
    // Sent once, after all six crossover fields are copied, because each span holds every output's
    // bytes.
    WriteSpan(slot, param::OutputHpSlope, param::OutputLpFreqLow);
    for (const ParamField* f : {&param::OutputHpShape, &param::OutputLpShape, &param::OutputLatency19Flag,
                                &param::OutputLatency40Flag}) {
        CopyElem(slot, *f, p, o);
    }
    CopyBit(slot, param::OutputLowLatencyMask, p, o);
    CopyBit(slot, param::OutputFirOnMask, p, o);
    WriteSpan(slot, param::OutputHpShape, param::OutputFirOnMask);
    // The FIR name is taken from the work copy at the source's channel number and given to the
    // destination before the name row is copied and sent.
    const std::string firName = session_.Work(slot).FirNames.at(static_cast<size_t>(kFirstOutputChannel + p));
    session_.SetFirName(slot, destination, firName);
    CopyRow(slot, param::OutputFirNames, p, o);
    WriteRow(slot, param::OutputFirNames, o);
    CopyElem(slot, param::OutputFirTapsHigh, p, o);
    CopyElem(slot, param::OutputFirTapsLow, p, o);
    WriteSpan(slot, param::OutputFirTapsHigh, param::OutputFirTapsLow);
    CopyElem(slot, param::OutputFirXoverKind, p, o);
    WriteSpan(slot, param::OutputFirXoverKind, param::OutputFirXoverKind);
    CopyRow(slot, param::OutputFirXoverFreqA, p, o);
    CopyRow(slot, param::OutputFirXoverFreqB, p, o);
    CopyElem(slot, param::OutputFirXoverParam1, p, o);
    CopyElem(slot, param::OutputFirXoverParam2, p, o);
    WriteSpan(slot, param::OutputFirXoverFreqA, param::OutputFirXoverParam2);

    // Compared before the copy; `changed` decides whether the single mode command is sent or the
    // mode's blocks are refreshed one by one.
    const bool changed = r.Elem(param::OutputXoverMode, o) != r.Elem(param::OutputXoverMode, p);
    if (changed) {
        CopyElem(slot, param::OutputXoverMode, p, o);
    }
    // Read after the copy, so `m` is the source's mode whether or not it changed.
    const int m = r.Elem(param::OutputXoverMode, o);
    const int firBypass = GetBit(o, r[param::OutputFirOnMask.record]);
    // Sends crossover section 0 (high pass) and section 1 (low pass) with the given slope fields;
    // mode 3 passes the shape fields instead.
    auto sendXover = [&](const ParamField& hpSlope, const ParamField& lpSlope) {
        Send(slot, kCmdXoverSection, {o, 0, r.Elem(param::OutputHpFreqHigh, o), r.Elem(param::OutputHpFreqLow, o),
                               r.Elem(hpSlope, o)});
        Send(slot, kCmdXoverSection, {o, 1, r.Elem(param::OutputLpFreqHigh, o), r.Elem(param::OutputLpFreqLow, o),
                               r.Elem(lpSlope, o)});
    };
    // Copies the FIR latency and state in the image, sends that span, then copies the FIR data and
    // uploads it for the destination.
    auto copyFir = [&] {
        CopyElem(slot, param::OutputFirLatencyHigh, p, o);
        CopyElem(slot, param::OutputFirLatencyLow, p, o);
        CopyBit(slot, param::OutputFirStateMask, p, o);
        WriteSpan(slot, param::OutputFirLatencyHigh, param::OutputFirStateMask);
        CopyFirData(slot, kFirstOutputChannel + p, destination);
        session_.WriteChannelFir(slot, destination);
    };
    // Mode 0 is crossover only, mode 1 has its FIR designed by the hook, and modes 2 and 3 copy
    // the source's FIR. A changed mode sends only the mode command after these steps; another
    // value of `m` sends nothing beyond the span writes above.
    switch (m) {
    case 0:
        if (changed) {
            Send(slot, kCmdEqMode, {1, o, m});
        } else {
            sendXover(param::OutputHpSlope, param::OutputLpSlope);
        }
        break;
    case 1:
        computeAndSendFir_(slot, destination);
        if (changed) {
            Send(slot, kCmdEqMode, {1, o, m});
        } else {
            Send(slot, kCmdApplyFilterData, {1, o});
        }
        break;
    case 2:
        copyFir();
        if (changed) {
            Send(slot, kCmdEqMode, {1, o, m});
        } else {
            Send(slot, kCmdApplyFilterData, {1, o});
            Send(slot, kCmdFirBypass, {1, o, firBypass});
        }
        break;
    case 3:
        copyFir();
        if (changed) {
            Send(slot, kCmdEqMode, {1, o, m});
        } else {
            sendXover(param::OutputHpShape, param::OutputLpShape);
            Send(slot, kCmdApplyFilterData, {1, o});
            Send(slot, kCmdFirBypass, {1, o, firBypass});
        }
        break;
    default:
        break;
    }
}

} // namespace olvo
