/*
 * Draws the listen and verify plots. Both come from one class, and the variant picks the style,
 * how curves are chosen and whether trace order is saved. The constructor builds a PlotViewStyle
 * for the variant and hands it to WizardPlotView. The setters check each kind and index before
 * they change state. TraceCurve picks a curve from the listen set only, or from the listen and
 * verify sets together. FitRange and DrawTraces both read curves through the shared sets. When a
 * set is null, nothing is fitted or drawn.
 */
#include "wizard/plots/UCPlotListen.h"

#include "common/Services.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace olvo {

using namespace olvo::plot;

namespace {

PlotViewStyle ListenStyle(UCPlotListen::Variant variant)
{
    // Every style field except family, selector, menu owner and name is the same for both
    // variants, so the two differ only where they keep separate tables.
    const bool verify = variant == UCPlotListen::Variant::Verify;
    PlotViewStyle s;
    s.family = verify ? PlotFamily::Verify : PlotFamily::Listen;
    s.selector = verify ? SelectorVariant::Verify : SelectorVariant::Listen;
    s.menuOwner = verify ? kMenuOwnerVerify : kMenuOwnerListen;
    s.name = verify ? "verify plot" : "listen plot";
    s.labelXWidth = 68;
    s.timeLevels = TimeLevelAxis::Db200;
    // An infinite maximum span puts no upper limit on how far the time kind can zoom out.
    s.timeMaxSpan = std::numeric_limits<double>::infinity();
    return s;
}

} // namespace

UCPlotListen::UCPlotListen(Variant variant, ListenPlotShared& shared, ListenPlotHost& host, QWidget* parent)
    : WizardPlotView(ListenStyle(variant), shared, host, parent),
      variant_(variant),
      shared_(shared),
      listenHost_(host)
{
    LayoutPlotArea();
}

UCPlotListen::~UCPlotListen() = default;

void UCPlotListen::SetUcPlotType(int value)
{
    // Kinds run from 0 to 4. A value such as 5 only logs a warning, and the shown kind, title and
    // view stay as they were.
    if (value < 0 || value > 4) {
        qWarning() << Style().name << plotIdx_ << ": plot kind" << value << "refused";
        return;
    }
    plotType_ = value;
    SetTitle(value);
    RefreshPlotKindView();
}

void UCPlotListen::InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled)
{
    // The index must be 0 to 2, one for each of the three stacked plots. A bad index or kind
    // leaves every field unchanged.
    if (tPlotIdx < 0 || tPlotIdx > 2 || tplotType < 0 || tplotType > 4) {
        qWarning() << Style().name << ": InitPlot(" << tPlotIdx << tplotType << ") refused";
        return;
    }
    plotType_ = tplotType;
    plotEnabled_ = tPlotEnabled;
    plotIdx_ = tPlotIdx;
    ResetViewState();
    RefreshPlotKindView();
    LayoutPlotArea();
}

void UCPlotListen::MenuPlotType(int index)
{
    // The tool bar is laid out again only when SwitchKind reports that the kind really changed.
    if (SwitchKind(index))
        LayoutToolBar();
}

void UCPlotListen::InitCurve(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    InitCurveTables({nTime, nMod, nPhase, nUnwr, nGd});
}

void UCPlotListen::AddCurve_Listen(int ix, int nTypePlot)
{
    MarkCurve(ix, nTypePlot, shared_.colourTables.Colour(Style().family, nTypePlot, ix));
}

void UCPlotListen::RefreshColorCurve()
{
    // Colours go into the traces only once InitCurve has sized the trace tables. Before that, only
    // the view is refreshed.
    if (traces_.Sized())
        traces_.RefreshColours(shared_.colourTables);
    RefreshPlotKindView();
    // The verify variant also forces a full redraw straight after the refresh.
    if (variant_ == Variant::Verify)
        RedrawPlot();
}

void UCPlotListen::AfterTraceOrderTaken()
{
    // The listen plots keep their choice in their trace files at once; the
    // verify plots keep none.
    if (variant_ == Variant::Listen)
        listenHost_.SaveAllPlotTraces();
}

std::pair<double, double> UCPlotListen::DefaultTimeRange() const
{
    return {shared_.timeDefaultMin, shared_.timeDefaultMax};
}

bool UCPlotListen::FitRange(int kind, PlotRangeRecord& rec)
{
    // Without curves there is nothing to fit. A verify plot also needs its verify set, because its
    // fit curves come from both sets.
    if (shared_.listen == nullptr || (variant_ == Variant::Verify && shared_.verify == nullptr))
        return false;
    const std::vector<std::span<const double>> curves = variant_ == Variant::Verify
                                                            ? VerifyFitCurves(*shared_.listen, *shared_.verify, kind)
                                                            : ListenFitCurves(*shared_.listen, kind);
    std::pair<double, double> range;
    // Only magnitude, unwrapped phase and group delay fit from the drawn curves. Time and phase
    // return false, and rec is written only when true is returned.
    switch (kind) {
    case kKindMagnitude: range = FitMagnitudeRange(curves); break;
    case kKindUnwrappedPhase: range = FitUnwrappedRange(curves); break;
    case kKindGroupDelay: range = FitGroupDelayRange(curves); break;
    default: return false;
    }
    rec.YMin = range.first;
    rec.YMax = range.second;
    return true;
}

std::optional<PlotCurve> UCPlotListen::TraceCurve(int kind, int trace) const
{
    // X scale mode 1 means linear frequency in hertz. Any other mode gives decades, and this
    // choice is passed on to the curve builders.
    const bool linear = XScaleMode(kind) == 1;
    if (shared_.listen == nullptr)
        return std::nullopt;
    if (variant_ == Variant::Listen)
        return ListenTraceCurve(*shared_.listen, kind, trace, linear);
    if (shared_.verify == nullptr)
        return std::nullopt;
    return VerifyTraceCurve(*shared_.listen, *shared_.verify, kind, trace, linear);
}

void UCPlotListen::DrawTraces(QPainter& painter)
{
    const int kind = plotType_;
    // A kind outside time to group delay draws nothing at all.
    if (kind < kKindTime || kind > kKindGroupDelay)
        return;
    // Traces are painted from back to front, so the front one ends up on top. Traces with no curve
    // for this kind, such as ones the kind never draws, are skipped.
    ForEachTraceBackToFront([&](int t, bool front) {
        if (const std::optional<PlotCurve> curve = TraceCurve(kind, t))
            DrawPolyline(painter, KindCurveMapping(), curve->y, curve->x, traces_.Curve(kind, t).CurveColor, front);
    });
}

void UCPlotListen::ShowWrongValueBox()
{
    ShowMessage(QStringLiteral(" Wrong value"), QStringLiteral("PLOT"), MessageIcon::None);
}

} // namespace olvo
