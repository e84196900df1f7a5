#pragma once
// The rows behind the wizard's parameter grids, as the wizard window keeps
// them (the master row tables) and as each grid keeps its own copy: three
// column texts and three flags per row. The calculation plots' markers read
// the master tables and the PEQ band lists; only the window's handlers and
// the row-table procedures (wizard/GridRowOps.h) write them.
//
// Flags hold 0 (false) or -1 (true), as the grids and the wizard's files
// keep them.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace olvo {

constexpr int16_t kRowFlagOn = -1;
constexpr int16_t kRowFlagOff = 0;

struct GridRow {
    QString strCol1, strCol2, strCol3;
    int16_t RowAdded = 0;     // in use and shown
    int16_t RowEnabled = 0;   // holds committed values that take effect
    int16_t RowSelected = 0;  // the chosen row

    bool InUse() const { return RowAdded == kRowFlagOn; }
    // In use and filled in: the row's values are in force.
    bool InForce() const { return RowAdded == kRowFlagOn && RowEnabled == kRowFlagOn; }
    bool Selected() const { return RowSelected == kRowFlagOn; }
    // A free row: empty texts, every flag 0.
    void Clear() { *this = GridRow{}; }
};

struct GridRowTable {
    std::vector<GridRow> Rows;  // indexes 0..MaxRow
    int16_t LastRow = -1;       // highest row in use, -1 when none
    int16_t SelectedRow = -1;   // the row chosen in the grid, -1 when none
    int16_t MaxRow = -1;        // fixed when the table is made

    GridRowTable() = default;
    // Every row free, no row in use, none chosen.
    explicit GridRowTable(int maxRow);

    bool Valid(int index) const { return index >= 0 && index <= MaxRow; }
    // nullptr for an index outside 0..MaxRow.
    GridRow* Row(int index) { return Valid(index) ? &Rows[static_cast<size_t>(index)] : nullptr; }
    const GridRow* Row(int index) const { return Valid(index) ? &Rows[static_cast<size_t>(index)] : nullptr; }
    // The highest index whose row is in use, -1 when none is.
    int HighestInUse() const;
};

// A list of the correction engine's PEQ filters (the target or the post-EQ
// bands): filter i belongs to row i of its PEQ row table. The engine's
// parameter objects stand behind it.
class PeqBandList {
public:
    virtual ~PeqBandList() = default;
    virtual int Count() const = 0;
    virtual bool On(int band) const = 0;
    virtual void SetOn(int band, bool on) = 0;
    virtual double Frequency(int band) const = 0;  // Hz
    virtual void SetFrequency(int band, double hertz) = 0;
    virtual double Gain(int band) const = 0;       // dB
    virtual void SetGain(int band, double decibels) = 0;
    virtual double Q(int band) const = 0;
    virtual void SetQ(int band, double q) = 0;
};

// The grids' master row tables of the correction page, the PEQ band lists
// behind the two PEQ tables and the automatic-rows flags of the magnitude and
// phase correction parameters.
struct CorrectionRows {
    GridRowTable TargetSegRows{39};
    GridRowTable TargetPeqRows{9};
    GridRowTable PostEqPeqRows{9};
    GridRowTable SmoothMagnRows{30};
    GridRowTable SmoothPhaseRows{30};
    GridRowTable CorrMagnRows{9};
    GridRowTable AutoCorrMagnRows{9};
    GridRowTable CorrPhaseRows{9};
    GridRowTable AutoCorrPhaseRows{9};

    PeqBandList* TargetPeqBands = nullptr;
    PeqBandList* PostPeqBands = nullptr;

    // Whether the engine's suggested bands are in force: 0 magnitude, 1 phase.
    std::array<bool, 2> AutoRows{false, false};

    // The correction bands in force of a family (0 magnitude, 1 phase).
    const GridRowTable& AmountRows(int family) const;
    // The smoothing table of a family (0 magnitude, 1 phase).
    const GridRowTable& SmoothRows(int family) const { return family == 0 ? SmoothMagnRows : SmoothPhaseRows; }
    // The PEQ table (0 target, 1 post EQ) and its bands.
    const GridRowTable& PeqRows(int mode) const { return mode == 0 ? TargetPeqRows : PostEqPeqRows; }
    const PeqBandList* PeqBands(int mode) const { return mode == 0 ? TargetPeqBands : PostPeqBands; }
    // At least one PEQ row in use and the first filled in.
    bool PeqRowsReady(int mode) const;
};

} // namespace olvo
