#pragma once
// The side columns of the measure, AEQ and listen pages: collapsible
// parameter panels stacked in a moving frame inside a fixed viewport. A
// closed panel shows its title bar, an open one its content. When the stack
// is taller than the viewport the column is in scroll mode: a scroll bar and
// a strip of tab pictures appear, and the page frame widens for them.
//
// The layout is a pure function of the column's state and the sizes it
// reads; the window applies the result to its controls, writing only what
// changed, and lays the window out again when the scroll mode changed.
// Lengths are twips.
//
// The scroll bar's range and the frame's offset use one step (135 twips):
// the range covers the overflow exactly, the last step never moves the
// stack's end above the viewport's.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace olvo::wizard {

constexpr double kScrollStepTwips = 135;
constexpr int kNoTabSelected = 255;

// ParamFrameState: one panel.
struct ParamFrameState {
    float width = 0;                // as registered; the layout takes the moving frame's width
    float height[2] = {240, 240};   // closed, open
    float left = 0;
    int16_t status = 0;             // 0 closed, 1 open
    bool visible = true;            // a hidden panel keeps its place in the stack
    QString title;
};

// One column: its panels and what the layout keeps between runs.
struct AccordionColumn {
    std::vector<ParamFrameState> panels;
    bool scrollMode = false;
    int scrollValue = 0;  // the scroll bar's value
    int scrollMax = 0;
    int selectedTab = kNoTabSelected;
};

// Sizes the layout reads from the controls.
struct AccordionSizes {
    double mobileWidth = 0;    // the moving frame
    double fixWidth = 0;       // the viewport
    double fixHeight = 0;
    double scrollWidth = 165;  // the column's scroll bar
    double stripWidth = 195;   // the frame of the tab strip
    double imageWidth = 180;   // a panel's open/close picture
    double pageHeight = 0;     // the page frame
};

struct PanelPlacement {
    double top = 0;
    double height = 0;
    double width = 0;
    double titleWidth = 0;
    double imageLeft = 0;
};

struct AccordionResult {
    std::vector<PanelPlacement> panels;
    double mobileHeight = 0;
    double mobileTop = 0;
    bool modeChanged = false;  // the window geometry is due
    bool stripVisible = false;
    double outlineLeft = 0;
    double outlineWidth = 0;
    double outlineHeight = 0;
    double fixLeft = 0;
    double scrollLeft = 0;
    double pageWidth = 0;
    std::optional<int> selectTab;  // the tab picture to show selected
};

// LayoutParamFrames: stacks the panels, decides the scroll mode and clamps
// the scroll value to the new range (both kept in `column`).
AccordionResult LayoutAccordion(AccordionColumn& column, const AccordionSizes& sizes);

// Where the stack's top goes for a scroll value.
double MobileTopFor(int scrollValue, double overflow);

// BringParamPanelIntoView's scroll value: the panel's top at the viewport's
// top, or as near as the range allows.
int ScrollValueToShow(double panelTop, int scrollMax);

} // namespace olvo::wizard
