#include "wizard/plots/UCPlotCalcolate.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotPainter.h"
#include "plotcore/PointMapper.h"
#include "wizard/plots/PlotKindMenu.h"
#include "wizard/plots/UCSelTrace.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace olvo {

using namespace olvo::plot;

namespace {

// Where the picture stands in the control, and the design sizes of the
// labels around it (pixels).
constexpr int kPicLeft = 34;
constexpr int kPicTop = 26;
constexpr int kLabelXWidth = 54;
constexpr int kLabelXHeight = 13;
constexpr int kLabelYWidth = 33;
constexpr int kMinWidth = 822;
constexpr int kMinHeight = 154;
constexpr int kToolTop = 4;
constexpr int kToolSize = 18;
constexpr int kLimitBoxWidth = 52;
constexpr uint32_t kAmountColour = 0x1CA0FA;
constexpr uint32_t kTargetFrameColour = 0x00C000;
// The correction amount curves are drawn on their own fixed scale.
constexpr int kAmountTrace = 255;

} // namespace

// A small scale at the left edge of the picture: three marks on an axis
// with four ticks, over a black ground in a grey frame.
class ScaleFrame : public QWidget {
public:
    ScaleFrame(std::array<const char*, 3> marks, QColor markColour, QColor lineColour, QWidget* parent)
        : QWidget(parent), marks_(marks), markColour_(markColour), lineColour_(lineColour)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(30, 100);
    }
    QColor LineColour() const { return lineColour_; }
    void SetColour(QColor c)
    {
        lineColour_ = c;
        markColour_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double h = height();
        p.fillRect(rect(), QColor(130, 129, 132));
        p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::black);
        p.setFont(PlotLabelFont(9));
        const double lh = QFontMetricsF(p.font()).height();
        const double centres[] = {h * 1.5 / 12, h * 6 / 12, h * 10.5 / 12};
        p.setPen(markColour_);
        for (int i = 0; i < 3; ++i)
            p.drawText(QRectF(1, centres[i] - lh / 2, 18, lh), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromLatin1(marks_[static_cast<size_t>(i)]));
        p.setPen(QPen(lineColour_, 1));
        p.drawLine(QPointF(23.5, centres[0] - lh / 2), QPointF(23.5, centres[2] + lh / 2));
        for (double f : {3.0, 4.5, 7.5, 9.0})
            p.drawLine(QPointF(21, h * f / 12), QPointF(26, h * f / 12));
    }

private:
    std::array<const char*, 3> marks_;
    QColor markColour_;
    QColor lineColour_;
};

