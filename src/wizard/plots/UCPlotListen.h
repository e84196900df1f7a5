#pragma once
// The plots of the wizard's listen page, one class configured twice:
//
// - UCPlotListen, the listen plot: three instances show the curves of the
//   stored correction item the page shows (IR-C, IR-CS, AEQ, target, post
//   EQ and the equalised curves), keep their trace order and visibility in
//   trace files and save them whenever the user changes them;
// - UCPlotVerify, the verify plot: three instances show a verification, the
//   loudspeaker before and after correction beside the predicted equalised
//   response; they keep no trace files.
//
// Each is the wizard's plot view (WizardPlotView: grid, tool bar, navigation,
// history, read-out, mouse zoom and pan) over its family's own range tables,
// trace selector and curve sets, with the level axis of the impulse
// response down to -200 dB, no widest time zoom, its own auto-fit from the
// curves it draws and the default time view of its family. The two families
// share no table: nothing done on one plot changes another plot's view.

#include "wizard/plots/ListenCurves.h"
#include "wizard/plots/WizardPlotView.h"

#include <QVariantMap>

namespace olvo {

// Module data of one family (listen or verify) shared by its three plots and
// the window; it lives as long as the window.
struct ListenPlotShared : PlotFamilyData {
    // The default time view (s): auto-fit and default view of the time kind.
    double timeDefaultMin = 0.0;
    double timeDefaultMax = 0.0;
    // The curves, read in place (none: nothing is drawn). The verify plots
    // draw from both sets.
    const ListenCurveSet* listen = nullptr;
    const VerifyCurveSet* verify = nullptr;
};

// The window's side of the listen page's plots.
class ListenPlotHost : public WizardPlotHost {
public:
    // SaveAllPlotTraces: the trace files of the calculation and listen plots,
    // after a listen plot's trace order or visibility changed.
    virtual void SaveAllPlotTraces() {}
};

class UCPlotListen : public WizardPlotView {
    Q_OBJECT
public:
    enum class Variant { Listen, Verify };

    UCPlotListen(ListenPlotShared& shared, ListenPlotHost& host, QWidget* parent = nullptr)
        : UCPlotListen(Variant::Listen, shared, host, parent)
    {
    }
    ~UCPlotListen() override;

    Variant Configuration() const { return variant_; }

    // The kind shown (0..4): the title, the tool bar, the selector and a redraw.
    void SetUcPlotType(int value);
    // A full reset of the view and the layout; traces and histories stay.
    void InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled);
    // The plot-kind menu's choice; the kind already shown changes nothing.
    void MenuPlotType(int index);
    // The traces for the counts (listen 2, 7, 4, 4, 4; verify 2, 5, 5, 5, 5).
    void InitCurve(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    // A curve of the family's curve sets is delivered: its trace takes its
    // catalogue colour; redraws when its kind is shown.
    void AddCurve_Listen(int ix, int nTypePlot);
    // The catalogue's colours into the curves and the selector, and a redraw.
    void RefreshColorCurve();
    void RefreshPlotTracke() {}

protected:
    UCPlotListen(Variant variant, ListenPlotShared& shared, ListenPlotHost& host, QWidget* parent);

    bool FitRange(int kind, PlotRangeRecord& range) override;
    std::pair<double, double> DefaultTimeRange() const override;
    void DrawTraces(QPainter& painter) override;
    void ShowWrongValueBox() override;
    void AfterTraceOrderTaken() override;

private:
    std::optional<PlotCurve> TraceCurve(int kind, int trace) const;

    Variant variant_;
    ListenPlotShared& shared_;
    ListenPlotHost& listenHost_;
};

// The verify plot: the listen plot's class with the verify configuration.
class UCPlotVerify final : public UCPlotListen {
    Q_OBJECT
public:
    UCPlotVerify(ListenPlotShared& shared, ListenPlotHost& host, QWidget* parent = nullptr)
        : UCPlotListen(Variant::Verify, shared, host, parent)
    {
    }
    void AddCurve_Verify(int ix, int nTypePlot) { AddCurve_Listen(ix, nTypePlot); }
};

} // namespace olvo
