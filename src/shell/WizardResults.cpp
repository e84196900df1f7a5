/*
 * Carries the wizard's requests into the served device's parameter image and on to the device.
 * Each entry point first checks that the device is the shell's wizard device with its editor open;
 * uploads also need the wizard's own channel, unlocked. Each method writes cells into the
 * session's image, hands the change to the EqCommands object, copies it to linked channels and
 * recomputes the channel's curves. An uploaded FIR is quantised and analysed through the shared
 * DspToolObject for its peak and phase, and its name, tap count, latency and phase flag are
 * written before the taps. PEQ uploads are cut to the bands the channel's mode allows.
 */
#include "shell/WizardResults.h"

#include "channel/ChannelFields.h"
#include "channel/EqFirUpload.h"
#include "device/FieldLayout.h"
#include "dsp/FirResponse.h"
#include "platform/DspToolObject.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "shell/ShellState.h"
#include "common/ChannelLabels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace olvo {

namespace {

// Bit numbers in the session's lockedMask for the input and output equaliser functions.
constexpr int kInputEqLock = 7;
constexpr int kOutputEqLock = 3;
constexpr int kFirNameLength = 16;
// The crossover kind an output gets once its FIR comes from an upload.
constexpr int kLoadedFirKind = 4;
constexpr int kLastInputBand = 30;
constexpr int kLastOutputBand = 7;
constexpr int kFftLength = DspToolObject::kDefaultFftLength;
// The FFT of uploaded taps uses the default length at a fixed 48 kHz rate; the phase test itself
// uses only the bin index and the length.
constexpr double kAnalysisRate = 48000.0;
// Bins this far below the loudest one carry too little to judge the phase.
constexpr double kPhaseTestRangeDb = 60.0;
// Largest allowed phase deviation, in radians, from the pure delay or from its sign-flipped form.
constexpr double kPhaseTolerance = 0.1;

// Index within the channel's own side: inputs keep their number, and outputs count from 0 at
// kFirstOutputChannel.
int SideIndex(int channel) { return IsInput(channel) ? channel : channel - kFirstOutputChannel; }

// The five PEQ band fields in the order type, frequency high byte, frequency low byte, Q, gain;
// ApplyWizardPeq writes each record's bytes in this same order.
std::array<const ParamField*, 5> PeqFields(int channel)
{
    if (IsInput(channel)) {
        return {&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow, &param::InputPeqQ,
                &param::InputPeqGain};
    }
    return {&param::OutputPeqType, &param::OutputPeqFreqHigh, &param::OutputPeqFreqLow, &param::OutputPeqQ,
            &param::OutputPeqGain};
}

// The bytes of one-row fields first..last in image order, from the record.
std::vector<uint8_t> RowBytes(const ParameterRecord& record, std::initializer_list<const ParamField*> fields)
{
    std::vector<uint8_t> bytes;
    for (const ParamField* f : fields) {
        // Each field contributes all its columns in turn, so callers find column k of the second
        // field at first.cols + k.
        for (int j = 0; j < f->cols; ++j) {
            bytes.push_back(record.Elem(*f, j));
        }
    }
    return bytes;
}

// Sets or clears one bit; for example, byte 0b0101 with bit 1 on gives 0b0111, and with bit 2 off
// gives 0b0001.
uint8_t WithBit(uint8_t byte, int bit, bool on)
{
    return static_cast<uint8_t>(on ? (byte | (1u << bit)) : (byte & ~(1u << bit)));
}

} // namespace

