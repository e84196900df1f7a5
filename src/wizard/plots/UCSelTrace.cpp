/*
 * Builds a fixed set of twelve row widgets once, then fills and arranges them from a family's
 * shared trace list. InizializeTraceSelector copies the leading entries and positions into rows_
 * and positions_, shows one frame per row at the height its position gives and hides the rest. A
 * click on a name or a tick changes rows_ or positions_, RefreshRows brings every row's frame,
 * caption, tool tip, swatch and tick up to date, and WriteBack copies rows and positions back into
 * the shared list before UpdateTraceList is raised. Row widget i always belongs to entry i; only
 * its frame moves when positions change.
 */
#include "wizard/plots/UCSelTrace.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "wizard/plots/PlotToolPictures.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>

namespace olvo {

namespace {

// The colour is read as 0x00BBGGRR: the low byte is red, the next green, the third blue, so
// 0x000000FF gives red 255, green 0, blue 0.
QColor Bgr(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The colour swatch of a row: a square filled and bordered in the trace's colour.
class Swatch : public QWidget {
public:
    // The swatch ignores the mouse, so presses on it go to the widgets under it in the row.
    explicit Swatch(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // Keeps the colour and schedules a repaint; paintEvent reads colour_ again.
    void SetColour(uint32_t colour)
    {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Bgr(colour_));
    }

private:
    uint32_t colour_ = 0;
};

// Every geometry in this file is given in twips and turned into pixels here.
int Px(double twips)
{
    return TwipsToPixels(twips);
}

// Rows as laid out in twips.
constexpr int kRowLeft = 60;
// The row frames are 220 twips apart (SelectorRowTopTwips), so a frame 255 twips high reaches 35
// twips into the next row's place.
constexpr int kRowWidth = 1920;
constexpr int kRowHeight = 255;

} // namespace

// An out-of-range row changes nothing. Example: positions {2,0,1} and row 0. First p=2: row 0
// takes 1 and row 2, at 1, takes 2, giving {1,0,2}. Then p=1: row 0 takes 0 and row 1 takes 1,
// giving {0,1,2}. Row 2, which was below row 0, ends where it started.
void BringTraceToTopPositions(std::vector<int16_t>& positions, int row)
{
    if (row < 0 || row >= static_cast<int>(positions.size()))
        return;
    // A position that is not among 0..n would climb for ever; it stops at 0.
    while (positions[static_cast<size_t>(row)] > 0) {
        // p is read before the row moves, so the swap looks for the rows at the old place minus
        // one. When two rows share that place, both step down.
        const int16_t p = positions[static_cast<size_t>(row)];
        positions[static_cast<size_t>(row)] = static_cast<int16_t>(p - 1);
        for (size_t j = 0; j < positions.size(); ++j)
            if (static_cast<int>(j) != row && positions[j] == p - 1)
                positions[j] = p;
    }
}

// Each row below the first adds the 220-twip pitch; the fixed part shrinks by 220 twips when row 2
// is hidden. Example: lastRow 11 with row 2 shown gives 220*11 + 540 = 2960 twips.
int SelectorFullHeightTwips(int lastRow, bool row2Hidden)
{
    return 220 * lastRow + (row2Hidden ? 320 : 540);
}

// All twelve rows are made here; InizializeTraceSelector later hides the rows past the list's end.
UCSelTrace::UCSelTrace(SelectorVariant variant, SharedTraceList& shared, QWidget* parent)
    : QWidget(parent), variant_(variant), shared_(shared)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(pal);

    label1_ = new SkinLabel(this);
    label1_->setGeometry(Px(105), Px(15), Px(990), Px(165));
    label1_->SetCaption(QStringLiteral("TRACES"));
    label1_->SetTextColour(QColor(0xA0, 0xA0, 0xA0));
    QFont titleFont(QStringLiteral("DejaVu Serif"));
    titleFont.setPointSizeF(6.75);
    label1_->setFont(titleFont);
    // A double click on the title collapses or expands the panel, the same as a click on the edit
    // picture.
    connect(label1_, &SkinLabel::DoubleClicked, this, &UCSelTrace::ToggleCollapse);

    imageEdit_ = new SkinLabel(this);
    imageEdit_->setGeometry(Px(1740), 0, Px(180), Px(180));
    imageEdit_->SetPicture(PlotToolPicture(PlotTool::Edit, 0));
    imageEdit_->SetHandPointer(true);
    connect(imageEdit_, &SkinLabel::Clicked, this, &UCSelTrace::ToggleCollapse);

