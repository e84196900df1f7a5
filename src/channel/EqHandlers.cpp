/*
 * Turns the EQ page's clicks, drags and typed values into changes of the device image and sends
 * them. Each handler finds the channel the editor shows and stores the new bytes image-only
 * through the session. It then lets EqCommands send them (Apply*) and give linked channels the
 * same values (Copy*ToLinked); changes to FIRs or crossovers end with the latency link check.
 * Output edits also set the output's OutputMark work word. Gain drags are coalesced: QueueGain
 * keeps only the newest gain in latestDrag_ and offers it to dragSender_, whose callback stores
 * and sends it.
 */
#include "channel/EqHandlers.h"
#include "channel/LatencyAlign.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFields.h"
#include "channel/EqCommands.h"
#include "device/BitPacking.h"
#include "common/NumericText.h"
#include "device/Quantizers.h"
#include "common/Services.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace olvo {

using namespace channel;

namespace {

// These are positions in FieldOf's tables, in the order of BandFields: type, frequency high byte,
// frequency low byte, Q and gain.
enum BandField { kType, kHigh, kLow, kQ, kGain };

const ParamField& FieldOf(int channel, int field)
{
    static const ParamField* const kInput[] = {&param::InputPeqType, &param::InputPeqFreqHigh,
                                               &param::InputPeqFreqLow, &param::InputPeqQ, &param::InputPeqGain};
    static const ParamField* const kOutput[] = {&param::OutputPeqType, &param::OutputPeqFreqHigh,
                                                &param::OutputPeqFreqLow, &param::OutputPeqQ, &param::OutputPeqGain};
    // The channel's side picks the input or output table, and the field picks the entry.
    return *(IsInput(channel) ? kInput : kOutput)[field];
}

// The knob's top coordinate moves between kKnobTop and kKnobBottom. A gain code is kSliderMax
// minus the slider position, so positions 1..61 give codes 60..0.
constexpr double kKnobTop = 630;
constexpr double kKnobBottom = 1475;
constexpr int kSliderMax = 61;

void WrongBandValue()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrSymbollc")) + QStringLiteral(" ") +
                    GetLanguageText(QStringLiteral("Strnotadmitted")) + QStringLiteral("."),
                GetLanguageText(QStringLiteral("StrWrongValue")), MessageIcon::Exclamation);
}

// A typed band value; a text that is no number shows the wrong-value box
// and puts the stored band back on the column.
std::optional<double> TypedBandValue(EqPageEditor& editor, int slot, int channel, const QString& text)
{
    // The text is trimmed first. An empty result from ReadNumber and a NaN both count as wrong
    // values.
    const std::optional<double> value = ReadNumber(text.trimmed());
    if (!value || std::isnan(*value)) {
        WrongBandValue();
        editor.RedrawEq(slot, channel);
        return std::nullopt;
    }
    return value;
}

bool Confirm(const QString& text, const char* titleKey)
{
    return ShowMessage(text, GetLanguageText(QString::fromLatin1(titleKey)), MessageIcon::Question,
                       MessageButtons::YesNo) == kMessageYes;
}

// Types are grouped as PeqQValue groups them: Bell type 0 is class 0, types 13 and 14 are class 2,
// all-pass types 15 and 16 are class 3, and every other type is class 1. QuantizePeqQ uses the
// class to find the index for a typed Q.
int QClass(int type)
{
    if (type == 0) return 0;
    if (type == 13 || type == 14) return 2;
    if (type == 15 || type == 16) return 3;
    return 1;
}

// The slope bytes of a crossover mode (high pass, low pass); none for mode 2.
const ParamField* SlopeField(int mode, int side)
{
    switch (mode) {
    case 0: return side == 0 ? &param::OutputHpSlope : &param::OutputLpSlope;
    // Mode 1 has no slope bytes. Its two choices sit in the output's latency 19 and latency 40
    // flags, which these handlers treat as its HP and LP codes.
    case 1: return side == 0 ? &param::OutputLatency19Flag : &param::OutputLatency40Flag;
    case 3: return side == 0 ? &param::OutputHpShape : &param::OutputLpShape;
    default: return nullptr;
    }
}

} // namespace

