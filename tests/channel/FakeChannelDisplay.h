/*
 * A recording ChannelDisplay for the channel commands' tests. The commands ask EditorFor for a
 * view and get FakeChannelView only while the slot is shown, and each call on it becomes one text
 * line in `calls`. Tile mutes become "slot channel muted" strings in `tiles`. Group refreshes go
 * to `groupRefreshes`, and the test sets `groupBusy` to steer GroupMuteBusy. A test compares these
 * lists with the lines it expects.
 */
#pragma once
// A display for the channel commands that records what they show: the
// editor's view writes one line per call ("fader Gain 12 300 12"), the tile
// and group refreshes go to their own lists. The editor shows `shownSlot`
// (0: closed) at the page of `page`.

#include "channel/ChannelDisplay.h"

#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace olvo::test {

// Indexes the table by the enumerator's integer value, so the names must keep the enumerators'
// order. A value past the last name reads beyond the table.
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

// Turns every ChannelView call into one space-joined line in `calls`, with enum arguments as names
// and ints and bools as decimal numbers (a true bool shows as "1").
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
        // The colour enum is logged as its integer value, not as a name.
        Log({"label", Num(output), look.caption, Num(static_cast<int>(look.colour)), look.toolTip,
             Num(look.mousePointer)});
    }
    void RefreshInputEq(int input) override { Log({"inputeq", Num(input)}); }

private:
    static QString Num(int v) { return QString::number(v); }
    // Writes each line as "from>to" and joins them with commas, so lines {0,2} and {1,3} give
    // "0>2,1>3". An empty span gives an empty string, and the logged call then ends in a trailing
    // space ("routlines ").
    static QString Lines(std::span<const MatrixLine> lines)
    {
        QStringList parts;
        for (const MatrixLine& l : lines) {
            parts << QStringLiteral("%1>%2").arg(l.from).arg(l.to);
        }
        return parts.join(QLatin1Char(','));
    }
    // Converts to std::string so tests can compare against plain string literals.
    void Log(const QStringList& parts) { calls.push_back(parts.join(QLatin1Char(' ')).toStdString()); }
};

class FakeChannelDisplay : public ChannelDisplay {
public:
    FakeChannelView view;
    int shownSlot = 0;
    std::vector<std::string> tiles;
    std::vector<int> groupRefreshes;
    bool groupBusy = false;

    // Slot 0 means the editor is closed, so it never matches even when shownSlot is 0. Any slot
    // other than the shown one gets nullptr, and the commands then have nowhere to draw.
    ChannelView* EditorFor(int slot) override { return slot != 0 && slot == shownSlot ? &view : nullptr; }
    void SetTileMute(int slot, int channel, int muted) override
    {
        // One string per call, for example "3 5 1", with no check for repeats.
        tiles.push_back(std::to_string(slot) + " " + std::to_string(channel) + " " + std::to_string(muted));
    }
    void RefreshGroupMuteView(int group) override { groupRefreshes.push_back(group); }
    bool GroupMuteBusy() const override { return groupBusy; }
};

} // namespace olvo::test
