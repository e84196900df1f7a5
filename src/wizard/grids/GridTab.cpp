/*
 * Builds and runs one three-column parameter grid: a title strip, a clipped rows area whose inner
 * frame slides under a vertical scroll bar, and a strip of ADD, remove and AUTO buttons. InitGrid,
 * allowed once, creates every row's frame, outlines and GridCell editors up front; afterwards the
 * RowAdded flags alone decide which rows are stacked and shown. rows_ holds the last accepted
 * texts and flags, while the cells hold what is being typed; CommitRow checks the cells, copies
 * them into rows_ and emits CurveChanged. Layout goes through writes_, which counts only writes
 * that changed something.
 */
#include "wizard/grids/GridTab.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <QApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace olvo::wizard {

namespace {

// Twips.
constexpr double kRowPitch = 330;
constexpr double kBaseTop = 300;
// Five row pitches: the rows area grows with the rows up to this height and scrolls beyond it.
constexpr double kViewportMax = 1650;
constexpr double kGridWidth = 3225;
constexpr double kStripWidth = 3250;
// Base and rows frames shrink to this width while the scroll bar is shown, leaving the bar's strip
// at kScrollLeft free.
constexpr double kNarrowWidth = 2985;
constexpr double kScrollLeft = 3030;
// Left edge for the scroll bar when it is not needed: far outside the grid's width, so the bar is
// parked rather than hidden.
constexpr double kScrollAway = 12730;
constexpr double kScrollWidth = 165;
constexpr double kBtnHeight = 315;
constexpr double kGap = 120;
constexpr std::array<double, 3> kCellLeft{30, 1080, 2130};
constexpr std::array<double, 3> kCellTop{30, 45, 30};
constexpr std::array<double, 3> kShapeLeft{15, 1045, 2100};
constexpr std::array<double, 3> kShapeWidth{1005, 1020, 1095};
constexpr double kCellWidth = 965;
constexpr double kLastCellWide = 1035;
constexpr double kLastCellNarrow = 840;
constexpr double kLastShapeNarrow = 880;

const QColor& kGridBack = kTableBack;
const QColor& kRowBack = kTableRowBack;
const QColor& kCellText = kTableText;
const QColor& kFrameNormal = kRowFrameNormal;
const QColor& kFrameSelected = kRowFrameSelected;
const QColor kTitleBack(0x64, 0x64, 0x64);
const QColor kButtonFill(0x64, 0x64, 0x64);
const QColor kButtonBorder(0x52, 0x63, 0x83);


// The style hint lets Qt fall back to a sans-serif face where the named family is not installed.
QFont GridFont(double points, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Converts an int index to the size_t the containers take; callers check the range first.
size_t At(int i) { return static_cast<size_t>(i); }

} // namespace

// The index order is the smoothing menu's: SmothingOctMenuItemSelected(i) writes labels[i] into
// column 3.
const std::array<QString, 8>& SmoothingWidthLabels()
{
    static const std::array<QString, 8> labels{QStringLiteral("OFF"), QStringLiteral("1"),    QStringLiteral("1/2"),
                                               QStringLiteral("1/3"), QStringLiteral("1/6"),  QStringLiteral("1/12"),
                                               QStringLiteral("1/24"), QStringLiteral("1/48")};
    return labels;
}

// BWCorrMenuItemSelected(i) writes labels[i] into column 2.
const std::array<QString, 4>& BandwidthLabels()
{
    static const std::array<QString, 4> labels{QStringLiteral("1"), QStringLiteral("1/2"), QStringLiteral("1/3"),
                                               QStringLiteral("1/6")};
    return labels;
}

// ---- ShapeBox, GridCell ---------------------------------------------------------

ShapeBox::ShapeBox(QWidget* parent, const QColor& fill, const QColor& border, double radius)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius)
{
    // Clicks pass through the box to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Returns true only when the colour changed, which lets SetFrameColour count real writes; an
// unchanged colour schedules no repaint.
bool ShapeBox::SetBorder(const QColor& colour)
{
    if (border_ == colour)
        return false;
    border_ = colour;
    update();
    return true;
}

bool ShapeBox::SetFill(const QColor& colour)
{
    if (fill_ == colour)
        return false;
    fill_ = colour;
    update();
    return true;
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, radius_ > 0);
    p.setPen(border_);
    p.setBrush(fill_);
    // The half-pixel inset keeps the one-pixel outline inside the widget instead of clipped at its
    // right and bottom edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius_ > 0)
        p.drawRoundedRect(r, radius_, radius_);
    else
        p.drawRect(r);
}

