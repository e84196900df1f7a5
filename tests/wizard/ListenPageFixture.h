#pragma once
// A stand-in for the listen page: the wizard's listen plots (ListenPlots)
// made through its plot factory, three listen plots stacked in one column
// and three verify plots in another, set up as the window's start does,
// with the shared plot-kind menu routed by owner and the window's
// SaveAllPlotTraces counted. Two stored items are made up from the
// synthetic correction result, as the listen page's reader would fill the
// listen curve set; a stand-in engine gives known After curves of a
// verification (the plots' own tests: the program's verification runs the
// engine, see the end-to-end tests).

#include "support/FakeServices.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/state/WizardEngine.h"
#include "wizard/plots/PlotKindMenu.h"
#include "wizard/plots/SyntheticCurves.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cmath>

namespace olvo::wizard::test {

// Item A: the synthetic correction result as a stored item.
inline ListenCurveSet ListenItemA(int fftPoints = 2049)
{
    return olvo::test::MakeListenCurveSet(olvo::test::MakeSyntheticResult(fftPoints));
}

// Item B: a second item of the same loudspeaker, a gentler correction
// towards a flatter target without post EQ.
inline ListenCurveSet ListenItemB()
{
    ListenCurveSet s = ListenItemA();
    for (size_t i = 0; i < s.target.size(); ++i) {
        s.target[i] = 0.5 * s.target[i] - 2.0;
        s.postEq[i] = 0.0;
        s.targetPostEq[i] = s.target[i];
        s.aeq.magnitude[i] *= 0.6;
        s.irCEqualized.magnitude[i] = 0.5 * s.irCEqualized.magnitude[i] + 0.5 * s.target[i];
        s.irCSEqualized.magnitude[i] = 0.5 * s.irCSEqualized.magnitude[i] + 0.5 * s.target[i];
        for (ResultFrequencyCurves* f : {&s.aeq, &s.irCEqualized, &s.irCSEqualized}) {
            f->phase[i] *= 0.7;
            f->unwrappedPhase[i] *= 0.7;
            f->groupDelay[i] = 0.7 * f->groupDelay[i] + 1.0;
        }
    }
    for (ResultTimeCurve* t : {&s.aeqTime, &s.irCEqualizedTime}) {
        for (size_t i = 0; i < t->linear.size(); ++i) {
            t->linear[i] *= 0.6;
            t->decibel[i] = std::max(-200.0, t->decibel[i] - 4.4);
        }
    }
    return s;
}

// A stand-in for the engine's verification: the After curves are the item's
// equalised curves with a small known ripple, the phases in radians.
inline VerifyAnalysis AfterCurvesOf(const ListenCurveSet& item)
{
    VerifyAnalysis a;
    a.freqLin = item.correctionAxis.linear;
    a.freqLog = item.correctionAxis.log;
    const size_t n = a.freqLin.size();
    auto ripple = [&](size_t i, double depth) { return depth * std::sin(a.freqLog[i] * 9.0); };
    for (size_t i = 0; i < n; ++i) {
        a.magC.push_back(item.irCEqualized.magnitude[i] + ripple(i, 0.8));
        a.magCS.push_back(item.irCSEqualized.magnitude[i] + ripple(i, 0.3));
        a.phaseC.push_back(item.irCEqualized.phase[i] / 57.2957795130823);
        a.phaseCS.push_back(item.irCSEqualized.phase[i] / 57.2957795130823);
        a.unwrappedC.push_back((item.irCEqualized.unwrappedPhase[i] - 30.0) / 57.2957795130823);
        a.unwrappedCS.push_back((item.irCSEqualized.unwrappedPhase[i] - 20.0) / 57.2957795130823);
        a.groupDelayC.push_back(item.irCEqualized.groupDelay[i] + 0.4);
        a.groupDelayCS.push_back(item.irCSEqualized.groupDelay[i] + 0.2);
    }
    a.afterIr = item.irCEqualizedTime.linear;
    a.afterIrLevel = item.irCEqualizedTime.decibel;
    for (double& v : a.afterIr)
        v *= 0.9;
    return a;
}

// An engine that only verifies, with the answer the test gives; the plots
// ask it nothing else.
class VerificationEngine final : public WizardEngine {
public:
    std::function<std::optional<VerifyAnalysis>(std::span<const double> samples, int aeqMode)> answer;

