#include "wizard/plots/UCPlotMisure.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PointMapper.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace olvo {

using namespace olvo::plot;

namespace {

// Design places of the control's parts, in pixels (twips / 15).
constexpr int kPicLeft = 34;
constexpr int kPicTop = 26;
constexpr int kLabelXWidth = 54;
constexpr int kLabelXHeight = 13;
constexpr int kLabelYWidth = 29;
constexpr int kMinWidth = 822;
constexpr int kMinHeight = 154;
constexpr int kToolTop = 2;
constexpr int kToolSize = 22;
constexpr int kTitleLeft = 42;
constexpr int kTitleTop = 4;
constexpr int kTitleHeight = 19;
constexpr int kKindTargetWidth = 172;
constexpr int kKindTargetHeight = 21;
constexpr int kKindPictureWidth = 174;
// Scales beyond this many pixels per unit are held to it.
constexpr double kScaleLimit = 500000.0;
// The histories keep one slot each for kinds 0, 1, 3 and 4.
constexpr int kNoHistory = -1;

int HistorySlot(int kind)
{
    switch (kind) {
    case kKindTime: return 0;
    case kKindMagnitude: return 1;
    case kKindUnwrappedPhase: return 2;
    case kKindGroupDelay: return 3;
    default: return kNoHistory;
    }
}

const char* ToolTipKey(bool time, const char* x, const char* y) { return time ? x : y; }

float Single(double v) { return static_cast<float>(v); }

} // namespace

UCPlotMisure::UCPlotMisure(MeasurePlotShared& shared, QWidget* parent)
    : QWidget(parent),
      shared_(shared),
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
    connect(timer1_, &QTimer::timeout, this, &UCPlotMisure::Timer1Tick);
    drag_.SetHandler(kDragArea, [this](const DragMove& move) { AreaDragStep(move); });

    imagePlotType_ = new SkinLabel(this);
    imagePlotType_->resize(kKindPictureWidth, kToolSize);
    labelPlotTypeFix_ = new SkinLabel(this);
    labelPlotTypeFix_->setFont(PlotLabelFont(16, true));
    labelPlotTypeFix_->SetTextColour(BgrColour(0x1CA0FA));
    labelPlotTypeFix_->SetAlignment(Qt::AlignCenter);
    labelPlotTypeFix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelPlotTypeFix_->SetCaption(QStringLiteral("IR TIME"));
    labelPlotType_ = new SkinLabel(this);
    labelPlotType_->resize(kKindTargetWidth, kKindTargetHeight);
    labelPlotType_->setToolTip(QStringLiteral("Select Plot type"));
    labelPlotType_->SetHandPointer(true);
    connect(labelPlotType_, &SkinLabel::Clicked, this, &UCPlotMisure::ClickPlotType);

    // The tool bar at its design places (twips / 15): lin/log, default view,
    // zoom mode, zoom in and out, the two limit frames, undo, redo, fit, shift.
    const struct {
        PlotTool picture;
        int left;
        int width;
    } tools[] = {
        {PlotTool::Log, 46, kToolSize},   {PlotTool::Lin, 70, kToolSize},     {PlotTool::ToOriginal, 94, kToolSize},
        {PlotTool::Zoom, 118, kToolSize}, {PlotTool::ZoomPiu, 142, kToolSize}, {PlotTool::ZoomMeno, 166, kToolSize},
        {PlotTool::Text, 190, 51},        {PlotTool::Text, 243, 51},          {PlotTool::Undo, 296, kToolSize},
        {PlotTool::Redo, 320, kToolSize}, {PlotTool::Adapt, 344, kToolSize},  {PlotTool::Shift, 368, kToolSize},
    };
    for (size_t i = 0; i < tools_.size(); ++i) {
        auto* t = new PlotToolImage(tools[i].picture, this);
        t->setGeometry(tools[i].left, kToolTop, tools[i].width, kToolSize);
        if (tools[i].picture != PlotTool::Text)
            t->SetHandPointer(true);
        tools_[i] = t;
    }
    const auto tool = [this](Tool t) { return tools_[static_cast<size_t>(t)]; };
    connect(tool(Tool::LinLog0), &SkinLabel::Clicked, this, [this] { ClickLinLog(0); });
    connect(tool(Tool::LinLog1), &SkinLabel::Clicked, this, [this] { ClickLinLog(1); });
    connect(tool(Tool::ToOriginal), &SkinLabel::Clicked, this, &UCPlotMisure::ClickToOriginal);
    connect(tool(Tool::Zoom), &SkinLabel::Clicked, this, &UCPlotMisure::ClickZoom);
    connect(tool(Tool::Shift), &SkinLabel::Clicked, this, &UCPlotMisure::ClickShift);
    connect(tool(Tool::Adapt), &SkinLabel::MouseDown, this, [this] { AdaptDown(); });
    connect(tool(Tool::Adapt), &SkinLabel::MouseUp, this, [this] { AdaptUp(); });
    for (const auto& [t, index] : {std::pair{Tool::ZoomX0, 0}, std::pair{Tool::ZoomX1, 1}}) {
        const int i = index;
        connect(tool(t), &SkinLabel::MouseDown, this, [this, i] { ZoomXDown(i); });
        connect(tool(t), &SkinLabel::MouseUp, this, [this, i] { ZoomXUp(i); });
    }
    for (const auto& [t, index] : {std::pair{Tool::Undo, 0}, std::pair{Tool::Redo, 1}}) {
        const int i = index;
        connect(tool(t), &SkinLabel::MouseDown, this, [this, i] { UndoRedoDown(i); });
        connect(tool(t), &SkinLabel::MouseUp, this, [this] { UndoRedoUp(); });
    }
    for (int i = 0; i < 2; ++i) {
        SkinLabel* frame = tool(i == 0 ? Tool::Frame0 : Tool::Frame1);
        auto* box = new PlotLimitBox(this);
        box->setGeometry(frame->x() + 4, frame->y() + 4, 43, 13);
        QPalette bp = box->palette();
        bp.setColor(QPalette::Base, BgrColour(0x65452E));
        box->setPalette(bp);
        box->setText(QStringLiteral("-100.6"));
        box->keyFilter = [this, i](int key) { return LimitKeyPress(i, key); };
        box->lostFocus = [this, i] { LimitLostFocus(i); };
        text1_[static_cast<size_t>(i)] = box;
    }

    labelShowAxis_ = new SkinLabel(this);
    labelShowAxis_->setFont(PlotLabelFont(16, true));
    labelShowAxis_->SetTextColour(BgrColour(0x00C000));
    labelShowAxis_->SetAutoSize(true);
    labelShowAxis_->move(1008, kTitleTop);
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
    for (auto& line : lineAreaSelect_)
        line = MakeSelectionLine(pic_);

    // A new instance: the frequency axis, kind 1 at index 0, drawing off,
    // and the view state of a set-up.
    span_.Set(10.0, 22000.0);
    linMode_.fill(0);
    offsets_.fill(0.0);
    shiftStep_ = 0.5;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    resize(kMinWidth, 300);
    LayoutPlot();
}

