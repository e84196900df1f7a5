/*
 * Carries out the editor's channel block controls against a slot's parameter image: mute,
 * polarity, gain, group gain label, links and delay unit. Apply methods read the image, draw the
 * controls and send the matching device command unless given Transmit::ShowOnly. The CopyToLinked
 * methods write a source channel's value into every linked channel of its side, then apply it. The
 * Reconcile methods take a polled record's values into the image where they differ, then redraw.
 * Drawing happens only inside Show or ShowOutputSumPhase, which point drawing_ at the caller's
 * view for that call. Channels 0 to 3 are inputs, 4 to 11 are outputs, and 12 stands for the
 * channel the editor page shows.
 */
#include "channel/ChannelCommands.h"

#include "channel/ChannelFields.h"
#include "device/BitPacking.h"
#include "device/DeviceSettings.h"
#include "common/NumericText.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>

namespace olvo {

using namespace channel;

namespace {

// Gain code of a record as a signed 16-bit value, as the device keeps it.
int GainCode(uint8_t high, uint8_t low) { return static_cast<int16_t>(high << 8 | low); }

} // namespace

// Every setup pointer is dereferenced here and must be non-null. The session serves both as the
// ImageStore's store and as session_.
ChannelCommands::ChannelCommands(const ChannelCommandsSetup& setup, LatencyLink& latency)
    : ImageStore(*setup.session), session_(*setup.session), view_(*setup.view), names_(*setup.names),
      latencyLink_(latency)
{
}

// ---- Shared steps ----

void ChannelCommands::CopyCell(int slot, const ParamField& field, int from, int to)
{
    // Copies element `from` of the field into element `to` within the slot's image.
    Store(slot, field, 0, to, Record(slot).Elem(field, from));
}

bool ChannelCommands::Differs(int slot, std::span<const ParamField* const> fields, int k,
                              const ParameterRecord& polled) const
{
    // True when any listed field's element k differs between the image and the polled record; an
    // empty list gives false.
    return std::any_of(fields.begin(), fields.end(),
                       [&](const ParamField* f) { return Record(slot).Elem(*f, k) != polled.Elem(*f, k); });
}

void ChannelCommands::StorePolled(int slot, std::span<const ParamField* const> fields, int k,
                                  const ParameterRecord& polled)
{
    // Copies element k of every listed field from the polled record into the image, one Store per
    // field.
    for (const ParamField* f : fields) {
        Store(slot, *f, 0, k, polled.Elem(*f, k));
    }
}

bool ChannelCommands::TakePolledBit(int slot, const ParamField& mask, int bit, const ParameterRecord& polled)
{
    // Compares only one bit of the mask byte. A differing bit is stored, and the return value
    // tells the caller whether to redraw.
    const int now = GetBit(bit, polled[mask.record]);
    if (GetBit(bit, Record(slot)[mask.record]) == now) {
        return false;
    }
    StoreBit(slot, mask, bit, now);
    return true;
}

void ChannelCommands::Send(int slot, uint8_t command, std::initializer_list<int> params, Transmit transmit)
{
    // Any mode other than Send stops here, so redraws never reach the device.
    if (transmit != Transmit::Send) {
        return;
    }
    // Parameters fill the zeroed DeviceParams from the front and are cut to their low byte, so {1,
    // 2, 0x1F4} sends 1, 2, 0xF4. Passing more values than DeviceParams holds makes at() throw.
    DeviceParams p{};
    size_t k = 0;
    for (int v : params) {
        p.at(k++) = static_cast<uint8_t>(v);
    }
    session_.SendCommand(slot, command, p);
}

void ChannelCommands::ForEachLinked(int slot, int source, const std::function<void(int)>& copy)
{
    // Nothing happens unless the source is a channel whose link flag is exactly 1. A channel of -1
    // from ResolveChannel fails IsChannel.
    const auto& links = session_.Work(slot).ChannelLinkFlags;
    if (!IsChannel(source) || links[static_cast<size_t>(source)] != 1) {
        return;
    }
    // Links stay within a side: an input reaches inputs 0 to 3, and an output reaches outputs 4 to
    // 11. For example, output 5 linked with 6 and 9 copies to 6 and 9, and marks each of them
    // edited.
    const int first = IsInput(source) ? 0 : 4;
    const int end = IsInput(source) ? 4 : 12;
    for (int k = first; k < end; ++k) {
        if (k != source && links[static_cast<size_t>(k)] == 1) {
            copy(k);
            MarkOutputEdited(slot, k);
        }
    }
}

bool ChannelCommands::MayReconcile(int slot, bool needsEditor) const
{
    // Needs a present device. Polarity and gain also ask for an open editor; mute does not.
    const DeviceRecord& device = session_.Device(slot);
    return device.Present && (!needsEditor || device.EditorOpen);
}

// The slot is ignored: the result is whichever view Show is drawing on, or null outside a drawing.
ChannelView* ChannelCommands::View(int) const { return drawing_; }

ChannelView* ChannelCommands::PageView(int slot, int channel) const
{
    // Page controls are drawn only for the channel whose editor page is open; for any other
    // channel this is null.
    return view_.EditorPage(slot) == channel ? drawing_ : nullptr;
}

namespace {

// Draws on `view` while it lives; the commands draw nowhere else.
class Drawing {
public:
    // Saves the previous target and restores it on destruction, so a nested drawing puts the outer
    // view back.
    Drawing(ChannelView*& target, ChannelView& view) : target_(target), before_(target) { target_ = &view; }
    ~Drawing() { target_ = before_; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    ChannelView*& target_;
    ChannelView* before_;
};

} // namespace

void ChannelCommands::Show(ChannelView& view, int slot, ChannelShow what, int channel)
{
    // c resolves 12 to the editor's channel. The cell and link cases below pass the raw channel,
    // which for cells is a matrix cell index.
    const Drawing drawing(drawing_, view);
    const int c = channel == 12 ? view_.EditorChannel(slot) : channel;
    switch (what) {
    case ChannelShow::Channel: ShowChannel(slot, c); break;
    case ChannelShow::Mute:
        if (IsChannel(c)) {
            RefreshMuteIcons(slot, c, GetBit(Index(c), Record(slot)[kMuteMask.Of(c).record]));
        }
        break;
    case ChannelShow::Polarity: ApplyPolarity(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::Gain:
        // A channel's fader, and the page's fader when the page shows it.
        ApplyGain(slot, channel != 12 && view_.EditorPage(slot) == c ? 12 : channel, Transmit::ShowOnly);
        break;
    case ChannelShow::GroupGain: FormatGainLabel(slot, c); break;
    case ChannelShow::Gate: ApplyNoiseGate(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::Loudness: ApplyLoudnessFilter(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::Compressor: ApplyCompressor(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::Limiter: ApplyLimiter(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::LimiterVolts: ShowLimiterThresholdVolts(slot, c); break;
    case ChannelShow::HardLimiter: ApplyHardLimiter(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::Delay: ApplyDelay(slot, c, Transmit::ShowOnly); break;
    case ChannelShow::DelayText: ShowDelayText(slot, c); break;
    case ChannelShow::EqMode: ShowInputEqMode(slot, c); break;
    case ChannelShow::Routing: DrawRoutingMatrix(slot); break;
    case ChannelShow::RoutingCell: ShowRoutingCell(slot, channel); break;
    case ChannelShow::OutputSum: DrawOutputSumMatrix(slot); break;
    case ChannelShow::OutputSumCell: ShowOutputSumCell(slot, channel); break;
    case ChannelShow::Links:
        // Draws the gain link buttons, then each of the kMaxChannels link buttons.
        ShowGainLinks(slot);
        for (int k = 0; k < kMaxChannels; ++k) {
            ShowLink(slot, k);
        }
        break;
    case ChannelShow::GainLinks: ShowGainLinks(slot); break;
    case ChannelShow::Link: ShowLink(slot, channel); break;
    case ChannelShow::DelayUnit: ShowDelayUnit(slot); break;
    }
}

int ChannelCommands::ShowOutputSumPhase(ChannelView& view, int slot, int output)
{
    const Drawing drawing(drawing_, view);
    // The phase check draws on a view, so drawing_ points at it only for this call.
    return CheckOutputSumPhase(slot, output);
}

void ChannelCommands::ShowGainLinks(int slot)
{
    ChannelView* view = View(slot);
    if (!view) {
        return;
    }
    const ParameterRecord& r = Record(slot);
    const QStringList& offOn = names_.offOnNames;
    // Side 0 is the inputs and side 1 the outputs. The gain link button shows on when its mask
    // byte is nonzero, and it is enabled only while that side's link mask is nonzero.
    for (int side = 0; side < 2; ++side) {
        const uint8_t links = r[(side == 0 ? param::InputLinkMask : param::OutputLinkMask).record];
        const int gain = r[(side == 0 ? param::InputGainLinkMask : param::OutputGainLinkMask).record] != 0 ? 1 : 0;
        // When offOnNames is shorter than the state index, the caption is left empty.
        view->SetButton(ChannelButton::GainLink, side, gain, gain < offOn.size() ? offOn.at(gain) : QString());
        view->SetButtonEnabled(ChannelButton::GainLink, side, links != 0);
    }
}

void ChannelCommands::ShowLink(int slot, int channel)
{
    ChannelView* view = View(slot);
    if (!view || !IsChannel(channel)) {
        return;
    }
    const std::string_view name = kChannelLabels[static_cast<size_t>(channel)];
    // The button is on only for a link flag of exactly 1, and it carries the channel's label from
    // kChannelLabels.
    view->SetButton(ChannelButton::Link, channel, session_.Work(slot).ChannelLinkFlags[static_cast<size_t>(channel)] == 1 ? 1 : 0,
                    QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void ChannelCommands::ShowDelayUnit(int slot)
{
    if (ChannelView* view = View(slot)) {
        const int unit = session_.Work(slot).DelayUnitWord;
        // Unit 0 lights ms and unit 1 lights m; any other value leaves both off.
        view->SetButton(ChannelButton::DelayUnit, 0, unit == 0 ? 1 : 0, QStringLiteral("ms"));
        view->SetButton(ChannelButton::DelayUnit, 1, unit == 1 ? 1 : 0, QStringLiteral("m"));
    }
    // The delay text for the editor's channel is redrawn even when no view is being drawn.
    ShowDelayText(slot, view_.EditorChannel(slot));
}

int ChannelCommands::ResolveChannel(int slot, int channel) const
{
    // 12 becomes the editor's channel. The result is -1 when the value is not a channel, and every
    // caller returns on -1.
    if (channel == 12) {
        channel = view_.EditorChannel(slot);
    }
    return IsChannel(channel) ? channel : -1;
}

// ---- Mute ----

void ChannelCommands::ApplyMute(int slot, int channel) { ApplyMute(slot, channel, Transmit::Send); }

void ChannelCommands::ApplyMute(int slot, int channel, Transmit transmit)
{
    const int c = ResolveChannel(slot, channel);
    if (c < 0) {
        return;
    }
    // The state is read from the image, not from the control, so applying draws whatever the image
    // holds.
    const int muted = GetBit(Index(c), Record(slot)[kMuteMask.Of(c).record]);
    RefreshMuteIcons(slot, c, muted);
    Send(slot, kCmdMute, {Side(c), Index(c), muted}, transmit);
}

void ChannelCommands::RefreshMuteIcons(int slot, int channel, int muted)
{
    if (!IsChannel(channel)) {
        return;
    }
    // The tiles and group windows hear of a mute from the session themselves.
    if (ChannelView* view = View(slot)) {
        view->SetBlockMute(channel, muted);
        view->SetButton(ChannelButton::Mute, channel, muted, names_.muteText);
        // The page's own mute button, at index 12, follows only when the page shows this channel.
        if (view_.EditorPage(slot) == channel) {
            view->SetButton(ChannelButton::Mute, 12, muted, names_.muteText);
        }
    }
}

void ChannelCommands::CopyMuteToLinked(int slot, int channel)
{
    const int source = ResolveChannel(slot, channel);
    ForEachLinked(slot, source, [&](int k) {
        // Each linked channel takes the source's mute bit and is applied with Send, so every copy
        // reaches the device.
        StoreBit(slot, kMuteMask.Of(k), Index(k), GetBit(Index(source), Record(slot)[kMuteMask.Of(source).record]));
        ApplyMute(slot, k);
    });
}

void ChannelCommands::ReconcileMute(int slot, int channel, const ParameterRecord& polled)
{
    // Passes false to MayReconcile, so a polled mute is taken even with the editor closed.
    if (!IsChannel(channel) || !MayReconcile(slot, false)) {
        return;
    }
    if (!TakePolledBit(slot, kMuteMask.Of(channel), Index(channel), polled)) {
        return;
    }
    // Redraws from the polled bit, which TakePolledBit has just stored, then marks the channel
    // edited.
    RefreshMuteIcons(slot, channel, GetBit(Index(channel), polled[kMuteMask.Of(channel).record]));
    MarkOutputEdited(slot, channel);
}

// ---- Polarity ----

void ChannelCommands::ApplyPolarity(int slot, int channel) { ApplyPolarity(slot, channel, Transmit::Send); }

void ChannelCommands::ApplyPolarity(int slot, int channel, Transmit transmit)
{
    if (!IsChannel(channel)) {
        return;
    }
    const int inverted = GetBit(Index(channel), Record(slot)[kPolarityMask.Of(channel).record]);
    // The command is sent first. The page button is drawn only when that channel's page is open,
    // captioned with the StrINV language text.
    Send(slot, kCmdPolarity, {Side(channel), Index(channel), inverted}, transmit);
    if (ChannelView* view = PageView(slot, channel)) {
        view->SetButton(ChannelButton::Polarity, 0, inverted, GetLanguageText(QStringLiteral("StrINV")));
    }
}

void ChannelCommands::CopyPolarityToLinked(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    ForEachLinked(slot, channel, [&](int k) {
        StoreBit(slot, kPolarityMask.Of(k), Index(k),
                 GetBit(Index(channel), Record(slot)[kPolarityMask.Of(channel).record]));
        ApplyPolarity(slot, k);
    });
}

void ChannelCommands::ReconcilePolarity(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsChannel(channel) || !MayReconcile(slot, true)) {
        return;
    }
    if (!TakePolledBit(slot, kPolarityMask.Of(channel), Index(channel), polled)) {
        return;
    }
    MarkOutputEdited(slot, channel);
    // The image is updated whatever page is open; only a page showing this channel redraws.
    if (view_.EditorPage(slot) == channel) {
        ApplyPolarity(slot, channel, Transmit::ShowOnly);
    }
}

// ---- Gain ----

void ChannelCommands::ApplyGain(int slot, int channel) { ApplyGain(slot, channel, Transmit::Send); }

void ChannelCommands::ApplyGain(int slot, int channel, Transmit transmit)
{
    const int c = ResolveChannel(slot, channel);
    if (c < 0) {
        return;
    }
    const ParameterRecord& record = Record(slot);
    const uint8_t high = record.Elem(kGainHigh.Of(c), Index(c));
    const uint8_t low = record.Elem(kGainLow.Of(c), Index(c));
    // Example: a code of kGainOffset + 200 gives step 200 and text from (200 - 180) / 10 = 2. A
    // code below kGainOffset, including a negative one, clamps to step 0, which reads -18.
    const int step = std::max(0, GainCode(high, low) - kGainOffset);
    if (ChannelView* view = View(slot)) {
        const QString text = FormatNumber((step - 180) / 10.0);
        // Called with 12, this also draws the page fader; both faders get the same step and text.
        if (channel == 12) {
            view->SetFader(ChannelFader::Gain, 12, step, text);
        }
        view->SetFader(ChannelFader::Gain, c, step, text);
    }
    // The raw high and low bytes are sent, not the clamped step.
    Send(slot, kCmdGain, {Side(c), Index(c), high, low}, transmit);
}

void ChannelCommands::CopyGainToLinked(int slot, int channel)
{
    const int source = ResolveChannel(slot, channel);
    ForEachLinked(slot, source, [&](int k) {
        // The source's 16-bit word is written to each linked channel's image only; ApplyGain then
        // draws it and sends it.
        session_.SetParameterWord(slot, kGainHigh.Of(k), kGainLow.Of(k), 0, Index(k),
                                  Record(slot).Word(kGainHigh.Of(source), kGainLow.Of(source), 0, Index(source)),
                                  WriteMode::ImageOnly);
        ApplyGain(slot, k);
    });
}

void ChannelCommands::ReconcileGain(int slot, int channel, const ParameterRecord& polled)
{
    if (!IsChannel(channel) || !MayReconcile(slot, true)) {
        return;
    }
    // Both bytes are compared and written back as one word, so a change in either one takes the
    // whole gain.
    const ParamField* fields[] = {&kGainHigh.Of(channel), &kGainLow.Of(channel)};
    if (!Differs(slot, fields, Index(channel), polled)) {
        return;
    }
    session_.SetParameterWord(slot, *fields[0], *fields[1], 0, Index(channel),
                              polled.Word(*fields[0], *fields[1], 0, Index(channel)), WriteMode::ImageOnly);
    MarkOutputEdited(slot, channel);
    // ShowOnly: the polled value already comes from the device, so nothing is sent back.
    ApplyGain(slot, channel, Transmit::ShowOnly);
    if (view_.EditorPage(slot) == channel) {
        ApplyGain(slot, 12, Transmit::ShowOnly);
    }
}

void ChannelCommands::FormatGainLabel(int slot, int channel)
{
    ChannelView* view = View(slot);
    if (!view) {
        return;
    }
    // Outputs have no group gain, so the page label is hidden and nothing else is drawn.
    if (IsOutput(channel)) {
        view->SetGroupGainLabelVisible(false);
        return;
    }
    if (!IsInput(channel)) {
        return;
    }
    const DeviceSettings& settings = session_.Settings(slot);
    const int code = GainCode(settings.At(SettingsFieldId::InputGroupGainHigh, channel),
                              settings.At(SettingsFieldId::InputGroupGainLow, channel));
    // Uses the same scale as the fader. For example, code kGainOffset + 205 gives 25 tenths and a
    // caption of "+", FormatNumber(2.5) and "dB". Code kGainOffset + 180 gives 0 and an empty
    // caption, and negative values get no plus sign.
    const int tenths = std::max(0, code - kGainOffset) - 180;
    QString caption;
    if (tenths != 0) {
        caption = (tenths > 0 ? QStringLiteral("+") : QString()) + FormatNumber(tenths / 10.0) + QStringLiteral("dB");
    }
    view->SetGroupGainLabel(channel, caption);
    // The page label is shown and set only when the page shows this input; otherwise its
    // visibility stays as it was.
    if (view_.EditorPage(slot) == channel) {
        view->SetGroupGainLabelVisible(true);
        view->SetGroupGainLabel(12, caption);
    }
}

// ---- A channel page turned to ----

void ChannelCommands::ShowChannel(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    // Gain and mute go through 12, which resolves to the editor's channel, so both the page
    // controls and the strip controls are drawn.
    ApplyGain(slot, 12, Transmit::ShowOnly);
    ApplyMute(slot, 12, Transmit::ShowOnly);
    ApplyPolarity(slot, channel, Transmit::ShowOnly);
    // Gate and loudness are drawn for inputs, limiter and hard limiter for outputs. Everything
    // here is ShowOnly, so turning to a page sends nothing.
    if (IsInput(channel)) {
        ApplyNoiseGate(slot, channel, Transmit::ShowOnly);
        ApplyLoudnessFilter(slot, channel, Transmit::ShowOnly);
    }
    ApplyCompressor(slot, channel, Transmit::ShowOnly);
    if (IsOutput(channel)) {
        ApplyLimiter(slot, channel, Transmit::ShowOnly);
        ApplyHardLimiter(slot, channel, Transmit::ShowOnly);
    }
    ApplyDelay(slot, channel, Transmit::ShowOnly);
    FormatGainLabel(slot, channel);
}

// ---- The poll's share ----

void ChannelCommands::ReconcileChannelBlocks(int slot, ParameterRecord& polled)
{
    // Only the channels the device table counts are reconciled: inputs from 0 and outputs from 4.
    // For example, 2 inputs and 4 outputs cover channels 0, 1 and 4 to 7.
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    auto bothSides = [&](const std::function<void(int)>& reconcile) {
        for (int i = 0; i < inputs; ++i) {
            reconcile(i);
        }
        for (int o = 0; o < outputs; ++o) {
            reconcile(4 + o);
        }
    };
    // Each kind runs over all counted channels before the next kind starts.
    bothSides([&](int c) { ReconcileGain(slot, c, polled); });
    bothSides([&](int c) { ReconcileMute(slot, c, polled); });
    bothSides([&](int c) { ReconcilePolarity(slot, c, polled); });
    bothSides([&](int c) { ReconcileDelay(slot, c, polled); });
    bothSides([&](int c) { ReconcileCompressor(slot, c, polled); });
    for (int i = 0; i < inputs; ++i) {
        ReconcileNoiseGate(slot, i, polled);
        ReconcileLoudnessFilter(slot, i, polled);
    }
    for (int o = 0; o < outputs; ++o) {
        ReconcileLimiter(slot, 4 + o, polled);
        ReconcileHardLimiter(slot, 4 + o, polled);
    }
    // Routing cells are numbered 4 per output as 4*o+i, so output 2 with input 1 is cell 9.
    for (int o = 0; o < outputs; ++o) {
        for (int i = 0; i < inputs; ++i) {
            ReconcileRouting(slot, 4 * o + i, polled);
        }
    }
    // Output sum cells go 8 per row as 8*c+r, so c 1 with r 3 is cell 11.
    for (int c = 0; c < outputs; ++c) {
        for (int r = 0; r < outputs; ++r) {
            ReconcileOutputSum(slot, 8 * c + r, polled);
        }
    }
    for (int i = 0; i < inputs; ++i) {
        // The EQ mode is handed to ReconcileInputEqMode only when its element differs from the
        // polled one.
        if (Record(slot).Elem(param::InputEqMode, i) != polled.Elem(param::InputEqMode, i)) {
            ReconcileInputEqMode(slot, i, polled);
        }
    }
}

} // namespace olvo
