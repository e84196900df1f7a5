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

// The engine as far as the measure page needs it.
class FakeEngine {
public:
    explicit FakeEngine(EngineResultCurves& curves) : curves_(curves) {}

    void Install(WizardHooks& h, MeasurePage* page)
    {
        page_ = page;
        h.deconvolveSweep = [](const MeasureRecording& r) { return olvo::test::ReferenceDeconvolve(r); };
        h.irToSpectrum = [this](const std::vector<double>& samples) { return IrToSpectrum(samples); };
        h.giveResponseToEngine = [this](const IrResponse& ir) { TakeResponse(ir); };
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

    // The IR family of a response (the bins of an FFT, or any table):
    // its axes, magnitude, phase, unwrapped phase and group delay, and the
    // impulse response back in time where the bins allow; then the page
    // hears of it as of the engine's report.
    void TakeResponse(const IrResponse& ir)
    {
        given.push_back(ir);
        EngineResultCurves& c = curves_;
        c.irAxis.linear = ir.frequency;
        c.irAxis.log.clear();
        for (double f : ir.frequency)
            c.irAxis.log.push_back(plot::PlotLog10(f));
        c.ir.magnitude = ir.magnitude;
        c.ir.phase = ir.phase;
        c.ir.unwrappedPhase = ir.phase;
        for (size_t k = 1; k < ir.phase.size(); ++k) {
            const double step = std::remainder(ir.phase[k] - ir.phase[k - 1], 360.0);
            c.ir.unwrappedPhase[k] = c.ir.unwrappedPhase[k - 1] + step;
        }
        c.ir.groupDelay.assign(ir.phase.size(), 0.0);
        for (size_t k = 1; k + 1 < ir.phase.size(); ++k) {
            const double df = ir.frequency[k + 1] - ir.frequency[k - 1];
            if (df > 0.0)
                c.ir.groupDelay[k] = -(c.ir.unwrappedPhase[k + 1] - c.ir.unwrappedPhase[k - 1]) / (360.0 * df) * 1000.0;
        }
        TimeCurve(ir);
        if (page_ != nullptr)
            page_->TakeIrResults();
    }

    std::vector<double> lastSamples;
    std::vector<IrResponse> given;

private:
    void TimeCurve(const IrResponse& ir)
    {
        ResultTimeCurve& t = curves_.irTime;
        t = {};
        const size_t bins = ir.frequency.size();
        const int n = static_cast<int>(2 * (bins - 1));
        if (bins < 3 || (n & (n - 1)) != 0 || std::fabs(ir.frequency[1] - 48000.0 / n) > 1e-6)
            return;
        std::vector<std::complex<float>> spectrum(bins);
        for (size_t k = 0; k < bins; ++k)
            spectrum[k] = std::polar(static_cast<float>(std::pow(10.0, ir.magnitude[k] / 20.0)),
                                     static_cast<float>(ir.phase[k] * 3.14159265358979323846 / 180.0));
        std::vector<float> samples(static_cast<size_t>(n));
        RealFft(n).Inverse(spectrum, samples);
        // From 5 ms before the start to 200 ms after it.
        for (int i = -240; i < 9600 && i < n / 2; ++i) {
            const double v = samples[static_cast<size_t>((i + n) % n)] / n;
            t.axis.push_back(i / 48000.0);
            t.linear.push_back(v);
            t.decibel.push_back(std::max(-200.0, 20.0 * plot::PlotLog10(std::fabs(v))));
        }
    }

    EngineResultCurves& curves_;
    MeasurePage* page_ = nullptr;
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
    MeasureHarness(WizardContext& context, LoopbackSetup card)
    {
        auto fake = std::make_unique<LoopbackAudioBackend>(std::move(card));
        loopback = fake.get();
        std::vector<std::unique_ptr<AudioBackend>> backends;
        backends.push_back(std::move(fake));
        window = std::make_unique<FrmWizQuelta>(context, MeasurePlotFactory(plots));
        page = std::make_unique<MeasurePage>(context, *window, plots, results, std::move(backends));
        engine.Install(context.hooks, page.get());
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

    EngineResultCurves results;
    MeasurePlotShared plots;
    FakeEngine engine{results};
    LoopbackAudioBackend* loopback = nullptr;
    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<MeasurePage> page;
    std::function<void(QDialog&)> drive;
};

} // namespace olvo::wizard::test
