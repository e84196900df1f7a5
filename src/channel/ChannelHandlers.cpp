/*
 * Turns the editor's clicks, fader moves and typed values for a channel into changes of the
 * device's parameter image through DeviceSession. ChannelCommands then sends the changed block and
 * copies it to linked channels. Each handler holds a ChangeBatch from the session for its whole
 * run, early returns included. Most writes are ImageOnly and leave sending to the Apply calls that
 * follow. Item 12 stands for the channel shown in the editor. A dynamics item is mapped by BlockOf
 * and ItemOf to its field, code offset and bypass rule, and typed text reaches a fader step
 * through TypedStep.
 */
#include "channel/ChannelHandlers.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFields.h"
#include "channel/DelayCode.h"
#include "device/BitPacking.h"
#include "common/NumericText.h"
#include "device/Quantizers.h"
#include "common/ChannelLabels.h"
#include "language/NameTables.h"
#include "common/Services.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace olvo {

using namespace channel;

namespace {

// How a typed dynamics value becomes a fader step.
enum class Typed {
    // Each value picks the clamp and quantizer that TypedStep uses.
    GateThreshold,
    GateTime,
    Loudness,
    Threshold,
    Ratio,
    Knee,
    CompLongTime,
    CompShortTime,
    Makeup,
    LimAttack,
    LimRelease
};

struct DynamicsItem {
    const ParamField* field;  // the side's field (inputs or outputs)
    int offset;               // stored code = step + offset
    bool keepsBypass;         // the field's bit 7 is the block's bypass
    Typed typed;
};

struct DynamicsBlock {
    // A language text key, used as the title of the wrong-value message.
    const char* title;
    bool inputs;   // the block acts on inputs
    bool outputs;  // ... and/or outputs
};

// For the compressor, items 0..5 act on inputs and 6..11 on outputs. An unknown control gets an
// empty title and neither side, so the handlers refuse it.
DynamicsBlock BlockOf(DynamicsControl control, int item)
{
    switch (control) {
    case DynamicsControl::Gate: return {"StrGATE", true, false};
    case DynamicsControl::Loudness: return {"StrLOUDNESSFILTER", true, false};
    case DynamicsControl::Compressor: return {"StrRMSCOMPRESSOR", item < 6, item >= 6};
    case DynamicsControl::Limiter: return {"StrPEAKLIMITER", false, true};
    }
    return {"", false, false};
}

std::optional<DynamicsItem> ItemOf(DynamicsControl control, int item)
{
    switch (control) {
    case DynamicsControl::Gate:
        switch (item) {
        case 0: return DynamicsItem{&kGateThreshold, 0, false, Typed::GateThreshold};
        case 1: return DynamicsItem{&kGateBypassRelease, 0, true, Typed::GateTime};
        case 2: return DynamicsItem{&kGateAttack, 0, false, Typed::GateTime};
        default: return std::nullopt;
        }
    case DynamicsControl::Loudness:
        switch (item) {
        case 0: return DynamicsItem{&kLoudnessBypassLow, 0, true, Typed::Loudness};
        case 1: return DynamicsItem{&kLoudnessHigh, 0, false, Typed::Loudness};
        default: return std::nullopt;
        }
    case DynamicsControl::Compressor: {
        if (item < 0 || item > 11) {
            return std::nullopt;
        }
        // item % 6 picks the same control in the input or the output compressor: item 7 is the
        // output ratio.
        const CompressorFields& f = item < 6 ? kInputCompressor : kOutputCompressor;
        switch (item % 6) {
        case 0: return DynamicsItem{&f.threshold, kDynThresholdOffset, false, Typed::Threshold};
        case 1: return DynamicsItem{&f.ratio, 0, false, Typed::Ratio};
        case 2: return DynamicsItem{&f.knee, 0, false, Typed::Knee};
        case 3: return DynamicsItem{&f.bypassTime, kDynAttackOffset, true, Typed::CompLongTime};
        case 4: return DynamicsItem{&f.time, 0, false, Typed::CompShortTime};
        // Here item % 6 can only be 5, as the range was checked above, so this is the makeup gain.
        default: return DynamicsItem{&f.makeup, 0, false, Typed::Makeup};
        }
    }
    case DynamicsControl::Limiter:
        switch (item) {
        case 0: return DynamicsItem{&kLimThreshold, kDynThresholdOffset, false, Typed::Threshold};
        case 1: return DynamicsItem{&kLimBypassAttack, kDynAttackOffset, true, Typed::LimAttack};
        case 2: return DynamicsItem{&kLimRelease, 0, false, Typed::LimRelease};
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// The fader step of a typed value; nothing when the text is no usable number.
std::optional<int> TypedStep(Typed typed, const QString& text)
{
    QString t = text.trimmed();
    // A ratio may be typed as "4:1"; only the text before the colon is read, giving 4.
    if (typed == Typed::Ratio && t.contains(QLatin1Char(':'))) {
        t = t.left(t.indexOf(QLatin1Char(':'))).trimmed();
    }
    if (t.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<double> read = ReadNumber(t);
    // Text that isn't a number, or reads as NaN, gives no step.
    if (!read || std::isnan(*read)) {
        return std::nullopt;
    }
    const double v = *read;
    switch (typed) {
    // Levels are clamped to their ranges before they are quantized; the time values go to their
    // quantizers unclamped.
    case Typed::GateThreshold: return QuantizeGateThreshold(std::clamp(v, -80.0, -45.0));
    case Typed::GateTime: return QuantizeGateTime(v);
    case Typed::Loudness: return QuantizeLoudnessLevel(std::clamp(v, 0.0, 10.0));
    case Typed::Threshold: return QuantizeDynThreshold(std::clamp(v, -10.0, 20.0), 150, -10.0);
    case Typed::Ratio: return QuantizeCompRatio(v);
    // The knee is rounded half to even after the clamp: 2.5 gives 2 and 3.5 gives 4.
    case Typed::Knee: return static_cast<int>(RoundHalfEven(std::clamp(v, 0.0, 100.0)));
    case Typed::CompLongTime: return QuantizeCompAttack(v);
    case Typed::CompShortTime: return QuantizeCompRelease(v);
    case Typed::Makeup: return QuantizeMakeupGain(std::clamp(v, 0.0, 12.0));
    case Typed::LimAttack: return QuantizeLimAttack(v);
    case Typed::LimRelease: return QuantizeLimRelease(v);
    }
    return std::nullopt;
}

void WrongValue(const char* titleKey)
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QString::fromLatin1(titleKey)),
                MessageIcon::Exclamation);
}

void MarkOutput(DeviceSession& session, int slot, int channel)
{
    // Only outputs set their OutputMark work word, at index channel minus 4; inputs leave it as it
    // is.
    if (IsOutput(channel)) {
        session.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
    }
}

void ToggleBit(DeviceSession& session, int slot, const ParamField& mask, int bit)
{
    // The mask byte is read at its record position, one bit is flipped and the byte is written to
    // the image only, so the caller's Apply sends it.
    uint8_t byte = session.Parameters(slot)[mask.record];
    SetBit(bit, 1 - GetBit(bit, byte), byte);
    session.SetParameterCell(slot, mask, 0, 0, byte, WriteMode::ImageOnly);
}

} // namespace

ChannelHandlers::ChannelHandlers(DeviceSession& session, ChannelCommands& commands)
    : session_(session), commands_(commands)
{
}

int ChannelHandlers::EditorChannel(int slot) const { return commands_.Shown().EditorChannel(slot); }

// ---- Mute and polarity ----

void ChannelHandlers::MuteButtonClick(int slot, int item)
{
    // Item 12 means the editor's channel, and the item itself is passed on to ApplyMute and
    // CopyMuteToLinked. Order: toggle the image, send, mark the output, then copy to linked
    // channels.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = item == 12 ? EditorChannel(slot) : item;
    if (!IsChannel(c) || item < 0 || item > 12) {
        return;
    }
    ToggleBit(session_, slot, kMuteMask.Of(c), Index(c));
    commands_.ApplyMute(slot, item);
    MarkOutput(session_, slot, c);
    commands_.CopyMuteToLinked(slot, item);
}

void ChannelHandlers::BlockMuteClick(int slot, int channel)
{
    // Same steps as MuteButtonClick, but the channel is given directly and is also the item passed
    // on.
    const ChangeBatch batch = session_.BatchChanges();
    if (!IsChannel(channel)) {
        return;
    }
    ToggleBit(session_, slot, kMuteMask.Of(channel), Index(channel));
    commands_.ApplyMute(slot, channel);
    MarkOutput(session_, slot, channel);
    commands_.CopyMuteToLinked(slot, channel);
}

void ChannelHandlers::PolarityClick(int slot)
{
    // Unlike mute, the output is marked before the polarity is sent.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    if (!IsChannel(c)) {
        return;
    }
    ToggleBit(session_, slot, kPolarityMask.Of(c), Index(c));
    MarkOutput(session_, slot, c);
    commands_.ApplyPolarity(slot, c);
    commands_.CopyPolarityToLinked(slot, c);
}