int FirPhaseTest(std::span<const double> magnitude, std::span<const double> phase, int peak, int fftLength)
{
    const size_t bins = std::min(magnitude.size(), phase.size());
    // Without a positive peak, any bins or a positive FFT length, the filter counts as not
    // linear-phase.
    if (peak <= 0 || bins == 0 || fftLength <= 0) {
        return 0;
    }
    // Magnitudes are compared in dB, so only bins within 60 dB of the loudest one are tested.
    const double loudest = *std::max_element(magnitude.begin(), magnitude.begin() + static_cast<std::ptrdiff_t>(bins));
    const double pi = std::numbers::pi;
    for (size_t k = 0; k < bins; ++k) {
        if (magnitude[k] < loudest - kPhaseTestRangeDb) {
            continue;
        }
        // A linear-phase filter is a pure delay of `peak` samples, up to sign.
        const double delay = -2.0 * pi * static_cast<double>(k) * peak / fftLength;
        // Worked example: bin 1 with peak 100 and length 16384 gives a delay phase of about
        // -0.0384 rad; remainder folds the difference into -pi..pi.
        const double residual = std::remainder(phase[k] - delay, 2.0 * pi);
        // A residual near 0, or near plus or minus pi for a sign-inverted filter, passes; a single
        // bin beyond the tolerance fails the whole test.
        if (std::min(std::fabs(residual), pi - std::fabs(residual)) > kPhaseTolerance) {
            return 0;
        }
    }
    return 1;
}

// The wizard's results never change a crossover mode, so they never ask for
// a FIR design; one asked all the same fails as a design without its
// designers does, and says so.
EqCommandsSetup WizardResults::ResultsEqSetup(DeviceSession& session, const ViewState& shown,
                                              const LanguageNameTables& names, DspToolObject& analysis)
{
    EqCommandsSetup setup{.session = &session, .view = &shown, .names = &names};
    UseFirUpload(setup, [&analysis] { return EqFirTools{&analysis, nullptr, nullptr}; });
    return setup;
}

// names_ is declared before eq_, so it already exists when ResultsEqSetup stores its address. eq_
// also receives this object as its latency link, whose check goes to the view's hook.
WizardResults::WizardResults(DeviceSession& session, const ViewState& shown, const ShellState& shell,
                             WizardLinkView& view, DspToolObject& analysis)
    : session_(session), shown_(shown), shell_(shell), view_(view), analysis_(analysis),
      eq_(ResultsEqSetup(session, shown, names_, analysis), *this)
{
}

bool WizardResults::Serves(int slot) const
{
    // Only slots 1..kMaxDevices are served, and among them only the one the shell records as the
    // wizard's device.
    if (slot < 1 || slot > kMaxDevices || slot != shell_.wizardDevice) {
        return false;
    }
    const DeviceRecord& device = session_.Device(slot);
    return device.Present && device.EditorOpen;
}

bool WizardResults::AcceptsUpload(int slot, int channel) const
{
    // A locked channel keeps its equaliser whoever asks: the wizard asks the
    // lock first, but the upload does not rely on that.
    return Serves(slot) && IsChannel(channel) && channel == shell_.wizardChannel &&
           IsWizardChannelLocked(slot, channel) == 0;
}

int WizardResults::IsWizardChannelLocked(int slot, int channel) const
{
    // A value that is not a channel, or a slot outside 0..kDeviceSlots-1, reports 0.
    if (!IsChannel(channel) || slot < 0 || slot >= kDeviceSlots) {
        return 0;
    }
    const FunctionLocks locks = session_.Locks(slot);
    const int function = IsInput(channel) ? kInputEqLock : kOutputEqLock;
    // Example: an input whose lockedMask has bit 7 set reports 1, unless adminAccess is on.
    return (locks.lockedMask & (1u << function)) != 0 && !locks.adminAccess ? 1 : 0;
}

void WizardResults::SetWizardEqEnable(int slot, int channel, uint8_t value)
{
    if (!Serves(slot) || !IsChannel(channel)) {
        return;
    }
    const bool on = value != 0;
    const ParameterRecord& record = session_.Parameters(slot);
    if (IsInput(channel)) {
        // The wizard switches the input's PEQ section, whichever bit the mode gives it.
        const int n = EqCommands::InputSectionBit(record.Elem(param::InputEqMode, channel), channel, 0);
        // A mode that gives the input no PEQ section bit leaves everything unchanged.
        if (n < 0) {
            return;
        }
        // The mask is written to the image only; the EqCommands calls that follow carry the change
        // on, first for this channel and then for its linked ones.
        session_.SetParameterCell(slot, param::InputEqOnMask, 0, 0,
                                  WithBit(record.Elem(param::InputEqOnMask, 0), n, on), WriteMode::ImageOnly);
        eq_.ApplyInputEqBypass(slot, channel, 0);
        eq_.CopyInputEqBypassToLinked(slot, channel, 0);
    } else {
        // Outputs use one bit per output in OutputEqOnMask, at the output's side index, and are
        // marked changed in the session.
        const int o = SideIndex(channel);
        session_.SetParameterCell(slot, param::OutputEqOnMask, 0, 0,
                                  WithBit(record.Elem(param::OutputEqOnMask, 0), o, on), WriteMode::ImageOnly);
        session_.MarkOutputChanged(slot, o);
        eq_.ApplyOutputEqBypass(slot, channel);
        eq_.CopyOutputEqBypassToLinked(slot, channel);
    }
    // Curves are recomputed after all writes, so they reflect the final mask.
    session_.RecomputeChannelCurves(slot, channel);
}

