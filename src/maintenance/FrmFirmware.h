#pragma once
// The two firmware windows: the firmware update of the editor's LAN device
// and the boot-loader window of a device that announces itself in loader
// mode. The user chooses a ".sfu" file and loads it into that one device
// with the firmware loader; progress and the loader's messages show as they
// come. A failed load leaves the window open for another try (the device
// stays in its loader); a successful one closes it.

#include "common/Hook.h"
#include "maintenance/MaintenanceDialog.h"
#include "platform/FirmwareLoader.h"

#include <functional>
#include <memory>

class QProgressBar;

namespace olvo {

class DeviceSession;

enum class FirmwareWindowKind { Update, Bootloader };

struct FrmFirmwareSetup {
    FirmwareWindowKind kind = FirmwareWindowKind::Update;
    DeviceSession* session = nullptr;  // required for an update
    int slot = 0;                      // the device an update is for
    QString address{};  // the boot-loader's device: its IP address
    QString uniqueId{};  // and its unique id from the announcement
    std::function<std::unique_ptr<FirmwareLoader>()> makeLoader = Unwired{"FrmFirmwareSetup::makeLoader"};
    // The open dialog of firmware files; empty when cancelled.
    std::function<QString()> chooseFile = Unwired{"FrmFirmwareSetup::chooseFile"};
};

class FrmFirmware : public MaintenanceDialog {
    Q_OBJECT
public:
    FrmFirmware(const FrmFirmwareSetup& setup, QWidget* parent = nullptr);

    void LoadClick();      // ImageLoad: choose the file
    void SetDefaultClick();  // ImageSetDefault: load it into the device
    void FwLoadProgress(int errorCode, const QString& status, int progress);
    // The firmware went in (the boot-loader window's answer to its caller).
    bool Loaded() const { return loaded_; }

    QString ChosenFile() const { return path_; }
    SkinLabel* FileLabel() const { return labelNameFile_; }
    SkinLabel* StatusLabel() const { return label1_; }
    SkinLabel* PercentLabel() const { return loadingProgress_; }
    SkinLabel* VersionLabel() const { return labelVersionFw_; }
    SkinLabel* NameLabel() const { return labelNameDev_; }
    SkinLabel* UniqueIdLabel() const { return labelUniqueId_; }
    QProgressBar* ProgressBar() const { return progress_; }

private:
    QString StatusCaption() const;

    FrmFirmwareSetup setup_;
    std::unique_ptr<FirmwareLoader> loader_;
    QString address_;
    QString path_;
    bool loaded_ = false;
    SkinLabel* labelNameFile_ = nullptr;
    SkinLabel* labelVersionFw_ = nullptr;
    SkinLabel* labelNameDev_ = nullptr;
    SkinLabel* labelUniqueId_ = nullptr;
    SkinLabel* label1_ = nullptr;
    SkinLabel* loadingProgress_ = nullptr;
    SkinLabel* imageLoad_ = nullptr;
    SkinLabel* imageSetDefault_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace olvo
