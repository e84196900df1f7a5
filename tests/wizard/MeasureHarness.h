#pragma once
// What the measure page's tests share: the test signals in the program
// folder, a stand-in for the correction engine (the reference
// deconvolution, a plain FFT for the IR's spectrum, and the IR family of
// results that the engine would report for a response it was given), the
// window with its measure page on the loopback sound card, and a message
// sink that answers as the test scripts it.

#include "AudioReference.h"

#include "common/Services.h"
#include "platform/LoopbackAudioBackend.h"
#include "platform/RealFft.h"
#include "platform/SweepFiles.h"
#include "platform/SweepSignal.h"
#include "plotcore/PlotScale.h"
#include "support/WizardTestClient.h"
#include "wizard/FrmWizQuelta.h"
#include "wizard/MeasurePage.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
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

// The commands that switch every process of a 4-input, 8-output device and
// of an output channel with its FIR off, in the order they are sent; the
// restore sends the same again.
inline std::vector<int> DeviceSwitchOffCommands()
{
    std::vector<int> once;
    for (int i = 0; i < 4; ++i)
        once.insert(once.end(), {13, 34, 10});
    for (int o = 0; o < 8; ++o)
        once.insert(once.end(), {11, 10});
    once.insert(once.end(), {8, 33});
    return once;
}

// The engine's helpers as far as the measure page's tests look into them:
// the reference deconvolution and a plain FFT for the IR's spectrum, with
// the samples and responses they saw; the response goes on to the work
// state's engine, whose results reach the plots.
class FakeEngine {
public:
    FakeEngine() = default;
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;
    // The hooks go back to what they were: nothing calls into a fake that is gone.
    ~FakeEngine()
    {
        if (hooks_ == nullptr)
            return;
        hooks_->deconvolveSweep = replaced_.deconvolveSweep;
        hooks_->irToSpectrum = replaced_.irToSpectrum;
        hooks_->giveResponseToEngine = replaced_.giveResponseToEngine;
    }

    void Install(WizardHooks& h)
    {
        hooks_ = &h;
        replaced_ = h;
        h.deconvolveSweep = [](const MeasureRecording& r) { return olvo::test::ReferenceDeconvolve(r); };
        h.irToSpectrum = [this](const std::vector<double>& samples) { return IrToSpectrum(samples); };
        h.giveResponseToEngine = [this](const IrResponse& ir) {
            given.push_back(ir);
            replaced_.giveResponseToEngine(ir);
        };
    }

    // The samples from their peak on (less 2 ms), through an FFT: frequency,
    // magnitude (dB) and phase (degrees) on the FFT's bins.
    std::optional<IrResponse> IrToSpectrum(const std::vector<double>& samples)
    {
        lastSamples = samples;
        if (samples.empty())
            return std::nullopt;
        const auto peak = std::max_element(samples.begin(), samples.end(),
                                           [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        const size_t start = static_cast<size_t>(std::max<std::ptrdiff_t>(0, peak - samples.begin() - 96));
        const int n = FftLengthAtLeast(std::max<size_t>(samples.size() - start, 4096));
        RealFft fft(n);
        std::vector<float> frame(static_cast<size_t>(n), 0.0f);
        for (size_t i = start; i < samples.size() && i - start < frame.size(); ++i)
            frame[i - start] = static_cast<float>(samples[i]);
        const std::vector<std::complex<float>> bins = fft.Spectrum(frame);
        IrResponse ir;
        for (size_t k = 0; k < bins.size(); ++k) {
            ir.frequency.push_back(48000.0 * static_cast<double>(k) / n);
            ir.magnitude.push_back(20.0 * plot::PlotLog10(std::max(1e-12, static_cast<double>(std::abs(bins[k])))));
            ir.phase.push_back(std::arg(std::complex<double>(bins[k])) * 180.0 / 3.14159265358979323846);
        }
        return ir;
    }

    std::vector<double> lastSamples;
    std::vector<IrResponse> given;

private:
    WizardHooks* hooks_ = nullptr;
    WizardHooks replaced_;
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

// The window and its measure page on a loopback card, set up as the program
// sets them up; the dialogs run until they close, with what `drive` does to
// them once they show.
struct MeasureHarness {
    // `plots`: the window's plots beyond the measurement's (the listen page's
    // when a test uses it).
    MeasureHarness(WizardContext& context, LoopbackSetup card, PlotFactory plots = MakeWizardPlot) : context_(context)
    {
        auto fake = std::make_unique<LoopbackAudioBackend>(std::move(card));
        loopback = fake.get();
        std::vector<std::unique_ptr<AudioBackend>> backends;
        backends.push_back(std::move(fake));
        window = std::make_unique<FrmWizQuelta>(context, MeasurePlotFactory(std::move(plots)));
        page = std::make_unique<MeasurePage>(context, *window, std::move(backends));
        engine.Install(context.hooks);
        page->dialogTickMs = 10;
        page->execDialog = [this](QDialog& d) {
            d.show();
            if (drive)
                drive(d);
            olvo::test::WaitUntil([&d] { return !d.isVisible(); }, 30000);
            EXPECT_FALSE(d.isVisible()) << "the window did not close";
            return 0;
        };
    }

    // The engine has taken the last response and the result refresh put its
    // IR on the three measurement plots.
    bool IrOnTheMeasurePlots() const
    {
        if (context_.aeqState.Busy() || !context_.hooks.plotsReady())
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
    FakeEngine engine;
    LoopbackAudioBackend* loopback = nullptr;
    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<MeasurePage> page;
    std::function<void(QDialog&)> drive;
};

} // namespace olvo::wizard::test