EqHandlers::EqHandlers(const EqHandlersSetup& setup, LatencyLink& latency, EqPageEditor& editor)
    : session_(*setup.session), eq_(*setup.eq), channel_(*setup.channel), latencyLink_(latency), editor_(editor)
{
    // The offered int is ignored. The callback takes the newest latestDrag_ and clears
    // pendingDrag_, so SliderStep goes back to the stored code. It then stores the gain byte
    // image-only and sends the band like any other edit.
    dragSender_ = std::make_unique<LatestValueSender<int>>(
        [this](const int&) {
            const Drag d = latestDrag_;
            pendingDrag_ = false;
            ++dragSends_;
            session_.SetParameterCell(d.slot, FieldOf(d.channel, kGain), Index(d.channel), d.band,
                                      static_cast<uint8_t>(d.gainByte), WriteMode::ImageOnly);
            ApplyEditedPeqBand(d.slot, d.channel, d.band);
        },
        setup.schedule);
}

EqHandlers::~EqHandlers() = default;

int EqHandlers::Channel(int slot) const { return channel_.Shown().EditorChannel(slot); }

void EqHandlers::StoreBand(int slot, int channel, int band, int field, int value)
{
    // The band is stored in the image only; callers send it afterwards through ApplyEditedPeqBand
    // or EqCommands.
    const ChangeBatch batch = session_.BatchChanges();
    session_.SetParameterCell(slot, FieldOf(channel, field), Index(channel), band, static_cast<uint8_t>(value),
                              WriteMode::ImageOnly);
}

// ---- One band ----

void EqHandlers::ApplyEditedPeqBand(int slot, int channel, int band)
{
    const ChangeBatch batch = session_.BatchChanges();
    editor_.ResetPlotCursor();
    if (IsOutput(channel)) {
        session_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
    }
    eq_.ApplyPeqBand(slot, channel, band);
    eq_.CopyPeqBandToLinked(slot, channel, band);
}

void EqHandlers::PeqTypeChosen(int slot, int band, int type)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    // Nothing happens for a type outside 0..16, a band beyond the side's 31 or 8 bands, or the
    // type already stored.
    if (!IsChannel(ch) || band < 0 || band >= (IsInput(ch) ? 31 : 8) || type < 0 || type > 16) {
        return;
    }
    const ParameterRecord& r = session_.Parameters(slot);
    if (r.Cell(FieldOf(ch, kType), Index(ch), band) == type) {
        return;
    }
    // The gain byte keeps its bypass bit (0x80) through the type change, and its code goes back to
    // 30, the middle of 0..60.
    const int bypass = r.Cell(FieldOf(ch, kGain), Index(ch), band) & 0x80;
    StoreBand(slot, ch, band, kType, type);
    StoreBand(slot, ch, band, kGain, 30 | bypass);
    ApplyEditedPeqBand(slot, ch, band);
}

void EqHandlers::PeqBypassClick(int slot, int band)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    // XOR with 0x80 flips only the bypass bit; the gain code in bits 0..6 stays.
    StoreBand(slot, ch, band, kGain, session_.Parameters(slot).Cell(FieldOf(ch, kGain), Index(ch), band) ^ 0x80);
    ApplyEditedPeqBand(slot, ch, band);
}

void EqHandlers::SetGain(int slot, int band, int code)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const int bypass = session_.Parameters(slot).Cell(FieldOf(ch, kGain), Index(ch), band) & 0x80;
    // The code is held to 0..60 before the bypass bit is put back, so a code never reaches bit 7.
    StoreBand(slot, ch, band, kGain, std::clamp(code, 0, 60) | bypass);
    ApplyEditedPeqBand(slot, ch, band);
}

