// The target and post-EQ PEQ twins.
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

// mode_ 0 is the target; every other value is the post EQ.
GridTab* PeqTwin::Grid() const { return page_.Grid(mode_ == 0 ? kGridEQTarget : kGridEQpostTarget); }

// A copy resized to kPeqBandCount, so any row index below that count can be used, even when the
// stored list is shorter.
std::vector<aeq::PeqBand> PeqTwin::Bands() const
{
    const aeq::Param& w = page_.Owner().Working();
    std::vector<aeq::PeqBand> b = mode_ == 0 ? w.target.Bands : w.postEq.Bands;
    b.resize(aeq::kPeqBandCount);
    return b;
}

// Only the bands are replaced; every other field of the target or post EQ is copied back
// unchanged.
void PeqTwin::Send(const std::vector<aeq::PeqBand>& bands)
{
    AeqWorkStateOwner& o = page_.Owner();
    if (mode_ == 0) {
        aeq::Target t = o.Working().target;
        t.Bands = bands;
        o.SetTarget(t);
    } else {
        aeq::PostEq p = o.Working().postEq;
        p.Bands = bands;
        o.SetPostEq(p);
    }
}

void PeqTwin::ShowCursorsExcept(int plot)
{
    page_.ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            mode_ == 0 ? p.SetUcShowCursor(true) : p.SetUcShowCursorPost(true);
        }
    });
}

// Nothing is sent when the band is out of range or switched off. The plot passed in is left out of
// the cursor update.
void PeqTwin::Apply(int plot, const std::vector<aeq::PeqBand>& bands, int band)
{
    if (band < 0 || static_cast<size_t>(band) >= bands.size() || !bands[static_cast<size_t>(band)].BandOn) {
        return;
    }
    // The target places its cursors first, the post EQ sends first.
    if (mode_ == 0) {
        ShowCursorsExcept(plot);
        Send(bands);
    } else {
        Send(bands);
        ShowCursorsExcept(plot);
    }
}

void PeqTwin::SendAndShow(const std::vector<aeq::PeqBand>& bands)
{
    Send(bands);
    ShowCursorsExcept(-1);
}

// Marks the preset as modified once. Later calls return early and store nothing. The target's
// curve kind is passed back unchanged.
void PeqTwin::Marked()
{
    AeqWorkStateOwner& o = page_.Owner();
    AeqPreset p = mode_ == 0 ? o.TargetPreset() : o.PostPreset();
    if (p.modified) {
        return;
    }
    p.modified = true;
    mode_ == 0 ? o.SetTargetPreset(p, o.TargetCurveKind()) : o.SetPostPreset(p);
}

void PeqTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, row);
    std::vector<aeq::PeqBand> bands = Bands();
    if (r == nullptr || static_cast<size_t>(row) >= bands.size()) {
        return;
    }
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    currentBand = row;
    aeq::PeqBand& b = bands[static_cast<size_t>(row)];
    b.BandGain = Num(r->strCol2);
    b.BandQ = Num(r->strCol3);
    b.BandFreq = Num(r->strCol1);
    b.BandOn = true;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, t1, t2, t3);
    }
    // Plot 0 is passed as the source, so every other plot shows its cursor.
    Apply(0, bands, row);
    Marked();
}

void PeqTwin::Dragged(int plot, int band, double frequency, double gain)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, band);
    std::vector<aeq::PeqBand> bands = Bands();
    if (r == nullptr || static_cast<size_t>(band) >= bands.size()) {
        return;
    }
    // The frequency is rounded to whole Hz and the gain to 0.1 before comparing. A drag from
    // 1000.4 to 1000.3 Hz at the same gain therefore stores nothing, although the band itself
    // keeps the unrounded values.
    const std::string f = Txt(RoundHalfEven(frequency));
    const std::string g = Txt(aeq::RoundDecimals(gain, 1));
    if (f != r->strCol1 || g != r->strCol2) {
        aeq::PeqBand& b = bands[static_cast<size_t>(band)];
        r->strCol1 = f;
        r->strCol2 = g;
        r->strCol3 = Txt(b.BandQ);
        r->RowEnabled = true;
        currentBand = band;
        b.BandGain = gain;
        b.BandFreq = frequency;
        b.BandOn = true;
        page_.Owner().SetRows(Table(), rows);
        if (GridTab* grid = Grid()) {
            grid->RefreshRow(band, QString::fromStdString(f), QString::fromStdString(g), QString::fromStdString(r->strCol3));
        }
        Apply(plot, bands, currentBand);
        Marked();
    }
    // The grid's selection follows the current band even when nothing was stored.
    if (GridTab* grid = Grid()) {
        grid->setSelection(currentBand);
    }
}

void PeqTwin::Picked(int plot, int band)
{
    currentBand = band;
    ShowCursorsExcept(plot);
}

void PeqTwin::Select(int row)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = ChooseRow(rows, row);
    page_.Owner().SetRows(Table(), rows);
    // The focus is cleared on every plot and set again only when the chosen row is enabled.
    const bool enabled = r != nullptr && r->RowEnabled;
    page_.ForPlots([&](int, AeqPlot& p) {
        CalcParamMarkers& m = p.Markers();
        mode_ == 0 ? m.LostFocusPEQ() : m.LostFocusPEQPost();
        if (enabled) {
            mode_ == 0 ? m.SetFocusPEQ(row) : m.SetFocusPEQPost(row);
        }
    });
}

void PeqTwin::Add()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    NoGrid none;
    if (!AddGridRow(rows, none)) {
        return;
    }
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) { mode_ == 0 ? p.Markers().LostFocusPEQ() : p.Markers().LostFocusPEQPost(); });
}

void PeqTwin::Remove()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    std::vector<aeq::PeqBand> bands = Bands();
    GridTab* g = Grid();
    // With no row selected, clearing all leaves every band switched on at a gain of 0. With a row
    // selected, only that band's gain is zeroed, and RemoveGridRow works on the band copy through
    // LocalBands.
    if (rows.SelectedItem < 0) {
        if (!AskRemove(true)) {
            return;
        }
        ClearAll(rows);
        for (aeq::PeqBand& b : bands) {
            b.BandGain = 0.0;
            b.BandOn = true;
        }
        if (g != nullptr) {
            g->RemoveRow(true, 0);
        }
    } else {
        if (!AskRemove(false)) {
            return;
        }
        const int r = rows.SelectedItem;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        bands[static_cast<size_t>(r)].BandGain = 0.0;
        NoGrid none;
        LocalBands local(bands);
        RemoveGridRow(rows, r, none, RowTableKind::Peq, &local, QString());
    }
    page_.Owner().SetRows(Table(), rows);
    // All bands are sent, and cursors are shown on all plots.
    SendAndShow(bands);
    if (g != nullptr) {
        g->setSelection(-1);
    }
    Marked();
}

// Clears the row flags and the grid selection, then removes this mode's PEQ focus from every plot.
void PeqTwin::LostFocus()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    ClearGridRowFlags(rows);
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) { mode_ == 0 ? p.Markers().LostFocusPEQ() : p.Markers().LostFocusPEQPost(); });
}

} // namespace olvo::wizard
