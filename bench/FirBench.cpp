// The FIR windows' costs: opening the output window on a 512-tap FIR (its
// spectrum, the four phase curves, the group delay and the first paint), a
// view change redrawn at 1600 x 900, and reading a 512-value CSV file.

#include "support/SessionTestAccess.h"
#include "dsp/FirDesign.h"
#include "fir/FirCoefficientFile.h"
#include "fir/FirXoverDesign.h"
#include "fir/FormExternalFIRPhaseOut.h"
#include "platform/DspToolObject.h"
#include "shell/ProcessorContext.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace olvo {
namespace {

constexpr int kDevice = 1;
constexpr int kOutput = 5;

FirTapSet Crossover(DspToolObject& designer, DspToolObject& fft)
{
    FirDesignFields f;
    f.type = kFirBandPass;
    f.highPassHz = 250;
    f.lowPassHz = 4000;
    f.tapsIndex = 8;
    f.windowIndex = 1;
    f.attenuationIndex = 59;
    return DesignCrossoverFir(f, designer, fft).value_or(FirTapSet{});
}

void OpenOutputWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    ProcessorContext context(dir.path());
    DspToolObject fft, designer;
    const FirTapSet fir = Crossover(designer, fft);
    DeviceWorkRecord& work = test::Access(context.session).Images().Work(kDevice);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        // Copies the designed taps into output channel 5 of device slot 1's work image, one code
        // per tap for kFirTapsPerChannel taps.
        work.FirTap(t, kOutput) = fir.codes[static_cast<size_t>(t)];
    }
    // The parameter element is indexed as kOutput - 4, so output 5 sets element 1.
    test::Access(context.session).Images().Parameters(kDevice).Elem(param::OutputFirXoverKind, kOutput - 4) = 2;
    struct : FirEqChanges {
        void FirStored(int, int) override {}  // no A/B memories here
    } noMemories;
    FirWindowSetup setup;
    setup.session = &context.session;
    setup.slot = kDevice;
    setup.channel = kOutput;
    setup.fft = &fft;
    setup.xoverDesigner = &designer;
    setup.names = &context.language.names;
    // Each round constructs the window anew and grabs it into a pixmap, so the time covers
    // building its curves plus the first paint.
    for (auto _ : state) {
        FormExternalFIRPhaseOut window(setup, noMemories);
        const QPixmap first = window.grab();
        benchmark::DoNotOptimize(first.cacheKey());
    }
}
BENCHMARK(OpenOutputWindow)->Unit(benchmark::kMillisecond);

void ViewChangeRedraw(benchmark::State& state)
{
    DspToolObject fft, designer;
    FirResponse response;
    // The response is analysed once, before the loop, so the timed rounds measure only view
    // changes and painting.
    AnalyseFir(Crossover(designer, fft).Coefficients(), fft, response);
    FirPlotView plot;
    plot.SetPictureSize(QSize(1600, 900));
    plot.SetResponse(&response);
    QImage image(plot.size(), QImage::Format_RGB32);
    FirViewOptions view;
    view.thresholdDb = -80.0;
    int k = 0;
    for (auto _ : state) {
        // Magnitude, wrapped phase, unwrapped phase on the linear axis, group delay.
        view.graphKind = k % 4 == 3 ? kFirGroupDelay : k % 4 == 0 ? kFirMagnitude : kFirPhase;
        // Worked cycle: k % 4 = 0 gives magnitude, 1 wrapped phase, 2 phase mode 1 with scaleXMode
        // 0, 3 group delay; k = 5 falls back to wrapped phase.
        view.phaseMode = k % 4 == 2 ? 1 : 0;
        view.scaleXMode = k % 4 == 2 ? 0 : 1;
        ++k;
        plot.SetView(view);
        // A fresh painter per round finishes its painting when it goes out of scope at the end of
        // that round.
        QPainter painter(&image);
        plot.PaintPlot(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Records the picture rectangle the plot reports rather than the requested 1600 x 900.
    state.counters["width"] = plot.PictureRect().width();
    state.counters["height"] = plot.PictureRect().height();
}
BENCHMARK(ViewChangeRedraw)->Unit(benchmark::kMillisecond);

void CsvParse512(benchmark::State& state)
{
    QByteArray csv;
    // Builds 512 values separated by semicolons and ended by CRLF; 0.8 * (-0.991)^t alternates in
    // sign and decays, so t = 0 gives 0.8 and t = 1 gives -0.7928, each printed with 12
    // significant digits.
    for (int t = 0; t < 512; ++t) {
        csv += QByteArray::number(0.8 * std::pow(-0.991, t), 'g', 12) + (t + 1 < 512 ? ";" : "\r\n");
    }
    for (auto _ : state) {
        const FirFileTaps taps = ParseFirCoefficients(csv, FirFileKind::Csv);
        benchmark::DoNotOptimize(taps.taps.data());
        // A wrong count marks the run as failed, but the loop keeps going.
        if (taps.taps.size() != 512) {
            state.SkipWithError("not 512 taps");
        }
    }
    state.counters["bytes"] = static_cast<double>(csv.size());
}
BENCHMARK(CsvParse512)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