std::optional<CalcCurve> CalcTraceCurve(const EngineResultCurves& c, int kind, int trace, bool linear)
{
    auto axis = [linear](const ResultFrequencyAxis& a) -> const std::vector<double>& {
        return linear ? a.linear : a.log;
    };
    auto make = [](const std::vector<double>& y, const std::vector<double>& x) -> std::optional<CalcCurve> {
        if (y.empty() || x.empty())
            return std::nullopt;
        return CalcCurve{y, x};
    };
    auto ofKind = [kind](const ResultFrequencyCurves& f) -> const std::vector<double>& {
        return kind == 2 ? f.phase : kind == 3 ? f.unwrappedPhase : f.groupDelay;
    };
    switch (kind) {
    case 0: {
        auto time = [&](const ResultTimeCurve& t) { return make(linear ? t.linear : t.decibel, t.axis); };
        switch (trace) {
        case 0: return time(c.irTime);
        case 1: return time(c.irCTime);
        case 2: return make(c.irCWindow, c.irCWindowAxis);
        case 3: return time(c.aeqTime);
        case 4: return time(c.irCEqualizedTime);
        default: return std::nullopt;
        }
    }
    case 1:
        switch (trace) {
        case 0: return make(c.ir.magnitude, axis(c.irAxis));
        case 1: return make(c.irC.magnitude, axis(c.cutAxis));
        case 3: return make(c.irCS.magnitude, axis(c.cutAxis));
        case 4: return make(c.target, axis(c.resultAxis));
        case 5: return make(c.aeq.magnitude, axis(c.resultAxis));
        case 6: return make(c.irCEqualized.magnitude, axis(c.resultAxis));
        case 7: return make(c.postEq, axis(c.resultAxis));
        case 8: return make(c.targetPostEq, axis(c.resultAxis));
        case 9: return make(c.irCSEqualized.magnitude, axis(c.resultAxis));
        default: return std::nullopt;   // "IR-S" is never drawn
        }
    case 2:
    case 3:
    case 4:
        switch (trace) {
        case 0: return make(ofKind(c.ir), axis(c.irAxis));
        case 1: return make(ofKind(c.irC), axis(c.cutAxis));
        case 3: return make(ofKind(c.irCS), axis(c.cutAxis));
        case 4: return make(ofKind(c.aeq), axis(c.resultAxis));
        case 5: return make(ofKind(c.irCEqualized), axis(c.resultAxis));
        case 6: return make(ofKind(c.irCSEqualized), axis(c.resultAxis));
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

uint32_t DimColor(uint32_t c)
{
    const auto dim = [](uint32_t channel) { return static_cast<uint32_t>(std::lround(channel * 0.8)); };
    return dim((c >> 16) & 0xFF) * 65536 + dim((c >> 8) & 0xFF) * 256 + dim(c & 0xFF);
}

UCPlotCalcolate::UCPlotCalcolate(CalcPlotShared& shared, CalcPlotHost& host, QWidget* parent)
    : QWidget(parent),
      shared_(shared),
      host_(host),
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
    connect(timer1_, &QTimer::timeout, this, &UCPlotCalcolate::Timer1Tick);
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
    connect(labelPlotType_, &SkinLabel::Clicked, this, &UCPlotCalcolate::ClickPlotType);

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
    connect(tool(Tool::ToOriginal), &SkinLabel::Clicked, this, &UCPlotCalcolate::ClickToOriginal);
    connect(tool(Tool::Zoom), &SkinLabel::Clicked, this, &UCPlotCalcolate::ClickZoom);
    connect(tool(Tool::Shift), &SkinLabel::Clicked, this, &UCPlotCalcolate::ClickShift);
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

    for (size_t i = 0; i < labelX_.size(); ++i) {
        labelX_[i] = MakeAxisLabel(this, Qt::AlignHCenter, kLabelXWidth, kLabelXHeight);
        labelX_[i]->setVisible(i <= 4);
    }
    for (SkinLabel*& l : labelY_)
        l = MakeAxisLabel(this, Qt::AlignRight, kLabelYWidth, kLabelXHeight);

    selector_ = new UCSelTrace(SelectorVariant::Calculation, shared_.selectorList, pic_);
    selector_->SetHostKindLookup([this](int) { return plotType_; });
    connect(selector_, &UCSelTrace::UpdateTraceList, this,
            [this](int, int tsel) { UpdateTraceOrder(plotType_, tsel); });
    selector_->setVisible(false);

    frameInternal_ = new ScaleFrame({"+15", "0", "-15"}, BgrColour(kTargetFrameColour), BgrColour(0x008000), pic_);
    frameAeq_ = new ScaleFrame({"100", "50", "0"}, BgrColour(kAmountColour), BgrColour(kAmountColour), pic_);
    frameInternal_->setVisible(false);
    for (auto& line : lineAreaSelect_)
        line = MakeSelectionLine(pic_);

    // A new instance: the initialisation of the design.
    span_.Set(10.0, 22000.0);
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
    axisReference_[0] = axisReference_[1] = axisReference_[2] = 0.0;
    panStep_ = 0.5;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    resize(kMinWidth, 300);
    LayoutPlotArea();
}

UCPlotCalcolate::~UCPlotCalcolate() = default;

void UCPlotCalcolate::SetMarkers(CalcPlotMarkers* markers)
{
    markers_ = markers != nullptr ? markers : &defaultMarkers_;
}

void UCPlotCalcolate::ReadProperties(const QVariantMap& p)
{
    plotType_ = std::clamp(p.value(QStringLiteral("ucPlotType"), 1).toInt(), 0, 5);
    plotIdx_ = std::clamp(p.value(QStringLiteral("ucPlotIdx"), 0).toInt(), 0, 2);
    plotEnabled_ = p.value(QStringLiteral("ucPlotEnabled"), false).toBool();
    showCursor_ = p.value(QStringLiteral("ucShowCursor"), false).toBool();
    showCursorPost_ = p.value(QStringLiteral("ucShowCursorPost"), false).toBool();
    showCursorSmooth_ = p.value(QStringLiteral("ucShowCursorSmooth"), false).toBool();
}

// ---- properties -----------------------------------------------------------

void UCPlotCalcolate::SetUcShowCursor(bool value)
{
    showCursor_ = value;
    ShowCursor(value);
}

void UCPlotCalcolate::SetUcShowCursorPost(bool value)
{
    showCursorPost_ = value;
    ShowCursorPost(value);
}

void UCPlotCalcolate::SetUcShowCursorSmooth(bool value)
{
    showCursorSmooth_ = value;
    ShowCursorSmooth(value, SmoothCursorMode(plotType_));
}

void UCPlotCalcolate::SetUcPlotType(int value)
{
    if (value < 0 || value > 5) {
        qWarning() << "calculation plot" << plotIdx_ << ": plot kind" << value << "refused";
        return;
    }
    plotType_ = value;
    SetTitle(value);
    RefreshPlotKindView();
    if (value == kKindMagnitude) {
        ShowCursor(showCursor_);
        ShowCursorPost(showCursorPost_);
    } else {
        ShowCursor(false);
        ShowCursorPost(false);
    }
}

void UCPlotCalcolate::SetUcPlotIdx(int value)
{
    if (value < 0 || value > 2) {
        qWarning() << "calculation plot: index" << value << "refused";
        return;
    }
    plotIdx_ = value;
}

void UCPlotCalcolate::SetUcPlotEnabled(bool value)
{
    plotEnabled_ = value;
    RedrawPlot();
}

void UCPlotCalcolate::ShowCursor(bool fmode)
{
    markers_->ShowCursor(fmode);
}

void UCPlotCalcolate::ShowCursorPost(bool fmode)
{
    markers_->ShowCursorPost(fmode);
}

void UCPlotCalcolate::ShowCursorSmooth(bool fmode, int tipeGrid)
{
    markers_->ShowCursorSmooth(fmode, tipeGrid);
}

int UCPlotCalcolate::SmoothCursorMode(int kind) const
{
    return kind >= 0 && kind <= 4 ? smoothCursorMode_[static_cast<size_t>(kind)] : 255;
}

int UCPlotCalcolate::XScaleMode(int kind) const
{
    return kind >= 0 && kind <= 5 ? xScaleMode_[static_cast<size_t>(kind)] : 0;
}

int UCPlotCalcolate::NavSlot(int kind)
{
    switch (kind) {
    case kKindTime: return 0;
    case kKindMagnitude: return 1;
    case kKindUnwrappedPhase: return 2;
    case kKindGroupDelay: return 3;
    default: return -1;
    }
}

double UCPlotCalcolate::AxisReference(int kind) const
{
    const int slot = NavSlot(kind);
    return slot < 0 ? 0.0 : axisReference_[static_cast<size_t>(slot)];
}

const ViewHistory& UCPlotCalcolate::History(int kind) const
{
    const int slot = NavSlot(kind);
    return histories_[static_cast<size_t>(slot < 0 ? 0 : slot)];
}

PlotRangeRecord* UCPlotCalcolate::Record(int kind)
{
    return shared_.ranges.Record(kind, plotIdx_);
}

const PlotRangeRecord* UCPlotCalcolate::Record(int kind) const
{
    return shared_.ranges.Record(kind, plotIdx_);
}

QChar UCPlotCalcolate::DecimalSeparator() const
{
    return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.');
}

// ---- set-up ---------------------------------------------------------------

void UCPlotCalcolate::InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled)
{
    // The window sets an instance up once; what its axis labels and trace
    // tables hold then is not to be rebuilt under it.
    if (initPlotDone_ || tPlotIdx < 0 || tPlotIdx > 2 || tplotType < 0 || tplotType > 5) {
        qWarning() << "calculation plot: InitPlot(" << tPlotIdx << tplotType << ") refused";
        return;
    }
    initPlotDone_ = true;
    smoothCursorMode_ = {255, 0, 1, 1, 1};
    for (int i = 5; i < 21; ++i) {
        labelX_[static_cast<size_t>(i)]->setVisible(true);
        labelX_[static_cast<size_t>(i)]->raise();
    }
    span_.Set(10.0, 22000.0);
    plotType_ = tplotType;
    plotEnabled_ = tPlotEnabled;
    plotIdx_ = tPlotIdx;
    drag_.Release();
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
    frameAeq_->setVisible(false);
    markers_->ShowCursorSmooth(false, 0);
    markers_->ShowCursorSmooth(false, 1);
    markers_->SetCorrRangeMarkersVisible(0, false);
    markers_->SetCorrRangeMarkersVisible(1, false);
    for (int k = 0; k < 5; ++k)
        xScaleMode_[static_cast<size_t>(k)] = 0;
    markers_->HideAmountPoints(0);
    markers_->HideAmountPoints(1);
    axisReference_[0] = axisReference_[1] = axisReference_[2] = 0.0;
    panStep_ = 0.5;
    zoomDragMode_ = shiftDragMode_ = false;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    RefreshPlotKindView();
    LayoutPlotArea();
}

void UCPlotCalcolate::InitCurve(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    if (!traces_.Resize({nTime, nMod, nPhase, nUnwr, nGd})) {
        qWarning() << "calculation plot" << plotIdx_ << ": InitCurve(" << nTime << nMod << nPhase << nUnwr << nGd
                   << ") refused";
        return;
    }
    std::optional<PerKindValues> stored;
    if (!shared_.aeqFolder.isEmpty())
        stored = ReadTracePositionFile(PlotPosTracesPath(shared_.aeqFolder, plotIdx_),
                                       {nTime, nMod, nPhase, nUnwr, nGd});
    traces_.SetDefaultTables(shared_.colourTables, stored);
    span_.Set(10.0, 22000.0);
}

void UCPlotCalcolate::AddCurve(int ix, int nTypePlot, uint32_t colour)
{
    if (nTypePlot < 0 || nTypePlot > 4)
        return;
    if (!traces_.ValidTrace(nTypePlot, ix)) {
        qWarning() << "calculation plot" << plotIdx_ << ": AddCurve of trace" << ix << "kind" << nTypePlot
                   << "refused";
        return;
    }
    CurveRecord& r = traces_.Curve(nTypePlot, ix);
    r.CurveColor = colour;
    r.HasCurve = -1;
    if (nTypePlot == plotType_)
        RedrawPlot();
}

// ---- traces ---------------------------------------------------------------

bool UCPlotCalcolate::TraceVisible(int kind, int trace) const
{
    return traces_.ValidTrace(kind, trace) && traces_.Trace(kind, trace).Visible != 0;
}

void UCPlotCalcolate::FillTraceSelector()
{
    shared_.activePlotIndex = plotIdx_;
    if (plotType_ >= 0 && plotType_ <= 4 && traces_.Sized())
        traces_.FillShared(plotType_, shared_.selectorList);
    selector_->InizializeTraceSelector(plotIdx_);
}

void UCPlotCalcolate::UpdateTraceOrder(int tplotType, int /*nTraceSel*/)
{
    if (traces_.Sized())
        traces_.TakeShared(tplotType, shared_.selectorList);
    RedrawPlot();
}

void UCPlotCalcolate::ReInitPosTrace(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    const std::array<int, 5> counts{nTime, nMod, nPhase, nUnwr, nGd};
    for (int k = 0; k < 5; ++k) {
        if (!traces_.Sized() || counts[static_cast<size_t>(k)] != traces_.Last(k)) {
            qWarning() << "calculation plot" << plotIdx_ << ": ReInitPosTrace with other counts refused";
            return;
        }
    }
    traces_.SetDefaultTables(shared_.colourTables, std::nullopt);
    traces_.SetDefaultVisibility();
    selector_->setCheckbox(traces_.KindVisibility(plotType_));
    RefreshPlotKindView();
}

bool UCPlotCalcolate::LoaPlotTraces(int idx)
{
    if (!traces_.Sized())
        return false;
    std::optional<PerKindValues> values;
    if (TraceFileUsable(idx)) {
        values = ReadTraceVisibilityFile(PlotTracesPath(shared_.aeqFolder, idx), traces_.LastIndexes());
    } else {
        qWarning() << "calculation plot: visibility file" << idx << "refused";
    }
    if (values)
        traces_.SetVisibility(*values);
    else
        traces_.SetDefaultVisibility();
    if (plotType_ >= 0 && plotType_ <= 4)
        selector_->setCheckbox(traces_.KindVisibility(plotType_));
    return values.has_value();
}

bool UCPlotCalcolate::LoaPlotPosTraces(int idx)
{
    if (!TraceFileUsable(idx))
        return false;
    return ReadTracePositionFile(PlotPosTracesPath(shared_.aeqFolder, idx), traces_.LastIndexes()).has_value();
}

bool UCPlotCalcolate::TraceFileUsable(int idx) const
{
    return traces_.Sized() && idx >= 0 && idx <= 2 && !shared_.aeqFolder.isEmpty();
}

void UCPlotCalcolate::WriteTraces(int idx, bool positions)
{
    const char* what = positions ? "order" : "visibility";
    if (!TraceFileUsable(idx)) {
        qWarning() << "calculation plot:" << what << "file" << idx << "not written";
        return;
    }
    const QString path = positions ? PlotPosTracesPath(shared_.aeqFolder, idx) : PlotTracesPath(shared_.aeqFolder, idx);
    if (!WriteTraceFile(path, positions ? traces_.Positions() : traces_.Visibility()))
        qWarning() << "calculation plot:" << what << "file" << idx << "could not be written";
}

void UCPlotCalcolate::SavePlotTraces(int idx)
{
    WriteTraces(idx, false);
}

void UCPlotCalcolate::SavePlotPosTraces(int idx)
{
    WriteTraces(idx, true);
}

void UCPlotCalcolate::RefreshColorCurve()
{
    if (traces_.Sized())
        traces_.RefreshColours(shared_.colourTables);
    SetScaleFrameColors(0);
    RefreshPlotKindView();
    RedrawPlot();
}

void UCPlotCalcolate::SetScaleFrameColors(int mode)
{
    const int slot = mode == 0 ? kTargetColorSlot : kPostEqColorSlot;
    const uint32_t c = shared_.traceColors[static_cast<size_t>(slot)];
    if (frameInternal_->LineColour() == BgrColour(c))
        return;
    frameInternal_->SetColour(BgrColour(c));
    markers_->RecolourPeqMarks(mode, c);
}

// ---- plot kind, tool bar, history -------------------------------------------

void UCPlotCalcolate::ClickPlotType()
{
    shared_.activePlotIndex = plotIdx_;
    host_.PopupPlotKindMenu(kMenuOwnerCalculation, plotIdx_,
                            labelPlotType_->mapToGlobal(QPoint(0, labelPlotType_->height())));
}

void UCPlotCalcolate::MenuPlotType(int index)
{
    if (index < 0 || index > 4) {
        qWarning() << "calculation plot" << plotIdx_ << ": plot kind" << index << "refused";
        return;
    }
    if (index == plotType_)
        return;
    plotType_ = index;
    SetTitle(index);
    RefreshPlotKindView();
    RedrawPlot();
    if (index == kKindMagnitude) {
        ShowCursor(showCursor_);
        ShowCursorPost(showCursorPost_);
        ShowCursorSmooth(showCursorSmooth_, 0);
        markers_->SetFocusCorrMagn();
    } else if (index == kKindTime) {
        ShowCursor(false);
        ShowCursorPost(false);
        ShowCursorSmooth(false, 255);
    } else {
        ShowCursor(false);
        ShowCursorPost(false);
        ShowCursorSmooth(showCursorSmooth_, 1);
        markers_->SetFocusCorrPhase();
    }
    markers_->ShowCursorAeqCorrCur();
    markers_->ShowCursorAeqCorrCurPhase();
    LayoutToolBar();
}

void UCPlotCalcolate::SetLinLogPictures()
{
    const bool log = XScaleMode(plotType_) == 0;
    tools_[static_cast<size_t>(Tool::LinLog0)]->SetElement(log ? 1 : 0);
    tools_[static_cast<size_t>(Tool::LinLog1)]->SetElement(log ? 0 : 1);
}

void UCPlotCalcolate::RefreshPlotKindView()
{
    SetLinLogPictures();
    LayoutToolBar();
    FillTraceSelector();
    RedrawPlot();
}

void UCPlotCalcolate::SetModePictures()
{
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
    tools_[static_cast<size_t>(Tool::Zoom)]->SetElement(zoomDragMode_ ? 1 : 0);
}

void UCPlotCalcolate::LayoutToolBar()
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
    tools_[static_cast<size_t>(Tool::LinLog0)]->setToolTip(time ? QStringLiteral("Y Log") : QStringLiteral("X Log"));
    tools_[static_cast<size_t>(Tool::LinLog1)]->setToolTip(time ? QStringLiteral("Y Lin") : QStringLiteral("X Lin"));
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

void UCPlotCalcolate::ShowAxisLimits()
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

ViewRange UCPlotCalcolate::CurrentView(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    return rec == nullptr ? ViewRange{} : RecordView(*rec, kind);
}

void UCPlotCalcolate::RestoreView(int kind, const ViewRange& view)
{
    if (PlotRangeRecord* rec = Record(kind))
        SetRecordView(*rec, kind, view);
}

void UCPlotCalcolate::PushView(int kind)
{
    const int slot = NavSlot(kind);
    if (slot < 0)
        return;
    histories_[static_cast<size_t>(slot)].Push(CurrentView(kind));
    ShowAxisLimits();
}

void UCPlotCalcolate::RestartView(int kind)
{
    const int slot = NavSlot(kind);
    if (slot >= 0)
        histories_[static_cast<size_t>(slot)].Restart(CurrentView(kind));
}

void UCPlotCalcolate::ReInitUndo()
{
    for (int kind : {kKindTime, kKindMagnitude, kKindUnwrappedPhase, kKindGroupDelay})
        RestartView(kind);
    ShowAxisLimits();
}

void UCPlotCalcolate::UndoRedoDown(int index)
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

void UCPlotCalcolate::UndoRedoUp()
{
    tools_[static_cast<size_t>(Tool::Undo)]->SetElement(0);
    tools_[static_cast<size_t>(Tool::Redo)]->SetElement(0);
}

void UCPlotCalcolate::ClickLinLog(int index)
{
    if (index != 0 && index != 1)
        return;
    xScaleMode_[static_cast<size_t>(plotType_)] = index;
    SetLinLogPictures();
    RedrawPlot();
    if (plotType_ == kKindTime)
        return;
    auto limit = [this](int box) { return ReadNumber(host_.TextFreqMinMax(box)).value_or(0.0); };
    if (shared_.showCorrectionAmount[0] && plotType_ == kKindMagnitude) {
        markers_->SetCursorCorr(0, limit(0), limit(1));
        markers_->ShowCursorAeqCorrCur();
    } else if (shared_.showCorrectionAmount[1]) {
        markers_->SetCursorCorr(1, limit(2), limit(3));
        markers_->ShowCursorAeqCorrCurPhase();
    }
}

void UCPlotCalcolate::ClickZoom()
{
    zoomDragMode_ = !zoomDragMode_;
    if (zoomDragMode_)
        shiftDragMode_ = false;
    SetModePictures();
}

void UCPlotCalcolate::ClickShift()
{
    shiftDragMode_ = !shiftDragMode_;
    if (shiftDragMode_)
        zoomDragMode_ = false;
    SetModePictures();
}

bool UCPlotCalcolate::RangeUsable(int kind) const
{
    return RecordUsable(Record(kind), kind);
}

void UCPlotCalcolate::AdaptDown()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(1);
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    const PlotRangeRecord before = *rec;
    switch (kind) {
    case kKindTime:
        rec->XMin = shared_.irTimeSpan[0];
        rec->XMax = shared_.irTimeSpan[1];
        break;
    case kKindMagnitude: {
        const TraceLevelRange levels = GetTraceMinMax(shared_.levels);
        rec->YMin = RoundHalfEven(levels.MinLevel - 1.0, 0);
        rec->YMax = RoundHalfEven(levels.MaxLevel + 1.0, 0);
        break;
    }
    case kKindUnwrappedPhase: host_.CheckMinMaxPlotUnWrap(); break;
    case kKindGroupDelay: host_.CheckMinMaxPlotGroupDly(); break;
    default: return;
    }
    // A fit without a usable span (no results yet) changes nothing.
    if (!RangeUsable(kind)) {
        *rec = before;
        return;
    }
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    RestartView(kind);
    RedrawPlot();
    ShowAxisLimits();
}

