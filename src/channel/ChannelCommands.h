#pragma once
// The channel commands: for every level, dynamics, delay and routing block
// of a channel, and the input EQ mode, the three operations every block has:
//
// - Apply: reads the block from the device's program image and sends the
//   block's device command. The caller has stored the new value first; Apply
//   never writes the image (apart from the output delay's cap at 200 ms).
// - CopyToLinked: gives every other linked channel of the same side, in
//   ascending order, the source's values and sends each; an output it
//   changes gets its edited mark.
// - Reconcile: after a poll has read the device's program into `polled`,
//   takes the values that differ into the image and shows them. The device's
//   values win and nothing is sent back to the device that just reported
//   them; only a value the program corrects (an output delay above 200 ms, a
//   limiter release code above 34) is sent, and corrected in `polled` too, so
//   that the poll's final copy keeps it.
// - Show: draws a block on a view of the editor's controls, from the image;
//   nothing is sent. The commands never draw by themselves: every window,
//   the editor included, hears of a change from the session and draws it.
//
// Channels: 0..3 inputs, 4..11 outputs; mute and gain also take 12, the
// editor's current channel. Every write goes through the DeviceSession; a
// device that is off line gets its image changed and nothing sent.

#include "common/Hook.h"
#include "channel/ChannelView.h"
#include "channel/ImageStore.h"
#include "device/ParameterRecord.h"

#include <cstdint>
#include <functional>
#include <span>

namespace olvo {

class DeviceSession;
class LatencyLink;
class ViewState;
struct LanguageNameTables;

struct ChannelCommandsSetup {
    DeviceSession* session = nullptr;           // required
    const ViewState* view = nullptr;            // required: the editor's page and channel
    const LanguageNameTables* names = nullptr;  // required; read at each use
};

// What ChannelCommands::Show draws.
enum class ChannelShow {
    Channel,       // every block of the channel's page (the page shows that channel)
    Mute,          // the block's mute mark and the mute buttons of the channel (and 12)
    Polarity,
    Gain,          // the channel's fader, and the page's when the page shows the channel (or 12)
    GroupGain,     // an input's group gain label (hidden for an output)
    Gate,
    Loudness,
    Compressor,
    Limiter,
    LimiterVolts,
    HardLimiter,
    Delay,
    DelayText,
    EqMode,        // an input's EQ mode captions and its strip and bands
    Routing,       // the routing picture
    RoutingCell,   // one routing cell, 4o + i in place of the channel
    OutputSum,     // the output-sum picture
    OutputSumCell, // one output-sum cell, 8c + r in place of the channel
    Links,         // the link and gain link buttons of both sides
    GainLinks,     // the gain link buttons of both sides
    Link,          // the channel's link button
    DelayUnit,     // the unit buttons and the page's delay text
};

class ChannelCommands : private ImageStore {
public:
    // A delay change re-aligns the device's latency-linked channels (`latency`).
    ChannelCommands(const ChannelCommandsSetup& setup, LatencyLink& latency);

    // ---- Drawn on the view of an editor that shows `slot`; nothing is sent ----
    // `channel` 0..11, or 12 for the editor's channel (Mute, Gain), or a
    // cell of a routing matrix.
    void Show(ChannelView& view, int slot, ChannelShow what, int channel = 12);
    // The output-sum phase check (see CheckOutputSumPhase) with its marks on
    // the output labels.
    int ShowOutputSumPhase(ChannelView& view, int slot, int output);

    // ---- Mute (command 3) ----
    void ApplyMute(int slot, int channel);
    void CopyMuteToLinked(int slot, int channel);
    void ReconcileMute(int slot, int channel, const ParameterRecord& polled);

    // ---- Polarity (command 5) ----
    void ApplyPolarity(int slot, int channel);
    void CopyPolarityToLinked(int slot, int channel);
    void ReconcilePolarity(int slot, int channel, const ParameterRecord& polled);

    // ---- Gain (command 4) ----
    void ApplyGain(int slot, int channel);
    void CopyGainToLinked(int slot, int channel);
    void ReconcileGain(int slot, int channel, const ParameterRecord& polled);
    // The group gain label of an input; for an output hides the page's label.
    void FormatGainLabel(int slot, int channel);

    // ---- Noise gate (command 13) and loudness filter (command 34), inputs ----
    void ApplyNoiseGate(int slot, int input);
    void CopyNoiseGateToLinked(int slot, int channel);
    void ReconcileNoiseGate(int slot, int channel, const ParameterRecord& polled);
    void ApplyLoudnessFilter(int slot, int input);
    void CopyLoudnessFilterToLinked(int slot, int channel);
    void ReconcileLoudnessFilter(int slot, int channel, const ParameterRecord& polled);

    // ---- Compressor (long command 10) ----
    void ApplyCompressor(int slot, int channel);
    void SendCompressor(int slot, int channel);
    void CopyCompressorToLinked(int slot, int channel);
    void ReconcileCompressor(int slot, int channel, const ParameterRecord& polled);

    // ---- Peak limiter (command 11) and hard limiter (command 18), outputs ----
    void ApplyLimiter(int slot, int output);
    void CopyLimiterToLinked(int slot, int channel);
    void ReconcileLimiter(int slot, int channel, ParameterRecord& polled);
    void ApplyHardLimiter(int slot, int output);
    void ReconcileHardLimiter(int slot, int channel, const ParameterRecord& polled);