void WizardResults::SetWizardFirEnable(int slot, int channel, uint8_t value)
{
    if (!Serves(slot) || !IsChannel(channel)) {
        return;
    }
    const bool on = value != 0;
    const ParameterRecord& record = session_.Parameters(slot);
    const bool input = IsInput(channel);
    const int index = SideIndex(channel);
    // Inputs keep their FIR under the EQ mode and outputs under the crossover mode; both are read
    // at the side index.
    const int mode = record.Elem(input ? param::InputEqMode : param::OutputXoverMode, index);
    if (mode != 2 && mode != 3) {  // the modes with a FIR
        return;
    }
    const ParamField& mask = input ? param::InputFirOnMask : param::OutputFirOnMask;
    // Row 0, column 0 of the mask holds one bit per channel of the side.
    session_.SetParameterCell(slot, mask, 0, 0, WithBit(record.Elem(mask, 0), index, on), WriteMode::ImageOnly);
    if (!input) {
        session_.MarkOutputChanged(slot, index);
    }
    eq_.ApplyFirBypass(slot, channel);
    eq_.CopyFirBypassToLinked(slot, channel);
    session_.RecomputeChannelCurves(slot, channel);
    // Of the two enable setters, only this one ends with the view's latency-link check.
    view_.checkLatencyLink(slot);
}

bool WizardResults::WriteTaps(int slot, int channel, const UploadTaps& taps)
{
    // The taps are peak-limited, then turned into device codes and decoded back, so the analysis
    // sees the same values that are later stored with SetChannelFir.
    const UploadTaps scaled = LimitTapPeak(taps);
    std::array<int32_t, kUploadTaps> codes{};
    std::vector<double> stored(kUploadTaps);
    for (size_t t = 0; t < codes.size(); ++t) {
        codes[t] = EncodeFirTapCode(scaled[t]);
        stored[t] = DecodeFirTapCode(codes[t]);
    }
    // A failed FFT returns before any field is touched, so the channel's previous FIR fields stay
    // as they were.
    if (analysis_.ComputeFft(stored, kFftLength, kAnalysisRate) != 0) {
        return false;
    }
    // The main peak index serves both as the phase test's delay and as the latency written below.
    const int peak = FindPeakIndex(stored);
    const int linear = FirPhaseTest(analysis_.FftMagnitude(), analysis_.FftPhase(), peak, kFftLength);

    const bool input = IsInput(channel);
    const int k = SideIndex(channel);
    const channel::FirFields& f = channel::FirFieldsOf(channel);
    const std::string name = input ? "Quelta IN" : "Quelta OUT";
    // The fixed name, turned into the 16-byte field, goes into the name row at the side index.
    session_.SetParameterRow(slot, f.names, k, TextToFieldBytes(name, kFirNameLength));

    const ParameterRecord& record = session_.Parameters(slot);
    // Tap counts live in two fields, high bytes then low bytes. The whole span is read, this
    // channel's pair is replaced and the span is written back, so the other channels keep their
    // values.
    std::vector<uint8_t> count = RowBytes(record, {&f.tapsHigh, &f.tapsLow});
    count[static_cast<size_t>(k)] = static_cast<uint8_t>(kUploadTaps >> 8);
    count[static_cast<size_t>(f.tapsHigh.cols + k)] = static_cast<uint8_t>(kUploadTaps & 0xFF);
    session_.SetParameterSpan(slot, f.tapsHigh, f.tapsLow, count);
    if (!input) {
        // Output FIRs also record the loaded-FIR kind, at the side index.
        session_.SetParameterCell(slot, param::OutputFirXoverKind, 0, k, kLoadedFirKind);
    }

    std::vector<uint8_t> latency = RowBytes(record, {&f.latencyHigh, &f.latencyLow, &f.stateMask});
    // Worked example: peak 300 writes high byte 1 and low byte 44.
    latency[static_cast<size_t>(k)] = static_cast<uint8_t>((peak >> 8) & 0xFF);
    latency[static_cast<size_t>(f.latencyHigh.cols + k)] = static_cast<uint8_t>(peak & 0xFF);
    // The span's last byte comes from the state mask. Its bit for this channel is set when the
    // phase test did not find linear phase.
    uint8_t& flags = latency.back();
    flags = WithBit(flags, k, linear == 0);
    session_.SetParameterSpan(slot, f.latencyHigh, f.stateMask, latency);

    // The session gets the codes and the name first; UploadChannelFir then runs for this same
    // channel.
    session_.SetChannelFir(slot, channel, codes, name);
    eq_.UploadChannelFir(slot, channel);
    if (!input) {
        session_.MarkOutputChanged(slot, k);
    }
    return true;
}

