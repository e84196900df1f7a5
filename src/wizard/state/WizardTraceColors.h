#pragma once
// The user's eleven trace colours (TraceColors), wizard-wide, and the plot
// families that follow them. Each family (calculation, listen, verify)
// registers one follower, in that order: it takes the colours into its
// colour tables (the trace catalogue's lists for its plots) and, when asked,
// has its three plots recolour their curves and selectors (RefreshColorCurve).

#include "wizard/plots/TraceCatalog.h"

#include <QString>

#include <functional>
#include <vector>

namespace olvo::wizard {

class TraceColorState {
public:
    // A family's follower: the colours into its tables; with `refresh` its
    // plots recolour too.
    using Follower = std::function<void(const TraceColors& colours, bool refresh)>;

    const TraceColors& Colors() const { return colours_; }
    // TraceColors := `colours`; nothing follows until the catalogue is built
    // or the colours are applied.
    void Set(const TraceColors& colours) { colours_ = colours; }
    void AddFollower(Follower follower) { followers_.push_back(std::move(follower)); }

    // InitTraceCatalog: every family's tables from the colours, no plot redrawn.
    void InitTraceCatalog() const;
    // ApplyTraceColors: every family's tables, then its plots, family by family.
    void ApplyTraceColors() const;

    // LoadTraceColors of a file: false, the colours unchanged, when it is
    // missing or not a trace colour file.
    bool Load(const QString& path);
    // Load, then ApplyTraceColors when the file was read.
    bool LoadAndApply(const QString& path);
    // SaveTraceColors: false when the file could not be written.
    bool Save(const QString& path) const;

private:
    TraceColors colours_ = DefaultTraceColors();
    std::vector<Follower> followers_;
};


} // namespace olvo::wizard