UCPlotMisure::~UCPlotMisure() = default;

void UCPlotMisure::ReadProperties(const QVariantMap& p)
{
    plotType_ = std::clamp(p.value(QStringLiteral("ucPlotType"), 1).toInt(), 0, 5);
    plotIdx_ = std::clamp(p.value(QStringLiteral("ucPlotIdx"), 0).toInt(), 0, 2);
    plotEnabled_ = p.value(QStringLiteral("ucPlotEnabled"), false).toBool();
}

// ---- properties and set-up ----------------------------------------------------

void UCPlotMisure::SetUcPlotType(int value)
{
    if (value < 0 || value > 5) {
        qWarning() << "measurement plot" << plotIdx_ << ": plot kind" << value << "refused";
        return;
    }
    plotType_ = value;
    SetTitle(value);
    RefreshLinLogImages();
}

void UCPlotMisure::SetUcPlotIdx(int value)
{
    if (value < 0 || value > 2) {
        qWarning() << "measurement plot: index" << value << "refused";
        return;
    }
    plotIdx_ = value;
}

void UCPlotMisure::SetUcPlotEnabled(bool value)
{
    plotEnabled_ = value;
    RedrawPlot();
}

void UCPlotMisure::InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled)
{
    if (tPlotIdx < 0 || tPlotIdx > 2 || tplotType < 0 || tplotType > 5) {
        qWarning() << "measurement plot: InitPlot(" << tPlotIdx << tplotType << ") refused";
        return;
    }
    for (size_t i = 5; i < labelX_.size(); ++i) {
        labelX_[i]->setVisible(true);
        labelX_[i]->raise();
    }
    span_.Set(10.0, 22000.0);
    plotIdx_ = tPlotIdx;
    plotType_ = tplotType;
    plotEnabled_ = tPlotEnabled;
    drag_.Release();
    lineAreaSelect_[0]->setVisible(false);
    lineAreaSelect_[1]->setVisible(false);
    for (int k = 0; k <= 4; ++k)
        linMode_[static_cast<size_t>(k)] = 0;
    OffsetOf(kKindMagnitude) = 0.0;
    OffsetOf(kKindUnwrappedPhase) = 0.0;
    OffsetOf(kKindTime) = 0.0;
    shiftStep_ = 0.5;
    zoomModeOn_ = shiftModeOn_ = false;
    image_.fill(Qt::black);
    SetTitle(plotType_);
    labelShowAxis_->setVisible(false);
    RefreshLinLogImages();
    LayoutPlot();
}

