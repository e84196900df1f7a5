#include "wizard/plots/PlotTraceTables.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace olvo {

namespace {

// Default rows of the traces in the selector, per kind.
constexpr int16_t kTimePos[] = {3, 2, 0, 4, 1};
constexpr int16_t kMagnPos[] = {4, 3, 9, 1, 6, 5, 2, 7, 8, 0};
constexpr int16_t kPhasePos[] = {4, 3, 6, 1, 5, 2, 0};
// Shown by default.
constexpr bool kTimeVis[] = {true, true, true, false, false};
constexpr bool kMagnVis[] = {false, false, false, true, false, false, false, false, false, true};
constexpr bool kPhaseVis[] = {false, false, false, true, false, false, true};

template <size_t N, typename T>
T At(const T (&table)[N], int i, T fallback)
{
    return i >= 0 && static_cast<size_t>(i) < N ? table[i] : fallback;
}

} // namespace

int16_t CalcDefaultPosition(int kind, int trace)
{
    switch (kind) {
    case 0: return At(kTimePos, trace, static_cast<int16_t>(trace));
    case 1: return At(kMagnPos, trace, static_cast<int16_t>(trace));
    case 2:
    case 3:
    case 4: return At(kPhasePos, trace, static_cast<int16_t>(trace));
    default: return static_cast<int16_t>(trace);
    }
}

int16_t CalcDefaultVisible(int kind, int trace)
{
    bool shown = false;
    switch (kind) {
    case 0: shown = At(kTimeVis, trace, false); break;
    case 1: shown = At(kMagnVis, trace, false); break;
    case 2:
    case 3:
    case 4: shown = At(kPhaseVis, trace, false); break;
    default: break;
    }
    return shown ? -1 : 0;
}

bool PlotTraceTables::Resize(const std::array<int, kPlotKinds>& last)
{
    for (int k = 0; k < kPlotKinds; ++k)
        if (last[static_cast<size_t>(k)] < 0 || last[static_cast<size_t>(k)] > kCalcTraceLast[static_cast<size_t>(k)])
            return false;
    last_ = last;
    for (int k = 0; k < kPlotKinds; ++k) {
        const size_t n = static_cast<size_t>(last[static_cast<size_t>(k)] + 1);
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
        const std::span<const char* const> names = TraceNames(PlotFamily::Calculation, k);
        for (int i = 0; i <= Last(k); ++i) {
            positions_[Ix(k)][static_cast<size_t>(i)] =
                positions ? (*positions)[Ix(k)][static_cast<size_t>(i)] : CalcDefaultPosition(k, i);
            TraceRecord& t = traces_[Ix(k)][static_cast<size_t>(i)];
            t.TraceIndex = static_cast<int16_t>(i);
            // Every trace shown until a visibility file or a reset says
            // otherwise, but "IR-S" of the frequency kinds.
            t.Visible = k == 0 || i != 2 ? -1 : 0;
            t.TraceName = QString::fromLatin1(names[static_cast<size_t>(i)]);
            t.TraceColorText = ColourText(colours.Colour(PlotFamily::Calculation, k, i));
        }
    }
}

void PlotTraceTables::SetDefaultVisibility()
{
    for (int k = 0; k < kPlotKinds; ++k)
        for (int i = 0; i <= Last(k); ++i)
            traces_[Ix(k)][static_cast<size_t>(i)].Visible = CalcDefaultVisible(k, i);
}

void PlotTraceTables::RefreshColours(const TraceColorTables& colours)
{
    for (int k = 0; k < kPlotKinds; ++k) {
        for (int i = 0; i <= Last(k); ++i) {
            const uint32_t c = colours.Colour(PlotFamily::Calculation, k, i);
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
    for (size_t i = 0; i < shared.positions.size(); ++i)
        if (shared.positions[i] == 0)
            shared.topTrace = static_cast<int16_t>(i);
}

void PlotTraceTables::TakeShared(int kind, const SharedTraceList& shared)
{
    if (kind < 0 || kind >= kPlotKinds)
        return;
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
        const size_t n = std::min(values[Ix(k)].size(), traces_[Ix(k)].size());
        for (size_t i = 0; i < n; ++i)
            traces_[Ix(k)][i].Visible = values[Ix(k)][i];
    }
}

QString PlotTracesPath(const QString& aeqFolder, int idx)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotTraces%1.tmp").arg(idx));
}

QString PlotPosTracesPath(const QString& aeqFolder, int idx)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/PlotPosTraces%1.tmp").arg(idx));
}

QByteArray EncodeTraceValues(const PerKindValues& values)
{
    QByteArray bytes;
    for (const std::vector<int16_t>& kind : values) {
        for (int16_t v : kind) {
            const uint16_t u = static_cast<uint16_t>(v);
            bytes.append(static_cast<char>(u & 0xFF));
            bytes.append(static_cast<char>(u >> 8));
        }
    }
    return bytes;
}

std::optional<PerKindValues> DecodeTraceValues(const QByteArray& bytes, const std::array<int, kPlotKinds>& last)
{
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