// ---- Links ----

void ChannelHandlers::LinkClick(int slot, int channel)
{
    // The four mask bytes are read in this order and written back as one 4-byte block starting at
    // InputLinkMask: input link, output link, input gain link, output gain link.
    const ChangeBatch batch = session_.BatchChanges();
    if (!IsChannel(channel)) {
        return;
    }
    const ParameterRecord& record = session_.Parameters(slot);
    std::array<uint8_t, 4> link = {record[param::InputLinkMask.record], record[param::OutputLinkMask.record],
                                   record[param::InputGainLinkMask.record], record[param::OutputGainLinkMask.record]};
    // Side indexes the link byte of the channel's side, and 2 plus side its gain link byte.
    const int side = Side(channel);
    uint8_t& mask = link[static_cast<size_t>(side)];
    const int linked = 1 - GetBit(Index(channel), mask);
    SetBit(Index(channel), linked, mask);
    // When no channel of the side stays linked, the side's gain link is cleared too.
    if (mask == 0) {
        link[static_cast<size_t>(2 + side)] = 0;
    }
    session_.SetWorkWord(slot, WorkWord::ChannelLink, channel, static_cast<int16_t>(linked));
    session_.SetParameterBytes(slot, param::InputLinkMask, link);
}

void ChannelHandlers::GainLinkClick(int slot, int side)
{
    // Only 0 becomes 1; any other value becomes 0. This write isn't marked ImageOnly.
    const ChangeBatch batch = session_.BatchChanges();
    if (side != 0 && side != 1) {
        return;
    }
    const ParamField& field = side == 0 ? param::InputGainLinkMask : param::OutputGainLinkMask;
    const int on = session_.Parameters(slot)[field.record] == 0 ? 1 : 0;
    session_.SetParameterCell(slot, field, 0, 0, static_cast<uint8_t>(on));
}

