// The AEQ page's plots and grids in the wizard window: their set-up at the
// reset of the correction state, the stacking of the page's panels around
// grids that grow and shrink, and what the calculation plots ask of the
// window.
#include "wizard/frame/FrmWizQuelta.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "wizard/correction/AeqPageHandlers.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QMenu>

#include <algorithm>

namespace olvo::wizard {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

} // namespace

AeqPlot* FrmWizQuelta::UCPlot1(int index) const
{
    if (index < 0 || index > 2)
        return nullptr;
    return dynamic_cast<AeqPlot*>(form_.UCPlot1[At(index)]);
}

GridTab* FrmWizQuelta::Grid(WheelTable table) const
{
    if (table < 0 || table >= kWheelTableCount)
        return nullptr;
    return dynamic_cast<GridTab*>(form_.tables[At(table)]);
}

GridTabFile* FrmWizQuelta::GridTabSession() const
{
    return dynamic_cast<GridTabFile*>(form_.tables[kGridTabSession]);
}

void FrmWizQuelta::ResetAeqPlots()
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
        if (AeqPlot* p = UCPlot1(i)) {
            p->SetUcPlotIdx(i);
            p->InitCurve(kCalcCurveCounts[0], kCalcCurveCounts[1], kCalcCurveCounts[2], kCalcCurveCounts[3],
                        kCalcCurveCounts[4]);
            p->SetUcPlotType(3);
            p->InitPlot(i, 0, false);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = UCPlot1(i))
            p->SetUcPlotType(i);
    }
}

void FrmWizQuelta::ResetAeqGrids()
{
    for (const GridInstance& instance : GridInstances()) {
        GridTab* grid = Grid(instance.table);
        if (grid == nullptr || grid->nItemMax() >= 0)
            continue;
        grid->popupMenu = [this](GridMenu menu, int gridType, QPoint global) {
            PopupPhaseGrid = gridType != 0;
            (menu == GridMenu::Bandwidth ? BWCorrMenu() : SmothingOctMenu())->popup(global);
        };
        connect(grid, &GridTab::AutoSizeGrid, this, [this, table = instance.table] { LayoutPanelOfGrid(table); });
        grid->InitGrid(GridSetupFor(instance));
    }
    LayoutAeqPanels();
}

GridTab* FrmWizQuelta::GridOfRows(AeqRowTable table) const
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

void FrmWizQuelta::ShowRows(AeqRowTable table)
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

void FrmWizQuelta::ShowAllRows()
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
        if (AeqPlot* p = UCPlot1(i)) {
            if (target)
                p->SetUcShowCursor(true);
            if (post)
                p->SetUcShowCursorPost(true);
        }
    }
}

void FrmWizQuelta::LayoutAeqPanels()
{
    aeqPage_->LayoutSmoothPanel();
    aeqPage_->LayoutTargetPanel();
    aeqPage_->LayoutAeqPanel();
    aeqPage_->LayoutPostEqPanel();
}

void FrmWizQuelta::LayoutPanelOfGrid(WheelTable table)
{
    switch (table) {
    case kGridTargetSeg:
    case kGridEQTarget: aeqPage_->LayoutTargetPanel(); break;
    case kGridSmoothMagn:
    case kGridSmoothPhase: aeqPage_->LayoutSmoothPanel(); break;
    case kGridEQpostTarget: aeqPage_->LayoutPostEqPanel(); break;
    case kGridAEQMagn:
    case kGridAEQPhase:
    case kGridIIRAeq: aeqPage_->LayoutAeqPanel(); break;
    default: break;
    }
}

// ---- CalcPlotHost ----------------------------------------------------------------------

void FrmWizQuelta::PopupPlotKindMenu(int owner, int plotIndex, const QPoint& globalPosition)
{
    PopupOwner = owner;
    switch (owner) {
    case kMenuOwnerListen: PopupListenIndex = plotIndex; break;
    case kMenuOwnerVerify: PopupVerifyIndex = plotIndex; break;
    default: PopupPlotIndex = plotIndex; break;
    }
    plotKindMenu_->Popup(owner, plotIndex, globalPosition);
}

QString FrmWizQuelta::TextFreqMinMax(int box) const
{
    return box >= 0 && box < 4 ? form_.TextFreqMinMax[At(box)]->text() : QString();
}

bool FrmWizQuelta::PeqRowsReady(int mode) const { return context_.rows.PeqRowsReady(mode); }

void FrmWizQuelta::SendFocusToGridAEQMagn(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQMagn))
        grid->setRemoveFocus(item);
}

void FrmWizQuelta::SendFocusToGridAEQPhase(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQPhase))
        grid->setRemoveFocus(item);
}

} // namespace olvo::wizard
