#include "wizard/plots/WizardPlotView.h"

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

// The kind's range into a grid or read-out request.
template <typename Request>
void CopyRange(const PlotRangeRecord* rec, Request& r)
{
    if (rec == nullptr)
        return;
    r.xMin = rec->XMin;
    r.xMax = rec->XMax;
    r.yMin = rec->YMin;
    r.yMax = rec->YMax;
}

int ButtonCode(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

// The picture: paints the plot's kept image and hands it the mouse.
class PlotPicture : public QWidget {
public:
    PlotPicture(WizardPlotView* owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setMouseTracking(true);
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
        owner_->PicMouseDown(ButtonCode(e->buttons() | e->button()), ShiftCode(e->modifiers()), e->position().x(),
                             e->position().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        owner_->PicMouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), e->position().x(), e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        owner_->PicMouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(), e->position().y());
    }

private:
    WizardPlotView* owner_;
};

// A tool bar picture that remembers which picture of the store it shows.
class PlotToolImage : public SkinLabel {
public:
    PlotToolImage(PlotTool tool, QWidget* parent) : SkinLabel(parent), tool_(tool) {}
    void SetElement(int element)
    {
        if (element == element_)
            return;
        element_ = element;
        SetPicture(PlotToolPicture(tool_, element, size()));
    }
    int Element() const { return element_; }

private:
    PlotTool tool_;
    int element_ = -1;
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
    if (code == 0 || !keyFilter) {
        QLineEdit::keyPressEvent(e);
        return;
    }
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
    QLineEdit::focusOutEvent(e);
    if (lostFocus)
        lostFocus();
}

