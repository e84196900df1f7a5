/*
 * UnwiredHooks passes the listed hooks to UnwiredName one by one and returns each non-null name it
 * gives, in the listed order. An empty result means none of the listed hooks was reported.
 */
#include "wizard/WizardHooks.h"

namespace olvo::wizard {

namespace {

template <typename... Hooks>
std::vector<const char*> Unwired(const Hooks&... hooks)
{
    std::vector<const char*> names;
    (
        [&names](const auto& hook) {
            if (const char* name = UnwiredName(hook))
                names.push_back(name);
        }(hooks),
        ...);
    return names;
}

} // namespace

// A hook added to the struct and not to the list below fails here.
static_assert(sizeof(WizardHooks) == 24 * sizeof(std::function<void()>));

std::vector<const char*> UnwiredHooks(const WizardHooks& h)
{
    return Unwired(h.resetPlots, h.loadAsioChoice, h.initAsioLists, h.verifyMeasured, h.showGeometry,
                   h.loadSavedSessionName, h.saveAllState, h.saveAeqToSession, h.refreshListenPage,
                   h.refreshAeqInfoPanel, h.showSaveDialog, h.loadProject, h.saveAllPlotTraces, h.loadAllPlotTraces,
                   h.resetPlotTraceLayout, h.loadVerifyCurves, h.saveTargetFile, h.savePostTargetFile,
                   h.targetFileSaved, h.postTargetFileSaved, h.loadTraceColors, h.setDefaultTraceColors,
                   h.initTraceCatalog, h.showSettingsWindow);
}

} // namespace olvo::wizard
