/*
 * The session file list: the constructor builds a viewport frame (frameBase_), a moving frame
 * inside it that holds the rows (frameMobile_) and a scroll bar; each row gets a frame, a border
 * shape, a name label and a check picture, kept in the parallel vectors frameRow_, shape_, label_,
 * check_ and shownCheck_, all indexed by row like rows_. InitGrid must run once before the other
 * calls do anything. AddAllRowUsed fills rows and grows the list, and FinishAdd or refreshGrid
 * stacks the used rows and sizes the viewport. LayoutRows then sets widths and the scroll range,
 * and scrolling moves frameMobile_ up by whole rows.
 */
#include "wizard/grids/GridTabFile.h"

#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "wizard/grids/GridTab.h"
#include "wizard/frame/WizardImages.h"

#include <QDebug>

namespace olvo::wizard {

namespace {

// Twips.
constexpr double kRowPitch = 330;
// A row is 315 twips tall on a 330-twip pitch, which leaves 15 twips between rows.
constexpr double kRowHeight = 315;
constexpr double kRowWidth = 3225;
// The row width while the scroll bar shows, 240 twips narrower than kRowWidth.
constexpr double kNarrowWidth = 2985;
// Five row pitches (5 × 330), the tallest the viewport gets.
constexpr double kViewportMax = 1650;
// With kScrollWidth the bar spans 3030 to 3225 twips, ending where a full-width row ends.
constexpr double kScrollLeft = 3030;
// Where the bar is parked when no scrolling is needed, far right of the control's 3255-twip width,
// so it is out of view.
constexpr double kScrollAway = 12730;
constexpr double kScrollWidth = 195;

const QColor& kListBack = kTableBack;
const QColor& kRowBack = kTableRowBack;
const QColor& kBorderNormal = kRowFrameNormal;
const QColor& kBorderSelected = kRowFrameSelected;
const QColor& kNameText = kTableText;


size_t At(int i) { return static_cast<size_t>(i); }

// Maps a bool to the row flag values stored in SessionFileRow.
int16_t Flag(bool b) { return b ? kRowFlagOn : kRowFlagOff; }

} // namespace

// Both frames and the control share the list background; rows are children of frameMobile_, so
// moving that one frame scrolls every row.
GridTabFile::GridTabFile(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kListBack);
    setPalette(p);
    frameBase_ = FilledFrame(this, kListBack);
    frameMobile_ = FilledFrame(frameBase_, kListBack);
    vScroll1_ = new UCvScroll(this);
    vScroll1_->setGeometry(TwipsToPixels(kScrollLeft), TwipsToPixels(30), TwipsToPixels(kScrollWidth),
                           TwipsToPixels(1905));
    // Both scroll signals end in ScrollContent, one with the value it carries and one reading the
    // bar's current value.
    connect(vScroll1_, &UCvScroll::ValueChanged, this, [this](int value) { ScrollContent(value); });
    connect(vScroll1_, &UCvScroll::ValueScrollChanged, this, [this] { ScrollContent(vScroll1_->ucmValue()); });
}

GridTabFile::~GridTabFile() = default;

// Every control is created at the top of the row frame; refreshGrid places the rows later. The
// lambdas capture i, so a row's controls must sit at index i in every vector.
void GridTabFile::LoadRowControls(int i)
{
    QWidget* row = FilledFrame(frameMobile_, kRowBack);
    row->setGeometry(0, 0, TwipsToPixels(kRowWidth), TwipsToPixels(kRowHeight));
    row->show();
    row->raise();
    auto* shape = new ShapeBox(row, Qt::black, kBorderNormal, 0);
    shape->setGeometry(0, 0, TwipsToPixels(kNarrowWidth), TwipsToPixels(kRowHeight));
    shape->show();
    shape->raise();
    auto* label = new SkinLabel(row);
    label->SetTextColour(kNameText);
    label->SetFontPointSize(8);
    label->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(TwipsToPixels(330), TwipsToPixels(60), TwipsToPixels(2610), TwipsToPixels(225));
    label->setCursor(Qt::PointingHandCursor);
    label->show();
    label->raise();
    auto* check = new SkinLabel(row);
    check->setGeometry(TwipsToPixels(90), TwipsToPixels(60), TwipsToPixels(195), TwipsToPixels(195));
    check->setCursor(Qt::PointingHandCursor);
    check->show();
    check->raise();
    // SelectRow checks the index itself, so only the edit flag is tested here.
    connect(label, &SkinLabel::Clicked, this, [this, i] {
        if (editEnable_)
            SelectRow(i, true);
    });
    // A double click is a click, then the double click: the row is chosen
    // twice, then stored once.
    connect(label, &SkinLabel::DoubleClicked, this, [this, i] {
        if (!editEnable_ || !ValidRow(i))
            return;
        SelectRow(i, true);
        emit SendStoreFile(i);
    });
    // A click on a row that is already checked does nothing; only an unchecked row is chosen.
    connect(check, &SkinLabel::Clicked, this, [this, i] {
        if (editEnable_ && ValidRow(i) && rows_[At(i)].checked == kRowFlagOff)
            SelectRow(i, true);
    });
    // A slot that already exists is reused; otherwise the controls are appended, which assumes i
    // equals the current size. A cached picture of -1 matches neither 0 nor 1, so the first
    // ShowCheck always writes.
    if (At(i) < frameRow_.size()) {
        frameRow_[At(i)] = row;
        shape_[At(i)] = shape;
        label_[At(i)] = label;
        check_[At(i)] = check;
        shownCheck_[At(i)] = -1;
    } else {
        frameRow_.push_back(row);
        shape_.push_back(shape);
        label_.push_back(label);
        check_.push_back(check);
        shownCheck_.push_back(-1);
    }
}

