// The PEQ bands and the EQ bypass of the EQ commands (see EqCommands.h).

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

// ---- PEQ bands ----

void EqCommands::SendPeqBand(int slot, int channel, int band)
{
    // Sends the band's five image cells in one command: Side(channel) is the first byte, and
    // Index(channel) is the row used for both the command and the cells.
    const ParameterRecord& r = Record(slot);
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    Send(slot, kCmdPeqBand,
         {Side(channel), k, band, r.Cell(*f.type, k, band), r.Cell(*f.high, k, band), r.Cell(*f.low, k, band),
          r.Cell(*f.q, k, band), r.Cell(*f.gain, k, band)});
}

// An out-of-range frequency is corrected in the image before sending, so the device gets the
// clamped value.
void EqCommands::ApplyPeqBand(int slot, int channel, int band)
{
    if (!ValidBand(channel, band)) {
        return;
    }
    CorrectBandFrequency(slot, channel, band);
    SendPeqBand(slot, channel, band);
}

// Copies one band to every other linked channel on the same side, inputs 0 to 3 or outputs 4 to
// 11. An input target must have the same EQ mode. An output target must have the same band layout
// from its crossover mode, and a negative layout skips it. Each target gets every band field in
// the image, then the band is sent and the target is marked edited.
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

// Compares every band field in the image with the poll. On any difference it takes the polled band
// into the image and marks an output edited. If the editor shows this channel, ApplyPeqBand also
// corrects the band's frequency and sends the band.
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
    // whenever the band is shown, and so before it is sent: the image, the
    // files saved from it and the device hold what the editor shows.
    const BandFields& f = BandOf(channel);
    const int k = Index(channel);
    // The frequency is a word built from the high and low cells. A stored 15 Hz is raised to 20 Hz
    // and written back to the image only.
    const int freq = Word(Record(slot), *f.high, *f.low, k, band);
    const int clamped = std::clamp(freq, kMinPeqFreq, kMaxPeqFreq);
    if (clamped != freq) {
        session_.SetParameterWord(slot, *f.high, *f.low, k, band, clamped, WriteMode::ImageOnly);
    }
}

// Builds the band's display without writing anything. It clamps the frequency itself, so the text
// matches what CorrectBandFrequency would store.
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
    // The gain code and the band's bypass bit share one byte: kGainMask keeps the code, and
    // kBandBypassBit is read from the full byte.
    const int code = gainByte & kGainMask;
    const bool focus = IsInput(channel) ? inputFocus_[band] : outputFocus_[band];
    const bool selected = view_.BandSelected(slot, channel, band);

    // The slider is inverted: code 0 gives kPeqSliderMax.
    look.sliderValue = kPeqSliderMax - code;
    // The gain moves in half-dB steps from -15: code 0 is -15 dB, code 30 is 0 dB and code 60 is
    // +15 dB.
    look.gainText = FormatNumber(code / 2.0 - 15);
    // A linear map: code kPeqSliderMax - 1 puts the knob at kKnobTopAtMaxGain, and code 0 puts it
    // at kKnobTopAtMinGain.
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
    // An unknown type shows Unknown() and leaves hasQ, hasGain and knobPicture at PeqBandLook's
    // defaults.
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
        // Showing a band also corrects its frequency in the image.
        CorrectBandFrequency(slot, channel, band);
        view.ShowPeqBand(IsOutput(channel), band, BandLook(slot, channel, band));
    }
}

void EqCommands::SetGainSliderFocus(bool output, int band, bool focused)
{
    // Bands outside 0 to 7 on outputs, or 0 to 30 on inputs, are ignored.
    if (band >= 0 && band < (output ? 8 : 31)) {
        (output ? outputFocus_ : inputFocus_)[band] = focused;
    }
}

// ---- EQ bypass ----

int EqCommands::InputSectionBit(int mode, int input, int section)
{
    // Modes 0 and 2 have section 0 on bit input. Modes 1 and 3 have section 0 on bit input + 4 and
    // section 1 on bit input. Any other combination gives -1; for example, input 1 in mode 3,
    // section 0, gives bit 5.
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
    // The bit is only sent; the image is not touched.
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
        // Only linked inputs in the same mode take the bit, so their section layouts match.
        if (k == input || !Linked(slot, k) || Record(slot).Elem(param::InputEqMode, k) != mode) {
            continue;
        }
        // Moves the bit to the target input: source input 1 in mode 1, section 0, is bit 5, and
        // target 3 becomes bit 7.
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
    // Stores the polled bit in the image only; nothing is sent and no mark is set, since inputs
    // take no edited mark.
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
        // Output bits are indexed from 0, so output channel 6 uses bit 2.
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

void EqCommands::ShowEqBypass(EqView& view, int slot, int channel)
{
    const ParameterRecord& r = Record(slot);
    if (IsOutput(channel)) {
        const int v = GetBit(channel - 4, r[param::OutputEqOnMask.record]);
        // The button state is the inverse of the mask bit: a set bit gives state 0 and caption 0
        // from offOnNames.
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
        // Each input section drives two buttons, section and section + 2, which both get the same
        // state and caption.
        view.SetEqButton(EqButton::InputEqBypass, section + 2, 1 - v, Lookup(names_.offOnNames, 1 - v));
    }
}

} // namespace olvo