// ---- Gain ----

void ChannelHandlers::SetGainCode(int slot, int channel, int step)
{
    // The stored word is step plus kGainOffset, written to the image only.
    const ChangeBatch batch = session_.BatchChanges();
    session_.SetParameterWord(slot, kGainHigh.Of(channel), kGainLow.Of(channel), 0, Index(channel), step + kGainOffset,
                              WriteMode::ImageOnly);
}

void ChannelHandlers::SetGainAndCopy(int slot, int item, int step)
{
    // Any item from 12 up means the editor's channel, and the item is passed on so the commands
    // know which control moved.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = item < 12 ? item : EditorChannel(slot);
    if (!IsChannel(c)) {
        return;
    }
    SetGainCode(slot, c, step);
    commands_.ApplyGain(slot, item);
    commands_.CopyGainToLinked(slot, item);
}

void ChannelHandlers::GainFaderMoved(int slot, int item, int step)
{
    // The step is clamped to 0..300. Gains keep their offsets only when the channel's link flag is
    // 1 and the side's gain link byte is exactly 1; otherwise the new gain is set and copied.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = item == 12 ? EditorChannel(slot) : item;
    if (!IsChannel(c) || item < 0 || item > 12) {
        return;
    }
    step = std::clamp(step, 0, 300);
    const ParamField& gainLink = IsInput(c) ? param::InputGainLinkMask : param::OutputGainLinkMask;
    const bool keepOffsets = session_.Work(slot).ChannelLinkFlags[static_cast<size_t>(c)] == 1 &&
                             session_.Parameters(slot)[gainLink.record] == 1;
    if (keepOffsets) {
        CalcNewGains(slot, item, step);
    } else {
        SetGainAndCopy(slot, item, step);
    }
    MarkOutput(session_, slot, c);
}

bool ChannelHandlers::GainTyped(int slot, int item, const QString& text)
{
    // The value is clamped to -18..12 before it is quantized, and then goes the fader's way.
    const ChangeBatch batch = session_.BatchChanges();
    const std::optional<double> value = ReadNumber(text.trimmed());
    if (!value || std::isnan(*value)) {
        WrongValue("StrGAIN");
        return false;
    }
    GainFaderMoved(slot, item, QuantizeGain(std::clamp(*value, -18.0, 12.0)));
    return true;
}

