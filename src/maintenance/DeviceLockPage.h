#pragma once
// The DEVICE LOCK page of the settings window, for a device with a usage
// lock. While the lock is not active it is the settings view: the
// administrator enables locking after a number of power cycles and/or hours
// of use and types the unlock password twice. While the lock is active it
// is the unlock view: the counters, and the unlock password (which the
// administrator types here; the editor's unlock dialog serves the user).

#include "maintenance/SettingsPage.h"
#include "maintenance/UsageLockRecord.h"

#include <array>

class QLineEdit;

namespace olvo {

class NumericLineEdit;
class SkinLabel;
class UCUpDown;

// The settings the page starts from: the record's bytes 1..5, a limit of 0
// read as 1.
LockSettings EditableLockSettings(const DeviceLockRecord& record);

class DeviceLockPage : public SettingsPage {
    Q_OBJECT
public:
    DeviceLockPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kDeviceLockPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId) const override { return false; }
    bool HasEdits() const override;
    void Tick() override;

    // Row 0 power cycles, row 1 hours of use.
    void RowClick(int row);
    void LimitEntered(int row);
    void SpinnerClick(int row, int value);

    bool UnlockView() const { return unlockView_; }
    const LockSettings& Edit() const { return edit_; }
    LitLabel* RowMark(int row) const { return marks_.at(static_cast<size_t>(row)); }
    NumericLineEdit* LimitBox(int row) const { return limits_.at(static_cast<size_t>(row)); }
    UCUpDown* Spinner(int row) const { return spinners_.at(static_cast<size_t>(row)); }
    QWidget* LimitFrame(int row) const { return limitFrames_.at(static_cast<size_t>(row)); }
    SkinLabel* DaysAndHours() const { return daysHours_; }
    QLineEdit* PasswordBox() const { return passwords_[0]; }
    QLineEdit* ConfirmBox() const { return passwords_[1]; }
    SkinLabel* PasswordCaption() const { return passwordCaption_; }
    // The unlock view's counters and their frames.
    SkinLabel* AvailableCycles() const { return status_[0]; }
    SkinLabel* TimeOfUse() const { return status_[1]; }
    QWidget* StatusFrame(int kind) const { return statusFrames_.at(static_cast<size_t>(kind)); }
    QWidget* SettingsFrame(int index) const { return settingsFrames_.at(static_cast<size_t>(index)); }

private:
    void ShowRow(int row);
    void ShowLimit(int row);
    void ShowStatus();
    int Limit(int row) const;
    void SetLimit(int row, int value);
    void ApplySettings();
    void ApplyUnlock();
    const DeviceLockRecord& Record() const;

    LockSettings edit_{};
    LockSettings loaded_{};
    bool unlockView_ = false;
    std::array<LitLabel*, 2> marks_{};
    std::array<NumericLineEdit*, 2> limits_{};
    std::array<UCUpDown*, 2> spinners_{};
    std::array<QWidget*, 2> limitFrames_{};
    std::array<QWidget*, 5> settingsFrames_{};  // the two rows' header and value, the confirmation
    std::array<QWidget*, 2> statusFrames_{};
    std::array<SkinLabel*, 2> status_{};
    std::array<QLineEdit*, 2> passwords_{};
    SkinLabel* passwordCaption_ = nullptr;
    SkinLabel* daysHours_ = nullptr;
};

} // namespace olvo