void EqHandlers::QueueGain(int slot, int band, int code)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const int bypass = session_.Parameters(slot).Cell(FieldOf(ch, kGain), Index(ch), band) & 0x80;
    // Only the newest drag is kept, and it overwrites a queued gain of any band. The sender
    // decides when the callback runs.
    latestDrag_ = Drag{slot, ch, band, std::clamp(code, 0, 60) | bypass};
    pendingDrag_ = true;
    dragSender_->Offer(0);
}

// 30 is the middle of the 0..60 code range.
void EqHandlers::KnobDoubleClick(int slot, int band) { SetGain(slot, band, 30); }

void EqHandlers::KnobPressed(int, int, double y)
{
    const ChangeBatch batch = session_.BatchChanges();
    dragging_ = true;
    dragStartY_ = y;
}

double EqHandlers::KnobMoved(int slot, int band, double knobTop, double y)
{
    if (!dragging_) {
        return knobTop;
    }
    // The pointer's offset from the press point is added to knobTop and held within
    // kKnobTop..kKnobBottom. Example: a top of 1052.5 gives floor(422.5 / 845 × 60) + 1 = 31, so
    // the code is 61 − 31 = 30. The top end gives code 60 and the bottom end code 0. The clamped
    // top is returned so the view can place the knob.
    const double top = std::clamp(knobTop + (y - dragStartY_), kKnobTop, kKnobBottom);
    const int position = static_cast<int>(std::floor((top - kKnobTop) / (kKnobBottom - kKnobTop) * (kSliderMax - 1))) + 1;
    QueueGain(slot, band, kSliderMax - position);
    return top;
}

void EqHandlers::KnobReleased(int)
{
    const ChangeBatch batch = session_.BatchChanges();
    // dragging_ is cleared before the flush, so KnobMoved ignores any moves that come after the
    // release.
    dragging_ = false;
    dragSender_->Flush();
}

// Slider positions map to codes as the knob's do: position 1 is code 60 and position 61 is code 0.
void EqHandlers::SliderMoved(int slot, int band, int position) { QueueGain(slot, band, kSliderMax - position); }

void EqHandlers::SliderStep(int slot, int band, int steps)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    if (!IsChannel(ch) || band < 0 || band >= (IsInput(ch) ? 31 : 8)) {
        return;
    }
    // The newest queued code counts, so that keys held down add up.
    const int stored = session_.Parameters(slot).Cell(FieldOf(ch, kGain), Index(ch), band) & 0x7F;
    const bool queued = dragSender_->Busy() || (latestDrag_.slot == slot && latestDrag_.channel == ch &&
                                                latestDrag_.band == band && pendingDrag_);
    const int code = queued ? latestDrag_.gainByte & 0x7F : stored;
    // Example: code 30 with 2 steps gives position 61 − 30 − 2 = 29, which is code 32. The clamp
    // keeps the position within 1..61.
    const int position = std::clamp(kSliderMax - code - steps, 1, kSliderMax);
    SliderMoved(slot, band, position);
}

void EqHandlers::SliderFocus(int slot, int band, bool focused)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    if (!IsChannel(ch)) {
        return;
    }
    // Only the focus flag changes here; the redraw then shows the knob lit or plain.
    eq_.SetGainSliderFocus(IsOutput(ch), band, focused);
    editor_.RedrawEq(slot, ch);
}

bool EqHandlers::GainTyped(int slot, int band, const QString& text)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const std::optional<double> value = TypedBandValue(editor_, slot, ch, text);
    if (!value) {
        return false;
    }
    // The typed gain is held within −15..15 before QuantizePeqGain turns it into a code.
    SetGain(slot, band, QuantizePeqGain(std::clamp(*value, -15.0, 15.0)));
    return true;
}

