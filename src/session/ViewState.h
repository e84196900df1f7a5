#pragma once
// What the windows show of each device, apart from what the device holds:
// the editor's page and the channel page it shows (or showed last), the
// plot's band cursors per channel, an input's PEQ editor open on its page,
// and the plot's trace switches. One owner for all windows: they read and set
// it here and listen to its signals; nothing here is sent to a device and no
// curve is built for it.
//
// The cursor and PEQ-editor words are stored in the device's work record,
// which the session, project, program and hand-off files carry: they are
// kept there, written through the session (so a file saved holds them and a
// file loaded brings them back, as it always did), and signalled here.

#include <QObject>

#include <array>
#include <cstdint>

namespace olvo {

class DeviceSession;

constexpr int kEditorPages = 14;      // 0..11 channels, 12 routing, 13 levels
constexpr int kRoutingPageIndex = 12;
constexpr int kPlotTraces = 15;       // 0 PEQ, 1 TARGET, 2 FIR, 3 SUM, 4 unused, the rest spare
constexpr int kSumTrace = 3;

class ViewState : public QObject {
    Q_OBJECT
public:
    explicit ViewState(DeviceSession& session, QObject* parent = nullptr);

    // ---- The editor ----
    // The page the editor shows (shows when it opens) for the device.
    int EditorPage(int slot) const { return pages_.at(static_cast<size_t>(slot)); }
    // The channel page shown, or shown last; kNoEditorChannel before any.
    int EditorChannel(int slot) const { return channels_.at(static_cast<size_t>(slot)); }
    // A channel page (0..11) is that channel too. Emits EditorPageChanged,
    // and EditorChannelChanged when the channel changes.
    void SetEditorPage(int slot, int page);
    void SetEditorChannel(int slot, int channel);

    // ---- Words the work record stores ----
    // The plot shows the channel's band cursors (1) or not (0).
    int CursorMode(int slot, int channel) const;
    void SetCursorMode(int slot, int channel, int mode);
    // The input's PEQ editor is open on its page.
    bool InputEqOpen(int slot, int input) const;
    void SetInputEqOpen(int slot, int input, bool open);

    // ---- The band whose plot handle is held big (its type shape lit) ----
    // `cursor` 0..30 an input band, 31..38 an output band of the channel.
    bool BandSelected(int slot, int channel, int band) const;
    void SelectBand(int slot, int channel, int cursor, bool selected);

    // ---- The plot's trace switches, per device, trace and input ----
    int16_t Trace(int slot, int trace, int input) const;
    void SetTrace(int slot, int trace, int input, int16_t on);
    void ToggleTrace(int slot, int trace, int input) { SetTrace(slot, trace, input, static_cast<int16_t>(1 - Trace(slot, trace, input))); }
    // Only the SUM trace on, for every device and input.
    void ResetTraces();

signals:
    void EditorPageChanged(int slot, int page);
    void EditorChannelChanged(int slot, int channel);
    void CursorModeChanged(int slot, int channel);
    void InputEqOpenChanged(int slot, int input);
    void TracesChanged(int slot, int input);
    void BandSelectionChanged(int slot, int channel, int band);

private:
    DeviceSession& session_;
    std::array<int16_t, 33> pages_{};
    std::array<int16_t, 33> channels_{};
    std::array<std::array<std::array<int16_t, 4>, kPlotTraces>, 33> traces_{};
    std::array<std::array<uint32_t, 12>, 33> selectedBands_{};  // bit per band
};

} // namespace olvo
