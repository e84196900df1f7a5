// The AEQ page's plots and grids in the wizard window: their set-up at the
// reset of the correction state, the grids showing the work state's row
// tables, the stacking of the page's panels around grids that grow and
// shrink, and what the calculation plots ask of the page.
#include "wizard/correction/AeqPage.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "wizard/correction/IrWindowPanel.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"

#include <QMenu>

#include <algorithm>

namespace olvo::wizard {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

} // namespace

AeqPlot* AeqPage::Plot(int index) const
{
    if (index < 0 || index > 2)
        return nullptr;
    return dynamic_cast<AeqPlot*>(window_.Form().UCPlot1[At(index)]);
}

GridTab* AeqPage::Grid(WheelTable table) const { return GridOf(window_.Form(), table); }

void AeqPage::ResetPlots()
{
    CalcPlotShared& shared = context_.plotShared;
    for (PlotRangeRecord& r : shared.ranges.magnitude) {
        r.XMin = 10.0;
        r.XMax = 22000.0;
        r.YMin = r.YMinDefault = -15.0;
        r.YMax = r.YMaxDefault = 15.0;
    }
    for (PlotRangeRecord& r : shared.ranges.time) {
        r.XMin = -0.005;
        r.XMax = 0.1;
    }
    for (PlotRangeRecord& r : shared.ranges.unwrappedPhase) {
        r.YMin = r.YMinDefault = -180.0;
        r.YMax = r.YMaxDefault = 180.0;
    }
    for (PlotRangeRecord& r : shared.ranges.groupDelay) {
        r.YMin = r.YMinDefault = -10.0;
        r.YMax = r.YMaxDefault = 10.0;
    }
    shared.showCorrectionAmount = {false, false};
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i)) {
            p->SetUcPlotIdx(i);
            p->InitCurve(kCalcCurveCounts[0], kCalcCurveCounts[1], kCalcCurveCounts[2], kCalcCurveCounts[3],
                        kCalcCurveCounts[4]);
            p->SetUcPlotType(3);
            p->InitPlot(i, 0, false);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i))
            p->SetUcPlotType(i);
    }
}

void AeqPage::ResetGrids()
{
    for (const GridInstance& instance : GridInstances()) {
        GridTab* grid = Grid(instance.table);
        if (grid == nullptr || grid->nItemMax() >= 0)
            continue;
        grid->popupMenu = [this](GridMenu menu, int gridType, QPoint global) {
            window_.PopupPhaseGrid = gridType != 0;
            (menu == GridMenu::Bandwidth ? window_.BWCorrMenu() : window_.SmothingOctMenu())->popup(global);
        };
        connect(grid, &GridTab::AutoSizeGrid, this, [this, table = instance.table] { LayoutPanelOfGrid(table); });
        grid->InitGrid(GridSetupFor(instance));
    }
    LayoutPanels();
}

GridTab* AeqPage::GridOfRows(AeqRowTable table) const
{
    // A correction grid shows its automatic table while the engine's points
    // are in force.
    const std::array<bool, 2>& automatic = context_.rows.AutoRows;
    switch (table) {
    case AeqRowTable::TargetSeg: return Grid(kGridTargetSeg);
    case AeqRowTable::TargetPeq: return Grid(kGridEQTarget);
    case AeqRowTable::PostPeq: return Grid(kGridEQpostTarget);
    case AeqRowTable::SmoothMagn: return Grid(kGridSmoothMagn);
    case AeqRowTable::SmoothPhase: return Grid(kGridSmoothPhase);
    case AeqRowTable::CorrMagn: return automatic[0] ? nullptr : Grid(kGridAEQMagn);
    case AeqRowTable::AutoCorrMagn: return automatic[0] ? Grid(kGridAEQMagn) : nullptr;
    case AeqRowTable::CorrPhase: return automatic[1] ? nullptr : Grid(kGridAEQPhase);
    case AeqRowTable::AutoCorrPhase: return automatic[1] ? Grid(kGridAEQPhase) : nullptr;
    case AeqRowTable::Iir: return Grid(kGridIIRAeq);
    }
    return nullptr;
}

void AeqPage::ShowRows(AeqRowTable table)
{
    GridTab* grid = GridOfRows(table);
    if (grid == nullptr || grid->nItemMax() < 0)
        return;
    const aeq::GridRowTable& rows = context_.aeqState.Rows(table);
    for (int i = 0; i <= grid->nItemMax(); ++i) {
        if (const aeq::GridRow* row = TableRow(rows, i))
            grid->ShowRow(i, ColumnText(row->strCol1), ColumnText(row->strCol2), ColumnText(row->strCol3),
                          RowFlag(row->RowAdded), RowFlag(row->RowEnabled), RowFlag(row->RowSelected));
        else
            grid->ShowRow(i, QString(), QString(), QString(), kRowFlagOff, kRowFlagOff, kRowFlagOff);
    }
    grid->refreshGrid();
}