    // ---- Delay (command 6) ----
    void ApplyDelay(int slot, int channel);
    void CopyDelayToLinked(int slot, int channel);
    void ReconcileDelay(int slot, int channel, ParameterRecord& polled);

    // ---- Routing and output sum (command 7); no link copy ----
    void ApplyRouting(int slot, int cell);  // cell 4o + i
    void ReconcileRouting(int slot, int cell, const ParameterRecord& polled);
    void ApplyOutputSum(int slot, int cell);  // cell 8c + r
    void ReconcileOutputSum(int slot, int cell, const ParameterRecord& polled);

    // ---- Output-sum phase check; sends nothing ----
    // -1 when output index x (0..7) takes part in a sum that mixes an IIR
    // crossover's phase, else 0 (ShowOutputSumPhase marks the output labels).
    int CheckOutputSumPhase(int slot, int output);
    // The warning box when the output channel (4..11) takes part in one.
    void WarnOutputSumPhase(int slot, int channel);

    // ---- Input EQ mode (command 17) ----
    // Both sections off, the 31 bands to the defaults of the input's mode,
    // flat FIR; image only.
    void ResetInputEqToFlat(int slot, int input);
    void ApplyInputEqMode(int slot, int input);
    // The linked inputs get the mode, their EQ reset, and what was stored sent.
    void CopyInputEqModeToLinked(int slot, int input);
    // The input's FIR as the image holds it goes to the device: its name, tap
    // count, latency and state bits, its taps, then the device is told to take
    // them (command 16). A mode change resets the FIR in the image only, so
    // the device must be given it.
    void SendInputFir(int slot, int input);
    void ReconcileInputEqMode(int slot, int input, const ParameterRecord& polled);

    // The poll's share for these blocks: every reconcile above, for every
    // channel and crossing of the device's model, in the poll's order.
    void ReconcileChannelBlocks(int slot, ParameterRecord& polled);

    const LanguageNameTables& Names() const { return names_; }
    // What the windows show (the editor's page and channel), for the
    // handlers and operations built on these commands.
    const ViewState& Shown() const { return view_; }

private:
    enum class Transmit { Send, ShowOnly };

    void ApplyMute(int slot, int channel, Transmit transmit);
    void ApplyPolarity(int slot, int channel, Transmit transmit);
    void ApplyGain(int slot, int channel, Transmit transmit);
    void ApplyNoiseGate(int slot, int input, Transmit transmit);
    void ApplyLoudnessFilter(int slot, int input, Transmit transmit);
    void ApplyCompressor(int slot, int channel, Transmit transmit);
    void ApplyLimiter(int slot, int output, Transmit transmit);
    void ApplyHardLimiter(int slot, int output, Transmit transmit);
    void ApplyDelay(int slot, int channel, Transmit transmit);
    void ApplyRouting(int slot, int cell, Transmit transmit);
    void ApplyOutputSum(int slot, int cell, Transmit transmit);

    void Send(int slot, uint8_t command, std::initializer_list<int> params, Transmit transmit = Transmit::Send);
    void SendNoiseGate(int slot, int input);
    void SendLoudnessFilter(int slot, int input);
    void SendLimiter(int slot, int output);
    void SendDelay(int slot, int channel);
    void SendInputEq(int slot, int input);
    void RefreshMuteIcons(int slot, int channel, int muted);
    void ShowLimiterThresholdVolts(int slot, int output);
    void ShowDelayText(int slot, int channel);
    void DrawRoutingMatrix(int slot);
    void DrawOutputSumMatrix(int slot);
    void ShowRoutingCell(int slot, int cell);
    void ShowOutputSumCell(int slot, int cell);
    void ShowChannel(int slot, int channel);
    void ShowGainLinks(int slot);
    void ShowLink(int slot, int channel);
    void ShowInputEqMode(int slot, int input);
    void ShowDelayUnit(int slot);
    void CopyCell(int slot, const ParamField& field, int from, int to);
    // Element k of the fields: whether `polled` holds other values, and taking them.
    bool Differs(int slot, std::span<const ParamField* const> fields, int k, const ParameterRecord& polled) const;
    void StorePolled(int slot, std::span<const ParamField* const> fields, int k, const ParameterRecord& polled);
    // The polled bit of the channel in a mask pair, stored when it differs.
    bool TakePolledBit(int slot, const ParamField& mask, int bit, const ParameterRecord& polled);
    // Calls copy(k) for every other linked channel k of the source's side.
    void ForEachLinked(int slot, int source, const std::function<void(int)>& copy);
    // Present flag, and the editor-open flag where the block needs it.
    bool MayReconcile(int slot, bool needsEditor) const;
    // The view being drawn on (nullptr outside Show: Apply draws nothing).
    ChannelView* View(int slot) const;
    // The view when the editor's page of the device is this channel's.
    ChannelView* PageView(int slot, int channel) const;
    int ResolveChannel(int slot, int channel) const;

    DeviceSession& session_;
    const ViewState& view_;
    const LanguageNameTables& names_;
    LatencyLink& latencyLink_;
    ChannelView* drawing_ = nullptr;
};

} // namespace olvo
