/*
 * Keeps one FrmDevice tile per present device in the MDI area, indexed by slot 1..kMaxDevices, and
 * keeps the tiles in step with the session's signals. Connection changes and failed requests
 * redraw the connect state, a replaced image redraws captions and mute icons, and a device-name
 * field change renames the device. Opening a tile marks the device offline with its editor closed,
 * creates the tile when it is missing, then places it. Placing runs the cell rules on a copy of
 * the device table and writes back only the slot's cell. Tiles are held by QPointer, so a tile
 * deleted elsewhere reads as missing.
 */
#include "devicelist/DeviceTiles.h"

#include "controls/SkinCommon.h"
#include "device/DeviceNames.h"
#include "devicelist/FrmDevice.h"
#include "platform/LanLink.h"
#include "shell/ProcessorContext.h"
#include "shell/ShellParts.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace olvo {

DeviceTiles::DeviceTiles(ProcessorContext& context, ShellEditor& editor, ChannelHandlers& channels, QMdiArea* area,
                         std::function<QMenu*()> genericMenu)
    : QObject(area), context_(context), editor_(editor), channels_(channels), area_(area),
      genericMenu_(std::move(genericMenu))
{
    DeviceSession& session = context_.session;
    // The connected flag of the signal is ignored; the state is read back from the record's
    // Active.
    connect(&session, &DeviceSession::ConnectionChanged, this, [this](int slot, bool) { RefreshTileConnectState(slot); });
    connect(&session, &DeviceSession::ImageReplaced, this, [this](int slot, int, int) {
        RefreshTileCaptions(slot);
        if (FrmDevice* tile = Tile(slot)) {
            tile->ShowMuteIcons();
        }
    });
    connect(&session, &DeviceSession::SettingsFieldChanged, this, [this](int slot, int field, int, int) {
        // Only a device-name change touches the tile; other settings fields are ignored here.
        if (field == static_cast<int>(SettingsFieldId::DeviceName)) {
            RefreshTileName(slot);
        }
    });
    // Mutes change by the tile, the editor, groups and polls alike.
    connect(&session, &DeviceSession::ChannelBlockChanged, this, [this](int slot, int) {
        if (FrmDevice* tile = Tile(slot)) {
            tile->ShowMuteIcons();
        }
    });
    // A failed request may leave the device inactive, so its connect state is redrawn.
    connect(&session, &DeviceSession::RequestFailed, this, [this](int slot, int, int) { RefreshTileConnectState(slot); });
    connect(&session, &DeviceSession::StatusPollArrived, this, &DeviceTiles::ShowStatusPoll);
    // A change of language relabels every tile: online texts and tool tips.
    relabel_ = context_.language.windows.Register(kRelabelOtherRank, [this] {
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            RefreshTileCaptions(slot);
        }
    });
}

DeviceTiles::~DeviceTiles() = default;

FrmDevice* DeviceTiles::Tile(int slot) const
{
    // Slot 0 and out-of-range slots give null, as does a slot whose tile was never made or has
    // since been deleted.
    if (slot < 1 || slot > kMaxDevices) {
        return nullptr;
    }
    return tiles_[static_cast<size_t>(slot)].data();
}

void DeviceTiles::OpenDeviceTile(int slot)
{
    // Absent devices and out-of-range slots are ignored.
    if (slot < 1 || slot > kMaxDevices || !context_.session.Device(slot).Present) {
        return;
    }
    // The record goes back through SetDeviceRecord with the editor flag cleared, and only then is
    // the device set offline.
    DeviceRecord device = context_.session.Device(slot);
    device.EditorOpen = false;
    context_.session.SetDeviceRecord(slot, device);
    context_.session.SetConnected(slot, false);
    tileOpeningSlot = slot;
    // An existing tile is reused. Only a new one is wrapped in a frameless MDI subwindow, sized to
    // the tile, that deletes itself on close.
    if (!Tile(slot)) {
        auto* tile = new FrmDevice(*this, context_, slot);
        tiles_[static_cast<size_t>(slot)] = tile;
        // Without an MDI area the tile stands as its own top-level widget.
        if (area_ != nullptr) {
            QMdiSubWindow* frame = area_->addSubWindow(tile, Qt::FramelessWindowHint);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->resize(tile->size());
        }
        // The tile's load ran before it was in the table.
        RefreshTileCaptions(slot);
    }
    FrmDevice* tile = Tile(slot);
    (tile->parentWidget() ? tile->parentWidget() : tile)->show();
    tile->show();
    // Placing comes last, so the tile gets its cell once it exists and is shown.
    PlaceDeviceTile(slot);
}

void DeviceTiles::PlaceDeviceTile(int slot)
{
    // An absent device is never placed. A present device without a tile is opened instead, and
    // OpenDeviceTile then calls back here with the tile made.
    if (!context_.session.Device(slot).Present) {
        return;
    }
    FrmDevice* tile = Tile(slot);
    if (tile == nullptr) {
        OpenDeviceTile(slot);
        return;
    }
    // The cell rules work on a copy of the table; the session takes the cell.
    DeviceTable cells = context_.session.Devices();
    // CellForPlacing may give the slot a cell in the copy, and TilePosition turns that cell into
    // twips. TakeTileCell then copies only this slot's cell into the session.
    const GridPoint at = grid_.TilePosition(CellForPlacing(cells, slot));
    TakeTileCell(slot, cells);
    QWidget* placed = qobject_cast<QMdiSubWindow*>(tile->parentWidget()) ? tile->parentWidget() : tile;
    // The subwindow frame is moved when there is one; otherwise the tile itself is moved.
    placed->move(TwipsToPixels(at.left), TwipsToPixels(at.top));
}

