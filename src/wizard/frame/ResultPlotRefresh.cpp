/*
 * Fills the result plots in one pass. Each plot is disabled, every trace family set in the flags
 * is added to the calculation plots (the raw IR also to the measurement plots), and each plot is
 * enabled again. Colours come from the caller's callback.
 */
#include "wizard/frame/ResultPlotRefresh.h"

#include "plotcore/PlotKindGrid.h"

namespace olvo::wizard {

namespace {

// Kinds 1, 2, 4 and 3 (frequency kinds, as the refresh orders them).
constexpr std::array<int, 4> kFrequencyKinds{plot::kKindMagnitude, plot::kKindPhase, plot::kKindGroupDelay,
                                            plot::kKindUnwrappedPhase};

// Visits slots 0 to 2 in order, taking the calculation plot before the measurement plot in each
// slot. Empty slots are skipped.
template <typename Step>
void EachPlot(const PlotFamilyFaces& measure, const PlotFamilyFaces& calculation, Step step)
{
    for (int i = 0; i < 3; ++i) {
        for (WizardPlotFace* plot : {calculation[static_cast<size_t>(i)], measure[static_cast<size_t>(i)]}) {
            if (plot != nullptr)
                step(*plot);
        }
    }
}

} // namespace

void RefreshResultPlots(const PlotFamilyFaces& measure, const PlotFamilyFaces& calculation, const AeqPlotFlags& flags,
                        const TraceColour& colour)
{
    // Only plots that are enabled are switched off, so plots already disabled are left untouched.
    EachPlot(measure, calculation, [](WizardPlotFace& plot) {
        if (plot.ucPlotEnabled())
            plot.SetUcPlotEnabled(false);
    });
    // A null slot is skipped here, so a family with no plot in a slot adds nothing there.
    const auto add = [&colour](WizardPlotFace* plot, int trace, int kind) {
        if (plot != nullptr)
            plot->AddCurve(trace, kind, colour(kind, trace));
    };
    for (int i = 0; i < 3; ++i) {
        WizardPlotFace* mis = measure[static_cast<size_t>(i)];
        WizardPlotFace* calc = calculation[static_cast<size_t>(i)];
        // The raw IR, trace 0, gets its time curve and all four frequency kinds, on both the
        // measurement and the calculation plot.
        if (flags.ir) {
            for (WizardPlotFace* plot : {mis, calc}) {
                add(plot, 0, plot::kKindTime);
                for (int kind : kFrequencyKinds)
                    add(plot, 0, kind);
            }
        }
        // Trace 1 gets the same five curves, but only on the calculation plot.
        if (flags.irC) {
            add(calc, 1, plot::kKindTime);
            for (int kind : kFrequencyKinds)
                add(calc, 1, kind);
        }
        // Trace 2 has only a time curve.
        if (flags.irCWin)
            add(calc, 2, plot::kKindTime);
        // Trace 3 gets the four frequency kinds here; its time curve is added only under the aeq
        // flag.
        if (flags.irCS) {
            for (int kind : kFrequencyKinds)
                add(calc, 3, kind);
        }
        // Traces 4, 7 and 8 add magnitude only. Trace 4's other kinds come from the aeq flag.
        if (flags.target)
            add(calc, 4, plot::kKindMagnitude);
        if (flags.postEq)
            add(calc, 7, plot::kKindMagnitude);
        if (flags.targetPostEq)
            add(calc, 8, plot::kKindMagnitude);
        // Adds time curves for traces 3 and 4, magnitude for 5, 6 and 9, and phase, group delay
        // and unwrapped phase for 4, 5 and 6.
        if (flags.aeq) {
            add(calc, 3, plot::kKindTime);
            add(calc, 4, plot::kKindTime);
            for (int trace : {5, 6, 9})
                add(calc, trace, plot::kKindMagnitude);
            for (int kind : {plot::kKindPhase, plot::kKindGroupDelay, plot::kKindUnwrappedPhase}) {
                for (int trace : {4, 5, 6})
                    add(calc, trace, kind);
            }
        }
    }
    // Plots already enabled are not touched. The undo history is reset only when the IR itself
    // arrived.
    EachPlot(measure, calculation, [&flags](WizardPlotFace& plot) {
        if (!plot.ucPlotEnabled())
            plot.SetUcPlotEnabled(true);
        // The fits of a new IR changed every navigated view.
        if (flags.ir)
            plot.ReInitUndo();
    });
}

} // namespace olvo::wizard
