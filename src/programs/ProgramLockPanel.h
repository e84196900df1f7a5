#pragma once
// The lock panel of the store dialog and of the program lock dialog: one
// check box per lock row, and below them the password panel of the
// machine's state (first password, current password to type, change
// password, new password). It shows a ProgramLocks machine and hands it the
// user's clicks and typing; every refusal is a message box.

#include "programs/ProgramLocks.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace olvo {

class SkinLabel;
class UCButton;

class ProgramLockPanel : public QWidget {
    Q_OBJECT
public:
    ProgramLockPanel(ProgramLocks& locks, QWidget* parent = nullptr);

    // The panel's own twips: the rows' pitch, the password panel below.
    static constexpr double kWidth = 5200;
    static constexpr double kRowPitch = 300;

    // Enter in a password box, and a box losing the focus (tests call them directly).
    void NewPasswordEntered();      // Text2
    void CurrentPasswordEntered();  // Text3
    void ChangedPasswordEntered();  // Text4
    void NewPasswordLeft();
    void ChangedPasswordLeft();
    void AdminBoxClicked(bool ticked);
    void RowClicked(int bit, bool ticked);
    void ChangePasswordClicked();
    // Shows the machine's state: rows, panel, boxes.
    void ShowState();

    std::array<QCheckBox*, kLockRows> Check1{};
    std::array<QWidget*, 4> Frame2{};
    QCheckBox* CheckPwdAdmin = nullptr;
    SkinLabel* Label4 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    UCButton* ButtonChange = nullptr;

signals:
    // The store dialog then gives the name box the focus.
    void PasswordTaken();
    // More rows are shown: the dialog lays itself out again.
    void HeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRows();
    void Refused(const PasswordCheck& check, QLineEdit* box);

    ProgramLocks& locks_;
    bool settingValues_ = false;
    int shownRows_ = 0;
};

// A masked box of at most `maxLength` characters that acts on Enter only.
QLineEdit* NewPasswordBox(QWidget* parent, int maxLength);
// Ticked orange, unticked grey.
void ColourCheck(QCheckBox* box);

} // namespace olvo
