#pragma once
// The tiles of the main window: one per present device, standing in the
// grid's cells of the MDI area. Opens, places, refreshes and closes them,
// removes devices, and redraws a device's tile when the session reports a
// change of its connection, name or mutes.

#include "common/Hook.h"
#include "platform/LanLink.h"
#include "devicelist/TileGrid.h"
#include "language/Relabel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QMdiArea;
class QMenu;

namespace olvo {

class ChannelHandlers;
class FrmDevice;
class ProcessorContext;
class ShellEditor;

class DeviceTiles : public QObject {
    Q_OBJECT
public:
    // `genericMenu` is the main window's shared pop-up menu (the information
    // box shows there); without one the tile shows its own. A mute click on a
    // tile is the channel's own mute toggle (`channels`), so linked channels
    // follow as they do from the editor.
    DeviceTiles(ProcessorContext& context, ShellEditor& editor, ChannelHandlers& channels, QMdiArea* area,
                std::function<QMenu*()> genericMenu = {});
    ~DeviceTiles() override;

    const TileGrid& Grid() const { return grid_; }

    // OpenDeviceTile: for a present device: offline, editor closed, its tile
    // made when missing, shown and placed.
    void OpenDeviceTile(int slot);
    void PlaceDeviceTile(int slot);
    void AssignTileCell(int slot);
    // The slot's cell as the cell rules left it in `cells`, into the session.
    void TakeTileCell(int slot, const DeviceTable& cells);
    // The tile closes (nothing else changes).
    void CloseTile(int slot);
    // RemoveDevice: the editor lets the device go, the record is cleared, the tile closes.
    void RemoveDevice(int slot);

    void RefreshDeviceTile(int slot);
    void RefreshTileCaptions(int slot);
    void RefreshTileConnectState(int slot);
    void RefreshTileName(int slot);
    // A status poll of the device arrived: name colour, connect state,
    // presence shape and device-lock window of its tile.
    void ShowStatusPoll(int slot);
    // Edit pictures and name colours of every tile from the editor-open flags.
    void RefreshEditorStates();

    FrmDevice* Tile(int slot) const;
    // A group strip's or the editor's identify button held: the device's
    // tile shows its identify mark until it is released.
    void HighlightTile(int slot, bool held);
    // The usage lock's two lines on the device's tile, and the tile showing
    // or hiding them from the lock record's first bytes (lockRecord).
    void ShowLockLines(int slot, const QString& cycles, const QString& time);
    void RefreshLockLines(int slot);
    QMenu* GenericMenu() const { return genericMenu_ ? genericMenu_() : nullptr; }
    ShellEditor& Editor() { return editor_; }
    ChannelHandlers& Channels() { return channels_; }

    // Opens the connect dialog for one device (the tile and the announcement
    // handling raise the busy flags around it).
    std::function<void(int slot)> showConnectDialog = Unwired{"DeviceTiles::showConnectDialog"};
    // Bytes 0 and 1 of the device's usage-lock record (the usage lock keeps it).
    std::function<std::array<uint8_t, 2>(int slot)> lockRecord = Unwired{"DeviceTiles::lockRecord"};
    // The PC's own addresses, first the one a LAN connect needs (the device
    // list passes its own on).
    std::function<QStringList()> localAddresses = Unwired{"DeviceTiles::localAddresses"};
    // The slot the last opened tile was made for (TileOpeningSlot).
    int tileOpeningSlot = 0;

private:
    ProcessorContext& context_;
    ShellEditor& editor_;
    ChannelHandlers& channels_;
    QMdiArea* area_;
    std::function<QMenu*()> genericMenu_;
    TileGrid grid_;
    std::array<QPointer<FrmDevice>, 33> tiles_{};
    RelabelRegistry::Handle relabel_;
};

} // namespace olvo