void AeqPage::ShowAllRows()
{
    shownAutoRows_ = context_.rows.AutoRows;
    for (AeqRowTable t : {AeqRowTable::TargetSeg, AeqRowTable::TargetPeq, AeqRowTable::PostPeq, AeqRowTable::SmoothMagn,
                          AeqRowTable::SmoothPhase, AeqRowTable::CorrMagn, AeqRowTable::AutoCorrMagn,
                          AeqRowTable::CorrPhase, AeqRowTable::AutoCorrPhase, AeqRowTable::Iir})
        ShowRows(t);
    // The PEQ marks come on where the restored tables have rows.
    const bool target = context_.aeqState.Rows(AeqRowTable::TargetPeq).LastItem >= 0;
    const bool post = context_.aeqState.Rows(AeqRowTable::PostPeq).LastItem >= 0;
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i)) {
            if (target)
                p->SetUcShowCursor(true);
            if (post)
                p->SetUcShowCursorPost(true);
        }
    }
}

void AeqPage::LayoutPanels()
{
    LayoutSmoothPanel();
    LayoutTargetPanel();
    LayoutAeqPanel();
    LayoutPostEqPanel();
}

void AeqPage::LayoutPanelOfGrid(WheelTable table)
{
    switch (table) {
    case kGridTargetSeg:
    case kGridEQTarget: LayoutTargetPanel(); break;
    case kGridSmoothMagn:
    case kGridSmoothPhase: LayoutSmoothPanel(); break;
    case kGridEQpostTarget: LayoutPostEqPanel(); break;
    case kGridAEQMagn:
    case kGridAEQPhase:
    case kGridIIRAeq: LayoutAeqPanel(); break;
    default: break;
    }
}

// ---- CalcPlotHost ----------------------------------------------------------------------

QString AeqPage::TextFreqMinMax(int box) const
{
    return box >= 0 && box < 4 ? window_.Form().TextFreqMinMax[At(box)]->text() : QString();
}

bool AeqPage::PeqRowsReady(int mode) const { return context_.rows.PeqRowsReady(mode); }

void AeqPage::SendFocusToGridAEQMagn(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQMagn))
        grid->setRemoveFocus(item);
}

void AeqPage::SendFocusToGridAEQPhase(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQPhase))
        grid->setRemoveFocus(item);
}

// ---- the calculation plots' events ----

void AeqPage::UpdateIrCutWindow(int, float xstart, float xstop) { IrWindow().MarkersDragged(xstart, xstop); }
void AeqPage::SendPEQ(int index, int band, double f, double g) { Peq(0).Dragged(index, band, f, g); }
void AeqPage::SendPEQSelected(int index, int band) { Peq(0).Picked(index, band); }
void AeqPage::SendPEQPost(int index, int band, double f, double g) { Peq(1).Dragged(index, band, f, g); }
void AeqPage::SendPEQSelectedPost(int index, int band) { Peq(1).Picked(index, band); }
void AeqPage::SendSmoothVal(int, int, double start, double stop) { Smooth(0).Dragged(start, stop); }
void AeqPage::SendSmoothPhaseVal(int, int, double start, double stop) { Smooth(1).Dragged(start, stop); }
void AeqPage::SendCorrMagnVal(int index, int, double low, double high) { Corr(0).RangeDropped(index, low, high); }
void AeqPage::SendCorrPhaseVal(int index, int, double low, double high) { Corr(1).RangeDropped(index, low, high); }
void AeqPage::SendAeqCorrCurSelected(int index, int row) { Corr(0).PointPressed(index, row); }
void AeqPage::SendAeqCorrCurPhaseSelected(int index, int row) { Corr(1).PointPressed(index, row); }
void AeqPage::SendAeqCorrCurVal(int index, int row, double f, double a) { Corr(0).PointDragged(index, row, f, a); }
void AeqPage::SendAeqCorrCurPhaseVal(int index, int row, double f, double a) { Corr(1).PointDragged(index, row, f, a); }

// A marker's pick puts the focus on its row in the family's grid.
void AeqPage::FocusRow(WheelTable table, int item)
{
    if (GridTab* g = Grid(table)) {
        g->SettaFocus(item);
    }
}

void AeqPage::SendFocusToTargetPEQ(int, int item) { FocusRow(kGridEQTarget, item); }
void AeqPage::SendFocusToTargetPEQPost(int, int item) { FocusRow(kGridEQpostTarget, item); }
void AeqPage::SendFocusToGridSmoothMagn(int, int item) { FocusRow(kGridSmoothMagn, item); }
void AeqPage::SendFocusToGridSmoothPhase(int, int item) { FocusRow(kGridSmoothPhase, item); }
void AeqPage::SendFocusToGridSeg(int, int item) { FocusRow(kGridTargetSeg, item); }

} // namespace olvo::wizard
