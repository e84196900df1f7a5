/*
 * Holds a family's curve records, trace records and selector positions per plot kind, and loads
 * and saves visibility and order as trace files. A caller sizes the tables with Resize, then fills
 * names, colours and positions with SetDefaultTables. Until Resize succeeds every Last is -1, so
 * the per-kind loops do nothing. The selector exchanges a kind's lists through FillShared and
 * TakeShared. Read files are decoded against the same counts and validated before use.
 */
#include "wizard/plots/PlotTraceTables.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace olvo {

namespace {

// Default rows of the traces in the selector, per kind.
constexpr int16_t kTimePos[] = {3, 2, 0, 4, 1};
// Each table maps a trace index to its default selector row. For example, calculation magnitude
// trace 9 gets row 0, the top, and trace 2 gets row 9.
constexpr int16_t kMagnPos[] = {4, 3, 9, 1, 6, 5, 2, 7, 8, 0};
constexpr int16_t kPhasePos[] = {4, 3, 6, 1, 5, 2, 0};
constexpr int16_t kListenTimePos[] = {1, 2, 0};
constexpr int16_t kListenMagnPos[] = {3, 1, 5, 4, 2, 6, 7, 0};
constexpr int16_t kListenPhasePos[] = {3, 1, 4, 2, 0};
// Shown by default.
constexpr bool kTimeVis[] = {true, true, true, false, false};
// Indexed by trace like the row tables. By default, calculation magnitude shows only traces 3 and
// 9.
constexpr bool kMagnVis[] = {false, false, false, true, false, false, false, false, false, true};
constexpr bool kPhaseVis[] = {false, false, false, true, false, false, true};
constexpr bool kListenTimeVis[] = {true, true, true};
constexpr bool kListenMagnVis[] = {false, true, false, false, false, false, false, true};
constexpr bool kListenPhaseVis[] = {false, true, false, false, true};

template <size_t N, typename T>
T At(const T (&table)[N], int i, T fallback)
{
    // An index outside the table gives the fallback instead of reading past it.
    return i >= 0 && static_cast<size_t>(i) < N ? table[i] : fallback;
}

// The entry of a kind's table (time, magnitude, or the phase-like kinds').
template <size_t A, size_t B, size_t C, typename T>
T ByKind(int kind, int trace, const T (&time)[A], const T (&magn)[B], const T (&phase)[C], T fallback)
{
    // Kinds 2, 3 and 4 share one table; kinds outside 0..4 take the fallback.
    switch (kind) {
    case 0: return At(time, trace, fallback);
    case 1: return At(magn, trace, fallback);
    case 2:
    case 3:
    case 4: return At(phase, trace, fallback);
    default: return fallback;
    }
}

const std::array<int, kPlotKinds>& LastOfFamily(PlotFamily family)
{
    switch (family) {
    case PlotFamily::Listen: return kListenTraceLast;
    case PlotFamily::Verify: return kVerifyTraceLast;
    // Any family other than listen and verify uses the calculation counts.
    default: return kCalcTraceLast;
    }
}

} // namespace

int16_t DefaultTracePosition(PlotFamily family, int kind, int trace)
{
    // A trace outside a table falls back to its own index as its row, and verify plots use that
    // for every trace.
    const auto index = static_cast<int16_t>(trace);
    switch (family) {
    case PlotFamily::Calculation: return ByKind(kind, trace, kTimePos, kMagnPos, kPhasePos, index);
    case PlotFamily::Listen: return ByKind(kind, trace, kListenTimePos, kListenMagnPos, kListenPhasePos, index);
    case PlotFamily::Verify: return index;
    }
    return index;
}

int16_t DefaultTraceVisible(PlotFamily family, int kind, int trace)
{
    bool shown = true;
    switch (family) {
    case PlotFamily::Calculation: shown = ByKind(kind, trace, kTimeVis, kMagnVis, kPhaseVis, false); break;
    case PlotFamily::Listen: shown = ByKind(kind, trace, kListenTimeVis, kListenMagnVis, kListenPhaseVis, false); break;
    case PlotFamily::Verify: break;
    }
    // -1 means shown and 0 hidden. A trace beyond a table is hidden, and every verify trace is
    // shown.
    return shown ? -1 : 0;
}

bool PlotTraceTables::Resize(const std::array<int, kPlotKinds>& last)
{
    for (int k = 0; k < kPlotKinds; ++k)
        if (last[static_cast<size_t>(k)] < 0 || last[static_cast<size_t>(k)] > LastOfFamily(family_)[static_cast<size_t>(k)])
            return false;
    last_ = last;
    for (int k = 0; k < kPlotKinds; ++k) {
        const size_t n = static_cast<size_t>(last[static_cast<size_t>(k)] + 1);
        // resize keeps existing records and default-constructs new ones. Positions are all reset
        // to 0 until SetDefaultTables or TakeShared writes them.
        curves_[Ix(k)].resize(n);
        traces_[Ix(k)].resize(n);
        positions_[Ix(k)].assign(n, 0);
    }
    sized_ = true;
    return true;
}