GridCell::GridCell(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFont(GridFont(9.75, false));
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, kCellText);
    setPalette(p);
}

void GridCell::keyPressEvent(QKeyEvent* event)
{
    // A code of 0 leaves the key to QLineEdit, unfiltered.
    int code = PlotLimitBox::KeyCode(*event);
    if (code == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int typed = code;
    // keyFilter may refuse the key, which is then swallowed with the event accepted, or rewrite
    // code. A rewritten code is inserted as that character in place of the pressed key, as CellKey
    // does for the decimal separator.
    if (!keyFilter(code)) {
        event->accept();
        return;
    }
    if (code == typed)
        QLineEdit::keyPressEvent(event);
    else
        insert(QString(QChar(code)));
}

void GridCell::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or a menu taking the focus for a moment is no leaving.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit FocusLost();
}

void GridCell::mousePressEvent(QMouseEvent* event)
{
    // The base press runs first, so Pressed, which may choose the row or open a menu, comes after
    // the cursor is placed.
    QLineEdit::mousePressEvent(event);
    emit Pressed();
}

void GridCell::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    emit Released();
}

// ---- GridTab: structure ------------------------------------------------------------

GridTab::GridTab(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kGridBack);
    setPalette(p);

    frameTitle_ = FilledFrame(this, kGridBack);
    for (SkinLabel*& title : titles_) {
        title = new SkinLabel(frameTitle_);
        title->SetBackColour(kTitleBack);
        title->SetTextColour(kLightText);
        title->SetAlignment(Qt::AlignCenter);
        title->setFont(GridFont(9.75, true));
        title->SetFontPointSize(9.75);
        title->SetBold(true);
    }
    frameBase_ = FilledFrame(this, kGridBack);
    frameMobile_ = FilledFrame(frameBase_, kGridBack);
    vScroll1_ = new UCvScroll(this);
    connect(vScroll1_, &UCvScroll::ValueChanged, this, [this](int value) { ScrollContent(value); });
    connect(vScroll1_, &UCvScroll::ValueScrollChanged, this, [this] { ScrollContent(vScroll1_->ucmValue()); });

    frameBtn_ = FilledFrame(this, kGridBack);
    // Index 0 is ADD, 1 is remove and 2 is AUTO; AUTO sits at the left, under the first column.
    const double btnLeft[3] = {1050, 2130, 15};
    const double shapeLeft[3] = {1050, 2100, 15};
    const double btnWidth[3] = {1020, 1095, 1005};
    for (int i = 0; i < 3; ++i) {
        ShapeBox* shape = new ShapeBox(frameBtn_, kButtonFill, kButtonBorder, 4);
        SetTwips(shape, shapeLeft[i], 0, btnWidth[i], 285);
        shapeBtn_[At(i)] = shape;
        auto* label = new SkinLabel(frameBtn_);
        label->SetAlignment(Qt::AlignCenter);
        label->SetFontPointSize(8.25);
        label->SetBold(true);
        label->SetTextColour(Qt::black);
        label->setCursor(Qt::PointingHandCursor);
        SetTwips(label, btnLeft[i], 45, i == 1 ? btnWidth[i] - 30 : btnWidth[i], 195);
        labelBtn_[At(i)] = label;
        // The buttons do nothing on a read-only grid, even while shown.
        connect(label, &SkinLabel::Clicked, this, [this, i] {
            if (!editEnable_)
                return;
            if (i == 0)
                emit SendAddRow();
            else if (i == 1)
                emit SendRemoveRow();
            else
                emit SendAutoCorr();
        });
    }
    // Fires only for a move from a widget inside this grid to one outside it; a null end on either
    // side is ignored too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus going to another window (a message box) is no leaving.
        if (old != nullptr && now != nullptr && isAncestorOf(old) && !isAncestorOf(now) &&
            now->window() == window())
            emit LostFocus();
    });
}

GridTab::~GridTab() = default;

// Writes only a changed text and counts it in writes_. setText also clears the cell's modified
// flag, which ShowRow relies on.
void GridTab::SetText(QLineEdit* cell, const QString& text)
{
    if (cell->text() != text) {
        cell->setText(text);
        writes_.Wrote();
    }
}

