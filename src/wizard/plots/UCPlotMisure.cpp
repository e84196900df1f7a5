/*
 * Draws the wizard's measurement plot. It has no trace selector, and its tool bar sits at fixed
 * pixel places. For each of the five curve kinds it keeps a table of slots, each with a colour and
 * a shown flag. InitCurve sizes these tables, and AddCurve marks one slot and redraws it when that
 * kind is on show. DrawTraces paints only slot 0 of the shown kind from the engine's result
 * curves, which it reads in place. Auto-fit uses the shared levels for magnitude and hands the
 * phase and delay fits to the host.
 */
#include "wizard/plots/UCPlotMisure.h"

#include "controls/SkinCommon.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PointMapper.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace olvo {

using namespace olvo::plot;

namespace {

// Caps each count passed to InitCurve. A table holds count + 1 slots, so it never has more than
// 100.
constexpr int kMaxSlot = 99;
constexpr int kToolTop = 2;
constexpr int kToolSize = 22;

PlotViewStyle MeasureStyle()
{
    PlotViewStyle s;
    s.selector = std::nullopt;
    s.menuOwner = kMenuOwnerMeasurement;
    s.name = "measurement plot";
    s.labelXWidth = 54;
    s.frequencyScaleTips = false;
    s.pictureWithinControl = false;
    s.droppedPanShownAtOnce = false;
    return s;
}

float Single(double v) { return static_cast<float>(v); }

} // namespace

UCPlotMisure::UCPlotMisure(MeasurePlotShared& shared, WizardPlotHost& host, QWidget* parent)
    : WizardPlotView(MeasureStyle(), shared, host, parent), shared_(shared)
{
    // Colours are given as BGR values, and the fonts and colours are set before the tools are
    // placed and the title is drawn.
    LabelPlotTypeFix()->setFont(PlotLabelFont(16, true));
    LabelPlotTypeFix()->SetTextColour(BgrColour(0x1CA0FA));
    LabelShowAxis()->setFont(PlotLabelFont(16, true));
    LabelShowAxis()->SetTextColour(BgrColour(0x00C000));
    PlaceToolsAtTheirDesign();
    SetTitle(plotType_);
    LayoutPlotArea();
}

UCPlotMisure::~UCPlotMisure() = default;

// The tool bar at its design places (pixels): lin/log, default view, zoom
// mode, zoom in and out, the two limit frames, undo, redo, fit, shift.
void UCPlotMisure::PlaceToolsAtTheirDesign()
{
    const struct {
        Tool tool;
        int left, width;
    } places[] = {
        {Tool::LinLog0, 46, kToolSize}, {Tool::LinLog1, 70, kToolSize},  {Tool::ToOriginal, 94, kToolSize},
        {Tool::Zoom, 118, kToolSize},   {Tool::ZoomX1, 142, kToolSize},  {Tool::ZoomX0, 166, kToolSize},
        {Tool::Frame0, 190, 51},        {Tool::Frame1, 243, 51},         {Tool::Undo, 296, kToolSize},
        {Tool::Redo, 320, kToolSize},   {Tool::Adapt, 344, kToolSize},   {Tool::Shift, 368, kToolSize},
    };
    for (const auto& p : places)
        ToolWidget(p.tool)->setGeometry(p.left, kToolTop, p.width, kToolSize);
    // Each limit box sits 4 px inside its frame. For example, Frame0 starts at left 190, so its
    // box starts at x 194, and the box is 43 px wide inside the 51 px frame.
    for (int i = 0; i < 2; ++i) {
        const QWidget* frame = ToolWidget(i == 0 ? Tool::Frame0 : Tool::Frame1);
        PlotLimitBox* box = Text1(i);
        box->setGeometry(frame->x() + 4, frame->y() + 4, 43, 13);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, BgrColour(0x65452E));
        box->setPalette(p);
        box->setText(QStringLiteral("-100.6"));
    }
}

void UCPlotMisure::SetUcPlotType(int value)
{
    // This accepts kinds up to 5, one more than the curve tables hold. DrawTraces draws nothing
    // for kind 5.
    if (value < 0 || value > 5) {
        qWarning() << Style().name << plotIdx_ << ": plot kind" << value << "refused";
        return;
    }
    plotType_ = value;
    SetTitle(value);
    RefreshPlotKindView();
}

void UCPlotMisure::InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled)
{
    if (tPlotIdx < 0 || tPlotIdx > 2 || tplotType < 0 || tplotType > 5) {
        qWarning() << Style().name << ": InitPlot(" << tPlotIdx << tplotType << ") refused";
        return;
    }
    plotIdx_ = tPlotIdx;
    plotType_ = tplotType;
    plotEnabled_ = tPlotEnabled;
    ResetViewState();
    RefreshPlotKindView();
    LayoutPlotArea();
}

void UCPlotMisure::MenuPlotType(int index)
{
    SwitchKind(index, false);
}

