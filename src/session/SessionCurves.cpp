/*
 * Keeps response curves only for the channels that some CurveHold holds, and counts the holds per
 * device slot and channel so that a channel's curves are sized and computed on its first hold and
 * dropped on its last release. A parameter write reaches NoteFieldChange, which records per
 * channel which PEQ bands, crossover curves and totals went stale. Flush computes that set once,
 * right away when no ChangeBatch is open. Replacing a whole image rebuilds every kept channel of
 * the device. The DeviceSession methods at the end forward to this object, and CurveHold pairs
 * Acquire with Release.
 */
#include "session/SessionCurves.h"

#include "common/ChannelLabels.h"
#include "device/DeviceTable.h"
#include "device/FieldLayout.h"
#include "device/ParameterRecord.h"
#include "session/ChannelRecordCurves.h"
#include "session/DeviceSession.h"

#include <bit>
#include <stdexcept>
#include <utility>
#include <vector>

namespace olvo {

namespace {

// The table indices of the fields a build of a channel reads beyond its PEQ
// bands and crossover filters, and of the fields that shape those filters.
const int kFirstInputField = ParamFieldId(param::InputMuteMask);
const int kFirstRoutingField = ParamFieldId(param::RoutingMatrix);
const int kFirstOutputField = ParamFieldId(param::OutputNames);
// NoteFieldChange depends on the table's order. Input fields run from the input mute mask up to
// the routing matrix, routing fields are skipped, and output fields run from the output names up
// to the program option byte.
const int kFirstProgramField = ParamFieldId(param::ProgramOptionByte);

// A linear search over the five input and five output PEQ fields. For these fields,
// NoteFieldChange reads the written element indices as band numbers.
bool IsPeqField(int field)
{
    for (const ParamField& f : {param::InputPeqType, param::InputPeqFreqHigh, param::InputPeqFreqLow, param::InputPeqQ,
                                param::InputPeqGain, param::OutputPeqType, param::OutputPeqFreqHigh,
                                param::OutputPeqFreqLow, param::OutputPeqQ, param::OutputPeqGain}) {
        if (ParamFieldId(f) == field) {
            return true;
        }
    }
    return false;
}

// These are the eleven output fields that make the crossover curves stale, and for a mode 1 output
// its FIR curve as well.
bool IsXoverField(int field)
{
    for (const ParamField& f : {param::OutputXoverMode, param::OutputHpSlope, param::OutputHpFreqHigh,
                                param::OutputHpFreqLow, param::OutputLpSlope, param::OutputLpFreqHigh,
                                param::OutputLpFreqLow, param::OutputHpShape, param::OutputLpShape,
                                param::OutputLatency19Flag, param::OutputLatency40Flag}) {
        if (ParamFieldId(f) == field) {
            return true;
        }
    }
    return false;
}

// An input is never mode 1. For an output, channel - 4 is its element in the per-output crossover
// mode field.
bool IsZulOutput(const ParameterRecord& record, int channel)
{
    return IsOutput(channel) && record.Elem(param::OutputXoverMode, channel - 4) == 1;
}

} // namespace

// No channel has curves until Acquire sizes them, so every build path first checks that the
// channel is kept.
SessionCurves::SessionCurves(const DeviceImages& images, std::function<FunctionLocks(int)> locks,
                             std::function<void(int, int)> changed)
    : images_(images), locks_(std::move(locks)), changed_(std::move(changed)),
      curves_(std::make_unique<ResponseCurves>())
{
}

SessionCurves::~SessionCurves() = default;

// The first loop only counts holds. A channel becomes fresh when its count was zero and it had no
// sized curves yet. For example, with channels 0b101 and counts {0, _, 2}, channel 0 rises to 1
// and is fresh, while channel 2 rises to 3 and is not.
void SessionCurves::Acquire(int slot, uint16_t channels) const
{
    auto& holds = holds_.at(static_cast<size_t>(slot));
    uint16_t fresh = 0;
    for (int c = 0; c < kCurveChannels; ++c) {
        if (((channels >> c) & 1u) && holds[static_cast<size_t>(c)]++ == 0 && !curves_->IsChannelSized(slot, c)) {
            fresh = static_cast<uint16_t>(fresh | (1u << c));
        }
    }
    for (int c = 0; c < kCurveChannels; ++c) {
        if ((fresh >> c) & 1u) {
            curves_->SizeChannelCurves(slot, c, true);
        }
    }
    // The FIR responses come before the builds, so the totals built next can take them in.
    ComputeFirResponses(slot, fresh);
    BuildChannels(slot, fresh);
}

// A count already at zero is left alone, so an extra release cannot wrap the uint16_t. Curves are
// dropped only when a count falls from 1 to 0.
void SessionCurves::Release(int slot, uint16_t channels) const
{
    auto& holds = holds_.at(static_cast<size_t>(slot));
    for (int c = 0; c < kCurveChannels; ++c) {
        if (((channels >> c) & 1u) && holds[static_cast<size_t>(c)] > 0 && --holds[static_cast<size_t>(c)] == 0) {
            curves_->SizeChannelCurves(slot, c, false);
        }
    }
}

// Only the totals are rebuilt, from block curves assumed to be current. The listener hears of the
// change afterwards.
void SessionCurves::BuildChannel(int slot, int channel)
{
    BuildPlotCurves(*curves_, slot, channel, images_.Parameters(slot), locks_(slot));
    changed_(slot, channel);
}

// A channel out of range or not held is ignored without a signal.
void SessionCurves::RecomputeChannel(int slot, int channel)
{
    if (channel < 0 || channel >= kCurveChannels || !Kept(slot, channel)) {
        return;
    }
    BuildChannels(slot, static_cast<uint16_t>(1u << channel));
    changed_(slot, channel);
}

// Every channel is built before any listener is told, so no listener sees a partly rebuilt device.
void SessionCurves::RecomputeDevice(int slot)
{
    const uint16_t kept = curves_->SizedChannels(slot);
    BuildChannels(slot, kept);
    for (int c = 0; c < kCurveChannels; ++c) {
        if ((kept >> c) & 1u) {
            changed_(slot, c);
        }
    }
}

// An input has 31 PEQ bands and no crossover. An output has 8 bands plus its two crossover curves,
// 0 and 1. Several channels go to the multithreaded device build.
void SessionCurves::BuildChannels(int slot, uint16_t channels) const
{
    if (channels == 0) {
        return;
    }
    // One channel: the build with the cache of recent builds, which a whole
    // device does without; the curves are the same.
    if (std::has_single_bit(channels)) {
        // The single set bit gives the channel: 0b1000 gives channel 3.
        const int channel = std::countr_zero(channels);
        const ParameterRecord& record = images_.Parameters(slot);
        for (int b = 0; b < (IsInput(channel) ? 31 : 8); ++b) {
            ComputePeqBandCurve(*curves_, slot, record, channel, b);
        }
        if (!IsInput(channel)) {
            ComputeXoverCurve(*curves_, slot, record, channel, 0);
            ComputeXoverCurve(*curves_, slot, record, channel, 1);
        }
        BuildPlotCurves(*curves_, slot, channel, record, locks_(slot));
        return;
    }
    RecomputeDeviceCurves(*curves_, slot, images_.Parameters(slot), locks_(slot), DeviceCurveThreads(), channels);
}

// This does nothing until SetFftObject has given an FFT object. Each set bit computes from the
// parameter record and the work record's taps.
void SessionCurves::ComputeFirResponses(int slot, uint16_t channels) const
{
    if (!fft_) {
        return;
    }
    for (int c = 0; c < kCurveChannels; ++c) {
        if ((channels >> c) & 1u) {
            ComputeChannelFirCurves(*curves_, slot, c, images_.Parameters(slot), images_.Work(slot), *fft_);
        }
    }
}

// It returns false, and signals nothing, for a bad or unheld channel, a missing FFT object, or a
// failed computation. Only a computed response leads to new totals and a signal.
bool SessionCurves::RecomputeFirResponse(int slot, int channel)
{
    if (channel < 0 || channel >= kCurveChannels || !Kept(slot, channel) || !fft_ ||
        !ComputeChannelFirCurves(*curves_, slot, channel, images_.Parameters(slot), images_.Work(slot), *fft_)) {
        return false;
    }
    BuildChannel(slot, channel);
    return true;
}

// Writes outside the input and output ranges, routing writes, and writes to a device with no sized
// curves are all dropped here.
void SessionCurves::NoteFieldChange(int slot, int field, int row, int first, int count)
{
    // Curves are kept only for the channels a window shows; an edit of any
    // other draws nothing.
    if (field < kFirstInputField || field >= kFirstProgramField ||
        (field >= kFirstRoutingField && field < kFirstOutputField) || !curves_->IsSized(slot)) {
        return;
    }
    // Routing fields were excluded above, so anything below the routing matrix is an input field.
    const bool input = field < kFirstRoutingField;
    const ParamField& f = kParameterFields[static_cast<size_t>(field)];
    const int sideCount = input ? kMaxInputs : kMaxOutputs;
    const int base = input ? 0 : kFirstOutputChannel;
    // A field with a row per channel names its channel by the row, a field
    // with an element per channel by the elements; a mask concerns them all.
    std::vector<int> channels;
    // For example, an output field whose cols equal kMaxOutputs, written with first = 2 and count
    // = 3, yields output channels base+2, base+3 and base+4.
    if (f.rows == sideCount) {
        channels.push_back(base + row);
    } else if (f.cols == sideCount) {
        for (int k = first; k < first + count; ++k) {
            channels.push_back(base + k);
        }
    } else {
        for (int k = 0; k < sideCount; ++k) {
            channels.push_back(base + k);
        }
    }
    // Noted, and computed once when the user's action ends: a frequency is
    // two bytes, a band edit several fields, and each would rebuild the channel.
    Pending& pending = pending_.at(static_cast<size_t>(slot));
    for (int channel : channels) {
        if (!Kept(slot, channel)) {
            continue;
        }
        const auto c = static_cast<size_t>(channel);
        if (IsPeqField(field)) {
            for (int b = first; b < first + count; ++b) {
                // Each band is a bit of a uint32_t, so band numbers must stay below 32. Inputs use
                // bands 0 to 30.
                pending.bands[c] |= 1u << b;
            }
        } else if (IsXoverField(field)) {
            pending.xovers = static_cast<uint16_t>(pending.xovers | (1u << channel));
        }
        pending.builds = static_cast<uint16_t>(pending.builds | (1u << channel));
    }
}

// The pending set is taken and cleared before any computation. A write noted during the builds
// therefore waits for the next Flush instead of being lost in this one.
void SessionCurves::Flush(int slot)
{
    const Pending pending = std::exchange(pending_.at(static_cast<size_t>(slot)), Pending{});
    if (pending.builds == 0) {
        return;
    }
    const ParameterRecord& record = images_.Parameters(slot);
    for (int channel = 0; channel < kCurveChannels; ++channel) {
        // Kept is checked again because a hold may have been released between the note and this
        // flush.
        if (((pending.builds >> channel) & 1u) == 0 || !Kept(slot, channel)) {
            continue;
        }
        const uint32_t bands = pending.bands[static_cast<size_t>(channel)];
        for (int b = 0; b < 32; ++b) {
            if ((bands >> b) & 1u) {
                ComputePeqBandCurve(*curves_, slot, record, channel, b);
            }
        }
        // The order is: bands first, then mode 1's FIR curve, then the crossovers, and the totals
        // last, through BuildChannel, which also signals.
        if ((pending.xovers >> channel) & 1u) {
            // Mode 1's FIR curve is drawn over its design filters.
            if (IsZulOutput(record, channel)) {
                ComputeFirResponses(slot, static_cast<uint16_t>(1u << channel));
            }
            ComputeXoverCurve(*curves_, slot, record, channel, 0);
            ComputeXoverCurve(*curves_, slot, record, channel, 1);
        }
        BuildChannel(slot, channel);
    }
}

// When the work record was replaced, every kept channel gets new FIR responses, because the taps
// may all have changed. Otherwise only mode 1 outputs do, since their FIR curve follows the
// parameter record.
void SessionCurves::ImageReplaced(int slot, bool work)
{
    // Only the channels a window shows are rebuilt, all of them at once: every
    // view of the device has fresh curves.
    if (!curves_->IsSized(slot)) {
        return;
    }
    // Mode 1's FIR curve follows its record as well as its taps.
    const uint16_t kept = curves_->SizedChannels(slot);
    uint16_t fir = 0;
    for (int c = 0; c < kCurveChannels; ++c) {
        if (((kept >> c) & 1u) && (work || IsZulOutput(images_.Parameters(slot), c))) {
            fir = static_cast<uint16_t>(fir | (1u << c));
        }
    }
    ComputeFirResponses(slot, fir);
    RecomputeDevice(slot);
}

// ---- The session's face ----

bool DeviceSession::RecomputeFirResponse(int slot, int channel) { return curves_->RecomputeFirResponse(slot, channel); }

void DeviceSession::RecomputeChannelCurves(int slot, int channel) { curves_->RecomputeChannel(slot, channel); }

void DeviceSession::RecomputeDeviceCurves(int slot) { curves_->RecomputeDevice(slot); }

// The channel is checked here. The slot is checked by CurveHold's constructor.
CurveHold DeviceSession::HoldChannelCurves(int slot, int channel) const
{
    if (channel < 0 || channel >= kCurveChannels) {
        throw std::out_of_range("curve channel");
    }
    return CurveHold(*this, slot, static_cast<uint16_t>(1u << channel));
}

// One hold covers every curve channel of the device.
CurveHold DeviceSession::HoldDeviceCurves(int slot) const { return CurveHold(*this, slot, kAllCurveChannels); }

CurveHold::CurveHold(const DeviceSession& session, int slot, uint16_t channels)
    : session_(&session), slot_(slot), channels_(channels)
{
    // The slot is checked before Acquire, so a hold whose constructor throws has counted nothing.
    if (slot < 0 || slot >= kCurveDevices) {
        throw std::out_of_range("curve slot");
    }
    session.curves_->Acquire(slot, channels);
}

// The hold first gives up its own channels, then takes the other's. The source is emptied so that
// its own Release does nothing. Self-assignment changes nothing.
CurveHold& CurveHold::operator=(CurveHold&& other) noexcept
{
    if (this != &other) {
        Release();
        session_ = other.session_;
        slot_ = other.slot_;
        channels_ = other.channels_;
        other.session_.clear();
        other.channels_ = 0;
    }
    return *this;
}

// Calling this twice is harmless, because the first call clears the session and the channel bits.
void CurveHold::Release()
{
    if (session_ && channels_ != 0) {
        session_->curves_->Release(slot_, channels_);
    }
    session_.clear();
    channels_ = 0;
}

// Inside a ChangeBatch (batchDepth_ > 0) the change is only noted. Outside one, it is computed at
// once.
void DeviceSession::OnParameterFieldChanged(int slot, int field, int row, int first, int count)
{
    curves_->NoteFieldChange(slot, field, row, first, count);
    if (batchDepth_ == 0) {
        curves_->Flush(slot);
    }
}

// Only kinds within kImageAll matter. The work bit decides whether every kept channel's FIR
// response is recomputed.
void DeviceSession::OnImageReplaced(int slot, int kinds)
{
    if ((kinds & kImageAll) != 0) {
        curves_->ImageReplaced(slot, (kinds & kImageWork) != 0);
    }
}

// The vectors are moved in. at() throws for a channel out of range before anything changes. The
// data is stored even for a channel whose curves are not kept, and in that case the recompute does
// nothing.
void DeviceSession::SetImportedResponse(int slot, int channel, std::vector<float> magnitude, std::vector<float> phase)
{
    DeviceCurves& dc = curves_->Curves().Device(slot);
    dc.ExtIrMagnitude.at(static_cast<size_t>(channel)) = std::move(magnitude);
    dc.ExtIrPhase.at(static_cast<size_t>(channel)) = std::move(phase);
    RecomputeChannelCurves(slot, channel);
    emit ImportedResponseChanged(slot, channel);
}

void DeviceSession::SetImportedResponseShown(int slot, int channel, bool shown)
{
    // The shown flag is stored as 1 or 0.
    curves_->Curves().Device(slot).ExtIrOn.at(static_cast<size_t>(channel)) = static_cast<int16_t>(shown ? 1 : 0);
    RecomputeChannelCurves(slot, channel);
    emit ImportedResponseChanged(slot, channel);
}

} // namespace olvo
