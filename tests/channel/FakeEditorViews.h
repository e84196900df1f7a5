#pragma once
// Views of the editor's channel and EQ controls that record what the
// commands draw on them: one line per call ("fader Gain 12 300 12").

#include "channel/ChannelView.h"
#include "channel/EqView.h"
#include "common/ChannelLabels.h"
#include "session/DeviceSession.h"

#include <QStringList>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace olvo::test {

// Same table lookup as its ChannelView counterpart: the names follow the enumerators' order, and
// an out-of-range value reads past the table.
inline const char* NameOf(ChannelButton b)
{
    static const char* const kNames[] = {"Mute",     "Polarity",      "GateBypass",      "LoudnessBypass", "LoudnessSpeed",
                                         "CompBypass", "LimiterBypass", "HardLimitAttack", "DelayUnit", "Link", "GainLink"};
    return kNames[static_cast<int>(b)];
}

inline const char* NameOf(ChannelFader f)
{
    static const char* const kNames[] = {"Gain", "Gate", "Loudness", "Compressor", "Limiter", "HardLimit"};
    return kNames[static_cast<int>(f)];
}

// Logs each ChannelView call as one space-separated line; a bool shows as "0" or "1" and a colour
// as its integer value.
class FakeChannelView : public ChannelView {
public:
    std::vector<std::string> calls;

    void SetButton(ChannelButton button, int item, int state, const QString& caption) override
    {
        Log({"button", NameOf(button), Num(item), Num(state), caption});
    }
    void SetButtonEnabled(ChannelButton button, int item, bool enabled) override
    {
        Log({"enabled", NameOf(button), Num(item), Num(enabled)});
    }
    void SetFader(ChannelFader fader, int item, int position, const QString& text) override
    {
        Log({"fader", NameOf(fader), Num(item), Num(position), text});
    }
    void SetBlockMute(int channel, int muted) override { Log({"block", Num(channel), Num(muted)}); }
    void SetGroupGainLabel(int item, const QString& caption) override { Log({"grouplabel", Num(item), caption}); }
    void SetGroupGainLabelVisible(bool visible) override { Log({"grouplabel visible", Num(visible)}); }
    void SetLimiterVolts(const QString& caption) override { Log({"volts", caption}); }
    void SetDelayCoarse(int ms) override { Log({"delay coarse", Num(ms)}); }
    void SetDelayFine(int samples) override { Log({"delay fine", Num(samples)}); }
    void SetDelayText(const QString& text) override { Log({"delay text", text}); }
    void SetEqModeCaption(int item, const QString& caption) override { Log({"eqmode", Num(item), caption}); }
    void SetRoutingCell(int cell, int value, int on) override { Log({"routcell", Num(cell), Num(value), Num(on)}); }
    void SetOutputSumCell(int cell, int value, int on) override { Log({"sumcell", Num(cell), Num(value), Num(on)}); }
    void DrawRoutingLines(std::span<const MatrixLine> lines) override { Log({"routlines", Lines(lines)}); }
    void DrawOutputSumLines(std::span<const MatrixLine> lines) override { Log({"sumlines", Lines(lines)}); }
    void SetOutputLabel(int output, const OutputLabelLook& look) override
    {
        Log({"label", Num(output), look.caption, Num(static_cast<int>(look.colour)), look.toolTip,
             Num(look.mousePointer)});
    }
    void RefreshInputEq(int input) override { Log({"inputeq", Num(input)}); }

private:
    static QString Num(int v) { return QString::number(v); }
    static QString Lines(std::span<const MatrixLine> lines)
    {
        QStringList parts;
        for (const MatrixLine& l : lines) {
            parts << QStringLiteral("%1>%2").arg(l.from).arg(l.to);
        }
        return parts.join(QLatin1Char(','));
    }
    // Each call adds exactly one entry, so a test can also check how many times the view was drawn
    // on and in what order.
    void Log(const QStringList& parts) { calls.push_back(parts.join(QLatin1Char(' ')).toStdString()); }
};

// Logs each EqView call as one line. Unlike the channel view, EqButton, EqLabel and XoverFrame are
// logged as integers, not names.
class FakeEqView : public EqView {
public:
    std::vector<std::string> calls;
    PeqBandLook lastBand;

