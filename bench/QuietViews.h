/*
 * Channel and EQ views that draw nothing and only tally what the binding would have shown, so a
 * benchmark can drive the update path without a window. Each override either does nothing or adds
 * to its class's shown counter, which gives the benchmark a result that depends on the calls made.
 */
#pragma once
// The editor's channel and EQ controls as the binding draws on them in a
// benchmark: nothing is drawn, what would be shown is only counted.

#include "channel/ChannelView.h"
#include "channel/EqView.h"

namespace olvo::bench {

class QuietChannelView : public ChannelView {
public:
    // Grows by one for each button set and by each fader text's length in characters; a button and
    // then a fader reading "-3.0" leave it at 1 + 4 = 5.
    int shown = 0;
    void SetButton(ChannelButton, int, int, const QString&) override { ++shown; }
    void SetButtonEnabled(ChannelButton, int, bool) override {}
    void SetFader(ChannelFader, int, int, const QString& text) override { shown += static_cast<int>(text.size()); }
    void SetBlockMute(int, int) override {}
    void SetGroupGainLabel(int, const QString&) override {}
    void SetGroupGainLabelVisible(bool) override {}
    void SetLimiterVolts(const QString&) override {}
    void SetDelayCoarse(int) override {}
    void SetDelayFine(int) override {}
    void SetDelayText(const QString&) override {}
    void SetEqModeCaption(int, const QString&) override {}
    void SetRoutingCell(int, int, int) override {}
    void SetOutputSumCell(int, int, int) override {}
    void DrawRoutingLines(std::span<const MatrixLine>) override {}
    void DrawOutputSumLines(std::span<const MatrixLine>) override {}
    void SetOutputLabel(int, const OutputLabelLook&) override {}
    void RefreshInputEq(int) override {}
};

class QuietEqView : public EqView {
public:
    // Grows only by the length of each PEQ band's gain text; every other EQ call leaves it
    // unchanged.
    int shown = 0;
    void ShowPeqBand(bool, int, const PeqBandLook& look) override { shown += static_cast<int>(look.gainText.size()); }
    void SetEqButton(EqButton, int, int, const QString&) override {}
    void SetEqLabel(EqLabel, int, const QString&) override {}
    void SetXoverFrequency(int, const QString&) override {}
    void SetXoverSlope(int, const QString&) override {}
    void SetXoverModeCaption(const QString&) override {}
    void PlaceXoverFrame(XoverFrame, bool, int, int) override {}
    void SetLowLatencyVisible(bool, int) override {}
    void SetFirLatencyVisible(bool) override {}
    void SetUpperOutputBandsVisible(bool) override {}
};

} // namespace olvo::bench
