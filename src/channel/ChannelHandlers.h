#pragma once
// What the editor's channel controls do: every handler turns a control's
// value into the device's code, stores it in the program image through the
// session, then calls the block's apply and copy-to-linked commands in that
// order. The editor connects its controls' events to these and passes the
// value the control reports; the device is the editor's device, the edited
// channel its current channel unless the control names one.
//
// A typed value that cannot be used shows "StrWrongValue" titled with the
// block's key and changes nothing; both decimal separators are accepted.

#include <QString>

namespace olvo {

class ChannelCommands;
class DeviceSession;
struct ParamField;

// The dynamics controls that share one handler pattern.
enum class DynamicsControl {
    Gate,        // UCSliderNG 0 threshold, 1 release, 2 attack
    Loudness,    // UCSliderLF 0 low boost, 1 high boost
    Compressor,  // UCSliderCMP 0..5 input, 6..11 output
    Limiter,     // UCSliderLim 0 threshold, 1 attack, 2 release
};

class ChannelHandlers {
public:
    ChannelHandlers(DeviceSession& session, ChannelCommands& commands);

    // ---- Mute and polarity ----
    // UCBtnMute item 0..11 (that channel) or 12 (the editor's channel).
    void MuteButtonClick(int slot, int item);
    // The mute label of an input or output block (channel 0..11).
    void BlockMuteClick(int slot, int channel);
    void PolarityClick(int slot);

    // ---- Links ----
    // UCBtnLink item 0..11: the channel joins or leaves its side's link; all
    // four link bytes go to the device in one write.
    void LinkClick(int slot, int channel);
    // UCBtnLinkGain item 0 inputs, 1 outputs: linked gains keep their offsets.
    void GainLinkClick(int slot, int side);

    // ---- Gain ----
    // UCSliderGain item 0..12 moved to step 0..300.
    void GainFaderMoved(int slot, int item, int step);
    // A value typed into the fader's box; false when refused.
    bool GainTyped(int slot, int item, const QString& text);
    // The linked group of the channel moves by one step count, keeping offsets.
    void CalcNewGains(int slot, int item, int step);

    // ---- Dynamics ----
    void DynamicsFaderMoved(int slot, DynamicsControl control, int item, int step);
    bool DynamicsTyped(int slot, DynamicsControl control, int item, const QString& text);
    // UCBtnNGByp, UCBtnLFByp, UCBtnCmpByp (item 0 input, 1 output), UCBtnLimByp.
    void DynamicsBypassClick(int slot, DynamicsControl control, int item = 0);
    // UCBtnAtkRel item 0..2 (slow, mid, fast); `lit` is the button's state.
    void LoudnessSpeedClick(int slot, int item, bool lit);

    // ---- Delay ----
    void DelayUnitClick(int slot, int unit);
    void DelayFineChanged(int slot, int samples);
    void DelayCoarseChanged(int slot, int ms);
    // The delay box's text on Enter, in the device's unit; false when refused.
    bool DelayTyped(int slot, const QString& text);

    // ---- Routing (UCRoutOut cell 4o + i) and output sum (UCRoutOutOut 8c + r) ----
    void RoutingCellSwitched(int slot, int cell, int on);
    void RoutingCellGain(int slot, int cell, int gain);
    void OutputSumCellSwitched(int slot, int cell, int on);
    void OutputSumCellGain(int slot, int cell, int gain);

private:
    int EditorChannel(int slot) const;
    void SetGainCode(int slot, int channel, int step);
    void SetGainAndCopy(int slot, int item, int step);
    void StoreDynamics(int slot, int channel, const ParamField& field, int code, bool keepBypass);
    void ApplyAndCopy(int slot, DynamicsControl control, int channel);
    // A crossing byte with a new on bit (on 0/1) or mix value (gain 0..127);
    // -1 keeps that part.
    void StoreCrossing(int slot, const ParamField& matrix, int row, int col, int on, int gain);

    DeviceSession& session_;
    ChannelCommands& commands_;
};

} // namespace olvo
