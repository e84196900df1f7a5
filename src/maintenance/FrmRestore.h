#pragma once
// The restore window: the user picks a backup file and what of it goes into
// the device (the whole device as a clone, or its system data, current
// program, stored programs and network data); the choice is checked against
// the administrator mode and the locks, confirmed, and the restore runs its
// operations in a fixed order. The editor and the tile follow the session.

#include "common/Hook.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/RestoreOperations.h"

#include <array>
#include <functional>
#include <optional>

class QProgressBar;

namespace olvo {

class ShapeBox;

struct BackupChoice {
    QString name{};  // shown in the window
    QString path{};
};

struct FrmRestoreSetup {
    DeviceSession* session = nullptr;             // required
    const EnteredPasswords* passwords = nullptr;  // required
    int slot = 0;
    FirDesigners designers{};
    // The open dialog of backup files for the device; nothing when cancelled
    // or refused (it has said why).
    std::function<std::optional<BackupChoice>(int slot)> openBackupFile = Unwired{"FrmRestoreSetup::openBackupFile"};
};

enum RestoreOption : int { kOptionClone, kOptionSystem, kOptionCurrent, kOptionPrograms, kOptionNetwork };
constexpr int kRestoreOptions = 5;

class FrmRestore : public MaintenanceDialog {
    Q_OBJECT
public:
    FrmRestore(const FrmRestoreSetup& setup, QWidget* parent = nullptr);

    // A YES (odd index) or NO (even index) label of option index / 2.
    void OptionClick(int index);
    void FileClick();
    void OkClick();
    // Cancel, or abort while a restore runs.
    void CancelClick();

    int Option(int option) const { return options_[static_cast<size_t>(option)]; }
    bool Restoring() const { return restoring_; }
    QString FileCaption() const;
    ShapeBox* OptionShape(int index) const { return shapes_[static_cast<size_t>(index)]; }
    SkinLabel* OptionLabel(int index) const { return labels_[static_cast<size_t>(index)]; }
    UCButton* OkButton() const { return buttons_[0]; }
    UCButton* CancelButton() const { return buttons_[1]; }
    QProgressBar* ProgressBar() const { return progress_; }
    const RestoreRun& Run() const { return run_; }
    // The close request: refused while a restore runs.
    void reject() override;

private:
    void ShowOptionSelection(int index);
    void SetShape(int index, bool selected);
    bool Allowed();
    void SetRestoring(bool restoring);
    bool KeepGoing();
    void RunWithoutClone();
    void RunClone();
    void ReportSkipped();

    FrmRestoreSetup setup_;
    RestoreRun run_;
    QString path_;
    std::array<int, kRestoreOptions> options_{1, 0, 0, 0, 0};
    std::array<SkinLabel*, 6> titles_{};
    std::array<SkinLabel*, 2 * kRestoreOptions> labels_{};
    std::array<ShapeBox*, 2 * kRestoreOptions> shapes_{};
    SkinLabel* fileName_ = nullptr;
    SkinLabel* fileButton_ = nullptr;
    std::array<UCButton*, 2> buttons_{};
    QProgressBar* progress_ = nullptr;
    bool restoring_ = false;
    bool abortRequest_ = false;
};

} // namespace olvo