void ChannelHandlers::CalcNewGains(int slot, int item, int step)
{
    // Moves every linked channel of the side by the same delta and shrinks the delta until all
    // partners stay within 0..300. With the channel at 100 moved to 150 and a partner at 280, the
    // delta drops from 50 to 20, so the moved channel ends at 120, not 150. Only the side's
    // channels the device has, by its input or output count, are visited.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = item < 12 ? item : EditorChannel(slot);
    if (!IsChannel(c)) {
        return;
    }
    const int first = IsInput(c) ? 0 : 4;
    const int count = IsInput(c) ? session_.Devices().GetInputCount(slot) : session_.Devices().GetOutputCount(slot);
    const auto& links = session_.Work(slot).ChannelLinkFlags;
    const ParameterRecord& record = session_.Parameters(slot);
    auto gainStep = [&](int j) {
        return record.Word(kGainHigh.Of(j), kGainLow.Of(j), 0, Index(j)) - kGainOffset;
    };
    int delta = step - gainStep(c);
    for (int j = first; j < first + count; ++j) {
        if (j == c || links[static_cast<size_t>(j)] != 1) {
            continue;
        }
        while (gainStep(j) + delta >= 301) {
            --delta;
        }
        while (gainStep(j) + delta < 0) {
            ++delta;
        }
    }
    for (int j = first; j < first + count; ++j) {
        if (links[static_cast<size_t>(j)] != 1) {
            continue;
        }
        SetGainCode(slot, j, gainStep(j) + delta);
        commands_.ApplyGain(slot, j);
        // When the editor shows this channel, item 12 is applied too, so the editor's gain
        // follows.
        if (commands_.Shown().EditorPage(slot) == j) {
            commands_.ApplyGain(slot, 12);
        }
    }
}

// ---- Dynamics ----

void ChannelHandlers::StoreDynamics(int slot, int channel, const ParamField& field, int code, bool keepBypass)
{
    // With keepBypass, bit 7 of the current byte survives: current byte 0x85 and code 10 give 138.
    // Code and bit share one byte, so a code for such a field must stay below 128.
    const ChangeBatch batch = session_.BatchChanges();
    const int k = Index(channel);
    int byte = code;
    if (keepBypass) {
        byte = 128 * GetBit(kBypassBit, session_.Parameters(slot).Elem(field, k)) + code;
    }
    session_.SetParameterCell(slot, field, 0, k, static_cast<uint8_t>(byte), WriteMode::ImageOnly);
    MarkOutput(session_, slot, channel);
}

void ChannelHandlers::ApplyAndCopy(int slot, DynamicsControl control, int channel)
{
    // Each block is sent for the channel first and then copied to its linked channels.
    const ChangeBatch batch = session_.BatchChanges();
    switch (control) {
    case DynamicsControl::Gate:
        commands_.ApplyNoiseGate(slot, channel);
        commands_.CopyNoiseGateToLinked(slot, channel);
        break;
    case DynamicsControl::Loudness:
        commands_.ApplyLoudnessFilter(slot, channel);
        commands_.CopyLoudnessFilterToLinked(slot, channel);
        break;
    case DynamicsControl::Compressor:
        commands_.ApplyCompressor(slot, channel);
        commands_.CopyCompressorToLinked(slot, channel);
        break;
    case DynamicsControl::Limiter:
        commands_.ApplyLimiter(slot, channel);
        commands_.CopyLimiterToLinked(slot, channel);
        break;
    }
}

void ChannelHandlers::DynamicsFaderMoved(int slot, DynamicsControl control, int item, int step)
{
    // The item must exist and the editor's channel must be on a side the block acts on. A step
    // below 0, or a code past 127 for a bypass field or 255 for any other, is ignored without a
    // message.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    const DynamicsBlock block = BlockOf(control, item);
    const std::optional<DynamicsItem> it = ItemOf(control, item);
    if (!it || !((block.inputs && IsInput(c)) || (block.outputs && IsOutput(c)))) {
        return;
    }
    // A code shares its byte with the bypass bit or fills it.
    const int code = step + it->offset;
    if (step < 0 || code > (it->keepsBypass ? 127 : 255)) {
        return;
    }
    StoreDynamics(slot, c, *it->field, code, it->keepsBypass);
    ApplyAndCopy(slot, control, c);
}

