#pragma once
// The store and recall window of the device's programs. It lists P1..P32
// with their names and opens on the device's current program. Store mode
// takes a name and stores the current program into the chosen slot; an
// administrator also sets the slot's protection and the program's locks and
// password (ProgramLockPanel). Recall mode makes the chosen slot the current
// program. The program number can also be chosen in the main window's
// program pop-up.

#include "programs/ProgramLocks.h"
#include "programs/ProgramSlots.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;

namespace olvo {

class DeviceSession;
class ProgramLockPanel;
class SkinLabel;
class UCButton;
struct MenuTargets;

constexpr int kStoreMode = 1;
constexpr int kRecallMode = 0;

struct FrmStoreSetup {
    DeviceSession* session = nullptr;      // required
    ProgramSlots* programs = nullptr;      // required: the store and the recall
    PasswordAttempts* attempts = nullptr;  // the device's wrong program passwords so far
    // The main window's program pop-up (three submenus of 10, 10 and 12
    // items) and where its choice is routed; none: the selector only shows.
    QMenu* presetMenu = nullptr;
    std::array<QList<QAction*>, 3> presetItems{};
    MenuTargets* targets = nullptr;
};

class FrmStore : public QDialog {
    Q_OBJECT
public:
    FrmStore(const FrmStoreSetup& setup, int slot, int mode, QWidget* parent = nullptr);
    ~FrmStore() override;

    // The program pop-up's choice (slot index 0..31).
    void PresetMenuItemSelected(int index);
    // The buttons: 0 STORE or RECALL, 1 CANCEL, 2 CHANGE PASSWORD.
    void ApplyStoreChoice(int index);
    void ListClicked(int row);
    void ListDoubleClicked(int row);
    // The number selector: fills the pop-up and opens it under the selector.
    void NumberSelectorClicked();

    int Selection() const;
    // The lock rules of an administrator's store; nullptr otherwise.
    ProgramLocks* Locks() const { return locks_.get(); }
    // What the store or recall came to; nothing while none ran.
    std::optional<ProgramTransfer> Transferred() const { return transferred_; }

    QListWidget* List1 = nullptr;
    SkinLabel* Label3 = nullptr;
    std::array<SkinLabel*, 3> Label2{};
    QWidget* FrameCombo1 = nullptr;
    SkinLabel* LabelComboFix = nullptr;
    QLineEdit* Text1 = nullptr;
    SkinLabel* LabelLock = nullptr;
    QCheckBox* CheckLockProgram = nullptr;
    SkinLabel* Label1 = nullptr;
    ProgramLockPanel* Frame1 = nullptr;
    std::array<UCButton*, 2> LabelButton{};

private:
    void FillList();
    void ShowSlotLockState(int program);
    void SelectEntry(int program);
    void Layout();
    void Store();
    void Recall();
    bool Admin() const;
    void Told(ProgramTransfer result, const char* title);

    DeviceSession& session_;
    ProgramSlots& programs_;
    FrmStoreSetup setup_;
    int slot_;
    int mode_;
    bool suppress_ = false;
    std::unique_ptr<ProgramLocks> locks_;
    std::optional<ProgramTransfer> transferred_;
    std::function<void(int)> previousTarget_;
};

} // namespace olvo