bool EqHandlers::FrequencyTyped(int slot, int band, const QString& text)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const std::optional<double> value = TypedBandValue(editor_, slot, ch, text);
    if (!value) {
        return false;
    }
    // The typed value is clamped, then cut down to a whole number. Example: 1000 is stored as high
    // byte 3 and low byte 232 (3 × 256 + 232); 25000 becomes 20000 and 12.7 becomes 20.
    const int f = static_cast<int>(std::floor(std::clamp(*value, 20.0, 20000.0)));
    StoreBand(slot, ch, band, kHigh, f >> 8);
    StoreBand(slot, ch, band, kLow, f & 0xFF);
    ApplyEditedPeqBand(slot, ch, band);
    return true;
}

bool EqHandlers::QTyped(int slot, int band, const QString& text, bool bandwidth)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const std::optional<double> value = TypedBandValue(editor_, slot, ch, text);
    if (!value) {
        return false;
    }
    const int type = session_.Parameters(slot).Cell(FieldOf(ch, kType), Index(ch), band);
    // A bandwidth is turned into Q first. The Q is then quantized for the band's current type
    // class, so the same Q can give different indices for different types.
    const double q = bandwidth ? QFromBandwidth(*value) : *value;
    StoreBand(slot, ch, band, kQ, QuantizePeqQ(q, QClass(type)));
    ApplyEditedPeqBand(slot, ch, band);
    return true;
}

bool EqHandlers::QStep(int slot, int band, bool up)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const int q = session_.Parameters(slot).Cell(FieldOf(ch, kQ), Index(ch), band);
    // The index stays within 0..100, the range of the Q tables. At either end nothing is stored or
    // sent, and false tells the caller.
    if ((up && q >= 100) || (!up && q <= 0)) {
        return false;
    }
    StoreBand(slot, ch, band, kQ, up ? q + 1 : q - 1);
    ApplyEditedPeqBand(slot, ch, band);
    return true;
}

void EqHandlers::ReceivePeqFromPlot(int slot, int cursor, int frequency, int gainCode)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    // Plot cursors number the 31 input bands first, so output band b arrives as cursor 31 + b.
    const int band = IsOutput(ch) ? cursor - 31 : cursor;
    if (!IsChannel(ch) || band < 0 || band >= (IsInput(ch) ? 31 : 8)) {
        return;
    }
    const int bypass = session_.Parameters(slot).Cell(FieldOf(ch, kGain), Index(ch), band) & 0x80;
    // The frequency is held only to what two bytes can carry, not to 20..20000. The gain code is
    // masked to 7 bits so the stored bypass bit stays.
    const int f = std::clamp(frequency, 0, 65535);
    StoreBand(slot, ch, band, kHigh, f >> 8);
    StoreBand(slot, ch, band, kLow, f & 0xFF);
    StoreBand(slot, ch, band, kGain, bypass | (gainCode & 0x7F));
    ApplyEditedPeqBand(slot, ch, band);
}

void EqHandlers::ReceivePeqFromPlotQ(int slot, int cursor, int q)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const int band = IsOutput(ch) ? cursor - 31 : cursor;
    if (!IsChannel(ch) || band < 0 || band >= (IsInput(ch) ? 31 : 8)) {
        return;
    }
    // The Q is masked to a byte, not held to 0..100.
    StoreBand(slot, ch, band, kQ, q & 0xFF);
    ApplyEditedPeqBand(slot, ch, band);
}

void EqHandlers::ResetFilter(int slot, int channel, int band)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int type = session_.Parameters(slot).Cell(FieldOf(channel, kType), Index(channel), band);
    // Types 0..6 get gain code 30 with the bypass bit cleared. Types 7 to 17 get 158, which is
    // 0x80 | 30: code 30 with the bypass bit set. Higher types keep their gain. The plot cursor is
    // not reset here; the flat handlers reset it before the loop.
    if (type <= 6) {
        StoreBand(slot, channel, band, kGain, 30);
    } else if (type <= 17) {
        StoreBand(slot, channel, band, kGain, 158);
    }
    if (IsOutput(channel)) {
        session_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
    }
    eq_.ApplyPeqBand(slot, channel, band);
    eq_.CopyPeqBandToLinked(slot, channel, band);
}

