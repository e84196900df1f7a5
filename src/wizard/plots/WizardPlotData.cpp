#include "wizard/plots/WizardPlotData.h"

#include "common/NumericText.h"
#include "plotcore/PlotScale.h"
#include "plotcore/ViewRules.h"

namespace olvo {

PlotRangeRecord* PlotRangeTables::Record(int kind, int index)
{
    return const_cast<PlotRangeRecord*>(static_cast<const PlotRangeTables*>(this)->Record(kind, index));
}

const PlotRangeRecord* PlotRangeTables::Record(int kind, int index) const
{
    if (index < 0 || index > 2)
        return nullptr;
    const auto i = static_cast<size_t>(index);
    switch (kind) {
    case 0: return &time[i];
    case 1: return &magnitude[i];
    case 3: return &unwrappedPhase[i];
    case 4: return &groupDelay[i];
    default: return nullptr;
    }
}

plot::ViewRange RecordView(const PlotRangeRecord& r, int kind)
{
    return kind == 0 ? plot::ViewRange::X(r.XMin, r.XMax) : plot::ViewRange::Y(r.YMin, r.YMax);
}

void SetRecordView(PlotRangeRecord& r, int kind, const plot::ViewRange& view)
{
    if (kind == 0) {
        r.XMin = view.xLow;
        r.XMax = view.xHigh;
    } else {
        r.YMin = view.yLow;
        r.YMax = view.yHigh;
    }
}

bool RecordUsable(const PlotRangeRecord* r, int kind)
{
    if (r == nullptr)
        return false;
    return kind == 0 ? plot::LinearAxis::Usable(r->XMin, r->XMax) : plot::LinearAxis::Usable(r->YMin, r->YMax);
}

bool ScaleRecord(PlotRangeRecord& r, int kind, double factor)
{
    const bool time = kind == 0;
    const auto scaled = plot::ScaleViewRange(kind, time ? r.XMin : r.YMin, time ? r.XMax : r.YMax, factor);
    if (!scaled)
        return false;
    (time ? r.XMin : r.YMin) = scaled->first;
    (time ? r.XMax : r.YMax) = scaled->second;
    return true;
}

std::optional<double> ApplyTypedLimitToRecord(PlotRangeRecord& r, int kind, int box, const QString& lowerText,
                                              const QString& upperText)
{
    const std::optional<double> lower = ReadNumber(lowerText);
    const std::optional<double> upper = ReadNumber(upperText);
    const std::optional<plot::TypedLimit> limit =
        lower && upper && (box == 0 || box == 1) ? plot::ApplyTypedLimit(kind, box, *lower, *upper) : std::nullopt;
    if (!limit)
        return std::nullopt;
    const bool time = kind == 0;
    double& target = box == 0 ? (time ? r.XMin : r.YMin) : (time ? r.XMax : r.YMax);
    const double before = target;
    target = limit->stored;
    // Two time limits in one 10 ms step, or both limits on one bound.
    if (!RecordUsable(&r, kind)) {
        target = before;
        return std::nullopt;
    }
    return limit->boxValue;
}

} // namespace olvo
