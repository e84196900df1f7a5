/*
 * Computes a side column's layout from its panel states and the measured sizes. LayoutAccordion
 * stacks the panels from the top, chooses the scroll mode from the overflow, clamps the scroll
 * value and places the outline, viewport and scroll bar. MobileTopFor and ScrollValueToShow
 * convert between a scroll value and the stack's offset in 135-twip steps. The column's scroll
 * mode, value, range and selected tab are written back, so the next run starts from them.
 */
#include "wizard/frame/PanelAccordion.h"

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

double MobileTopFor(int scrollValue, double overflow)
{
    // The offset is the smaller of value × 135 and the overflow, negated. For example, value 5
    // with overflow 600 gives min(675, 600) = 600, so the top is -600 and the last step stops at
    // the stack's end. A negative overflow gives 0.
    return -std::min(kScrollStepTwips * scrollValue, std::max(0.0, overflow));
}

int ScrollValueToShow(double panelTop, int scrollMax)
{
    // A negative top counts as 0. A top of 500 floors to 3 steps (405 twips), and the result never
    // exceeds scrollMax.
    const int steps = static_cast<int>(std::floor(std::max(0.0, panelTop) / kScrollStepTwips));
    return std::min(steps, scrollMax);
}

AccordionResult LayoutAccordion(AccordionColumn& column, const AccordionSizes& sizes)
{
    AccordionResult r;
    double next = 0;
    for (const ParamFrameState& panel : column.panels) {
        PanelPlacement p;
        p.width = sizes.mobileWidth;
        p.titleWidth = p.width - 60;
        p.imageLeft = p.titleWidth - sizes.imageWidth + 15;
        // Only status 1 takes the open height; any other status takes the closed one. Visibility
        // is not read, so a hidden panel still takes its height and gap.
        p.height = panel.height[panel.status == 1 ? 1 : 0];
        p.top = next;
        next = p.top + p.height + 30;
        r.panels.push_back(p);
    }
    // An empty column still gets height 30.
    r.mobileHeight = r.panels.empty() ? 30 : r.panels.back().top + r.panels.back().height + 30;

    const double overflow = r.mobileHeight - sizes.fixHeight;
    if (overflow > 0) {
        if (!column.scrollMode) {
            column.scrollMode = true;
            r.modeChanged = true;
        }
        // Rounds up so the range covers the overflow: 600 gives 5 steps (675), and MobileTopFor
        // cuts the last step short.
        column.scrollMax = static_cast<int>(std::ceil(overflow / kScrollStepTwips));
        // The clamp keeps the value inside a range that may have shrunk since the last run.
        column.scrollValue = std::clamp(column.scrollValue, 0, column.scrollMax);
        r.outlineWidth = sizes.scrollWidth + sizes.fixWidth + 100;
        r.stripVisible = true;
        r.outlineLeft = sizes.stripWidth + 30;
        r.fixLeft = sizes.stripWidth + 60;
        r.pageWidth = r.outlineWidth + 240;
    } else {
        if (column.scrollMode) {
            column.scrollMode = false;
            r.modeChanged = true;
        }
        column.scrollValue = 0;
        column.scrollMax = 0;
        r.outlineWidth = sizes.fixWidth + 60;
        r.outlineLeft = 90;
        r.fixLeft = 120;
        r.pageWidth = r.outlineWidth + 90;
    }
    // Outside scroll mode the value is 0, so the stack sits at top 0.
    r.mobileTop = MobileTopFor(column.scrollValue, overflow);
    r.scrollLeft = r.fixLeft + sizes.fixWidth + 30;
    r.outlineHeight = sizes.pageHeight;

    if (column.scrollMode) {
        for (size_t i = 0; i < column.panels.size(); ++i) {
            // The first open panel whose top is not above the viewport's top is selected. When
            // none qualifies, selectTab stays empty and column.selectedTab keeps its old value.
            if (column.panels[i].status == 1 && r.panels[i].top >= -r.mobileTop) {
                r.selectTab = static_cast<int>(i);
                column.selectedTab = static_cast<int>(i);
                break;
            }
        }
    }
    return r;
}

} // namespace olvo::wizard