// ---- EQ structure ----

bool EqHandlers::EqModeSelectedItem(int slot, int mode)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int in = Channel(slot);
    // A non-input channel, a mode outside 0..3 or the mode already stored returns false without
    // asking.
    if (!IsInput(in) || mode < 0 || mode > 3 || session_.Parameters(slot).Elem(param::InputEqMode, in) == mode) {
        return false;
    }
    if (!Confirm(GetLanguageText(QStringLiteral("StrAllEQfilterswillbereset")) + QStringLiteral(",\n") +
                     GetLanguageText(QStringLiteral("Strdoyouwanttocontinue")),
                 "StrCHANGEEQMODE")) {
        return false;
    }
    editor_.ResetPlotCursor();
    session_.SetParameterCell(slot, param::InputEqMode, 0, in, static_cast<uint8_t>(mode), WriteMode::ImageOnly);
    channel_.ResetInputEqToFlat(slot, in);
    channel_.ApplyInputEqMode(slot, in);
    // The reset bands, section switches and flat FIR go to the device too,
    // so that device and image agree after the change.
    for (int b = 0; b < 31; ++b) {
        // All 31 bands are sent, whatever the new mode's band count.
        eq_.ApplyPeqBand(slot, in, b);
    }
    eq_.ApplyInputEqBypass(slot, in, 0);
    eq_.ApplyInputEqBypass(slot, in, 1);
    eq_.ApplyFirBypass(slot, in);
    channel_.SendInputFir(slot, in);
    // Linked inputs take the new mode only after the source has been fully sent; the latency link
    // check comes last.
    channel_.CopyInputEqModeToLinked(slot, in);
    latencyLink_.CheckLatencyLink(slot);
    return true;
}

void EqHandlers::InputEqFlatClick(int slot, int index)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int in = Channel(slot);
    if (!IsInput(in)) {
        return;
    }
    editor_.ResetPlotCursor();
    const int mode = session_.Parameters(slot).Elem(param::InputEqMode, in);
    int first = 0;
    int last = -1;
    if (index == 0) {
        // PEQ flat range by mode: mode 0 resets bands 0..30, mode 1 bands 7..30, mode 2 bands
        // 0..12 and mode 3 bands 7..12. In modes 1 and 3, bands 0..6 belong to the target flat.
        static const int kFirst[] = {0, 7, 0, 7};
        static const int kLast[] = {30, 30, 12, 12};
        if (mode >= 0 && mode <= 3 && Confirm(GetLanguageText(QStringLiteral("StrAreyuoSure")), "StrPEQFLAT")) {
            first = kFirst[mode];
            last = kLast[mode];
        } else if (mode >= 0 && mode <= 3) {
            return;
        }
    } else if (mode == 1 || mode == 3) {
        if (!Confirm(GetLanguageText(QStringLiteral("StrAreyuoSure")), "StrTARGETFLAT")) {
            return;
        }
        // The target flat resets bands 0..6. In modes 0 and 2, any index other than 0 resets
        // nothing.
        last = 6;
    }
    for (int b = first; b <= last; ++b) {
        ResetFilter(slot, in, b);
    }
}

void EqHandlers::OutputEqFlatClick(int slot)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int out = Channel(slot);
    if (!IsOutput(out) || !Confirm(GetLanguageText(QStringLiteral("StrAreyuoSure")), "StrEQUALIZERFLAT")) {
        return;
    }
    editor_.ResetPlotCursor();
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, out - 4);
    // The layout matches BandLayout: 8 bands in modes 0..2, 4 in mode 3, and none for any other
    // code.
    const int bands = mode <= 2 ? 8 : (mode == 3 ? 4 : 0);
    for (int b = 0; b < bands; ++b) {
        ResetFilter(slot, out, b);
    }
}

