#pragma once
// Arranging the editor for the model of the device it shows: the level
// page, the bottom bar, the page tab bar, the block diagram and the two
// routing matrices. These routines only place, size, show and hide; values
// come from elsewhere. Each reads back what earlier steps have placed, so the
// driver runs them in a fixed order.

#include "editor/EditorForm.h"

#include <array>

namespace olvo {

// Where the routing lines of each block end, per device slot, in the
// routing picture's coordinates; kept for the life of the program.
struct RoutAnchors {
    std::array<std::array<float, 4>, 33> RoutInY{};
    std::array<std::array<float, 8>, 33> RoutOutY{};
};

// Centres the captions of tool buttons 18, 17, 7 and 8 under their pictures.
void CentreToolbarCaptions(EditorForm& f);

void LayoutLevelPage(EditorForm& f, int model);
void LayoutBottomBar(EditorForm& f);
// Link buttons by the channel counts of the editor's device.
void LayoutLinkButtons(EditorForm& f, int inputs, int outputs);
void LayoutPageTabBar(EditorForm& f, int model);
// Slot outside 0..32: std::out_of_range at the first anchor write.
void LayoutBlockDiagram(EditorForm& f, RoutAnchors& anchors, int slot, int model);
void LayoutRoutingMatrix(EditorForm& f, int model);
void LayoutOutputSumMatrix(EditorForm& f, int model);
void LayoutRoutingAndBlocks(EditorForm& f, RoutAnchors& anchors, int slot, int model);

// The whole editor for a device of `model`; `inputs` and `outputs` are the
// slot's channel counts (0 for a code without capabilities).
void RefreshEditorLayout(EditorForm& f, RoutAnchors& anchors, int slot, int model, int inputs, int outputs);

} // namespace olvo