QColor BgrColour(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QFont PlotLabelFont(int pixelSize, bool bold)
{
    // Held in points (a pixel is 0.75 point on the 96 dpi the layout is
    // made for), so that labels that fit their captions can scale them.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPointSizeF(pixelSize * 0.75);
    f.setBold(bold);
    return f;
}

PlotRangeRecord* PlotFamilyData::Range(int kind, int index)
{
    return storeRanges != nullptr ? StoreRecord(*storeRanges, kind, index) : ranges.Record(kind, index);
}

const PlotRangeRecord* PlotFamilyData::Range(int kind, int index) const
{
    return storeRanges != nullptr ? StoreRecord(*storeRanges, kind, index) : ranges.Record(kind, index);
}

uint32_t DimColor(uint32_t c)
{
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
        labelX_[i]->setVisible(i <= 4);
    }
    for (SkinLabel*& l : labelY_)
        l = axisLabel(Qt::AlignRight, kLabelYWidth);

    if (style_.selector) {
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
    axisReference_[0] = axisReference_[1] = axisReference_[2] = 0.0;
    panStep_ = 0.5;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    resize(kMinWidth, 300);
}

WizardPlotView::~WizardPlotView() = default;

// ---- properties -----------------------------------------------------------

void WizardPlotView::SetUcPlotIdx(int value)
{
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
    return kind >= 0 && kind <= 5 ? xScaleMode_[static_cast<size_t>(kind)] : 0;
}

int WizardPlotView::NavSlot(int kind)
{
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
    for (int i = 5; i < 21; ++i) {
        labelX_[static_cast<size_t>(i)]->setVisible(true);
        labelX_[static_cast<size_t>(i)]->raise();
    }
    span_.Set(10.0, 22000.0);
    drag_.Release();
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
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
    if (!traces_.Resize(last)) {
        qWarning() << style_.name << plotIdx_ << ": InitCurve(" << last[0] << last[1] << last[2] << last[3] << last[4]
                   << ") refused";
        return false;
    }
    std::optional<PerKindValues> stored;
    const QString path = TraceFilePath(style_.family, data_.aeqFolder, plotIdx_, true);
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
    r.HasCurve = -1;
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
    return values.has_value();
}

bool WizardPlotView::LoaPlotPosTraces(int idx)
{
    if (!TraceFilesKept(idx))
        return false;
    return ReadTracePositionFile(TraceFilePath(style_.family, data_.aeqFolder, idx, true), traces_.LastIndexes())
        .has_value();
}

bool WizardPlotView::TraceFilesKept(int idx) const
{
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

// ---- plot kind, tool bar, history -------------------------------------------

void WizardPlotView::ClickPlotType()
{
    data_.activePlotIndex = plotIdx_;
    host_.PopupPlotKindMenu(style_.menuOwner, plotIdx_,
                            labelPlotType_->mapToGlobal(QPoint(0, labelPlotType_->height())));
}

void WizardPlotView::SetLinLogPictures()
{
    const bool log = XScaleMode(plotType_) == 0;
    tools_[static_cast<size_t>(Tool::LinLog0)]->SetElement(log ? 1 : 0);
    tools_[static_cast<size_t>(Tool::LinLog1)]->SetElement(log ? 0 : 1);
}

void WizardPlotView::RefreshPlotKindView()
{
    SetLinLogPictures();
    LayoutToolBar();
    FillTraceSelector();
    RedrawPlot();
}

void WizardPlotView::SetModePictures()
{
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
    tools_[static_cast<size_t>(Tool::Zoom)]->SetElement(zoomDragMode_ ? 1 : 0);
}

void WizardPlotView::LayoutToolBar()
{
    const int k = plotType_;
    const bool navigated = NavSlot(k) >= 0;
    const bool time = k == kKindTime;
    auto set = [this](Tool t, bool enabled, int element, const char* key) {
        PlotToolImage* img = tools_[static_cast<size_t>(t)];
        img->setEnabled(enabled);
        img->SetElement(element);
        if (key != nullptr)
            img->setToolTip(GetLanguageText(QString::fromLatin1(key)));
    };
    // The scale buttons switch the frequency axis of the frequency kinds and
    // the amplitude axis of the time kind; their tips say which.
    const bool yTips = time || !style_.frequencyScaleTips;
    tools_[static_cast<size_t>(Tool::LinLog0)]->setToolTip(yTips ? QStringLiteral("Y Log") : QStringLiteral("X Log"));
    tools_[static_cast<size_t>(Tool::LinLog1)]->setToolTip(yTips ? QStringLiteral("Y Lin") : QStringLiteral("X Lin"));
    if (navigated) {
        set(Tool::ToOriginal, true, 0, time ? "StrXToOriginalLC" : "StrYToOriginalLC");
        set(Tool::Zoom, true, zoomDragMode_ ? 1 : 0, time ? "StrXZoomLC" : "StrYZoomLC");
        set(Tool::Shift, true, (time ? 2 : 0) + (shiftDragMode_ ? 1 : 0), time ? "StrXShiftLC" : "StrYShiftLC");
        set(Tool::ZoomX0, true, 0, time ? "StrXZoomOutLC" : "StrYZoomOutLC");
        set(Tool::ZoomX1, true, 0, time ? "StrXZoomInLC" : "StrYZoomInLC");
        set(Tool::Adapt, true, 0, time ? "StrXZoomAllLC" : "StrYZoomAllLC");
        set(Tool::Undo, true, 0, "StrUndoLC");
        set(Tool::Redo, true, 0, "StrRedoLC");
        text1_[0]->setVisible(true);
        text1_[1]->setVisible(true);
        text1_[0]->setToolTip(GetLanguageText(time ? QStringLiteral("StrXMinLC") : QStringLiteral("StrYMinLC")));
        text1_[1]->setToolTip(GetLanguageText(time ? QStringLiteral("StrXMaxLC") : QStringLiteral("StrYMaxLC")));
        set(Tool::Frame0, true, 0, nullptr);
        set(Tool::Frame1, true, 0, nullptr);
    } else {
        set(Tool::ToOriginal, false, 2, nullptr);
        set(Tool::Zoom, false, 2, nullptr);
        set(Tool::Shift, false, 4, nullptr);
        set(Tool::ZoomX0, false, 2, nullptr);
        set(Tool::ZoomX1, false, 2, nullptr);
        set(Tool::Adapt, false, 2, nullptr);
        set(Tool::Undo, false, 2, nullptr);
        set(Tool::Redo, false, 2, nullptr);
        text1_[0]->setVisible(false);
        text1_[1]->setVisible(false);
        set(Tool::Frame0, false, 3, nullptr);
        set(Tool::Frame1, false, 4, nullptr);
    }
    ShowAxisLimits();
}

void WizardPlotView::ShowAxisLimits()
{
    const PlotRangeRecord* rec = Record(plotType_);
    double low = 0.0, high = 0.0;
    if (rec != nullptr) {
        low = plotType_ == kKindTime ? rec->XMin : rec->YMin;
        high = plotType_ == kKindTime ? rec->XMax : rec->YMax;
    }
    const auto texts = AxisLimitTexts(plotType_, low, high, AxisReference(plotType_), DecimalSeparator());
    if (!texts)
        return;
    text1_[0]->setText(texts->first);
    text1_[1]->setText(texts->second);
}

ViewRange WizardPlotView::CurrentView(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return {};
    return kind == kKindTime ? ViewRange::X(rec->XMin, rec->XMax) : ViewRange::Y(rec->YMin, rec->YMax);
}

void WizardPlotView::RestoreView(int kind, const ViewRange& view)
{
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    if (kind == kKindTime) {
        rec->XMin = view.xLow;
        rec->XMax = view.xHigh;
    } else {
        rec->YMin = view.yLow;
        rec->YMax = view.yHigh;
    }
}

void WizardPlotView::PushView(int kind)
{
    const int slot = NavSlot(kind);
    if (slot < 0)
        return;
    histories_[static_cast<size_t>(slot)].Push(CurrentView(kind));
    ShowAxisLimits();
}

void WizardPlotView::RestartView(int kind)
{
    const int slot = NavSlot(kind);
    if (slot >= 0)
        histories_[static_cast<size_t>(slot)].Restart(CurrentView(kind));
}

void WizardPlotView::ReInitUndo()
{
    for (int kind : {kKindTime, kKindMagnitude, kKindUnwrappedPhase, kKindGroupDelay})
        RestartView(kind);
    ShowAxisLimits();
}

void WizardPlotView::UndoRedoDown(int index)
{
    if (index != 0 && index != 1)
        return;
    tools_[static_cast<size_t>(index == 0 ? Tool::Undo : Tool::Redo)]->SetElement(1);
    const int slot = NavSlot(plotType_);
    if (slot < 0)
        return;
    ViewHistory& h = histories_[static_cast<size_t>(slot)];
    const std::optional<ViewRange> view = index == 0 ? h.Undo() : h.Redo();
    if (!view)
        return;
    RestoreView(plotType_, *view);
    RedrawPlot();
    ShowAxisLimits();
}

void WizardPlotView::UndoRedoUp()
{
    tools_[static_cast<size_t>(Tool::Undo)]->SetElement(0);
    tools_[static_cast<size_t>(Tool::Redo)]->SetElement(0);
}

void WizardPlotView::ClickLinLog(int index)
{
    if (index != 0 && index != 1)
        return;
    xScaleMode_[static_cast<size_t>(plotType_)] = index;
    SetLinLogPictures();
    RedrawPlot();
    AfterScaleModeChanged();
}

void WizardPlotView::ClickZoom()
{
    zoomDragMode_ = !zoomDragMode_;
    if (zoomDragMode_)
        shiftDragMode_ = false;
    SetModePictures();
}

void WizardPlotView::ClickShift()
{
    shiftDragMode_ = !shiftDragMode_;
    if (shiftDragMode_)
        zoomDragMode_ = false;
    SetModePictures();
}

bool WizardPlotView::RangeUsable(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return false;
    return kind == kKindTime ? LinearAxis::Usable(rec->XMin, rec->XMax) : LinearAxis::Usable(rec->YMin, rec->YMax);
}

// A fit or a default view in place: the kind's pan goes, its history
// restarts with the new view.
void WizardPlotView::FinishFit(int kind)
{
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    RestartView(kind);
    RedrawPlot();
    ShowAxisLimits();
}

void WizardPlotView::FitMagnitudeToLevels(PlotRangeRecord& range, const TraceLevelTables& levels)
{
    const TraceLevelRange l = GetTraceMinMax(levels);
    range.YMin = RoundHalfEven(l.MinLevel - 1.0, 0);
    range.YMax = RoundHalfEven(l.MaxLevel + 1.0, 0);
}

void WizardPlotView::AdaptDown()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(1);
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    const PlotRangeRecord before = *rec;
    bool fitted = false;
    if (kind == kKindTime) {
        std::tie(rec->XMin, rec->XMax) = DefaultTimeRange();
        fitted = true;
    } else {
        fitted = FitRange(kind, *rec);
    }
    // A fit without a usable span (no curves yet) changes nothing.
    if (!fitted || !RangeUsable(kind)) {
        *rec = before;
        return;
    }
    FinishFit(kind);
}

void WizardPlotView::AdaptUp()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(0);
}