void UCPlotCalcolate::AdaptUp()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(0);
}

void UCPlotCalcolate::ClickToOriginal()
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec != nullptr) {
        const PlotRangeRecord before = *rec;
        switch (kind) {
        case kKindTime:
            rec->XMin = shared_.irTimeSpan[0];
            rec->XMax = shared_.irTimeSpan[1];
            break;
        case kKindMagnitude:
            rec->YMin = -15.0;
            rec->YMax = 15.0;
            break;
        default:
            rec->YMin = rec->YMinDefault;
            rec->YMax = rec->YMaxDefault;
            break;
        }
        if (RangeUsable(kind)) {
            axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
            RestartView(kind);
            RedrawPlot();
            ShowAxisLimits();
        } else {
            *rec = before;
        }
    }
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
}

void UCPlotCalcolate::ZoomXDown(int index)
{
    if (index != 0 && index != 1)
        return;
    tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(1);
    PlotRangeRecord* rec = Record(plotType_);
    if (rec == nullptr || !ScaleRecord(*rec, plotType_, index == 0 ? 2.0 : 0.5))
        return;
    PushView(plotType_);
    RedrawPlot();
}

void UCPlotCalcolate::ZoomXUp(int index)
{
    if (index == 0 || index == 1)
        tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(0);
}