    std::optional<VerifyAnalysis> Verify(std::span<const double> samples, int aeqMode,
                                         ItemAnalysis&) const override
    {
        return answer(samples, aeqMode);
    }
    void ResetWorkState() override { Unexpected(); }
    void GiveResponse(const IrResponse&) override { Unexpected(); }
    int AeqMode() const override { return Unexpected(), 0; }
    int CorrectionType() const override { return Unexpected(), 0; }
    void SelectCorrectionType(int) override { Unexpected(); }
    void LimitFirTaps(int) override { Unexpected(); }
    void LimitIirBands(int) override { Unexpected(); }
    void SetIirLimits(int, double, double) override { Unexpected(); }
    CorrectionSource LastDesign() const override { return Unexpected(), CorrectionSource{}; }
    bool PlotsReady() const override { return Unexpected(), false; }
    void Close() override { Unexpected(); }
    std::vector<double> DeconvolveSweep(const MeasureRecording&) const override { return Unexpected(), std::vector<double>(); }
    std::optional<IrResponse> IrToSpectrum(const std::vector<double>&) const override
    {
        return Unexpected(), std::nullopt;
    }

private:
    static void Unexpected() { ADD_FAILURE() << "the listen plots asked the engine for more than a verification"; }
};

class ListenPage : public QWidget {
public:
    explicit ListenPage(const QString& aeqFolder) : plots(aeqFolder, engine)
    {
        menu = new PlotKindMenu(this);
        menu->SetRoute(kMenuOwnerListen, [this](int index, int kind) {
            if (index >= 0 && index <= 2)
                plots.listenPlots[static_cast<size_t>(index)]->MenuPlotType(kind);
        });
        menu->SetRoute(kMenuOwnerVerify, [this](int index, int kind) {
            if (index >= 0 && index <= 2)
                plots.verifyPlots[static_cast<size_t>(index)]->MenuPlotType(kind);
        });
        plots.popupMenu = [this](int owner, int index, const QPoint& at) { menu->Popup(owner, index, at); };
        plots.saveAllPlotTraces = [this] {
            ++saveAllCount;
            plots.SaveTraceFiles();
        };
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const PlotFactory factory = plots.Factory();
        for (QWidget*& column : columns) {
            column = new QWidget(this);
            auto* stack = new QVBoxLayout(column);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(4);
            layout->addWidget(column);
        }
        for (int i = 0; i < 3; ++i) {
            for (int f = 0; f < 2; ++f) {
                QWidget* w = factory(f == 0 ? PlotFamily::Listen : PlotFamily::Verify, i, columns[f])->Widget();
                w->setMinimumSize(1200, 290);
                columns[f]->layout()->addWidget(w);
            }
        }
        columns[1]->hide();
        resize(1200, 900);
        plots.ResetPlots();
        plots.LoadTraceFiles();
    }

    // The listen page's reader: the item's curves, its default time view
    // from its impulse responses and the default unwrapped-phase and
    // group-delay ranges from its curves, then the curves to the plots.
    void ShowItem(const ListenCurveSet& item, const ListenItemTiming& timing = {})
    {
        plots.listenCurves = item;
        plots.item = timing;
        ListenPlotShared& l = plots.listen;
        l.timeDefaultMin = std::min(item.irCTime.axis.front(), item.irCEqualizedTime.axis.front());
        l.timeDefaultMax = std::max(item.irCTime.axis.back(), item.irCEqualizedTime.axis.back());
        const auto unwrapped = FitUnwrappedRange(ListenFitCurves(item, 3));
        const auto groupDelay = FitGroupDelayRange(ListenFitCurves(item, 4));
        for (int i = 0; i < 3; ++i) {
            PlotRangeRecord& t = *l.ranges.Record(0, i);
            t.XMin = l.timeDefaultMin;
            t.XMax = l.timeDefaultMax;
            PlotRangeRecord& u = *l.ranges.Record(3, i);
            u.YMin = u.YMinDefault = unwrapped.first;
            u.YMax = u.YMaxDefault = unwrapped.second;
            PlotRangeRecord& g = *l.ranges.Record(4, i);
            g.YMin = g.YMinDefault = groupDelay.first;
            g.YMax = g.YMaxDefault = groupDelay.second;
        }
        plots.ShowListenCurves();
    }

    // A verification with the stand-in engine.
    bool Verify(const ListenItemTiming& timing = {})
    {
        plots.item = timing;
        engine.answer = [this](std::span<const double> samples, int mode) -> std::optional<VerifyAnalysis> {
            lastSamples = samples.size();
            lastMode = mode;
            return AfterCurvesOf(plots.listenCurves);
        };
        return plots.LoadVerifyCurves(std::vector<double>(4800, 0.1));
    }

    void ShowVerifyPlots(bool shown)
    {
        columns[0]->setVisible(!shown);
        columns[1]->setVisible(shown);
    }

    UCPlotListen& Listen(int i) { return *plots.listenPlots[static_cast<size_t>(i)]; }
    UCPlotVerify& VerifyPlot(int i) { return *plots.verifyPlots[static_cast<size_t>(i)]; }
    QWidget* ListenColumn() const { return columns[0]; }
    QWidget* VerifyColumn() const { return columns[1]; }

    VerificationEngine engine;
    ListenPlots plots;
    PlotKindMenu* menu = nullptr;
    std::array<QWidget*, 2> columns{};
    int saveAllCount = 0;
    size_t lastSamples = 0;
    int lastMode = -1;
};

} // namespace olvo::wizard::test
