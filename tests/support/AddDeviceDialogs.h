#pragma once
// A LAN device added and connected the way a user does it from the main
// window's tool bar: the add dialog (model, the address 127.0.0.1, OK), then
// the connect dialog's connect button.

#include "devicelist/DeviceList.h"
#include "devicelist/FrmAddDevice.h"
#include "devicelist/FrmConnect.h"
#include "shell/MDIFrmMain.h"

#include <QLineEdit>

namespace olvo::test {

inline void AddAndConnectLanDevice(DeviceList& list, MDIFrmMain& window, int model)
{
    list.runModal = [model](QDialog& d) {
        auto& add = static_cast<FrmAddDevice&>(d);
        add.DeviceListItemSelected(model);
        add.Option2Click(2);
        const QString ip[4] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i) {
            add.TextSeveralIP(i)->setText(ip[i]);
        }
        add.UCBtnClick(0);
        return d.result();
    };
    window.ImageAddClick();
    list.runModal = [](QDialog& d) {
        static_cast<FrmConnect&>(d).LabelButtonClick(0);
        return d.result();
    };
    window.ImageConnectClick();
}

} // namespace olvo::test
