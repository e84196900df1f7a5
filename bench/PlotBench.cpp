// A full redraw of the response plot at 1600 x 900 with every trace of an
// input channel on: the grid, the imported response, the PEQ, TARGET, FIR and
// SUM curves and 13 band handles, as paid on every band edit while dragging.

#include "editor/EditorParts.h"
#include "plot/FrmPlotEdit.h"
#include "shell/ProcessorContext.h"
#include "support/SessionTestAccess.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace olvo {
namespace {

// The painting reaches no editor: no handle is dragged, no button pressed.
class NoEditor final : public PlotEditorLink {
public:
    void ReceivePeqFromPlot(int, int, int, int) override {}
    void ReceivePeqFromPlotQ(int, int, int) override {}
    void PlotClickTrakes(int, int) override {}
    void PlotClickView(int) override {}
};

constexpr int kDevice = 1;

void FullRedraw(benchmark::State& state)
{
    QTemporaryDir dir;
    ProcessorContext context(dir.path());
    PlotEditorView view;
    view.currentDevice = kDevice;
    for (int t = 0; t < 4; ++t)
        context.view.SetTrace(kDevice, t, 0, 1);
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kDevice);
    r[81] = 3;   // both PEQ sections and the FIR
    r[48] = 0x02;
    r[52] = 0x58;
    for (int b = 0; b < 13; ++b) {
        const int freq = static_cast<int>(40 * std::pow(2.0, b * 0.7));
        r[210 + 4 * b] = static_cast<uint8_t>(freq >> 8);
        r[334 + 4 * b] = static_cast<uint8_t>(freq);
        r[458 + 4 * b] = 30;
        r[582 + 4 * b] = static_cast<uint8_t>(20 + 2 * b);
    }
    test::Access(context.session).Images().Work(kDevice).ChannelCursorWords[0] = 1;
    // The channel's curves held as the plot's window holds them: computed
    // from the image now and kept while the plot shows them.
    const CurveHold shown = context.session.HoldChannelCurves(kDevice, 0);
    Curve imported(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i)
        imported[static_cast<size_t>(i)] = static_cast<float>(3 * std::sin(i * 0.01));
    context.session.SetImportedResponse(kDevice, 0, std::move(imported), Curve(kCurvePoints, 0.0f));
    context.session.SetImportedResponseShown(kDevice, 0, true);

    NoEditor editor;
    FrmPlotEdit plot(context, view, editor);
    plot.resize(1600, 900);
    plot.PlotInitialize(kDevice);
    plot.UpdatePlot(kDevice, 0);
    plot.SetAllPosCursor(kDevice, 0);
    QImage image(plot.Pic()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        plot.PaintPicture(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width"] = plot.Pic()->width();
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