void WizardResults::CopyFir(int slot, int from, int to)
{
    // Both channels must be on the same side, because the fields and the mode fields are chosen
    // from `from` alone.
    const bool input = IsInput(from);
    const int a = SideIndex(from);
    const int b = SideIndex(to);
    const channel::FirFields& f = channel::FirFieldsOf(from);
    const ParameterRecord& record = session_.Parameters(slot);

    // The 16-byte name is copied cell by cell from row a to row b.
    std::vector<uint8_t> name(kFirNameLength);
    for (int j = 0; j < kFirNameLength; ++j) {
        name[static_cast<size_t>(j)] = record.Cell(f.names, a, j);
    }
    session_.SetParameterRow(slot, f.names, b, name);

    std::vector<uint8_t> count = RowBytes(record, {&f.tapsHigh, &f.tapsLow});
    // This uses the same span layout as WriteTaps: the high byte sits at the side index, and the
    // low byte at tapsHigh.cols plus it.
    count[static_cast<size_t>(b)] = count[static_cast<size_t>(a)];
    count[static_cast<size_t>(f.tapsHigh.cols + b)] = count[static_cast<size_t>(f.tapsHigh.cols + a)];
    session_.SetParameterSpan(slot, f.tapsHigh, f.tapsLow, count);
    if (!input) {
        session_.SetParameterCell(slot, param::OutputFirXoverKind, 0, b, record.Elem(param::OutputFirXoverKind, a));
    }

    std::vector<uint8_t> latency = RowBytes(record, {&f.latencyHigh, &f.latencyLow, &f.stateMask});
    latency[static_cast<size_t>(b)] = latency[static_cast<size_t>(a)];
    latency[static_cast<size_t>(f.latencyHigh.cols + b)] = latency[static_cast<size_t>(f.latencyHigh.cols + a)];
    uint8_t& flags = latency.back();
    // Channel b's phase-flag bit takes the value of channel a's bit.
    flags = WithBit(flags, b, (flags >> a) & 1u);
    session_.SetParameterSpan(slot, f.latencyHigh, f.stateMask, latency);

    // The taps themselves are copied in the session before the target channel is uploaded.
    session_.CopyChannelFir(slot, from, to);
    eq_.UploadChannelFir(slot, to);
}