void UCPlotCalcolate::WarnWrongValue()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrPLOT")),
                MessageIcon::Exclamation);
    ShowAxisLimits();
}

int UCPlotCalcolate::LimitKeyPress(int box, int key)
{
    if (shared_.updatingControls)
        return key;
    const LimitKey k = JudgeLimitKey(key, DecimalSeparator());
    if (k.kind == LimitKey::Enter)
        ApplyTypedLimit(box);
    else if (k.kind == LimitKey::Wrong)
        WarnWrongValue();
    return k.code;
}

void UCPlotCalcolate::ApplyTypedLimit(int box)
{
    const int kind = plotType_;
    if (kind == kKindPhase) {
        ShowAxisLimits();
        return;
    }
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || (box != 0 && box != 1))
        return;
    // A limit that would leave the view without width (two time limits in
    // the same 10 ms step) is refused like a wrong value.
    const std::optional<double> shown = ApplyTypedLimitToRecord(*rec, kind, box, text1_[0]->text(), text1_[1]->text());
    if (!shown) {
        WarnWrongValue();
        return;
    }
    text1_[static_cast<size_t>(box)]->setText(ShortNumberText(*shown, DecimalSeparator()));
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    PushView(kind);
    RedrawPlot();
}

void UCPlotCalcolate::LimitLostFocus(int /*box*/)
{
    ShowAxisLimits();
}