void WizardPlotView::ClickToOriginal()
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec != nullptr) {
        const PlotRangeRecord before = *rec;
        switch (kind) {
        case kKindTime: std::tie(rec->XMin, rec->XMax) = DefaultTimeRange(); break;
        case kKindMagnitude:
            rec->YMin = -15.0;
            rec->YMax = 15.0;
            break;
        default:
            rec->YMin = rec->YMinDefault;
            rec->YMax = rec->YMaxDefault;
            break;
        }
        if (RangeUsable(kind))
            FinishFit(kind);
        else
            *rec = before;
    }
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
}

void WizardPlotView::ZoomXDown(int index)
{
    if (index != 0 && index != 1)
        return;
    tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(1);
    PlotRangeRecord* rec = Record(plotType_);
    if (rec == nullptr)
        return;
    const bool time = plotType_ == kKindTime;
    const auto scaled = ScaleViewRange(plotType_, time ? rec->XMin : rec->YMin, time ? rec->XMax : rec->YMax,
                                       index == 0 ? 2.0 : 0.5, style_.timeMaxSpan);
    if (!scaled)
        return;
    (time ? rec->XMin : rec->YMin) = scaled->first;
    (time ? rec->XMax : rec->YMax) = scaled->second;
    PushView(plotType_);
    RedrawPlot();
}