void WizardResults::ApplyWizardFir(int slot, int channel, const UploadTaps& taps)
{
    if (!AcceptsUpload(slot, channel)) {
        return;
    }
    // A failed analysis ends the writing of this channel; the rest still runs.
    WriteTaps(slot, channel, taps);
    // Link flags are indexed by channel number, and only a source whose flag is 1 spreads its FIR.
    const auto& links = session_.Work(slot).ChannelLinkFlags;
    if (links[static_cast<size_t>(channel)] == 1) {
        const bool input = IsInput(channel);
        const ParamField& modeField = input ? param::InputEqMode : param::OutputXoverMode;
        const int mode = session_.Parameters(slot).Elem(modeField, SideIndex(channel));
        const int first = input ? 0 : kFirstOutputChannel;
        const int last = input ? kMaxInputs : kMaxChannels;
        // Only linked channels on the same side with the same mode receive a copy; for example, an
        // input in mode 2 copies to linked inputs in mode 2 and skips those in mode 0.
        for (int k = first; k < last; ++k) {
            if (k != channel && links[static_cast<size_t>(k)] == 1 &&
                session_.Parameters(slot).Elem(modeField, SideIndex(k)) == mode) {
                CopyFir(slot, channel, k);
            }
        }
    }
    // Curves are recomputed only when the editor is showing this channel.
    if (shown_.EditorPage(slot) == channel) {
        session_.RecomputeChannelCurves(slot, channel);
    }
    // The origin flag is set after each accepted FIR upload, and ApplyWizardPeq sets it as well.
    SetFirOriginFlag(slot);
}

void WizardResults::ApplyWizardPeq(int slot, int channel, std::span<const uint8_t> data)
{
    if (!AcceptsUpload(slot, channel)) {
        return;
    }
    // Model codes outside 0..36 get no PEQ writes.
    const int model = session_.Device(slot).ModelCode;
    if (model < 0 || model > 36) {
        return;
    }
    const std::vector<PeqBandRecord> records = DecodePeqUploadBlock(data);
    // a is the last record index judged by byte count; for example, 10 whole records give 9.
    const int a = static_cast<int>(std::lround(static_cast<double>(data.size()) / kPeqRecordBytes)) - 1;
    const bool input = IsInput(channel);
    const int k = SideIndex(channel);
    // f is the first band written and limit the largest offset from it, while lastBand caps the
    // band number itself.
    int f = 0;
    int limit = -1;
    int lastBand = kLastInputBand;
    // For inputs, mode 0 allows bands 0..30, mode 1 bands 7..30, mode 2 bands 0..12 and mode 3
    // bands 7..19; any other mode allows only band 0.
    if (input) {
        switch (session_.Parameters(slot).Elem(param::InputEqMode, k)) {
        case 0: limit = 30; break;
        case 1: f = 7; limit = 30; break;
        case 2: limit = 12; break;
        case 3: f = 7; limit = 12; break;
        default: limit = 0; break;
        }
    } else {
        const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, k);
        // For outputs, mode 3 allows bands 0..3 and modes up to 2 allow bands 0..7. A higher mode
        // puts last below f, so no band is written.
        limit = mode == 3 ? 3 : mode <= 2 ? 7 : -1;
        lastBand = kLastOutputBand;
    }
    // Only whole records are written: a short last record is not read past
    // the end of the data.
    const int last = std::min({f + std::min(a, limit), lastBand, f + static_cast<int>(records.size()) - 1});
    const auto fields = PeqFields(channel);
    // Example: input mode 1 with 10 whole records gives last = min(16, 30, 16) = 16, so records
    // 0..9 fill bands 7..16.
    for (int band = f; band <= last; ++band) {
        const PeqBandRecord& r = records[static_cast<size_t>(band - f)];
        const uint8_t values[] = {r.type, r.freqHigh, r.freqLow, r.q, r.gain};
        for (size_t n = 0; n < fields.size(); ++n) {
            session_.SetParameterCell(slot, *fields[n], k, band, values[n], WriteMode::ImageOnly);
        }
        // Each band is applied and copied to the linked channels as soon as its five cells are in
        // the image.
        eq_.ApplyPeqBand(slot, channel, band);
        eq_.CopyPeqBandToLinked(slot, channel, band);
    }
    SetFirOriginFlag(slot);
    session_.RecomputeChannelCurves(slot, channel);
    if (!input) {
        session_.MarkOutputChanged(slot, k);
    }
}

// The flag is one cell at row 0, column 0, written without the ImageOnly mode that the enable
// writes use.
void WizardResults::SetFirOriginFlag(int slot)
{
    session_.SetParameterCell(slot, param::FirOriginFlag, 0, 0, 1);
}

} // namespace olvo
