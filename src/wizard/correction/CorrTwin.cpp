// The magnitude and phase correction twins: bands, amount points, ranges.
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

GridTab* CorrTwin::Grid() const { return page_.Grid(family_ == 0 ? kGridAEQMagn : kGridAEQPhase); }

const aeq::Correction& CorrTwin::Object() const
{
    const aeq::Param& w = page_.Owner().Working();
    return family_ == 0 ? w.magnCorr : w.phaseCorr;
}

void CorrTwin::Hand(const aeq::Correction& c)
{
    family_ == 0 ? page_.Owner().SetMagnCorr(c) : page_.Owner().SetPhaseCorr(c);
}

QLineEdit* CorrTwin::Box(int k) const { return page_.Window().Form().TextFreqMinMax[static_cast<size_t>(2 * family_ + k)]; }

// Switches off the automatic points and copies the automatic proposal's rows into `manual`, so the
// proposal becomes the user's starting set. When the points were already manual it returns at
// once, and `manual` keeps what the caller passed.
void CorrTwin::LeaveAuto(aeq::Correction& c, aeq::GridRowTable& manual)
{
    if (!c.AutoPoints) {
        return;
    }
    c.AutoPoints = false;
    if (GridTab* g = Grid()) {
        g->BtnAutoCorr(false);
    }
    manual = page_.Owner().Rows(Automatic());
}

// Pushes the rows into the band objects, up to the shorter of the band count and the table size.
// Column 3 holds a percentage: "80" becomes an amount of 0.8. A bandwidth text that BwValue cannot
// read leaves the band's old bandwidth in place. Rows that are not both added and enabled get an
// amount of 1.0, which is what a row reading "100" would give.
void CorrTwin::SendBands(aeq::Correction& c, const aeq::GridRowTable& rows)
{
    c.Bands.resize(aeq::kCorrBandCount);
    for (size_t i = 0; i < c.Bands.size() && i < rows.Rows.size(); ++i) {
        const aeq::GridRow& r = rows.Rows[i];
        aeq::CorrBand& b = c.Bands[i];
        if (r.RowAdded && r.RowEnabled) {
            b.CorrFreq = Num(r.strCol1);
            if (const std::optional<double> bw = BwValue(r.strCol2)) {
                b.CorrBw = *bw;
            }
            b.CorrAmount = Num(r.strCol3) * 0.01;
        } else {
            b.CorrAmount = 1.0;
        }
    }
}

// Drops the marker focus of this family on every plot and shows its correction cursors again. Add
// does not call this, but Remove and Auto both do.
void CorrTwin::PlotsLostFocusAndShow()
{
    page_.ForPlots([&](int, AeqPlot& p) {
        CalcParamMarkers& m = p.Markers();
        if (family_ == 0) {
            m.LostFocusAeqCorrCur();
            m.ShowCursorAeqCorrCur();
        } else {
            m.LostFocusAeqCorrCurPhase();
            m.ShowCursorAeqCorrCurPhase();
        }
    });
}

// When the automatic points were on, LeaveAuto makes the proposal the table the new row goes into.
// If AddGridRow fails, nothing is stored: neither table nor the correction object changes.
void CorrTwin::Add()
{
    aeq::Correction c = Object();
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    NoGrid none;
    if (!AddGridRow(rows, none)) {
        return;
    }
    // The selection is cleared in both tables and in the grid, so no row stays marked after the
    // add.
    rows.SelectedItem = -1;
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    aeq::GridRowTable automatic = page_.Owner().Rows(Automatic());
    automatic.SelectedItem = -1;
    page_.Owner().SetRows(Automatic(), automatic);
    // The band objects are handed on before the panel is laid out again, so the layout sees the
    // new band set.
    Hand(c);
    page_.LayoutAeqPanel();
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
}

