// WizardPlotView's tool bar: the plot kind, lin/log, zoom and shift modes,
// the view history, the auto-fit, the X zoom steps and the typed limits.
#include "wizard/plots/WizardPlotView.h"
#include "wizard/plots/WizardPlotViewParts.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotPainter.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace olvo {

using namespace olvo::plot;

// ---- plot kind, tool bar, history -------------------------------------------

void WizardPlotView::ClickPlotType()
{
    data_.activePlotIndex = plotIdx_;
    host_.PopupPlotKindMenu(style_.menuOwner, plotIdx_,
                            labelPlotType_->mapToGlobal(QPoint(0, labelPlotType_->height())));
}

// Picks the pressed picture of the two scale buttons. Mode 0 of the shown kind lights LinLog0
// (element 1) and clears LinLog1; any other mode does the reverse, matching the index that
// ClickLinLog stores.
void WizardPlotView::SetLinLogPictures()
{
    const bool log = XScaleMode(plotType_) == 0;
    tools_[static_cast<size_t>(Tool::LinLog0)]->SetElement(log ? 1 : 0);
    tools_[static_cast<size_t>(Tool::LinLog1)]->SetElement(log ? 0 : 1);
}

// Run after the plot kind changes: pictures, enabled tools and typed limits first, then the trace
// list for the new kind, then the plot itself.
void WizardPlotView::RefreshPlotKindView()
{
    SetLinLogPictures();
    LayoutToolBar();
    FillTraceSelector();
    RedrawPlot();
}

void WizardPlotView::SetModePictures()
{
    // The shift button has two picture pairs: elements 0 and 1 for the frequency kinds, 2 and 3
    // for the time kind; the second of each pair is the active drag mode.
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
    tools_[static_cast<size_t>(Tool::Zoom)]->SetElement(zoomDragMode_ ? 1 : 0);
}

// Enables the navigation tools only for kinds that NavSlot gives a history slot. For the others,
// each tool goes disabled with a greyed element (2, or 4 for shift, 3 and 4 for the frames), and
// the limit boxes are hidden.
void WizardPlotView::LayoutToolBar()
{
    const int k = plotType_;
    const bool navigated = NavSlot(k) >= 0;
    const bool time = k == kKindTime;
    // A null key leaves the tool's tooltip as it was.
    auto set = [this](Tool t, bool enabled, int element, const char* key) {
        PlotToolImage* img = tools_[static_cast<size_t>(t)];
        img->setEnabled(enabled);
        img->SetElement(element);
        if (key != nullptr)
            img->setToolTip(GetLanguageText(QString::fromLatin1(key)));
    };
    // The scale buttons switch the frequency axis of the frequency kinds and
    // the amplitude axis of the time kind; their tips say which.
    const bool yTips = time || !style_.frequencyScaleTips;
    tools_[static_cast<size_t>(Tool::LinLog0)]->setToolTip(yTips ? QStringLiteral("Y Log") : QStringLiteral("X Log"));
    tools_[static_cast<size_t>(Tool::LinLog1)]->setToolTip(yTips ? QStringLiteral("Y Lin") : QStringLiteral("X Lin"));
    if (navigated) {
        set(Tool::ToOriginal, true, 0, time ? "StrXToOriginalLC" : "StrYToOriginalLC");
        set(Tool::Zoom, true, zoomDragMode_ ? 1 : 0, time ? "StrXZoomLC" : "StrYZoomLC");
        set(Tool::Shift, true, (time ? 2 : 0) + (shiftDragMode_ ? 1 : 0), time ? "StrXShiftLC" : "StrYShiftLC");
        set(Tool::ZoomX0, true, 0, time ? "StrXZoomOutLC" : "StrYZoomOutLC");
        set(Tool::ZoomX1, true, 0, time ? "StrXZoomInLC" : "StrYZoomInLC");
        set(Tool::Adapt, true, 0, time ? "StrXZoomAllLC" : "StrYZoomAllLC");
        set(Tool::Undo, true, 0, "StrUndoLC");
        set(Tool::Redo, true, 0, "StrRedoLC");
        text1_[0]->setVisible(true);
        text1_[1]->setVisible(true);
        text1_[0]->setToolTip(GetLanguageText(time ? QStringLiteral("StrXMinLC") : QStringLiteral("StrYMinLC")));
        text1_[1]->setToolTip(GetLanguageText(time ? QStringLiteral("StrXMaxLC") : QStringLiteral("StrYMaxLC")));
        set(Tool::Frame0, true, 0, nullptr);
        set(Tool::Frame1, true, 0, nullptr);
    } else {
        set(Tool::ToOriginal, false, 2, nullptr);
        set(Tool::Zoom, false, 2, nullptr);
        set(Tool::Shift, false, 4, nullptr);
        set(Tool::ZoomX0, false, 2, nullptr);
        set(Tool::ZoomX1, false, 2, nullptr);
        set(Tool::Adapt, false, 2, nullptr);
        set(Tool::Undo, false, 2, nullptr);
        set(Tool::Redo, false, 2, nullptr);
        text1_[0]->setVisible(false);
        text1_[1]->setVisible(false);
        set(Tool::Frame0, false, 3, nullptr);
        set(Tool::Frame1, false, 4, nullptr);
    }
    // Refills the boxes even when hidden, so they hold the new kind's limits when shown again.
    ShowAxisLimits();
}

