#pragma once
// The session file list of the listen page (GridTabFile, one instance
// GridTabSession): one row per AEQ item of the current session, a check
// picture and the item's name, at most five rows in view with a scroll bar
// beyond. A click chooses an item (every row's mark cleared, the clicked
// row marked, each change reported); a double click also asks the window to
// store the item into the device. The window rebuilds the list whenever the
// session or its files change.
//
// Refreshes write a position, size, visibility, colour, text or picture
// only where it differs, so rebuilding an unchanged list redraws nothing.

#include "wizard/grids/GridWrites.h"
#include "wizard/frame/WizardSlots.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace olvo {
class SkinLabel;
class UCvScroll;
}

namespace olvo::wizard {

class ShapeBox;

struct SessionFileRow {
    QString name;
    int16_t checked = 0;
    int16_t used = 0;
    int16_t enabled = 0;
    int16_t selected = 0;
};

class GridTabFile : public QWidget, public WizardTableFace {
    Q_OBJECT
public:
    explicit GridTabFile(QWidget* parent = nullptr);
    ~GridTabFile() override;

    // ---- WizardTableFace ----
    QWidget* Widget() override { return this; }
    int LastRow() const override { return CountUsedRows(); }
    void ChangeVScroll(int IncDecr) override;
    void InitGrid(int nItemMax, bool tEditEnable) override;
    void AddAllRowUsed(int item, const QString& strName, bool fCheck, bool rowEnabled, bool rowSelected) override;
    void FinishAdd() override { refreshGrid(); }

    // ---- public members ----
    void RemoveAllRow();
    void refreshGrid();
    void RefreshName(int item, const QString& strName);
    void setSelection(int index) { SelectRow(index, true); }
    void SettaItemFocus(int index) { SelectRow(index, false); }
    void SettaFocus(int /*index*/) {}

    // ---- state, for the window and tests ----
    int nItemMax() const { return nItemMax_; }
    int CountUsedRows() const;
    const SessionFileRow& Row(int i) const { return rows_[static_cast<size_t>(i)]; }
    int WriteCount() const { return writes_.count; }
    QWidget* FrameBase() const { return frameBase_; }
    QWidget* FrameMobile() const { return frameMobile_; }
    QWidget* FrameRow(int i) const { return frameRow_[static_cast<size_t>(i)]; }
    ShapeBox* ShapeCol1(int i) const { return shape_[static_cast<size_t>(i)]; }
    SkinLabel* LabelFile(int i) const { return label_[static_cast<size_t>(i)]; }
    SkinLabel* ImgCheckBox(int i) const { return check_[static_cast<size_t>(i)]; }
    // The picture a row's check box shows: 0 unchecked, 1 checked.
    int CheckPicture(int i) const { return shownCheck_[static_cast<size_t>(i)]; }
    UCvScroll* VScroll() const { return vScroll1_; }

signals:
    void AutoSizeGrid();
    void SendItemSelect(int row);
    void SendCheckFile(int row, int16_t checked);
    void SendStoreFile(int row);

private:
    void LoadRowControls(int i);
    void UnloadRowControls(int i);
    void SelectRow(int index, bool raiseSelect);
    void MarkRow(int i, bool marked);
    void ShowCheck(int i, bool checked);
    void LayoutRows();
    void ScrollContent(int value);
    bool ValidRow(int i) const { return i >= 0 && i <= nItemMax_ && i < static_cast<int>(rows_.size()); }

    std::vector<SessionFileRow> rows_;
    int nItemMax_ = -1;
    bool editEnable_ = false;
    GuardedWrites writes_;  // `always` while InitGrid runs

    QWidget* frameBase_ = nullptr;
    QWidget* frameMobile_ = nullptr;
    std::vector<QWidget*> frameRow_;
    std::vector<ShapeBox*> shape_;
    std::vector<SkinLabel*> label_;
    std::vector<SkinLabel*> check_;
    std::vector<int> shownCheck_;
    UCvScroll* vScroll1_ = nullptr;
};

} // namespace olvo::wizard
