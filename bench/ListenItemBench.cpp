// Reading a stored AEQ item for listening: the file read, its device record
// decoded and every listen curve derived (axes, levels, unwrapped phases,
// group delays), as choosing an item on the listen page does. Target: under
// 20 ms an item. The item is of the engine's sizes: a 6001-point IR, 4097-
// point spectra, 4800-sample impulse responses and a 512-tap FIR.
#include "platform/BlockCodecObject.h"
#include "wizard/listen/AeqItemStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace olvo::wizard;

std::vector<double> Wave(size_t n, double scale, double step)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = scale * std::sin(step * static_cast<double>(i)) / (1.0 + 0.001 * static_cast<double>(i));
    return v;
}

QByteArray StoredItem()
{
    AeqFileContent c;
    std::vector<double> taps = Wave(512, 0.8, 0.3);
    IirBands bands;
    for (int i = 0; i < 10; ++i) {
        bands.freq.push_back(100 * (i + 1));
        bands.gain.push_back(20 + i);
        bands.q.push_back(10 + i);
    }
    c.packedRecord = olvo::BlockCodecObject::Encode(
        BuildAeqDeviceRecord({kCorrectionFirIir, taps, bands}, 4, QDateTime(QDate(2026, 3, 7), QTime(9, 5))));
    c.ir.frequency.resize(6001);
    for (size_t i = 0; i < 6001; ++i)
        c.ir.frequency[i] = 4.0 * static_cast<double>(i);
    c.ir.magnitude = Wave(6001, 6.0, 0.01);
    c.ir.phase = Wave(6001, 170.0, 0.05);
    c.ir.name = QStringLiteral("stage left");
    AeqCurveSection& k = c.curves;
    const size_t n = 4097;
    for (std::vector<double>* v : {&k.irCMagn, &k.irCSMagn, &k.target, &k.postEq, &k.aeqMagn, &k.irCEqMagn,
                                   &k.irCSEqMagn, &k.irCEqGroupDelay, &k.irCSEqGroupDelay})
        *v = Wave(n, 6.0, 0.01);
    for (std::vector<double>* v : {&k.irCPhase, &k.irCSPhase, &k.aeqPhase, &k.irCEqPhase, &k.irCSEqPhase})
        *v = Wave(n, 3.0, 0.2);
    for (std::vector<double>* v : {&k.irCTime, &k.aeqTime, &k.irCEqTime})
        *v = Wave(4800, 0.5, 0.7);
    k.irCStart = k.aeqStart = k.irCEqStart = -0.02;
    return WriteAeqFile(c);
}

void BM_ReadStoredItemForListening(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stage left.aeq"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(StoredItem()) < 0) {
        state.SkipWithError("the item could not be written");
        return;
    }
    file.close();
    for (auto _ : state) {
        ListenItem item;
        if (ReadListenItemFile(path, item) != ListenReadStatus::Ok) {
            state.SkipWithError("the item was not read");
            return;
        }
        benchmark::DoNotOptimize(item.curves.irC.groupDelay.data());
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_ReadStoredItemForListening)->Unit(benchmark::kMillisecond);

} // namespace
