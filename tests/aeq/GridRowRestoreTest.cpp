#include "aeq/GridRowRestore.h"

#include <gtest/gtest.h>

namespace olvo::aeq {
namespace {

const std::vector<std::string> kTargets{"FLAT", "AUTO", "Club", "Hall", "House", "Stage", "Theatre"};
const std::vector<std::string> kPosts{"FLAT", "Warm", "Bright"};

AeqWorkState FirstStart() { return RestoreWorkState(AeqSavedState{}, 0).work; }

TEST(GridRowRestore, FirstStartWithoutFiles)
{
    const RestoredRows r = RestoreGridRows(FirstStart(), kTargets, kPosts, "OFF");
    EXPECT_EQ(r.targetCaption, "FLAT");
    EXPECT_EQ(r.postCaption, "FLAT");
    EXPECT_EQ(r.targetPresetIndex, 0);
    EXPECT_EQ(r.targetCurveKind, 0);
    EXPECT_EQ(r.targetPeq.LastItem, -1);
    EXPECT_EQ(r.targetSeg.LastItem, -1);
    EXPECT_EQ(r.targetSeg.Rows.size(), 40u);
    EXPECT_EQ(r.postPeq.LastItem, -1);
    for (const GridRowTable* t : {&r.smoothMagn, &r.smoothPhase}) {
        EXPECT_EQ(t->Rows.size(), 31u);
        EXPECT_EQ(t->LastItem, 0);
        EXPECT_EQ(t->SelectedItem, -1);
        EXPECT_EQ(t->Rows[0], (GridRow{"0", "24000", "OFF", true, true, true}));
        EXPECT_EQ(t->Rows[1], GridRow{});
    }
    for (const GridRowTable* t : {&r.corrMagn, &r.corrPhase}) {
        EXPECT_EQ(t->Rows[0], (GridRow{"1000", "1/3", "100", true, true, true}));
        EXPECT_EQ(t->SelectedItem, -1);
    }
    EXPECT_EQ(r.autoCorrMagn.LastItem, 0);
    EXPECT_EQ(r.iir.Rows.size(), 50u);
    EXPECT_EQ(r.iir.LastItem, -1);
}

struct PresetCase {
    int16_t index;
    std::string name;
    bool modified;
    bool matched;
    int16_t kind;
    std::string caption;
};

// A saved preset counts only at its index with its exact name: a file
// deleted since moves the names, and the target falls back to FLAT.
TEST(GridRowRestore, SavedPresetsMatchByIndexAndName)
{
    const PresetCase cases[] = {
        {1, "AUTO", false, true, 1, "AUTO"},
        {6, "Theatre", false, true, 2, "Theatre"},
        {4, "House", true, true, 2, "House *"},
        {4, "Stage", false, false, 0, "FLAT"},  // an earlier file went
        {9, "Tour", false, false, 0, "FLAT"},   // beyond the list
        {-3, "FLAT", false, false, 0, "FLAT"},
    };
    for (const PresetCase& c : cases) {
        AeqWorkState w = FirstStart();
        w.targetPresetIndex = c.index;
        w.targetPresetName = c.name;
        w.targetModified = c.modified;
        w.targetPeqRows.LastItem = 1;
        w.targetPeqRows.Rows[0] = GridRow{"100", "-3", "2", true, false, true};
        w.targetPeqRows.Rows[1] = GridRow{"2000", "1,5", "1", true, true, false};
        w.targetSegRows.LastItem = 0;
        w.targetSegRows.Rows[0] = GridRow{"20", "200", "-2", true, true, false};
        const RestoredRows r = RestoreGridRows(w, kTargets, kPosts, "OFF");
        EXPECT_EQ(r.targetCaption, c.caption) << c.name;
        EXPECT_EQ(r.targetCurveKind, c.kind) << c.name;
        if (c.matched) {
            EXPECT_EQ(r.targetPresetIndex, c.index);
            EXPECT_EQ(r.targetPeq.LastItem, 1);
            // Restored rows are added, keep their enabled flag, none selected.
            EXPECT_EQ(r.targetPeq.Rows[0], (GridRow{"100", "-3", "2", true, false, false}));
            EXPECT_EQ(r.targetSeg.LastItem, 0);
        } else {
            EXPECT_EQ(r.targetPresetIndex, 0);
            EXPECT_EQ(r.targetPeq.LastItem, -1);
            EXPECT_EQ(r.targetSeg.LastItem, -1);
        }
    }
    // Matched without segments: the PEQ rows come back, the segments do not.
    AeqWorkState w = FirstStart();
    w.targetPresetIndex = 2;
    w.targetPresetName = "Club";
    w.targetPeqRows.LastItem = 0;
    w.targetPeqRows.Rows[0] = GridRow{"63", "2", "1", true, true, false};
    const RestoredRows r = RestoreGridRows(w, kTargets, kPosts, "OFF");
    EXPECT_EQ(r.targetPeq.LastItem, 0);
    EXPECT_EQ(r.targetSeg.LastItem, -1);
    // The post EQ likewise, with its modified mark.
    w.postPresetIndex = 2;
    w.postPresetName = "Bright";
    w.postModified = true;
    EXPECT_EQ(RestoreGridRows(w, kTargets, kPosts, "OFF").postCaption, "Bright *");
}

// Saved smoothing and correction rows come back with their own added flags;
// a full smoothing table is restored whole.
TEST(GridRowRestore, SavedSmoothingAndCorrectionRows)
{
    AeqWorkState w = FirstStart();
    w.smoothMagnRows.LastItem = 30;
    for (GridRow& row : w.smoothMagnRows.Rows) {
        row = GridRow{"20", "200", "1/3", true, true, true};
    }
    w.corrPhaseRows.LastItem = 0;
    w.corrPhaseRows.Rows[0] = GridRow{"", "", "", false, false, false};
    const RestoredRows r = RestoreGridRows(w, kTargets, kPosts, "OFF");
    EXPECT_EQ(r.smoothMagn.LastItem, 30);
    EXPECT_EQ(r.smoothMagn.Rows[30], (GridRow{"20", "200", "1/3", true, true, false}));
    EXPECT_EQ(r.corrPhase.LastItem, 0);
    EXPECT_FALSE(r.corrPhase.Rows[0].RowAdded);  // the grid's blank first row
}

} // namespace
} // namespace olvo::aeq
