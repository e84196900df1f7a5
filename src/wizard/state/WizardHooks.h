#pragma once
// The seams through which the wizard's window reaches the parts made after
// it: the listen page and its plots, the measure page, and the wizard's
// files and sessions. Each part fills its hooks when it is made; the program's wiring
// (WireWizard) makes every part. A hook nothing filled names itself
// when it is called (common/Hook.h), so a missing part is never a silent
// dead feature.
//
// The correction engine is no hook: the pages take it by reference
// (WizardEngine). The plots and tables of the pages have their own seams:
// the plot slots of the window (WizardPlotSlot.h) and the table slots of the
// panels (FrmWizQuelta::TableSlot).

#include "common/Hook.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace olvo::wizard {

struct WizardHooks {
    // ---- The pages' plots ----
    // The reset's part of the measurement and listen plots, after the work
    // state's reset.
    std::function<void()> resetPlots = Unwired{"WizardHooks::resetPlots"};

    // ---- Measurement (audio objects, sound card lists) ----
    std::function<bool()> loadAsioChoice = Unwired{"WizardHooks::loadAsioChoice"};  // LoadAsioTmp
    std::function<void()> initAsioLists = Unwired{"WizardHooks::initAsioLists"};    // InitAsioLists
    std::function<bool()> verifyMeasured = Unwired{"WizardHooks::verifyMeasured"};  // VerifyMeasured

    // ---- Wizard files, sessions, listen page ----
    // SaveAllTmp: every state file and trace file, at the closing.
    std::function<void()> saveAllState = Unwired{"WizardHooks::saveAllState"};
    // SaveAeqToSession: the current design as an item file (path without
    // extension); true when written.
    std::function<bool(const QString& pathWithoutExtension)> saveAeqToSession =
        Unwired{"WizardHooks::saveAeqToSession"};
    // The listen page's refresh for the selected session (its items, the
    // autosave item marked and shown); the information panel's check.
    std::function<void()> refreshListenPage = Unwired{"WizardHooks::refreshListenPage"};
    std::function<void()> refreshAeqInfoPanel = Unwired{"WizardHooks::refreshAeqInfoPanel"};
    // FrmAEQSaveFile in a mode (0 target, 1 post EQ, 2 new session, 3 store
    // in session, 4 rename the session, 5 rename the item, 6 project).
    std::function<void(int mode)> showSaveDialog = Unwired{"WizardHooks::showSaveDialog"};
    // LoadAEQFromPrj + LoadEdit for a project's ".aeq"; true when loaded.
    std::function<bool(const QString& aeqFile)> loadProject = Unwired{"WizardHooks::loadProject"};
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
    static_assert(sizeof(WizardHooks) == 13 * sizeof(std::function<void()>), "a hook missing from the visit");
    for (auto* hook : {&h.resetPlots, &h.initAsioLists, &h.saveAllState, &h.refreshListenPage, &h.refreshAeqInfoPanel,
                       &h.saveAllPlotTraces, &h.loadAllPlotTraces, &h.resetPlotTraceLayout})
        visit(*hook);
    for (auto* hook : {&h.loadAsioChoice, &h.verifyMeasured})
        visit(*hook);
    visit(h.showSaveDialog);
    for (auto* hook : {&h.saveAeqToSession, &h.loadProject})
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