// The row to remove is looked up in the table on show, which is the automatic one while its points
// are in force. A row index of -1 means no row is selected, and AskRemove is then asked about
// clearing the whole table.
void CorrTwin::Remove()
{
    aeq::Correction c = Object();
    const bool automatic = c.AutoPoints;
    aeq::GridRowTable shown = page_.Owner().Rows(automatic ? Automatic() : Manual());
    const int r = FindSelectedRow(shown);
    if (!AskRemove(r < 0)) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    // Clearing all does not leave the table empty. Row 0 comes back as a visible default band
    // (1000, 1/3, 100) and LastItem becomes 0.
    if (r < 0) {
        for (size_t i = 1; i < rows.Rows.size(); ++i) {
            rows.Rows[i] = aeq::GridRow{};
        }
        rows.Rows[0] = aeq::GridRow{"1000", "1/3", "100", true, true, false};
        rows.LastItem = 0;
    } else {
        // Counted before the removal: once the row is reset, the count no longer shows that it was
        // the only one.
        const bool onlyRow = std::count_if(rows.Rows.begin(), rows.Rows.end(),
                                           [](const aeq::GridRow& x) { return x.RowAdded; }) == 1;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        NoGrid none;
        RemoveAeqMagnRow(rows, r, none);
        // The last row gone: row 0 keeps its default texts but stays hidden.
        if (onlyRow) {
            rows.Rows[0] = aeq::GridRow{"1000", "1/3", "100", false, false, false};
            rows.LastItem = -1;
        }
    }
    rows.SelectedItem = -1;
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    aeq::GridRowTable autoRows = page_.Owner().Rows(Automatic());
    autoRows.SelectedItem = -1;
    page_.Owner().SetRows(Automatic(), autoRows);
    Hand(c);
    page_.LayoutAeqPanel();
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    PlotsLostFocusAndShow();
}

// Flips between the automatic proposal and the user's points. The grid's Auto button is set before
// any table is touched.
void CorrTwin::Auto()
{
    aeq::Correction c = Object();
    c.AutoPoints = !c.AutoPoints;
    if (GridTab* g = Grid()) {
        g->BtnAutoCorr(c.AutoPoints);
    }
    aeq::GridRowTable manual = page_.Owner().Rows(Manual());
    if (!c.AutoPoints) {
        // The user's bands as the band objects hold them.
        for (size_t i = 0; i < manual.Rows.size() && i < c.Bands.size(); ++i) {
            aeq::GridRow& r = manual.Rows[i];
            const aeq::CorrBand& b = c.Bands[i];
            r.strCol1 = Txt(b.CorrFreq);
            if (const std::optional<std::string> t = BwText(b.CorrBw)) {
                r.strCol2 = *t;
            }
            // Amounts are fractions in the band objects and percentages in the grid, so 0.8 is
            // shown as "80".
            r.strCol3 = Txt(b.CorrAmount * 100);
        }
    }
    ClearGridRowFlags(manual);
    manual.SelectedItem = -1;
    aeq::GridRowTable automatic = page_.Owner().Rows(Automatic());
    ClearGridRowFlags(automatic);
    automatic.SelectedItem = -1;
    page_.Owner().SetRows(Manual(), manual);
    page_.Owner().SetRows(Automatic(), automatic);
    if (c.AutoPoints) {
        // Must run after the automatic table is stored above. FillAuto reads that table from the
        // owner, and writing it afterwards would overwrite the rows FillAuto just filled.
        FillAuto();
    }
    Hand(c);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    PlotsLostFocusAndShow();
}

