/*
 * Assembles a test harness widget around three UCPlotCalcolate plots. The plots share one
 * CalcPlotShared record and call back into the harness, which is passed as both host references
 * each plot takes. Construction wires the menu routes, stacks the plots, then runs ResetAeqState,
 * which also reads any trace files from the given folder. Curves arrive only when TakeResults
 * later hands the synthetic result through HandResults. The shared record keeps a pointer into
 * result.curves, so result must stay alive for as long as the plots draw. Host calls leave their
 * traces in public counters and lists that the tests read directly.
 */
#pragma once
// A small stand-in for the wizard window's correction page: three
// calculation plots stacked as the window stacks them, set up as its load
// does, fed with a made-up correction result as its data handler does, with
// the shared plot-kind menu routed by owner, the window's range fits and the
// pointer's leaving a plot. It records what the plots raise.

#include "support/FakeServices.h"
#include "wizard/plots/PlotKindMenu.h"
#include "wizard/plots/SyntheticCurves.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cmath>
#include <vector>

namespace olvo::test {

// The texts the plots look up, in English or Spanish.
inline void InstallPlotTexts(FakeTextLookup& lookup, bool spanish)
{
    // Each row is a lookup key, then its English text (index 1), then its Spanish text (index 2).
    const std::vector<std::array<const char*, 3>> texts = {
        {"StrUcMenu_0", "IR TIME", "RESPUESTA AL IMPULSO"},
        {"StrMAGNITUDE", "MAGNITUDE", "MAGNITUD"},
        {"StrPHASE", "PHASE", "FASE"},
        {"StrUcMenu_3", "UNWRAPPED PHASE", "FASE DESENROLLADA"},
        {"StrUcMenu_4", "GROUP DELAY", "RETARDO DE GRUPO"},
        {"StrUcMenu_5", "NONE", "NINGUNO"},
        {"StrWrongValue", "Wrong value", "Valor incorrecto"},
        {"StrPLOT", "PLOT", "GRAFICO"},
        {"StrIRCutWin", "IR Cut Window", "Ventana de corte IR"},
        {"StrXToOriginalLC", "Time view to the IR span", "Vista de tiempo al IR"},
        {"StrYToOriginalLC", "Y to original", "Y al original"},
        {"StrXZoomLC", "Zoom a time band", "Ampliar una banda de tiempo"},
        {"StrYZoomLC", "Zoom a value band", "Ampliar una banda de valores"},
        {"StrXShiftLC", "Shift the time axis", "Desplazar el eje de tiempo"},
        {"StrYShiftLC", "Shift the value axis", "Desplazar el eje de valores"},
        {"StrXZoomOutLC", "Time zoom out", "Reducir tiempo"},
        {"StrYZoomOutLC", "Y zoom out", "Reducir Y"},
        {"StrXZoomInLC", "Time zoom in", "Ampliar tiempo"},
        {"StrYZoomInLC", "Y zoom in", "Ampliar Y"},
        {"StrXZoomAllLC", "Fit the IR span", "Ajustar al IR"},
        {"StrYZoomAllLC", "Fit the curves", "Ajustar a las curvas"},
        {"StrUndoLC", "Undo view", "Deshacer vista"},
        {"StrRedoLC", "Redo view", "Rehacer vista"},
        {"StrXMinLC", "Start time (ms)", "Tiempo inicial (ms)"},
        {"StrYMinLC", "Lower limit", "Limite inferior"},
        {"StrXMaxLC", "End time (ms)", "Tiempo final (ms)"},
        {"StrYMaxLC", "Upper limit", "Limite superior"},
    };
    // Clearing first means that after each call the lookup holds exactly this table in one
    // language, with nothing left over from the language installed before.
    lookup.texts.clear();
    for (const auto& t : texts)
        lookup.texts.insert(QString::fromLatin1(t[0]), QString::fromLatin1(spanish ? t[2] : t[1]));
}

// The window's handler of a new result, for any three calculation plots:
// the curves and ranges into the shared data, drawing off, every stored
// trace handed, drawing on, the view histories restarted.
inline void HandResults(CalcPlotShared& shared, const SyntheticResult& result,
                        const std::array<UCPlotCalcolate*, 3>& plots)
{
    // Only a pointer is stored, so result must outlive every draw that reads shared.curves; in
    // CalcPlotDemo both are members of the same object.
    shared.curves = &result.curves;
    shared.levels = result.levels;
    shared.irTimeSpan = {result.timeFirst, result.timeLast};
    // The IR cut window is fixed at -2 ms to 30 ms, given in seconds like the time range; the
    // marker test expects the markers at exactly these two times.
    shared.irWindowStart = -0.002;
    shared.irWindowStop = 0.030;
    // Every plot's time record gets the whole span of the result, so a fresh time view shows the
    // entire impulse response.
    for (PlotRangeRecord& r : shared.ranges.time) {
        r.XMin = result.timeFirst;
        r.XMax = result.timeLast;
    }
    for (PlotRangeRecord& r : shared.ranges.unwrappedPhase) {
        // The limits go one whole 180-degree step past the data. For example, unwrapMax 250 gives
        // floor(1.39) + 1 = 2, so the maximum is 360; unwrapMin -400 gives floor(2.22) + 1 = 3, so
        // the minimum is -540. An exact multiple still steps out: a maximum of 180 gives 360. A
        // minimum of zero or above always gives -180.
        r.YMax = 180.0 * (std::floor(result.unwrapMax / 180.0) + 1);
        r.YMin = result.unwrapMin < 0 ? -180.0 * (std::floor(std::fabs(result.unwrapMin) / 180.0) + 1) : -180.0;
        // The fit is also stored as the default, so ClickToOriginal on the unwrapped kind comes
        // back to this range.
        r.YMinDefault = r.YMin;
        r.YMaxDefault = r.YMax;
    }
    for (PlotRangeRecord& r : shared.ranges.groupDelay) {
        // The group delay starts at ±10, which is also its default view.
        r.YMin = r.YMinDefault = -10.0;
        r.YMax = r.YMaxDefault = 10.0;
    }
    // All three plots are disabled before any curve is handed, so the AddCurve calls below draw
    // nothing. The guard toggles only a plot whose state differs.
    for (UCPlotCalcolate* p : plots)
        if (p->ucPlotEnabled())
            p->SetUcPlotEnabled(false);
    for (UCPlotCalcolate* p : plots) {
        // Kinds 0 to 4 each take TraceCount traces. Trace 2 is handed only for kind 0, so the
        // other kinds' selectors hide row 2 while the time kind shows it as the IR cut window.
        for (int kind = 0; kind <= 4; ++kind) {
            const int count = TraceCount(PlotFamily::Calculation, kind);
            for (int t = 0; t < count; ++t)
                if (kind == 0 || t != 2)
                    p->AddCurve(t, kind, shared.colourTables.Colour(PlotFamily::Calculation, kind, t));
        }
    }
    // Re-enabling gives each plot one redraw with every curve in place; the start-up test expects
    // RedrawCount to be exactly 1 afterwards.
    for (UCPlotCalcolate* p : plots)
        if (!p->ucPlotEnabled())
            p->SetUcPlotEnabled(true);
    // View histories restart last, so undo begins from the views of this result.
    for (UCPlotCalcolate* p : plots)
        p->ReInitUndo();
}

// The widget is both the parent of the plots and the CalcPlotHost they call; its public members
// are read and changed directly by the tests.
class CalcPlotDemo : public QWidget, public CalcPlotHost {
public:
    // fftPoints only sizes the synthetic result; result is built in the initializer, before the
    // body uses it.
    explicit CalcPlotDemo(const QString& aeqFolder, int fftPoints = 2049) : result(MakeSyntheticResult(fftPoints))
    {
        shared.aeqFolder = aeqFolder;
        menu = new PlotKindMenu(this);
        // The calculation route forwards the chosen kind to the plot at the given index. An index
        // outside 0 to 2 is ignored, so a stray popup never indexes past the array.
        menu->SetRoute(kMenuOwnerCalculation, [this](int index, int kind) {
            if (index >= 0 && index <= 2)
                plots[static_cast<size_t>(index)]->MenuPlotType(kind);
        });
        // Measurement-owned clicks only record the (index, kind) pair; no plot changes, as the
        // menu test checks with {1, 4}.
        menu->SetRoute(kMenuOwnerMeasurement, [this](int index, int kind) { measurementRoutes.push_back({index, kind}); });
        auto* layout = new QVBoxLayout(this);
        // Zero margins and spacing stack the three 1000x300 plots edge to edge, so together they
        // fill the 1000x900 window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (size_t i = 0; i < plots.size(); ++i) {
            // Each plot gets the shared record, the demo twice as host, and the demo as its Qt
            // parent, so the plots are deleted with the demo.
            plots[i] = new UCPlotCalcolate(shared, *this, *this, this);
            plots[i]->setMinimumSize(1000, 300);
            // The filter routes each plot's events through eventFilter below, which is where a
            // Leave hides the read-out.
            plots[i]->installEventFilter(this);
            layout->addWidget(plots[i]);
        }
        resize(1000, 900);
        // Running the load here means a second CalcPlotDemo over the same folder picks up the
        // trace files the first one saved.
        ResetAeqState();
    }

