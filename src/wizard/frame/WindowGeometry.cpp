/*
 * Pure twips geometry for the wizard window. It places the tool bar buttons leftward from the
 * right edge, sizes the welcome frame and note, stacks one to three plots, and derives the column
 * viewport and scroll bar from the page frame.
 */
#include "wizard/frame/WindowGeometry.h"

#include <algorithm>

namespace olvo::wizard {

ToolBarLefts PlaceToolBar(double toolBarWidth, double frameSide, const ToolBarWidths& w)
{
    ToolBarLefts l;
    // For example, width 15000, frameSide 60, processing 1200 and plotView 400 give processing
    // 13500, then plot views 12840, 12395 and 11950.
    l.processing = toolBarWidth - w.processing - 240 - frameSide;
    l.plotView[2] = l.processing - w.plotView - 260;
    l.plotView[1] = l.plotView[2] - w.plotView - 45;
    l.plotView[0] = l.plotView[1] - w.plotView - 45;
    l.upload = l.plotView[0] - w.upload - 180;
    l.session = l.upload - w.session - 60;
    return l;
}

double WelcomeFrameHeight(double windowHeight, double firstPlotTop)
{
    // The frame never falls below kMinPlotAreaHeight.
    return std::max(windowHeight - firstPlotTop, kMinPlotAreaHeight);
}

double WelcomeNoteTop(double frameHeight, double noteHeight, int aeqMode)
{
    double bottom = frameHeight;
    // In AEQ mode 1 the note's reference bottom is at least 10400, even in a shorter frame.
    if (aeqMode == 1 && bottom <= 10400) {
        bottom = 10400;
    }
    return bottom - noteHeight - 600;
}

PlotStack StackPlots(double windowWidth, double windowHeight, double firstLeft, double firstTop, int plotViewIndex)
{
    const double w = std::max(windowWidth - firstLeft, kMinPlotAreaWidth);
    const double h = std::max(windowHeight - firstTop, kMinPlotAreaHeight);
    PlotStack s;
    s.width = w - 240;
    // View index 1 shows two plots and 2 shows three; any other value shows one. For example, h =
    // 9000 with three plots gives height 9000/3 - 240 = 2760.
    switch (plotViewIndex) {
    case 1:
        s.shown = 2;
        s.height = h / 2 - 330;
        break;
    case 2:
        s.shown = 3;
        s.height = h / 3 - 240;
        break;
    default:
        s.shown = 1;
        s.height = h - 600;
        break;
    }
    for (int i = 0; i < 3; ++i) {
        // All three tops are computed even when fewer plots are shown.
        s.tops[static_cast<size_t>(i)] = firstTop + i * (s.height + kPlotGap);
    }
    // The stack height runs from the first top to the last shown plot's bottom.
    s.stackHeight = s.tops[static_cast<size_t>(s.shown - 1)] + s.height - firstTop;
    return s;
}

ColumnFrame FrameColumn(double pageFrameHeight)
{
    ColumnFrame c;
    // The viewport is 75 twips shorter than the page frame, and its scroll bar is 15 twips taller
    // than the viewport.
    c.viewportHeight = pageFrameHeight - 75;
    c.scrollHeight = c.viewportHeight + 15;
    return c;
}

} // namespace olvo::wizard