// Rebuilds the automatic table from the engine's suggestion curves for this family. n is the
// smallest of the three list sizes and the table size.
void CorrTwin::FillAuto()
{
    const aeq::AeqResultCurves& curves = page_.Owner().Store().curves;
    const aeq::Curve& f = family_ == 0 ? curves.MagnCorrSugFreq : curves.PhaseCorrSugFreq;
    const aeq::Curve& a = family_ == 0 ? curves.MagnCorrSugAmount : curves.PhaseCorrSugAmount;
    const aeq::Curve& bw = family_ == 0 ? curves.MagnCorrSugBw : curves.PhaseCorrSugBw;
    aeq::GridRowTable rows = page_.Owner().Rows(Automatic());
    // Before the engine's first proposal the lists hold one 0: no rows.
    const bool none = f.empty() || (f.size() == 1 && f[0] == 0.0);
    const size_t n = none ? 0 : std::min({f.size(), a.size(), bw.size(), rows.Rows.size()});
    rows.LastItem = -1;
    rows.SelectedItem = -1;
    for (size_t j = 0; j < rows.Rows.size(); ++j) {
        aeq::GridRow& r = rows.Rows[j];
        // For example, with three proposed frequencies, rows 0 to 2 are filled and LastItem ends
        // at 2. Every later row is reset to the hidden default.
        if (j < n) {
            r.RowAdded = r.RowEnabled = true;
            r.RowSelected = false;
            r.strCol1 = Txt(f[j]);
            if (const std::optional<std::string> t = BwText(bw[j])) {
                r.strCol2 = *t;
            }
            r.strCol3 = Txt(a[j] * 100);
            rows.LastItem = static_cast<int16_t>(j);
        } else {
            r = aeq::GridRow{"1000", "1/3", "100", false, false, false};
        }
    }
    page_.Owner().SetRows(Automatic(), rows);
}

// A row edited in the grid. automatic is read before LeaveAuto clears it. In that case the whole
// proposal becomes manual, and the rows keep the added and enabled flags they had in the proposal.
void CorrTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::Correction c = Object();
    const bool automatic = c.AutoPoints;
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return;
    }
    r->strCol1 = t1.toStdString();
    r->strCol2 = t2.toStdString();
    r->strCol3 = t3.toStdString();
    if (!automatic) {
        r->RowAdded = r->RowEnabled = true;
    }
    rows.SelectedItem = static_cast<int16_t>(row);
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    Hand(c);
    // After leaving the automatic points, every added and enabled row needs its cursor placed,
    // because all of them are now manual. A plain manual edit moves only the edited row's cursor.
    page_.ForPlots([&](int, AeqPlot& p) {
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const aeq::GridRow& x = rows.Rows[i];
            if ((automatic || static_cast<int>(i) == row) && x.RowAdded && x.RowEnabled) {
                family_ == 0 ? p.Markers().SetCursorAeqCorrCur(static_cast<int>(i), Num(x.strCol1), Num(x.strCol3))
                             : p.Markers().SetCursorAeqCorrCurPhase(static_cast<int>(i), Num(x.strCol1), Num(x.strCol3));
            }
        }
    });
    page_.LayoutAeqPanel();
    // Focus is given only when the edited row is visible. A proposal row that was hidden stays
    // unfocused.
    if (r->RowAdded && r->RowEnabled) {
        page_.ForPlots([&](int, AeqPlot& p) {
            family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
        });
    }
}

// Selects the row in whichever table is on show and moves the plot focus of this family to it.
void CorrTwin::Select(int row)
{
    const AeqRowTable table = Object().AutoPoints ? Automatic() : Manual();
    aeq::GridRowTable rows = page_.Owner().Rows(table);
    ChooseRow(rows, row);
    page_.Owner().SetRows(table, rows);
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
    });
}

void CorrTwin::LostFocus()
{
    const CalcPlotShared& shared = page_.Context().plotShared;
    // While an amount point of this family is being dragged, losing focus is ignored, so the drag
    // keeps its row.
    if (family_ == 0 ? shared.amountMagnDragActive : shared.amountPhaseDragActive) {
        return;
    }
    for (AeqRowTable t : {Manual(), Automatic()}) {
        aeq::GridRowTable rows = page_.Owner().Rows(t);
        ClearGridRowFlags(rows);
        rows.SelectedItem = -1;
        page_.Owner().SetRows(t, rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().LostFocusAeqCorrCur() : p.Markers().LostFocusAeqCorrCurPhase();
    });
}

// The pressed point's row is written as selected into both tables, so the selection holds
// whichever table is on show. Plot focus follows only for an enabled row that lies within the
// table on show.
void CorrTwin::PointPressed(int /*plot*/, int row)
{
    for (AeqRowTable t : {Manual(), Automatic()}) {
        aeq::GridRowTable rows = page_.Owner().Rows(t);
        rows.SelectedItem = static_cast<int16_t>(row);
        page_.Owner().SetRows(t, rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(row);
    }
    const aeq::GridRowTable& shown = page_.Owner().Rows(Object().AutoPoints ? Automatic() : Manual());
    if (row < 0 || static_cast<size_t>(row) >= shown.Rows.size() || !shown.Rows[static_cast<size_t>(row)].RowEnabled) {
        return;
    }
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
    });
}