void GridTab::SetFrameColour(int row, const QColor& colour)
{
    for (int col = 1; col <= 3; ++col) {
        if (ShapeCol(col, row)->SetBorder(colour))
            writes_.Wrote();
    }
}

// Must be called in row order: the frame, outlines and cells are appended, so vector position i
// has to be row i. The outlines are created before the cells so that each cell stacks above its
// outline. The lambdas capture the 1-based column c and the row i, the convention of CellKey,
// TextCol and Stored.
void GridTab::LoadRowControls(int i)
{
    QWidget* row = FilledFrame(frameMobile_, kRowBack);
    frameRow_.push_back(row);
    for (int col = 0; col < 3; ++col) {
        auto* shape = new ShapeBox(row, Qt::black, kFrameNormal, 0);
        SetTwips(shape, kShapeLeft[At(col)], 0, kShapeWidth[At(col)], 315);
        shapes_[At(col)].push_back(shape);
    }
    for (int col = 0; col < 3; ++col) {
        auto* cell = new GridCell(row);
        SetTwips(cell, kCellLeft[At(col)], kCellTop[At(col)], col == 2 ? kLastCellWide : kCellWidth, 240);
        const int c = col + 1;
        cell->keyFilter = [this, c, i](int& code) { return CellKey(c, i, code); };
        connect(cell, &GridCell::FocusLost, this, [this, c, i] { CellFocusLost(c, i); });
        connect(cell, &GridCell::Pressed, this, [this, c, i] { CellPressed(c, i); });
        if (col == 0) {
            connect(cell, &GridCell::Released, this, [this, i] {
                if (editEnable_)
                    SelectRow(i);
            });
        }
        cells_[At(col)].push_back(cell);
    }
    // Every row frame starts at the top; StackRows in refreshGrid places the rows in use.
    SetTwips(row, 0, 0, kGridWidth, kRowPitch);
    row->show();
    row->raise();
}

void GridTab::InitGrid(const GridSetup& s)
{
    // nItemMax_ stays below 0 until set-up finishes, which makes a second call detectable; a
    // negative nItemMax is refused.
    if (nItemMax_ >= 0 || s.nItemMax < 0) {
        qWarning() << "grid: set-up refused (once only, at least one row)";
        return;
    }
    rows_.assign(At(s.nItemMax + 1), GridRow{});
    // While always is set, LayoutRows writes the scroll bar's maximum or zero value even when
    // unchanged; the flag is cleared again at the end.
    writes_.always = true;
    for (int i = 0; i < 3; ++i) {
        titles_[At(i)]->SetCaption(s.titles[At(i)]);
        titles_[At(i)]->setToolTip(s.tooltips[At(i)]);
    }
    writes_.Put(frameTitle_, 0, 0, kStripWidth, 295);
    types_ = s.types;
    maxima_ = s.maxima;
    minima_ = s.minima;
    // A segment grid is marked only through segmentMark_, which allows '-' in column 3 and orders
    // start and stop on commit, and it passes grid type 0 to its menus; other types pass through
    // as gridType_.
    segmentMark_ = s.tGridType == kSegmentGridType ? kSegmentGridType : 0;
    gridType_ = s.tGridType == kSegmentGridType ? 0 : s.tGridType;

    labelBtn_[0]->SetCaption(GetLanguageText(QStringLiteral("StrADD")));
    labelBtn_[1]->SetCaption(GetLanguageText(QStringLiteral("StrRemoveuc")));
    labelBtn_[2]->SetCaption(QStringLiteral("AUTO"));
    for (int i = 0; i < 2; ++i) {
        writes_.Show(labelBtn_[At(i)], true);
        writes_.Show(shapeBtn_[At(i)], true);
    }
    // The correction grids (three buttons) show their AUTO button.
    writes_.Show(labelBtn_[2], s.nbtns == 3);
    writes_.Show(shapeBtn_[2], s.nbtns == 3);
    // Keeps the strip's present top; refreshGrid sets the real one.
    writes_.Put(frameBtn_, 0, frameBtn_->y() * kTwipsPerPixel, kStripWidth, kBtnHeight);

    for (int i = 0; i <= s.nItemMax; ++i) {
        LoadRowControls(i);
        for (int col = 1; col <= 3; ++col) {
            GridCell* cell = TextCol(col, i);
            // Only typed columns take the keyboard; the menu columns change through their popup
            // alone.
            const bool typed = types_[At(col - 1)] == kTypedColumn;
            cell->setReadOnly(!typed);
            cell->setFocusPolicy(typed ? Qt::StrongFocus : Qt::NoFocus);
        }
    }
    nItemMax_ = s.nItemMax;
    vScroll1_->InitUCvScroll(100, 0, 0, true, 200);

    GridRow& first = rows_[0];
    const QString off = GetLanguageText(QStringLiteral("StrOFF"));
    // Row 0 is always in use after set-up. Its contents depend on which column holds a menu:
    // column 3 (smoothing width), column 2 (bandwidth) or neither (an empty row).
    if (types_[2] == kMenuColumn) {
        first = {QStringLiteral("0"), QStringLiteral("24000"), off, kRowFlagOn, kRowFlagOn, kRowFlagOn};
        SetText(TextCol(1, 0), QStringLiteral("20"));
        SetText(TextCol(2, 0), QStringLiteral("20000"));
        SetText(TextCol(3, 0), off);
    } else if (types_[1] == kMenuColumn) {
        first = {QStringLiteral("1000"), QStringLiteral("1/3"), QStringLiteral("100"), kRowFlagOn, kRowFlagOn,
                 kRowFlagOn};
        RefreshRow(0, first.strCol1, first.strCol2, first.strCol3);
    } else {
        first.RowAdded = kRowFlagOn;
    }

    editEnable_ = s.tEditEnable;
    // Disabling each row frame also disables its cells, so presses on a read-only grid reach no
    // cell.
    if (!editEnable_) {
        for (int i = 0; i <= nItemMax_; ++i) {
            for (int col = 1; col <= 3; ++col) {
                TextCol(col, i)->setReadOnly(true);
                TextCol(col, i)->setFocusPolicy(Qt::NoFocus);
            }
            writes_.Enable(FrameRow(i), false);
        }
    }
    refreshGrid();
    writes_.always = false;
}

