/*
 * Builds and feeds the listen and verify plots. A factory creates up to three plots of each family
 * into fixed slots, ResetPlots sets them up, and the Hand functions push the shared curve sets
 * into every plot that exists. BuildVerifyView turns a verification analysis into the After curves
 * and plot ranges, checking stage by stage, and LoadVerifyCurves installs its result only when
 * every stage succeeded. The plot models reach the curves through pointers set in the constructor,
 * so assigning to listenCurves or verifyCurves changes what every plot reads. InstallListenPlots
 * and ConnectListenPlots tie the object to the wizard's hooks, trace colours and the window's plot
 * kind menu.
 */
#include "wizard/listen/ListenPlots.h"

#include "common/Services.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/state/WizardContext.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace olvo::wizard {

namespace {

// 180 divided by pi, applied to the four phase curves, which the analysis gives in radians.
constexpr double kDegreesPerRadian = 57.2957795130823;
// The trace counts the window gives each family.
constexpr std::array<int, 5> kListenCounts = {2, 7, 4, 4, 4};
// Passed as the five arguments of InitCurve. The verify family gets five traces in each of the
// last four kinds; the listen family gets seven in its second kind.
constexpr std::array<int, 5> kVerifyCounts = {2, 5, 5, 5, 5};
// The order in which the kinds' curves are handed over.
constexpr std::array<int, 5> kDeliveryOrder = {0, 1, 2, 4, 3};

// A plot in the window's slot.
class ListenPlotFace final : public WizardPlotFace {
public:
    // Forwards to the plot without owning it; the face lives in faces_ and the plot keeps its Qt
    // parent.
    explicit ListenPlotFace(UCPlotListen* plot) : plot_(plot) {}
    QWidget* Widget() override { return plot_; }
    void hideLabelShowAxis() override { plot_->hideLabelShowAxis(); }
    void MenuPlotType(int index) override { plot_->MenuPlotType(index); }

private:
    UCPlotListen* plot_;
};

bool Finite(double v)
{
    return std::isfinite(v);
}

} // namespace

