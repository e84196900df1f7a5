#include "channel/EqCommands.h"

#include "channel/ChannelFields.h"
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

namespace {


constexpr int kMinPeqFreq = 20;
constexpr int kMaxPeqFreq = 20000;
constexpr double kMsPerSample = 0.0208;
constexpr int kGainMask = 0x7F;
constexpr int kBandBypassBit = 7;

// The five band bytes in the order a band is sent and copied.
struct BandFields {
    const ParamField* type;
    const ParamField* high;
    const ParamField* low;
    const ParamField* q;
    const ParamField* gain;
    std::array<const ParamField*, 5> All() const { return {type, high, low, q, gain}; }
};
constexpr BandFields kInputBand{&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                &param::InputPeqQ, &param::InputPeqGain};
constexpr BandFields kOutputBand{&param::OutputPeqType, &param::OutputPeqFreqHigh, &param::OutputPeqFreqLow,
                                 &param::OutputPeqQ, &param::OutputPeqGain};
const BandFields& BandOf(int channel) { return IsInput(channel) ? kInputBand : kOutputBand; }

bool ValidBand(int channel, int band)
{
    return band >= 0 && ((IsInput(channel) && band < 31) || (IsOutput(channel) && band < 8));
}

// Outputs in modes 0..2 use 8 bands, mode 3 uses 4: a band copies only
// between outputs of one layout.
int BandLayout(int mode) { return mode >= 0 && mode <= 2 ? 0 : (mode == 3 ? 1 : -1); }

bool TypeHasQ(int type)
{
    switch (type) {
    case 0: case 3: case 6: case 9: case 12: case 13: case 14: case 16: return true;
    default: return false;
    }
}
bool TypeHasGain(int type) { return (type >= 0 && type <= 6) || type == 13; }
bool KnownType(int type) { return type >= 0 && type <= 16; }

QString Unknown() { return QStringLiteral("?"); }

QString Lookup(const QStringList& names, int code)
{
    return code >= 0 && code < names.size() ? names.at(code) : Unknown();
}

// The IIR crossover fields of a section: frequency bytes and the slope byte of
// the output's mode (modes 0 and 3 only).
const ParamField* SectionSlope(int mode, int section)
{
    if (mode == 0) {
        return section == 0 ? &param::OutputHpSlope : &param::OutputLpSlope;
    }
    if (mode == 3) {
        return section == 0 ? &param::OutputHpShape : &param::OutputLpShape;
    }
    return nullptr;
}
const ParamField& SectionHigh(int section) { return section == 0 ? param::OutputHpFreqHigh : param::OutputLpFreqHigh; }
const ParamField& SectionLow(int section) { return section == 0 ? param::OutputHpFreqLow : param::OutputLpFreqLow; }

int Word(const ParameterRecord& r, const ParamField& high, const ParamField& low, int i, int j = -1)
{
    return j < 0 ? r.Elem(high, i) * 256 + r.Elem(low, i) : r.Cell(high, i, j) * 256 + r.Cell(low, i, j);
}
int SignedWord(int high, int low) { return static_cast<int16_t>(high << 8 | low); }

QString Decimal(int value) { return QString::number(value); }

} // namespace

// ---- Texts ----

