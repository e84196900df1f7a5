/*
 * Holds the trace colours and hands them to every follower, with false for the catalogue fill and
 * true when the colours are applied. The installed hooks load and apply a file, set the defaults,
 * or fill the catalogue.
 */
#include "wizard/WizardTraceColors.h"

#include "wizard/TraceColorFile.h"
#include "wizard/WizardContext.h"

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
    // A failed read leaves the current colours untouched.
    if (!read)
        return false;
    colours_ = *read;
    return true;
}

bool TraceColorState::Save(const QString& path) const
{
    return SaveTraceColors(path, colours_);
}

void InstallTraceColorHooks(WizardContext& context)
{
    TraceColorState& state = context.traceColors;
    // The lambdas keep a reference to context.traceColors, so the context must outlive these
    // hooks.
    context.hooks.loadTraceColors = [&state](const QString& path) {
        if (!state.Load(path))
            return false;
        state.ApplyTraceColors();
        return true;
    };
    context.hooks.setDefaultTraceColors = [&state] { state.Set(DefaultTraceColors()); };
    context.hooks.initTraceCatalog = [&state] { state.InitTraceCatalog(); };
}

} // namespace olvo::wizard