void UCPlotMisure::InitCurve(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    const std::array<int, 5> counts{nTime, nMod, nPhase, nUnwr, nGd};
    for (int n : counts) {
        // A table is a handful of slots; anything else is a caller's mistake.
        if (n < 0 || n > 99) {
            qWarning() << "measurement plot" << plotIdx_ << ": InitCurve with" << n << "refused";
            return;
        }
    }
    for (size_t k = 0; k < counts.size(); ++k)
        curves_[k].resize(static_cast<size_t>(counts[k]) + 1);
    span_.Set(10.0, 22000.0);
}

void UCPlotMisure::AddCurve(int ix, int nTypePlot, uint32_t colour)
{
    if (nTypePlot < 0 || nTypePlot > 4)
        return;
    std::vector<PlotCurveSlot>& table = curves_[static_cast<size_t>(nTypePlot)];
    if (ix < 0 || ix >= static_cast<int>(table.size())) {
        qWarning() << "measurement plot" << plotIdx_ << ": AddCurve of slot" << ix << "kind" << nTypePlot
                   << "refused";
        return;
    }
    table[static_cast<size_t>(ix)] = PlotCurveSlot{colour, true};
    if (nTypePlot == plotType_)
        RedrawPlot();
}

const PlotCurveSlot* UCPlotMisure::Curve(int kind, int slot) const
{
    if (kind < 0 || kind > 4 || slot < 0 || slot >= CurveSlots(kind))
        return nullptr;
    return &curves_[static_cast<size_t>(kind)][static_cast<size_t>(slot)];
}

int UCPlotMisure::CurveSlots(int kind) const
{
    return kind >= 0 && kind <= 4 ? static_cast<int>(curves_[static_cast<size_t>(kind)].size()) : 0;
}

int UCPlotMisure::LinMode(int kind) const
{
    return kind >= 0 && kind <= 5 ? linMode_[static_cast<size_t>(kind)] : 0;
}

double UCPlotMisure::Offset(int kind) const
{
    const int slot = HistorySlot(kind);
    return slot == kNoHistory ? 0.0 : offsets_[static_cast<size_t>(slot)];
}

double& UCPlotMisure::OffsetOf(int kind)
{
    return offsets_[static_cast<size_t>(std::max(0, HistorySlot(kind)))];
}

const ViewHistory& UCPlotMisure::History(int kind) const
{
    return histories_[static_cast<size_t>(std::max(0, HistorySlot(kind)))];
}

PlotRangeRecord* UCPlotMisure::Record(int kind)
{
    return shared_.views.Record(kind, plotIdx_);
}

const PlotRangeRecord* UCPlotMisure::Record(int kind) const
{
    return shared_.views.Record(kind, plotIdx_);
}

bool UCPlotMisure::RangeUsable(int kind) const
{
    return RecordUsable(Record(kind), kind);
}

QChar UCPlotMisure::DecimalSeparator() const
{
    return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.');
}

void UCPlotMisure::hideLabelShowAxis()
{
    if (!labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(false);
}

// ---- plot kind and tool bar -------------------------------------------------------

void UCPlotMisure::SetTitle(int kind)
{
    labelPlotTypeFix_->SetCaption(PlotKindName(kind));
    // The menu's target stands behind the title and holds it whole.
    const int width = std::max(kKindTargetWidth, QFontMetrics(labelPlotTypeFix_->font())
                                                         .horizontalAdvance(labelPlotTypeFix_->Caption()) + 44);
    if (labelPlotType_->width() != width) {
        labelPlotType_->resize(width, kKindTargetHeight);
        imagePlotType_->resize(width + 2, kToolSize);
        LayoutPlot();
    }
}

void UCPlotMisure::ClickPlotType()
{
    if (shared_.popupPlotKindMenu)
        shared_.popupPlotKindMenu(plotIdx_, labelPlotType_->mapToGlobal(QPoint(0, labelPlotType_->height())));
}

void UCPlotMisure::MenuPlotType(int index)
{
    if (index < 0 || index > 4) {
        qWarning() << "measurement plot" << plotIdx_ << ": plot kind" << index << "refused";
        return;
    }
    if (index == plotType_)
        return;
    plotType_ = index;
    SetTitle(index);
    RefreshLinLogImages();
}

void UCPlotMisure::RefreshLinLogImages()
{
    const bool log = LinMode(plotType_) == 0;
    tools_[static_cast<size_t>(Tool::LinLog0)]->SetElement(log ? 1 : 0);
    tools_[static_cast<size_t>(Tool::LinLog1)]->SetElement(log ? 0 : 1);
    SetupToolBar();
    RedrawPlot();
}

void UCPlotMisure::SetModePictures()
{
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftModeOn_ ? 1 : 0));
    tools_[static_cast<size_t>(Tool::Zoom)]->SetElement(zoomModeOn_ ? 1 : 0);
}

