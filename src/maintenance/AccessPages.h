#pragma once
// The USER page (the user-mode function locks, which only the administrator
// changes, and the user password) and the ADMIN page (the administrator
// password, which only the logged-in administrator changes) of the
// settings window. Password boxes never show what is typed.

#include "maintenance/AccessRules.h"
#include "maintenance/SettingsPage.h"

#include <array>
#include <cstdint>

class QLineEdit;

namespace olvo {

class SkinLabel;

// The two boxes of a password change and their Apply: the checks, the
// messages and the write of the six password bytes.
class PasswordSection : public QObject {
    Q_OBJECT
public:
    PasswordSection(const SettingsPageContext& context, SettingsFieldId field, bool needsAdmin, QWidget* parent,
                    int top);

    QLineEdit* CurrentBox() const { return current_; }
    QLineEdit* NewBox() const { return proposed_; }
    bool Changed() const;
    void Apply();
    // Empties both boxes (InitUserPwd, InitAdminPwd).
    void Clear();
    void SetCaptions(const char* sectionKey, const char* currentKey, const char* newKey);

private:
    SettingsPageContext context_;
    SettingsFieldId field_;
    bool needsAdmin_;
    SkinLabel* captions_[3] = {};
    QLineEdit* current_ = nullptr;
    QLineEdit* proposed_ = nullptr;
};

class UserPage : public SettingsPage {
    Q_OBJECT
public:
    UserPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kUserLocksPair, kUserPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override
    {
        return field == SettingsFieldId::UserLockMask || field == SettingsFieldId::UserPassword;
    }
    bool HasEdits() const override { return mask_ != loadedMask_ || password_->Changed(); }

    // A lock row's toggle (bit 0..15; 14 has none).
    void LockClick(int bit);
    LitLabel* LockToggle(int bit) const { return toggles_.at(static_cast<size_t>(bit)); }
    uint16_t Mask() const { return mask_; }
    PasswordSection& Password() { return *password_; }

private:
    void ShowLockRow(int bit);
    uint16_t StoredMask() const;

    uint16_t mask_ = 0;
    uint16_t loadedMask_ = 0;
    std::array<LitLabel*, 16> toggles_{};
    PasswordSection* password_ = nullptr;
};

class AdminPage : public SettingsPage {
    Q_OBJECT
public:
    AdminPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kAdminPage}; }
    void Load() override { password_->Clear(); }
    bool Changed(int) override { return password_->Changed(); }
    void Apply(int) override { password_->Apply(); }
    bool Cancel(int) override
    {
        password_->Clear();
        return false;
    }
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::AdminPassword; }
    bool HasEdits() const override { return password_->Changed(); }

    PasswordSection& Password() { return *password_; }

private:
    PasswordSection* password_ = nullptr;
};

} // namespace olvo