void EqHandlers::InputEqBypassClick(int slot, int index)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int in = Channel(slot);
    if (!IsInput(in)) {
        return;
    }
    editor_.ResetPlotCursor();
    // index % 2 chooses section 0 or 1. A mode without that section gives −1 and leaves the mask
    // byte as it is, but the section is still applied and copied.
    const int n = EqCommands::InputSectionBit(session_.Parameters(slot).Elem(param::InputEqMode, in), in, index % 2);
    if (n >= 0) {
        uint8_t byte = session_.Parameters(slot)[param::InputEqOnMask.record];
        // The bit is flipped in a copy of the mask byte, and the whole byte is stored image-only.
        SetBit(n, 1 - GetBit(n, byte), byte);
        session_.SetParameterCell(slot, param::InputEqOnMask, 0, 0, byte, WriteMode::ImageOnly);
    }
    eq_.ApplyInputEqBypass(slot, in, index % 2);
    eq_.CopyInputEqBypassToLinked(slot, in, index % 2);
}

void EqHandlers::OutputEqBypassClick(int slot)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int out = Channel(slot);
    if (!IsOutput(out)) {
        return;
    }
    editor_.ResetPlotCursor();
    uint8_t byte = session_.Parameters(slot)[param::OutputEqOnMask.record];
    // Bit out − 4 of the output EQ mask holds that output's EQ state.
    SetBit(out - 4, 1 - GetBit(out - 4, byte), byte);
    session_.SetParameterCell(slot, param::OutputEqOnMask, 0, 0, byte, WriteMode::ImageOnly);
    session_.SetWorkWord(slot, WorkWord::OutputMark, out - 4, 1);
    eq_.ApplyOutputEqBypass(slot, out);
    eq_.CopyOutputEqBypassToLinked(slot, out);
}

void EqHandlers::FirBypassClick(int slot, int index)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    // Indices 0 and 2 address the input FIR and index 1 the output FIR. Any other index, or a
    // channel on the wrong side, returns.
    const bool input = index == 0 || index == 2;
    if ((input && !IsInput(ch)) || (index == 1 && !IsOutput(ch)) || (!input && index != 1)) {
        return;
    }
    const ParamField& mask = input ? param::InputFirOnMask : param::OutputFirOnMask;
    uint8_t byte = session_.Parameters(slot)[mask.record];
    // Index(ch) gives the channel's bit within its side's mask.
    SetBit(Index(ch), 1 - GetBit(Index(ch), byte), byte);
    session_.SetParameterCell(slot, mask, 0, 0, byte, WriteMode::ImageOnly);
    if (!input) {
        session_.SetWorkWord(slot, WorkWord::OutputMark, ch - 4, 1);
    }
    eq_.ApplyFirBypass(slot, ch);
    eq_.CopyFirBypassToLinked(slot, ch);
    // The latency link check runs last, after the linked channels have the new FIR state.
    latencyLink_.CheckLatencyLink(slot);
}

// ---- Crossover ----