    void ShowPeqBand(bool output, int band, const PeqBandLook& look) override
    {
        // Keeps the whole look of the latest band, so a test can check fields beyond the texts
        // that are logged.
        lastBand = look;
        Log({"band", N(output), N(band), look.gainText, look.freqText, look.qText, look.bwText, look.typeCaption,
             look.bypassCaption});
    }
    void SetEqButton(EqButton button, int item, int state, const QString& caption) override
    {
        Log({"button", N(static_cast<int>(button)), N(item), N(state), caption});
    }
    void SetEqLabel(EqLabel label, int item, const QString& caption) override
    {
        Log({"label", N(static_cast<int>(label)), N(item), caption});
    }
    void SetXoverFrequency(int section, const QString& text) override { Log({"xfreq", N(section), text}); }
    void SetXoverSlope(int section, const QString& caption) override { Log({"xslope", N(section), caption}); }
    void SetXoverModeCaption(const QString& caption) override { Log({"xmode", caption}); }
    void PlaceXoverFrame(XoverFrame frame, bool visible, int height, int top) override
    {
        Log({"frame", N(static_cast<int>(frame)), N(visible), N(height), N(top)});
    }
    // The second argument is ignored and never appears in the log.
    void SetLowLatencyVisible(bool visible, int) override { Log({"lowlatency visible", N(visible)}); }
    void SetFirLatencyVisible(bool visible) override { Log({"firlatency visible", N(visible)}); }
    void SetUpperOutputBandsVisible(bool visible) override { Log({"upper bands", N(visible)}); }

    // Exact, whole-line match against any recorded call, regardless of order or count.
    bool Has(const std::string& line) const
    {
        for (const std::string& c : calls) {
            if (c == line) {
                return true;
            }
        }
        return false;
    }

private:
    static QString N(int v) { return QString::number(v); }
    void Log(const QStringList& parts) { calls.push_back(parts.join(QLatin1Char(' ')).toStdString()); }
};

// The editor's views of the fixture's device, drawn on as the editor's
// channel binding draws while the editor shows `shownSlot` (0: closed); and
// the tile's mute pictures as a tile hears of mutes from the session ("slot
// channel muted", one line per picture that changes).
class FakeEditorViews {
public:
    FakeChannelView view;
    FakeEqView eqView;
    int shownSlot = 0;
    std::vector<std::string> tiles;

    // The binding's drawing: on the views while the editor shows the slot.
    void Draw(int slot, const std::function<void(ChannelView&, EqView&)>& draw)
    {
        // Slot 0 stands for a closed editor and never draws. For any other slot, `draw` is called
        // only when it is the shown slot, and otherwise it is not called at all.
        if (slot != 0 && slot == shownSlot) {
            draw(view, eqView);
        }
    }

    void ListenAsTile(DeviceSession& session)
    {
        // The session is the connection's context, so the handler is dropped with the session. The
        // lambda holds `this`, so these views must outlive the session's signals.
        QObject::connect(&session, &DeviceSession::ChannelBlockChanged, &session, [this, &session](int slot, int channel) {
            // Slots without a present device are ignored and leave no tile line.
            if (!session.Device(slot).Present) {
                return;
            }
            const ParamField& mask = IsInput(channel) ? param::InputMuteMask : param::OutputMuteMask;
            // Channels that IsInput reports as inputs use their own number as the bit in the input
            // mask; the others use channel minus 4 in the output mask. For example, channel 5
            // reads bit 1 of the output mask.
            const int muted = (session.Parameters(slot)[mask.record] >> (IsInput(channel) ? channel : channel - 4)) & 1;
            int& shown = tileMutes_.at(static_cast<size_t>(slot)).at(static_cast<size_t>(channel));
            // Records only changes: tileMutes_ starts at all zeros, so a first report of "not
            // muted" logs nothing.
            if (shown != muted) {
                shown = muted;
                tiles.push_back(std::to_string(slot) + " " + std::to_string(channel) + " " + std::to_string(muted));
            }
        });
    }

private:
    // The mute picture each tile shows, one per slot and per channel 0 to 11. at() throws for a
    // slot or channel outside those bounds.
    std::array<std::array<int, 12>, kDeviceSlots> tileMutes_{};
};

} // namespace olvo::test