bool ChannelHandlers::DynamicsTyped(int slot, DynamicsControl control, int item, const QString& text)
{
    // A side or item mismatch returns false without a message; only text that gives no step shows
    // the wrong-value message under the block's title.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    const DynamicsBlock block = BlockOf(control, item);
    const std::optional<DynamicsItem> it = ItemOf(control, item);
    if (!it || !((block.inputs && IsInput(c)) || (block.outputs && IsOutput(c)))) {
        return false;
    }
    const std::optional<int> step = TypedStep(it->typed, text);
    if (!step) {
        WrongValue(block.title);
        return false;
    }
    StoreDynamics(slot, c, *it->field, *step + it->offset, it->keepsBypass);
    ApplyAndCopy(slot, control, c);
    return true;
}

void ChannelHandlers::DynamicsBypassClick(int slot, DynamicsControl control, int item)
{
    // For the compressor, item 0 is the input bypass and item 1 the output bypass. The gate and
    // loudness bypasses exist only on inputs, and the limiter's only on outputs.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    const ParamField* field = nullptr;
    switch (control) {
    case DynamicsControl::Gate: field = IsInput(c) ? &kGateBypassRelease : nullptr; break;
    case DynamicsControl::Loudness: field = IsInput(c) ? &kLoudnessBypassLow : nullptr; break;
    case DynamicsControl::Compressor:
        if ((item == 0 && IsInput(c)) || (item == 1 && IsOutput(c))) {
            field = &CompressorOf(c).bypassTime;
        }
        break;
    case DynamicsControl::Limiter: field = IsOutput(c) ? &kLimBypassAttack : nullptr; break;
    }
    if (!field) {
        return;
    }
    const int k = Index(c);
    const int byte = session_.Parameters(slot).Elem(*field, k);
    // Bit 7 is flipped and the low seven bits, the code, are kept.
    const int bypass = 1 - GetBit(kBypassBit, static_cast<uint8_t>(byte));
    session_.SetParameterCell(slot, *field, 0, k, static_cast<uint8_t>(128 * bypass + (byte & 127)),
                              WriteMode::ImageOnly);
    MarkOutput(session_, slot, c);
    ApplyAndCopy(slot, control, c);
}

void ChannelHandlers::LoudnessSpeedClick(int slot, int item, bool lit)
{
    // A lit button is already the chosen speed and is ignored. Items 0, 1 and 2 give speed 4, 2
    // and 0, written to both speed fields.
    const ChangeBatch batch = session_.BatchChanges();
    const int i = EditorChannel(slot);
    if (lit || !IsInput(i) || item < 0 || item > 2) {
        return;
    }
    const auto speed = static_cast<uint8_t>(4 - 2 * item);
    session_.SetParameterCell(slot, kLoudnessSpeedA, 0, i, speed, WriteMode::ImageOnly);
    session_.SetParameterCell(slot, kLoudnessSpeedB, 0, i, speed, WriteMode::ImageOnly);
    commands_.ApplyLoudnessFilter(slot, i);
    commands_.CopyLoudnessFilterToLinked(slot, i);
}

// ---- Delay ----

void ChannelHandlers::DelayUnitClick(int slot, int unit)
{
    const ChangeBatch batch = session_.BatchChanges();
    // Unit 0 is milliseconds and 1 metres; choosing the unit already set changes nothing.
    if ((unit != 0 && unit != 1) || session_.Work(slot).DelayUnitWord == unit) {
        return;
    }
    session_.SetWorkWord(slot, WorkWord::DelayUnit, 0, static_cast<int16_t>(unit));
}

void ChannelHandlers::DelayFineChanged(int slot, int samples)
{
    // The fine delay is clamped to 0..kDelayFineMax.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    if (!IsChannel(c)) {
        return;
    }
    session_.SetParameterCell(slot, kDelayFine.Of(c), 0, Index(c),
                              static_cast<uint8_t>(std::clamp(samples, 0, kDelayFineMax)), WriteMode::ImageOnly);
    MarkOutput(session_, slot, c);
    commands_.ApplyDelay(slot, c);
    commands_.CopyDelayToLinked(slot, c);
}

void ChannelHandlers::DelayCoarseChanged(int slot, int ms)
{
    // The coarse delay is a 16-bit word, so it is clamped to 0..65535.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    if (!IsChannel(c)) {
        return;
    }
    session_.SetParameterWord(slot, kDelayHigh.Of(c), kDelayLow.Of(c), 0, Index(c), std::clamp(ms, 0, 65535),
                              WriteMode::ImageOnly);
    MarkOutput(session_, slot, c);
    commands_.ApplyDelay(slot, c);
    commands_.CopyDelayToLinked(slot, c);
}