// Child controls are deleted before their frame. The vector slots stay in place; RemoveAllRow
// shrinks the vectors right after its loop.
void GridTabFile::UnloadRowControls(int i)
{
    delete shape_[At(i)];
    delete label_[At(i)];
    delete check_[At(i)];
    delete frameRow_[At(i)];
}

// Refused when the list is already set up (nItemMax_ no longer -1) or the count is negative. Rows
// 0..nItemMax are created, and row 0 is marked used with an empty caption and an unchecked
// picture. editEnable_ is set before refreshGrid so the first layout sees it.
void GridTabFile::InitGrid(int nItemMax, bool tEditEnable)
{
    if (nItemMax_ >= 0 || nItemMax < 0) {
        qWarning() << "session list: set-up refused (once only)";
        return;
    }
    // While set, every guarded write happens and is counted, so the first layout writes every
    // property.
    writes_.always = true;
    rows_.assign(At(nItemMax + 1), SessionFileRow{});
    for (int i = 0; i <= nItemMax; ++i)
        LoadRowControls(i);
    nItemMax_ = nItemMax;
    vScroll1_->InitUCvScroll(100, 0, 0, true, 200);
    rows_[0].used = kRowFlagOn;
    label_[0]->SetCaption(QString());
    ShowCheck(0, false);
    editEnable_ = tEditEnable;
    refreshGrid();
    writes_.always = false;
}

int GridTabFile::CountUsedRows() const
{
    int n = 0;
    for (const SessionFileRow& r : rows_)
        n += r.used == kRowFlagOn ? 1 : 0;
    return n - 1;
}

// Compares the cached picture index (0 or 1) and only sets and counts a new picture when it
// differs.
void GridTabFile::ShowCheck(int i, bool checked)
{
    const int picture = checked ? 1 : 0;
    if (shownCheck_[At(i)] == picture)
        return;
    shownCheck_[At(i)] = picture;
    check_[At(i)]->SetPicture(CheckImage(checked, TwipsToPixels(195)));
    writes_.Wrote();
}

// A mark sets selected and checked together. The cache is reset, so the picture is set and counted
// on every mark even when it is unchanged.
void GridTabFile::MarkRow(int i, bool marked)
{
    SessionFileRow& r = rows_[At(i)];
    r.selected = Flag(marked);
    r.checked = Flag(marked);
    if (shape_[At(i)]->SetBorder(marked ? kBorderSelected : kBorderNormal))
        writes_.Wrote();
    // The pass sets the check picture every time.
    shownCheck_[At(i)] = -1;
    ShowCheck(i, marked);
}

// Refused for a negative item or before InitGrid. The list grows one row at a time: with nItemMax_
// 2 and item 5, rows 3, 4 and 5 are created, and 3 and 4 keep default data (not used) and stay
// hidden. The border is reset to normal even when rowSelected is set; only the flag is stored.
// Nothing is laid out here; FinishAdd calls refreshGrid.
void GridTabFile::AddAllRowUsed(int item, const QString& strName, bool fCheck, bool rowEnabled, bool rowSelected)
{
    if (item < 0 || nItemMax_ < 0) {
        qWarning() << "session list: no row" << item;
        return;
    }
    // Rows come with consecutive indexes; any gap is filled with rows not in use.
    while (nItemMax_ < item) {
        ++nItemMax_;
        rows_.resize(At(nItemMax_ + 1));
        LoadRowControls(nItemMax_);
    }
    SessionFileRow& r = rows_[At(item)];
    r.name = strName;
    r.checked = Flag(fCheck);
    r.used = kRowFlagOn;
    r.enabled = Flag(rowEnabled);
    r.selected = Flag(rowSelected);
    if (shape_[At(item)]->SetBorder(kBorderNormal))
        writes_.Wrote();
    if (label_[At(item)]->Caption() != strName) {
        label_[At(item)]->SetCaption(strName);
        writes_.Wrote();
    }
    ShowCheck(item, fCheck);
    // The tooltip is set on every call and is not counted.
    label_[At(item)]->setToolTip(QStringLiteral("Double Click to Store AEQ"));
}

