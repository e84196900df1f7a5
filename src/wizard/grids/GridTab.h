#pragma once
// The parameter grid of the wizard's correction page (GridTab): a title
// strip with three column titles, up to nItemMax + 1 rows of three cells, a
// scroll bar once more than five rows are in use, and a strip of buttons
// (AUTO, ADD, REMOVE). One class, configured per instance by its set-up
// (GridInstances.h holds the eight instances' configurations).
//
// The grid keeps its own copy of its rows; the window keeps the master row
// tables, answers the grid's events (synchronous signals: the window's
// handler runs before the grid goes on, and may call back into it) and
// writes rows back. Typed cells take digits, the user's decimal separator
// ("." and "," both become it) and, per column, a minus sign; Enter or
// leaving a cell brings the value into the column's limits and commits the
// row once all three cells hold valid texts. Menu cells take their text from
// the window's bandwidth or smoothing-width menu.
//
// After its set-up every refresh writes a position, size, visibility,
// colour or text only where it differs, so an unchanged grid redraws nothing.

#include "common/Hook.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridWrites.h"
#include "wizard/frame/WizardSlots.h"

#include <QLineEdit>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

namespace olvo {
class SkinLabel;
class UCvScroll;
}

namespace olvo::wizard {

// The column types.
constexpr int16_t kTypedColumn = 0;
constexpr int16_t kMenuColumn = 1;
// tGridType of the target-segment grid.
constexpr int kSegmentGridType = 255;

// The texts a menu writes into a cell (SmoothingWidthLabels, BandwidthLabels).
const std::array<QString, 8>& SmoothingWidthLabels();
const std::array<QString, 4>& BandwidthLabels();

// InitGrid's arguments.
struct GridSetup {
    int nItemMax = 0;
    std::array<QString, 3> titles;
    std::array<int16_t, 3> types{};
    int nbtns = 0;
    std::array<double, 3> maxima{};
    std::array<double, 3> minima{};
    int tGridType = 0;
    std::array<QString, 3> tooltips;
    bool tEditEnable = true;
};

enum class GridMenu { Bandwidth, Smoothing };

// A filled rectangle with a border (a cell frame, a button's shape).
class ShapeBox : public QWidget {
public:
    ShapeBox(QWidget* parent, const QColor& fill, const QColor& border, double radius);
    // False when the colour was already shown.
    bool SetBorder(const QColor& colour);
    bool SetFill(const QColor& colour);
    QColor Border() const { return border_; }
    QColor FillColour() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_, border_;
    double radius_;
};

// A cell: its keys, its focus loss and its mouse go to the grid.
class GridCell : public QLineEdit {
    Q_OBJECT
public:
    explicit GridCell(QWidget* parent);
    // The key's code (its character, 8 Backspace, 13 Enter, 1..26 Ctrl+A..Z;
    // 0 for keys that type nothing) -> true when the cell takes the key; the
    // handler may hand back another code to insert. The grid sets it.
    std::function<bool(int& code)> keyFilter = Unwired{"GridCell::keyFilter"};

signals:
    void Pressed();
    void Released();
    void FocusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class GridTab : public QWidget, public WizardTableFace, public RowGrid {
    Q_OBJECT
public:
    explicit GridTab(QWidget* parent = nullptr);
    ~GridTab() override;

    // ---- WizardTableFace ----
    QWidget* Widget() override { return this; }
    int LastRow() const override { return CountUsedRows(); }
    void ChangeVScroll(int IncDecr) override;
    void SmothingOctMenuItemSelected(int index) override;
    void BWCorrMenuItemSelected(int index) override;

    // ---- public members ----
    using WizardTableFace::InitGrid;
    void InitGrid(const GridSetup& setup);
    void setSelection(int index);
    void setRemoveFocus(int index);
    void refreshGrid();
    void SettaFocus(int index);
    void RefreshRow(int item, const QString& col1, const QString& col2, const QString& col3);
    // A row of the master table shown, with its flags. A cell the user has
    // typed into keeps its text while its value is unchanged: a selection or
    // focus change hands the same values back.
    void ShowRow(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                 int16_t rowEnabled, int16_t rowSelected);
    void AddAllRowUsed(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                       int16_t rowEnabled, int16_t rowSelected);
    void AddRow(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                int16_t rowEnabled, int16_t rowSelected) override;
    void RemoveRowNotUsed(int item) override;
    void RemoveRow(bool removeAll, int item);
    void BtnAutoCorr(bool flag);

    // Opens the window's bandwidth or smoothing-width menu at a global point
    // for a grid of the given type (PopupGridType).
    std::function<void(GridMenu menu, int gridType, QPoint global)> popupMenu = Unwired{"GridTab::popupMenu"};

    // ---- state, for the window and tests ----
    int nItemMax() const { return nItemMax_; }
    int CountUsedRows() const;
    const GridRow& Row(int i) const { return rows_[static_cast<size_t>(i)]; }
    int16_t TypeCol(int col) const { return types_[static_cast<size_t>(col - 1)]; }
    int GridType() const { return gridType_; }
    int SegmentMark() const { return segmentMark_; }
    bool EditEnabled() const { return editEnable_; }
    int MenuRow() const { return menuRow_; }
    int PopupGridType() const { return popupGridType_; }
    // Properties written since the set-up began.
    int WriteCount() const { return writes_.count; }

    GridCell* TextCol(int col, int row) const { return cells_[static_cast<size_t>(col - 1)][static_cast<size_t>(row)]; }
    ShapeBox* ShapeCol(int col, int row) const
    {
        return shapes_[static_cast<size_t>(col - 1)][static_cast<size_t>(row)];
    }
    QWidget* FrameRow(int row) const { return frameRow_[static_cast<size_t>(row)]; }
    QWidget* FrameTitle() const { return frameTitle_; }
    QWidget* FrameBase() const { return frameBase_; }
    QWidget* FrameMobile() const { return frameMobile_; }
    QWidget* FrameBtn() const { return frameBtn_; }
    SkinLabel* Label1(int i) const { return titles_[static_cast<size_t>(i)]; }
    SkinLabel* LabelBtn(int i) const { return labelBtn_[static_cast<size_t>(i)]; }
    ShapeBox* ShapeBtn(int i) const { return shapeBtn_[static_cast<size_t>(i)]; }
    UCvScroll* VScroll() const { return vScroll1_; }

signals:
    void CurveChanged(int row, const QString& col1, const QString& col2, const QString& col3);
    void AutoSizeGrid();
    void SendAutoCorr();
    void SendAddRow();
    void SendRemoveRow();
    void SendItemSelect(int row);
    // The keyboard focus left the grid for another control of the window.
    void LostFocus();

private:
    void LoadRowControls(int i);
    void SelectRow(int index);
    void ApplyButtonRule();
    void LayoutRows();
    void CommitRow(int row);
    bool CellKey(int col, int row, int& code);
    void CellFocusLost(int col, int row);
    void CellPressed(int col, int row);
    void ClearRow(int row);
    void WarnWrongValue();
    bool ValidRow(int row) const { return row >= 0 && row <= nItemMax_ && row < static_cast<int>(rows_.size()); }
    QString& Stored(int col, int row);
    QString Limited(int col, const QString& text, double value) const;
    void ScrollContent(int value);

    void MenuItemSelected(int col, const QString& text);
    void SetText(QLineEdit* cell, const QString& text);
    void SetFrameColour(int row, const QColor& colour);

    int nItemMax_ = -1;
    std::array<int16_t, 3> types_{};
    std::array<double, 3> maxima_{}, minima_{};
    int gridType_ = 0;
    int segmentMark_ = 0;
    bool editEnable_ = false;
    int menuRow_ = 0;
    int popupGridType_ = 0;
    GuardedWrites writes_;  // `always` during the set-up
    std::vector<GridRow> rows_;

    QWidget* frameTitle_ = nullptr;
    std::array<SkinLabel*, 3> titles_{};
    QWidget* frameBase_ = nullptr;
    QWidget* frameMobile_ = nullptr;
    std::vector<QWidget*> frameRow_;
    std::array<std::vector<GridCell*>, 3> cells_;
    std::array<std::vector<ShapeBox*>, 3> shapes_;
    UCvScroll* vScroll1_ = nullptr;
    QWidget* frameBtn_ = nullptr;
    std::array<SkinLabel*, 3> labelBtn_{};
    std::array<ShapeBox*, 3> shapeBtn_{};
};

} // namespace olvo::wizard
