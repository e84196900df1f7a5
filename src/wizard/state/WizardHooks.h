#pragma once
// The steps that several parts made after the wizard's window each add to:
// the plots' reset, the closing's save and the plot traces. Each part adds
// its step when it is made; the program's wiring (WireWizard) makes every
// part. A hook nothing filled names itself
// when it is called (common/Hook.h), so a missing part is never a silent
// dead feature.
//
// The correction engine is no hook: the pages take it by reference
// (WizardEngine); the window reaches the measure and listen pages through
// WizardPages. The plots and tables of the pages have their own seams:
// the plot slots of the window (WizardPlotSlot.h) and the table slots of the
// panels (FrmWizQuelta::TableSlot).

#include "common/Hook.h"

#include <functional>
#include <vector>

namespace olvo::wizard {

struct WizardHooks {
    // ---- The pages' plots ----
    // The reset's part of the measurement and listen plots, after the work
    // state's reset.
    std::function<void()> resetPlots = Unwired{"WizardHooks::resetPlots"};

    // ---- Wizard files ----
    // SaveAllTmp: every state file and trace file, at the closing.
    std::function<void()> saveAllState = Unwired{"WizardHooks::saveAllState"};
    // SaveAllPlotTraces / LoadAllPlotTraces.
    std::function<void()> saveAllPlotTraces = Unwired{"WizardHooks::saveAllPlotTraces"};
    std::function<void()> loadAllPlotTraces = Unwired{"WizardHooks::loadAllPlotTraces"};
    // The settings window's trace-layout reset: ReInitPosTrace of the
    // calculation plots, then of the listen plots.
    std::function<void()> resetPlotTraceLayout = Unwired{"WizardHooks::resetPlotTraceLayout"};
};

// `visit` on every hook of `hooks`.
template <typename Hooks, typename Visit>
void VisitHooks(Hooks& h, Visit&& visit)
{
    static_assert(sizeof(WizardHooks) == 5 * sizeof(std::function<void()>), "a hook missing from the visit");
    for (auto* hook :
         {&h.resetPlots, &h.saveAllState, &h.saveAllPlotTraces, &h.loadAllPlotTraces, &h.resetPlotTraceLayout})
        visit(*hook);
}

// The names of the hooks nothing has filled yet (the wiring's check).
std::vector<const char*> UnwiredHooks(const WizardHooks& hooks);

// A part's own step after what `hook` already does (parts install in the
// order calculation, listen, verify); a hook still unwired becomes the step.
inline void ThenHook(std::function<void()>& hook, std::function<void()> more)
{
    if (!IsWired(hook)) {
        hook = std::move(more);
        return;
    }
    hook = [previous = std::move(hook), more = std::move(more)] {
        previous();
        more();
    };
}

} // namespace olvo::wizard