// Returns the rows in use minus one, the highest index when rows 0..n are in use: three rows give
// 2, none gives -1. It is compared with nItemMax_ throughout.
int GridTab::CountUsedRows() const
{
    int n = 0;
    for (const GridRow& r : rows_)
        n += r.RowAdded == kRowFlagOn ? 1 : 0;
    return n - 1;
}

// Remove goes off when at most row 0 is in use and it was never committed (RowEnabled off).
// Otherwise, ADD goes off once every row is in use, that is when u reaches nItemMax_.
void GridTab::ApplyButtonRule()
{
    const int u = CountUsedRows();
    bool add = true, remove = true;
    if (u <= 0 && !rows_.empty() && rows_[0].RowEnabled == kRowFlagOff)
        remove = false;
    else if (u >= nItemMax_)
        add = false;
    writes_.Enable(labelBtn_[0], add);
    writes_.Enable(labelBtn_[1], remove);
}

void GridTab::refreshGrid()
{
    if (nItemMax_ < 0)
        return;
    // StackRows returns how many rows it stacked.
    const int shown =
        writes_.StackRows(frameRow_, [this](int i) { return rows_[At(i)].RowAdded == kRowFlagOn; }, kRowPitch);
    // Three rows in use give 990 twips. Seven give 1650, five rows' worth, with the rest reached
    // by scrolling. None keeps one row's height.
    const double baseHeight = shown == 0 ? kRowPitch : std::min(kRowPitch * shown, kViewportMax);
    writes_.PutTop(frameBase_, kBaseTop);
    writes_.PutSize(frameBase_, frameBase_->width() * kTwipsPerPixel, baseHeight);
    writes_.PutSize(frameMobile_, frameMobile_->width() * kTwipsPerPixel, kRowPitch * shown);
    // With three rows, the buttons sit at 300 + 990 + 120 = 1410 and the widget is 1410 + 315 +
    // 120 = 1845 high.
    const double btnTop = kBaseTop + baseHeight + kGap;
    writes_.PutTop(frameBtn_, btnTop);
    ApplyButtonRule();
    LayoutRows();
    writes_.PutSize(this, kGridWidth, btnTop + kBtnHeight + kGap);
    emit AutoSizeGrid();
}