void WizardPlotView::ZoomXUp(int index)
{
    if (index == 0 || index == 1)
        tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(0);
}

void WizardPlotView::ShowWrongValueBox()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrPLOT")),
                MessageIcon::Exclamation);
}

void WizardPlotView::WarnWrongValue()
{
    ShowWrongValueBox();
    ShowAxisLimits();
}

int WizardPlotView::LimitKeyPress(int box, int key)
{
    if (data_.updatingControls)
        return key;
    if ((key >= '0' && key <= '9') || key == kKeyBackspace || key == '-')
        return key;
    if (key == ',' || key == '.')
        return DecimalSeparator().unicode();
    if (key == kKeyEnter) {
        ApplyTypedLimit(box);
        return 0;
    }
    WarnWrongValue();
    return 0;
}

void WizardPlotView::ApplyTypedLimit(int box)
{
    const int kind = plotType_;
    if (kind == kKindPhase) {
        ShowAxisLimits();
        return;
    }
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || (box != 0 && box != 1))
        return;
    const std::optional<double> lower = ReadNumber(text1_[0]->text());
    const std::optional<double> upper = ReadNumber(text1_[1]->text());
    if (!lower || !upper) {
        WarnWrongValue();
        return;
    }
    const std::optional<TypedLimit> limit = plot::ApplyTypedLimit(kind, box, *lower, *upper);
    if (!limit) {
        WarnWrongValue();
        return;
    }
    const bool time = kind == kKindTime;
    double& target = box == 0 ? (time ? rec->XMin : rec->YMin) : (time ? rec->XMax : rec->YMax);
    const double before = target;
    target = limit->stored;
    // A limit that would leave the view without width (two time limits in
    // the same 10 ms step) is refused like a wrong value.
    if (!RangeUsable(kind)) {
        target = before;
        WarnWrongValue();
        return;
    }
    // PushView refills both boxes from the stored limits: a typed time
    // shows the 10 ms step it became, not the text typed.
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    PushView(kind);
    RedrawPlot();
}