int PlotTraceTables::Last(int kind) const
{
    return kind >= 0 && kind < kPlotKinds ? last_[Ix(kind)] : -1;
}

void PlotTraceTables::SetDefaultTables(const TraceColorTables& colours, const std::optional<PerKindValues>& positions)
{
    for (int k = 0; k < kPlotKinds; ++k) {
        const std::span<const char* const> names = TraceNames(family_, k);
        for (int i = 0; i <= Last(k); ++i) {
            // A given `positions` needs at least Last(k) + 1 entries per kind; DecodeTraceValues
            // with the same counts produces exactly that.
            positions_[Ix(k)][static_cast<size_t>(i)] =
                positions ? (*positions)[Ix(k)][static_cast<size_t>(i)] : DefaultTracePosition(family_, k, i);
            TraceRecord& t = traces_[Ix(k)][static_cast<size_t>(i)];
            t.TraceIndex = static_cast<int16_t>(i);
            // Every trace shown until a visibility file or a reset says
            // otherwise, but the calculation plot's "IR-S" of the frequency kinds.
            t.Visible = family_ != PlotFamily::Calculation || k == 0 || i != 2 ? -1 : 0;
            t.TraceName = QString::fromLatin1(names[static_cast<size_t>(i)]);
            t.TraceColorText = ColourText(colours.Colour(family_, k, i));
        }
    }
}

void PlotTraceTables::SetDefaultVisibility()
{
    for (int k = 0; k < kPlotKinds; ++k)
        for (int i = 0; i <= Last(k); ++i)
            traces_[Ix(k)][static_cast<size_t>(i)].Visible = DefaultTraceVisible(family_, k, i);
}

void PlotTraceTables::RefreshColours(const TraceColorTables& colours)
{
    for (int k = 0; k < kPlotKinds; ++k) {
        for (int i = 0; i <= Last(k); ++i) {
            // SetDefaultTables sets only the trace's colour text, so curve records take their
            // colour from this call.
            const uint32_t c = colours.Colour(family_, k, i);
            curves_[Ix(k)][static_cast<size_t>(i)].CurveColor = c;
            traces_[Ix(k)][static_cast<size_t>(i)].TraceColorText = ColourText(c);
        }
    }
}

int PlotTraceTables::TraceAtPosition(int kind, int position) const
{
    if (kind < 0 || kind >= kPlotKinds)
        return 0;
    const std::vector<int16_t>& p = positions_[Ix(kind)];
    // The first index with a match wins. A missing position or an unknown kind also returns 0, so
    // a 0 result alone does not prove that trace 0 holds the position.
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == position)
            return static_cast<int>(i);
    return 0;
}

void PlotTraceTables::FillShared(int kind, SharedTraceList& shared) const
{
    if (kind < 0 || kind >= kPlotKinds)
        return;
    shared.entries = traces_[Ix(kind)];
    shared.positions = positions_[Ix(kind)];
    // topTrace ends as the last index at position 0. If no index is at 0, it keeps whatever value
    // it had.
    for (size_t i = 0; i < shared.positions.size(); ++i)
        if (shared.positions[i] == 0)
            shared.topTrace = static_cast<int16_t>(i);
}

void PlotTraceTables::TakeShared(int kind, const SharedTraceList& shared)
{
    if (kind < 0 || kind >= kPlotKinds)
        return;
    // Only as many entries as all three lists hold are taken. Each is written at its own
    // TraceIndex, not its list slot, and indexes outside 0..Last are skipped.
    const size_t n = std::min({shared.entries.size(), shared.positions.size(), traces_[Ix(kind)].size()});
    for (size_t i = 0; i < n; ++i) {
        const int j = shared.entries[i].TraceIndex;
        if (j < 0 || j > Last(kind))
            continue;
        traces_[Ix(kind)][static_cast<size_t>(j)].Visible = shared.entries[i].Visible;
        positions_[Ix(kind)][static_cast<size_t>(j)] = shared.positions[i];
    }
}

PerKindValues PlotTraceTables::Visibility() const
{
    PerKindValues v;
    for (int k = 0; k < kPlotKinds; ++k)
        v[Ix(k)] = KindVisibility(k);
    return v;
}

std::vector<int16_t> PlotTraceTables::KindVisibility(int kind) const
{
    std::vector<int16_t> v;
    if (kind < 0 || kind >= kPlotKinds)
        return v;
    for (const TraceRecord& t : traces_[Ix(kind)])
        v.push_back(t.Visible);
    return v;
}

PerKindValues PlotTraceTables::Positions() const
{
    return positions_;
}

