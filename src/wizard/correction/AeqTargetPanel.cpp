// The AEQ page's target panel: the target level, the segments and their
// markers.
#include "wizard/correction/AeqPage.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/AtomicFile.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/correction/AeqPageShared.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/correction/IrWindowPanel.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/plots/TraceCatalog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

using namespace aeqpage;

// ---- target ----

void AeqPage::MarkTargetModified()
{
    // Writes only on the first change, so later edits do not resend an unchanged preset.
    AeqPreset p = Owner().TargetPreset();
    if (!p.modified) {
        p.modified = true;
        Owner().SetTargetPreset(p, Owner().TargetCurveKind());
    }
}

// Only rows that are both added and enabled are sent, in row order. With none, the single default
// segment (-1, 0, 0) goes out.
void AeqPage::SendTargetPoint()
{
    const aeq::GridRowTable& rows = Owner().Rows(AeqRowTable::TargetSeg);
    aeq::Target t = Owner().Working().target;
    std::vector<double> starts, stops, slopes;
    for (const aeq::GridRow& r : rows.Rows) {
        if (r.RowAdded && r.RowEnabled) {
            starts.push_back(Num(r.strCol1));
            stops.push_back(Num(r.strCol2));
            slopes.push_back(Num(r.strCol3));
        }
    }
    if (starts.empty()) {
        starts = {-1.0};
        stops = {0.0};
        slopes = {0.0};
    }
    t.TargetOn = true;
    const int16_t preset = Owner().TargetPreset().index;
    // Built-in presets 0 and 1 send their own index. Any file preset sends the owner's curve kind.
    t.TargetKind = preset < 2 ? preset : Owner().TargetCurveKind();
    t.SetSegmentStarts(starts);
    t.SetSegmentStops(stops);
    t.SetSegmentSlopes(slopes);
    Owner().SetTarget(t);
}

void AeqPage::TargetLevelStepped(int step)
{
    // Set while TargetLevelEntered moves the up-down, so this handler does not run a second time.
    if (updateGuard) {
        return;
    }
    // The step is in half-dB units from -50. Step 0 gives -50, step 100 gives 0, and step 200
    // gives 50.
    PutText(window_.Form().TextTargetLevel, FormatNumber(step / 2.0 - 50));
    LoadTargetLevel();
}

void AeqPage::TargetLevelEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextTargetLevel->text());
    // Text that is not a number warns and restores the box from the working level, leaving the
    // target as it was.
    if (!v) {
        WrongValue("StrTargetLevel", MessageIcon::Exclamation);
        PutText(f.TextTargetLevel, FormatNumber(Owner().Working().target.TargetLevel));
        return;
    }
    const double level = std::clamp(*v, -50.0, 50.0);
    updateGuard = true;
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(NearestHalfDbIndex(level)));
    // The box is rewritten from the up-down's value, so it shows the snapped level and not the
    // typed one.
    PutText(f.TextTargetLevel, FormatNumber(f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50));
    updateGuard = false;
    LoadTargetLevel();
}

void AeqPage::LoadTargetLevel()
{
    WizardForm& f = window_.Form();
    // Unreadable text falls back to the working level. The level that is stored is the up-down's
    // value, e.g. 107 gives 3.5.
    const double typed = ReadNumber(f.TextTargetLevel->text()).value_or(Owner().Working().target.TargetLevel);
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(NearestHalfDbIndex(typed)));
    const double level = f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50;
    PutText(f.TextTargetLevel, FormatNumber(level));
    aeq::Target t = Owner().Working().target;
    t.TargetLevel = level;
    Owner().SetTarget(t);
}

bool AeqPage::StoreSegment(int row, const QString& t1, const QString& t2, const QString& t3)
{
    // Edits a copy. An invalid row returns false with nothing stored. A table whose LastItem is
    // below 0 gets it lifted to 0.
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return false;
    }
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    MarkTargetModified();
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    return true;
}