void WizardPlotView::LimitLostFocus(int /*box*/)
{
    ShowAxisLimits();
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
    const int width =
        std::max(120, QFontMetrics(labelPlotTypeFix_->font()).horizontalAdvance(labelPlotTypeFix_->Caption()) + 40);
    const int x = labelPlotTypeFix_->x() + labelPlotTypeFix_->width() / 2 - width / 2;
    const QRect at(x, kToolTop, width, kToolSize);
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
    int picH = 2 * static_cast<int>(std::floor((h - (kLabelXHeight + kPicTop + 6)) / 2.0));
    int picW = 2 * static_cast<int>(std::floor((w - (0.2 * labelW + kPicLeft)) / 2.0));
    // Below the minimum size the picture keeps within the control, where the
    // family wants it so.
    if (style_.pictureWithinControl) {
        picH = std::max(0, std::min(picH, 2 * static_cast<int>(std::floor((realH - (kLabelXHeight + kPicTop + 6)) / 2.0))));
        picW = std::max(0, std::min(picW, 2 * static_cast<int>(std::floor((realW - (0.2 * labelW + kPicLeft)) / 2.0))));
    }
    if (pic_->size() != QSize(picW, picH))
        pic_->resize(picW, picH);

    labelPlotTypeFix_->setGeometry(kPicLeft, kToolTop, picW, kToolSize);
    PlaceKindSelector();

    if (selector_ != nullptr) {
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
    return MagnitudeValueToRow(value, rec != nullptr ? rec->YMin : 0.0, rec != nullptr ? rec->YMax : 0.0,
                               pic_->height());
}

// ---- drawing ------------------------------------------------------------------

void WizardPlotView::plotRefresh()
{
    pic_->update();
}

void WizardPlotView::PaintPic(QPainter& painter)
{
    painter.fillRect(pic_->rect(), Qt::black);
    painter.drawImage(QPointF(0, 0), image_);
}

void WizardPlotView::RedrawPlot()
{
    if (plotEnabled_) {
        ++redrawCount_;
        // A failed step must not leave the slot that asked for the redraw;
        // the next redraw starts from a clean picture.
        try {
            DrawPlot();
        } catch (const std::exception& e) {
            qWarning() << style_.name << plotIdx_ << ": redraw failed:" << e.what();
        }
    }
    if (selector_ != nullptr && selector_->isHidden() == plotEnabled_)
        selector_->setVisible(plotEnabled_);
    if (plotEnabled_)
        pic_->update();
}

void WizardPlotView::ApplyLabels(const std::array<GridLabel, 16>& y, const std::array<GridLabel, 21>& x)
{
    auto apply = [](SkinLabel* label, const GridLabel& g) {
        if (label->isHidden() == g.visible)
            label->setVisible(g.visible);
        if (!g.placed)
            return;
        if (label->Caption() != g.text)
            label->SetCaption(g.text);
        const QPoint at(static_cast<int>(std::lround(g.left)), static_cast<int>(std::lround(g.top)));
        if (label->pos() != at)
            label->move(at);
    };
    for (size_t i = 0; i < y.size(); ++i)
        apply(labelY_[i], y[i]);
    for (size_t i = 0; i < x.size(); ++i)
        apply(labelX_[i], x[i]);
}

bool WizardPlotView::PaintOverPicture(const std::function<void(QPainter&)>& paint)
{
    if (drawing_ || !plotEnabled_ || image_.isNull())
        return false;
    {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        paint(painter);
    }
    pic_->update();
    return true;
}

void WizardPlotView::DrawPlot()
{
    // What the drawing sets off (a marker's selection) paints nothing over
    // a picture still being drawn.
    drawing_ = true;
    const auto done = qScopeGuard([this] { drawing_ = false; });
    points_.clear();
    const int w = pic_->width(), h = pic_->height();
    const qreal dpr = pic_->devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(w * dpr)), static_cast<int>(std::lround(h * dpr)));
    if (image_.size() != pixels)
        image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::black);
    if (w <= 0 || h <= 0)
        return;

    const int kind = plotType_;
    KindGridRequest r;
    r.kind = kind;
    r.scaleMode = XScaleMode(kind);
    r.timeLevels = style_.timeLevels;
    CopyRange(Record(kind), r);
    r.axisReference = AxisReference(kind);
    r.span = span_;
    r.width = w;
    r.height = h;
    r.picLeft = pic_->x();
    r.picTop = pic_->y();
    r.xLabelHalfWidth = 0.5 * labelX_[0]->width();
    r.yLabelHalfHeight = 0.5 * labelY_[0]->height();
    r.decimalSeparator = DecimalSeparator();
    const KindGridDisplayList grid = BuildKindGrid(r);
    ApplyLabels(grid.yLabels, grid.xLabels);
    axis_.PicWidth = grid.mapping.picWidth;
    axis_.PicHeight = grid.mapping.picHeight;
    span_ = grid.span;
    // A range without a usable span draws no grid and no curve over it.
    if (!grid.complete)
        return;
    axis_.XScale = grid.mapping.xScale;
    axis_.YScale = grid.mapping.yScale;
    axis_.YZeroRow = grid.mapping.yZeroRow;
    axis_.YLabelOffset = grid.mapping.yLabelOffset;
    if (grid.mapping.peqGainScale) {
        axis_.PeqGainScale = *grid.mapping.peqGainScale;
        axis_.PeqZeroRow = *grid.mapping.peqZeroRow;
    }

    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(BgrColour(kGridColour), 1));
    for (const GridLine& l : grid.lines)
        painter.drawLine(QLineF(l.x1, l.y1, l.x2, l.y2));
    DrawTraces(painter);
}

