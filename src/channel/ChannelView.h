#pragma once
// The editor's channel controls as the channel commands draw them from the
// image (ChannelCommands::Show): the editor implements ChannelView over its
// controls and calls Show when the session says a channel changed. Nothing
// here is told of a change by a command; windows hear of changes from the
// session's signals.
//
// Items are numbered as the editor numbers its control arrays.

#include <QString>

#include <cstdint>
#include <span>

namespace olvo {

enum class ChannelButton {
    Mute,             // UCBtnMute 0..11 per channel, 12 on the channel page
    Polarity,         // UCBtnPolarity
    GateBypass,       // UCBtnNGByp
    LoudnessBypass,   // UCBtnLFByp
    LoudnessSpeed,    // UCBtnAtkRel 0..2
    CompBypass,       // UCBtnCmpByp 0 input, 1 output
    LimiterBypass,    // UCBtnLimByp
    HardLimitAttack,  // UCBtnHLim
    DelayUnit,        // UCBtnDelayUnit 0 ms, 1 m
    Link,             // UCBtnLink 0..11
    GainLink,         // UCBtnLinkGain 0 inputs, 1 outputs
};

enum class ChannelFader {
    Gain,        // UCSliderGain 0..11 per channel, 12 on the channel page
    Gate,        // UCSliderNG 0..2
    Loudness,    // UCSliderLF 0..1
    Compressor,  // UCSliderCMP 0..5 input, 6..11 output
    Limiter,     // UCSliderLim 0..2
    HardLimit,   // UCSliderHLim
};

// One line of a routing picture: from input `from` (routing) or output index
// `from` (output sum) to output index `to`, in a channel colour (red in the
// low byte). The editor places its ends at its routing anchors.
struct MatrixLine {
    int from = 0;
    int to = 0;
    uint32_t colour = 0;
};

// How an output label of the output-sum picture (Label200 4 + s) looks.
struct OutputLabelLook {
    QString caption;
    uint32_t colour = 0;
    QString toolTip;
    int mousePointer = 0;  // 0 default, 14 arrow with question mark
};

class ChannelView {
public:
    virtual ~ChannelView() = default;

    // UCButton.eStatus(state, caption).
    virtual void SetButton(ChannelButton button, int item, int state, const QString& caption) = 0;
    // UCButton.eEnabled (the gain-link buttons).
    virtual void SetButtonEnabled(ChannelButton button, int item, bool enabled) = 0;
    // Fader.Value(position, text).
    virtual void SetFader(ChannelFader fader, int item, int position, const QString& text) = 0;
    // UCBlockInp(channel) or UCBlockOut(channel - 4).cCaption(muted, "M").
    virtual void SetBlockMute(int channel, int muted) = 0;
    // LabelGainGroup item 0..3 or 12.
    virtual void SetGroupGainLabel(int item, const QString& caption) = 0;
    virtual void SetGroupGainLabelVisible(bool visible) = 0;
    // LabelThrLimVolt.
    virtual void SetLimiterVolts(const QString& caption) = 0;
    // UCUpDownDlyA, UCUpDownDlyF and TextDly.
    virtual void SetDelayCoarse(int ms) = 0;
    virtual void SetDelayFine(int samples) = 0;
    virtual void SetDelayText(const QString& text) = 0;
    // UCComboEqMode item 0..1.
    virtual void SetEqModeCaption(int item, const QString& caption) = 0;
    // UCRoutOut(cell) and UCRoutOutOut(cell).SetValues(mix value, on).
    virtual void SetRoutingCell(int cell, int value, int on) = 0;
    virtual void SetOutputSumCell(int cell, int value, int on) = 0;
    // Clear a routing picture and draw these lines (PicRoutInOut 1 and 2).
    virtual void DrawRoutingLines(std::span<const MatrixLine> lines) = 0;
    virtual void DrawOutputSumLines(std::span<const MatrixLine> lines) = 0;
    // Label200(4 + s).
    virtual void SetOutputLabel(int output, const OutputLabelLook& look) = 0;
    // After the input's EQ mode changed on the device: strip blocks, the
    // input's bands and section switches, and the plot cursors, from the image.
    virtual void RefreshInputEq(int input) = 0;
};

} // namespace olvo
