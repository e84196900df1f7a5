#pragma once
// The input page's EQ for the input's EQ mode: which band columns are shown
// and where, the group rectangles with their header rows, the EQ block's
// sub-frames of the channel strip and the FIR information. Reads the device
// program; changes controls only.

#include "editor/EditorForm.h"

#include <QStringList>

namespace olvo {

struct ParameterRecord;

// `offOn`: the texts of off (0) and on (1). A mode byte outside 0..3 moves
// nothing.
void RefreshStripBlocks(EditorForm& f, const ParameterRecord& params, int input, const QStringList& offOn);

} // namespace olvo