bool WizardPlotView::ForEachTraceBackToFront(const std::function<void(int trace, bool front)>& draw)
{
    const int kind = plotType_;
    const int last = traces_.Sized() ? traces_.Last(kind) : -1;
    bool anyCurve = false;
    for (int p = last; p >= 0; --p) {
        const int t = traces_.TraceAtPosition(kind, p);
        if (traces_.Curve(kind, t).HasCurve == 0)
            continue;
        anyCurve = true;
        if (TraceVisible(kind, t))
            draw(t, p == 0);
    }
    return anyCurve;
}

CurveMapping WizardPlotView::KindCurveMapping()
{
    const int kind = plotType_;
    CurveMapping m;
    m.kindCode = kind;
    m.scaleMode = XScaleMode(kind);
    m.width = static_cast<int>(std::lround(axis_.PicWidth));
    m.height = pic_->height();
    m.xScale = axis_.XScale;
    m.xOrigin = span_.Origin(m.scaleMode == 1);
    switch (kind) {
    case kKindTime: {
        const PlotRangeRecord* rec = Record(kKindTime);
        axis_.XScale = axis_.PicWidth / ((rec->XMax - rec->XMin) * 1000.0);
        axis_.YLabelOffset = 0.0;
        m.xScale = axis_.XScale * 1000.0;
        m.xOrigin = rec->XMin;
        m.xShift = AxisReference(kKindTime) * 0.001;
        break;
    }
    case kKindMagnitude: axis_.YZeroRow = ValueToY(0.0); break;
    case kKindPhase: axis_.YZeroRow = pic_->height() / 2.0; break;
    case kKindUnwrappedPhase:
    case kKindGroupDelay: {
        const PlotRangeRecord* rec = Record(kind);
        axis_.YScale = axis_.PicHeight / (rec->YMax - rec->YMin);
        axis_.YZeroRow = rec->YMax * axis_.YScale;
        if (kind == kKindGroupDelay)
            axis_.YLabelOffset = AxisReference(kKindGroupDelay);
        axis_.YScale = std::clamp(axis_.YScale, -500000.0, 500000.0);
        break;
    }
    default: break;
    }
    m.yScale = axis_.YScale;
    m.yZeroRow = axis_.YZeroRow;
    m.yOffset = kind == kKindTime ? 0.0 : axis_.YLabelOffset;
    return m;
}

void WizardPlotView::DrawPolyline(QPainter& painter, const CurveMapping& mapping, std::span<const double> y,
                                  std::span<const double> x, uint32_t colour, bool front)
{
    // Fewer than two points draw no line.
    if (y.size() < 2 || x.size() < 2)
        return;
    MapCurvePolyline(mapping, x, y, points_, scratch_);
    DrawTrace(painter, points_, BgrColour(front ? colour : DimColor(colour)), front ? 2.0 : 1.0);
}

