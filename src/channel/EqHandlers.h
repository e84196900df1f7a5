#pragma once
// What the editor's EQ, crossover and band controls do. Every handler stores
// the new value in the program image through the session, then calls the
// block's apply and copy-to-linked commands; the session recomputes the
// channel's curves and tells the plot. The device is the editor's device and
// the channel its current channel.
//
// A band knob or slider drag goes through a newest-value sender: the first
// move of a burst is sent once the events already waiting have run, and the
// moves that arrive while a request is under way merge into the newest one,
// so a drag never falls behind the hand.

#include "common/Hook.h"
#include "common/LatestValueSender.h"

#include <QString>

#include <functional>
#include <memory>

namespace olvo {

class ChannelCommands;
class DeviceSession;
class EqCommands;
class LatencyLink;

struct EqHandlersSetup {
    DeviceSession* session = nullptr;
    EqCommands* eq = nullptr;
    ChannelCommands* channel = nullptr;
    // How a drag's send waits for the events already queued (the interface
    // thread's event loop), so that a burst of moves merges into one send.
    LatestValueSender<int>::Scheduler schedule = Unwired{"EqHandlersSetup::schedule"};
};

// The editor around the EQ page: its plot, its page and its warning window.
class EqPageEditor {
public:
    virtual ~EqPageEditor() = default;
    // The plot drops its highlighted cursor (a band edit starts elsewhere).
    virtual void ResetPlotCursor() = 0;
    // The editor draws the channel's EQ page again from the image: a typed
    // value it refused, or the look of a band (slider focus), changed no image.
    virtual void RedrawEq(int slot, int channel) = 0;
    // The crossover-mode warning window: true when the user goes on.
    virtual bool ConfirmXoverChange() = 0;
};

class EqHandlers {
public:
    // A filter change re-aligns the device's latency-linked channels (`latency`).
    EqHandlers(const EqHandlersSetup& setup, LatencyLink& latency, EqPageEditor& editor);
    ~EqHandlers();

    // ---- One band (input page 0..30, output page 0..7 of the shown channel) ----
    void ApplyEditedPeqBand(int slot, int channel, int band);
    void PeqTypeChosen(int slot, int band, int type);
    void PeqBypassClick(int slot, int band);
    void KnobDoubleClick(int slot, int band);
    void KnobPressed(int slot, int band, double y);
    // The knob's new Top (twips) after a move to `y` within the knob.
    double KnobMoved(int slot, int band, double knobTop, double y);
    void KnobReleased(int slot);
    // Slider2 / SliderOut2 value change (position 1..61).
    void SliderMoved(int slot, int band, int position);
    // The arrow (1) and page (5) keys of the band's slider; up is positive.
    void SliderStep(int slot, int band, int steps);
    // The band's slider got or lost the keyboard focus: the knob's look.
    void SliderFocus(int slot, int band, bool focused);
    bool GainTyped(int slot, int band, const QString& text);
    bool FrequencyTyped(int slot, int band, const QString& text);
    bool QTyped(int slot, int band, const QString& text, bool bandwidth);
    // One Q step (up or down); false at the limit.
    bool QStep(int slot, int band, bool up);
    // The plot hands back a dragged band: cursor 0..30 input, 31..38 output.
    void ReceivePeqFromPlot(int slot, int cursor, int frequency, int gainCode);
    void ReceivePeqFromPlotQ(int slot, int cursor, int q);
    void ResetFilter(int slot, int channel, int band);

    // ---- EQ structure ----
    // False when the mode is the same or the user said no.
    bool EqModeSelectedItem(int slot, int mode);
    void InputEqFlatClick(int slot, int index);
    void OutputEqFlatClick(int slot);
    void InputEqBypassClick(int slot, int index);
    void OutputEqBypassClick(int slot);
    void FirBypassClick(int slot, int index);

    // ---- Crossover ----
    void HpLpItemSelected(int slot, int side, int code);
    void LoadHPLP(int slot, int channel, int side);
    bool XoverFrequencyTyped(int slot, int side, const QString& text);
    void LowLatencyClick(int slot);
    bool OutXoverModeItemSelected(int slot, int mode);
    bool XoverChangeNeedsWarning(int slot, int channel) const;
    // The slope code stored for an output's crossover side in its mode; -1
    // when the mode keeps no slopes.
    static int StoredSlope(const DeviceSession& session, int slot, int channel, int side);
    // A channel of the latency link toggled (side 0 inputs, 1 outputs).
    void LatencyLinkClick(int slot, int side, int row);

    // Gain drags sent so far (for tests and the benchmark).
    int DragSends() const { return dragSends_; }

private:
    struct Drag {
        int slot;
        int channel;
        int band;
        int gainByte;
    };
    int Channel(int slot) const;
    void StoreBand(int slot, int channel, int band, int field, int value);
    void SetGain(int slot, int band, int code);
    void QueueGain(int slot, int band, int code);

    DeviceSession& session_;
    EqCommands& eq_;
    ChannelCommands& channel_;
    LatencyLink& latencyLink_;
    EqPageEditor& editor_;
    std::unique_ptr<LatestValueSender<int>> dragSender_;
    Drag latestDrag_{};
    bool pendingDrag_ = false;  // latestDrag_ waits to be sent
    bool dragging_ = false;
    double dragStartY_ = 0;
    int dragSends_ = 0;
};

} // namespace olvo