void GridTab::LayoutRows()
{
    const double titleWidth[3] = {1005, 1020, 1095};
    for (int i = 0; i < 3; ++i)
        writes_.Put(titles_[At(i)], kShapeLeft[At(i)], 30, titleWidth[i], 225);
    writes_.PutLeft(frameBtn_, 0);
    const int u = CountUsedRows();
    // Scrolling starts when more than five rows are in use (u counts from 0); it brings narrower
    // third columns and a visible scroll bar.
    const bool scroll = u > 4;
    const double width = scroll ? kNarrowWidth : kGridWidth;
    const double baseHeight = frameBase_->height() * kTwipsPerPixel;
    writes_.PutLeft(frameBase_, 0);
    writes_.PutSize(frameBase_, width, baseHeight);
    writes_.PutSize(frameMobile_, width, frameMobile_->height() * kTwipsPerPixel);
    writes_.Put(vScroll1_, scroll ? kScrollLeft : kScrollAway, kBaseTop, kScrollWidth, baseHeight);
    for (int i = 0; i <= nItemMax_; ++i) {
        for (int col = 1; col <= 3; ++col) {
            QWidget* cell = TextCol(col, i);
            writes_.PutLeft(cell, kCellLeft[At(col - 1)]);
            writes_.PutSize(cell, col == 3 ? (scroll ? kLastCellNarrow : kLastCellWide) : kCellWidth, 240);
            QWidget* shape = ShapeCol(col, i);
            writes_.PutLeft(shape, kShapeLeft[At(col - 1)]);
            writes_.PutSize(shape, col == 3 && scroll ? kLastShapeNarrow : kShapeWidth[At(col - 1)], 315);
        }
    }
    if (scroll) {
        // This is the highest first visible row: eight rows in use give u 7 and maximum 3, showing
        // the last five.
        const int maximum = u - 4;
        if (writes_.always || vScroll1_->ucmMax() != maximum) {
            vScroll1_->SetUcmMax(maximum);
            writes_.Wrote();
        }
        // Pulls the value back when removals leave it past the new maximum.
        if (vScroll1_->ucmValue() >= maximum && vScroll1_->ucmValue() != maximum) {
            vScroll1_->SetUcmValue(maximum);
            writes_.Wrote();
        }
    } else if (writes_.always || vScroll1_->ucmValue() != 0) {
        vScroll1_->SetUcmValue(0);
        writes_.Wrote();
    }
    ScrollContent(vScroll1_->ucmValue());
}

void GridTab::ScrollContent(int value)
{
    // Shifts the inner frame up by whole rows: value 2 moves rows 0 and 1 above the clipped base.
    writes_.PutTop(frameMobile_, -kRowPitch * value);
}

void GridTab::ChangeVScroll(int IncDecr)
{
    // Moves the rows only when StepScroll returns a value.
    if (const std::optional<int> v = StepScroll(*vScroll1_, IncDecr))
        ScrollContent(*v);
}

// ---- GridTab: rows --------------------------------------------------------------------

void GridTab::SelectRow(int index)
{
    // Every row is deselected first, even when the request is then refused, so an invalid index
    // such as -1 clears the choice.
    for (int i = 0; i <= nItemMax_; ++i) {
        rows_[At(i)].RowSelected = kRowFlagOff;
        SetFrameColour(i, kFrameNormal);
    }
    if (!editEnable_ || !ValidRow(index))
        return;
    rows_[At(index)].RowSelected = kRowFlagOn;
    SetFrameColour(index, kFrameSelected);
    emit SendItemSelect(index);
}

void GridTab::setSelection(int index) { SelectRow(index); }

// Deselects this row only; the others keep their state.
void GridTab::setRemoveFocus(int index)
{
    if (!ValidRow(index))
        return;
    rows_[At(index)].RowSelected = kRowFlagOff;
    SetFrameColour(index, kFrameNormal);
}

void GridTab::SettaFocus(int index)
{
    if (ValidRow(index) && editEnable_)
        TextCol(1, index)->setFocus(Qt::OtherFocusReason);
}

// Overwrites the cells and the stored texts unconditionally; the row's flags stay as they are.
void GridTab::RefreshRow(int item, const QString& col1, const QString& col2, const QString& col3)
{
    if (!ValidRow(item)) {
        qWarning() << "grid: no row" << item;
        return;
    }
    SetText(TextCol(1, item), col1);
    SetText(TextCol(2, item), col2);
    SetText(TextCol(3, item), col3);
    GridRow& r = rows_[At(item)];
    r.strCol1 = col1;
    r.strCol2 = col2;
    r.strCol3 = col3;
}