void EqHandlers::HpLpItemSelected(int slot, int side, int code)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    if (!IsOutput(ch) || (side != 0 && side != 1)) {
        return;
    }
    const int o = ch - 4;
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, o);
    const ParamField* mine = SlopeField(mode, side);
    // Mode 2 has no slope field, and picking the code already stored changes nothing.
    if (!mine || session_.Parameters(slot).Elem(*mine, o) == code) {
        return;
    }
    session_.SetParameterCell(slot, *mine, 0, o, static_cast<uint8_t>(code), WriteMode::ImageOnly);
    // Both sides stay in one family: an NXF code pulls a slope-family other
    // side along and the other way round.
    auto family = [&] {
        const ParamField* other = SlopeField(mode, 1 - side);
        const int theirs = session_.Parameters(slot).Elem(*other, o);
        // Codes 15..22 pull along an other side holding 1..12, and codes 1..12 pull an other side
        // holding 13 or more. Example: in mode 0, setting HP to 16 while LP holds 4 also stores 16
        // for LP. Code 0 pulls nothing.
        const bool pull = (code >= 15 && code <= 22 && theirs >= 1 && theirs <= 12) ||
                          (code >= 1 && code <= 12 && theirs >= 13);
        if (pull) {
            session_.SetParameterCell(slot, *other, 0, o, static_cast<uint8_t>(code), WriteMode::ImageOnly);
        }
        return pull;
    };
    if (mode == 3) {
        // Mode 3 sends only the chosen side's section, and its other side is never pulled.
        LoadHPLP(slot, ch, side);
    } else if (mode == 1) {
        // In mode 1 one LoadHPLP resends the mode and the crossover frequencies, so a pulled side
        // needs no send of its own.
        family();
        LoadHPLP(slot, ch, side);
    } else if (mode == 0) {
        LoadHPLP(slot, ch, side);
        // The other side's change is stored, so it is sent as well: device
        // and image keep the same slopes.
        if (family()) {
            LoadHPLP(slot, ch, 1 - side);
        }
    }
    // The phase warning check runs after every stored change, in each mode.
    channel_.WarnOutputSumPhase(slot, ch);
}

void EqHandlers::LoadHPLP(int slot, int channel, int side)
{
    const ChangeBatch batch = session_.BatchChanges();
    if (!IsOutput(channel)) {
        return;
    }
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, channel - 4);
    // Modes 0 and 3 send one IIR section. Mode 1 resends the whole mode and its frequencies. Mode
    // 2 and unknown modes send nothing and skip the latency check.
    if (mode == 0 || mode == 3) {
        editor_.ResetPlotCursor();
        eq_.ApplyXoverFilters(slot, channel, side);
        session_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
        eq_.CopyXoverFiltersToLinked(slot, channel, side);
    } else if (mode == 1) {
        editor_.ResetPlotCursor();
        eq_.ApplyOutputXoverMode(slot, channel, 1);
        session_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
        eq_.ApplyXoverFrequencies(slot, channel);
        eq_.CopyXoverFrequenciesToLinked(slot, channel);
    } else {
        return;
    }
    latencyLink_.CheckLatencyLink(slot);
}

bool EqHandlers::XoverFrequencyTyped(int slot, int side, const QString& text)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    const std::optional<double> value = ReadNumber(text.trimmed());
    if (!value || std::isnan(*value)) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrFREQUENCY")),
                    MessageIcon::Exclamation);
        editor_.RedrawEq(slot, ch);
        return false;
    }
    // HP accepts 10..20000 Hz and LP 20..20000 Hz, rounded to the nearest hertz: 99.6 becomes 100.
    // Typed PEQ frequencies are cut down instead.
    const int f = static_cast<int>(std::lround(std::clamp(*value, side == 0 ? 10.0 : 20.0, 20000.0)));
    const int o = ch - 4;
    session_.SetParameterWord(slot, side == 0 ? param::OutputHpFreqHigh : param::OutputLpFreqHigh,
                              side == 0 ? param::OutputHpFreqLow : param::OutputLpFreqLow, 0, o, f,
                              WriteMode::ImageOnly);
    LoadHPLP(slot, ch, side);
    return true;
}

void EqHandlers::LowLatencyClick(int slot)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    if (!IsOutput(ch)) {
        return;
    }
    uint8_t byte = session_.Parameters(slot)[param::OutputLowLatencyMask.record];
    SetBit(ch - 4, 1 - GetBit(ch - 4, byte), byte);
    session_.SetParameterCell(slot, param::OutputLowLatencyMask, 0, 0, byte, WriteMode::ImageOnly);
    // Side 0 is reloaded. In mode 1 this resends the whole mode with the new bit; in modes 0 and 3
    // only the HP section goes out.
    LoadHPLP(slot, ch, 0);
}

