// The dynamics blocks of the channel commands: noise gate and loudness filter
// (inputs), compressor (both sides), peak and hard limiters (outputs).

#include "channel/ChannelCommands.h"

#include "channel/ChannelFields.h"
#include "device/BitPacking.h"
#include "device/DeviceSettings.h"
#include "common/NumericText.h"
#include "device/StepTables.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <array>

namespace olvo {

using namespace channel;

namespace {

// A device byte that picks a table entry is checked first: outside the table
// the text is empty.
template <typename Table>
QString NumberEntry(const Table& table, int code)
{
    return code >= 0 && code < static_cast<int>(table.size()) ? FormatNumber(table[static_cast<size_t>(code)])
                                                              : QString();
}

// Table entries are text spans converted as Latin-1; codes outside the table give empty text.
QString GateTimeText(int code)
{
    return code >= 0 && code < static_cast<int>(kGateTimeTable.size())
               ? QString::fromLatin1(kGateTimeTable[static_cast<size_t>(code)].data(),
                                     static_cast<qsizetype>(kGateTimeTable[static_cast<size_t>(code)].size()))
               : QString();
}

// A bounds-checked lookup in a name list; a missing entry shows as empty text.
QString Entry(const QStringList& table, int k) { return k >= 0 && k < table.size() ? table.at(k) : QString(); }

// On/off button of a dynamics block: lit while not bypassed, OFF or ON text.
void ShowOnOff(ChannelView& view, ChannelButton button, int item, int bypass, const QStringList& offOn)
{
    // The lit value is 1 - bypass, so bypass must be 0 or 1. Bypass 1 gives unlit with entry 0;
    // bypass 0 gives lit with entry 1.
    view.SetButton(button, item, 1 - bypass, Entry(offOn, bypass ? 0 : 1));
}

// A threshold code reads as (code - 50 - 50) / 5, so code 150 reads 10 and code 50 reads -10.
QString ThresholdText(int code) { return FormatNumber((code - kDynThresholdOffset - 50) / 5.0); }

// The highest hard-limit position allowed while clip prevention is on; it matches code 60 - 56 =
// 4.
constexpr int kClipPreventPosition = 56;
// Hard-limit codes map to fader positions as 60 - code, so code 0 is position 60 and code 60 is
// position 0.
constexpr int kHardLimitCodeMax = 60;

} // namespace

// ---- Noise gate ----

void ChannelCommands::ApplyNoiseGate(int slot, int input) { ApplyNoiseGate(slot, input, Transmit::Send); }

// Input-only. Shows bypass, threshold, release and attack from three record bytes, then sends
// unless the caller asked for ShowOnly.
void ChannelCommands::ApplyNoiseGate(int slot, int input, Transmit transmit)
{
    if (!IsInput(input)) {
        return;
    }
    const ParameterRecord& r = Record(slot);
    if (ChannelView* view = View(slot)) {
        // This byte holds the bypass in bit 7 and the release time code in its low seven bits,
        // which are read separately below.
        const int flags = r.Elem(kGateBypassRelease, input);
        ShowOnOff(*view, ChannelButton::GateBypass, 0, GetBit(kBypassBit, flags), names_.offOnNames);
        const int threshold = r.Elem(kGateThreshold, input);
        view->SetFader(ChannelFader::Gate, 0, threshold, NumberEntry(kGateThresholdTable, threshold));
        view->SetFader(ChannelFader::Gate, 1, flags & 127, GateTimeText(flags & 127));
        const int attack = r.Elem(kGateAttack, input);
        view->SetFader(ChannelFader::Gate, 2, attack, GateTimeText(attack));
    }
    if (transmit == Transmit::Send) {
        SendNoiseGate(slot, input);
    }
}

// Payload order is input, attack, bypass/release, threshold. For inputs the channel number is also
// the element index, so no Index call is needed.
void ChannelCommands::SendNoiseGate(int slot, int input)
{
    const ParameterRecord& r = Record(slot);
    Send(slot, kCmdNoiseGate,
         {input, r.Elem(kGateAttack, input), r.Elem(kGateBypassRelease, input), r.Elem(kGateThreshold, input)});
}

void ChannelCommands::CopyNoiseGateToLinked(int slot, int channel)
{
    if (!IsInput(channel)) {
        return;
    }
    ForEachLinked(slot, channel, [&](int k) {
        // Channel and k serve directly as element indices, since input indices equal channel
        // numbers.
        for (const ParamField* f : {&kGateThreshold, &kGateBypassRelease, &kGateAttack}) {
            CopyCell(slot, *f, channel, k);
        }
        SendNoiseGate(slot, k);
    });
}

void ChannelCommands::ReconcileNoiseGate(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsInput(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const ParamField* fields[] = {&kGateBypassRelease, &kGateThreshold, &kGateAttack};
    if (!Differs(slot, fields, channel, polled)) {
        return;
    }
    // Input-only blocks do not call MarkOutputEdited, unlike the delay, compressor and limiter
    // reconciles.
    StorePolled(slot, fields, channel, polled);
    if (view_.EditorPage(slot) == channel) {
        ApplyNoiseGate(slot, channel, Transmit::ShowOnly);
    }
}

// ---- Loudness filter ----

void ChannelCommands::ApplyLoudnessFilter(int slot, int input) { ApplyLoudnessFilter(slot, input, Transmit::Send); }

void ChannelCommands::ApplyLoudnessFilter(int slot, int input, Transmit transmit)
{
    if (!IsInput(input)) {
        return;
    }
    const ParameterRecord& r = Record(slot);
    if (ChannelView* view = View(slot)) {
        const int low = r.Elem(kLoudnessBypassLow, input);
        ShowOnOff(*view, ChannelButton::LoudnessBypass, 0, GetBit(kBypassBit, low), names_.offOnNames);
        // Speed bytes 4, 2 and 0 light buttons 0, 1 and 2. A speed of 2 lights button 1; any other
        // value leaves button 0 lit.
        static constexpr std::array<int, 3> kSpeeds = {4, 2, 0};
        const int speed = r.Elem(kLoudnessSpeedB, input);
        int lit = 0;
        for (int j = 2; j >= 0; --j) {
            if (kSpeeds[static_cast<size_t>(j)] == speed) {
                lit = j;
            }
        }
        for (int j = 0; j < 3; ++j) {
            view->SetButton(ChannelButton::LoudnessSpeed, j, j == lit ? 1 : 0, Entry(names_.speedNames, j));
        }
        // Bit 7 of this byte is the bypass, so only the low seven bits are the boost: a value of
        // 35 reads 3.5.
        view->SetFader(ChannelFader::Loudness, 0, low & 127, FormatNumber((low & 127) / 10.0));
        const int high = r.Elem(kLoudnessHigh, input);
        view->SetFader(ChannelFader::Loudness, 1, high, FormatNumber(high / 10.0));
    }
    if (transmit == Transmit::Send) {
        SendLoudnessFilter(slot, input);
    }
}

// Both speed bytes are sent and copied, even though the display reads only the second.
void ChannelCommands::SendLoudnessFilter(int slot, int input)
{
    const ParameterRecord& r = Record(slot);
    Send(slot, kCmdLoudness,
         {input, r.Elem(kLoudnessBypassLow, input), r.Elem(kLoudnessHigh, input), r.Elem(kLoudnessSpeedA, input),
          r.Elem(kLoudnessSpeedB, input)});
}

void ChannelCommands::CopyLoudnessFilterToLinked(int slot, int channel)
{
    if (!IsInput(channel)) {
        return;
    }
    ForEachLinked(slot, channel, [&](int k) {
        for (const ParamField* f : {&kLoudnessBypassLow, &kLoudnessHigh, &kLoudnessSpeedB, &kLoudnessSpeedA}) {
            CopyCell(slot, *f, channel, k);
        }
        SendLoudnessFilter(slot, k);
    });
}

void ChannelCommands::ReconcileLoudnessFilter(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsInput(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const ParamField* fields[] = {&kLoudnessSpeedA, &kLoudnessHigh, &kLoudnessBypassLow, &kLoudnessSpeedB};
    if (!Differs(slot, fields, channel, polled)) {
        return;
    }
    StorePolled(slot, fields, channel, polled);
    if (view_.EditorPage(slot) == channel) {
        ApplyLoudnessFilter(slot, channel, Transmit::ShowOnly);
    }
}

// ---- Compressor ----

void ChannelCommands::ApplyCompressor(int slot, int channel) { ApplyCompressor(slot, channel, Transmit::Send); }

// Inputs use compressor faders 0..5 and button item 0; outputs use faders 6..11 and item 1.
void ChannelCommands::ApplyCompressor(int slot, int channel, Transmit transmit)
{
    if (!IsChannel(channel)) {
        return;
    }
    const CompressorFields& f = CompressorOf(channel);
    const int k = Index(channel);
    const ParameterRecord& r = Record(slot);
    if (ChannelView* view = View(slot)) {
        const int base = IsInput(channel) ? 0 : 6;
        const int bypassTime = r.Elem(f.bypassTime, k);
        ShowOnOff(*view, ChannelButton::CompBypass, IsInput(channel) ? 0 : 1, GetBit(kBypassBit, bypassTime),
                  names_.offOnNames);
        const int threshold = r.Elem(f.threshold, k);
        const int ratio = r.Elem(f.ratio, k);
        const int knee = r.Elem(f.knee, k);
        // Bit 7 of the bypassTime byte is the bypass; its low seven bits are the time code on
        // fader 3.
        const int longTime = bypassTime & 127;
        const int shortTime = r.Elem(f.time, k);
        const int makeup = r.Elem(f.makeup, k);
        // The fader step is the code minus its offset: threshold code 150 sits at step 100 and
        // reads 10.
        view->SetFader(ChannelFader::Compressor, base, threshold - kDynThresholdOffset, ThresholdText(threshold));
        // The ratio byte counts from 2:1, so 0 shows "2:1" and 2 shows "4:1".
        view->SetFader(ChannelFader::Compressor, base + 1, ratio, QString::number(ratio + 2) + QStringLiteral(":1"));
        view->SetFader(ChannelFader::Compressor, base + 2, knee, QString::number(knee));
        // The fader step subtracts the offset of 9, but the table is indexed by the raw code: code
        // 9 is step 0 and table entry 9.
        view->SetFader(ChannelFader::Compressor, base + 3, longTime - kDynAttackOffset,
                       NumberEntry(kCompAttackTable, longTime));
        view->SetFader(ChannelFader::Compressor, base + 4, shortTime, NumberEntry(kCompReleaseTable, shortTime));
        view->SetFader(ChannelFader::Compressor, base + 5, makeup, FormatNumber(makeup / 10.0));
    }
    if (transmit == Transmit::Send) {
        SendCompressor(slot, channel);
    }
}

void ChannelCommands::SendCompressor(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    const CompressorFields& f = CompressorOf(channel);
    const int k = Index(channel);
    const ParameterRecord& r = Record(slot);
    // Nine bytes ending in a 0, sent through SendLongCommand rather than Send. The spare input
    // byte is never part of the payload.
    const std::array<uint8_t, 9> payload = {static_cast<uint8_t>(Side(channel)), static_cast<uint8_t>(k),
                                            r.Elem(f.time, k),  r.Elem(f.bypassTime, k), r.Elem(f.threshold, k),
                                            r.Elem(f.ratio, k), r.Elem(f.knee, k),       r.Elem(f.makeup, k),
                                            0};
    session_.SendLongCommand(slot, kCmdCompressor, payload);
}

void ChannelCommands::CopyCompressorToLinked(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    const CompressorFields& f = CompressorOf(channel);
    ForEachLinked(slot, channel, [&](int k) {
        // The spare byte exists on inputs only. It is copied by raw channel number, since input
        // element indices equal channel numbers.
        if (IsInput(k)) {
            CopyCell(slot, kInputCompSpare, channel, k);
        }
        for (const ParamField* field : {&f.threshold, &f.ratio, &f.knee, &f.bypassTime, &f.time, &f.makeup}) {
            CopyCell(slot, *field, Index(channel), Index(k));
        }
        SendCompressor(slot, k);
    });
}

void ChannelCommands::ReconcileCompressor(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsChannel(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const CompressorFields& f = CompressorOf(channel);
    const ParamField* fields[] = {&f.ratio, &f.threshold, &f.knee, &f.bypassTime, &f.time, &f.makeup, &kInputCompSpare};
    // The seventh byte belongs to inputs only.
    const std::span<const ParamField* const> compared(fields, IsInput(channel) ? 7 : 6);
    const int k = Index(channel);
    if (!Differs(slot, compared, k, polled)) {
        return;
    }
    StorePolled(slot, compared, k, polled);
    // Called for both sides, just as the compressor is compared for both.
    MarkOutputEdited(slot, channel);
    if (view_.EditorPage(slot) == channel) {
        ApplyCompressor(slot, channel, Transmit::ShowOnly);
    }
}

// ---- Peak limiter ----

void ChannelCommands::ApplyLimiter(int slot, int output) { ApplyLimiter(slot, output, Transmit::Send); }

// Output-only. Shows the threshold, attack and release faders plus the volts label, then sends
// unless the caller asked for ShowOnly.
void ChannelCommands::ApplyLimiter(int slot, int output, Transmit transmit)
{
    if (!IsOutput(output)) {
        return;
    }
    const int k = Index(output);
    const ParameterRecord& r = Record(slot);
    if (ChannelView* view = View(slot)) {
        const int bypassAttack = r.Elem(kLimBypassAttack, k);
        ShowOnOff(*view, ChannelButton::LimiterBypass, 0, GetBit(kBypassBit, bypassAttack), names_.offOnNames);
        const int threshold = r.Elem(kLimThreshold, k);
        view->SetFader(ChannelFader::Limiter, 0, threshold - kDynThresholdOffset, ThresholdText(threshold));
        // The volts label is refreshed together with the threshold fader, so both follow the same
        // stored code.
        ShowLimiterThresholdVolts(slot, output);
        const int attack = bypassAttack & 127;
        view->SetFader(ChannelFader::Limiter, 1, attack - kDynAttackOffset, NumberEntry(kLimAttackTable, attack));
        const int release = r.Elem(kLimRelease, k);
        view->SetFader(ChannelFader::Limiter, 2, release, NumberEntry(kLimReleaseTable, release));
    }
    if (transmit == Transmit::Send) {
        SendLimiter(slot, output);
    }
}

void ChannelCommands::ShowLimiterThresholdVolts(int slot, int output)
{
    ChannelView* view = View(slot);
    if (!view || !IsOutput(output)) {
        return;
    }
    // Built from the fader step (code - 50). An empty result clears the label instead of showing a
    // bare " V".
    const std::string volts = LimiterVoltsText(Record(slot).Elem(kLimThreshold, Index(output)) - kDynThresholdOffset);
    view->SetLimiterVolts(volts.empty() ? QString() : QString::fromStdString(volts) + QStringLiteral(" V"));
}

void ChannelCommands::SendLimiter(int slot, int output)
{
    const int k = Index(output);
    const ParameterRecord& r = Record(slot);
    // Payload order is index, release, bypass/attack, threshold.
    Send(slot, kCmdLimiter, {k, r.Elem(kLimRelease, k), r.Elem(kLimBypassAttack, k), r.Elem(kLimThreshold, k)});
}

void ChannelCommands::CopyLimiterToLinked(int slot, int channel)
{
    if (!IsOutput(channel)) {
        return;
    }
    ForEachLinked(slot, channel, [&](int k) {
        for (const ParamField* f : {&kLimThreshold, &kLimBypassAttack, &kLimRelease}) {
            CopyCell(slot, *f, Index(channel), Index(k));
        }
        SendLimiter(slot, k);
    });
}

void ChannelCommands::ReconcileLimiter(int slot, int channel, ParameterRecord& polled)
{
    if (!IsOutput(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const int k = Index(channel);
    const ParamField* fields[] = {&kLimBypassAttack, &kLimThreshold, &kLimRelease};
    if (!Differs(slot, fields, k, polled)) {
        return;
    }
    // A time code above the table's last attack entry is the one value the
    // program corrects: the device then gets the corrected byte.
    const int polledByte = polled.Elem(kLimBypassAttack, k);
    // Only the low seven bits are the attack code, and bit 7 survives the clamp: 0x80 | 40 becomes
    // 0x80 | 34.
    const bool capped = (polledByte & 127) > kLimAttackCodeMax;
    if (capped) {
        polled.Elem(kLimBypassAttack, k) = static_cast<uint8_t>((polledByte & 128) | kLimAttackCodeMax);
    }
    // Stored after clamping, so both the record and the later send carry code 34.
    StorePolled(slot, fields, k, polled);
    MarkOutputEdited(slot, channel);
    if (view_.EditorPage(slot) == channel) {
        ApplyLimiter(slot, channel, Transmit::ShowOnly);
    }
    // The send comes after the store because SendLimiter reads the record. An unclamped change is
    // not echoed.
    if (capped) {
        SendLimiter(slot, channel);
    }
}

// ---- Hard limiter ----

void ChannelCommands::ApplyHardLimiter(int slot, int output) { ApplyHardLimiter(slot, output, Transmit::Send); }

void ChannelCommands::ApplyHardLimiter(int slot, int output, Transmit transmit)
{
    if (!IsOutput(output)) {
        return;
    }
    const int k = Index(output);
    const int code = Record(slot).Elem(kHardLimit, k);
    const int attack = Record(slot).Elem(kHardLimitAttack, k);
    // Clip prevention pulls positions above 56 down. Example: code 0 shows position 56 and text 18
    // and sends code 4, while the record keeps 0.
    int position = kHardLimitCodeMax - code;
    int sentCode = code;
    if (session_.Settings(slot).At(SettingsFieldId::PreventClip) == 1 && position > kClipPreventPosition) {
        position = kClipPreventPosition;
        sentCode = kHardLimitCodeMax - kClipPreventPosition;
    }
    if (ChannelView* view = View(slot)) {
        // The attack button is never lit; only its text changes, picked by the attack byte.
        view->SetButton(ChannelButton::HardLimitAttack, 0, 0, Entry(names_.attackTimeNames, attack));
        // The text is (position - 20) / 2, so position 50 (code 10) reads 15.
        view->SetFader(ChannelFader::HardLimit, 0, position, FormatNumber((position - 20) / 2.0));
    }
    // Goes through Send with the transmit flag, so ShowOnly sends nothing, even when clip
    // prevention changed the code.
    Send(slot, kCmdHardLimiter, {k, sentCode, attack}, transmit);
}

void ChannelCommands::ReconcileHardLimiter(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsOutput(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const int k = Index(channel);
    const ParamField* fields[] = {&kHardLimit, &kHardLimitAttack};
    if (!Differs(slot, fields, k, polled)) {
        return;
    }
    StorePolled(slot, fields, k, polled);
    MarkOutputEdited(slot, channel);
    if (view_.EditorPage(slot) == channel) {
        // Shown only: a code that clip prevention would change is not sent from here.
        ApplyHardLimiter(slot, channel, Transmit::ShowOnly);
    }
}

} // namespace olvo