void GridTab::ShowRow(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                      int16_t rowEnabled, int16_t rowSelected)
{
    if (!ValidRow(item)) {
        qWarning() << "grid: no row" << item;
        return;
    }
    const std::array<const QString*, 3> values{&col1, &col2, &col3};
    for (int col = 1; col <= 3; ++col) {
        const QString& value = *values[At(col - 1)];
        QString& stored = Stored(col, item);
        GridCell* cell = TextCol(col, item);
        // A cell the user has typed in keeps its text while the incoming value equals the stored
        // one; a new value, or an untouched cell, is written.
        if (value != stored || !cell->isModified()) {
            SetText(cell, value);
            stored = value;
        }
    }
    GridRow& r = rows_[At(item)];
    r.RowAdded = rowAdded;
    r.RowEnabled = rowEnabled;
    r.RowSelected = rowSelected;
}

void GridTab::AddAllRowUsed(int item, const QString& col1, const QString& col2, const QString& col3,
                            int16_t rowAdded, int16_t rowEnabled, int16_t rowSelected)
{
    if (!ValidRow(item)) {
        qWarning() << "grid: no row" << item;
        return;
    }
    RefreshRow(item, col1, col2, col3);
    GridRow& r = rows_[At(item)];
    r.RowAdded = rowAdded;
    r.RowEnabled = rowEnabled;
    r.RowSelected = rowSelected;
}

void GridTab::AddRow(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                     int16_t rowEnabled, int16_t rowSelected)
{
    if (!ValidRow(item)) {
        qWarning() << "grid: no row" << item;
        return;
    }
    AddAllRowUsed(item, col1, col2, col3, rowAdded, rowEnabled, rowSelected);
    refreshGrid();
    const int u = CountUsedRows();
    // These run after refreshGrid's ApplyButtonRule and override it: remove is enabled whatever
    // the row count.
    writes_.Enable(labelBtn_[1], true);
    writes_.Enable(labelBtn_[0], u < nItemMax_);
    // A new last row comes into view; a refill row by row stops at the end.
    if (u > 4 && u < nItemMax_ && vScroll1_->ucmValue() < vScroll1_->ucmMax()) {
        // With nItemMax_ 9, adding a sixth row (u 5) scrolls down by one.
        vScroll1_->SetUcmValue(vScroll1_->ucmValue() + 1);
        ScrollContent(vScroll1_->ucmValue());
    }
}

void GridTab::ClearRow(int row)
{
    // There is no range check here; callers validate row.
    GridRow& r = rows_[At(row)];
    r.Clear();
    for (int col = 1; col <= 3; ++col)
        SetText(TextCol(col, row), QString());
}

void GridTab::RemoveRowNotUsed(int item)
{
    if (!ValidRow(item)) {
        qWarning() << "grid: no row" << item;
        return;
    }
    ClearRow(item);
}

void GridTab::RemoveRow(bool removeAll, int item)
{
    if (nItemMax_ < 0)
        return;
    if (removeAll) {
        for (int i = 0; i <= nItemMax_; ++i)
            ClearRow(i);
    } else if (ValidRow(item)) {
        ClearRow(item);
    } else {
        qWarning() << "grid: no row" << item;
        return;
    }
    // The button states set below come after refreshGrid and override ApplyButtonRule.
    refreshGrid();
    const int u = CountUsedRows();
    const auto defaultRow = [this](const QString& a, const QString& b, const QString& c) {
        rows_[0] = {a, b, c, kRowFlagOn, kRowFlagOn, kRowFlagOn};
        SetText(TextCol(1, 0), a);
        SetText(TextCol(2, 0), b);
        SetText(TextCol(3, 0), c);
        writes_.Enable(labelBtn_[1], false);
        writes_.Enable(labelBtn_[0], true);
    };
    // Menu grids never stay empty: with no row in use (u is -1), row 0 gets the grid's default and
    // remove is disabled.
    if (types_[2] == kMenuColumn || types_[1] == kMenuColumn) {
        if (u < 0) {
            if (types_[2] == kMenuColumn)
                defaultRow(QStringLiteral("0"), QStringLiteral("24000"), GetLanguageText(QStringLiteral("StrOFF")));
            else
                defaultRow(QStringLiteral("1000"), QStringLiteral("1/3"), QStringLiteral("100"));
        } else {
            writes_.Enable(labelBtn_[1], true);
            writes_.Enable(labelBtn_[0], true);
        }
        return;
    }
    // Other grids: when at most one row remains and row 0 is not chosen, row 0 becomes an empty
    // row in use, so one row is always shown.
    if (rows_[0].RowSelected == kRowFlagOff && u <= 0) {
        writes_.Enable(labelBtn_[1], false);
        writes_.Enable(labelBtn_[0], true);
        rows_[0] = GridRow{};
        rows_[0].RowAdded = kRowFlagOn;
        for (int col = 1; col <= 3; ++col)
            SetText(TextCol(col, 0), QString());
        refreshGrid();
    } else {
        writes_.Enable(labelBtn_[1], true);
        writes_.Enable(labelBtn_[0], true);
    }
}