void UCPlotMisure::SetupToolBar()
{
    const int kind = plotType_;
    if (kind < 0 || kind > 4) {
        ShowLimits();
        return;
    }
    const bool time = kind == kKindTime;
    const auto set = [this](Tool t, bool enabled, int element, const char* key) {
        PlotToolImage* image = tools_[static_cast<size_t>(t)];
        image->setEnabled(enabled);
        image->SetElement(element);
        if (key != nullptr)
            image->setToolTip(GetLanguageText(QString::fromLatin1(key)));
    };
    tools_[static_cast<size_t>(Tool::LinLog0)]->setToolTip(QStringLiteral("Y Log"));
    tools_[static_cast<size_t>(Tool::LinLog1)]->setToolTip(QStringLiteral("Y Lin"));
    if (kind == kKindPhase) {
        // The phase view is fixed at -180..+180 degrees: only lin/log works.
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
    } else {
        set(Tool::ToOriginal, true, 0, ToolTipKey(time, "StrXToOriginalLC", "StrYToOriginalLC"));
        set(Tool::Zoom, true, zoomModeOn_ ? 1 : 0, ToolTipKey(time, "StrXZoomLC", "StrYZoomLC"));
        set(Tool::Shift, true, (time ? 2 : 0) + (shiftModeOn_ ? 1 : 0), ToolTipKey(time, "StrXShiftLC", "StrYShiftLC"));
        set(Tool::ZoomX0, true, 0, ToolTipKey(time, "StrXZoomOutLC", "StrYZoomOutLC"));
        set(Tool::ZoomX1, true, 0, ToolTipKey(time, "StrXZoomInLC", "StrYZoomInLC"));
        set(Tool::Adapt, true, 0, ToolTipKey(time, "StrXZoomAllLC", "StrYZoomAllLC"));
        set(Tool::Undo, true, 0, "StrUndoLC");
        set(Tool::Redo, true, 0, "StrRedoLC");
        text1_[0]->setVisible(true);
        text1_[1]->setVisible(true);
        text1_[0]->setToolTip(GetLanguageText(QString::fromLatin1(ToolTipKey(time, "StrXMinLC", "StrYMinLC"))));
        text1_[1]->setToolTip(GetLanguageText(QString::fromLatin1(ToolTipKey(time, "StrXMaxLC", "StrYMaxLC"))));
        set(Tool::Frame0, true, 0, nullptr);
        set(Tool::Frame1, true, 0, nullptr);
    }
    ShowLimits();
}

SkinLabel* UCPlotMisure::ToolWidget(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)];
}

int UCPlotMisure::ToolElement(Tool tool) const
{
    return tools_[static_cast<size_t>(tool)]->Element();
}

void UCPlotMisure::ShowLimits()
{
    const PlotRangeRecord* rec = Record(plotType_);
    const bool time = plotType_ == kKindTime;
    const double low = rec == nullptr ? 0.0 : (time ? rec->XMin : rec->YMin);
    const double high = rec == nullptr ? 0.0 : (time ? rec->XMax : rec->YMax);
    const auto texts = AxisLimitTexts(plotType_, low, high, Offset(plotType_), DecimalSeparator());
    if (!texts)
        return;
    text1_[0]->setText(texts->first);
    text1_[1]->setText(texts->second);
}

// ---- view history ---------------------------------------------------------------

ViewRange UCPlotMisure::CurrentView(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    return rec == nullptr ? ViewRange{} : RecordView(*rec, kind);
}

void UCPlotMisure::RestoreView(int kind, const ViewRange& view)
{
    if (PlotRangeRecord* rec = Record(kind))
        SetRecordView(*rec, kind, view);
}

void UCPlotMisure::PushViewRange(int kind)
{
    const int slot = HistorySlot(kind);
    if (slot == kNoHistory)
        return;
    ViewHistory& h = histories_[static_cast<size_t>(slot)];
    // A view that was never pushed before a set-up starts the history.
    if (h.Count() == 0)
        h.Restart(CurrentView(kind));
    else
        h.Push(CurrentView(kind));
    ShowLimits();
}

void UCPlotMisure::RestartHistory(int kind)
{
    const int slot = HistorySlot(kind);
    if (slot != kNoHistory)
        histories_[static_cast<size_t>(slot)].Restart(CurrentView(kind));
}

void UCPlotMisure::ReInitUndo()
{
    for (int kind : {kKindTime, kKindMagnitude, kKindUnwrappedPhase, kKindGroupDelay})
        RestartHistory(kind);
    ShowLimits();
}