    QFont nameFont(QStringLiteral("DejaVu Sans Condensed"));
    nameFont.setPointSizeF(8.25);
    // Each row is a frame holding a swatch, a name, a tick and a click label. The click label
    // spans the swatch and the name, so a press on either selects the trace.
    for (int i = 0; i < kSelectorRows; ++i) {
        RowWidgets& r = rowWidgets_[static_cast<size_t>(i)];
        r.frame = new QWidget(this);
        r.frame->setAutoFillBackground(true);
        QPalette rp = r.frame->palette();
        rp.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        r.frame->setPalette(rp);
        r.frame->setGeometry(Px(kRowLeft), Px(SelectorRowTopTwips(i)), Px(kRowWidth), Px(kRowHeight));
        auto* swatch = new Swatch(r.frame);
        r.swatch = swatch;
        r.name = new SkinLabel(r.frame);
        r.name->setFont(nameFont);
        r.name->SetTextColour(QColor(0xA0, 0xA0, 0xA0));
        r.name->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The name ignores the mouse so that presses on it reach the click label.
        r.name->setAttribute(Qt::WA_TransparentForMouseEvents);
        r.name->setGeometry(Px(300), Px(15), Px(1350), Px(225));
        r.tick = new SkinLabel(r.frame);
        r.tick->setGeometry(Px(1665), Px(30), Px(195), Px(195));
        r.click = new SkinLabel(r.frame);
        r.click->setGeometry(0, 0, Px(1695), Px(kRowHeight));
        r.click->SetHandPointer(true);
        r.swatch->setGeometry(Px(60), Px(60), Px(135), Px(135));
        // RefreshRows replaces this caption with the trace's name once a list is taken.
        r.name->SetCaption(QStringLiteral("Channel view"));
        // Each handler captures the row index i, which is the entry index and not the row's
        // current position.
        connect(r.click, &SkinLabel::Clicked, this, [this, i] { ClickName(i); });
        connect(r.tick, &SkinLabel::Clicked, this, [this, i] { ClickTick(i); });
    }
    // The panel starts at the height of all twelve rows with row 2 shown.
    resize(Px(kSelectorWidthTwips), Px(SelectorFullHeightTwips(kSelectorRows - 1, false)));
}

// Only the calculation variant ever hides row 2.
bool UCSelTrace::Row2Hidden() const
{
    return variant_ == SelectorVariant::Calculation && hideRow2_;
}

void UCSelTrace::InizializeTraceSelector(int idPlot)
{
    idPlot_ = idPlot;
    // The selector has twelve rows; a longer list shows its first twelve.
    const size_t n = std::min({shared_.entries.size(), shared_.positions.size(), static_cast<size_t>(kSelectorRows)});
    if (n < shared_.entries.size())
        qWarning() << "trace selector: list of" << shared_.entries.size() << "traces cut to" << kSelectorRows;
    rows_.assign(shared_.entries.begin(), shared_.entries.begin() + static_cast<std::ptrdiff_t>(n));
    positions_.assign(shared_.positions.begin(), shared_.positions.begin() + static_cast<std::ptrdiff_t>(n));
    // An empty list gives lastRow_ -1: no row is shown and every row loop is skipped.
    lastRow_ = static_cast<int>(n) - 1;
    topTrace_ = shared_.topTrace;
    // Without a lookup, row 2 is never hidden. With one, row 2 is hidden when the lookup reports a
    // kind other than 0 for this plot.
    hideRow2_ = variant_ == SelectorVariant::Calculation && hostKind_ && hostKind_(idPlot) != 0;

    for (int i = 0; i <= lastRow_; ++i) {
        RowWidgets& r = rowWidgets_[static_cast<size_t>(i)];
        if (Row2Hidden() && i == 2) {
            r.frame->setVisible(false);
            continue;
        }
        r.frame->setVisible(true);
        // Keeps the click label above the row's other children.
        r.click->raise();
        r.frame->move(Px(kRowLeft), Px(SelectorRowTopTwips(positions_[static_cast<size_t>(i)])));
    }
    for (int i = lastRow_ + 1; i < kSelectorRows; ++i)
        rowWidgets_[static_cast<size_t>(i)].frame->setVisible(false);

    // Row2Hidden takes one row's pitch off the expanded height.
    fullHeight_ = SelectorFullHeightTwips(lastRow_, Row2Hidden());
    resize(Px(kSelectorWidthTwips), Px(fullHeight_));
    expanded_ = 1;
    // Applies the shared top trace again and, through RefreshRows, fills every row's caption, tip,
    // swatch and tick.
    BringTraceToTop(topTrace_);
    imageEdit_->SetPicture(PlotToolPicture(PlotTool::Edit, 0));
}

void UCSelTrace::BringTraceToTop(int row)
{
    BringTraceToTopPositions(positions_, row);
    // An out-of-range row leaves the positions and topTrace_ as they were; RefreshRows still runs.
    if (row >= 0 && row <= lastRow_)
        topTrace_ = row;
    RefreshRows();
}

// Each widget property is set only when it differs, so an unchanged row is not repainted.
void UCSelTrace::RefreshRows()
{
    const QString irCutWin = GetLanguageText(QStringLiteral("StrIRCutWin"));
    // Only the verify variant uses the verify family's long names; the calculation and listen
    // variants both use the calculation family's.
    const PlotFamily family = variant_ == SelectorVariant::Verify ? PlotFamily::Verify : PlotFamily::Calculation;
    for (int i = 0; i <= lastRow_; ++i) {
        RowWidgets& r = rowWidgets_[static_cast<size_t>(i)];
        const TraceRecord& t = rows_[static_cast<size_t>(i)];
        const QPoint at(Px(kRowLeft), Px(SelectorRowTopTwips(positions_[static_cast<size_t>(i)])));
        if (r.frame->pos() != at)
            r.frame->move(at);
        if (r.name->Caption() != t.TraceName)
            r.name->SetCaption(t.TraceName);
        const QString tip = TraceLongName(family, t.TraceName, irCutWin);
        if (r.click->toolTip() != tip)
            r.click->setToolTip(tip);
        // TraceColorText is the colour as decimal text; the swatch updates only when the parsed
        // value changes.
        const uint32_t colour = ColourFromText(t.TraceColorText);
        if (r.colour != colour) {
            r.colour = colour;
            // The swatch is always a Swatch made in the constructor.
            static_cast<Swatch*>(r.swatch)->SetColour(colour);
        }
        SetTick(i);
    }
}

void UCSelTrace::SetTick(int row)
{
    RowWidgets& r = rowWidgets_[static_cast<size_t>(row)];
    // Any nonzero Visible counts as shown and takes picture element 1.
    r.tickElement = rows_[static_cast<size_t>(row)].Visible != 0 ? 1 : 0;
    r.tick->SetPicture(PlotToolPicture(PlotTool::Check, r.tickElement));
}

// The shared vectors grow to fit the rows but never shrink, so shared entries past the twelve
// taken stay untouched.
void UCSelTrace::WriteBack()
{
    const size_t n = rows_.size();
    shared_.entries.resize(std::max(shared_.entries.size(), n));
    shared_.positions.resize(std::max(shared_.positions.size(), n));
    std::copy(rows_.begin(), rows_.end(), shared_.entries.begin());
    std::copy(positions_.begin(), positions_.end(), shared_.positions.begin());
}

void UCSelTrace::ClickName(int row)
{
    if (row < 0 || row > lastRow_)
        return;
    BringTraceToTop(row);
    WriteBack();
    // The clicked row becomes the selection that is reported.
    emit UpdateTraceList(idPlot_, row);
}

void UCSelTrace::ClickTick(int row)
{
    if (row < 0 || row > lastRow_)
        return;
    TraceRecord& t = rows_[static_cast<size_t>(row)];
    // The bitwise complement swaps 0 and -1.
    t.Visible = static_cast<int16_t>(~t.Visible);
    // Calls BringTraceToTop on the current top row, which leaves the positions as they are but
    // runs RefreshRows, so the tick redraws.
    BringTraceToTop(topTrace_);
    WriteBack();
    // A tick click reports the current top trace, not the clicked row.
    emit UpdateTraceList(idPlot_, topTrace_);
}

void UCSelTrace::ToggleCollapse()
{
    expanded_ = 1 - expanded_;
    imageEdit_->SetPicture(PlotToolPicture(PlotTool::Edit, expanded_ == 1 ? 0 : 1));
    // Collapsed, the panel is 210 twips high, enough for the title and the edit picture, which end
    // at 180 twips.
    resize(width(), Px(expanded_ == 1 ? fullHeight_ : kSelectorCollapsedTwips));
}

void UCSelTrace::setCheckbox(const std::vector<int16_t>& valCheckbox)
{
    // Values past the last row are ignored; rows past the values keep their flags.
    const int n = std::min(static_cast<int>(valCheckbox.size()), lastRow_ + 1);
    for (int i = 0; i < n; ++i)
        rows_[static_cast<size_t>(i)].Visible = valCheckbox[static_cast<size_t>(i)];
    for (int i = 0; i < n; ++i)
        SetTick(i);
    // The rows go back into the shared entries; the positions stay.
    shared_.entries.resize(std::max(shared_.entries.size(), rows_.size()));
    std::copy(rows_.begin(), rows_.end(), shared_.entries.begin());
}

// isHidden tests the frame's own flag, so the answer does not depend on whether the selector
// itself is on screen.
bool UCSelTrace::RowShown(int row) const
{
    return row >= 0 && row < kSelectorRows && !rowWidgets_[static_cast<size_t>(row)].frame->isHidden();
}

// These read-outs do no range check; row must be in 0..11.
QString UCSelTrace::RowCaption(int row) const
{
    return rowWidgets_[static_cast<size_t>(row)].name->Caption();
}

QString UCSelTrace::RowToolTip(int row) const
{
    return rowWidgets_[static_cast<size_t>(row)].click->toolTip();
}

uint32_t UCSelTrace::RowColour(int row) const
{
    return rowWidgets_[static_cast<size_t>(row)].colour;
}

} // namespace olvo