// ---- layout -----------------------------------------------------------------

void UCPlotCalcolate::resizeEvent(QResizeEvent*)
{
    LayoutPlotArea();
}

void UCPlotCalcolate::SetTitle(int kind)
{
    labelPlotTypeFix_->SetCaption(PlotKindName(kind));
    PlaceKindSelector();
}

// The plot-kind selector (a picture under a click area) stands centred over
// the title and is wide enough for the title's text.
void UCPlotCalcolate::PlaceKindSelector()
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

void UCPlotCalcolate::LayoutPlotArea()
{
    const int realW = width(), realH = height();
    const int w = std::max(realW, kMinWidth);
    const int h = std::max(realH, kMinHeight);
    int picH = 2 * static_cast<int>(std::floor((h - (kLabelXHeight + kPicTop + 6)) / 2.0));
    int picW = 2 * static_cast<int>(std::floor((w - (0.2 * kLabelXWidth + kPicLeft)) / 2.0));
    // Below the minimum size the picture keeps within the control.
    picH = std::max(0, std::min(picH, 2 * static_cast<int>(std::floor((realH - (kLabelXHeight + kPicTop + 6)) / 2.0))));
    picW = std::max(0, std::min(picW, 2 * static_cast<int>(std::floor((realW - (0.2 * kLabelXWidth + kPicLeft)) / 2.0))));
    if (pic_->size() != QSize(picW, picH))
        pic_->resize(picW, picH);

    labelPlotTypeFix_->setGeometry(kPicLeft, kToolTop, picW, kToolSize);
    PlaceKindSelector();

    selector_->move(picW - selector_->width() - 2, 2);
    pixelsPerTwipX_ = 1.0 / kTwipsPerPixel;
    pixelsPerTwipY_ = 1.0 / kTwipsPerPixel;

    const int frameH = static_cast<int>(std::lround(picH * 8.0 / 12.0));
    const int frameTop = static_cast<int>(std::lround(picH / 2.0 - picH * 8.0 / 24.0));
    frameInternal_->setGeometry(2, frameTop, frameInternal_->width(), frameH);
    frameAeq_->setGeometry(frameAeq_->x() == 0 ? 2 : frameAeq_->x(), frameTop, frameAeq_->width(), frameH);
    RedrawPlot();
}