void UCPlotMisure::UndoRedoDown(int index)
{
    if (index != 0 && index != 1)
        return;
    tools_[static_cast<size_t>(index == 0 ? Tool::Undo : Tool::Redo)]->SetElement(1);
    const int slot = HistorySlot(plotType_);
    if (slot == kNoHistory)
        return;
    ViewHistory& h = histories_[static_cast<size_t>(slot)];
    const std::optional<ViewRange> view = index == 0 ? h.Undo() : h.Redo();
    if (!view)
        return;
    RestoreView(plotType_, *view);
    RedrawPlot();
    ShowLimits();
}

void UCPlotMisure::UndoRedoUp()
{
    tools_[static_cast<size_t>(Tool::Undo)]->SetElement(0);
    tools_[static_cast<size_t>(Tool::Redo)]->SetElement(0);
}

// ---- tools ------------------------------------------------------------------------

void UCPlotMisure::ClickLinLog(int index)
{
    if ((index != 0 && index != 1) || plotType_ < 0 || plotType_ > 5)
        return;
    linMode_[static_cast<size_t>(plotType_)] = index;
    tools_[static_cast<size_t>(Tool::LinLog0)]->SetElement(index == 0 ? 1 : 0);
    tools_[static_cast<size_t>(Tool::LinLog1)]->SetElement(index == 0 ? 0 : 1);
    RedrawPlot();
}

void UCPlotMisure::ClickZoom()
{
    zoomModeOn_ = !zoomModeOn_;
    if (zoomModeOn_)
        shiftModeOn_ = false;
    SetModePictures();
}

void UCPlotMisure::ClickShift()
{
    shiftModeOn_ = !shiftModeOn_;
    if (shiftModeOn_)
        zoomModeOn_ = false;
    SetModePictures();
}

void UCPlotMisure::AdaptDown()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(1);
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    const PlotRangeRecord before = *rec;
    switch (kind) {
    case kKindTime:
        rec->XMin = shared_.MisTimeOrigMin;
        rec->XMax = shared_.MisTimeOrigMax;
        break;
    case kKindMagnitude: {
        const TraceLevelRange levels = shared_.traceMinMax ? shared_.traceMinMax() : TraceLevelRange{-20.0, 20.0};
        rec->YMin = RoundHalfEven(levels.MinLevel - 1.0, 0);
        rec->YMax = RoundHalfEven(levels.MaxLevel + 1.0, 0);
        break;
    }
    case kKindUnwrappedPhase:
        if (shared_.checkMinMaxPlotUnWrap)
            shared_.checkMinMaxPlotUnWrap();
        break;
    case kKindGroupDelay:
        if (shared_.checkMinMaxPlotGroupDly)
            shared_.checkMinMaxPlotGroupDly();
        break;
    default: return;
    }
    // A fit without a usable span (nothing measured yet) changes nothing.
    if (!RangeUsable(kind)) {
        *rec = before;
        return;
    }
    OffsetOf(kind) = 0.0;
    RestartHistory(kind);
    RedrawPlot();
    ShowLimits();
}

void UCPlotMisure::AdaptUp()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(0);
}

void UCPlotMisure::ClickToOriginal()
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec != nullptr) {
        const PlotRangeRecord before = *rec;
        switch (kind) {
        case kKindTime:
            rec->XMin = shared_.MisTimeOrigMin;
            rec->XMax = shared_.MisTimeOrigMax;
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
            OffsetOf(kind) = 0.0;
            RestartHistory(kind);
            RedrawPlot();
            ShowLimits();
        } else {
            *rec = before;
        }
    }
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftModeOn_ ? 1 : 0));
}

void UCPlotMisure::ZoomXDown(int index)
{
    if (index != 0 && index != 1)
        return;
    if (plotType_ != kKindPhase)
        tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(1);
    PlotRangeRecord* rec = Record(plotType_);
    if (rec == nullptr || !ScaleRecord(*rec, plotType_, index == 0 ? 2.0 : 0.5))
        return;
    PushViewRange(plotType_);
    RedrawPlot();
}

void UCPlotMisure::ZoomXUp(int index)
{
    if ((index == 0 || index == 1) && plotType_ != kKindPhase)
        tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(0);
}

void UCPlotMisure::WarnWrongValue()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrPLOT")),
                MessageIcon::Exclamation);
    ShowLimits();
}

int UCPlotMisure::LimitKeyPress(int box, int key)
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

void UCPlotMisure::ApplyTypedLimit(int box)
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (kind == kKindPhase || rec == nullptr) {
        ShowLimits();
        return;
    }
    const std::optional<double> shown = ApplyTypedLimitToRecord(*rec, kind, box, text1_[0]->text(), text1_[1]->text());
    if (!shown) {
        WarnWrongValue();
        return;
    }
    text1_[static_cast<size_t>(box)]->setText(ShortNumberText(*shown, DecimalSeparator()));
    OffsetOf(kind) = 0.0;
    PushViewRange(kind);
    RedrawPlot();
}

