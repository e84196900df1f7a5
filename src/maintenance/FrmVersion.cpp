/*
 * An about box that fills three value rows once, at construction, from the session's state for the
 * given slot. A model code outside the known ranges leaves all three values empty, the program
 * version included.
 */
#include "maintenance/FrmVersion.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "session/DeviceSession.h"


namespace olvo {

namespace {

constexpr int kWidth = 5700;
constexpr int kHeight = 2280;
constexpr int kValueLeft = 2700;

// Known codes are 0 to 4 and 32 to 36.
bool KnownModel(int code) { return (code >= 0 && code <= 4) || (code >= 32 && code <= 36); }

} // namespace

FrmVersion::FrmVersion(const FrmVersionSetup& setup, QWidget* parent) : MaintenanceDialog(parent, kWidth, kHeight)
{
    SetTitle(Text("StrAbout"));
    const std::vector<SkinLabel*> values =
        ValueRows({"StrFIRMWAREVERSION", "StrSOFTWAREVERSION", "StrUNIQUEID"}, 720, 450, kValueLeft);
    firmware_ = values[0];
    software_ = values[1];
    uniqueId_ = values[2];

    DeviceSession& session = *setup.session;
    const int slot = setup.slot;
    if (!KnownModel(session.Device(slot).ModelCode)) {
        return;
    }
    software_->SetCaption(setup.softwareVersion);
    // The stored version is forgotten before it is read, so a device off line shows the forgotten
    // text rather than a stale one. at() throws for a slot outside the stored list.
    if (!session.Device(slot).Active) {
        session.ForgetFirmwareVersion(slot);
    }
    firmware_->SetCaption(QString::fromStdString(session.Links().FirmwareVersionText.at(static_cast<size_t>(slot))));
    uniqueId_->SetCaption(QString::fromStdString(session.Device(slot).UniqueId));
}

QString FrmVersion::FirmwareVersion() const { return firmware_->Caption(); }

QString FrmVersion::SoftwareVersion() const { return software_->Caption(); }

QString FrmVersion::UniqueId() const { return uniqueId_->Caption(); }

} // namespace olvo