void GridTab::BtnAutoCorr(bool flag)
{
    // AUTO shows its on state with the selected-frame colour for both fill and border.
    ShapeBox* shape = shapeBtn_[2];
    shape->SetFill(flag ? kFrameSelected : kButtonFill);
    shape->SetBorder(flag ? kFrameSelected : kButtonBorder);
}

// ---- GridTab: editing -------------------------------------------------------------------

QString& GridTab::Stored(int col, int row)
{
    GridRow& r = rows_[At(row)];
    // Any column other than 1 or 2 maps to the third text.
    return col == 1 ? r.strCol1 : col == 2 ? r.strCol2 : r.strCol3;
}

// An out-of-range value is replaced by the limit as FormatNumber writes it; a value within range
// keeps the typed text as it stands. With maximum 20000, typed 25000 gives the maximum's text.
QString GridTab::Limited(int col, const QString& text, double value) const
{
    if (value > maxima_[At(col - 1)])
        return FormatNumber(maxima_[At(col - 1)]);
    if (value < minima_[At(col - 1)])
        return FormatNumber(minima_[At(col - 1)]);
    return text;
}

void GridTab::WarnWrongValue()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), QString(), MessageIcon::None);
}

// Returns true to let GridCell pass the key on and false to swallow it, and may rewrite code. Keys
// on read-only grids, in menu columns or for invalid rows are not filtered.
bool GridTab::CellKey(int col, int row, int& code)
{
    if (!editEnable_ || types_[At(col - 1)] != kTypedColumn || !ValidRow(row))
        return true;
    GridCell* cell = TextCol(col, row);
    if ((code >= '0' && code <= '9') || code == kKeyBackspace)
        return true;
    if (code == ',' || code == '.') {
        // Either separator key types the one matching DecimalCommaFlag.
        code = DecimalCommaFlag() ? ',' : '.';
        return true;
    }
    // A minus is allowed only in column 2 and, in a segment grid, column 3.
    if (code == '-' && (col == 2 || (col == 3 && segmentMark_ == kSegmentGridType)))
        return true;
    // Enter parses and clamps the cell, and commits only when the result differs from the stored
    // text.
    if (code == kKeyEnter) {
        const std::optional<double> value = ReadLocaleNumber(cell->text());
        if (!value) {
            WarnWrongValue();
            SetText(cell, Stored(col, row));
            return false;
        }
        SetText(cell, Limited(col, cell->text(), *value));
        if (cell->text() != Stored(col, row))
            CommitRow(row);
        return true;
    }
    // Any other key: refused, and the half-typed number gives way to the stored one.
    WarnWrongValue();
    SetText(cell, Stored(col, row));
    return false;
}

// Leaving a cell behaves like Enter without the warning: an unreadable number quietly gets the
// stored text back.
void GridTab::CellFocusLost(int col, int row)
{
    if (!editEnable_ || !ValidRow(row))
        return;
    GridCell* cell = TextCol(col, row);
    if (types_[At(col - 1)] == kTypedColumn) {
        const std::optional<double> value = ReadLocaleNumber(cell->text());
        if (!value) {
            SetText(cell, Stored(col, row));
            return;
        }
        SetText(cell, Limited(col, cell->text(), *value));
    }
    if (cell->text() == Stored(col, row))
        return;
    // In the smoothing grid (edits in columns 1 or 3) and the bandwidth grid (column 2), a row
    // commits only once all three cells hold text.
    const bool allFilled = ((col == 1 || col == 3) && types_[2] == kMenuColumn) ||
                           (col == 2 && types_[1] == kMenuColumn);
    if (allFilled) {
        for (int c = 1; c <= 3; ++c) {
            if (TextCol(c, row)->text().isEmpty())
                return;
        }
    }
    CommitRow(row);
}

