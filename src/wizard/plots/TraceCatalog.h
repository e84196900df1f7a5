#pragma once
// The trace catalogue of the wizard's plots: for the calculation, listen and
// verify families the fixed trace names of every plot kind and the colour of
// every trace, a copy of one of the eleven user trace colours; the long names
// of the trace selectors; and the small helpers the wizard keeps with them.
//
// Colours are 0x00BBGGRR values. Plot kinds: 0 time, 1 magnitude, 2 phase,
// 3 unwrapped phase, 4 group delay; kinds 2, 3 and 4 share one colour list.

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace olvo {

enum class PlotFamily { Calculation = 0, Listen = 1, Verify = 2 };

enum ColourGroup : int { kColourGroupTime = 0, kColourGroupMagnitude = 1, kColourGroupPhase = 2 };
// The colour group of a kind; -1 outside 0..4.
int ColourGroupOfKind(int kind);

// The eleven user trace colours, in the order of the trace colour file.
constexpr int kTraceColorSlots = 11;
using TraceColors = std::array<uint32_t, kTraceColorSlots>;
const TraceColors& DefaultTraceColors();
constexpr int kTargetColorSlot = 8;
constexpr int kPostEqColorSlot = 9;

// The names of a family's kind (empty outside 0..4).
std::span<const char* const> TraceNames(PlotFamily family, int kind);
int TraceCount(PlotFamily family, int kind);
// The colour slots of a family's colour group, one per trace.
std::span<const int> TraceColourSlots(PlotFamily family, int group);

// The colour lists of every family, copied from the trace colours; rebuilt
// whole when the colours change.
class TraceColorTables {
public:
    explicit TraceColorTables(const TraceColors& colours = DefaultTraceColors());

    // The list of the kind's colour group; empty for a kind outside 0..4.
    std::span<const uint32_t> Colours(PlotFamily family, int kind) const;
    // One trace's colour; 0 beyond the list.
    uint32_t Colour(PlotFamily family, int kind, int trace) const;
    const TraceColors& Source() const { return source_; }

private:
    TraceColors source_;
    std::array<std::array<std::vector<uint32_t>, 3>, 3> lists_;
};

// The tool tip of a selector row: the long form of a short name for the
// family; "IR-C Win" takes `irCutWinText`; an unknown name gives "".
QString TraceLongName(PlotFamily family, const QString& shortName, const QString& irCutWinText);

// A colour as its decimal text (the selectors' colour field) and back; a
// text that is no number gives 0.
QString ColourText(uint32_t colour);
uint32_t ColourFromText(const QString& text);

// The highest and lowest level of the ten magnitude curves, each found over
// the display band when the engine's results arrive.
struct TraceLevelTables {
    std::array<double, 10> TraceMaxLevels;
    std::array<double, 10> TraceMinLevels;
    TraceLevelTables() { Reset(); }
    void Reset()
    {
        TraceMaxLevels.fill(-20.0);
        TraceMinLevels.fill(20.0);
    }
};
struct TraceLevelRange {
    double MaxLevel;
    double MinLevel;
};
// The level range of a magnitude auto-fit: MaxLevel never below -20 dB,
// MinLevel never above +20 dB.
TraceLevelRange GetTraceMinMax(const TraceLevelTables& levels);

// The stored AEQ item that was last written into the device.
struct DeviceAeqItemRecord {
    QString DeviceAeqSession;
    QString DeviceAeqItem;
};
void RememberAeqItem(DeviceAeqItemRecord& record, const QString& session, const QString& item);
// Exact, case-sensitive comparison of both names.
bool IsRememberedAeqItem(const DeviceAeqItemRecord& record, const QString& session, const QString& item);

// Index 0..200 of the nearest level on the 0.5 dB grid from -50 to +50 dB;
// a level exactly between two grid values gives the lower index.
int NearestHalfDbIndex(double level);

} // namespace olvo