void PlotTraceTables::SetVisibility(const PerKindValues& values)
{
    for (int k = 0; k < kPlotKinds; ++k) {
        // Input of a different length is cut to the overlap, and traces beyond it keep their
        // visibility.
        const size_t n = std::min(values[Ix(k)].size(), traces_[Ix(k)].size());
        for (size_t i = 0; i < n; ++i)
            traces_[Ix(k)][i].Visible = values[Ix(k)][i];
    }
}

QString PlotTracesPath(const QString& aeqFolder, int idx)
{
    // Example: idx 2 gives the folder's Tmp/PlotTraces2.tmp.
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotTraces%1.tmp").arg(idx));
}

QString PlotPosTracesPath(const QString& aeqFolder, int idx)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotPosTraces%1.tmp").arg(idx));
}

QString ListenTracesPath(const QString& aeqFolder, int idx)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotTracesListen%1.tmp").arg(idx));
}

QString ListenPosTracesPath(const QString& aeqFolder, int idx)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotPosTracesListen%1.tmp").arg(idx));
}

QString TraceFilePath(PlotFamily family, const QString& aeqFolder, int idx, bool positions)
{
    switch (family) {
    case PlotFamily::Calculation: return positions ? PlotPosTracesPath(aeqFolder, idx) : PlotTracesPath(aeqFolder, idx);
    case PlotFamily::Listen: return positions ? ListenPosTracesPath(aeqFolder, idx) : ListenTracesPath(aeqFolder, idx);
    case PlotFamily::Verify: break;
    }
    // Verify plots have no files, so the empty path reaches the caller.
    return QString();
}

QByteArray EncodeTraceValues(const PerKindValues& values)
{
    QByteArray bytes;
    for (const std::vector<int16_t>& kind : values) {
        for (int16_t v : kind) {
            // Two bytes per value, low byte first: -1 becomes FF FF and 3 becomes 03 00. Kinds
            // follow one another in order, with no separators.
            const uint16_t u = static_cast<uint16_t>(v);
            bytes.append(static_cast<char>(u & 0xFF));
            bytes.append(static_cast<char>(u >> 8));
        }
    }
    return bytes;
}

std::optional<PerKindValues> DecodeTraceValues(const QByteArray& bytes, const std::array<int, kPlotKinds>& last)
{
    // Bytes needed = 2 x the sum of (last(k) + 1). With listen counts 2, 7, 4, 4, 4 that is 2 x 26
    // = 52.
    qsizetype need = 0;
    for (int n : last)
        need += 2 * static_cast<qsizetype>(n + 1);
    if (bytes.size() < need)
        return std::nullopt;
    PerKindValues values;
    qsizetype at = 0;
    for (int k = 0; k < kPlotKinds; ++k) {
        for (int i = 0; i <= last[static_cast<size_t>(k)]; ++i) {
            const auto lo = static_cast<uint8_t>(bytes[at]);
            const auto hi = static_cast<uint8_t>(bytes[at + 1]);
            // Low and high bytes are joined and reinterpreted as signed, so FF FF comes back as
            // -1.
            values[static_cast<size_t>(k)].push_back(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
            at += 2;
        }
    }
    return values;
}

bool ValidVisibility(const PerKindValues& values)
{
    for (const std::vector<int16_t>& kind : values)
        for (int16_t v : kind)
            if (v != 0 && v != -1)
                return false;
    return true;
}

bool ValidPositions(const PerKindValues& values)
{
    for (const std::vector<int16_t>& kind : values) {
        std::vector<bool> seen(kind.size(), false);
        for (int16_t p : kind) {
            // Each value must be in range and not seen before. With n values all distinct in
            // 0..n-1, each row is used exactly once. An empty kind passes.
            if (p < 0 || static_cast<size_t>(p) >= kind.size() || seen[static_cast<size_t>(p)])
                return false;
            seen[static_cast<size_t>(p)] = true;
        }
    }
    return true;
}

namespace {

std::optional<PerKindValues> ReadChecked(const QString& path, const std::array<int, kPlotKinds>& last,
                                         bool (*valid)(const PerKindValues&))
{
    QFile file(path);
    // A missing or unreadable file gives nullopt, the same as a short or invalid one.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<PerKindValues> values = DecodeTraceValues(file.readAll(), last);
    if (!values || !valid(*values))
        return std::nullopt;
    return values;
}

} // namespace

std::optional<PerKindValues> ReadTraceVisibilityFile(const QString& path, const std::array<int, kPlotKinds>& last)
{
    return ReadChecked(path, last, &ValidVisibility);
}

std::optional<PerKindValues> ReadTracePositionFile(const QString& path, const std::array<int, kPlotKinds>& last)
{
    return ReadChecked(path, last, &ValidPositions);
}

bool WriteTraceFile(const QString& path, const PerKindValues& values)
{
    return WriteFileAtomically(path, EncodeTraceValues(values));
}

} // namespace olvo
