/*
 * Builds and runs the plot control of a wizard page: a picture area with axis labels, a tool bar
 * of picture buttons and two typed-limit boxes, and an optional trace selector. The constructor
 * creates every child and wires each tool's signals to the handlers in the tool-bar file. Range
 * records come from PlotFamilyData, picked by plot kind and the plot index set through
 * SetUcPlotIdx, so that index must be set before records are read. Per-kind trace tables are sized
 * by InitCurveTables before any trace or file call succeeds, and resizes rerun the layout, which
 * ends in a redraw.
 */
#include "wizard/plots/WizardPlotView.h"
#include "wizard/plots/WizardPlotViewParts.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotPainter.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace olvo {

using namespace olvo::plot;

namespace {

// Where the picture stands in the control, and the design sizes of the
// labels around it (pixels).
constexpr int kPicLeft = 34;
constexpr int kPicTop = 26;
constexpr int kLabelXHeight = 13;
constexpr int kLabelYWidth = 33;
constexpr int kMinWidth = 822;
constexpr int kMinHeight = 154;
constexpr int kToolTop = 4;
constexpr int kToolSize = 18;
constexpr int kLimitBoxWidth = 52;

// Packs mouse buttons into a bit code: left 1, right 2, middle 4, so left and right held gives 3.
int ButtonCode(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m)
{
    // The same packing for modifiers: Shift 1, Control 2, Alt 4.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

// The picture: paints the plot's kept image and hands it the mouse.
class PlotPicture : public QWidget {
public:
    PlotPicture(WizardPlotView* owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setMouseTracking(true);
        // Declares that every paint covers the whole widget, so Qt skips erasing the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        owner_->PaintPic(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // buttons() alone may not yet include the button just pressed, so it is OR-ed in; left
        // pressed alone gives code 1.
        owner_->PicMouseDown(ButtonCode(e->buttons() | e->button()), ShiftCode(e->modifiers()), e->position().x(),
                             e->position().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        owner_->PicMouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), e->position().x(), e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // On release only the released button is reported, not the ones still held.
        owner_->PicMouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(), e->position().y());
    }

private:
    WizardPlotView* owner_;
};

PlotLimitBox::PlotLimitBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(p);
    setFont(PlotLabelFont(11));
}

// Turns a key event into a character code for keyFilter: Backspace 8, Return and Enter 13, Ctrl
// with a letter its control code (Ctrl+C is 3), otherwise the first character of the text. Returns
// 0 for keys left to QLineEdit, including Delete, Escape, Tab and keys without text.
int PlotLimitBox::KeyCode(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return e.key() - Qt::Key_A + 1;
    const QString text = e.text();
    if (text.isEmpty() || e.key() == Qt::Key_Delete || e.key() == Qt::Key_Escape || e.key() == Qt::Key_Tab)
        return 0;
    return text.at(0).unicode();
}

void PlotLimitBox::keyPressEvent(QKeyEvent* e)
{
    const int code = KeyCode(*e);
    if (code == 0) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // A result of 0 swallows the key, the same code lets QLineEdit handle it, and any other code
    // is inserted as that character in its place.
    const int result = keyFilter(code);
    if (result == 0) {
        e->accept();
        return;
    }
    if (result == code) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    insert(QString(QChar(result)));
}

void PlotLimitBox::focusOutEvent(QFocusEvent* e)
{
    // The base handler runs first, so the box has already lost focus when lostFocus refills it.
    QLineEdit::focusOutEvent(e);
    lostFocus();
}

