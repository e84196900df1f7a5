#pragma once
// The about box: the firmware version of the editor's device as read at its
// last connection ("?" for a device off line, which it keeps until the next
// connection), the program's own version and the device's unique id. It
// talks to no device.

#include "maintenance/MaintenanceDialog.h"

namespace olvo {

class DeviceSession;

struct FrmVersionSetup {
    DeviceSession* session = nullptr;  // required
    QString softwareVersion{};
    int slot = 0;
};

class FrmVersion : public MaintenanceDialog {
    Q_OBJECT
public:
    FrmVersion(const FrmVersionSetup& setup, QWidget* parent = nullptr);

    QString FirmwareVersion() const;
    QString SoftwareVersion() const;
    QString UniqueId() const;

private:
    SkinLabel* firmware_ = nullptr;  // Label3
    SkinLabel* software_ = nullptr;  // Label2
    SkinLabel* uniqueId_ = nullptr;  // Label4 0
};

} // namespace olvo
