/*
 * Holds the wizard's trace colours and passes them to every registered follower in registration
 * order, with refresh false to fill colour tables only and true to also recolour plots.
 */
#include "wizard/state/WizardTraceColors.h"

#include "wizard/formats/TraceColorFile.h"
#include "wizard/state/WizardContext.h"

namespace olvo::wizard {

void TraceColorState::InitTraceCatalog() const
{
    for (const Follower& f : followers_)
        f(colours_, false);
}

void TraceColorState::ApplyTraceColors() const
{
    for (const Follower& f : followers_)
        f(colours_, true);
}

bool TraceColorState::Load(const QString& path)
{
    const std::optional<TraceColors> read = LoadTraceColors(path);
    if (!read)
        return false;
    // Assigned only after a successful read, so a failed load keeps the previous colours.
    colours_ = *read;
    return true;
}

bool TraceColorState::LoadAndApply(const QString& path)
{
    if (!Load(path))
        return false;
    ApplyTraceColors();
    return true;
}

bool TraceColorState::Save(const QString& path) const
{
    return SaveTraceColors(path, colours_);
}


} // namespace olvo::wizard