void WizardPlotView::ShowAxisLimits()
{
    // With no range record the boxes are offered 0 to 0; if AxisLimitTexts gives nothing, the
    // boxes keep their old text.
    const PlotRangeRecord* rec = Record(plotType_);
    double low = 0.0, high = 0.0;
    if (rec != nullptr) {
        // The time kind navigates its X axis, every other kind its Y axis; CurrentView,
        // RestoreView and the zoom steps keep the same split.
        low = plotType_ == kKindTime ? rec->XMin : rec->YMin;
        high = plotType_ == kKindTime ? rec->XMax : rec->YMax;
    }
    const auto texts = AxisLimitTexts(plotType_, low, high, AxisReference(plotType_), DecimalSeparator());
    if (!texts)
        return;
    text1_[0]->setText(texts->first);
    text1_[1]->setText(texts->second);
}

ViewRange WizardPlotView::CurrentView(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    // Without a record a default ViewRange is returned, which then goes into the history
    // unchanged.
    if (rec == nullptr)
        return {};
    return kind == kKindTime ? ViewRange::X(rec->XMin, rec->XMax) : ViewRange::Y(rec->YMin, rec->YMax);
}

void WizardPlotView::RestoreView(int kind, const ViewRange& view)
{
    // Writes back only the axis the kind navigates; the other half of the ViewRange is ignored.
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    if (kind == kKindTime) {
        rec->XMin = view.xLow;
        rec->XMax = view.xHigh;
    } else {
        rec->YMin = view.yLow;
        rec->YMax = view.yHigh;
    }
}

void WizardPlotView::PushView(int kind)
{
    // Kinds without a slot keep no history, so a change to them is not recorded.
    const int slot = NavSlot(kind);
    if (slot < 0)
        return;
    histories_[static_cast<size_t>(slot)].Push(CurrentView(kind));
    ShowAxisLimits();
}

void WizardPlotView::RestartView(int kind)
{
    const int slot = NavSlot(kind);
    if (slot >= 0)
        histories_[static_cast<size_t>(slot)].Restart(CurrentView(kind));
}

void WizardPlotView::ReInitUndo()
{
    // The four navigated kinds, each getting a one-entry history holding its present view.
    for (int kind : {kKindTime, kKindMagnitude, kKindUnwrappedPhase, kKindGroupDelay})
        RestartView(kind);
    ShowAxisLimits();
}

void WizardPlotView::UndoRedoDown(int index)
{
    if (index != 0 && index != 1)
        return;
    // The pressed picture is shown even when the history has nothing to give; UndoRedoUp clears it
    // on release.
    tools_[static_cast<size_t>(index == 0 ? Tool::Undo : Tool::Redo)]->SetElement(1);
    const int slot = NavSlot(plotType_);
    if (slot < 0)
        return;
    ViewHistory& h = histories_[static_cast<size_t>(slot)];
    const std::optional<ViewRange> view = index == 0 ? h.Undo() : h.Redo();
    if (!view)
        return;
    RestoreView(plotType_, *view);
    RedrawPlot();
    ShowAxisLimits();
}