void AeqPage::TargetSegChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    if (!StoreSegment(row, t1, t2, t3)) {
        return;
    }
    // The grid shows whole hertz and a tenth of a dB; the table and the
    // engine keep what was typed.
    if (GridTab* g = Grid(kGridTargetSeg)) {
        // RoundHalfEven sends ties to the even neighbour, e.g. 1000.5 shows as 1000. The third
        // column keeps one decimal.
        g->RefreshRow(row, FormatNumber(RoundHalfEven(ReadNumber(t1).value_or(0))),
                      FormatNumber(RoundHalfEven(ReadNumber(t2).value_or(0))),
                      FormatNumber(aeq::RoundDecimals(ReadNumber(t3).value_or(0), 1)));
    }
    ShowTargetSegCursor(row);
    SendTargetPoint();
}

// Comes from a drag on plot `plot`. The grid gets the texts as dragged. The markers on every other
// plot follow the row; the source plot is skipped.
void AeqPage::CursorSegChanged(int plot, int row, const QString& t1, const QString& t2, const QString& t3)
{
    if (!StoreSegment(row, t1, t2, t3)) {
        return;
    }
    if (GridTab* g = Grid(kGridTargetSeg)) {
        g->RefreshRow(row, t1, t2, t3);
    }
    ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            p.Markers().SetCursorSeg(row);
        }
    });
    SendTargetPoint();
}

void AeqPage::TargetSegSelect(int row)
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // Works on a copy and stores it back before the cursor is shown, because ShowTargetSegCursor
    // reads the stored row's selected flag.
    ChooseRow(rows, row);
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    ShowTargetSegCursor(row);
}

void AeqPage::TargetSegAdd()
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // An empty table (LastItem below 0) is lifted to 0 before adding. A failed add stores nothing.
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    // NoGrid keeps the row operation on the table alone. The grid only has its selection cleared
    // here.
    NoGrid none;
    if (!AddTargetSegRow(rows, none)) {
        return;
    }
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    if (GridTab* g = Grid(kGridTargetSeg)) {
        g->setSelection(-1);
    }
    HideTargetSegCursors();
}

void AeqPage::TargetSegRemove()
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // The selection is read from the rows' flags, not from the grid.
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    GridTab* g = Grid(kGridTargetSeg);
    if (rows.SelectedItem < 0) {
        // With no row selected, the user is asked to clear the whole table. Declining returns with
        // nothing changed.
        if (!AskRemove(true)) {
            return;
        }
        ClearAll(rows);
        if (g != nullptr) {
            g->RemoveRow(true, 0);
        }
    } else {
        if (!AskRemove(false)) {
            return;
        }
        // The chosen row is blanked before it is removed.
        rows.Rows[static_cast<size_t>(rows.SelectedItem)] = aeq::GridRow{};
        NoGrid none;
        RemoveTargetSegRow(rows, rows.SelectedItem, none);
    }
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    HideTargetSegCursors();
    SendTargetPoint();
    if (g != nullptr) {
        g->setSelection(-1);
    }
    MarkTargetModified();
}

void AeqPage::TargetSegLostFocus()
{
    // Ignored while a segment drag is running, so the drag keeps its cursors and selection.
    if (context_.plotShared.SegDragActive()) {
        return;
    }
    HideTargetSegCursors();
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    ClearGridRowFlags(rows);
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    if (GridTab* g = Grid(kGridTargetSeg)) {
        g->setSelection(-1);
    }
}

void AeqPage::ShowTargetSegCursor(int row)
{
    const aeq::GridRowTable& rows = Owner().Rows(AeqRowTable::TargetSeg);
    // Rows outside the table, or rows not added, enabled and selected, show no cursor.
    if (row < 0 || static_cast<size_t>(row) >= rows.Rows.size()) {
        return;
    }
    const aeq::GridRow& r = rows.Rows[static_cast<size_t>(row)];
    if (!(r.RowAdded && r.RowEnabled && r.RowSelected)) {
        return;
    }
    ForPlots([row](int, AeqPlot& p) { p.Markers().SetCursorSeg(row); });
}

void AeqPage::HideTargetSegCursors()
{
    ForPlots([](int, AeqPlot& p) { p.Markers().HideCursorSeg(); });
}

} // namespace olvo::wizard