int EqHandlers::StoredSlope(const DeviceSession& session, int slot, int channel, int side)
{
    // The result is −1 for a non-output channel, a side other than 0 or 1, or a mode without slope
    // fields.
    if (!IsOutput(channel) || (side != 0 && side != 1)) {
        return -1;
    }
    const ParameterRecord& r = session.Parameters(slot);
    const ParamField* field = SlopeField(r.Elem(param::OutputXoverMode, channel - 4), side);
    return field ? r.Elem(*field, channel - 4) : -1;
}

bool EqHandlers::XoverChangeNeedsWarning(int slot, int channel) const
{
    const ParameterRecord& r = session_.Parameters(slot);
    // An output counts as active in mode 2, or when either code of its mode is nonzero. An unknown
    // mode has no fields and counts as inactive.
    auto active = [&](int out) {
        const int o = out - 4;
        const int mode = r.Elem(param::OutputXoverMode, o);
        if (mode == 2) {
            return true;
        }
        const ParamField* hp = SlopeField(mode, 0);
        const ParamField* lp = SlopeField(mode, 1);
        return hp && (r.Elem(*hp, o) != 0 || r.Elem(*lp, o) != 0);
    };
    if (active(channel)) {
        return true;
    }
    // A linked channel also warns when any other linked output among channels 4..11 is active.
    const auto& links = session_.Work(slot).ChannelLinkFlags;
    if (links[static_cast<size_t>(channel)] != 1) {
        return false;
    }
    for (int k = 4; k < 12; ++k) {
        if (k != channel && links[static_cast<size_t>(k)] == 1 && active(k)) {
            return true;
        }
    }
    return false;
}

bool EqHandlers::OutXoverModeItemSelected(int slot, int mode)
{
    const ChangeBatch batch = session_.BatchChanges();
    const int ch = Channel(slot);
    if (!IsOutput(ch) || mode < 0 || mode > 3 || session_.Parameters(slot).Elem(param::OutputXoverMode, ch - 4) == mode) {
        return false;
    }
    if (XoverChangeNeedsWarning(slot, ch) && !editor_.ConfirmXoverChange()) {
        return false;
    }
    editor_.ResetPlotCursor();
    // The mode goes into the image, the output is marked and the latency link is checked before
    // the mode is sent. Linked outputs and the phase warning follow.
    eq_.ApplyOutputXoverMode(slot, ch, mode);
    session_.SetWorkWord(slot, WorkWord::OutputMark, ch - 4, 1);
    latencyLink_.CheckLatencyLink(slot);
    eq_.SendOutputXoverMode(slot, ch);
    eq_.CopyOutputXoverModeToLinked(slot, ch);
    channel_.WarnOutputSumPhase(slot, ch);
    return true;
}

void EqHandlers::LatencyLinkClick(int slot, int side, int row)
{
    const ChangeBatch batch = session_.BatchChanges();
    // Side 0 toggles bit row of the latency link on byte; any other side toggles it in the mask
    // byte.
    const ParamField& mask = side == 0 ? param::LatencyLinkOn : param::LatencyLinkMask;
    uint8_t byte = session_.Parameters(slot)[mask.record];
    SetBit(row, 1 - GetBit(row, byte), byte);
    session_.SetParameterCell(slot, mask, 0, 0, byte, WriteMode::ImageOnly);
    latencyLink_.CheckLatencyLink(slot);
    // Both masks go in one write, as the device keeps them side by side.
    const uint8_t both[] = {session_.Parameters(slot)[param::LatencyLinkOn.record],
                            session_.Parameters(slot)[param::LatencyLinkMask.record]};
    session_.SetParameterField(slot, param::LatencyLinkOn, 0, 0, std::span<const uint8_t>(both, 1));
    session_.SetParameterField(slot, param::LatencyLinkMask, 0, 0, std::span<const uint8_t>(both + 1, 1));
}

} // namespace olvo
