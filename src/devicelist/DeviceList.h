#pragma once
// The device list as the main program joins it: the tiles, the add-device,
// connect and search dialogs behind the main window's tool buttons and the
// tiles' actions, the announcement handling's view of them, and what the
// meter-and-poll tick draws on tiles and meters.

#include "common/Hook.h"
#include "platform/LanLink.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmAddDevice.h"
#include "devicelist/FrmConnect.h"
#include "shell/DeviceAnnounce.h"
#include "shell/ShellParts.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QMdiArea;
class QMenu;

namespace olvo {

class ProcessorContext;
struct MenuTargets;
class ChannelHandlers;
class ShellEditor;

class DeviceList : public QObject, public ShellDeviceList {
    Q_OBJECT
public:
    // The menu and its routing are the main window's shared pop-up menu
    // (either may be null); dialogs open over `dialogParent`.
    DeviceList(ProcessorContext& context, ShellEditor& editor, ChannelHandlers& channels, QMdiArea* area,
               std::function<QMenu*()> genericMenu, MenuTargets* targets, QWidget* dialogParent);
    ~DeviceList() override;

    // What the announcement handling does to tiles and the connect dialog.
    AnnounceActions Actions();

    DeviceTiles& Tiles() { return *tiles_; }
    AddDeviceChoice& Choice() { return choice_; }

    // The shell's tiles and device dialogs.
    void OpenDeviceTile(int slot) override;
    void CloseDeviceTile(int slot) override;
    void AssignTileCell(int slot) override;
    bool ShowAddDeviceDialog(int slot) override;
    void ShowConnectDialog() override { ShowConnectDialog(false, 0); }
    void ShowConnectDialog(bool singleDevice, int slot);
    std::optional<std::array<DeviceRecord, kDeviceSlots>> RunSearchDialog() override;

    // Shows a modal dialog and returns its result (the program's wiring runs
    // it modally); a test drives the real dialog without a nested event loop.
    std::function<int(QDialog& dialog)> runModal = Unwired{"DeviceList::runModal"};
    // The PC's own addresses (the wiring gives the machine's; the LAN tests
    // of the tile and the search give theirs).
    std::function<QStringList()> localAddresses = Unwired{"DeviceList::localAddresses"};
    // The program password window, which the connect dialog offers an
    // administrator whose program's locks keep them out.
    std::function<void(int slot)> showProgramPassword = Unwired{"DeviceList::showProgramPassword"};

private:
    ProcessorContext& context_;
    std::function<QMenu*()> genericMenu_;
    MenuTargets* targets_;
    QWidget* dialogParent_;
    std::unique_ptr<DeviceTiles> tiles_;
    AddDeviceChoice choice_;
    ConnectRequest connectRequest_;
};

} // namespace olvo