// ---- mapping ------------------------------------------------------------------

double UCPlotCalcolate::FrequencyToX(double frequency)
{
    return FrequencyToColumn(span_, XScaleMode(plotType_), axis_.PicWidth, frequency, axis_.XScale);
}

double UCPlotCalcolate::ValueToY(double value) const
{
    const PlotRangeRecord* rec = shared_.ranges.Record(kKindMagnitude, plotIdx_);
    return MagnitudeValueToRow(value, rec != nullptr ? rec->YMin : 0.0, rec != nullptr ? rec->YMax : 0.0,
                               pic_->height());
}

double UCPlotCalcolate::PeqGainToY(double gain) const
{
    return axis_.PeqZeroRow - gain * axis_.PeqGainScale * 10.0;
}

// ---- drawing ------------------------------------------------------------------

void UCPlotCalcolate::plotRefresh()
{
    pic_->update();
}

void UCPlotCalcolate::PaintPic(QPainter& painter)
{
    painter.fillRect(pic_->rect(), Qt::black);
    painter.drawImage(QPointF(0, 0), image_);
}

void UCPlotCalcolate::RedrawPlot()
{
    if (plotEnabled_) {
        ++redrawCount_;
        // A failed step must not leave the slot that asked for the redraw;
        // the next redraw starts from a clean picture.
        try {
            DrawPlot();
        } catch (const std::exception& e) {
            qWarning() << "calculation plot" << plotIdx_ << ": redraw failed:" << e.what();
        }
    }
    if (selector_->isHidden() == plotEnabled_)
        selector_->setVisible(plotEnabled_);
    if (plotEnabled_)
        pic_->update();
}

void UCPlotCalcolate::ApplyLabels(const std::array<GridLabel, 16>& y, const std::array<GridLabel, 21>& x)
{
    for (size_t i = 0; i < y.size(); ++i)
        ApplyGridLabel(labelY_[i], y[i]);
    for (size_t i = 0; i < x.size(); ++i)
        ApplyGridLabel(labelX_[i], x[i]);
}