// ---- mouse ----------------------------------------------------------------------

void WizardPlotView::SetShowAxis(const QString& caption)
{
    labelShowAxis_->SetCaption(caption);
    labelShowAxis_->move(pic_->x() + pic_->width() - labelShowAxis_->width(), labelShowAxis_->y());
    if (labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(true);
    labelShowAxis_->raise();
}

void WizardPlotView::hideLabelShowAxis()
{
    if (!labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(false);
}

void WizardPlotView::PlaceAreaLines(int kind, double a, double b)
{
    areaLine_ = {a, b};
    const int w = pic_->width(), h = pic_->height();
    for (int i = 0; i < 2; ++i) {
        const int at = static_cast<int>(std::lround(areaLine_[static_cast<size_t>(i)]));
        QWidget* line = lineAreaSelect_[static_cast<size_t>(i)];
        if (kind == kKindTime)
            line->setGeometry(at, 0, 1, h);
        else
            line->setGeometry(0, at, w, 1);
    }
}

void WizardPlotView::PicMouseDown(int /*button*/, int /*shift*/, double x, double y)
{
    const int kind = plotType_;
    if (NavSlot(kind) < 0)
        return;
    const PlotRangeRecord* rec = Record(kind);
    if (zoomDragMode_) {
        if (!RangeUsable(kind))
            return;
        if (kind == kKindTime) {
            PlaceAreaLines(kind, x, x);
            drag_.Press();
            drag_.Origin().downX = x;
            pressPixelsPerMs_ = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
            const double t = TimeAtColumn(x, rec->XMin, pressPixelsPerMs_);
            SetShowAxis(TimeZoomCaption(t, t, DecimalSeparator()));
        } else {
            PlaceAreaLines(kind, y, y);
            drag_.Origin().downY = y;
            drag_.Press();
            pressScale_ = *KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
            axis_.YScale = pressScale_.yScale;
            axis_.YZeroRow = pressScale_.yZeroRow;
            const double v = ValueAtRow(y, pressScale_, AxisReference(kind));
            SetShowAxis(ValueZoomCaption(kind, v, v, DecimalSeparator()));
        }
        lineAreaSelect_[0]->setVisible(true);
        lineAreaSelect_[1]->setVisible(true);
    } else if (shiftDragMode_) {
        drag_.Press();
        lastPan_ = kind == kKindTime ? x : y;
    }
}

void WizardPlotView::PicMouseMove(int button, int shift, double x, double y)
{
    if (drag_.MouseHeld()) {
        drag_.RecordMove(kDragArea, std::nullopt, button, shift, x, y);
        return;
    }
    const int kind = plotType_;
    ReadoutRequest r;
    r.kind = kind;
    r.scaleMode = XScaleMode(kind);
    r.timeLevels = style_.timeLevels;
    r.x = x;
    r.y = y;
    r.width = pic_->width();
    r.height = pic_->height();
    CopyRange(Record(kind), r);
    r.reference = AxisReference(kind);
    r.span = span_;
    r.decimalSeparator = DecimalSeparator();
    const std::optional<QString> caption = ReadoutCaption(r);
    if (!caption)
        return;
    // The read-out leaves the scale of the shown kind as the grid sets it.
    if (const auto s = KindRowScale(kind, r.scaleMode, r.yMin, r.yMax, r.height, style_.timeLevels)) {
        axis_.YScale = s->yScale;
        if (!(kind == kKindTime && r.scaleMode != 1))
            axis_.YZeroRow = s->yZeroRow;
    }
    SetShowAxis(*caption);
}

void WizardPlotView::Timer1Tick()
{
    timer1_->stop();
    std::function<void()> f = std::move(tick_);
    tick_ = nullptr;
    if (f)
        f();
}

void WizardPlotView::AreaDragStep(const DragMove& move)
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    const QChar sep = DecimalSeparator();
    if (zoomDragMode_) {
        if (kind == kKindTime) {
            const double down = drag_.Origin().downX;
            if (move.x >= down)
                PlaceAreaLines(kind, down, move.x);
            else
                PlaceAreaLines(kind, move.x, down);
            SetShowAxis(TimeZoomCaption(TimeAtColumn(areaLine_[0], rec->XMin, pressPixelsPerMs_),
                                        TimeAtColumn(areaLine_[1], rec->XMin, pressPixelsPerMs_), sep));
        } else {
            const double down = drag_.Origin().downY;
            if (move.y >= down)
                PlaceAreaLines(kind, down, move.y);
            else
                PlaceAreaLines(kind, move.y, down);
            const double ref = AxisReference(kind);
            SetShowAxis(ValueZoomCaption(kind, ValueAtRow(areaLine_[0], pressScale_, ref),
                                         ValueAtRow(areaLine_[1], pressScale_, ref), sep));
        }
    } else if (shiftDragMode_) {
        const size_t slot = static_cast<size_t>(NavSlot(kind));
        if (kind == kKindTime) {
            if (!RangeUsable(kind) || axis_.PicWidth <= 0.0)
                return;
            panStep_ = TimePanStepMs(move.x - lastPan_, axis_.PicWidth, rec->XMin, rec->XMax);
            axisReference_[slot] += panStep_;
            SetShowAxis(ShortNumberText(RoundHalfEven(axisReference_[slot], 3), sep) + QStringLiteral("ms"));
            RedrawPlot();
            lastPan_ = move.x;
            ShowAxisLimits();
        } else {
            const auto s = KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
            if (!s)
                return;
            axis_.YScale = s->yScale;
            panStep_ = ValuePanStep(kind, move.y - lastPan_, s->yScale);
            axisReference_[slot] += panStep_;
            SetShowAxis(ShortNumberText(panStep_, sep) + ValueUnit(kind));
            RedrawPlot();
            ShowAxisLimits();
            lastPan_ = move.y;
        }
    }
}

void WizardPlotView::PicMouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/)
{
    if (drag_.MouseHeld()) {
        drag_.Release();
        if (zoomDragMode_ && NavSlot(plotType_) >= 0) {
            ApplyAreaZoom(plotType_, areaLine_[0], areaLine_[1]);
            lineAreaSelect_[0]->setVisible(false);
            lineAreaSelect_[1]->setVisible(false);
        }
    }
    labelShowAxis_->setVisible(false);
}