    // The window's load: every plot set up, kinds 0, 1 and 2, no curve yet.
    void ResetAeqState()
    {
        // The five InitCurve counts are the last trace index of kinds 0 to 4. Kind 0 has traces 0
        // to 4 and kind 1 has 0 to 9, as Traces().Last and the visibility vectors in the tests
        // show.
        for (size_t i = 0; i < plots.size(); ++i) {
            UCPlotCalcolate& p = *plots[i];
            p.SetUcPlotIdx(static_cast<int>(i));
            p.InitCurve(4, 9, 6, 6, 6);
            p.SetUcPlotType(3);
            p.InitPlot(static_cast<int>(i), 0, false);
        }
        // Only after every plot is set up does plot i switch to kind i: time, magnitude and phase
        // from top to bottom.
        for (size_t i = 0; i < plots.size(); ++i)
            plots[i]->SetUcPlotType(static_cast<int>(i));
        // Every plot's magnitude record gets a view of 10 Hz to 22 kHz and ±15 dB; the tests
        // expect ±15 both at start and after ClickToOriginal.
        for (PlotRangeRecord& r : shared.ranges.magnitude) {
            r.XMin = 10.0;
            r.XMax = 22000.0;
            r.YMin = -15.0;
            r.YMax = 15.0;
        }
        // This returns false when no trace file exists for plot i, and the plot keeps its default
        // visibility and order.
        for (size_t i = 0; i < plots.size(); ++i)
            plots[i]->LoaPlotTraces(static_cast<int>(i));
    }

