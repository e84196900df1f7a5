#include "wizard/correction/AeqPlot.h"

#include "wizard/frame/FrmWizQuelta.h"

namespace olvo::wizard {

WizardPlotFace* MakeWizardPlot(PlotFamily family, int index, QWidget* parent)
{
    auto* window = qobject_cast<FrmWizQuelta*>(parent);
    if (family == PlotFamily::Calculation && window != nullptr && index >= 0 && index <= 2) {
        WizardContext& context = window->Context();
        auto* plot = new AeqPlot(context.plotShared, *window, parent);
        // The hooks installed by InstallCalcPlots find the plots only through this array.
        context.calcPlots[static_cast<size_t>(index)] = plot;
        return plot;
    }
    return MakePlotStandIn(family, index, parent);
}

void InstallCalcPlots(WizardContext& context)
{
    // Plots of a window that is gone are skipped.
    const auto each = [&context](const std::function<void(UCPlotCalcolate&, int)>& step) {
        for (int i = 0; i < 3; ++i)
            if (UCPlotCalcolate* p = context.calcPlots[static_cast<size_t>(i)])
                step(*p, i);
    };
    WizardHooks& h = context.hooks;
    // Every plot saves its visibility file before any plot saves its order file.
    ThenHook(h.saveAllPlotTraces, [each] {
        each([](UCPlotCalcolate& p, int i) { p.SavePlotTraces(i); });
        each([](UCPlotCalcolate& p, int i) { p.SavePlotPosTraces(i); });
    });
    ThenHook(h.loadAllPlotTraces, [each] { each([](UCPlotCalcolate& p, int i) { p.LoaPlotTraces(i); }); });
    ThenHook(h.resetPlotTraceLayout, [each] {
        each([](UCPlotCalcolate& p, int) {
            p.ReInitPosTrace(kCalcCurveCounts[0], kCalcCurveCounts[1], kCalcCurveCounts[2], kCalcCurveCounts[3],
                             kCalcCurveCounts[4]);
        });
    });
    // The shared colours are updated on every call. The curves are redrawn only when `refresh` is
    // set.
    context.traceColors.AddFollower([&context, each](const TraceColors& colours, bool refresh) {
        context.plotShared.SetTraceColors(colours);
        if (refresh)
            each([](UCPlotCalcolate& p, int) { p.RefreshColorCurve(); });
    });
}

} // namespace olvo::wizard
