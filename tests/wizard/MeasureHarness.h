#pragma once
// What the measure page's tests share: the test signals in the program
// folder, the wizard's engine with what it was handed noted, the window
// with its measure page on the loopback sound card, and a message sink that
// answers as the test scripts it.

#include "AudioReference.h"
#include "WizardFixture.h"

#include "common/Services.h"
#include "platform/LoopbackAudioBackend.h"
#include "platform/SweepFiles.h"
#include "platform/SweepSignal.h"
#include "support/SwitchOffCommands.h"
#include "support/WizardTestClient.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/WizardEngine.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace olvo::wizard::test {

// The sweep and its inverse in <base>/TS, about 1.4 s long.
inline void WriteTestSignals(const QString& base)
{
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("TS")));
    SweepDesign design;
    design.nominalFrames = 1 << 16;
    const SweepSignal s = MakeSweep(design);
    ASSERT_EQ(WriteSweepFile((base + QLatin1Char('/') + QLatin1String(kSweepFileName)).toStdString(), s.sweep, 48000),
              "");
    ASSERT_EQ(WriteSweepFile((base + QLatin1Char('/') + QLatin1String(kInverseSweepFileName)).toStdString(), s.inverse,
                             48000),
              "");
}

using olvo::test::DeviceSwitchOffCommands;

// The wizard's engine with what the measure page handed it noted: the
// responses it was given and the samples it turned into a spectrum.
class ObservedEngine final : public WizardEngine {
public:
    explicit ObservedEngine(WizardEngine& engine) : engine_(engine) {}

    void ResetWorkState() override { engine_.ResetWorkState(); }
    void GiveResponse(const IrResponse& ir) override
    {
        given.push_back(ir);
        engine_.GiveResponse(ir);
    }
    int AeqMode() const override { return engine_.AeqMode(); }
    int CorrectionType() const override { return engine_.CorrectionType(); }
    void SelectCorrectionType(int type) override { engine_.SelectCorrectionType(type); }
    void LimitFirTaps(int maxTaps) override { engine_.LimitFirTaps(maxTaps); }
    void LimitIirBands(int maxBands) override { engine_.LimitIirBands(maxBands); }
    void SetIirLimits(int rate, double upper, double lower) override { engine_.SetIirLimits(rate, upper, lower); }
    CorrectionSource LastDesign() const override { return engine_.LastDesign(); }
    bool PlotsReady() const override { return engine_.PlotsReady(); }
    void Close() override { engine_.Close(); }
    std::vector<double> DeconvolveSweep(const MeasureRecording& r) const override { return engine_.DeconvolveSweep(r); }
    std::optional<IrResponse> IrToSpectrum(const std::vector<double>& samples) const override
    {
        lastSamples = samples;
        return spectrum ? spectrum(samples) : engine_.IrToSpectrum(samples);
    }
    std::optional<VerifyAnalysis> Verify(std::span<const double> samples, int aeqMode,
                                         ItemAnalysis& item) const override
    {
        return engine_.Verify(samples, aeqMode, item);
    }

    mutable std::vector<double> lastSamples;
    std::vector<IrResponse> given;
    // A spoiled conversion in place of the engine's (the page's own checks).
    std::function<std::optional<IrResponse>(const std::vector<double>&)> spectrum;

private:
    WizardEngine& engine_;
};

// A message sink whose answers a test scripts; it records every box.
class ScriptedMessages final : public MessageSink {
public:
    int Show(const MessageRequest& r) override
    {
        shown.push_back(r);
        return answer ? answer(r) : kMessageOk;
    }
    std::vector<MessageRequest> shown;
    std::function<int(const MessageRequest&)> answer;
};

// The measure page's dialogs shown and run until they close, with what
// `drive` does to them once they show.
inline std::function<int(QDialog&)> DialogsDrivenBy(const std::function<void(QDialog&)>& drive)
{
    return [&drive](QDialog& d) {
        d.show();
        if (drive)
            drive(d);
        olvo::test::WaitUntil([&d] { return !d.isVisible(); }, 30000);
        EXPECT_FALSE(d.isVisible()) << "the window did not close";
        return 0;
    };
}

// The verify plots' side of the page: the samples of each verify
// measurement it handed on.
class RecordedVerifyCurves final : public VerifyCurveLoader {
public:
    bool LoadVerifyCurves(std::span<const double> samples) override
    {
        loads.emplace_back(samples.begin(), samples.end());
        return true;
    }
    std::vector<std::vector<double>> loads;
};

// The window and its measure page on a loopback card; the dialogs run
// until they close, with what `drive` does to them once they show.
struct MeasureHarness {
    // `plots`: the window's plots beyond the measurement's (the listen page's
    // when a test uses it).
    MeasureHarness(WizardContext& context, WizardEngine& wizardEngine, LoopbackSetup card,
                   PlotFactory plots = MakeWizardPlot)
        : context_(context), engine(wizardEngine)
    {
        auto fake = std::make_unique<LoopbackAudioBackend>(std::move(card));
        loopback = fake.get();
        std::vector<std::unique_ptr<AudioBackend>> backends;
        backends.push_back(std::move(fake));
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, MeasurePlotFactory(std::move(plots)),
                                                MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        page = std::make_unique<MeasurePage>(context, *window, engine, std::move(backends), verifyCurves);
        pages.Use(*page);
        page->dialogTickMs = 10;
        page->execDialog = DialogsDrivenBy(drive);
    }

    // The engine has taken the last response and the result refresh put its
    // IR on the three measurement plots.
    bool IrOnTheMeasurePlots() const
    {
        if (context_.aeqState.Busy() || !engine.PlotsReady())
            return false;
        for (WizardPlotFace* face : window->Form().UCPlotMis) {
            const auto* plot = dynamic_cast<const UCPlotMisure*>(face);
            const PlotCurveSlot* ir = plot != nullptr ? plot->Curve(0, 0) : nullptr;
            if (ir == nullptr || !ir->CurveShown || !plot->ucPlotEnabled())
                return false;
        }
        return true;
    }

    WizardContext& context_;
    ObservedEngine engine;
    LoopbackAudioBackend* loopback = nullptr;
    TestPages pages;  // before the window: it outlives it
    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
    RecordedVerifyCurves verifyCurves;
    std::unique_ptr<MeasurePage> page;
    std::function<void(QDialog&)> drive;
};

} // namespace olvo::wizard::test