// Frequency and amount are compared as texts. A drag that does not change the displayed value
// therefore stores nothing.
void CorrTwin::PointDragged(int plot, int row, double frequency, double amount)
{
    aeq::Correction c = Object();
    const bool automatic = c.AutoPoints;
    const std::string f = Txt(frequency);
    const std::string a = Txt(amount);
    // Compared with the row on show: the proposal's while it is in force.
    const aeq::GridRowTable& shown = page_.Owner().Rows(automatic ? Automatic() : Manual());
    if (row < 0 || static_cast<size_t>(row) >= shown.Rows.size()) {
        return;
    }
    const aeq::GridRow& was = shown.Rows[static_cast<size_t>(row)];
    if (was.strCol1 == f && was.strCol3 == a) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    aeq::GridRow& r = rows.Rows[static_cast<size_t>(row)];
    r.strCol1 = f;
    r.strCol3 = a;
    // From the automatic proposal, the whole table is sent to the bands, since all of it is now
    // manual. From manual points, only the dragged band changes, with the amount as a percentage:
    // 50 becomes 0.5.
    if (automatic) {
        SendBands(c, rows);
    } else {
        r.RowAdded = r.RowEnabled = true;
        c.Bands.resize(aeq::kCorrBandCount);
        aeq::CorrBand& b = c.Bands[static_cast<size_t>(row)];
        b.CorrFreq = Num(f);
        if (const std::optional<double> bw = BwValue(r.strCol2)) {
            b.CorrBw = *bw;
        }
        b.CorrAmount = amount * 0.01;
    }
    rows.SelectedItem = static_cast<int16_t>(row);
    page_.Owner().SetRows(Manual(), rows);
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, QString::fromStdString(r.strCol1), QString::fromStdString(r.strCol2),
                      QString::fromStdString(r.strCol3));
    }
    Hand(c);
    page_.LayoutAeqPanel();
    if (!(r.RowAdded && r.RowEnabled)) {
        return;
    }
    // The plot being dragged on is skipped. Only the other plots get the focus and the shown
    // cursors.
    page_.ForPlots([&](int j, AeqPlot& p) {
        if (j == plot) {
            return;
        }
        CalcParamMarkers& m = p.Markers();
        if (family_ == 0) {
            m.SetFocusAeqCorrCur(row);
            m.ShowCursorAeqCorrCur();
        } else {
            m.SetFocusAeqCorrCurPhase(row);
            m.ShowCursorAeqCorrCurPhase();
        }
    });
}

void CorrTwin::ShowRange()
{
    const aeq::Correction& c = Object();
    // The engine's proposal once there is one; the user's limits before.
    if (c.AutoRange && (c.AutoMinFreq != 0.0 || c.AutoMaxFreq != 0.0)) {
        PutText(Box(0), FormatNumber(RoundHalfEven(c.AutoMinFreq)));
        PutText(Box(1), FormatNumber(RoundHalfEven(c.AutoMaxFreq)));
    } else {
        PutText(Box(0), FormatNumber(c.MinFreq));
        PutText(Box(1), FormatNumber(c.MaxFreq));
    }
    page_.Window().Form().UCLabelAutoFreq[static_cast<size_t>(family_)]->eStatus(c.AutoRange ? 1 : 0,
                                                                                  page_.Context().texts.enable);
}