void DeviceTiles::AssignTileCell(int slot)
{
    DeviceTable cells = context_.session.Devices();
    // The qualified call is the free cell rule on the table copy, not this method.
    olvo::AssignTileCell(cells, slot);
    TakeTileCell(slot, cells);
}

void DeviceTiles::TakeTileCell(int slot, const DeviceTable& cells)
{
    // The session is written only when the cell differs, so an unchanged cell raises no record
    // update.
    if (context_.session.Device(slot).TileCell != cells[slot].TileCell) {
        DeviceRecord device = context_.session.Device(slot);
        device.TileCell = cells[slot].TileCell;
        context_.session.SetDeviceRecord(slot, device);
    }
}

void DeviceTiles::CloseTile(int slot)
{
    FrmDevice* tile = Tile(slot);
    if (tile == nullptr) {
        return;
    }
    // The slot is emptied before the close, so Tile() already reports no tile while the close
    // runs.
    tiles_[static_cast<size_t>(slot)] = nullptr;
    QWidget* placed = qobject_cast<QMdiSubWindow*>(tile->parentWidget()) ? tile->parentWidget() : tile;
    placed->close();
}

void DeviceTiles::HighlightTile(int slot, bool held)
{
    // The held flag is shell-wide, not per slot; ShowStatusPoll reads it to keep a lit presence
    // shape on.
    context_.shell.identifyHeld = held;
    if (FrmDevice* tile = Tile(slot)) {
        tile->SetPresenceShape(held);
    }
}

void DeviceTiles::ShowLockLines(int slot, const QString& cycles, const QString& time)
{
    FrmDevice* tile = Tile(slot);
    // Written only when they differ: the tile must not flicker.
    if (tile && (tile->Label1(0)->Caption() != cycles || tile->Label1(1)->Caption() != time)) {
        tile->SetLockLines(cycles, time);
    }
}

void DeviceTiles::RefreshLockLines(int slot)
{
    if (FrmDevice* tile = Tile(slot)) {
        tile->RefreshDevLockWin(slot);
    }
}

void DeviceTiles::RemoveDevice(int slot)
{
    // The editor is closed while the record still says it is open, before ClearDevice wipes that
    // record.
    if (context_.session.Device(slot).EditorOpen) {
        editor_.CloseEditor(slot);
    }
    context_.session.ClearDevice(slot);
    CloseTile(slot);
}

void DeviceTiles::RefreshDeviceTile(int slot)
{
    // The address is shown only for a present device; the name and connect-state refreshes check
    // presence themselves.
    if (FrmDevice* tile = Tile(slot); tile && context_.session.Device(slot).Present) {
        tile->ShowAddress(QString::fromStdString(context_.session.Device(slot).IpAddress));
    }
    RefreshTileName(slot);
    RefreshTileConnectState(slot);
}

void DeviceTiles::RefreshTileCaptions(int slot)
{
    FrmDevice* tile = Tile(slot);
    const DeviceRecord& device = context_.session.Device(slot);
    if (tile == nullptr || !device.Present) {
        return;
    }
    tile->ShowAddress(QString::fromStdString(device.IpAddress));
    tile->ShowConnectState(device.Active);
    // The shown name comes from the device's image, not from the record's Name field.
    tile->ShowName(QString::fromStdString(GetDeviceName(context_.session.Images(), slot)));
    // Derived bookkeeping of the work record, not device state: no signal.
    context_.session.RefreshChannelLinkFlags(slot);
    tile->RefreshLanguage(slot);
}

void DeviceTiles::RefreshTileConnectState(int slot)
{
    FrmDevice* tile = Tile(slot);
    if (tile == nullptr || !context_.session.Device(slot).Present) {
        return;
    }
    tile->ShowConnectState(context_.session.Device(slot).Active);
}

void DeviceTiles::RefreshTileName(int slot)
{
    if (!context_.session.Device(slot).Present) {
        return;
    }
    DeviceRecord device = context_.session.Device(slot);
    // The record's Name is replaced by the name from the image, and the tile then shows what the
    // record holds.
    device.Name = GetDeviceName(context_.session.Images(), slot);
    context_.session.SetDeviceRecord(slot, device);
    if (FrmDevice* tile = Tile(slot)) {
        tile->ShowName(QString::fromStdString(context_.session.Device(slot).Name));
    }
}

void DeviceTiles::RefreshEditorStates()
{
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (FrmDevice* tile = Tile(slot)) {
            tile->ShowEditorState();
        }
    }
}

void DeviceTiles::ShowStatusPoll(int slot)
{
    constexpr uint32_t kTileNameGrey = 0xE0E0E0;
    constexpr int kChangeRow = 61;
    constexpr uint8_t kPresenceBit = 0x04;
    FrmDevice* tile = Tile(slot);
    const DeviceRecord& device = context_.session.Device(slot);
    if (tile) {
        // The name shows kEditorOpenColour while the editor is open and light grey otherwise.
        tile->SetNameColour(device.EditorOpen ? kEditorOpenColour : kTileNameGrey);
    }
    RefreshTileConnectState(slot);
    if (tile) {
        // An identify in progress keeps the shape lit until it ends.
        if (context_.session.Status(slot)[kChangeRow] & kPresenceBit) {
            tile->SetPresenceShape(true);
        } else if (!context_.shell.identifyHeld) {
            tile->SetPresenceShape(false);
        }
        // The device-lock window is refreshed on every poll for a slot with a tile.
        tile->RefreshDevLockWin(slot);
    }
}

} // namespace olvo