void WizardPlotView::ApplyAreaZoom(int kind, double a, double b)
{
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || !RangeUsable(kind))
        return;
    if (kind == kKindTime) {
        const double p = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
        axis_.XScale = p;
        const double t0 = TimeAtColumn(a, rec->XMin, p);
        const double t1 = TimeAtColumn(b, rec->XMin, p);
        if (t1 - t0 < 0.0001)
            return;
        rec->XMin = t0;
        rec->XMax = t1;
        PushView(kind);
        RedrawPlot();
        return;
    }
    const RowScale s = *KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
    axis_.YScale = s.yScale;
    axis_.YZeroRow = s.yZeroRow;
    double& ref = axisReference_[static_cast<size_t>(NavSlot(kind))];
    const double top = ValueAtRow(a, s, ref);
    const double bottom = ValueAtRow(b, s, ref);
    const bool panned = ref != 0.0;
    ref = 0.0;
    if (top == bottom) {
        // A click without a move drops the pan: view and boxes show it at once
        // where the family wants it so, else at the next redraw.
        if (panned && style_.droppedPanShownAtOnce) {
            RedrawPlot();
            ShowAxisLimits();
        }
        return;
    }
    rec->YMin = bottom;
    rec->YMax = top;
    PushView(kind);
    RedrawPlot();
}

bool WizardPlotView::SwitchKind(int index, bool drawAgain)
{
    if (index < 0 || index > 4) {
        qWarning() << style_.name << plotIdx_ << ": plot kind" << index << "refused";
        return false;
    }
    if (index == plotType_)
        return false;
    plotType_ = index;
    SetTitle(index);
    RefreshPlotKindView();
    if (drawAgain)
        RedrawPlot();
    return true;
}

// ---- accessors for the window's layout and tests ----------------------------------------

QWidget* WizardPlotView::Image1(int i) const
{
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