    // The data handler: disable, hand every stored trace, enable, restart histories.
    void TakeResults() { HandResults(shared, result, plots); }

    // CalcPlotHost.
    void PopupPlotKindMenu(int owner, int plotIndex, const QPoint& position) override
    {
        // The shared menu remembers the owner and plot index, which is how a later item click
        // finds its route.
        menu->Popup(owner, plotIndex, position);
    }
    // This applies the same rule as HandResults to every plot's unwrapped record, but leaves the
    // defaults alone. unwrapFits counts the calls, so a test can tell that the fit went through
    // the window.
    void CheckMinMaxPlotUnWrap() override
    {
        ++unwrapFits;
        for (PlotRangeRecord& r : shared.ranges.unwrappedPhase) {
            r.YMax = 180.0 * (std::floor(result.unwrapMax / 180.0) + 1);
            r.YMin = result.unwrapMin < 0 ? -180.0 * (std::floor(std::fabs(result.unwrapMin) / 180.0) + 1) : -180.0;
        }
    }
    // The maximum goes one 10 ns step past the data: groupMax 23 gives floor(2.3) + 1 = 3, so 30.
    // The minimum is capped at -0.001 before rounding, so it is never above -10. For example,
    // groupMin 5 becomes -0.001 and gives -10, while groupMin -25 gives floor(2.5) + 1 = 3, so
    // -30.
    void CheckMinMaxPlotGroupDly() override
    {
        ++groupFits;
        for (PlotRangeRecord& r : shared.ranges.groupDelay) {
            r.YMax = 10.0 * (std::floor(result.groupMax / 10.0) + 1);
            r.YMin = -10.0 * (std::floor(std::fabs(std::min(result.groupMin, -0.001)) / 10.0) + 1);
        }
    }
    // Even box numbers read 300 and odd ones 8000; the marker test expects these two strings in
    // SetCursorCorr.
    QString TextFreqMinMax(int box) const override
    {
        return box % 2 == 0 ? QStringLiteral("300") : QStringLiteral("8000");
    }

    CalcPlotShared shared;
    SyntheticResult result;
    PlotKindMenu* menu = nullptr;
    std::array<UCPlotCalcolate*, 3> plots{};
    // These are the (plot index, kind) pairs that reached the measurement route, in order.
    std::vector<std::pair<int, int>> measurementRoutes;
    // unwrapFits and groupFits count calls to the two fit callbacks; the range values themselves
    // live in shared.
    int unwrapFits = 0;
    int groupFits = 0;

protected:
    // The window hides a plot's read-out while the pointer is outside it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a Leave on a UCPlotCalcolate hides the read-out. The base class result is returned,
        // so no event is swallowed.
        if (event->type() == QEvent::Leave)
            if (auto* p = qobject_cast<UCPlotCalcolate*>(watched))
                p->hideLabelShowAxis();
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace olvo::test
