#pragma once
// The rows behind the wizard's parameter grids. The master row tables are
// the correction page's work state (aeq::GridRowTable, kept by the
// AeqWorkStateOwner, restored from and saved to the state files); each grid
// control keeps the rows it shows (GridRow). The calculation plots' markers
// read the master tables through a view (CorrectionRows) together with the
// PEQ band lists; only the window's handlers and the row-table procedures
// (wizard/GridRowOps.h) change them, through the owner.
//
// A grid's flags hold 0 (false) or -1 (true), as the grids and the wizard's
// files keep them; the master tables hold them as booleans.

#include "aeq/GridRowTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace olvo {

constexpr int16_t kRowFlagOn = -1;
constexpr int16_t kRowFlagOff = 0;

inline int16_t RowFlag(bool on) { return on ? kRowFlagOn : kRowFlagOff; }

// A row as a grid control shows it.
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

// Row `index` of a master table; nullptr outside its rows.
const aeq::GridRow* TableRow(const aeq::GridRowTable& table, int index);
aeq::GridRow* TableRow(aeq::GridRowTable& table, int index);
// In use and filled in: the row's values are in force.
inline bool InForce(const aeq::GridRow& row) { return row.RowAdded && row.RowEnabled; }
// A column's text as the windows take it.
inline QString ColumnText(const std::string& text) { return QString::fromStdString(text); }
// The highest index whose row is in use, -1 when none is.
int HighestInUse(const aeq::GridRowTable& table);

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

// The correction page's row tables as the markers read them: a view of the
// master tables (the work-state owner points it at its own), the PEQ band
// lists behind the two PEQ tables and the automatic-rows flags of the
// magnitude and phase correction objects, mirrored from them. A table not
// pointed at reads as empty.
struct CorrectionRows {
    const aeq::GridRowTable* TargetSegRows = nullptr;
    const aeq::GridRowTable* TargetPeqRows = nullptr;
    const aeq::GridRowTable* PostEqPeqRows = nullptr;
    const aeq::GridRowTable* SmoothMagnRows = nullptr;
    const aeq::GridRowTable* SmoothPhaseRows = nullptr;
    const aeq::GridRowTable* CorrMagnRows = nullptr;
    const aeq::GridRowTable* AutoCorrMagnRows = nullptr;
    const aeq::GridRowTable* CorrPhaseRows = nullptr;
    const aeq::GridRowTable* AutoCorrPhaseRows = nullptr;

    PeqBandList* TargetPeqBands = nullptr;
    PeqBandList* PostPeqBands = nullptr;

    // Whether the engine's suggested bands are in force: 0 magnitude, 1 phase.
    std::array<bool, 2> AutoRows{false, false};

    const aeq::GridRowTable& TargetSeg() const { return Table(TargetSegRows); }
    // The correction bands in force of a family (0 magnitude, 1 phase).
    const aeq::GridRowTable& AmountRows(int family) const;
    // The smoothing table of a family (0 magnitude, 1 phase).
    const aeq::GridRowTable& SmoothRows(int family) const
    {
        return Table(family == 0 ? SmoothMagnRows : SmoothPhaseRows);
    }
    // The PEQ table (0 target, 1 post EQ) and its bands.
    const aeq::GridRowTable& PeqRows(int mode) const { return Table(mode == 0 ? TargetPeqRows : PostEqPeqRows); }
    const PeqBandList* PeqBands(int mode) const { return mode == 0 ? TargetPeqBands : PostPeqBands; }
    // At least one PEQ row in use and the first filled in.
    bool PeqRowsReady(int mode) const;

private:
    static const aeq::GridRowTable& Table(const aeq::GridRowTable* table);
};

} // namespace olvo