void WizardPlotView::UndoRedoUp()
{
    tools_[static_cast<size_t>(Tool::Undo)]->SetElement(0);
    tools_[static_cast<size_t>(Tool::Redo)]->SetElement(0);
}

void WizardPlotView::ClickLinLog(int index)
{
    if (index != 0 && index != 1)
        return;
    // Index 0 selects mode 0, which SetLinLogPictures shows as the log button pressed.
    xScaleMode_[static_cast<size_t>(plotType_)] = index;
    SetLinLogPictures();
    RedrawPlot();
    AfterScaleModeChanged();
}

void WizardPlotView::ClickZoom()
{
    // Zoom and shift drag modes exclude each other; switching one on turns the other off,
    // switching it off leaves both off.
    zoomDragMode_ = !zoomDragMode_;
    if (zoomDragMode_)
        shiftDragMode_ = false;
    SetModePictures();
}

void WizardPlotView::ClickShift()
{
    shiftDragMode_ = !shiftDragMode_;
    if (shiftDragMode_)
        zoomDragMode_ = false;
    SetModePictures();
}

bool WizardPlotView::RangeUsable(int kind) const
{
    const PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return false;
    // LinearAxis::Usable judges the navigated pair only, the X limits for time and the Y limits
    // otherwise.
    return kind == kKindTime ? LinearAxis::Usable(rec->XMin, rec->XMax) : LinearAxis::Usable(rec->YMin, rec->YMax);
}

// A fit or a default view in place: the kind's pan goes, its history
// restarts with the new view.
void WizardPlotView::FinishFit(int kind)
{
    // The pan offset is cleared before the history restarts, so the first entry holds the unpanned
    // view.
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    RestartView(kind);
    RedrawPlot();
    ShowAxisLimits();
}

void WizardPlotView::FitMagnitudeToLevels(PlotRangeRecord& range, const TraceLevelTables& levels)
{
    // Widens the traces' level span by one unit on each side, then rounds both ends with
    // RoundHalfEven at 0 digits; levels -20 and 5 give limits -21 and 6.
    const TraceLevelRange l = GetTraceMinMax(levels);
    range.YMin = RoundHalfEven(l.MinLevel - 1.0, 0);
    range.YMax = RoundHalfEven(l.MaxLevel + 1.0, 0);
}

void WizardPlotView::AdaptDown()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(1);
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    // A copy of the whole record, so a failed fit can be undone completely.
    const PlotRangeRecord before = *rec;
    bool fitted = false;
    if (kind == kKindTime) {
        // The time kind is not fitted to curves; its default span is always taken as a success.
        std::tie(rec->XMin, rec->XMax) = DefaultTimeRange();
        fitted = true;
    } else {
        fitted = FitRange(kind, *rec);
    }
    // A fit without a usable span (no curves yet) changes nothing.
    if (!fitted || !RangeUsable(kind)) {
        *rec = before;
        return;
    }
    FinishFit(kind);
}

void WizardPlotView::AdaptUp()
{
    tools_[static_cast<size_t>(Tool::Adapt)]->SetElement(0);
}

void WizardPlotView::ClickToOriginal()
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec != nullptr) {
        const PlotRangeRecord before = *rec;
        // Magnitude returns to a fixed -15 to 15; the other frequency kinds to their record's
        // stored defaults; time to DefaultTimeRange.
        switch (kind) {
        case kKindTime: std::tie(rec->XMin, rec->XMax) = DefaultTimeRange(); break;
        case kKindMagnitude:
            rec->YMin = -15.0;
            rec->YMax = 15.0;
            break;
        default:
            rec->YMin = rec->YMinDefault;
            rec->YMax = rec->YMaxDefault;
            break;
        }
        if (RangeUsable(kind))
            FinishFit(kind);
        else
            *rec = before;
    }
    // Repaints the shift picture whether or not a view was restored.
    const int shiftBase = plotType_ == kKindTime ? 2 : 0;
    tools_[static_cast<size_t>(Tool::Shift)]->SetElement(shiftBase + (shiftDragMode_ ? 1 : 0));
}

