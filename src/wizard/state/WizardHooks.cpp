/*
 * Lists the name of each hook VisitHooks finds still unwired; an empty list means every hook is
 * filled.
 */
#include "wizard/state/WizardHooks.h"

namespace olvo::wizard {

std::vector<const char*> UnwiredHooks(const WizardHooks& hooks)
{
    std::vector<const char*> names;
    VisitHooks(hooks, [&names](const auto& hook) {
        if (const char* name = UnwiredName(hook))
            names.push_back(name);
    });
    return names;
}

} // namespace olvo::wizard
