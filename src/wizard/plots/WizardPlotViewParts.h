#pragma once
// What the files of WizardPlotView share inside it: the tool bar's
// pictures that remember the one they show, and the copy of a kind's range
// into a grid or read-out request.

#include "controls/SkinCommon.h"
#include "wizard/plots/PlotToolPictures.h"
#include "wizard/plots/WizardPlotData.h"

namespace olvo {

// A tool bar picture that remembers which picture of the store it shows.
class PlotToolImage : public SkinLabel {
public:
    PlotToolImage(PlotTool tool, QWidget* parent) : SkinLabel(parent), tool_(tool) {}
    void SetElement(int element)
    {
        if (element == element_)
            return;
        element_ = element;
        SetPicture(PlotToolPicture(tool_, element, size()));
    }
    int Element() const { return element_; }

private:
    PlotTool tool_;
    int element_ = -1;
};

// The kind's range into a grid or read-out request.
template <typename Request>
void CopyRange(const PlotRangeRecord* rec, Request& r)
{
    if (rec == nullptr)
        return;
    r.xMin = rec->XMin;
    r.xMax = rec->XMax;
    r.yMin = rec->YMin;
    r.yMax = rec->YMax;
}

} // namespace olvo
