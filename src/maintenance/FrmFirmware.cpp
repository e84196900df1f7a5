/*
 * Loads a chosen firmware file into one device through a FirmwareLoader made by the setup. The
 * target is either a session device (Update) or an address taken from a loader announcement
 * (Bootloader). LoadClick only picks and checks the file; SetDefaultClick frees the session's hold
 * on the device when needed and runs the load. The loader reports through FwLoadProgress, which
 * updates the status, bar and percent, or shows a failure message and resets them. A non-zero Load
 * result keeps the window open; zero sets Loaded and accepts.
 */
#include "maintenance/FrmFirmware.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupWidgets.h"
#include "session/DeviceSession.h"
#include "shell/SessionService.h"

#include <QFileInfo>
#include <QProgressBar>


namespace olvo {

namespace {

constexpr int kWidth = 6300;
constexpr int kHeight = 3360;
constexpr int kValueLeft = 2400;
const QString kNoFile = QStringLiteral("Search .sfu file");

// The message of each failure code of the loader.
const char* FailureKey(int code)
{
    // A code without a case gives nullptr, and FwLoadProgress then ignores the report.
    switch (code) {
    case kFwWrongFile: return "StrWrongfirmwarefile";
    case kFwFlashProtected: return "StrDeviceFLASHisprotected";
    case kFwEraseFailed: return "StrDeviceFLASHerasfailed";
    case kFwWriteFailed: return "StrDeviceFLASHwritefailed";
    case kFwCantConnect: return "StrCantconnecthost";
    case kFwTimeout: return "StrCommandtimeoutexpiredPleasetryagain";
    case kFwChecksumError: return "StrCommandchecksumerrorPleasetryagain";
    case kFwNotAvailable: return "StrFirmwareupdatenotavailable";
    default: return nullptr;
    }
}

} // namespace

FrmFirmware::FrmFirmware(const FrmFirmwareSetup& setup, QWidget* parent)
    : MaintenanceDialog(parent, kWidth, kHeight), setup_(setup)
{
    // The handler is set before any load so that every report made during Load reaches this
    // window.
    loader_ = setup_.makeLoader();
    loader_->SetProgressHandler(
        [this](int errorCode, const QString& status, int progress) { FwLoadProgress(errorCode, status, progress); });
    const bool update = setup_.kind == FirmwareWindowKind::Update;
    SetTitle(Text(update ? "StrFirmwareUpdate" : "StrBootloader"));

    const std::vector<SkinLabel*> values = ValueRows({"StrNAME", "StrFIRMWAREVERSION", "StrUNIQUEID"}, 660, 330, kValueLeft);
    labelNameDev_ = values[0];
    labelVersionFw_ = values[1];
    labelUniqueId_ = values[2];

    imageLoad_ = PictureButton(Glyph::Open, 300, 1740);
    imageLoad_->setToolTip(Text("StrLoadnewfirmware"));
    auto* fileBox = new ShapeBox(this);
    fileBox->SetFill(QColor(36, 36, 40));
    fileBox->SetBorder(QColor(90, 90, 96));
    PlaceTwips(fileBox, 900, 1785, kWidth - 1800, 360);
    labelNameFile_ = Caption(990, 1785, kWidth - 1980, 360, Qt::white);
    imageSetDefault_ = PictureButton(Glyph::Load, kWidth - 750, 1740);
    imageSetDefault_->setToolTip(Text("StrFirmwareUpdate"));
    connect(imageLoad_, &SkinLabel::Clicked, this, &FrmFirmware::LoadClick);
    connect(imageSetDefault_, &SkinLabel::Clicked, this, &FrmFirmware::SetDefaultClick);

    label1_ = Caption(300, 2400, kWidth - 600);
    progress_ = Progress(300, 2820, kWidth - 1500);
    progress_->setRange(0, 100);
    loadingProgress_ = Caption(kWidth - 1080, 2760, 780, 300, Qt::white, Qt::AlignRight | Qt::AlignVCenter);

    // An update reads the name, IP address, firmware version text and unique id of the session's
    // device at slot. The boot-loader window has only the announced address and id, so its version
    // shows "?".
    if (update) {
        const DeviceRecord& device = setup_.session->Device(setup_.slot);
        address_ = QString::fromStdString(device.IpAddress);
        labelVersionFw_->SetCaption(
            QString::fromStdString(setup_.session->Links().FirmwareVersionText.at(static_cast<size_t>(setup_.slot))));
        labelNameDev_->SetCaption(QString::fromStdString(device.Name) + QStringLiteral(" - ") + address_);
        labelUniqueId_->SetCaption(QString::fromStdString(device.UniqueId));
    } else {
        address_ = setup_.address;
        labelVersionFw_->SetCaption(QStringLiteral("?"));
        labelNameDev_->SetCaption(address_);
        labelUniqueId_->SetCaption(setup_.uniqueId);
    }
    labelNameFile_->SetCaption(kNoFile);
    loadingProgress_->SetCaption(QStringLiteral(" "));
    label1_->SetCaption(StatusCaption());
    progress_->setValue(0);
}

QString FrmFirmware::StatusCaption() const
{
    // The update window uses the fixed text "Status:", while the boot-loader window uses the
    // translated key.
    return setup_.kind == FirmwareWindowKind::Update ? QStringLiteral("Status:") : Text("StrStatus") + QStringLiteral(":");
}

void FrmFirmware::LoadClick()
{
    const QString path = setup_.chooseFile();
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    const QString title = info.fileName();
    // The name check leaves out the last four characters: for "fw_2.sfu" it checks "fw_2". A bad
    // name or an empty file keeps the earlier choice and its caption.
    if (!CheckFileNameChars(title.left(title.size() - 4))) {
        ShowMessage(Text("StrPleaseinputavalidname"), Text("StrFirmwareUpdate"), MessageIcon::Exclamation);
        return;
    }
    // An empty file is no firmware; it stays where it is.
    if (info.size() == 0) {
        ShowMessage(Text("StrWrongfirmwarefile"), Text("StrFirmwareUpdate"), MessageIcon::Exclamation);
        return;
    }
    path_ = path;
    labelNameFile_->SetCaption(title);
}

void FrmFirmware::SetDefaultClick()
{
    if (path_.isEmpty()) {
        ShowMessage(Text("StrPleaseinsertasfufile"), Text("StrFirmwareUpdate"), MessageIcon::Exclamation);
        return;
    }
    // For an active device in an update, the handshake command is sent, the device is marked
    // disconnected and its link is released, all before Load runs. A boot-loader device is not a
    // session device, so this step is skipped.
    if (setup_.kind == FirmwareWindowKind::Update && setup_.session->Device(setup_.slot).Active) {
        // The program lets go of the device: the loader takes its link.
        DeviceSession& session = *setup_.session;
        session.SendCommand(setup_.slot, kCmdLinkHandshake, {});
        session.SetConnected(setup_.slot, false);
        session.ReleaseLink(setup_.slot);
    }
    // A failed load leaves path_ and the window as they are for another try; its message arrives
    // through FwLoadProgress.
    if (loader_->Load(path_, address_) != 0) {
        return;
    }
    label1_->SetCaption(StatusCaption());
    progress_->setValue(0);
    loadingProgress_->SetCaption(QStringLiteral(" "));
    ShowMessage(Text("StrFirmwaresuccessfullyloaded"), Text("StrFirmwareUpdate"), MessageIcon::Exclamation);
    loaded_ = true;
    accept();
}

void FrmFirmware::FwLoadProgress(int errorCode, const QString& status, int progress)
{
    if (errorCode == kFwProgress) {
        label1_->SetCaption(Text("StrStatus") + QStringLiteral(": ") + status);
        label1_->repaint();
        // The bar and percent are redrawn only when the value changed, and repaint draws at once
        // rather than on a later event-loop turn.
        if (progress_->value() != progress) {
            progress_->setValue(progress);
            progress_->repaint();
            loadingProgress_->SetCaption(QString::number(progress) + QStringLiteral("%"));
            loadingProgress_->repaint();
        }
        return;
    }
    const char* key = FailureKey(errorCode);
    if (key == nullptr) {
        return;
    }
    QString text = Text(key);
    // Only the connect failure names the device, with its address appended to the message.
    if (errorCode == kFwCantConnect) {
        text += address_;
    }
    ShowMessage(text, Text("StrFirmwareUpdate"), MessageIcon::Exclamation);
    label1_->SetCaption(Text("StrStatus") + QStringLiteral(":"));
    progress_->setValue(0);
    loadingProgress_->SetCaption(QStringLiteral(" "));
}

} // namespace olvo