void UCPlotMisure::LimitLostFocus(int /*box*/)
{
    ShowLimits();
}

// ---- layout ---------------------------------------------------------------------------

void UCPlotMisure::resizeEvent(QResizeEvent*)
{
    LayoutPlot();
}

void UCPlotMisure::LayoutPlot()
{
    // Below its smallest size the control is laid out as if it had it.
    const int w = std::max(width(), kMinWidth);
    const int h = std::max(height(), kMinHeight);
    const int picH = 2 * static_cast<int>(std::floor((h - (kLabelXHeight + kPicTop + 6)) * 0.5));
    const int picW = 2 * static_cast<int>(std::floor((w - (kLabelXWidth * 0.2 + kPicLeft)) * 0.5));
    if (pic_->size() != QSize(picW, picH))
        pic_->resize(picW, picH);
    if (labelPlotTypeFix_->width() != picW)
        labelPlotTypeFix_->setGeometry(kTitleLeft, kTitleTop, picW, kTitleHeight);
    const int m = static_cast<int>(
        std::lround(labelPlotTypeFix_->x() + labelPlotTypeFix_->width() * 0.5 - labelPlotType_->width() * 0.5));
    if (labelPlotType_->x() != m || kindPictureSize_ != imagePlotType_->size()) {
        labelPlotType_->move(m, kToolTop + 1);
        imagePlotType_->move(m, kToolTop);
        kindPictureSize_ = imagePlotType_->size();
        imagePlotType_->SetPicture(PlotToolPicture(PlotTool::PlotType, 0, kindPictureSize_));
    }
    imagePlotType_->lower();
    labelPlotType_->raise();
    RedrawPlot();
}

// ---- drawing --------------------------------------------------------------------------

void UCPlotMisure::plotRefresh()
{
    pic_->update();
}

void UCPlotMisure::PaintPic(QPainter& painter)
{
    painter.fillRect(pic_->rect(), Qt::black);
    painter.drawImage(QPointF(0, 0), image_);
}

void UCPlotMisure::RedrawPlot()
{
    if (!plotEnabled_)
        return;
    ++redrawCount_;
    points_.clear();
    const int w = pic_->width(), h = pic_->height();
    const qreal dpr = pic_->devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(w * dpr)), static_cast<int>(std::lround(h * dpr)));
    if (image_.size() != pixels)
        image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::black);
    // A failed step abandons this redraw; it must not leave the handler
    // that asked for it, and the next redraw starts from a clean picture.
    try {
        if (w > 0 && h > 0) {
            QPainter painter(&image_);
            painter.setRenderHint(QPainter::Antialiasing, false);
            DrawPlotGrid(&painter);
        }
    } catch (const std::exception& e) {
        qWarning() << "measurement plot" << plotIdx_ << ": redraw failed:" << e.what();
        points_.clear();
    }
    pic_->update();
}

void UCPlotMisure::DrawPlotGrid(QPainter* painter)
{
    const int kind = plotType_;
    KindGridRequest r;
    r.kind = kind;
    r.scaleMode = LinMode(kind);
    CopyRange(Record(kind), r);
    r.axisReference = Offset(kind);
    r.span = span_;
    r.width = pic_->width();
    r.height = pic_->height();
    r.picLeft = pic_->x();
    r.picTop = pic_->y();
    r.xLabelHalfWidth = 0.5 * labelX_[0]->width();
    r.yLabelHalfHeight = 0.5 * labelY_[0]->height();
    r.decimalSeparator = DecimalSeparator();
    const KindGridDisplayList grid = BuildKindGrid(r);
    for (size_t i = 0; i < labelY_.size(); ++i)
        ApplyGridLabel(labelY_[i], grid.yLabels[i]);
    for (size_t i = 0; i < labelX_.size(); ++i)
        ApplyGridLabel(labelX_[i], grid.xLabels[i]);
    plotWidth_ = grid.mapping.picWidth;
    plotHeight_ = grid.mapping.picHeight;
    span_ = grid.span;
    // An empty or inverted range draws no grid and no curve.
    if (!grid.complete)
        return;
    pixelsPerX_ = grid.mapping.xScale;
    pixelsPerY_ = grid.mapping.yScale;
    zeroRow_ = grid.mapping.yZeroRow;
    drawnOffset_ = grid.mapping.yLabelOffset;
    painter->setPen(QPen(BgrColour(kGridColour), 1));
    for (const GridLine& l : grid.lines)
        painter->drawLine(QLineF(l.x1, l.y1, l.x2, l.y2));

    if (kind < 0 || kind > 4 || shared_.curves == nullptr || curves_[static_cast<size_t>(kind)].empty())
        return;
    const PlotCurveSlot& slot = curves_[static_cast<size_t>(kind)][0];
    if (!slot.CurveShown)
        return;
    const EngineResultCurves& c = *shared_.curves;
    const bool linear = LinMode(kind) == 1;
    const std::vector<double>& frequency = linear ? c.irAxis.linear : c.irAxis.log;
    switch (kind) {
    case kKindTime: DrawCurve(*painter, linear ? c.irTime.linear : c.irTime.decibel, c.irTime.axis, slot.CurveColour); break;
    case kKindMagnitude: DrawCurve(*painter, c.ir.magnitude, frequency, slot.CurveColour); break;
    case kKindPhase: DrawCurve(*painter, c.ir.phase, frequency, slot.CurveColour); break;
    case kKindUnwrappedPhase: DrawCurve(*painter, c.ir.unwrappedPhase, frequency, slot.CurveColour); break;
    default: DrawCurve(*painter, c.ir.groupDelay, frequency, slot.CurveColour); break;
    }
}

