#pragma once
// The traces of one plot instance of a family (calculation, listen or
// verify), per plot kind: which have data and in which colour (curve
// records), their names, colour texts and visibility (trace records), and
// their positions in the trace selector, which are also the drawing order
// (position 0 on top, drawn last). And the two trace files that keep
// visibility and order from one run to the next (the calculation and listen
// plots; the verify plots keep none): for kinds 0..4 and traces 0..N(k) one
// 16-bit little-endian value each, no header (72 bytes with the calculation
// plot's counts, 52 with the listen plot's).

#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/WizardPlotData.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace olvo {

constexpr int kPlotKinds = 5;
// The last trace index of each kind as the wizard sizes the plots of a family.
constexpr std::array<int, kPlotKinds> kCalcTraceLast = {4, 9, 6, 6, 6};
constexpr std::array<int, kPlotKinds> kListenTraceLast = {2, 7, 4, 4, 4};
constexpr std::array<int, kPlotKinds> kVerifyTraceLast = {2, 5, 5, 5, 5};

struct CurveRecord {
    uint32_t CurveColor = 0;
    int16_t HasCurve = 0;   // -1 once the window has handed the trace's data
};

using PerKindValues = std::array<std::vector<int16_t>, kPlotKinds>;

// A family's default position of a trace and its visibility where no
// visibility file says otherwise (0 or -1). The verify plots list their
// traces in index order, all shown.
int16_t DefaultTracePosition(PlotFamily family, int kind, int trace);
int16_t DefaultTraceVisible(PlotFamily family, int kind, int trace);
inline int16_t CalcDefaultPosition(int kind, int trace)
{
    return DefaultTracePosition(PlotFamily::Calculation, kind, trace);
}
inline int16_t CalcDefaultVisible(int kind, int trace)
{
    return DefaultTraceVisible(PlotFamily::Calculation, kind, trace);
}

class PlotTraceTables {
public:
    explicit PlotTraceTables(PlotFamily family = PlotFamily::Calculation) : family_(family) {}
    PlotFamily Family() const { return family_; }

    // Sizes every kind to 0..last(k), keeping the records that exist; the
    // positions become 0. False, and nothing changed, when a count is
    // negative or above the family's catalogue (calculation 4, 9, 6, 6, 6;
    // listen 2, 7, 4, 4, 4; verify 2, 5, 5, 5, 5).
    bool Resize(const std::array<int, kPlotKinds>& last);
    int Last(int kind) const;
    const std::array<int, kPlotKinds>& LastIndexes() const { return last_; }
    bool Sized() const { return sized_; }

    // Names, colours and first visibility from the catalogue, positions from
    // `positions` when given (else the defaults).
    void SetDefaultTables(const TraceColorTables& colours, const std::optional<PerKindValues>& positions);
    // Every kind's visibility back to the defaults.
    void SetDefaultVisibility();
    // Colours of every curve and trace record from the catalogue.
    void RefreshColours(const TraceColorTables& colours);

    // The lowest trace at position p of a kind; 0 when none has it.
    int TraceAtPosition(int kind, int position) const;

    // The selector's lists of a kind, and taking them back (keyed by each
    // entry's trace index).
    void FillShared(int kind, SharedTraceList& shared) const;
    void TakeShared(int kind, const SharedTraceList& shared);

    PerKindValues Visibility() const;
    PerKindValues Positions() const;
    void SetVisibility(const PerKindValues& values);
    std::vector<int16_t> KindVisibility(int kind) const;

    CurveRecord& Curve(int kind, int trace) { return curves_[Ix(kind)][static_cast<size_t>(trace)]; }
    const CurveRecord& Curve(int kind, int trace) const { return curves_[Ix(kind)][static_cast<size_t>(trace)]; }
    TraceRecord& Trace(int kind, int trace) { return traces_[Ix(kind)][static_cast<size_t>(trace)]; }
    const TraceRecord& Trace(int kind, int trace) const { return traces_[Ix(kind)][static_cast<size_t>(trace)]; }
    int16_t Position(int kind, int trace) const { return positions_[Ix(kind)][static_cast<size_t>(trace)]; }
    bool ValidTrace(int kind, int trace) const { return kind >= 0 && kind < kPlotKinds && trace >= 0 && trace <= Last(kind); }

private:
    static size_t Ix(int kind) { return static_cast<size_t>(kind); }

    PlotFamily family_;
    std::array<int, kPlotKinds> last_{-1, -1, -1, -1, -1};
    std::array<std::vector<CurveRecord>, kPlotKinds> curves_;
    std::array<std::vector<TraceRecord>, kPlotKinds> traces_;
    std::array<std::vector<int16_t>, kPlotKinds> positions_;
    bool sized_ = false;
};

// Paths of an instance's two trace files below the auto-EQ folder.
QString PlotTracesPath(const QString& aeqFolder, int idx);
QString PlotPosTracesPath(const QString& aeqFolder, int idx);
QString ListenTracesPath(const QString& aeqFolder, int idx);
QString ListenPosTracesPath(const QString& aeqFolder, int idx);
// The visibility (or, with `positions`, the order) file of a family's
// instance; empty for the verify plots, which keep none.
QString TraceFilePath(PlotFamily family, const QString& aeqFolder, int idx, bool positions);

// The bytes of a trace file, and back: nullopt when the bytes are fewer
// than the counts need. Longer files are read up to what the counts need.
QByteArray EncodeTraceValues(const PerKindValues& values);
std::optional<PerKindValues> DecodeTraceValues(const QByteArray& bytes, const std::array<int, kPlotKinds>& last);

// Checks of a read file: every visibility 0 or -1; every kind's positions a
// permutation of 0..N(k).
bool ValidVisibility(const PerKindValues& values);
bool ValidPositions(const PerKindValues& values);

// A whole file read and checked; nullopt when missing, short or damaged.
std::optional<PerKindValues> ReadTraceVisibilityFile(const QString& path, const std::array<int, kPlotKinds>& last);
std::optional<PerKindValues> ReadTracePositionFile(const QString& path, const std::array<int, kPlotKinds>& last);
// Written whole, or not at all.
bool WriteTraceFile(const QString& path, const PerKindValues& values);

} // namespace olvo
