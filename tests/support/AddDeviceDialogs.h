#pragma once
// A LAN device added and connected the way a user does it from the main
// window's tool bar: the add dialog (model, the address 127.0.0.1, OK), then
// the connect dialog's connect button. The dialogs are the program's own,
// shown modally as the program shows them; the user watching the screen
// works them (one for the two dialogs when none watches).

#include "devicelist/DeviceList.h"
#include "devicelist/FrmAddDevice.h"
#include "devicelist/FrmConnect.h"
#include "shell/MDIFrmMain.h"
#include "support/ScriptedUser.h"
#include "support/UserClicks.h"

#include <QLineEdit>

#include <string>
#include <vector>

namespace olvo::test {

// What went against the script when no user watched (the watching user
// keeps its own faults).
inline std::vector<std::string> AddAndConnectLanDevice(DeviceList&, MDIFrmMain& window, int model)
{
    ScriptedUser own;
    ScriptedUser* watching = ScriptedUser::Watching();
    ScriptedUser& hand = watching != nullptr ? *watching : own;
    hand.OnDialog<FrmAddDevice>([model](FrmAddDevice& add) {
        add.DeviceListItemSelected(model);
        add.Option2Click(2);
        const QString ip[4] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i) {
            add.TextSeveralIP(i)->setText(ip[i]);
        }
        Click(add.Button(0));
    });
    hand.OnDialog<FrmConnect>([](FrmConnect& connect) { Click(connect.Button(0)); });
    if (watching == nullptr) {
        own.Start();
    }
    window.ImageAddClick();
    window.ImageConnectClick();
    own.Stop();
    return own.Faults();
}

} // namespace olvo::test