void UCPlotCalcolate::DrawPlot()
{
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

    // Before the traces: the markers the kind does not show.
    if (kind == kKindMagnitude) {
        markers_->SetIrWindowMarkersVisible(false);
        markers_->SetCorrRangeMarkersVisible(1, false);
    } else if (kind >= kKindPhase && kind <= kKindGroupDelay) {
        markers_->SetIrWindowMarkersVisible(false);
        markers_->SetCorrRangeMarkersVisible(0, false);
    }

    // The traces from the last position to the first, which ends on top.
    const int last = traces_.Sized() ? traces_.Last(kind) : -1;
    bool anyCurve = false;
    for (int p = last; p >= 0; --p) {
        frontTraceFlag_ = p == 0 ? 1 : 0;
        const int t = traces_.TraceAtPosition(kind, p);
        if (traces_.Curve(kind, t).HasCurve == 0)
            continue;
        anyCurve = true;
        if (TraceVisible(kind, t) && shared_.curves != nullptr) {
            if (const auto curve = CalcTraceCurve(*shared_.curves, kind, t, XScaleMode(kind) == 1))
                DrawCurve(painter, t, curve->y, curve->x, traces_.Curve(kind, t).CurveColor);
        }
    }
    if (kind == kKindTime && anyCurve)
        markers_->SetIrWindowMarkersVisible(TraceVisible(kKindTime, 2));

    // After the traces: scale frames, amounts and markers of the kind.
    const bool linear = XScaleMode(kind) == 1;
    if (kind == kKindTime) {
        frameInternal_->setVisible(false);
        frameAeq_->setVisible(false);
        ShowCursor(false);
        ShowCursorPost(false);
        markers_->SetCorrRangeMarkersVisible(0, false);
        markers_->SetCorrRangeMarkersVisible(1, false);
    } else if (kind == kKindMagnitude) {
        DrawMagnitudeOverlay(painter);
        if (shared_.showCorrectionAmount[0]) {
            markers_->SetCorrRangeMarkersVisible(0, true);
            markers_->UpdateAmountPoints(0);
        } else {
            markers_->SetCorrRangeMarkersVisible(0, false);
            markers_->HideAmountPoints(0);
        }
        ShowCursor(showCursor_ && TraceVisible(kKindMagnitude, 4));
        ShowCursorPost(showCursorPost_ && TraceVisible(kKindMagnitude, 7));
    } else if (kind >= kKindPhase && kind <= kKindGroupDelay) {
        if (!frameInternal_->isHidden())
            frameInternal_->setVisible(false);
        ShowCursor(false);
        ShowCursorPost(false);
        const bool amount = shared_.showCorrectionAmount[1] && shared_.curves != nullptr;
        if (amount) {
            const ResultFrequencyAxis& axis = shared_.curves->resultAxis;
            DrawCurve(painter, kAmountTrace, shared_.curves->amountPhase, linear ? axis.linear : axis.log,
                      kAmountColour);
            frameAeq_->move(2, frameAeq_->y());
        }
        if (frameAeq_->isHidden() == amount)
            frameAeq_->setVisible(amount);
        if (shared_.showCorrectionAmount[1]) {
            markers_->SetCorrRangeMarkersVisible(1, true);
            markers_->UpdateAmountPoints(1);
        } else {
            markers_->SetCorrRangeMarkersVisible(1, false);
            markers_->HideAmountPoints(1);
        }
    }
}

void UCPlotCalcolate::DrawMagnitudeOverlay(QPainter& painter)
{
    bool gainFrame = false;
    if (TraceVisible(kKindMagnitude, 4) && host_.PeqRowsReady(0) && markers_->IsPEQSelected()) {
        SetScaleFrameColors(0);
        gainFrame = true;
    } else if (TraceVisible(kKindMagnitude, 7) && host_.PeqRowsReady(1) && markers_->IsPEQPostSelected()) {
        SetScaleFrameColors(1);
        gainFrame = true;
    }
    if (frameInternal_->isHidden() == gainFrame)
        frameInternal_->setVisible(gainFrame);
    if (!shared_.showCorrectionAmount[0] || shared_.curves == nullptr) {
        if (!frameAeq_->isHidden())
            frameAeq_->setVisible(false);
        return;
    }
    const ResultFrequencyAxis& axis = shared_.curves->resultAxis;
    DrawCurve(painter, kAmountTrace, shared_.curves->amountMagnitude,
              XScaleMode(kKindMagnitude) == 1 ? axis.linear : axis.log, kAmountColour);
    if (frameAeq_->isHidden())
        frameAeq_->setVisible(true);
    const int left = gainFrame ? frameInternal_->x() + frameInternal_->width() + 4 : 2;
    if (frameAeq_->x() != left)
        frameAeq_->move(left, frameAeq_->y());
}

