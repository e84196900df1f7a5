/*
 * Joins the device list to the shell. It owns the DeviceTiles and opens the add-device, connect
 * and search dialogs through runModal, which must be wired before any dialog is shown. The tiles
 * reach back through two hooks set in the constructor. The announcement handling gets a bundle of
 * callbacks that forward to the tiles. The add-device choice and the connect request are members,
 * so what one dialog leaves in them carries over to the next opening.
 */
#include "devicelist/DeviceList.h"

#include "devicelist/FrmDevice.h"
#include "devicelist/FrmSearch.h"
#include "platform/LanLink.h"
#include "shell/PopupMenus.h"
#include "shell/ProcessorContext.h"
#include "shell/ShellParts.h"

#include <QMdiArea>

namespace olvo {

DeviceList::DeviceList(ProcessorContext& context, ShellEditor& editor, ChannelHandlers& channels, QMdiArea* area,
                       std::function<QMenu*()> genericMenu, MenuTargets* targets, QWidget* dialogParent)
    : context_(context),
      genericMenu_(genericMenu),
      targets_(targets),
      dialogParent_(dialogParent),
      tiles_(std::make_unique<DeviceTiles>(context, editor, channels, area, genericMenu))
{
    // The lambda reads localAddresses when it is called, so the hook may be wired after
    // construction.
    tiles_->localAddresses = [this] { return localAddresses(); };
    tiles_->showConnectDialog = [this](int slot) { ShowConnectDialog(true, slot); };
    // A stored default of 0 (USB) becomes 2 (TCP/IP), so the first add dialog never starts on USB
    // from the default.
    choice_.selectedLinkType = context_.shell.defaultAddLinkType == 0 ? 2 : context_.shell.defaultAddLinkType;
}

DeviceList::~DeviceList() = default;

void DeviceList::OpenDeviceTile(int slot) { tiles_->OpenDeviceTile(slot); }
void DeviceList::CloseDeviceTile(int slot) { tiles_->CloseTile(slot); }
void DeviceList::AssignTileCell(int slot) { tiles_->AssignTileCell(slot); }

AnnounceActions DeviceList::Actions()
{
    AnnounceActions actions;
    actions.openDeviceTile = [this](int slot) { tiles_->OpenDeviceTile(slot); };
    actions.assignTileCell = [this](int slot) { tiles_->AssignTileCell(slot); };
    actions.refreshDeviceTile = [this](int slot) { tiles_->RefreshDeviceTile(slot); };
    // Does nothing when the slot has no open tile.
    actions.showTileLabels = [this](int slot) {
        if (FrmDevice* tile = tiles_->Tile(slot)) {
            tile->ShowAddress(QString::fromStdString(context_.session.Device(slot).IpAddress));
            tile->ShowName(QString::fromStdString(context_.session.Device(slot).Name));
        }
    };
    actions.removeDevice = [this](int slot) { tiles_->RemoveDevice(slot); };
    actions.showConnectDialog = [this](int slot) { ShowConnectDialog(true, slot); };
    return actions;
}

bool DeviceList::ShowAddDeviceDialog(int slot)
{
    // The shared menu is fetched afresh for each dialog. With no menu function the dialog gets
    // null and builds its own menu.
    FrmAddDevice dialog(context_, choice_, slot, genericMenu_ ? genericMenu_() : nullptr, targets_, dialogParent_);
    runModal(dialog);
    // True only when the dialog filled the slot with a new device.
    return dialog.DeviceAdded();
}

void DeviceList::ShowConnectDialog(bool singleDevice, int slot)
{
    // The dialog is handed this member by reference, so the request must be set before it is
    // built.
    connectRequest_.singleDevice = singleDevice;
    connectRequest_.slot = slot;
    FrmConnect dialog(context_, *tiles_, connectRequest_, dialogParent_);
    dialog.showProgramPassword = showProgramPassword;
    runModal(dialog);
}

std::optional<std::array<DeviceRecord, kDeviceSlots>> DeviceList::RunSearchDialog()
{
    // The search is given the localAddresses function itself, not a list taken now.
    FrmSearch dialog(context_, localAddresses, dialogParent_);
    runModal(dialog);
    // A cancelled search gives nullopt; otherwise the result is the whole table the search built.
    if (dialog.SearchCancelled()) {
        return std::nullopt;
    }
    return dialog.Found().Table();
}

} // namespace olvo