bool ChannelHandlers::DelayTyped(int slot, const QString& text)
{
    // Empty text is treated like unreadable text.
    const ChangeBatch batch = session_.BatchChanges();
    const int c = EditorChannel(slot);
    if (!IsChannel(c)) {
        return false;
    }
    const QString trimmed = text.trimmed();
    const std::optional<double> value = trimmed.isEmpty() ? std::nullopt : ReadNumber(trimmed);
    const int k = Index(c);
    if (!value || std::isnan(*value)) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrDELAY")),
                    MessageIcon::Exclamation);
        // After a bad entry, an output whose stored coarse delay exceeds kOutputDelayMaxMs is cut
        // back to that limit, in the image only.
        if (IsOutput(c) &&
            session_.Parameters(slot).Word(kDelayHigh.Of(c), kDelayLow.Of(c), 0, k) > kOutputDelayMaxMs) {
            session_.SetParameterWord(slot, kDelayHigh.Of(c), kDelayLow.Of(c), 0, k, kOutputDelayMaxMs,
                                      WriteMode::ImageOnly);
        }
        return false;
    }
    const auto unit = session_.Work(slot).DelayUnitWord == 1 ? DelayUnit::Metres : DelayUnit::Milliseconds;
    // DelayFromTyped turns the value in the work record's unit into coarse and fine codes for the
    // channel's side.
    const DelayCode code = DelayFromTyped(*value, IsInput(c), unit);
    MarkOutput(session_, slot, c);
    session_.SetParameterWord(slot, kDelayHigh.Of(c), kDelayLow.Of(c), 0, k, code.coarse, WriteMode::ImageOnly);
    session_.SetParameterCell(slot, kDelayFine.Of(c), 0, k, static_cast<uint8_t>(code.fine), WriteMode::ImageOnly);
    commands_.ApplyDelay(slot, c);
    commands_.CopyDelayToLinked(slot, c);
    return true;
}

// ---- Routing and output sum ----

void ChannelHandlers::StoreCrossing(int slot, const ParamField& matrix, int row, int col, int on, int gain)
{
    // A negative on keeps bit 7 and a negative gain keeps the low seven bits: byte 0x85 with on 0
    // and gain -1 becomes 0x05. A gain given is clamped to 0..127.
    const ChangeBatch batch = session_.BatchChanges();
    const uint8_t byte = session_.Parameters(slot).Cell(matrix, row, col);
    const int bit = on < 0 ? (byte & 128) : (on == 1 ? 128 : 0);
    const int value = gain < 0 ? (byte & 127) : std::clamp(gain, 0, 127);
    session_.SetParameterCell(slot, matrix, row, col, static_cast<uint8_t>(bit | value), WriteMode::ImageOnly);
}

void ChannelHandlers::RoutingCellSwitched(int slot, int cell, int on)
{
    const ChangeBatch batch = session_.BatchChanges();
    // The 32 routing cells run four to a row: cell 13 is row 3, column 1.
    if (cell >= 0 && cell < 32) {
        StoreCrossing(slot, param::RoutingMatrix, cell / 4, cell & 3, on, -1);
        commands_.ApplyRouting(slot, cell);
    }
}

void ChannelHandlers::RoutingCellGain(int slot, int cell, int gain)
{
    const ChangeBatch batch = session_.BatchChanges();
    if (cell >= 0 && cell < 32) {
        StoreCrossing(slot, param::RoutingMatrix, cell / 4, cell & 3, -1, gain);
        commands_.ApplyRouting(slot, cell);
    }
}

void ChannelHandlers::OutputSumCellSwitched(int slot, int cell, int on)
{
    const ChangeBatch batch = session_.BatchChanges();
    // The 64 output sum cells run eight to a column: cell 13 is row 5, column 1. Switching it on
    // warns about the phase of channel 4 plus the column, here channel 5.
    if (cell >= 0 && cell < 64) {
        StoreCrossing(slot, param::OutputSumMatrix, cell & 7, cell / 8, on, -1);
        commands_.ApplyOutputSum(slot, cell);
        if (on == 1) {
            commands_.WarnOutputSumPhase(slot, 4 + cell / 8);
        }
    }
}

void ChannelHandlers::OutputSumCellGain(int slot, int cell, int gain)
{
    const ChangeBatch batch = session_.BatchChanges();
    // Uses the same cell layout as OutputSumCellSwitched, but only the gain changes and no phase
    // warning is given.
    if (cell >= 0 && cell < 64) {
        StoreCrossing(slot, param::OutputSumMatrix, cell & 7, cell / 8, -1, gain);
        commands_.ApplyOutputSum(slot, cell);
    }
}

} // namespace olvo