// Reads the low byte as red, the next as green and the third as blue; the top byte is ignored.
QColor BgrColour(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QFont PlotLabelFont(int pixelSize, bool bold)
{
    // Held in points (a pixel is 0.75 point on the 96 dpi the layout is
    // made for), so that labels that fit their captions can scale them.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    // 12 pixels become 9 points, 11 become 8.25.
    f.setPointSizeF(pixelSize * 0.75);
    f.setBold(bold);
    return f;
}

PlotRangeRecord* PlotFamilyData::Range(int kind, int index)
{
    // The shared store, when attached, replaces the family's own ranges for every read and write.
    return storeRanges != nullptr ? StoreRecord(*storeRanges, kind, index) : ranges.Record(kind, index);
}

const PlotRangeRecord* PlotFamilyData::Range(int kind, int index) const
{
    return storeRanges != nullptr ? StoreRecord(*storeRanges, kind, index) : ranges.Record(kind, index);
}

uint32_t DimColor(uint32_t c)
{
    // Each channel is scaled by 0.8 and rounded, so 255 becomes 204 and 200 becomes 160; the
    // result keeps the same byte order as the input.
    const auto dim = [](uint32_t channel) { return static_cast<uint32_t>(std::lround(channel * 0.8)); };
    return dim((c >> 16) & 0xFF) * 65536 + dim((c >> 8) & 0xFF) * 256 + dim(c & 0xFF);
}

WizardPlotView::WizardPlotView(const PlotViewStyle& style, PlotFamilyData& data, WizardPlotHost& host,
                               QWidget* parent)
    : QWidget(parent),
      data_(data),
      host_(host),
      style_(style),
      traces_(style.family),
      drag_([this](std::function<void()> f) {
          // The drag helper hands over its next step; timer1_ runs it once after 10 ms through
          // Timer1Tick.
          tick_ = std::move(f);
          timer1_->start(10);
      })
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(pal);

    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, &WizardPlotView::Timer1Tick);
    drag_.SetHandler(kDragArea, [this](const DragMove& move) { AreaDragStep(move); });

    imagePlotType_ = new SkinLabel(this);
    labelPlotTypeFix_ = new SkinLabel(this);
    labelPlotTypeFix_->setFont(PlotLabelFont(12, true));
    labelPlotTypeFix_->SetTextColour(QColor(224, 224, 224));
    labelPlotTypeFix_->SetAlignment(Qt::AlignCenter);
    labelPlotTypeFix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelPlotTypeFix_->SetCaption(QStringLiteral("IR TIME"));
    labelPlotType_ = new SkinLabel(this);
    labelPlotType_->setToolTip(QStringLiteral("Select Plot type"));
    labelPlotType_->SetHandPointer(true);
    connect(labelPlotType_, &SkinLabel::Clicked, this, &WizardPlotView::ClickPlotType);

    const std::array<PlotTool, 12> kinds = {PlotTool::Log,      PlotTool::Lin,     PlotTool::ToOriginal,
                                            PlotTool::Zoom,     PlotTool::Shift,   PlotTool::ZoomMeno,
                                            PlotTool::ZoomPiu,  PlotTool::Adapt,   PlotTool::Undo,
                                            PlotTool::Redo,     PlotTool::Text,    PlotTool::Text};
    // Lays the twelve tools left to right from the picture's left edge with a 1-pixel gap: the
    // first at 34, the second at 53, the third at 76 after the extra 4-pixel group gap. The two
    // Text frames take 54 pixels instead of 18.
    int x = kPicLeft;
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto* t = new PlotToolImage(kinds[i], this);
        tools_[i] = t;
        const bool frame = kinds[i] == PlotTool::Text;
        t->setGeometry(x, kToolTop, frame ? kLimitBoxWidth + 2 : kToolSize, kToolSize);
        x += (frame ? kLimitBoxWidth + 2 : kToolSize) + 1;
        if (i == 1 || i == 7 || i == 9)
            x += 4;   // the scale, view and history groups
        if (!frame)
            t->SetHandPointer(true);
    }
    const auto tool = [this](Tool t) { return tools_[static_cast<size_t>(t)]; };
    connect(tool(Tool::LinLog0), &SkinLabel::Clicked, this, [this] { ClickLinLog(0); });
    connect(tool(Tool::LinLog1), &SkinLabel::Clicked, this, [this] { ClickLinLog(1); });
    connect(tool(Tool::ToOriginal), &SkinLabel::Clicked, this, &WizardPlotView::ClickToOriginal);
    connect(tool(Tool::Zoom), &SkinLabel::Clicked, this, &WizardPlotView::ClickZoom);
    connect(tool(Tool::Shift), &SkinLabel::Clicked, this, &WizardPlotView::ClickShift);
    connect(tool(Tool::Adapt), &SkinLabel::MouseDown, this, [this] { AdaptDown(); });
    connect(tool(Tool::Adapt), &SkinLabel::MouseUp, this, [this] { AdaptUp(); });
    connect(tool(Tool::ZoomX0), &SkinLabel::MouseDown, this, [this] { ZoomXDown(0); });
    connect(tool(Tool::ZoomX0), &SkinLabel::MouseUp, this, [this] { ZoomXUp(0); });
    connect(tool(Tool::ZoomX1), &SkinLabel::MouseDown, this, [this] { ZoomXDown(1); });
    connect(tool(Tool::ZoomX1), &SkinLabel::MouseUp, this, [this] { ZoomXUp(1); });
    connect(tool(Tool::Undo), &SkinLabel::MouseDown, this, [this] { UndoRedoDown(0); });
    connect(tool(Tool::Redo), &SkinLabel::MouseDown, this, [this] { UndoRedoDown(1); });
    connect(tool(Tool::Undo), &SkinLabel::MouseUp, this, [this] { UndoRedoUp(); });
    connect(tool(Tool::Redo), &SkinLabel::MouseUp, this, [this] { UndoRedoUp(); });
    // Each limit box sits 1 pixel inside its frame, and its index (0 low, 1 high) is bound into
    // the key and focus callbacks.
    for (int i = 0; i < 2; ++i) {
        SkinLabel* frame = tool(i == 0 ? Tool::Frame0 : Tool::Frame1);
        auto* box = new PlotLimitBox(this);
        box->setGeometry(frame->x() + 1, frame->y() + 1, frame->width() - 2, frame->height() - 2);
        box->keyFilter = [this, i](int key) { return LimitKeyPress(i, key); };
        box->lostFocus = [this, i] { LimitLostFocus(i); };
        text1_[static_cast<size_t>(i)] = box;
    }

    labelShowAxis_ = new SkinLabel(this);
    labelShowAxis_->setFont(PlotLabelFont(14, true));
    labelShowAxis_->SetTextColour(QColor(0, 255, 0));
    labelShowAxis_->SetAutoSize(true);
    labelShowAxis_->move(kPicLeft, kToolTop);
    labelShowAxis_->setAttribute(Qt::WA_TransparentForMouseEvents);

    pic_ = new PlotPicture(this, this);
    pic_->setGeometry(kPicLeft, kPicTop, 100, 100);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(QColor(0x20, 0x20, 0x20));

    auto axisLabel = [this](Qt::Alignment alignment, int width) {
        auto* l = new SkinLabel(this);
        l->setFont(PlotLabelFont(10));
        l->SetTextColour(QColor(0xC0, 0xC0, 0xC0));
        l->SetAlignment(alignment | Qt::AlignVCenter);
        l->resize(width, kLabelXHeight);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    for (size_t i = 0; i < labelX_.size(); ++i) {
        labelX_[i] = axisLabel(Qt::AlignHCenter, style_.labelXWidth);
        // Only the first five X labels start visible; ResetViewState shows the rest.
        labelX_[i]->setVisible(i <= 4);
    }
    for (SkinLabel*& l : labelY_)
        l = axisLabel(Qt::AlignRight, kLabelYWidth);

    if (style_.selector) {
        // The selector is a child of the picture, so LayoutPlotArea positions it in picture
        // coordinates.
        selector_ = new UCSelTrace(*style_.selector, data_.selectorList, pic_);
        selector_->SetHostKindLookup([this](int) { return plotType_; });
        connect(selector_, &UCSelTrace::UpdateTraceList, this,
                [this](int, int tsel) { UpdateTraceOrder(plotType_, tsel); });
        selector_->setVisible(false);
    }

    for (auto& line : lineAreaSelect_) {
        line = new QWidget(pic_);
        line->setAutoFillBackground(true);
        QPalette lp = line->palette();
        lp.setColor(QPalette::Window, BgrColour(0xFFC0FF));
        line->setPalette(lp);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A new instance: the initialisation of the design. The family's
    // constructor lays the plot out once its own children exist.
    span_.Set(10.0, 22000.0);
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
    // Only the first three pan slots are cleared here, as in ResetViewState.
    axisReference_[0] = axisReference_[1] = axisReference_[2] = 0.0;
    panStep_ = 0.5;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    resize(kMinWidth, 300);
}

// ---- properties -----------------------------------------------------------

void WizardPlotView::SetUcPlotIdx(int value)
{
    // Indexes 0 to 2 only; anything else is logged and the old index kept.
    if (value < 0 || value > 2) {
        qWarning() << style_.name << ": index" << value << "refused";
        return;
    }
    plotIdx_ = value;
}

void WizardPlotView::SetUcPlotEnabled(bool value)
{
    plotEnabled_ = value;
    RedrawPlot();
}

int WizardPlotView::XScaleMode(int kind) const
{
    // Kinds outside 0 to 5 read as mode 0.
    return kind >= 0 && kind <= 5 ? xScaleMode_[static_cast<size_t>(kind)] : 0;
}

int WizardPlotView::NavSlot(int kind)
{
    // Maps the navigated kinds to slots 0 to 3 of the histories and pan offsets; -1 marks a kind
    // without navigation.
    switch (kind) {
    case kKindTime: return 0;
    case kKindMagnitude: return 1;
    case kKindUnwrappedPhase: return 2;
    case kKindGroupDelay: return 3;
    default: return -1;
    }
}

double WizardPlotView::AxisReference(int kind) const
{
    const int slot = NavSlot(kind);
    return slot < 0 ? 0.0 : axisReference_[static_cast<size_t>(slot)];
}

const ViewHistory& WizardPlotView::History(int kind) const
{
    const int slot = NavSlot(kind);
    // A kind without a slot gets slot 0's history rather than an error.
    return histories_[static_cast<size_t>(slot < 0 ? 0 : slot)];
}

PlotRangeRecord* WizardPlotView::Record(int kind)
{
    return data_.Range(kind, plotIdx_);
}

const PlotRangeRecord* WizardPlotView::Record(int kind) const
{
    return data_.Range(kind, plotIdx_);
}

QChar WizardPlotView::DecimalSeparator() const
{
    return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.');
}

// ---- set-up ---------------------------------------------------------------

void WizardPlotView::ResetViewState()
{
    // Shows X labels 5 to 20, the ones the constructor hid.
    for (int i = 5; i < 21; ++i) {
        labelX_[static_cast<size_t>(i)]->setVisible(true);
        labelX_[static_cast<size_t>(i)]->raise();
    }
    span_.Set(10.0, 22000.0);
    drag_.Release();
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
    // Resets the scale mode of kinds 0 to 4.
    for (int k = 0; k < 5; ++k)
        xScaleMode_[static_cast<size_t>(k)] = 0;
    // The group-delay pan is kept.
    axisReference_[0] = axisReference_[1] = axisReference_[2] = 0.0;
    panStep_ = 0.5;
    zoomDragMode_ = shiftDragMode_ = false;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
}

bool WizardPlotView::InitCurveTables(const std::array<int, kPlotKinds>& last)
{
    // A refused size leaves the tables as they were and reports false.
    if (!traces_.Resize(last)) {
        qWarning() << style_.name << plotIdx_ << ": InitCurve(" << last[0] << last[1] << last[2] << last[3] << last[4]
                   << ") refused";
        return false;
    }
    std::optional<PerKindValues> stored;
    const QString path = TraceFilePath(style_.family, data_.aeqFolder, plotIdx_, true);
    // Stored positions are read only when a folder is set and a path comes back; otherwise the
    // colour tables take their defaults alone.
    if (!data_.aeqFolder.isEmpty() && !path.isEmpty())
        stored = ReadTracePositionFile(path, last);
    traces_.SetDefaultTables(data_.colourTables, stored);
    span_.Set(10.0, 22000.0);
    return true;
}

bool WizardPlotView::MarkCurve(int ix, int kind, uint32_t colour)
{
    if (kind < 0 || kind > 4)
        return false;
    if (!traces_.ValidTrace(kind, ix)) {
        qWarning() << style_.name << plotIdx_ << ": curve of trace" << ix << "kind" << kind << "refused";
        return false;
    }
    CurveRecord& r = traces_.Curve(kind, ix);
    r.CurveColor = colour;
    // -1 is the value stored to mark the curve as present.
    r.HasCurve = -1;
    // Curves of another kind are drawn when that kind is next shown.
    if (kind == plotType_)
        RedrawPlot();
    return true;
}

// ---- traces ---------------------------------------------------------------

bool WizardPlotView::TraceVisible(int kind, int trace) const
{
    return traces_.ValidTrace(kind, trace) && traces_.Trace(kind, trace).Visible != 0;
}

void WizardPlotView::FillTraceSelector()
{
    data_.activePlotIndex = plotIdx_;
    if (selector_ == nullptr)
        return;
    // The shared list is refilled only for kinds 0 to 4 once tables are sized; the selector is
    // reinitialised in every case.
    if (plotType_ >= 0 && plotType_ <= 4 && traces_.Sized())
        traces_.FillShared(plotType_, data_.selectorList);
    selector_->InizializeTraceSelector(plotIdx_);
}

void WizardPlotView::UpdateTraceOrder(int tplotType, int /*nTraceSel*/)
{
    if (traces_.Sized())
        traces_.TakeShared(tplotType, data_.selectorList);
    AfterTraceOrderTaken();
    RedrawPlot();
}

void WizardPlotView::ReInitPosTrace(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    const std::array<int, 5> counts{nTime, nMod, nPhase, nUnwr, nGd};
    for (int k = 0; k < 5; ++k) {
        // Every count must equal the present table size; one mismatch logs and returns with
        // nothing reset.
        if (!traces_.Sized() || counts[static_cast<size_t>(k)] != traces_.Last(k)) {
            qWarning() << style_.name << plotIdx_ << ": ReInitPosTrace with other counts refused";
            return;
        }
    }
    traces_.SetDefaultTables(data_.colourTables, std::nullopt);
    traces_.SetDefaultVisibility();
    if (selector_ != nullptr)
        selector_->setCheckbox(traces_.KindVisibility(plotType_));
    RefreshPlotKindView();
}

bool WizardPlotView::LoaPlotTraces(int idx)
{
    if (!traces_.Sized())
        return false;
    std::optional<PerKindValues> values;
    // An index or folder that cannot hold files falls back to default visibility after a warning.
    if (TraceFilesKept(idx)) {
        values = ReadTraceVisibilityFile(TraceFilePath(style_.family, data_.aeqFolder, idx, false),
                                         traces_.LastIndexes());
    } else {
        qWarning() << style_.name << ": visibility file" << idx << "refused";
    }
    if (values)
        traces_.SetVisibility(*values);
    else
        traces_.SetDefaultVisibility();
    if (plotType_ >= 0 && plotType_ <= 4 && selector_ != nullptr)
        selector_->setCheckbox(traces_.KindVisibility(plotType_));
    // True only when a visibility file was read; defaults applied return false.
    return values.has_value();
}

bool WizardPlotView::TraceFilesKept(int idx) const
{
    // Files are kept only for plot indexes 0 to 2, with sized tables, a folder and a non-empty
    // path.
    return traces_.Sized() && idx >= 0 && idx <= 2 && !data_.aeqFolder.isEmpty() &&
           !TraceFilePath(style_.family, data_.aeqFolder, idx, false).isEmpty();
}

void WizardPlotView::WriteTraces(int idx, bool positions)
{
    const char* what = positions ? "order" : "visibility";
    if (!TraceFilesKept(idx)) {
        qWarning() << style_.name << ":" << what << "file" << idx << "not written";
        return;
    }
    const QString path = TraceFilePath(style_.family, data_.aeqFolder, idx, positions);
    // positions true writes the order file, false the visibility file; a failed write is only
    // logged.
    if (!WriteTraceFile(path, positions ? traces_.Positions() : traces_.Visibility()))
        qWarning() << style_.name << ":" << what << "file" << idx << "could not be written";
}

void WizardPlotView::SavePlotTraces(int idx)
{
    WriteTraces(idx, false);
}

void WizardPlotView::SavePlotPosTraces(int idx)
{
    WriteTraces(idx, true);
}

// ---- layout -----------------------------------------------------------------

void WizardPlotView::resizeEvent(QResizeEvent*)
{
    LayoutPlotArea();
}

void WizardPlotView::SetTitle(int kind)
{
    labelPlotTypeFix_->SetCaption(PlotKindName(kind));
    PlaceKindSelector();
}

// The plot-kind selector (a picture under a click area) stands centred over
// the title and is wide enough for the title's text.
void WizardPlotView::PlaceKindSelector()
{
    // At least 120 pixels, otherwise the title text plus 40; the selector is centred over the
    // title label.
    const int width =
        std::max(120, QFontMetrics(labelPlotTypeFix_->font()).horizontalAdvance(labelPlotTypeFix_->Caption()) + 40);
    const int x = labelPlotTypeFix_->x() + labelPlotTypeFix_->width() / 2 - width / 2;
    const QRect at(x, kToolTop, width, kToolSize);
    // The picture is rebuilt only when the place changes, but the stacking order is set on every
    // call.
    if (labelPlotType_->geometry() != at) {
        labelPlotType_->setGeometry(at);
        imagePlotType_->setGeometry(at);
        imagePlotType_->SetPicture(PlotToolPicture(PlotTool::PlotType, 0, at.size()));
    }
    imagePlotType_->lower();
    labelPlotType_->raise();
}

void WizardPlotView::LayoutPlotArea()
{
    const int realW = width(), realH = height();
    const int w = std::max(realW, kMinWidth);
    const int h = std::max(realH, kMinHeight);
    const double labelW = style_.labelXWidth;
    // Sizes are rounded down to even numbers; at the minimum 822 by 154 with labelXWidth 60, the
    // picture is 776 by 108. Width and height below the minimum are measured as if at it.
    int picH = 2 * static_cast<int>(std::floor((h - (kLabelXHeight + kPicTop + 6)) / 2.0));
    int picW = 2 * static_cast<int>(std::floor((w - (0.2 * labelW + kPicLeft)) / 2.0));
    // Below the minimum size the picture keeps within the control, where the
    // family wants it so.
    if (style_.pictureWithinControl) {
        // Applies the same formula to the real size and takes the smaller, clamped at 0.
        picH = std::max(0, std::min(picH, 2 * static_cast<int>(std::floor((realH - (kLabelXHeight + kPicTop + 6)) / 2.0))));
        picW = std::max(0, std::min(picW, 2 * static_cast<int>(std::floor((realW - (0.2 * labelW + kPicLeft)) / 2.0))));
    }
    if (pic_->size() != QSize(picW, picH))
        pic_->resize(picW, picH);

    labelPlotTypeFix_->setGeometry(kPicLeft, kToolTop, picW, kToolSize);
    PlaceKindSelector();

    if (selector_ != nullptr) {
        // Keeps the selector 2 pixels from the picture's top right corner.
        const QPoint corner(picW - selector_->width() - 2, 2);
        if (selector_->pos() != corner)
            selector_->move(corner);
    }
    LayoutExtras(picW, picH);
    RedrawPlot();
}

// ---- mapping ------------------------------------------------------------------

double WizardPlotView::ValueToY(double value) const
{
    const PlotRangeRecord* rec = Record(kKindMagnitude);
    // Without a magnitude record the row is computed over a 0 to 0 range.
    return MagnitudeValueToRow(value, rec != nullptr ? rec->YMin : 0.0, rec != nullptr ? rec->YMax : 0.0,
                               pic_->height());
}

// ---- accessors for the window's layout and tests ----------------------------------------

QWidget* WizardPlotView::Image1(int i) const
{
    // Index 0 gives the low limit's frame, any other index the high one's.
    return tools_[static_cast<size_t>(i == 0 ? Tool::Frame0 : Tool::Frame1)];
}

SkinLabel* WizardPlotView::ToolWidget(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)];
}

int WizardPlotView::ToolElement(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)]->Element();
}

} // namespace olvo