void UCPlotMisure::DrawCurve(QPainter& painter, const std::vector<double>& values, const std::vector<double>& axis,
                             uint32_t colour)
{
    const int kind = plotType_;
    const double H = plotHeight_;
    const PlotRangeRecord* rec = Record(kind);
    switch (kind) {
    case kKindTime:
        pixelsPerX_ = plotWidth_ / ((rec->XMax - rec->XMin) * 1000.0);
        drawnOffset_ = 0.0;
        break;
    case kKindMagnitude: zeroRow_ = MagnitudeValueToRow(0.0, rec->YMin, rec->YMax, H); break;
    case kKindPhase: zeroRow_ = H / 2.0; break;
    case kKindUnwrappedPhase:
    case kKindGroupDelay:
        pixelsPerY_ = H / (rec->YMax - rec->YMin);
        zeroRow_ = rec->YMax * pixelsPerY_;
        pixelsPerY_ = std::clamp(pixelsPerY_, -kScaleLimit, kScaleLimit);
        if (kind == kKindGroupDelay)
            drawnOffset_ = Offset(kKindGroupDelay);
        break;
    default: return;
    }
    if (values.empty() || axis.empty())
        return;
    CurveMapping m;
    m.kindCode = kind;
    m.scaleMode = LinMode(kind);
    m.width = static_cast<int>(std::lround(plotWidth_));
    m.height = static_cast<int>(std::lround(H));
    m.yScale = Single(pixelsPerY_);
    m.yZeroRow = Single(zeroRow_);
    if (kind == kKindTime) {
        m.xScale = Single(pixelsPerX_ * 1000.0);
        m.xOrigin = rec->XMin;
        m.xShift = Offset(kKindTime) * 0.001;
        m.yOffset = 0.0;
    } else {
        m.xScale = Single(pixelsPerX_);
        m.xOrigin = span_.Origin(m.scaleMode == 1);
        m.yOffset = drawnOffset_;
    }
    MapCurvePolyline(m, axis, values, points_, scratch_);
    if (points_.empty())
        return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points_.size()));
    for (const PlotPoint& p : points_)
        polygon.append(QPoint(p.x, p.y));
    painter.setPen(QPen(BgrColour(colour), 1));
    painter.drawPolyline(polygon);
}

// ---- mouse ----------------------------------------------------------------------------

void UCPlotMisure::ShowReadout(const QString& caption)
{
    ShowReadoutLabel(labelShowAxis_, pic_, caption);
}

void UCPlotMisure::PlaceSelectionLines(int kind, double a, double b)
{
    selection_ = {a, b};
    olvo::PlaceSelectionLines(lineAreaSelect_, kind == kKindTime, a, b);
}

void UCPlotMisure::PicMouseDown(int /*button*/, int /*shift*/, double x, double y)
{
    const int kind = plotType_;
    if (HistorySlot(kind) == kNoHistory || (!zoomModeOn_ && !shiftModeOn_))
        return;
    // A press on a view without a usable range starts nothing: every
    // gesture divides by its width.
    const PlotRangeRecord* rec = Record(kind);
    if (!RangeUsable(kind) || pic_->width() <= 0 || pic_->height() <= 0)
        return;
    if (shiftModeOn_) {
        anchor_ = kind == kKindTime ? x : y;
        drag_.Press();
        return;
    }
    const QChar sep = DecimalSeparator();
    if (kind == kKindTime) {
        anchor_ = x;
        pressPixelsPerMs_ = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
        PlaceSelectionLines(kind, x, x);
        const double t = TimeAtColumn(x, rec->XMin, pressPixelsPerMs_);
        ShowReadout(TimeZoomCaption(t, t, sep));
    } else {
        anchor_ = y;
        pressScale_ = *KindRowScale(kind, LinMode(kind), rec->YMin, rec->YMax, pic_->height());
        pressReference_ = Offset(kind);
        PlaceSelectionLines(kind, y, y);
        const double v = ValueAtRow(y, pressScale_, pressReference_);
        ShowReadout(ValueZoomCaption(kind, v, v, sep));
    }
    drag_.Press();
    lineAreaSelect_[0]->setVisible(true);
    lineAreaSelect_[1]->setVisible(true);
}