void UCPlotCalcolate::DrawCurve(QPainter& painter, int trace, std::span<const double> y, std::span<const double> x,
                                uint32_t colour)
{
    if (y.empty() || x.empty())
        return;
    const bool full = trace == kAmountTrace || frontTraceFlag_ != 0;
    const QColor pen = BgrColour(full ? colour : DimColor(colour));
    const double penWidth = full ? 2.0 : 1.0;
    const int kind = plotType_;
    const double H = pic_->height();
    CurveMapping m;
    m.kindCode = kind;
    m.scaleMode = XScaleMode(kind);
    m.width = static_cast<int>(std::lround(axis_.PicWidth));
    m.height = static_cast<int>(H);
    m.xScale = axis_.XScale;
    m.xOrigin = span_.Origin(m.scaleMode == 1);
    std::span<const double> values = y;

    if (trace == kAmountTrace) {
        // The amounts keep their own fixed scale whatever the view: half the
        // height per unit, 0 at three quarters of the height.
        m.kindCode = kind == kKindMagnitude ? kKindMagnitude : kKindUnwrappedPhase;
        m.yScale = H / 2.0;
        m.yZeroRow = H * 9.0 / 12.0;
        m.yOffset = 0.0;
    } else {
        switch (kind) {
        case kKindTime: {
            const PlotRangeRecord* rec = Record(kKindTime);
            axis_.XScale = axis_.PicWidth / ((rec->XMax - rec->XMin) * 1000.0);
            axis_.YLabelOffset = 0.0;
            m.xScale = axis_.XScale * 1000.0;
            m.xOrigin = rec->XMin;
            m.xShift = AxisReference(kKindTime) * 0.001;
            if (XScaleMode(kKindTime) != 1 && trace == 2) {
                // The window's shape comes in linear form only.
                decibels_.resize(std::min(x.size(), y.size()));
                for (size_t i = 0; i < decibels_.size(); ++i)
                    decibels_[i] = 20.0 * PlotLog10(std::fabs(y[i]));
                values = decibels_;
            }
            break;
        }
        case kKindMagnitude: axis_.YZeroRow = ValueToY(0.0); break;
        case kKindPhase: axis_.YZeroRow = H / 2.0; break;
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
        default: return;
        }
        m.yScale = axis_.YScale;
        m.yZeroRow = axis_.YZeroRow;
        m.yOffset = kind == kKindTime ? 0.0 : axis_.YLabelOffset;
    }
    MapCurvePolyline(m, x, values, points_, scratch_);
    DrawTrace(painter, points_, pen, penWidth);

    if (kind == kKindTime && trace != kAmountTrace) {
        const PlotRangeRecord* rec = Record(kKindTime);
        const double origin = rec->XMin - AxisReference(kKindTime) * 0.001;
        markers_->PlaceIrWindowMarkers((shared_.irWindowStart - origin) * axis_.XScale * 1000.0,
                                       (shared_.irWindowStop - origin) * axis_.XScale * 1000.0);
    }
}

// ---- mouse ----------------------------------------------------------------------

void UCPlotCalcolate::SetShowAxis(const QString& caption)
{
    ShowReadoutLabel(labelShowAxis_, pic_, caption);
}

void UCPlotCalcolate::hideLabelShowAxis()
{
    if (!labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(false);
}

void UCPlotCalcolate::PlaceAreaLines(int kind, double a, double b)
{
    areaLine_ = {a, b};
    PlaceSelectionLines(lineAreaSelect_, kind == kKindTime, a, b);
}

void UCPlotCalcolate::PicMouseDown(int /*button*/, int /*shift*/, double x, double y)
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

void UCPlotCalcolate::PicMouseMove(int button, int shift, double x, double y)
{
    if (drag_.MouseHeld()) {
        drag_.RecordMove(kDragArea, std::nullopt, button, shift, x, y);
        return;
    }
    const int kind = plotType_;
    ReadoutRequest r;
    r.kind = kind;
    r.scaleMode = XScaleMode(kind);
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
    if (const auto s = KindRowScale(kind, r.scaleMode, r.yMin, r.yMax, r.height)) {
        axis_.YScale = s->yScale;
        if (!(kind == kKindTime && r.scaleMode != 1))
            axis_.YZeroRow = s->yZeroRow;
    }
    SetShowAxis(*caption);
}

void UCPlotCalcolate::Timer1Tick()
{
    timer1_->stop();
    std::function<void()> f = std::move(tick_);
    tick_ = nullptr;
    if (f)
        f();
}

void UCPlotCalcolate::AreaDragStep(const DragMove& move)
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
            axisReference_[slot] += TimePanStepMs(move.x - lastPan_, axis_.PicWidth, rec->XMin, rec->XMax);
            SetShowAxis(ShortNumberText(RoundHalfEven(axisReference_[slot], 3), sep) + QStringLiteral("ms"));
            RedrawPlot();
            lastPan_ = move.x;
            ShowAxisLimits();
        } else {
            const auto s = KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
            if (!s)
                return;
            axis_.YScale = s->yScale;
            const double step = ValuePanStep(kind, move.y - lastPan_, s->yScale);
            axisReference_[slot] += step;
            SetShowAxis(ShortNumberText(step, sep) + ValueUnit(kind));
            RedrawPlot();
            ShowAxisLimits();
            lastPan_ = move.y;
        }
    }
}

void UCPlotCalcolate::PicMouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/)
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

void UCPlotCalcolate::ApplyAreaZoom(int kind, double a, double b)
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
        // A click without a move drops the pan: view and boxes show it at once.
        if (panned) {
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

// ---- accessors for the window's layout and tests ----------------------------------------

QWidget* UCPlotCalcolate::Image1(int i) const
{
    return tools_[static_cast<size_t>(i == 0 ? Tool::Frame0 : Tool::Frame1)];
}

QWidget* UCPlotCalcolate::FrameScaleInternal() const
{
    return frameInternal_;
}

QWidget* UCPlotCalcolate::FrameScaleAEQ() const
{
    return frameAeq_;
}

SkinLabel* UCPlotCalcolate::ToolWidget(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)];
}

int UCPlotCalcolate::ToolElement(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)]->Element();
}

} // namespace olvo
