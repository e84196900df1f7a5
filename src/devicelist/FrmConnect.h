#pragma once
// The connect dialog: takes up the link with one device, or with every
// present device not yet connected, and then writes the program's image into
// it or reads it into the image. A transfer that did not go through says so.

#include "common/Hook.h"
#include "devicelist/ConnectSequence.h"

#include <QDialog>

#include <array>
#include <functional>

class QRadioButton;

namespace olvo {

class DeviceTiles;
class ProcessorContext;
class UCButton;

struct ConnectRequest {
    bool singleDevice = false;  // ConnectSingleDevice
    int slot = 0;               // ConnectDeviceSlot
};

class FrmConnect : public QDialog {
    Q_OBJECT
public:
    FrmConnect(ProcessorContext& context, DeviceTiles& tiles, ConnectRequest& request, QWidget* parent = nullptr);

    // LabelButton_Click: 0 OK, 1 Cancel.
    void LabelButtonClick(int index);
    void OptionModeConnectClick(int index);

    ConnectDirection Direction() const;
    ConnectCode Result() const { return connector_.Result(); }
    DeviceConnector& Connector() { return connector_; }
    QRadioButton* OptionModeConnect(int i) const { return options_.at(static_cast<size_t>(i)); }
    UCButton* Button(int i) const { return buttons_.at(static_cast<size_t>(i)); }

    // The editor's program password window (the programs' subsystem).
    std::function<void(int slot)> showProgramPassword = Unwired{"FrmConnect::showProgramPassword"};

private:
    void AfterConnect(int slot);

    ProcessorContext& context_;
    DeviceTiles& tiles_;
    ConnectRequest& request_;
    DeviceConnector connector_;
    std::array<QRadioButton*, 2> options_{};
    std::array<UCButton*, 2> buttons_{};
};

} // namespace olvo
