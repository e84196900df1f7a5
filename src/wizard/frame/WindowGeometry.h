#pragma once
// The rules of the wizard window's large elements, as pure functions: the
// right-hand group of the tool bar, the welcome page's frame and note, and
// the one to three plots stacked right of a page's side column with the
// column's viewport and scroll bar. Lengths are twips. The window
// (plotResize) reads the sizes from its controls, runs these rules and
// writes only what changed.

#include <array>

namespace olvo::wizard {

// The pages of the window.
enum WizardPage : int { kPageWelcome = 0, kPageMeasure = 1, kPageAeq = 2, kPageListen = 3 };

constexpr double kToolBarMinWidth = 18390;
constexpr double kMinPlotAreaWidth = 14040;
constexpr double kMinPlotAreaHeight = 9390;
constexpr double kPlotGap = 60;

// Left edges of the tool bar's right-hand group, placed from its right edge.
struct ToolBarWidths {
    double processing = 480;
    double plotView = 495;  // each of the three
    double upload = 495;
    double session = 4245;
};
struct ToolBarLefts {
    double processing = 0;
    std::array<double, 3> plotView{};
    double upload = 0;
    double session = 0;
};
// frameSide: the width of one side of the window's frame.
ToolBarLefts PlaceToolBar(double toolBarWidth, double frameSide, const ToolBarWidths& widths);

// The welcome page: its frame's height (window height minus the first
// plot's top, at least 9390) and the note's top above the frame's bottom.
double WelcomeFrameHeight(double windowHeight, double firstPlotTop);
double WelcomeNoteTop(double frameHeight, double noteHeight, int aeqMode);

// The stack of plots of a plot page.
struct PlotStack {
    int shown = 1;                // 1, 2 or 3 plots
    double width = 0;
    double height = 0;            // of each plot
    std::array<double, 3> tops{}; // instances 1 and 2 below the first
    double stackHeight = 0;       // from the first plot's top to the last shown one's bottom
};
// W and H: the window's size beyond the first plot's left and top, each
// raised to its minimum. plotViewIndex 0..2 (another value: one plot).
PlotStack StackPlots(double windowWidth, double windowHeight, double firstLeft, double firstTop, int plotViewIndex);

// The side column beside a stack: viewport top and height, scroll bar height.
struct ColumnFrame {
    double viewportTop = 30;
    double viewportHeight = 0;
    double scrollHeight = 0;
};
ColumnFrame FrameColumn(double pageFrameHeight);

} // namespace olvo::wizard