// Builds the view in steps and records in out.step how far it got, which LoadVerifyCurves shows as
// the error number. No analysis leaves step 0, a missing or mismatched result leaves 1, a phase of
// the wrong length leaves 2, an unusable time axis or latency leaves 3. Only step 4 carries a
// view.
VerifyViewBuild BuildVerifyView(const std::optional<VerifyAnalysis>& analysis, const ListenCurveSet& listen,
                                const ListenItemTiming& item, const PlotRangeTables& current)
{
    VerifyViewBuild out;
    if (!analysis)
        return out;
    out.step = 1;
    const VerifyAnalysis& a = *analysis;
    // Every result holds at least one value, and the frequency curves lie on
    // the frequency axis.
    const size_t n = a.freqLin.size();
    for (const std::vector<double>* v : {&a.afterIr, &a.afterIrLevel, &a.freqLin, &a.freqLog, &a.magC, &a.phaseC,
                                         &a.unwrappedC, &a.groupDelayC, &a.magCS, &a.phaseCS, &a.unwrappedCS,
                                         &a.groupDelayCS})
        if (v->empty())
            return out;
    // Phase lengths are checked after the copy, at step 2; only the IR level must match the IR
    // itself rather than the frequency count.
    if (a.freqLog.size() != n || a.magC.size() != n || a.groupDelayC.size() != n || a.magCS.size() != n ||
        a.groupDelayCS.size() != n || a.afterIrLevel.size() != a.afterIr.size())
        return out;
    VerifyView view;
    VerifyCurveSet& c = view.curves;
    c.afterIr = a.afterIr;
    c.afterIrLevel = a.afterIrLevel;
    c.afterAxis.linear = a.freqLin;
    c.afterAxis.log = a.freqLog;
    c.afterC = {a.magC, a.phaseC, a.unwrappedC, a.groupDelayC};
    c.afterCS = {a.magCS, a.phaseCS, a.unwrappedCS, a.groupDelayCS};
    out.step = 2;

    // The four phases in degrees, point by point.
    for (const std::vector<double>* p :
         {&c.afterC.phase, &c.afterC.unwrappedPhase, &c.afterCS.phase, &c.afterCS.unwrappedPhase})
        if (p->size() != n)
            return out;
    for (std::vector<double>* p :
         {&c.afterC.phase, &c.afterC.unwrappedPhase, &c.afterCS.phase, &c.afterCS.unwrappedPhase})
        for (double& v : *p)
            v *= kDegreesPerRadian;
    out.step = 3;

    // The After response lies where the item's IR-C lies, later by the
    // FIR's latency when the item has a FIR.
    const std::vector<double>& irC = listen.irCTime.axis;
    const std::vector<double>& irCEq = listen.irCEqualizedTime.axis;
    // back() and front() below need both axes non-empty; a NaN or infinite latency would spoil
    // every shifted time, so either case stops at step 3.
    if (irC.empty() || irCEq.empty() || !Finite(item.firLatencySeconds))
        return out;
    c.afterTimeAxis = irC;
    // Only correction types 0 and 2 get the shift. With an IR-C axis from -0.01 to 0.5 s and a
    // latency of 0.02 s, the After axis runs from 0.01 to 0.52 s. The default time range then
    // spans from the smallest of the three axes' first values to the largest of their last values.
    if (item.correctionType == 0 || item.correctionType == 2)
        for (double& t : c.afterTimeAxis)
            t += item.firLatencySeconds;
    view.timeDefaultMax = std::max({irC.back(), irCEq.back(), c.afterTimeAxis.back()});
    view.timeDefaultMin = std::min({irC.front(), irCEq.front(), c.afterTimeAxis.front()});
    // Starts from the plots' current ranges so every field not set below keeps its present value;
    // for all three plots, time is reset to the defaults and magnitude to 10 to 22000 on X and -15
    // to 15 on Y.
    view.ranges = current;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(i);
        view.ranges.time[k].XMin = view.timeDefaultMin;
        view.ranges.time[k].XMax = view.timeDefaultMax;
        PlotRangeRecord& m = view.ranges.magnitude[k];
        m.XMin = 10.0;
        m.XMax = 22000.0;
        m.YMin = -15.0;
        m.YMax = 15.0;
    }
    // The unwrapped phase over the six curves, defaults the same; the group
    // delay fitted the same way, then set to its fixed view at once.
    const auto [uLow, uHigh] = FitUnwrappedRange(VerifyFitCurves(listen, c, plot::kKindUnwrappedPhase));
    const auto [gLow, gHigh] = FitVerifyGroupDelayRange(VerifyFitCurves(listen, c, plot::kKindGroupDelay));
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(i);
        PlotRangeRecord& u = view.ranges.unwrappedPhase[k];
        u.YMin = u.YMinDefault = uLow;
        u.YMax = u.YMaxDefault = uHigh;
        PlotRangeRecord& g = view.ranges.groupDelay[k];
        g.YMin = g.YMinDefault = gLow;
        g.YMax = g.YMaxDefault = gHigh;
        g.YMin = g.YMinDefault = -10.0;
        g.YMax = g.YMaxDefault = 10.0;
    }
    out.step = 4;
    out.view = std::move(view);
    return out;
}

ListenPlots::ListenPlots(const QString& aeqFolder, const WizardEngine& engine) : engine_(engine)
{
    listen.aeqFolder = aeqFolder;
    verify.aeqFolder = aeqFolder;
    // The verify model reads the listen curves as well as its own, so emptying or reassigning
    // listenCurves affects both families.
    listen.listen = &listenCurves;
    verify.listen = &listenCurves;
    verify.verify = &verifyCurves;
    listenCurves.Empty();
    verifyCurves.Empty();
}

ListenPlots::~ListenPlots() = default;