void WizardPlotView::ZoomXDown(int index)
{
    if (index != 0 && index != 1)
        return;
    tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(1);
    PlotRangeRecord* rec = Record(plotType_);
    if (rec == nullptr)
        return;
    const bool time = plotType_ == kKindTime;
    // Index 0 (the zoom-out tool) scales the span by 2.0, index 1 by 0.5; style_.timeMaxSpan is
    // passed as the bound. No result means the record is left untouched.
    const auto scaled = ScaleViewRange(plotType_, time ? rec->XMin : rec->YMin, time ? rec->XMax : rec->YMax,
                                       index == 0 ? 2.0 : 0.5, style_.timeMaxSpan);
    if (!scaled)
        return;
    (time ? rec->XMin : rec->YMin) = scaled->first;
    (time ? rec->XMax : rec->YMax) = scaled->second;
    // A zoom step is pushed onto the history, unlike a fit, which restarts it.
    PushView(plotType_);
    RedrawPlot();
}

void WizardPlotView::ZoomXUp(int index)
{
    if (index == 0 || index == 1)
        tools_[static_cast<size_t>(index == 0 ? Tool::ZoomX0 : Tool::ZoomX1)]->SetElement(0);
}

void WizardPlotView::ShowWrongValueBox()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QStringLiteral("StrPLOT")),
                MessageIcon::Exclamation);
}

void WizardPlotView::WarnWrongValue()
{
    ShowWrongValueBox();
    ShowAxisLimits();
}

int WizardPlotView::LimitKeyPress(int box, int key)
{
    // While the controls are being filled in code, every key passes unchanged.
    if (data_.updatingControls)
        return key;
    if ((key >= '0' && key <= '9') || key == kKeyBackspace || key == '-')
        return key;
    // Both separators are replaced by the locale's one, so "1.5" typed under a comma locale is
    // shown as "1,5".
    if (key == ',' || key == '.')
        return DecimalSeparator().unicode();
    if (key == kKeyEnter) {
        ApplyTypedLimit(box);
        return 0;
    }
    // Any other key warns, restores both boxes from the record and is swallowed.
    WarnWrongValue();
    return 0;
}

void WizardPlotView::ApplyTypedLimit(int box)
{
    const int kind = plotType_;
    // The wrapped-phase kind takes no typed limits; the boxes are just refilled.
    if (kind == kKindPhase) {
        ShowAxisLimits();
        return;
    }
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || (box != 0 && box != 1))
        return;
    // Both boxes are parsed even though only one limit is stored, since plot::ApplyTypedLimit
    // checks the pair; either one unreadable gives the warning.
    const std::optional<double> lower = ReadNumber(text1_[0]->text());
    const std::optional<double> upper = ReadNumber(text1_[1]->text());
    if (!lower || !upper) {
        WarnWrongValue();
        return;
    }
    const std::optional<TypedLimit> limit = plot::ApplyTypedLimit(kind, box, *lower, *upper);
    if (!limit) {
        WarnWrongValue();
        return;
    }
    const bool time = kind == kKindTime;
    // Points at the field the box edits: box 0 the low limit, box 1 the high one, on the X axis
    // for time and the Y axis otherwise.
    double& target = box == 0 ? (time ? rec->XMin : rec->YMin) : (time ? rec->XMax : rec->YMax);
    const double before = target;
    target = limit->stored;
    // A limit that would leave the view without width (two time limits in
    // the same 10 ms step) is refused like a wrong value.
    if (!RangeUsable(kind)) {
        target = before;
        WarnWrongValue();
        return;
    }
    // PushView refills both boxes from the stored limits: a typed time
    // shows the 10 ms step it became, not the text typed.
    axisReference_[static_cast<size_t>(NavSlot(kind))] = 0.0;
    PushView(kind);
    RedrawPlot();
}

void WizardPlotView::LimitLostFocus(int /*box*/)
{
    // Leaving a box without Enter drops whatever was typed and shows the stored limits again.
    ShowAxisLimits();
}

} // namespace olvo
