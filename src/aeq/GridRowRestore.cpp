/*
 * Rebuilds the correction page's row tables for start-up from the saved work state. The
 * preset-bound tables (target PEQ, target segments, post PEQ) are restored only when the saved
 * preset index still names the same entry in the current list; otherwise their captions fall back
 * and the tables stay empty. Smoothing and correction tables come from their saved copies when
 * their group was read, else they get one default row.
 */
#include "aeq/GridRowRestore.h"

#include <algorithm>

namespace olvo::aeq {

namespace {

// Rows 0..LastItem of the saved copy: its texts, added, its enabled flag,
// not selected (with keepAdded, its added flag too); the rest empty.
GridRowTable Restored(const GridRowTable& saved, int16_t maxItem, bool keepAdded)
{
    GridRowTable t = GridRowTable::Empty(maxItem);
    // Taking the lower of the saved LastItem and maxItem, and checking Rows.size(), keeps a larger
    // saved copy or an overstated LastItem from indexing past either vector. A saved LastItem of
    // -1 copies nothing and leaves the table unused.
    const int16_t last = std::min<int16_t>(saved.LastItem, maxItem);
    for (int16_t i = 0; i <= last && static_cast<size_t>(i) < saved.Rows.size(); ++i) {
        const GridRow& s = saved.Rows[static_cast<size_t>(i)];
        GridRow& r = t.Rows[static_cast<size_t>(i)];
        r.strCol1 = s.strCol1;
        r.strCol2 = s.strCol2;
        r.strCol3 = s.strCol3;
        r.RowAdded = keepAdded ? s.RowAdded : true;
        r.RowEnabled = s.RowEnabled;
        r.RowSelected = false;
        // LastItem ends at the last row copied: a saved LastItem of 12 into a table with maxItem 9
        // gives 9.
        t.LastItem = i;
    }
    return t;
}

GridRowTable WithDefaultRow(int16_t maxItem, const char* c1, const char* c2, const std::string& c3)
{
    GridRowTable t = GridRowTable::Empty(maxItem);
    t.LastItem = 0;
    // Field order is the three texts, then added, enabled and selected, all set.
    t.Rows[0] = GridRow{c1, c2, c3, true, true, true};
    return t;
}

bool Matches(int16_t index, const std::string& name, const std::vector<std::string>& names)
{
    // Fails for a negative index, one past the list, or the same index now holding another name.
    return index >= 0 && static_cast<size_t>(index) < names.size() && names[static_cast<size_t>(index)] == name;
}

} // namespace

RestoredRows RestoreGridRows(const AeqWorkState& work, const std::vector<std::string>& targetNames,
                             const std::vector<std::string>& postNames, const std::string& offText)
{
    RestoredRows out;
    const std::string flat = "FLAT";

    // Target: the saved preset must still be the same name at the same
    // place in the list, else FLAT with empty tables.
    const bool targetMatched = Matches(work.targetPresetIndex, work.targetPresetName, targetNames);
    if (targetMatched) {
        out.targetPresetIndex = work.targetPresetIndex;
        // Indexes 0 and 1 (FLAT, AUTO) map to themselves; any later index, such as 5, is a target
        // file, kind 2.
        out.targetCurveKind = work.targetPresetIndex <= 1 ? work.targetPresetIndex : int16_t{2};
        out.targetCaption = work.targetPresetName + (work.targetModified ? " *" : "");
        out.targetPeq = Restored(work.targetPeqRows, kPeqRowsMaxItem, false);
    } else {
        // On a mismatch targetPresetIndex and targetCurveKind keep their default 0.
        out.targetCaption = targetNames.empty() ? flat : targetNames.front();
        out.targetPeq = GridRowTable::Empty(kPeqRowsMaxItem);
    }
    out.targetSeg = targetMatched && work.targetSegRows.LastItem >= 0
                        ? Restored(work.targetSegRows, kTargetSegMaxItem, false)
                        : GridRowTable::Empty(kTargetSegMaxItem);

    if (Matches(work.postPresetIndex, work.postPresetName, postNames)) {
        out.postPresetIndex = work.postPresetIndex;
        out.postCaption = work.postPresetName + (work.postModified ? " *" : "");
        out.postPeq = Restored(work.postPeqRows, kPeqRowsMaxItem, false);
    } else {
        // The post caption falls back to "FLAT" itself, not the list's first entry.
        out.postCaption = flat;
        out.postPeq = GridRowTable::Empty(kPeqRowsMaxItem);
    }

    // keepAdded is true here, so each restored row keeps its saved added flag.
    out.smoothMagn = work.smoothMagnRows.LastItem != -1 ? Restored(work.smoothMagnRows, kSmoothRowsMaxItem, true)
                                                         : WithDefaultRow(kSmoothRowsMaxItem, "0", "24000", offText);
    out.smoothPhase = work.smoothPhaseRows.LastItem != -1 ? Restored(work.smoothPhaseRows, kSmoothRowsMaxItem, true)
                                                           : WithDefaultRow(kSmoothRowsMaxItem, "0", "24000", offText);
    out.corrMagn = work.corrMagnRows.LastItem != -1 ? Restored(work.corrMagnRows, kCorrRowsMaxItem, true)
                                                     : WithDefaultRow(kCorrRowsMaxItem, "1000", "1/3", "100");
    out.corrPhase = work.corrPhaseRows.LastItem != -1 ? Restored(work.corrPhaseRows, kCorrRowsMaxItem, true)
                                                       : WithDefaultRow(kCorrRowsMaxItem, "1000", "1/3", "100");
    // The automatic tables start empty with their indexes at 0.
    for (GridRowTable* t : {&out.autoCorrMagn, &out.autoCorrPhase}) {
        *t = GridRowTable::Empty(kCorrRowsMaxItem);
        // Both indexes are set to 0 although row 0 holds no data.
        t->LastItem = 0;
        t->SelectedItem = 0;
    }
    out.iir = GridRowTable::Empty(kIirRowsMaxItem);
    return out;
}

} // namespace olvo::aeq