double PeqQValue(int type, int q)
{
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

QString FirLatencyNumber(int samples) { return FormatNumber(std::round(samples * kMsPerSample * 100.0) / 100.0); }

QString FirLatencyText(int samples)
{
    return QStringLiteral("Latency = ") + FirLatencyNumber(samples) + QStringLiteral(" ms");
}

// ---- Shared steps ----

EqCommands::EqCommands(const EqCommandsSetup& setup)
    : session_(*setup.session), view_(*setup.view), names_(*setup.names),
      checkLatencyLink_(setup.checkLatencyLink),
      computeAndSendFir_(setup.computeAndSendFir), designXoverFir_(setup.designXoverFir)
{
}

const ParameterRecord& EqCommands::Record(int slot) const { return session_.Parameters(slot); }

void EqCommands::Store(int slot, const ParamField& field, int row, int col, uint8_t value)
{
    session_.SetParameterCell(slot, field, row, col, value, WriteMode::ImageOnly);
}

void EqCommands::StoreBit(int slot, const ParamField& mask, int bit, int value)
{
    uint8_t byte = Record(slot)[mask.record];
    SetBit(bit, value, byte);
    Store(slot, mask, 0, 0, byte);
}

void EqCommands::MarkOutputEdited(int slot, int channel)
{
    if (IsOutput(channel)) {
        session_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
    }
}

bool EqCommands::Linked(int slot, int channel) const
{
    return IsChannel(channel) && session_.Work(slot).ChannelLinkFlags[static_cast<size_t>(channel)] == 1;
}

bool EqCommands::MayReconcile(int slot) const
{
    const DeviceRecord& device = session_.Device(slot);
    return device.Present && device.EditorOpen;
}

void EqCommands::Send(int slot, uint8_t command, std::initializer_list<int> params)
{
    DeviceParams p{};
    size_t k = 0;
    for (int v : params) {
        p.at(k++) = static_cast<uint8_t>(v);
    }
    session_.SendCommand(slot, command, p);
}

QString EqCommands::SlopeName(int code) const { return Lookup(names_.xoverSlopeNames, code); }

// ---- PEQ bands ----

void EqCommands::SendPeqBand(int slot, int channel, int band)
{
    const ParameterRecord& r = Record(slot);
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    Send(slot, kCmdPeqBand,
         {Side(channel), k, band, r.Cell(*f.type, k, band), r.Cell(*f.high, k, band), r.Cell(*f.low, k, band),
          r.Cell(*f.q, k, band), r.Cell(*f.gain, k, band)});
}

void EqCommands::ApplyPeqBand(int slot, int channel, int band)
{
    if (!ValidBand(channel, band)) {
        return;
    }
    CorrectBandFrequency(slot, channel, band);
    SendPeqBand(slot, channel, band);
}

void EqCommands::CopyPeqBandToLinked(int slot, int channel, int band)
{
    if (!ValidBand(channel, band) || !Linked(slot, channel)) {
        return;
    }
    const ParameterRecord& r = Record(slot);
    const BandFields& f = BandOf(channel);
    const int first = IsInput(channel) ? 0 : 4;
    const int end = IsInput(channel) ? 4 : 12;
    for (int k = first; k < end; ++k) {
        if (k == channel || !Linked(slot, k)) {
            continue;
        }
        if (IsInput(channel)) {
            if (r.Elem(param::InputEqMode, k) != r.Elem(param::InputEqMode, channel)) {
                continue;
            }
        } else {
            const int a = BandLayout(r.Elem(param::OutputXoverMode, channel - 4));
            const int b = BandLayout(r.Elem(param::OutputXoverMode, k - 4));
            if (a < 0 || a != b) {
                continue;
            }
        }
        for (const ParamField* field : f.All()) {
            Store(slot, *field, Index(k), band, r.Cell(*field, Index(channel), band));
        }
        SendPeqBand(slot, k, band);
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcilePeqBand(int slot, int channel, int band, const ParameterRecord& polled)
{
    if (!MayReconcile(slot) || !ValidBand(channel, band)) {
        return;
    }
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    const ParameterRecord& r = Record(slot);
    bool same = true;
    for (const ParamField* field : f.All()) {
        same = same && r.Cell(*field, k, band) == polled.Cell(*field, k, band);
    }
    if (same) {
        return;
    }
    for (const ParamField* field : f.All()) {
        Store(slot, *field, k, band, polled.Cell(*field, k, band));
    }
    MarkOutputEdited(slot, channel);
    if (view_.EditorPage(slot) == channel) {
        ApplyPeqBand(slot, channel, band);
    }
}

void EqCommands::CorrectBandFrequency(int slot, int channel, int band)
{
    // A stored frequency outside 20..20000 Hz is corrected in the image
    // before the band is sent, so the device gets the corrected value.
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    const int freq = Word(Record(slot), *f.high, *f.low, k, band);
    const int clamped = std::clamp(freq, kMinPeqFreq, kMaxPeqFreq);
    if (clamped != freq) {
        session_.SetParameterWord(slot, *f.high, *f.low, k, band, clamped, WriteMode::ImageOnly);
    }
}

PeqBandLook EqCommands::BandLook(int slot, int channel, int band) const
{
    PeqBandLook look;
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    const int clamped = std::clamp(Word(Record(slot), *f.high, *f.low, k, band), kMinPeqFreq, kMaxPeqFreq);
    const ParameterRecord& r = Record(slot);
    const int type = r.Cell(*f.type, k, band);
    const int q = r.Cell(*f.q, k, band);
    const int gainByte = r.Cell(*f.gain, k, band);
    const int code = gainByte & kGainMask;
    const bool focus = IsInput(channel) ? inputFocus_[band] : outputFocus_[band];
    const bool selected = view_.BandSelected(slot, channel, band);

    look.sliderValue = kPeqSliderMax - code;
    look.gainText = FormatNumber(code / 2.0 - 15);
    look.knobTop = static_cast<float>((kPeqSliderMax - 1.0 - code) / (kPeqSliderMax - 1.0) *
                                          (kKnobTopAtMinGain - kKnobTopAtMaxGain) +
                                      kKnobTopAtMaxGain);
    look.freqText = Decimal(clamped);
    look.bypassed = GetBit(kBandBypassBit, static_cast<uint8_t>(gainByte)) == 1;
    look.bypassCaption = Lookup(names_.offOnNames, look.bypassed ? 0 : 1);
    look.bypassBorder = look.bypassed ? kIdleBorder : kActiveOrange;
    look.bypassFill = look.bypassed ? kIdleFill : kActiveOrange;
    look.qText = PeqQText(type, q);
    look.bwText = PeqBandwidthText(type, q);
    look.selected = selected;
    look.typeBorder = selected ? kActiveOrange : kIdleBorder;
    look.typeFill = selected ? kActiveOrange : kIdleFill;
    look.typeCaption = KnownType(type) ? QString::fromLatin1(kPeqTypeShortNames[static_cast<size_t>(type)].data(),
                                                            static_cast<int>(kPeqTypeShortNames[static_cast<size_t>(type)].size()))
                                       : Unknown();
    if (KnownType(type)) {
        look.hasQ = TypeHasQ(type) ? 1 : 0;
        look.hasGain = TypeHasGain(type) ? 1 : 0;
        look.knobPicture = static_cast<int>(TypeHasGain(type) ? (focus ? KnobPicture::Focused : KnobPicture::Normal)
                                                              : KnobPicture::Greyed);
    }
    return look;
}

void EqCommands::ShowPeqBand(EqView& view, int slot, int channel, int band)
{
    if (ValidBand(channel, band) && view_.EditorPage(slot) == channel) {
        view.ShowPeqBand(IsOutput(channel), band, BandLook(slot, channel, band));
    }
}

void EqCommands::ShowChannelEq(EqView& view, int slot, int channel)
{
    if (!IsChannel(channel) || view_.EditorPage(slot) != channel) {
        return;
    }
    for (int b = 0; b < (IsInput(channel) ? 31 : 8); ++b) {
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

void EqCommands::ShowEqBypass(EqView& view, int slot, int channel)
{
    const ParameterRecord& r = Record(slot);
    if (IsOutput(channel)) {
        const int v = GetBit(channel - 4, r[param::OutputEqOnMask.record]);
        view.SetEqButton(EqButton::OutputEqBypass, 0, 1 - v, Lookup(names_.offOnNames, 1 - v));
        return;
    }
    for (int section = 0; section < 2; ++section) {
        const int n = InputSectionBit(r.Elem(param::InputEqMode, channel), channel, section);
        if (n < 0) {
            continue;
        }
        const int v = GetBit(n, r[param::InputEqOnMask.record]);
        view.SetEqButton(EqButton::InputEqBypass, section, 1 - v, Lookup(names_.offOnNames, 1 - v));
        view.SetEqButton(EqButton::InputEqBypass, section + 2, 1 - v, Lookup(names_.offOnNames, 1 - v));
    }
}

void EqCommands::SetGainSliderFocus(bool output, int band, bool focused)
{
    if (band >= 0 && band < (output ? 8 : 31)) {
        (output ? outputFocus_ : inputFocus_)[band] = focused;
    }
}

// ---- EQ bypass ----

int EqCommands::InputSectionBit(int mode, int input, int section)
{
    const bool two = mode == 1 || mode == 3;
    const bool one = mode == 0 || mode == 2;
    if (section == 0 && (one || two)) {
        return two ? input + 4 : input;
    }
    if (section == 1 && two) {
        return input;
    }
    return -1;
}

void EqCommands::ApplyInputEqBypass(int slot, int input, int section)
{
    if (!IsInput(input)) {
        return;
    }
    const int n = InputSectionBit(Record(slot).Elem(param::InputEqMode, input), input, section);
    if (n < 0) {
        return;
    }
    Send(slot, kCmdEqBypass, {0, n, GetBit(n, Record(slot)[param::InputEqOnMask.record])});
}

void EqCommands::CopyInputEqBypassToLinked(int slot, int input, int section)
{
    if (!IsInput(input) || !Linked(slot, input)) {
        return;
    }
    const int mode = Record(slot).Elem(param::InputEqMode, input);
    const int n = InputSectionBit(mode, input, section);
    if (n < 0) {
        return;
    }
    for (int k = 0; k < 4; ++k) {
        if (k == input || !Linked(slot, k) || Record(slot).Elem(param::InputEqMode, k) != mode) {
            continue;
        }
        const int m = n - input + k;
        const int v = GetBit(n, Record(slot)[param::InputEqOnMask.record]);
        StoreBit(slot, param::InputEqOnMask, m, v);
        Send(slot, kCmdEqBypass, {0, m, v});
    }
}

void EqCommands::ReconcileInputEqBypass(int slot, int input, int section, const ParameterRecord& polled)
{
    if (!MayReconcile(slot) || !IsInput(input)) {
        return;
    }
    const int n = InputSectionBit(Record(slot).Elem(param::InputEqMode, input), input, section);
    if (n < 0) {
        return;
    }
    const int v = GetBit(n, polled[param::InputEqOnMask.record]);
    if (GetBit(n, Record(slot)[param::InputEqOnMask.record]) == v) {
        return;
    }
    StoreBit(slot, param::InputEqOnMask, n, v);
}

void EqCommands::ApplyOutputEqBypass(int slot, int output)
{
    if (!IsOutput(output)) {
        return;
    }
    Send(slot, kCmdEqBypass, {1, output - 4, GetBit(output - 4, Record(slot)[param::OutputEqOnMask.record])});
}

void EqCommands::CopyOutputEqBypassToLinked(int slot, int output)
{
    if (!IsOutput(output) || !Linked(slot, output)) {
        return;
    }
    for (int k = 4; k < 12; ++k) {
        if (k == output || !Linked(slot, k)) {
            continue;
        }
        const int v = GetBit(output - 4, Record(slot)[param::OutputEqOnMask.record]);
        StoreBit(slot, param::OutputEqOnMask, k - 4, v);
        Send(slot, kCmdEqBypass, {1, k - 4, v});
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcileOutputEqBypass(int slot, int output, const ParameterRecord& polled)
{
    if (!MayReconcile(slot) || !IsOutput(output)) {
        return;
    }
    const int v = GetBit(output - 4, polled[param::OutputEqOnMask.record]);
    if (GetBit(output - 4, Record(slot)[param::OutputEqOnMask.record]) == v) {
        return;
    }
    StoreBit(slot, param::OutputEqOnMask, output - 4, v);
    MarkOutputEdited(slot, output);
}

// ---- Plot cursors and the generator window ----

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
        changed = changed || session_.Settings(slot).At(field) != polledSettings[SettingsOffset(field)];
    }
    if (!changed) {
        return;
    }
    for (SettingsFieldId field : kGeneratorFields) {
        session_.SetSettingsByte(slot, field, 0, polledSettings[SettingsOffset(field)], WriteMode::ImageOnly);
    }
}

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

namespace {
const ParamField& FirMask(int channel) { return IsInput(channel) ? param::InputFirOnMask : param::OutputFirOnMask; }
} // namespace

void EqCommands::ApplyFirBypass(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    const int bit = GetBit(Index(channel), Record(slot)[FirMask(channel).record]);
    Send(slot, kCmdFirBypass, {Side(channel), Index(channel), bit});
    checkLatencyLink_(slot);
}

void EqCommands::CopyFirBypassToLinked(int slot, int channel)
{
    if (!Linked(slot, channel)) {
        return;
    }
    const int first = IsInput(channel) ? 0 : 4;
    for (int k = first; k < first + (IsInput(channel) ? 4 : 8); ++k) {
        if (k == channel || !Linked(slot, k)) {
            continue;
        }
        const int bit = GetBit(Index(channel), Record(slot)[FirMask(channel).record]);
        StoreBit(slot, FirMask(k), Index(k), bit);
        Send(slot, kCmdFirBypass, {Side(k), Index(k), bit});
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcileFirBypass(int slot, int channel, const ParameterRecord& polled)
{
    if (!MayReconcile(slot) || !IsChannel(channel)) {
        return;
    }
    const int field = FirMask(channel).record;
    const int now = GetBit(Index(channel), polled[field]);
    if (GetBit(Index(channel), Record(slot)[field]) == now) {
        return;
    }
    StoreBit(slot, FirMask(channel), Index(channel), now);
    MarkOutputEdited(slot, channel);
}

// ---- IIR crossover sections ----

void EqCommands::CapLowPass(int slot, int output)
{
    const int o = output - 4;
    if (Word(Record(slot), SectionHigh(1), SectionLow(1), o) > kMaxPeqFreq) {
        session_.SetParameterWord(slot, param::OutputLpFreqHigh, param::OutputLpFreqLow, 0, o, kMaxPeqFreq,
                                  WriteMode::ImageOnly);
    }
}

void EqCommands::ShowXoverSection(EqView& view, int slot, int output, int section, int slope, bool capLowPass)
{
    int freq = Word(Record(slot), SectionHigh(section), SectionLow(section), output - 4);
    if (capLowPass && section == 1 && freq >= kMaxPeqFreq) {
        freq = kMaxPeqFreq;
    }
    view.SetXoverFrequency(section, Decimal(freq));
    view.SetXoverSlope(section, SlopeName(slope));
}

void EqCommands::ApplyXoverFilters(int slot, int output, int section)
{
    if (!IsOutput(output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    const ParamField* slope = SectionSlope(Record(slot).Elem(param::OutputXoverMode, o), section);
    if (!slope) {
        return;
    }
    const uint8_t code = Record(slot).Elem(*slope, o);
    Send(slot, kCmdXoverSection,
         {o, section, Record(slot).Elem(SectionHigh(section), o), Record(slot).Elem(SectionLow(section), o), code});
}

void EqCommands::CopyXoverFiltersToLinked(int slot, int output, int section)
{
    if (!IsOutput(output) || !Linked(slot, output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    const int mode = Record(slot).Elem(param::OutputXoverMode, o);
    const ParamField* slope = SectionSlope(mode, section);
    if (!slope) {
        return;
    }
    for (int k = 4; k < 12; ++k) {
        const int t = k - 4;
        if (k == output || !Linked(slot, k) || Record(slot).Elem(param::OutputXoverMode, t) != mode) {
            continue;
        }
        for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
            Store(slot, *f, 0, t, Record(slot).Elem(*f, o));
        }
        Send(slot, kCmdXoverSection,
             {t, section, Record(slot).Elem(SectionHigh(section), t), Record(slot).Elem(SectionLow(section), t),
              Record(slot).Elem(*slope, t)});
        // Like every other output copy, the target is marked as edited.
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcileXover(int slot, int output, int section, const ParameterRecord& polled)
{
    if (!MayReconcile(slot) || !IsOutput(output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    const ParamField* slope = SectionSlope(Record(slot).Elem(param::OutputXoverMode, o), section);
    if (!slope) {
        return;
    }
    bool same = true;
    for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
        same = same && Record(slot).Elem(*f, o) == polled.Elem(*f, o);
    }
    if (same) {
        return;
    }
    for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
        Store(slot, *f, 0, o, polled.Elem(*f, o));
    }
    MarkOutputEdited(slot, output);
    if (view_.EditorPage(slot) == output) {
        ApplyXoverFilters(slot, output, section);
    }
}

// ---- Zul crossover ----

namespace {
// The device blocks of the crossover, as runs of neighbouring fields.
void SendXoverFrequencies(DeviceSession& session, int slot)
{
    session.SendParameterSpan(slot, param::OutputHpFreqHigh, param::OutputLpFreqLow);
    session.SendParameterSpan(slot, param::OutputLatency19Flag, param::OutputLatency40Flag);
}
} // namespace

void EqCommands::ApplyXoverFrequencies(int slot, int output)
{
    if (!IsOutput(output)) {
        return;
    }
    const int o = output - 4;
    CapLowPass(slot, output);
    SendXoverFrequencies(session_, slot);
    Send(slot, kCmdApplyFilterData, {1, o});
}

void EqCommands::UploadChannelFir(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    session_.WriteChannelFir(slot, channel);
    Send(slot, kCmdApplyFilterData, {Side(channel), Index(channel)});
}

void EqCommands::CopyXoverFrequenciesToLinked(int slot, int output)
{
    if (!IsOutput(output) || !Linked(slot, output)) {
        return;
    }
    const int o = output - 4;
    const int mode = Record(slot).Elem(param::OutputXoverMode, o);
    for (int k = 4; k < 12; ++k) {
        const int t = k - 4;
        if (k == output || !Linked(slot, k) || Record(slot).Elem(param::OutputXoverMode, t) != mode) {
            continue;
        }
        for (const ParamField* f : {&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputLatency19Flag,
                                    &param::OutputLpFreqHigh, &param::OutputLpFreqLow, &param::OutputLatency40Flag}) {
            Store(slot, *f, 0, t, Record(slot).Elem(*f, o));
        }
        StoreBit(slot, param::OutputLowLatencyMask, t, GetBit(o, Record(slot)[param::OutputLowLatencyMask.record]));
        SendXoverFrequencies(session_, slot);
        Store(slot, param::OutputFirLatencyHigh, 0, t, Record(slot).Elem(param::OutputFirLatencyHigh, o));
        Store(slot, param::OutputFirLatencyLow, 0, t, Record(slot).Elem(param::OutputFirLatencyLow, o));
        StoreBit(slot, param::OutputFirStateMask, t, GetBit(o, Record(slot)[param::OutputFirStateMask.record]));
        session_.SendParameterSpan(slot, param::OutputFirLatencyHigh, param::OutputFirStateMask);
        session_.SendParameterSpan(slot, param::OutputLowLatencyMask, param::OutputLowLatencyMask);
        // The computed FIR goes along whole: every tap and its curves.
        session_.CopyChannelFir(slot, output, k);
        UploadChannelFir(slot, k);
        MarkOutputEdited(slot, k);
    }
}

// ---- Output crossover mode ----

void EqCommands::ResetOutputFirFlat(int slot, int output)
{
    const int o = output - 4;
    session_.ResetChannelEq(slot, output);
    Store(slot, param::OutputFirTapsHigh, 0, o, 0);
    Store(slot, param::OutputFirTapsLow, 0, o, 1);
    static constexpr char kFlat[] = "FLAT";
    for (int c = 0; c < 16; ++c) {
        Store(slot, param::OutputFirNames, o, c, static_cast<uint8_t>(c < 4 ? kFlat[c] : ' '));
    }
    session_.SetFirName(slot, output, "FLAT");
}

void EqCommands::ApplyOutputXoverMode(int slot, int output, int mode)
{
    if (!IsOutput(output) || mode < 0 || mode > 3) {
        return;
    }
    const int o = output - 4;
    const int before = Record(slot).Elem(param::OutputXoverMode, o);
    switch (mode) {
    case 0: Store(slot, param::OutputXoverMode, 0, o, 0); break;
    case 1:
        Store(slot, param::OutputXoverMode, 0, o, 1);
        CapLowPass(slot, output);
        computeAndSendFir_(slot, output);
        break;
    case 2:
        if (before != 2) {
            Store(slot, param::OutputXoverMode, 0, o, 2);
            if (Record(slot).Elem(param::OutputFirXoverKind, o) == 4) {
                ResetOutputFirFlat(slot, output);
            } else {
                Store(slot, param::OutputFirTapsHigh, 0, o, 2);
                Store(slot, param::OutputFirTapsLow, 0, o, 0);
            }
        }
        designXoverFir_(slot, output);
        break;
    case 3:
        if (before != 3) {
            Store(slot, param::OutputXoverMode, 0, o, 3);
            Store(slot, param::OutputFirXoverKind, 0, o, 4);
            ResetOutputFirFlat(slot, output);
        }
        designXoverFir_(slot, output);
        break;
    }
    // The FIR work replaced taps behind the session's back: rebuild the totals.
    session_.RecomputeChannelCurves(slot, output);
}

void EqCommands::SendOutputXoverMode(int slot, int output)
{
    if (IsOutput(output)) {
        Send(slot, kCmdEqMode, {1, output - 4, Record(slot).Elem(param::OutputXoverMode, output - 4)});
    }
}

void EqCommands::CopyOutputXoverModeToLinked(int slot, int output)
{
    if (!IsOutput(output) || !Linked(slot, output)) {
        return;
    }
    for (int k = 4; k < 12; ++k) {
        if (k == output || !Linked(slot, k)) {
            continue;
        }
        CopyOutputXoverMode(slot, output, k);
        checkLatencyLink_(slot);
    }
}

void EqCommands::CopyOutputXoverMode(int slot, int source, int target)
{
    if (!IsOutput(source) || !IsOutput(target)) {
        return;
    }
    const int m = Record(slot).Elem(param::OutputXoverMode, source - 4);
    const int t = target - 4;
    if (m < 0 || m > 3 || Record(slot).Elem(param::OutputXoverMode, t) == m) {
        return;
    }
    Store(slot, param::OutputXoverMode, 0, t, static_cast<uint8_t>(m));
    if (m == 1) {
        computeAndSendFir_(slot, target);
    } else if (m == 2) {
        if (Record(slot).Elem(param::OutputFirXoverKind, t) == 4) {
            ResetOutputFirFlat(slot, target);
        } else {
            Store(slot, param::OutputFirTapsHigh, 0, t, 2);
            Store(slot, param::OutputFirTapsLow, 0, t, 0);
        }
        designXoverFir_(slot, target);
    } else if (m == 3) {
        Store(slot, param::OutputFirXoverKind, 0, t, 4);
        ResetOutputFirFlat(slot, target);
        designXoverFir_(slot, target);
    }
    SendOutputXoverMode(slot, target);
    MarkOutputEdited(slot, target);
    session_.RecomputeChannelCurves(slot, target);
}

void EqCommands::ReconcileOutputXoverMode(int slot, int output, int p, const ParameterRecord& polled)
{
    if (!IsOutput(output)) {
        return;
    }
    const int o = output - 4;
    const bool shown = view_.EditorPage(slot) == output;
    if (p < 0 || p > 3) {
        return;
    }
    Store(slot, param::OutputXoverMode, 0, o, static_cast<uint8_t>(p));
    auto take = [&](std::initializer_list<const ParamField*> fields) {
        for (const ParamField* f : fields) {
            Store(slot, *f, 0, o, polled.Elem(*f, o));
        }
    };
    auto takeBit = [&](const ParamField& mask) { StoreBit(slot, mask, o, GetBit(o, polled[mask.record])); };
    auto takeFir = [&] {
        take({&param::OutputFirTapsHigh, &param::OutputFirTapsLow, &param::OutputFirXoverKind,
              &param::OutputFirXoverParam1, &param::OutputFirXoverParam2, &param::OutputFirLatencyHigh,
              &param::OutputFirLatencyLow});
        for (int j = 0; j < 2; ++j) {
            Store(slot, param::OutputFirXoverFreqA, o, j, polled.Cell(param::OutputFirXoverFreqA, o, j));
            Store(slot, param::OutputFirXoverFreqB, o, j, polled.Cell(param::OutputFirXoverFreqB, o, j));
        }
        std::string name;
        for (int c = 0; c < 16; ++c) {
            const uint8_t ch = polled.Cell(param::OutputFirNames, o, c);
            Store(slot, param::OutputFirNames, o, c, ch);
            name.push_back(static_cast<char>(ch));
        }
        takeBit(param::OutputFirOnMask);
        takeBit(param::OutputFirStateMask);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
            name.pop_back();
        }
        session_.SetFirName(slot, output, name);
    };
    switch (p) {
    case 0:
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputHpSlope, &param::OutputLpFreqHigh,
              &param::OutputLpFreqLow, &param::OutputLpSlope});
        break;
    case 1:
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputLatency19Flag,
              &param::OutputLpFreqHigh, &param::OutputLpFreqLow, &param::OutputLatency40Flag});
        takeBit(param::OutputLowLatencyMask);
        break;
    case 2: takeFir(); break;
    case 3:
        takeFir();
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputHpShape, &param::OutputLpFreqHigh,
              &param::OutputLpFreqLow, &param::OutputLpShape});
        break;
    }
    MarkOutputEdited(slot, output);
    if (p == 1) {
        if (shown) {
            CapLowPass(slot, output);
        }
        computeAndSendFir_(slot, output);
    }
}

// ---- Crossover block and FIR information ----

void EqCommands::ShowXoverBlock(EqView& view, int slot, int output, int mode)
{
    const int o = output - 4;
    const ParameterRecord& r = Record(slot);
    const int firBit = GetBit(o, r[param::OutputFirOnMask.record]);
    const QString lowLatency = GetLanguageText(QStringLiteral("StrLOWLATENCY"));
    switch (mode) {
    case 0:
    case 1:
        view.PlaceXoverFrame(XoverFrame::Fir, false, 495, 510);
        if (mode == 0) {
            view.SetLowLatencyVisible(false, 3735);
        }
        view.PlaceXoverFrame(XoverFrame::HighPass, true, 1125, 240);
        view.PlaceXoverFrame(XoverFrame::LowPass, true, 1125, 1830);
        view.PlaceXoverFrame(XoverFrame::Xover, true, 3735, 510);
        if (mode == 1) {
            view.SetLowLatencyVisible(true, 3735);
            view.SetEqButton(EqButton::LowLatency, 0, GetBit(o, r[param::OutputLowLatencyMask.record]), lowLatency);
        }
        ShowXoverSection(view, slot, output, 0, r.Elem(mode == 0 ? param::OutputHpSlope : param::OutputLatency19Flag, o),
                         false);
        ShowXoverSection(view, slot, output, 1, r.Elem(mode == 0 ? param::OutputLpSlope : param::OutputLatency40Flag, o),
                         mode == 1);
        if (mode == 1) {
            view.SetEqLabel(EqLabel::XoverLatency, 0, FirLatencyText(FirLatencySamples(slot, output)));
        }
        view.SetUpperOutputBandsVisible(true);
        break;
    case 2:
        view.SetEqButton(EqButton::FirBypass, 1, 1 - firBit, Lookup(names_.offOnNames, 1 - firBit));
        view.PlaceXoverFrame(XoverFrame::Xover, false, 3735, 510);
        view.PlaceXoverFrame(XoverFrame::Fir, true, 3735, 510);
        view.PlaceXoverFrame(XoverFrame::FirInfo, true, 2775, 900);
        view.SetFirLatencyVisible(false);
        view.SetUpperOutputBandsVisible(true);
        break;
    case 3:
        view.PlaceXoverFrame(XoverFrame::HighPass, true, 1125, 0);
        view.PlaceXoverFrame(XoverFrame::LowPass, true, 1125, 1350);
        view.PlaceXoverFrame(XoverFrame::Xover, true, 2780, 1470);
        ShowXoverSection(view, slot, output, 0, r.Elem(param::OutputHpShape, o), false);
        ShowXoverSection(view, slot, output, 1, r.Elem(param::OutputLpShape, o), false);
        view.PlaceXoverFrame(XoverFrame::FirInfo, false, 2775, 480);
        view.PlaceXoverFrame(XoverFrame::Fir, true, 915, 510);
        view.SetEqButton(EqButton::FirBypass, 1, 1 - firBit, Lookup(names_.offOnNames, 1 - firBit));
        view.SetUpperOutputBandsVisible(false);
        view.SetFirLatencyVisible(true);
        break;
    }
}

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
    const QString hp = Decimal(SignedWord(r.Cell(param::OutputFirXoverFreqB, k, 0), r.Cell(param::OutputFirXoverFreqB, k, 1)));
    const QString lp = Decimal(SignedWord(r.Cell(param::OutputFirXoverFreqA, k, 0), r.Cell(param::OutputFirXoverFreqA, k, 1)));
    const QString taps = Decimal(SignedWord(r.Elem(param::OutputFirTapsHigh, k), r.Elem(param::OutputFirTapsLow, k)));
    const QString window = Lookup(names_.firWindowNames, r.Elem(param::OutputFirXoverParam2, k));
    const QString attenuation = Decimal(r.Elem(param::OutputFirXoverParam1, k));
    if (type <= 2 || type == 4) {
        const QString rows[5] = {type == 1 || type == 2 ? hp : none, type == 0 || type == 2 ? lp : none, taps,
                                 type == 4 ? none : window, type == 4 ? none : attenuation};
        for (int j = 0; j < 5; ++j) {
            view.SetEqLabel(EqLabel::OutputFirInfo, 2 + j, rows[j]);
        }
    }
    view.SetEqLabel(EqLabel::OutputFirInfo, 7, latency);
    view.SetEqLabel(EqLabel::FirLatency, 1, QStringLiteral("Latency = ") + latency + QStringLiteral(" ms"));
}

// ---- The poll's share ----

void EqCommands::ReconcileEqBlocks(int slot, const ParameterRecord& polled)
{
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
        const int mode = Record(slot).Elem(param::OutputXoverMode, o);
        if (mode == 0 || mode == 3) {
            ReconcileXover(slot, 4 + o, 0, polled);
            ReconcileXover(slot, 4 + o, 1, polled);
        }
    }
}

} // namespace olvo