// Four boxes map onto two sides: boxes 0 and 2 are the minimum, 1 and 3 the maximum. Text that is
// not a number gets a message, and the box is put back to the stored limit.
void CorrTwin::RangeEntered(int box)
{
    const int k = box % 2;
    QLineEdit* own = Box(k);
    QLineEdit* other = Box(1 - k);
    const std::optional<double> v = ReadNumber(own->text());
    aeq::Correction c = Object();
    if (!v) {
        WrongValue("StrFrequencylc", MessageIcon::Exclamation);
        PutText(own, FormatNumber(k == 0 ? c.MinFreq : c.MaxFreq));
        return;
    }
    const std::optional<double> pair = ReadNumber(other->text());
    // The minimum is first raised to meet the maximum if it went above it, then held at 20 or
    // more. For example, 500 typed against a maximum of 300 becomes 300, and 10 becomes 20. The
    // maximum is handled the mirror way, with a ceiling of 20000.
    if (k == 0) {
        if (pair && *pair < *v) {
            own->setText(other->text());
        }
        if (ReadNumber(own->text()).value_or(0) < 20) {
            own->setText(QStringLiteral("20"));
        }
    } else {
        if (pair && *pair > *v) {
            own->setText(other->text());
        }
        if (ReadNumber(own->text()).value_or(0) > 20000) {
            own->setText(QStringLiteral("20000"));
        }
    }
    // Both boxes are read again after the clamping above. A box that still holds no number keeps
    // the stored limit. Any typed range turns the automatic range off.
    c.MinFreq = ReadNumber(Box(0)->text()).value_or(c.MinFreq);
    c.MaxFreq = ReadNumber(Box(1)->text()).value_or(c.MaxFreq);
    c.AutoRange = false;
    Hand(c);
    FocusCorrCursors();
}

void CorrTwin::ToggleAutoRange()
{
    aeq::Correction c = Object();
    c.AutoRange = !c.AutoRange;
    Hand(c);  // the boxes and the button follow the owner's signal
    FocusCorrCursors();
}

// A range dragged on a plot. If the ends arrive reversed, the minimum box takes the maximum's
// text, which gives an empty range at the maximum. The dragged plot keeps its own focus; the
// others are refocused.
void CorrTwin::RangeDropped(int plot, double low, double high)
{
    PutText(Box(0), FormatNumber(low));
    PutText(Box(1), FormatNumber(high));
    if (high < low) {
        Box(0)->setText(Box(1)->text());
    }
    aeq::Correction c = Object();
    c.MinFreq = ReadNumber(Box(0)->text()).value_or(low);
    c.MaxFreq = ReadNumber(Box(1)->text()).value_or(high);
    c.AutoRange = false;
    Hand(c);
    page_.ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            family_ == 0 ? p.SetFocusCorrMagn() : p.SetFocusCorrPhase();
        }
    });
}

void CorrTwin::FocusCorrCursors()
{
    page_.ForPlots([&](int, AeqPlot& p) { family_ == 0 ? p.SetFocusCorrMagn() : p.SetFocusCorrPhase(); });
}

// Flips the owner's show flag for this family's bands, then applies the new state to the button
// and the plots.
void CorrTwin::ToggleShow()
{
    const aeq::DeviceViewRecord& v = page_.Owner().DeviceView();
    const bool on = family_ == 0 ? v.showMagnBands : v.showPhaseBands;
    page_.Owner().SetShowCorrCursors(family_, !on);
    ApplyShowCorrCursors();
}

// Turning the magnitude cursors off hides a plot's cursor only when ucShowCursor and
// ucShowCursorPost are not both set. The phase family sets the cursor directly from its own flag.
void CorrTwin::ApplyShowCorrCursors()
{
    const aeq::DeviceViewRecord& v = page_.Owner().DeviceView();
    const bool on = family_ == 0 ? v.showMagnBands : v.showPhaseBands;
    page_.Window().Form().UCLabelShow[static_cast<size_t>(family_)]->eStatus(on ? 1 : 0, page_.Context().texts.show);
    page_.ForPlots([&](int, AeqPlot& p) {
        p.SetUcPlotEnabled(true);
        if (family_ == 0) {
            if (on) {
                p.ShowCursor(true);
            } else if (!(p.ucShowCursor() && p.ucShowCursorPost())) {
                p.ShowCursor(false);
            }
        } else {
            p.ShowCursor(on);
        }
    });
    if (on) {
        FocusCorrCursors();
    }
    page_.ForPlots([&](int, AeqPlot& p) { family_ == 0 ? p.ShowCursorAeqCorrCur() : p.ShowCursorAeqCorrCurPhase(); });
}

} // namespace olvo::wizard