void GridTab::CellPressed(int col, int row)
{
    if (!editEnable_ || !ValidRow(row))
        return;
    // Pressing any cell of an editable grid chooses its row; only the bandwidth and smoothing
    // cells go on to open a menu.
    SelectRow(row);
    const bool bandwidth = col == 2 && types_[1] == kMenuColumn;
    const bool smoothing = col == 3 && types_[2] == kMenuColumn;
    if (!bandwidth && !smoothing)
        return;
    // menuRow_ remembers the pressed row, and MenuItemSelected later writes the chosen text into
    // it.
    popupGridType_ = gridType_;
    menuRow_ = row;
    // Under the cell where it stands now, the rows' scroll included.
    GridCell* cell = TextCol(col, row);
    const QPoint below = cell->mapTo(this, QPoint(0, cell->height()));
    popupMenu(bandwidth ? GridMenu::Bandwidth : GridMenu::Smoothing, gridType_, mapToGlobal(below));
}

void GridTab::MenuItemSelected(int col, const QString& text)
{
    // A choice arriving for an invalid row, or for a column without a menu, is dropped.
    if (!ValidRow(menuRow_) || types_[At(col - 1)] != kMenuColumn)
        return;
    SetText(TextCol(col, menuRow_), text);
    if (TextCol(col, menuRow_)->text() != Stored(col, menuRow_))
        CommitRow(menuRow_);
}

void GridTab::BWCorrMenuItemSelected(int index)
{
    // Indices outside the label list are ignored.
    if (index >= 0 && index < static_cast<int>(BandwidthLabels().size()))
        MenuItemSelected(2, BandwidthLabels()[At(index)]);
}

void GridTab::SmothingOctMenuItemSelected(int index)
{
    if (index >= 0 && index < static_cast<int>(SmoothingWidthLabels().size()))
        MenuItemSelected(3, SmoothingWidthLabels()[At(index)]);
}

// Checks the cells in column order and stops silently at the first empty or unreadable one. Only
// the smoothing grid's column 2 warns and restores.
void GridTab::CommitRow(int row)
{
    if (!editEnable_ || !ValidRow(row))
        return;
    const auto check = [this, row](int col) {
        const QString t = TextCol(col, row)->text();
        if (t.isEmpty())
            return false;
        return types_[At(col - 1)] != kTypedColumn || ReadLocaleNumber(t).has_value();
    };
    // A start above the stop is settled by copying the stop into the start: 5000 and 2000 become
    // 2000 and 2000.
    const auto order = [this, row] {
        const std::optional<double> start = ReadLocaleNumber(TextCol(1, row)->text());
        const std::optional<double> stop = ReadLocaleNumber(TextCol(2, row)->text());
        if (start && stop && *start > *stop)
            SetText(TextCol(1, row), TextCol(2, row)->text());
    };
    const bool smoothing = types_[2] == kMenuColumn;
    if (!check(1))
        return;
    if (smoothing) {
        // The stop cell is checked before the two are compared: a bad one is
        // refused with the warning and gets its last accepted text back.
        if (!ReadLocaleNumber(TextCol(2, row)->text())) {
            WarnWrongValue();
            SetText(TextCol(2, row), Stored(2, row));
            return;
        }
        order();
    }
    if (!check(2))
        return;
    if (!check(3))
        return;
    // Segment grids order their pair after all three cells pass; the smoothing grid did so before
    // checking column 2.
    if (segmentMark_ == kSegmentGridType)
        order();
    // A commit marks the row as in use, enabled and chosen. It then emits CurveChanged with the
    // accepted texts and re-evaluates the buttons.
    const QString t1 = TextCol(1, row)->text(), t2 = TextCol(2, row)->text(), t3 = TextCol(3, row)->text();
    GridRow& r = rows_[At(row)];
    r.strCol1 = t1;
    r.strCol2 = t2;
    r.strCol3 = t3;
    r.RowEnabled = kRowFlagOn;
    r.RowAdded = kRowFlagOn;
    r.RowSelected = kRowFlagOn;
    emit CurveChanged(row, t1, t2, t3);
    ApplyButtonRule();
}

} // namespace olvo::wizard
