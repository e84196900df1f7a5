// The magnitude and phase smoothing twins.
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

// Drives one smoothing grid of the AEQ page, the magnitude one when family_ is 0 and the phase one
// otherwise, keeping the owner's row table, the working smoothing and every plot's markers in
// step. Each handler copies the row table from page_.Owner(), changes the copy and stores it back.
// Send turns the usable rows into segment lists and stores both the rows and the smoothing, while
// Add, Select and LostFocus store rows only. The grid may be absent, so each call on it is
// guarded.
GridTab* SmoothTwin::Grid() const { return page_.Grid(family_ == 0 ? kGridSmoothMagn : kGridSmoothPhase); }

void SmoothTwin::Focus(int row)
{
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusSmoothMagn(row) : p.Markers().SetFocusSmoothPhase(row);
    });
}

void SmoothTwin::LostFocusAll()
{
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().LostFocusSmoothMagn() : p.Markers().LostFocusSmoothPhase();
    });
}

void SmoothTwin::Send(aeq::GridRowTable rows)
{
    // A row counts only when added, enabled and with both bounds filled, so a row's three columns
    // land at the same index of the three segment lists; returns whether any row was taken.
    const auto walk = [](const aeq::GridRowTable& t, aeq::Smoothing& s) {
        std::vector<double> starts, stops, widths;
        for (const aeq::GridRow& r : t.Rows) {
            if (r.RowAdded && r.RowEnabled && !r.strCol1.empty() && !r.strCol2.empty()) {
                starts.push_back(Num(r.strCol1));
                stops.push_back(Num(r.strCol2));
                widths.push_back(WidthValue(r.strCol3));
            }
        }
        s.SetSegmentStarts(starts);
        s.SetSegmentStops(stops);
        s.SetSegmentWidths(widths);
        return !starts.empty();
    };
    AeqWorkStateOwner& o = page_.Owner();
    // A copy of the working smoothing; only its segment lists change before SetSmoothMagn or
    // SetSmoothPhase stores it.
    aeq::Smoothing s = family_ == 0 ? o.Working().smoothMagn : o.Working().smoothPhase;
    if (!walk(rows, s)) {
        // Never sent empty: the default row first.
        const std::string off = page_.Context().texts.onOff.value(0, QStringLiteral("OFF")).toStdString();
        // With no usable row the table becomes one default row from 0 to 24000 with the first
        // on/off text, and is walked again so the smoothing always gets at least one segment.
        ClearAll(rows);
        rows.Rows[0] = aeq::GridRow{"0", "24000", off, true, true, true};
        rows.LastItem = 0;
        if (GridTab* g = Grid()) {
            g->RemoveRow(true, 0);
        }
        walk(rows, s);
    }
    o.SetRows(Table(), rows);
    family_ == 0 ? o.SetSmoothMagn(s) : o.SetSmoothPhase(s);
    page_.ForPlots([](int, AeqPlot& p) { p.SetUcShowCursorSmooth(true); });
}

void SmoothTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return;
    }
    const bool selected = r->RowSelected;
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    (void)selected;
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, t1, t2, t3);
    }
    Send(rows);
    // Send has stored the table, so the selection is read back from the owner; markers take focus
    // only when that selected row is enabled.
    const aeq::GridRowTable& now = page_.Owner().Rows(Table());
    const int s = now.SelectedItem;
    if (s >= 0 && static_cast<size_t>(s) < now.Rows.size() && now.Rows[static_cast<size_t>(s)].RowEnabled) {
        Focus(row);
    }
}

void SmoothTwin::Dragged(double start, double stop)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    const int s = rows.SelectedItem;
    aeq::GridRow* r = RowAt(rows, s);
    // The markers stand for the selected row; with none there is nothing to move.
    if (r == nullptr) {
        return;
    }
    // Bounds are rounded with RoundHalfEven and compared as text, so a drag that rounds to the
    // same bounds sends nothing.
    const std::string a = Txt(RoundHalfEven(start));
    const std::string b = Txt(RoundHalfEven(stop));
    if (b != r->strCol2 || a != r->strCol1) {
        r->strCol1 = a;
        r->strCol2 = b;
        if (GridTab* g = Grid()) {
            g->RefreshRow(s, QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(r->strCol3));
        }
        Send(rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(s);
    }
}

void SmoothTwin::Select(int row)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = ChooseRow(rows, row);
    page_.Owner().SetRows(Table(), rows);
    if (r != nullptr && r->RowEnabled) {
        Focus(row);
    }
}

void SmoothTwin::Add()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    NoGrid none;
    // AddGridRow works on the table only (NoGrid), and on failure nothing is stored; the new row
    // stays unselected and unsent until it is edited.
    if (!AddGridRow(rows, none)) {
        return;
    }
    rows.SelectedItem = -1;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    LostFocusAll();
}

void SmoothTwin::Remove()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    // The selection is recomputed by FindSelectedRow rather than taken from SelectedItem.
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    if (rows.SelectedItem < 0) {
        // No selected row means the whole table; AskRemove(true) asks for that, false for one row,
        // and a refusal changes nothing.
        if (!AskRemove(true)) {
            return;
        }
        // Send puts the default row in.
        ClearAll(rows);
    } else {
        if (!AskRemove(false)) {
            return;
        }
        const int r = rows.SelectedItem;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        NoGrid none;
        const QString off = page_.Context().texts.onOff.value(0, QStringLiteral("OFF"));
        RemoveGridRow(rows, r, none, RowTableKind::Smoothing, nullptr, off);
    }
    rows.SelectedItem = -1;
    Send(rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
}

void SmoothTwin::LostFocus()
{
    const CalcPlotShared& shared = page_.Context().plotShared;
    // While this family's markers are being dragged, focus loss is ignored so Dragged still finds
    // the selected row.
    if (family_ == 0 ? shared.smoothMagnDragActive : shared.smoothPhaseDragActive) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    // Flags and selection are cleared and stored without Send, since the segments do not change.
    ClearGridRowFlags(rows);
    rows.SelectedItem = -1;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    LostFocusAll();
}

} // namespace olvo::wizard
