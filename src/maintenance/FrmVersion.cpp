#include "maintenance/FrmVersion.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "session/DeviceSession.h"

#include <array>

namespace olvo {

namespace {

constexpr int kWidth = 5700;
constexpr int kHeight = 2280;
constexpr int kValueLeft = 2700;
const QColor kValue(250, 160, 28);

bool KnownModel(int code) { return (code >= 0 && code <= 4) || (code >= 32 && code <= 36); }

} // namespace

FrmVersion::FrmVersion(const FrmVersionSetup& setup, QWidget* parent) : MaintenanceDialog(parent, kWidth, kHeight)
{
    SetTitle(Text("StrAbout"));
    const char* titles[] = {"StrFIRMWAREVERSION", "StrSOFTWAREVERSION", "StrUNIQUEID"};
    std::array<SkinLabel*, 3> values{};
    for (int row = 0; row < 3; ++row) {
        const int top = 720 + 450 * row;
        Caption(300, top, kValueLeft - 420)->SetCaption(Text(titles[row]));
        values[static_cast<size_t>(row)] = Caption(kValueLeft, top, kWidth - kValueLeft - 300, 240, kValue);
    }
    firmware_ = values[0];
    software_ = values[1];
    uniqueId_ = values[2];

    DeviceSession& session = *setup.session;
    const int slot = setup.slot;
    if (!KnownModel(session.Device(slot).ModelCode)) {
        return;
    }
    software_->SetCaption(setup.softwareVersion);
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
