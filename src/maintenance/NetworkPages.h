#pragma once
// The LAN page (the address the device uses now, a new static address or
// DHCP) and the RS-485 page (the bus id) of the settings window. Neither
// changes the setting of the link the device is connected through.

#include "maintenance/SettingsPage.h"

#include <array>
#include <cstdint>

class QLineEdit;

namespace olvo {

class SkinLabel;
class UCUpDown;

enum class LanBox { Ip = 0, Mask = 1, Gateway = 2 };

// The text a LAN box holds after the correction while typing: empty when it
// is no number, the nearest allowed value when out of range; boxes 0..3 of
// a row are the new address, 4..7 the current one (no range there).
QString CorrectLanBoxText(LanBox box, int index, const QString& text);

class LanPage : public SettingsPage {
    Q_OBJECT
public:
    LanPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kLanPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override;
    bool HasEdits() const override;

    // A mode button: 0 static address, 1 DHCP.
    void ModeClick(int mode);

    QLineEdit* Box(LanBox box, int index) const;
    LitLabel* ModeButton(int mode) const { return modeButtons_[static_cast<size_t>(mode)]; }
    QWidget* NewFrame() const { return newFrame_; }
    SkinLabel* Note() const { return note_; }
    int Mode() const { return mode_; }
    // Set by the change test: a box differs from the address or holds no number.
    bool AddressChanged() const { return addressChanged_; }

private:
    void Show();
    void Correct(LanBox box, int index);
    bool CheckAddress() const;

    uint8_t mode_ = 0;
    uint8_t loadedMode_ = 0;
    std::array<std::array<uint8_t, 4>, 3> newAddress_{};
    std::array<std::array<QLineEdit*, 8>, 3> boxes_{};
    std::array<LitLabel*, 2> modeButtons_{};
    QWidget* newFrame_ = nullptr;
    QWidget* currentFrame_ = nullptr;
    SkinLabel* note_ = nullptr;
    bool addressChanged_ = false;
};

class Rs485Page : public SettingsPage {
    Q_OBJECT
public:
    Rs485Page(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kRs485Page}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::BusId; }
    bool HasEdits() const override { return newId_ != loadedId_; }

    // The spinner's new value.
    void SpinnerClick(int value);

    UCUpDown* Spinner() const { return spinner_; }
    SkinLabel* CurrentId() const { return ids_[0]; }
    SkinLabel* NewId() const { return ids_[1]; }
    int ChosenId() const { return newId_; }

private:
    void ShowLabels();
    void Refuse(const char* reasonKey);

    int newId_ = 1;
    int loadedId_ = 1;
    UCUpDown* spinner_ = nullptr;
    std::array<SkinLabel*, 2> ids_{};
};

} // namespace olvo
