#pragma once
// The dialog in which the user enters a device by hand: its type, how it is
// connected (USB, RS-485 with a bus id, LAN with an address) and then adds it
// to a free slot with a factory image. Nothing is sent to the device.

#include "devicelist/AddDeviceRules.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;

namespace olvo {

class ProcessorContext;
class SkinLabel;
class UCButton;
class UCCombo;
struct MenuTargets;

// What survives from one opening of the dialog to the next.
struct AddDeviceChoice {
    int selectedModel = 0;
    int selectedLinkType = 0;
};

class FrmAddDevice : public QDialog {
    Q_OBJECT
public:
    // `genericMenu` is the main window's shared pop-up menu and `targets`
    // its click routing (both may be null: the dialog then keeps a menu of
    // its own).
    FrmAddDevice(ProcessorContext& context, AddDeviceChoice& choice, int slot, QMenu* genericMenu = nullptr,
                 MenuTargets* targets = nullptr, QWidget* parent = nullptr);
    ~FrmAddDevice() override;

    bool DeviceAdded() const { return added_; }
    int ChosenId() const { return chosenId_; }

    // The shared menu's choices.
    void DeviceListItemSelected(int index);
    void DeviceListItemID(int index);
    // The user's actions.
    void Option2Click(int index);
    void UCComboDevClick();
    void UCComboIDClick();
    void UCBtnClick(int index);

    UCCombo* ComboDev() const { return comboDev_; }
    UCCombo* ComboId() const { return comboId_; }
    QRadioButton* Option2(int i) const { return option2_.at(static_cast<size_t>(i)); }
    QLineEdit* TextSeveralIP(int i) const { return ip_.at(static_cast<size_t>(i)); }
    QWidget* Frame1() const { return frame1_; }
    UCButton* Button(int i) const { return buttons_.at(static_cast<size_t>(i)); }
    QMenu* ListMenu() const { return menu_; }

private:
    void ShowConnectionMode(int mode);
    // A dot typed or an address pasted into box `box`: its numbers go to
    // the boxes from there on (a whole address to all four), and the caret
    // to the box that takes the next number.
    void IpBoxEdited(int box);
    void PopUnder(QWidget* control);

    ProcessorContext& context_;
    AddDeviceChoice& choice_;
    int slot_;
    QMenu* menu_;
    MenuTargets* targets_;
    bool ownMenu_ = false;
    bool added_ = false;
    int chosenId_ = 0;
    UCCombo* comboDev_ = nullptr;
    UCCombo* comboId_ = nullptr;
    std::array<QRadioButton*, 3> option2_{};
    QWidget* frame1_ = nullptr;
    std::array<QLineEdit*, 4> ip_{};
    std::array<SkinLabel*, 2> captions_{};
    std::array<UCButton*, 2> buttons_{};
};

} // namespace olvo
