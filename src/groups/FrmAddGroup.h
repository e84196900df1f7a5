#pragma once
// The add-group dialog: a new group (mode 0) or the settings of an existing
// one (mode 1). One row per device of the project with a check box per
// input; inputs grouped on their device or held by another group cannot be
// chosen. OK fills the group's record and sends the group to its members.

#include "groups/GroupOperations.h"

#include <QDialog>

#include <array>

class QLineEdit;

namespace olvo {

class DeviceSession;
class ShapeBox;
class SkinLabel;
class UCButton;
class UCvScroll;

enum class GroupDialogMode { NewGroup = 0, EditGroup = 1 };

class FrmAddGroup : public QDialog {
    Q_OBJECT
public:
    // `group`: the group edited in mode 1; ignored in mode 0.
    FrmAddGroup(GroupOperations& ops, const DeviceSession& session, GroupDialogMode mode, int group,
                QWidget* parent = nullptr);
    ~FrmAddGroup() override;

    // The group the dialog filled (mode 0: the new group's slot); -1 until OK.
    int FilledGroup() const { return filled_; }

    // The user's actions, as the controls raise them.
    void CheckClick(int member);
    void ScrollTo(int value);
    void OkClick();
    // The close request of the close image, CANCEL and the window system:
    // editing a group asks first.
    void reject() override;

    ChannelCheck State(int member) const { return states_[static_cast<size_t>(member)]; }
    bool CheckShown(int member) const;
    bool CheckEnabled(int member) const;
    // The picture index the check shows (0..5).
    int CheckPicture(int member) const;
    bool RowShown(int slot) const;
    QLineEdit* NameBox() const { return textNameGroup_; }
    UCvScroll* ScrollBar() const { return scroll_; }
    QWidget* RowArea() const { return frameMobile_; }
    QWidget* Viewport() const { return frameFix_; }
    UCButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    SkinLabel* TitleLabel() const { return labelTitleBar_; }

private:
    struct Row;
    void Load();
    void DrawChannelCheck(int member);
    bool InEditedGroup(int member) const;
    void Refuse(AddGroupRefusal refusal);

    GroupOperations& ops_;
    const DeviceSession& session_;
    GroupDialogMode mode_;
    int edited_;
    int filled_ = -1;
    bool quiet_ = false;
    bool dragging_ = false;
    QPointF dragOrigin_;
    ChannelChecks states_{};
    std::array<Row*, kMaxDevices + 1> rows_{};

    SkinLabel* imageTitlebar_ = nullptr;
    SkinLabel* labelTitleBar_ = nullptr;
    SkinLabel* labelMoveFrm_ = nullptr;
    SkinLabel* imgWinBtn_ = nullptr;
    SkinLabel* label11_ = nullptr;
    QLineEdit* textNameGroup_ = nullptr;
    QWidget* frameTab_ = nullptr;
    QWidget* frameFix_ = nullptr;
    QWidget* frameMobile_ = nullptr;
    UCvScroll* scroll_ = nullptr;
    std::array<UCButton*, 2> buttons_{};
    ShapeBox* outline_ = nullptr;
};

} // namespace olvo