PlotFactory ListenPlots::Factory(PlotFactory others)
{
    // Only the Listen and Verify families with index 0 to 2 are made here; everything else goes to
    // the factory given. A second call for the same slot overwrites the slot pointer, while the
    // earlier face stays in faces_.
    return [this, others = std::move(others)](PlotFamily family, int index, QWidget* parent) -> WizardPlotFace* {
        if ((family != PlotFamily::Listen && family != PlotFamily::Verify) || index < 0 || index > 2)
            return others(family, index, parent);
        UCPlotListen* plot = nullptr;
        if (family == PlotFamily::Listen) {
            plot = new UCPlotListen(listen, *this, parent);
            listenPlots[static_cast<size_t>(index)] = plot;
        } else {
            auto* v = new UCPlotVerify(verify, *this, parent);
            verifyPlots[static_cast<size_t>(index)] = v;
            plot = v;
        }
        faces_.push_back(std::make_unique<ListenPlotFace>(plot));
        return faces_.back().get();
    };
}

void ListenPlots::ResetPlots()
{
    SetPlotStartRanges(listen.ranges, listen.timeDefaultMin, listen.timeDefaultMax);
    SetPlotStartRanges(verify.ranges, verify.timeDefaultMin, verify.timeDefaultMax);
    // Each existing plot is initialised while its type is 3; only after all of them are
    // initialised does each get its own type, equal to its slot index 0, 1 or 2.
    auto setUp = [](auto& plots, const std::array<int, 5>& counts) {
        for (size_t i = 0; i < plots.size(); ++i) {
            if (plots[i] == nullptr)
                continue;
            const int index = static_cast<int>(i);
            plots[i]->SetUcPlotIdx(index);
            plots[i]->InitCurve(counts[0], counts[1], counts[2], counts[3], counts[4]);
            plots[i]->SetUcPlotType(3);
            plots[i]->InitPlot(index, 0, false);
        }
        for (size_t i = 0; i < plots.size(); ++i)
            if (plots[i] != nullptr)
                plots[i]->SetUcPlotType(static_cast<int>(i));
    };
    setUp(listenPlots, kListenCounts);
    setUp(verifyPlots, kVerifyCounts);
}

template <typename Plot, typename Deliver>
void ListenPlots::HandCurves(const std::array<Plot*, 3>& plots, Deliver deliver)
{
    for (Plot* p : plots) {
        if (p == nullptr)
            continue;
        // The plot stays disabled while its curves arrive and is enabled again afterwards; the
        // undo history is then restarted from the curves just delivered.
        if (p->ucPlotEnabled())
            p->SetUcPlotEnabled(false);
        // Kinds go in the order 0, 1, 2, 4, 3, with as many curves of each kind as TraceCount
        // gives for the plot's family.
        for (int kind : kDeliveryOrder)
            for (int ix = 0; ix < TraceCount(p->Style().family, kind); ++ix)
                deliver(*p, ix, kind);
        if (!p->ucPlotEnabled())
            p->SetUcPlotEnabled(true);
        p->ReInitUndo();
    }
}

void ListenPlots::HandListenCurves()
{
    HandCurves(listenPlots, [](UCPlotListen& p, int ix, int kind) { p.AddCurve_Listen(ix, kind); });
}

void ListenPlots::HandVerifyCurves()
{
    HandCurves(verifyPlots, [](UCPlotVerify& p, int ix, int kind) { p.AddCurve_Verify(ix, kind); });
}

void ListenPlots::ShowListenCurves()
{
    HandListenCurves();
}

void ListenPlots::LoadListenCurves()
{
    // Both sets are emptied before they are handed over, so every plot of both families is
    // cleared.
    listenCurves.Empty();
    verifyCurves.Empty();
    HandListenCurves();
    HandVerifyCurves();
}

