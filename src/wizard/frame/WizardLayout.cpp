// The wizard window's layout: the window geometry (plotResize), the side
// columns' accordions and the mouse wheel. Every write goes to a control
// only when its value changes, so an unchanged layout redraws nothing.
#include "wizard/frame/FrmWizQuelta.h"

#include "controls/Buttons.h"
#include "controls/Cursors.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardImages.h"

#include <QApplication>
#include <QCursor>
#include <QWheelEvent>

#include <optional>

namespace olvo::wizard {

namespace {

// Converts an int index to size_t for std::array subscripts. A negative int would wrap to a huge
// value.
size_t At(int i) { return static_cast<size_t>(i); }

// Reads come from integer pixel geometry, so a position written in twips reads back as its rounded
// pixel value converted again. Every later step that reads a placed control sees that rounding.
double Left(const QWidget* w) { return PixelsToTwips(w->x()); }
double Top(const QWidget* w) { return PixelsToTwips(w->y()); }
double Width(const QWidget* w) { return PixelsToTwips(w->width()); }
double Height(const QWidget* w) { return PixelsToTwips(w->height()); }

// Guarded writes: one property of a control, written only when it changes.
void SetLeft(QWidget* w, double v) { SetTwips(w, v, Top(w), Width(w), Height(w)); }
void SetTop(QWidget* w, double v) { SetTwips(w, Left(w), v, Width(w), Height(w)); }
void SetWidth(QWidget* w, double v) { SetTwips(w, Left(w), Top(w), v, Height(w)); }
void SetHeight(QWidget* w, double v) { SetTwips(w, Left(w), Top(w), Width(w), v); }
// isHidden() == shown means the widget's own flag differs from the wanted state, so setVisible
// runs only on a real change. isHidden ignores hidden ancestors.
void SetVisible(QWidget* w, bool shown)
{
    if (w->isHidden() == shown) {
        w->setVisible(shown);
    }
}

} // namespace

// frameGeometry includes the window decorations, so both window sizes are larger than the client
// width() and height().
double FrmWizQuelta::WindowWidthTwips() const { return PixelsToTwips(frameGeometry().width()); }

double FrmWizQuelta::WindowHeightTwips() const { return PixelsToTwips(frameGeometry().height()); }

void FrmWizQuelta::FormResize()
{
    // A minimised window is skipped, so nothing is laid out for its collapsed size.
    if (isMinimized()) {
        return;
    }
    // The tool bar is never narrower than kToolBarMinWidth, even in a narrower window.
    SetWidth(form_.FrameToolBar, std::max(WindowWidthTwips(), kToolBarMinWidth));
    // The first AEQ plot's top is the reference that every page frame and the first measure plot
    // align to.
    const double top = Top(form_.UCPlot1[0]->Widget());
    for (QWidget* page : form_.FramePages) {
        SetTop(page, top);
    }
    SetTop(form_.UCPlotMis[0]->Widget(), top);
    plotResize();
}

void FrmWizQuelta::ShowPlot(WizardPlotFace* plot, bool shown) { SetVisible(plot->Widget(), shown); }

void FrmWizQuelta::HideFamily(const std::array<WizardPlotFace*, 3>& family)
{
    for (WizardPlotFace* plot : family) {
        ShowPlot(plot, false);
    }
}

// Measure and AEQ map directly. Every other page, welcome included, gets the verify or the listen
// family depending on VerifyCurvesShown.
std::array<WizardPlotFace*, 3>& FrmWizQuelta::FamilyOfPage(int page)
{
    switch (page) {
    case kPageMeasure: return form_.UCPlotMis;
    case kPageAeq: return form_.UCPlot1;
    default: return VerifyCurvesShown ? form_.UCPlotVerify1 : form_.UCPlotListen1;
    }
}

void FrmWizQuelta::plotResize()
{
    // The tool bar's right-hand group, from its right edge.
    const double frameSide = (WindowWidthTwips() - PixelsToTwips(width())) / 2;
    ToolBarWidths widths;
    widths.processing = Width(form_.ImageProcessing);
    widths.plotView = Width(form_.ImagePlotView[2]);
    widths.upload = Width(form_.ImageBtn[2]);
    widths.session = Width(form_.FrameSession);
    // PlaceToolBar works from the tool bar's width, the border and the group's measured widths.
    // The results are then written with guarded writes, so an unchanged window moves nothing.
    const ToolBarLefts lefts = PlaceToolBar(Width(form_.FrameToolBar), frameSide, widths);
    SetLeft(form_.ImageProcessing, lefts.processing);
    for (int k = 2; k >= 0; --k) {
        SetLeft(form_.ImagePlotView[At(k)], lefts.plotView[At(k)]);
    }
    SetLeft(form_.ImageBtn[2], lefts.upload);
    SetLeft(form_.FrameSession, lefts.session);

    switch (currentPage_) {
    case kPageWelcome: {
        double height = WelcomeFrameHeight(WindowHeightTwips(), Top(form_.UCPlot1[0]->Widget()));
        // The welcome page shows no plots, so all four families are hidden before its frame and
        // title are sized to the tool bar's width.
        for (auto* family : {&form_.UCPlotMis, &form_.UCPlot1, &form_.UCPlotListen1, &form_.UCPlotVerify1}) {
            HideFamily(*family);
        }
        QWidget* page = form_.FramePages[0];
        SetHeight(page, height);
        SetWidth(page, Width(form_.FrameToolBar));
        SetWidth(form_.LabelTitle, Width(page));
        SkinLabel* note = form_.Label2[3];
        // The note's top depends on the page and note heights and on the engine's AEQ mode.
        SetTop(note, WelcomeNoteTop(Height(page), Height(note), engine_.AeqMode()));
        break;
    }
    case kPageMeasure:
    case kPageAeq:
        PlacePlotPage(currentPage_);
        break;
    case kPageListen: {
        QWidget* page = form_.FramePages[3];
        // The listen and verify first plots take the same left, so a later switch of
        // VerifyCurvesShown finds both columns already aligned.
        SetLeft(form_.UCPlotListen1[0]->Widget(), Left(page) + Width(page) + kPlotGap);
        SetLeft(form_.UCPlotVerify1[0]->Widget(), Left(form_.UCPlotListen1[0]->Widget()));
        PlacePlotPage(kPageListen);
        break;
    }
    default:
        break;
    }
}

void FrmWizQuelta::PlacePlotPage(int page)
{
    QWidget* frame = form_.FramePages[At(page)];
    std::array<WizardPlotFace*, 3>& family = FamilyOfPage(page);
    QWidget* first = family[0]->Widget();
    // The first plot sits kPlotGap to the right of its page frame.
    SetLeft(first, Left(frame) + Width(frame) + kPlotGap);
    for (auto* other : {&form_.UCPlotMis, &form_.UCPlot1, &form_.UCPlotListen1, &form_.UCPlotVerify1}) {
        if (other != &family) {
            HideFamily(*other);
        }
    }
    // StackPlots chooses how many plots show and their common size, from the window size, the
    // first plot's corner and plotViewIndex_.
    const PlotStack stack =
        StackPlots(WindowWidthTwips(), WindowHeightTwips(), Left(first), Top(first), plotViewIndex_);
    for (int i = 0; i < 3; ++i) {
        // Shows the first stack.shown plots and hides the rest; each call is a guarded write.
        ShowPlot(family[At(i)], i < stack.shown);
    }
    SetHeight(first, stack.height);
    SetWidth(first, stack.width);
    for (int i = 1; i < stack.shown; ++i) {
        QWidget* plot = family[At(i)]->Widget();
        QWidget* above = family[At(i - 1)]->Widget();
        SetHeight(plot, Height(first));
        SetWidth(plot, Width(first));
        // Each plot goes one height plus kPlotGap below the one above it. This reads the placed,
        // rounded top of the previous plot, so rounding accumulates down the stack.
        SetTop(plot, Top(above) + Height(plot) + kPlotGap);
        SetLeft(plot, Left(first));
    }
    // From the placed controls: their rounding carries into the column.
    QWidget* last = family[At(stack.shown - 1)]->Widget();
    // Example: first top 600 and two plots 2000 high give 600 + 2000 + kPlotGap + 2000 - 600 =
    // 4000 + kPlotGap.
    const double stackHeight = Top(last) + Height(last) - Top(first);
    // Every hidden family copies the shown family's tops, so switching pages finds its plots
    // already at the same rows.
    for (int i = 0; i < 3; ++i) {
        for (auto* other : {&form_.UCPlotMis, &form_.UCPlot1, &form_.UCPlotListen1, &form_.UCPlotVerify1}) {
            if (other != &family) {
                SetTop((*other)[At(i)]->Widget(), Top(family[At(i)]->Widget()));
            }
        }
    }
    SetHeight(frame, stackHeight);
    const ColumnFrame column = FrameColumn(Height(frame));
    // The parameter column's index is the page number minus one, the same mapping MouseWheel and
    // UpdateWheelTargets use.
    ParamColumn& c = form_.columns[At(page - 1)];
    SetTop(c.fix, column.viewportTop);
    SetHeight(c.fix, column.viewportHeight);
    SetHeight(c.scroll, column.scrollHeight);
    SetHeight(c.strip, column.viewportHeight);
    LayoutParamFrames(page - 1);
}

void FrmWizQuelta::SetParamFrame(int column, int index, int16_t status, bool visible, float width, float closedHeight,
                                 float openHeight, float left, const QString& title)
{
    ParamColumn& c = form_.columns[At(column)];
    ParamFrameState& s = c.state.panels.at(At(index));
    // Both heights are only stored here, for the accordion. Left, caption, picture and visibility
    // are applied at once.
    s.height[0] = closedHeight;
    s.height[1] = openHeight;
    s.width = width;
    s.status = status;
    s.visible = visible;
    s.left = left;
    s.title = title;
    QWidget* panel = c.panel[At(index)];
    SetLeft(panel, left);
    // Moves the shape back to the panel's origin while keeping its current size.
    SetTwips(c.shape[At(index)], 0, 0, Width(c.shape[At(index)]), Height(c.shape[At(index)]));
    if (c.title[At(index)]->Caption() != title) {
        c.title[At(index)]->SetCaption(title);
    }
    // Status 1 draws the open picture; any other status draws the closed one.
    c.openImage[At(index)]->SetPicture(PanelImage(status == 1, c.openImage[At(index)]->width()));
    SetVisible(panel, visible);
}

void FrmWizQuelta::LayoutParamFrames(int column)
{
    ParamColumn& c = form_.columns[At(column)];
    AccordionSizes sizes;
    sizes.mobileWidth = Width(c.mobile);
    sizes.fixWidth = Width(c.fix);
    sizes.fixHeight = Height(c.fix);
    sizes.scrollWidth = Width(c.scroll);
    sizes.stripWidth = Width(c.strip);
    sizes.imageWidth = Width(c.openImage.front());
    sizes.pageHeight = Height(form_.FramePages[At(c.page)]);
    // LayoutAccordion works on the column's state and the measured sizes; its result is applied by
    // ApplyAccordion.
    const AccordionResult r = LayoutAccordion(c.state, sizes);
    ApplyAccordion(column, r);
    // plotResize comes back into PlacePlotPage and this method, so the re-entry ends only when
    // LayoutAccordion reports no mode change.
    if (r.modeChanged) {
        plotResize();
    }
    if (r.selectTab) {
        LoadPictureVertical(column, *r.selectTab);
    }
}

void FrmWizQuelta::ApplyAccordion(int column, const AccordionResult& r)
{
    ParamColumn& c = form_.columns[At(column)];
    for (size_t i = 0; i < c.panel.size(); ++i) {
        const PanelPlacement& p = r.panels[i];
        QWidget* panel = c.panel[i];
        SetWidth(panel, p.width);
        // Titles are pinned at (15, 15) and the open pictures at top 30; only their widths and the
        // picture's left come from the layout.
        SetTwips(c.title[i], 15, 15, p.titleWidth, Height(c.title[i]));
        SetTwips(c.openImage[i], p.imageLeft, 30, Width(c.openImage[i]), Height(c.openImage[i]));
        SetHeight(panel, p.height);
        SetTwips(c.shape[i], 0, 0, p.width, p.height);
        SetTop(panel, p.top);
    }
    SetHeight(c.mobile, r.mobileHeight);
    SetTop(c.mobile, r.mobileTop);
    SetVisible(c.scroll, c.state.scrollMode);
    // The scroll bar's maximum and value are written only when they differ, matching the guarded
    // writes.
    if (c.scroll->ucmMax() != c.state.scrollMax) {
        c.scroll->SetUcmMax(c.state.scrollMax);
    }
    if (c.scroll->ucmValue() != c.state.scrollValue) {
        c.scroll->SetUcmValue(c.state.scrollValue);
    }
    SetVisible(c.strip, r.stripVisible);
    // Raised after the panels move, so the scroll bar and strip stay drawn above them.
    c.scroll->raise();
    c.strip->raise();
    SetTwips(c.outline, r.outlineLeft, 0, r.outlineWidth, r.outlineHeight);
    SetLeft(c.fix, r.fixLeft);
    SetLeft(c.scroll, r.scrollLeft);
    SetWidth(form_.FramePages[At(c.page)], r.pageWidth);
}

void FrmWizQuelta::LoadPictureVertical(int column, int index)
{
    ParamColumn& c = form_.columns[At(column)];
    // Exactly the tab whose position equals index is selected. An index outside the tabs leaves
    // none selected.
    c.state.selectedTab = index;
    for (size_t j = 0; j < c.tabs.size(); ++j) {
        c.tabs[j]->SelectPic(static_cast<int>(j) == index);
    }
}

void FrmWizQuelta::TogglePanel(int column, int index)
{
    ParamColumn& c = form_.columns[At(column)];
    ParamFrameState& s = c.state.panels.at(At(index));
    // Flips 0 and 1; any other value x becomes 1 - x.
    s.status = static_cast<int16_t>(1 - s.status);
    c.openImage[At(index)]->SetPicture(PanelImage(s.status == 1, c.openImage[At(index)]->width()));
    // The smoothing panel's toggle lays the AEQ page's target panel out
    // again, which stacks the column.
    if (column == kAeqColumn && index == 2) {
        // This path emits a signal instead of laying the column out here.
        emit SmoothPanelToggled();
    } else {
        LayoutParamFrames(column);
    }
}

void FrmWizQuelta::BringPanelIntoView(int column, int index)
{
    ParamColumn& c = form_.columns[At(column)];
    // Only a closed panel is toggled; an open one is left as it is.
    if (c.state.panels.at(At(index)).status == 0) {
        TogglePanel(column, index);
    }
    // Without scroll mode the whole column is visible, so nothing needs to move.
    if (!c.state.scrollMode) {
        return;
    }
    c.state.scrollValue = ScrollValueToShow(Top(c.panel[At(index)]), c.state.scrollMax);
    c.scroll->SetUcmValue(c.state.scrollValue);
    // The mobile frame's top follows the new value over the overflow, which is how much taller the
    // mobile frame is than the fixed viewport.
    SetTop(c.mobile, MobileTopFor(c.state.scrollValue, Height(c.mobile) - Height(c.fix)));
}

TwipsRect FrmWizQuelta::ScreenRect(const QWidget* w) const
{
    // Maps the widget's corner to screen pixels, converts it to twips, and takes the right and
    // bottom edges from the widget's own size.
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    const double left = PixelsToTwips(origin.x());
    const double top = PixelsToTwips(origin.y());
    return TwipsRect{left, top, left + Width(w), top + Height(w)};
}

void FrmWizQuelta::UpdateWheelTargets()
{
    const QPoint cursor = QCursor::pos();
    HitTestInput in;
    in.page = currentPage_;
    in.plotsReady = engine_.PlotsReady();
    in.scrollBusy = wheelScrollBusy_;
    in.x = PixelsToTwips(cursor.x());
    in.y = PixelsToTwips(cursor.y());
    // HitTestInput is filled before this check, but an early return leaves wheelTargets_ as it was
    // from the previous call.
    if (!in.plotsReady || currentPage_ < kPageMeasure || currentPage_ > kPageListen) {
        return;
    }
    const ParamColumn& c = form_.columns[At(currentPage_ - 1)];
    in.column = ColumnRect(ScreenRect(c.fix));
    // A panel counts as open when its height exceeds 500 twips.
    const auto panelOpen = [&c](int i) { return Height(c.panel[At(i)]) > 500; };
    // A table takes the wheel only when shown and its last row index is above 4, that is, with at
    // least six rows.
    const auto eligible = [this](WheelTable t, bool shown) {
        WizardTableFace* table = form_.tables[At(t)];
        return shown && table->LastRow() > 4;
    };
    if (currentPage_ == kPageAeq) {
        // The three AEQ grids depend on panel 4 being open and also on their own frame not being
        // hidden.
        const bool aeq = panelOpen(4);
        const std::pair<WheelTable, bool> tables[] = {
            {kGridAEQMagn, !form_.FrameMagn->isHidden() && aeq},
            {kGridAEQPhase, !form_.FramePhase->isHidden() && aeq},
            {kGridIIRAeq, !form_.FrameIir->isHidden() && aeq},
            {kGridEQpostTarget, panelOpen(5)},
            {kGridEQTarget, panelOpen(3)},
            {kGridTargetSeg, panelOpen(3)},
            {kGridSmoothMagn, panelOpen(2)},
            {kGridSmoothPhase, panelOpen(2)},
        };
        for (const auto& [t, shown] : tables) {
            if (eligible(t, shown)) {
                // The second argument of TableRect is false for the AEQ grids and true only for
                // the session table.
                in.tables[At(t)] = TableRect(ScreenRect(form_.tables[At(t)]->Widget()), false);
            }
        }
    } else if (currentPage_ == kPageListen && eligible(kGridTabSession, panelOpen(1))) {
        in.tables[kGridTabSession] = TableRect(ScreenRect(form_.tables[kGridTabSession]->Widget()), true);
    }
    // The qualified name calls the free function; an unqualified call inside this member would
    // find the member itself.
    wizard::UpdateWheelTargets(wheelTargets_, in);

    // Plots the cursor is not over hide their read-out.
    const std::array<WizardPlotFace*, 3>& family = FamilyOfPage(currentPage_);
    // Checks plotViewIndex_ + 1 plots, capped at three, so only the plots the view count allows
    // are tested.
    for (int i = 0; i <= plotViewIndex_ && i < 3; ++i) {
        if (!ScreenRect(family[At(i)]->Widget()).Contains(in.x, in.y)) {
            family[At(i)]->hideLabelShowAxis();
        }
    }
}

void FrmWizQuelta::MouseWheel(int rotation)
{
    // Only the AEQ and listen pages route wheel turns.
    if (currentPage_ != kPageAeq && currentPage_ != kPageListen) {
        return;
    }
    const int column = currentPage_ - 1;
    ParamColumn& c = form_.columns[At(column)];
    const WheelStep step = wizard::MouseWheel(currentPage_, rotation, wheelTargets_, !c.scroll->isHidden(),
                                              c.scroll->ucmValue(), c.scroll->ucmMax());
    if (step.columnTakes) {
        // Stopping, then starting, restarts the timer's full interval on each turn that the column
        // takes, while wheelScrollBusy_ stays set.
        timerCheckScroll_->stop();
        wheelScrollBusy_ = true;
        timerCheckScroll_->start();
    }
    if (step.scrollValue) {
        c.state.scrollValue = *step.scrollValue;
        c.scroll->SetUcmValue(*step.scrollValue);
        // Writes the value to both the state and the scroll bar before the layout, so
        // LayoutAccordion and ApplyAccordion see the same value.
        LayoutParamFrames(column);
    }
    if (step.table) {
        form_.tables[At(*step.table)]->ChangeVScroll(step.tableDirection);
    }
}

void FrmWizQuelta::HookWheel()
{
    // hooked_ keeps the filter installed at most once. Being application-wide, it sees events for
    // every object, so eventFilter checks which window each one belongs to.
    if (!hooked_) {
        qApp->installEventFilter(this);
        hooked_ = true;
    }
}

void FrmWizQuelta::UnhookWheel()
{
    if (hooked_) {
        qApp->removeEventFilter(this);
        hooked_ = false;
    }
}

bool FrmWizQuelta::eventFilter(QObject* watched, QEvent* event)
{
    // One step per turn, however the event travels up the window's widgets;
    // the turn itself always goes on to them.
    if (hooked_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The first delivery goes to the innermost widget under the cursor;
        // its parents see the same turn again only when it is passed on.
        const bool first = widget != nullptr && widget->window() == this &&
                           widget->childAt(wheel->position().toPoint()) == nullptr;
        const QPoint delta = wheel->angleDelta();
        // A purely horizontal turn is skipped; a turn with both deltas zero still calls MouseWheel
        // with 0.
        if (first && !(delta.y() == 0 && delta.x() != 0)) {
            MouseWheel(delta.y());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace olvo::wizard