void UCPlotMisure::PicMouseMove(int button, int shift, double x, double y)
{
    if (drag_.MouseHeld()) {
        drag_.RecordMove(kDragArea, std::nullopt, button, shift, x, y);
        return;
    }
    const int kind = plotType_;
    ReadoutRequest r;
    r.kind = kind;
    r.scaleMode = LinMode(kind);
    r.x = x;
    r.y = y;
    r.width = pic_->width();
    r.height = pic_->height();
    CopyRange(Record(kind), r);
    r.reference = Offset(kind);
    r.span = span_;
    r.decimalSeparator = DecimalSeparator();
    if (const std::optional<QString> caption = ReadoutCaption(r))
        ShowReadout(*caption);
}

void UCPlotMisure::Timer1Tick()
{
    timer1_->stop();
    std::function<void()> f = std::move(tick_);
    tick_ = nullptr;
    if (f)
        f();
}

void UCPlotMisure::AreaDragStep(const DragMove& move)
{
    const int kind = plotType_;
    const PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || !RangeUsable(kind))
        return;
    const QChar sep = DecimalSeparator();
    if (zoomModeOn_) {
        const double at = kind == kKindTime ? move.x : move.y;
        if (at >= anchor_)
            PlaceSelectionLines(kind, anchor_, at);
        else
            PlaceSelectionLines(kind, at, anchor_);
        if (kind == kKindTime) {
            ShowReadout(TimeZoomCaption(TimeAtColumn(selection_[0], rec->XMin, pressPixelsPerMs_),
                                        TimeAtColumn(selection_[1], rec->XMin, pressPixelsPerMs_), sep));
        } else {
            ShowReadout(ValueZoomCaption(kind, ValueAtRow(selection_[0], pressScale_, pressReference_),
                                         ValueAtRow(selection_[1], pressScale_, pressReference_), sep));
        }
        return;
    }
    if (!shiftModeOn_)
        return;
    if (kind == kKindTime) {
        shiftStep_ = TimePanStepMs(move.x - anchor_, pic_->width(), rec->XMin, rec->XMax);
        OffsetOf(kind) += shiftStep_;
        ShowReadout(ShortNumberText(RoundHalfEven(Offset(kind), 3), sep) + QStringLiteral("ms"));
        RedrawPlot();
        anchor_ = move.x;
    } else {
        const std::optional<RowScale> s = KindRowScale(kind, LinMode(kind), rec->YMin, rec->YMax, pic_->height());
        if (!s)
            return;
        shiftStep_ = ValuePanStep(kind, move.y - anchor_, s->yScale);
        OffsetOf(kind) += shiftStep_;
        ShowReadout(ShortNumberText(shiftStep_, sep) + ValueUnit(kind));
        RedrawPlot();
        anchor_ = move.y;
    }
    ShowLimits();
}

void UCPlotMisure::PicMouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/)
{
    if (drag_.MouseHeld()) {
        drag_.Release();
        if (zoomModeOn_ && HistorySlot(plotType_) != kNoHistory) {
            ZoomToSelection(plotType_);
            lineAreaSelect_[0]->setVisible(false);
            lineAreaSelect_[1]->setVisible(false);
        }
    }
    labelShowAxis_->setVisible(false);
}

void UCPlotMisure::ZoomToSelection(int kind)
{
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || !RangeUsable(kind) || pic_->width() <= 0 || pic_->height() <= 0)
        return;
    if (kind == kKindTime) {
        const double p = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
        const double t0 = TimeAtColumn(selection_[0], rec->XMin, p);
        const double t1 = TimeAtColumn(selection_[1], rec->XMin, p);
        if (t1 - t0 < 0.0001)
            return;
        rec->XMin = t0;
        rec->XMax = t1;
        PushViewRange(kind);
        RedrawPlot();
        return;
    }
    const RowScale s = *KindRowScale(kind, LinMode(kind), rec->YMin, rec->YMax, pic_->height());
    double& offset = OffsetOf(kind);
    const double top = ValueAtRow(selection_[0], s, offset);
    const double bottom = ValueAtRow(selection_[1], s, offset);
    // The offset goes with any release; an empty selection shows that at
    // the view's next redraw.
    offset = 0.0;
    if (top - bottom == 0.0)
        return;
    rec->YMin = bottom;
    rec->YMax = top;
    PushViewRange(kind);
    RedrawPlot();
}

} // namespace olvo
