#pragma once
// The row tables of the correction page as the start-up restore leaves
// them: from the saved copies where their presets and files allow, else
// with each table's own default rows. Plain data; the grids show what these
// tables hold.

#include "aeq/AeqParamRecords.h"
#include "aeq/GridRowTable.h"

#include <string>
#include <vector>

namespace olvo::aeq {

struct RestoredRows {
    GridRowTable targetPeq, targetSeg, postPeq;
    GridRowTable smoothMagn, smoothPhase;
    GridRowTable corrMagn, corrPhase, autoCorrMagn, autoCorrPhase;
    GridRowTable iir;
    int16_t targetPresetIndex = 0;
    int16_t targetCurveKind = 0;  // 0 FLAT, 1 AUTO, 2 a target file
    std::string targetCaption;    // the preset's name, " *" after it when modified
    int16_t postPresetIndex = 0;
    std::string postCaption;
};

// `work` holds the saved copies as the state files gave them (a group whose
// file was not read has LastItem -1); the preset names are the current
// lists ("FLAT", "AUTO", then the target files; "FLAT", then the post-EQ
// files). offText is the language's text for "off".
RestoredRows RestoreGridRows(const AeqWorkState& work, const std::vector<std::string>& targetPresetNames,
                             const std::vector<std::string>& postPresetNames, const std::string& offText);

} // namespace olvo::aeq
