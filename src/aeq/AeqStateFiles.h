#pragma once
// The wizard's parameter state files below its "Tmp" folder: read once at
// start-up and written when the window closes. Each file is taken only when
// its check value, its exact length and every value in it are right; a file
// that is missing, of another kind, short, long or damaged gives its group
// the defaults and leaves the other groups as their own files have them.
// Nothing read here throws.

#include "aeq/AeqParamRecords.h"

#include <QString>

namespace olvo::aeq {

// Reads every parameter state file of the folder.
AeqSavedState LoadAeqStateFiles(const QString& tmpFolder);

// Writes every group present, in the order of the window's close, each file
// whole or not at all. False when a file could not be written.
bool SaveAeqStateFiles(const QString& tmpFolder, const AeqSavedState& state);

} // namespace olvo::aeq