bool ListenPlots::LoadVerifyCurves(std::span<const double> samples)
{
    std::optional<VerifyAnalysis> analysis;
    // Empty samples or a throwing engine both leave no analysis, which BuildVerifyView reports as
    // step 0.
    if (!samples.empty()) {
        try {
            analysis = engine_.Verify(samples, item.aeqMode, itemAnalysis);
        } catch (const std::exception& e) {
            qWarning() << "verification failed:" << e.what();
        }
    }
    VerifyViewBuild build = BuildVerifyView(analysis, listenCurves, item, verify.ranges);
    // On failure the previous verify curves and ranges stay untouched and are not handed over
    // again.
    if (!build.view) {
        ShowMessage(QStringLiteral("Error: %1").arg(build.step), GetLanguageText(QStringLiteral("StrMainBtn_1")),
                    MessageIcon::Exclamation);
        return false;
    }
    // Everything computed: the new curves and ranges go in together.
    verifyCurves = std::move(build.view->curves);
    verify.ranges = build.view->ranges;
    verify.timeDefaultMin = build.view->timeDefaultMin;
    verify.timeDefaultMax = build.view->timeDefaultMax;
    HandVerifyCurves();
    return true;
}

void ListenPlots::SaveTraceFiles()
{
    // The visibility files of the three plots first, then their order files.
    for (bool positions : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            UCPlotListen* p = listenPlots[static_cast<size_t>(i)];
            if (p != nullptr && positions)
                p->SavePlotPosTraces(i);
            else if (p != nullptr)
                p->SavePlotTraces(i);
        }
    }
}

void ListenPlots::LoadTraceFiles()
{
    for (int i = 0; i < 3; ++i)
        if (UCPlotListen* p = listenPlots[static_cast<size_t>(i)])
            p->LoaPlotTraces(i);
}

void ListenPlots::ResetTraceLayout()
{
    // Restores the listen plots' trace positions using the same counts ResetPlots gives the listen
    // family.
    for (UCPlotListen* p : listenPlots)
        if (p != nullptr)
            p->ReInitPosTrace(kListenCounts[0], kListenCounts[1], kListenCounts[2], kListenCounts[3],
                              kListenCounts[4]);
}

void ListenPlots::TakeTraceColors(const TraceColors& colours, bool refresh)
{
    listen.SetTraceColors(colours);
    verify.SetTraceColors(colours);
    // The colours reach both models in every case, but the existing plots redraw them only when
    // refresh is set.
    if (!refresh)
        return;
    for (UCPlotListen* p : listenPlots)
        if (p != nullptr)
            p->RefreshColorCurve();
    for (UCPlotVerify* p : verifyPlots)
        if (p != nullptr)
            p->RefreshColorCurve();
}

void ListenPlots::PopupPlotKindMenu(int owner, int plotIndex, const QPoint& globalPosition)
{
    popupMenu(owner, plotIndex, globalPosition);
}

void ListenPlots::SaveAllPlotTraces()
{
    saveAllPlotTraces();
}

void InstallListenPlots(WizardContext& context, ListenPlots& plots)
{
    WizardHooks& h = context.hooks;
    // Each hook keeps what it did and does the listen page's part after it.
    ThenHook(h.saveAllPlotTraces, [&plots] { plots.SaveTraceFiles(); });
    ThenHook(h.loadAllPlotTraces, [&plots] { plots.LoadTraceFiles(); });
    ThenHook(h.resetPlots, [&plots] { plots.ResetPlots(); });
    ThenHook(h.resetPlotTraceLayout, [&plots] { plots.ResetTraceLayout(); });
    // Calls the wizard hook, not SaveTraceFiles directly, so a save from a plot also runs whatever
    // the hook did before; the hooks are captured by reference and must outlive the plots.
    plots.saveAllPlotTraces = [&h] { h.saveAllPlotTraces(); };
    context.traceColors.AddFollower(
        [&plots](const TraceColors& colours, bool refresh) { plots.TakeTraceColors(colours, refresh); });
}

void ConnectListenPlots(FrmWizQuelta& window, ListenPlots& plots)
{
    // The window is captured by reference, so it must outlive any use of popupMenu.
    plots.popupMenu = [&window](int owner, int plotIndex, const QPoint& at) {
        window.PopupPlotKindMenu(owner, plotIndex, at);
    };
}

} // namespace olvo::wizard