// Row 0's controls are kept but its data is reset, so it is no longer used and CountUsedRows gives
// -1 until it is added again. No refresh runs here.
void GridTabFile::RemoveAllRow()
{
    if (nItemMax_ < 0)
        return;
    for (int i = 1; i <= nItemMax_; ++i)
        UnloadRowControls(i);
    nItemMax_ = 0;
    rows_.assign(1, SessionFileRow{});
    frameRow_.resize(1);
    shape_.resize(1);
    label_.resize(1);
    check_.resize(1);
    shownCheck_.resize(1);
}

// Only the stored name and caption change; the check picture and the layout are untouched.
void GridTabFile::RefreshName(int item, const QString& strName)
{
    if (!ValidRow(item)) {
        qWarning() << "session list: no row" << item;
        return;
    }
    rows_[At(item)].name = strName;
    if (label_[At(item)]->Caption() != strName) {
        label_[At(item)]->SetCaption(strName);
        writes_.Wrote();
    }
}

// Every row, hidden or not, is unmarked and reported, even when editing is off or the index is
// invalid; then nothing is marked. With raiseSelect false (SettaItemFocus) the row is marked
// without SendItemSelect.
void GridTabFile::SelectRow(int index, bool raiseSelect)
{
    for (int i = 0; i <= nItemMax_; ++i) {
        MarkRow(i, false);
        emit SendCheckFile(i, kRowFlagOff);
    }
    if (!editEnable_ || !ValidRow(index))
        return;
    MarkRow(index, true);
    emit SendCheckFile(index, kRowFlagOn);
    if (raiseSelect)
        emit SendItemSelect(index);
}

// Used rows are stacked on the 330-twip pitch. The viewport is 1 twip for no rows, 330 × n for one
// to four, and 1650 from five on; for example 3 rows give 990 twips. frameMobile_ keeps its scroll
// offset and is as tall as all shown rows. Current pixel widths are turned back into twips;
// LayoutRows then sets the real widths. AutoSizeGrid is emitted on every refresh.
void GridTabFile::refreshGrid()
{
    if (nItemMax_ < 0)
        return;
    const int shown =
        writes_.StackRows(frameRow_, [this](int i) { return rows_[At(i)].used == kRowFlagOn; }, kRowPitch);
    const double viewport = shown == 0 ? 1 : (shown >= 5 ? kViewportMax : kRowPitch * shown);
    writes_.Put(frameBase_, 0, 0, frameBase_->width() * kTwipsPerPixel, viewport);
    writes_.Put(frameMobile_, 0, frameMobile_->y() * kTwipsPerPixel, frameMobile_->width() * kTwipsPerPixel,
        kRowPitch * shown);
    LayoutRows();
    const QSize size(width(), TwipsToPixels(viewport + 60));
    if (writes_.always || this->size() != size) {
        resize(size);
        writes_.Wrote();
    }
    emit AutoSizeGrid();
}

// n counts row 0 as well. The bar shows from six rows on, because five rows fit the 1650-twip
// viewport.
void GridTabFile::LayoutRows()
{
    const int n = CountUsedRows() + 1;
    const bool scroll = n >= 6;
    const double width = scroll ? kNarrowWidth : kRowWidth;
    const double viewport = frameBase_->height() * kTwipsPerPixel;
    writes_.Put(frameBase_, 0, 0, width, viewport);
    writes_.Put(frameMobile_, 0, frameMobile_->y() * kTwipsPerPixel, width, frameMobile_->height() * kTwipsPerPixel);
    writes_.Put(vScroll1_, scroll ? kScrollLeft : kScrollAway, 0, kScrollWidth, scroll ? viewport : 1905);
    for (int i = 0; i <= nItemMax_; ++i) {
        writes_.Put(shape_[At(i)], 0, 0, width, kRowHeight);
        writes_.Put(label_[At(i)], 330, 60, scroll ? 2610 : 2865, 225);
    }
    // The range follows the rows at every count, so the wheel and the arrows
    // never scroll a short list.
    const int maximum = scroll ? n - 5 : 0;
    if (writes_.always || vScroll1_->ucmMax() != maximum) {
        vScroll1_->SetUcmMax(maximum);
        writes_.Wrote();
    }
    if (vScroll1_->ucmValue() > maximum) {
        vScroll1_->SetUcmValue(maximum);
        writes_.Wrote();
    }
    ScrollContent(vScroll1_->ucmValue());
    // Both cases come to 3255 twips (3030 + 195 + 30 and 3225 + 30), so the control keeps one
    // width.
    const int controlWidth = TwipsToPixels(scroll ? kScrollLeft + kScrollWidth + 30 : kRowWidth + 30);
    if (writes_.always || this->width() != controlWidth) {
        resize(controlWidth, height());
        writes_.Wrote();
    }
}

// One step per row pitch: value 2 puts the content's top at -660 twips.
void GridTabFile::ScrollContent(int value)
{
    writes_.PutTop(frameMobile_, -kRowPitch * value);
}

// Moves one row; at either end of the range nothing is written.
void GridTabFile::ChangeVScroll(int IncDecr)
{
    if (const std::optional<int> v = StepScroll(*vScroll1_, IncDecr))
        ScrollContent(*v);
}

} // namespace olvo::wizard