void UCPlotMisure::InitCurve(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    const std::array<int, 5> counts{nTime, nMod, nPhase, nUnwr, nGd};
    // Every count is checked before any table is resized, so one bad count leaves all five tables
    // as they were.
    for (int n : counts) {
        // A table is a handful of slots; anything else is a caller's mistake.
        if (n < 0 || n > kMaxSlot) {
            qWarning() << Style().name << plotIdx_ << ": InitCurve with" << n << "refused";
            return;
        }
    }
    for (size_t k = 0; k < counts.size(); ++k)
        curves_[k].resize(static_cast<size_t>(counts[k]) + 1);
    span_.Set(10.0, 22000.0);
}

void UCPlotMisure::AddCurve(int ix, int nTypePlot, uint32_t colour)
{
    // A bad kind is ignored without a warning, while a bad slot index is logged.
    if (nTypePlot < 0 || nTypePlot > 4)
        return;
    std::vector<PlotCurveSlot>& table = curves_[static_cast<size_t>(nTypePlot)];
    if (ix < 0 || ix >= static_cast<int>(table.size())) {
        qWarning() << Style().name << plotIdx_ << ": AddCurve of slot" << ix << "kind" << nTypePlot << "refused";
        return;
    }
    table[static_cast<size_t>(ix)] = PlotCurveSlot{colour, true};
    // The plot is redrawn only when the marked slot belongs to the kind on show.
    if (nTypePlot == plotType_)
        RedrawPlot();
}

const PlotCurveSlot* UCPlotMisure::Curve(int kind, int slot) const
{
    // CurveSlots returns 0 for a bad kind, so this one check also covers a kind whose table is
    // empty.
    if (kind < 0 || kind > 4 || slot < 0 || slot >= CurveSlots(kind))
        return nullptr;
    return &curves_[static_cast<size_t>(kind)][static_cast<size_t>(slot)];
}

int UCPlotMisure::CurveSlots(int kind) const
{
    return kind >= 0 && kind <= 4 ? static_cast<int>(curves_[static_cast<size_t>(kind)].size()) : 0;
}

bool UCPlotMisure::FitRange(int kind, PlotRangeRecord& range)
{
    switch (kind) {
    // With no shared levels, magnitude fits against empty level tables. The phase and delay kinds
    // let the host check their limits and still report success without touching range here.
    case kKindMagnitude: FitMagnitudeToLevels(range, shared_.levels != nullptr ? *shared_.levels : TraceLevelTables{}); return true;
    case kKindUnwrappedPhase: host_.CheckMinMaxPlotUnWrap(); return true;
    case kKindGroupDelay: host_.CheckMinMaxPlotGroupDly(); return true;
    default: return false;
    }
}

std::pair<double, double> UCPlotMisure::DefaultTimeRange() const
{
    // The first two entries of the shared time span become the default time view, and (0, 0) is
    // used when there is none.
    return shared_.timeSpan != nullptr ? std::pair{(*shared_.timeSpan)[0], (*shared_.timeSpan)[1]}
                                       : std::pair{0.0, 0.0};
}

// Slot 0 of the kind on show, one pixel wide in exactly its colour.
void UCPlotMisure::DrawTraces(QPainter& painter)
{
    const int kind = plotType_;
    // An empty table means InitCurve has not run yet, so slot 0 cannot be read.
    if (kind < 0 || kind > 4 || shared_.curves == nullptr || curves_[static_cast<size_t>(kind)].empty())
        return;
    const PlotCurveSlot& slot = curves_[static_cast<size_t>(kind)][0];
    if (!slot.CurveShown)
        return;
    // The mapping is rounded to float precision so the points come out the same as the mapper's
    // own single-precision scales.
    CurveMapping m = KindCurveMapping();
    // The point mapper takes its scales in single precision.
    m.xScale = Single(m.xScale);
    m.yScale = Single(m.yScale);
    m.yZeroRow = Single(m.yZeroRow);
    const EngineResultCurves& c = *shared_.curves;
    const bool linear = XScaleMode(kind) == 1;
    // The frequency kinds share the IR axis, in either its linear or its log form. The time kind
    // replaces it with its own time axis and uses linear amplitude or decibels.
    const std::vector<double>& frequency = linear ? c.irAxis.linear : c.irAxis.log;
    const std::vector<double>* values = nullptr;
    const std::vector<double>* axis = &frequency;
    switch (kind) {
    case kKindTime:
        values = linear ? &c.irTime.linear : &c.irTime.decibel;
        axis = &c.irTime.axis;
        break;
    case kKindMagnitude: values = &c.ir.magnitude; break;
    case kKindPhase: values = &c.ir.phase; break;
    case kKindUnwrappedPhase: values = &c.ir.unwrappedPhase; break;
    // The range check above leaves only group delay (kind 4) for this branch.
    default: values = &c.ir.groupDelay; break;
    }
    if (values->empty() || axis->empty())
        return;
    MapCurvePolyline(m, *axis, *values, points_, scratch_);
    // The mapper may produce no points even from non-empty input, and in that case no polyline is
    // drawn.
    if (points_.empty())
        return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points_.size()));
    for (const PlotPoint& p : points_)
        polygon.append(QPoint(p.x, p.y));
    // The pen is exactly 1 px wide, in the slot's BGR colour.
    painter.setPen(QPen(BgrColour(slot.CurveColour), 1));
    painter.drawPolyline(polygon);
}

} // namespace olvo
