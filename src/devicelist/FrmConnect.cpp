/*
 * Builds the connect dialog with a two-way direction choice and OK/Cancel buttons. On OK it runs
 * the device connector for the requested slot, or for every present slot that is not yet active.
 * The ConnectRequest is shared with the caller: singleDevice picks the mode, and in the
 * all-devices mode slot is overwritten with each slot that connects, so the last success remains.
 * After each success AfterConnect opens or refreshes the slot's tile and may offer the program
 * password window through showProgramPassword. Polling stays held for the whole transfer.
 */
#include "devicelist/FrmConnect.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "device/BitPacking.h"
#include "device/CommonHelpers.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"

#include <QRadioButton>

namespace olvo {

namespace {


// Grey for the option not chosen; the chosen one takes kChosenOption from the shared look.
const QColor kNotChosen = QColor(0x80, 0x80, 0x80);


} // namespace

FrmConnect::FrmConnect(ProcessorContext& context, DeviceTiles& tiles, ConnectRequest& request, QWidget* parent)
    : QDialog(parent), context_(context), tiles_(tiles), request_(request), connector_(context)
{
    setObjectName(QStringLiteral("FrmConnect"));
    setModal(true);
    ApplyDialogLook(this, 5400, 1900);
    const char* optionKeys[2] = {"StrLoadcurrentsettingstoDevice", "StrReadcurrentsettingsfromDevice"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(Text(optionKeys[i]), this);
        option->setObjectName(QStringLiteral("OptionModeConnect"));
        PlaceTwips(option, 300, 240 + 420 * i, 4800, 330);
        connect(option, &QRadioButton::clicked, this, [this, i] { OptionModeConnectClick(i); });
        options_[static_cast<size_t>(i)] = option;
    }
    // Reading from the device is the default. The click handler is called directly to colour the
    // options, because setChecked does not emit clicked.
    options_[1]->setChecked(true);
    OptionModeConnectClick(1);
    const char* buttonKeys[2] = {"StrOK", "StrCANCEL"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new UCButton(this);
        button->setObjectName(QStringLiteral("LabelButton"));
        PlaceTwips(button, 2280 + 1500 * i, 1290, 1355, 375);
        button->Initialize(Text(buttonKeys[i]), 8, QString(), 0, skin::kBackground, skin::kText, true, 375, 1355);
        connect(button, &UCButton::Click, this, [this, i] { LabelButtonClick(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    // In all-devices mode the title is generic. Otherwise it names the requested slot's link type,
    // adding the two-digit bus id for RS-485 or the address for LAN.
    if (!request_.singleDevice) {
        setWindowTitle(Text("StrConnectAllDeviceintheList"));
    } else {
        const DeviceRecord& device = context_.session.Device(request_.slot);
        switch (device.Link) {
        case LinkType::Usb: setWindowTitle(Text("StrUSBConnectDevice")); break;
        case LinkType::Rs485:
            setWindowTitle(Text("StrRS485ConnectDeviceID") + QString::fromStdString(FormatTwoDigits(device.Rs485Id)));
            break;
        case LinkType::Lan:
            setWindowTitle(Text("StrTCPIPConnectDevice") + QStringLiteral(" ") + QString::fromStdString(device.IpAddress));
            break;
        }
    }
}

void FrmConnect::OptionModeConnectClick(int index)
{
    // Only the option at index gets the chosen colour; an index outside 0..1 greys both.
    for (int i = 0; i < 2; ++i) {
        SetForeColour(options_[static_cast<size_t>(i)], i == index ? kChosenOption : kNotChosen);
    }
}

ConnectDirection FrmConnect::Direction() const
{
    // Taken from the checked state, not from the colour; the first option means writing the image
    // into the device.
    return options_[1]->isChecked() ? ConnectDirection::ReadDevice : ConnectDirection::WriteImage;
}

void FrmConnect::AfterConnect(int slot)
{
    // Only a slot with no tile yet gets one opened and is marked connected here; an existing tile
    // just has its lock frame refreshed.
    if (!tiles_.Tile(slot)) {
        tiles_.OpenDeviceTile(slot);
        context_.session.SetConnected(slot, true);
    }
    if (FrmDevice* tile = tiles_.Tile(slot)) {
        tile->RefreshDevLockWin(slot);
    }
    tiles_.RefreshTileConnectState(slot);
    tiles_.RefreshTileName(slot);
    if (!context_.session.Device(slot).EditorOpen) {
        return;
    }
    // The lock mask takes two consecutive bytes of the parameter record, starting at its record
    // offset; any set bit in either counts as locked.
    const uint8_t lockHigh = context_.session.Parameters(slot)[param::ProgramLockMask.record];
    const uint8_t lockLow = context_.session.Parameters(slot)[param::ProgramLockMask.record + 1];
    // The prompt appears only when the admin flag is 1, the admin access check returns 0 and the
    // program is locked. Answering No leaves the editor as it is.
    if (context_.session.Work(slot).AdminFlag == 1 &&
        HasAdminAccess(context_.session.Images(), context_.passwords, slot) == 0 && (lockHigh | lockLow) != 0) {
        const int answer = ShowMessage(Text("StrPleaseinserttheprogrampassword") + QStringLiteral("\r\n") +
                                           Text("Strdoyouwanttocontinue"),
                                       Text("StrProgramLockedLc"), MessageIcon::None, MessageButtons::YesNo);
        if (answer == kMessageYes) {
            showProgramPassword(slot);
        }
    }
    // The editor rebuilds itself from the session's image-replaced signal.
}

void FrmConnect::LabelButtonClick(int index)
{
    // Index 1 cancels without touching any device; any index other than 0 and 1 does nothing.
    if (index == 1) {
        reject();
        return;
    }
    if (index != 0) {
        return;
    }
    // Polling stays held while every transfer runs. The guard is released by hand before accept.
    BusyGuard hold = context_.session.Busy(BusyFlag::PollHold);
    const ConnectDirection direction = Direction();
    const QString title = Text("StrCantConnect");
    if (!request_.singleDevice) {
        bool anyConnected = false;
        bool transferFailed = false;
        // Slots run from 1 to kMaxDevices; absent slots and slots already active are skipped.
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            const DeviceRecord& device = context_.session.Device(slot);
            if (!device.Present || device.Active) {
                continue;
            }
            if (connector_.SendConnectDevice(slot, direction)) {
                anyConnected = true;
                request_.slot = slot;
                AfterConnect(slot);
            } else {
                // A single transfer failure is remembered, so the communication message appears
                // once after the loop rather than per slot.
                transferFailed = transferFailed || connector_.Result() == ConnectCode::TransferFailed;
                context_.session.SetConnected(slot, false);
                tiles_.RefreshTileConnectState(slot);
            }
        }
        // If nothing connected, only "not found" shows, even if transfers failed. The
        // communication message appears only alongside at least one success.
        if (!anyConnected) {
            ShowMessage(Text("StrDevicenotfound"), title, MessageIcon::Exclamation);
        } else if (transferFailed) {
            ShowMessage(Text("StrCommunicationproblem"), title, MessageIcon::Exclamation);
        }
    } else if (connector_.SendConnectDevice(request_.slot, direction)) {
        AfterConnect(request_.slot);
    } else {
        context_.session.SetConnected(request_.slot, false);
        tiles_.RefreshTileConnectState(request_.slot);
        // The text depends on the connector's result code; an empty key means that result shows no
        // message.
        const QString key = ConnectMessageKey(connector_.Result());
        if (!key.isEmpty()) {
            ShowMessage(GetLanguageText(key), title, MessageIcon::Exclamation);
        }
    }
    // The dialog is accepted after OK even when nothing connected.
    hold.Release();
    accept();
}

} // namespace olvo
