// A verification shows the correction, both programs as main() builds them:
// the main program (WireProcessor) on an emulated LAN device opens its editor
// on output 2 and presses the wizard button; the program folder's Bin/Tiralo
// runs Tiralo's own start with a scripted user at its screen, on the
// loopback card its settings list, which plays its loudspeaker through what
// the wizard's image of the device holds for output 2. The user measures,
// designs, STOREs and verifies with the output's EQ switched on for the run
// (a fresh device keeps it bypassed); the "After" curve lies much nearer the
// target than "Before".
//
// What the After curve must be comes from outside the programs: the test
// reads the device's FIR and PEQ memory with its own decoders, computes what
// that FIR and those bells do (the bell as the device defines it) and adds
// it to the Before curve; the After curve follows that, and the design's
// prediction ("IR-C Equalized"), over the corrected range.
#include "ProcessorUnderTest.h"

#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceDecoders.h"
#include "support/UserClicks.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace olvo {
namespace {

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kChannel = 5;   // output 2
constexpr int kOutput = kChannel - 4;
constexpr uint8_t kFirAfterXover = 3;
constexpr int kModeThreeBands = 4;
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
// The range the correction works on and is judged over.
constexpr double kLowHz = 150.0;
constexpr double kHighHz = 12000.0;

// A curve of the driver's curves file: x (Hz or s) and y (dB or amplitude).
struct Curve {
    std::vector<double> x, y;
};

std::map<std::string, Curve> ReadCurves(const QString& path)
{
    std::map<std::string, Curve> curves;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return curves;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        Curve& c = curves[words[0].toStdString()];
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QList<QByteArray> pair = words[i].split(',');
            c.x.push_back(pair.value(0).toDouble());
            c.y.push_back(pair.value(1).toDouble());
        }
    }
    return curves;
}

// A curve's value at x, on straight lines between its points.
double At(const Curve& c, double x)
{
    const auto it = std::lower_bound(c.x.begin(), c.x.end(), x);
    if (it == c.x.begin() || it == c.x.end())
        return std::nan("");
    const size_t i = static_cast<size_t>(it - c.x.begin());
    const double t = (x - c.x[i - 1]) / (c.x[i] - c.x[i - 1]);
    return c.y[i - 1] + t * (c.y[i] - c.y[i - 1]);
}

// The device's bell Q values by Q index.
constexpr std::array<double, 101> kBellQ = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1,
    1.06, 1.12, 1.19, 1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,  2.2,  2.4,  2.5,  2.7,
    2.8,  3,    3.2,  3.4,  3.6,  3.8,  4,    4.2,  4.5,  4.8,  5,    5.3,  5.7,  6,    6.3,  6.7,  7.1,
    7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,   12.7, 13.5, 14,   15,   16,   17,   18,   19,
    20,   21,   23,   24,   25,   27,   29,   30,   32,   34,   36,   38,   40,   43,   45,   48,   51,
    54,   57,   60,   64,   68,   72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  128};

using Complex = std::complex<double>;

// The device's bell: a bilinear peaking section at 48 kHz whose Q the
// device widens by a factor falling from 1.9799 (up to 3 dB) with the gain;
// a cut is the boost of the same size turned upside down.
Complex Bell(double f, double f0, double q, double gainDb)
{
    const double x = std::fabs(gainDb);
    const double p = 1.9799 - 0.19327634 * (x - 3) + 0.01610636 * (x - 3) * (x - 6) -
                     0.00052378412 * (x - 3) * (x - 6) * (x - 9) -
                     0.000032736507 * (x - 3) * (x - 6) * (x - 9) * (x - 12);
    const double qc = q * std::min(p, 1.9799);
    const double a = std::pow(10.0, x / 20.0), k = std::tan(kPi * f0 / kRate);
    const Complex z = std::polar(1.0, -2.0 * kPi * f / kRate);
    const Complex boost = ((1 + a * k / qc + k * k) + 2 * (k * k - 1) * z + (1 - a * k / qc + k * k) * z * z) /
                          ((1 + k / qc + k * k) + 2 * (k * k - 1) * z + (1 - k / qc + k * k) * z * z);
    return gainDb >= 0 ? boost : 1.0 / boost;
}

// What output 2 does once its EQ is on, as the device's memory holds it:
// its FIR and its mode's PEQ bands (the crossover, gain and delay act on
// the Before measurement too).
struct DeviceChain {
    std::vector<double> taps;
    std::vector<test::PeqRecord> bands;

    double Db(double f) const
    {
        const Complex z = std::polar(1.0, -2.0 * kPi * f / kRate);
        Complex h = 0.0, zn = 1.0;
        for (double t : taps) {
            h += t * zn;
            zn *= z;
        }
        for (const test::PeqRecord& b : bands) {
            if ((b.gain & 0x80) == 0)
                h *= Bell(f, b.freq, kBellQ.at(static_cast<size_t>(b.q)), 0.5 * (b.gain & 0x7F) - 15.0);
        }
        return 20.0 * std::log10(std::abs(h));
    }
};

// Power mean in dB of `db` over the points of `hz` in [low, high).
double PowerMean(const std::vector<double>& hz, const std::vector<double>& db, double low, double high)
{
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < hz.size() && i < db.size(); ++i) {
        if (hz[i] >= low && hz[i] < high) {
            sum += std::pow(10.0, db[i] / 10.0);
            ++n;
        }
    }
    return n == 0 ? std::nan("") : 10.0 * std::log10(sum / n);
}

// The time of the largest magnitude of an impulse response.
double PeakTime(const Curve& ir)
{
    size_t best = 0;
    for (size_t i = 0; i < ir.y.size(); ++i)
        if (std::fabs(ir.y[i]) > std::fabs(ir.y[best]))
            best = i;
    return ir.x.empty() ? std::nan("") : ir.x[best];
}

class VerifyEndToEnd : public ::testing::Test {
protected:
    VerifyEndToEnd()
    {
        device.FillFactoryImage(0);
        // The output's FIR after its crossover: a FIR and IIR bands together.
        const uint8_t mode = kFirAfterXover;
        device.SetMemory(0,
                         ProgramFieldAddress(kCurrentProgram, param::OutputXoverMode.image, param::OutputXoverMode.cols,
                                             0, kChannel - 4),
                         std::span<const uint8_t>(&mode, 1));
        run.StageWizard(QStringLiteral(OLVO_WIZARD_DRIVER_PATH), QStringLiteral(OLVO_SWEEP_DIR));
        qputenv("OLVO_WIZARD_DRIVER_REPORT", Report().toLocal8Bit());
        qputenv("OLVO_WIZARD_DRIVER_BOXES", "");  // no box is expected
        qputenv("OLVO_WIZARD_DRIVER_VERIFY", "1");
        qputenv("OLVO_WIZARD_DRIVER_CURVES", Curves().toLocal8Bit());
        // The verify page as the user sees it, for a person to look at.
        QDir().mkpath(QStringLiteral(OLVO_APP_PICTURES));
        qputenv("OLVO_WIZARD_DRIVER_PICTURE", OLVO_APP_PICTURES "/verify-after-store.png");
    }
    ~VerifyEndToEnd() override
    {
        qunsetenv("OLVO_WIZARD_DRIVER_REPORT");
        qunsetenv("OLVO_WIZARD_DRIVER_BOXES");
        qunsetenv("OLVO_WIZARD_DRIVER_VERIFY");
        qunsetenv("OLVO_WIZARD_DRIVER_CURVES");
        qunsetenv("OLVO_WIZARD_DRIVER_PICTURE");
    }

    QString Report() const { return run.home.filePath(QStringLiteral("driver-report.txt")); }
    QString Curves() const { return run.home.filePath(QStringLiteral("driver-curves.txt")); }

    DeviceChain ChainInMemory() const
    {
        DeviceChain chain;
        chain.taps = test::DecodeFirTaps(device.Memory(0, test::DeviceFirAt(kChannel), test::kDeviceFirLength));
        const std::vector<uint8_t> program = device.Memory(0, test::kDeviceProgramStart, 1920);
        for (int b = 0; b < kModeThreeBands; ++b)
            chain.bands.push_back(test::OutputPeqRecord(program, kOutput, b));
        return chain;
    }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device, QStringLiteral("[Audio]\nLoopbackDevice=1\n")};
};

TEST_F(VerifyEndToEnd, AfterAStoreTheVerificationMeasuresTheCorrectedLoudspeaker)
{
    run.Start();
    EXPECT_EQ(test::AddAndConnectLanDevice(run.program->Devices(), run.program->MainWindow(), kFourInEightOut),
              std::vector<std::string>{});
    ASSERT_TRUE(run.context->session.Device(kSlot).Active);
    FrmEditDevice* editor = run.OpenEditorFromTile(kSlot);
    ASSERT_NE(editor, nullptr);
    test::Click(editor->UCBtnPage[kChannel]);
    QCoreApplication::processEvents();

    test::Click(editor->UCButtonAEQ);
    ASSERT_TRUE(test::WaitFor([this] { return run.context->shell.wizardLinked; }, 30000)) << "the wizard did not link";
    ASSERT_TRUE(test::WaitFor([this] { return !run.context->shell.wizardLinked; }, 400000)) << "the wizard did not end";
    ASSERT_TRUE(test::WaitFor([this] { return QFile::exists(Report()); }, 20000)) << "the wizard wrote no report";
    QFile report(Report());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << "the wizard wrote no report";
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_EQ(lines[0], QStringLiteral("ok")) << lines.join(QLatin1Char('\n')).toStdString();
    double before = -1.0, after = -1.0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("fault: "))) << line.toStdString();
        if (line.startsWith(QStringLiteral("before ")))
            before = line.section(QLatin1Char(' '), 1).toDouble();
        if (line.startsWith(QStringLiteral("after ")))
            after = line.section(QLatin1Char(' '), 1).toDouble();
    }

    // The RMS distance from the target of the curves' third-octave levels
    // between 150 Hz and 12 kHz, in dB (the driver's own arithmetic).
    RecordProperty("before_db", std::to_string(before));
    RecordProperty("after_db", std::to_string(after));
    std::printf("deviation from the target: before %.2f dB, after %.2f dB\n", before, after);
    EXPECT_GT(before, 1.0) << "the loudspeaker needs a correction";
    EXPECT_LT(after, before / 2.0);

    // The device holds a correction: a FIR that is not a plain pass and
    // bells, in the test's own reading of its memory.
    const DeviceChain chain = ChainInMemory();
    ASSERT_EQ(chain.taps.size(), 512u);
    EXPECT_EQ(test::OutputCrossoverMode(device.Memory(0, test::kDeviceProgramStart, 1920), kOutput), kFirAfterXover);
    int bellsOn = 0;
    for (const test::PeqRecord& b : chain.bands) {
        if ((b.gain & 0x80) == 0) {
            EXPECT_EQ(b.type, 0) << "the design gives bells only";
            ++bellsOn;
        }
    }
    EXPECT_GT(bellsOn, 0);
    double swing = 0.0;
    for (double f = kLowHz; f <= kHighHz; f *= 1.1)
        swing = std::max(swing, std::fabs(chain.Db(f)));
    EXPECT_GT(swing, 2.0) << "the stored correction hardly corrects";

    const std::map<std::string, Curve> curves = ReadCurves(Curves());
    for (const char* name : {"before_c", "after_c", "equalized_c", "ir_after", "ir_equalized"})
        ASSERT_GT(curves.count(name) ? curves.at(name).x.size() : 0u, 100u) << name;
    const Curve& beforeC = curves.at("before_c");
    const Curve& afterC = curves.at("after_c");
    ASSERT_EQ(beforeC.x, afterC.x);

    // After = Before + what the device does, in every sixth of an octave of
    // the corrected range: the card played the loudspeaker through the
    // device's correction, and the verification measured it with the item's
    // window (power means, so that a deep notch's last decibels, lost in the
    // noise, weigh as little as they sound).
    std::vector<double> expected(beforeC.x.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = beforeC.y[i] + chain.Db(beforeC.x[i]);
    double worstBand = 0.0, worstAt = 0.0;
    for (double f = kLowHz; f <= kHighHz; f *= std::pow(2.0, 1.0 / 6.0)) {
        const double low = f * std::pow(2.0, -1.0 / 12.0), high = f * std::pow(2.0, 1.0 / 12.0);
        const double d = PowerMean(afterC.x, afterC.y, low, high) - PowerMean(beforeC.x, expected, low, high);
        if (!(std::fabs(d) <= worstBand)) {
            worstBand = std::fabs(d);
            worstAt = f;
        }
    }
    RecordProperty("after_vs_device_worst_db", std::to_string(worstBand));
    EXPECT_LE(worstBand, 0.3) << "at " << worstAt << " Hz the After curve is not Before plus the device's correction";

    // The prediction, on its own points: the After curve follows it. (The
    // prediction is held every 48th of an octave, so between its points its
    // straight lines pass over the room's narrow notches that Before and
    // After, a point every 1.5 Hz, show: there the two differ by design.)
    const Curve& predicted = curves.at("equalized_c");
    double squares = 0.0;
    int points = 0, near = 0;
    for (size_t i = 0; i < predicted.x.size(); ++i) {
        if (predicted.x[i] < kLowHz || predicted.x[i] > kHighHz)
            continue;
        const double d = At(afterC, predicted.x[i]) - predicted.y[i];
        squares += d * d;
        ++points;
        near += std::fabs(d) <= 0.5 ? 1 : 0;
    }
    ASSERT_GT(points, 200);
    const double rms = std::sqrt(squares / points);
    RecordProperty("after_vs_prediction_rms_db", std::to_string(rms));
    std::printf("After against the device's correction: worst sixth of an octave %.2f dB at %.0f Hz; "
                "against the prediction: RMS %.2f dB, %d of %d points within 0.5 dB\n",
                worstBand, worstAt, rms, near, points);
    EXPECT_LE(rms, 0.5);
    EXPECT_GE(near, points * 95 / 100);

    // In time, the After response lies where the prediction puts it: the
    // verification shifts it by the FIR's latency.
    const double shift = PeakTime(curves.at("ir_after")) - PeakTime(curves.at("ir_equalized"));
    EXPECT_LE(std::fabs(shift), 2.0 / kRate) << "the After response is " << shift * 1e3 << " ms off the prediction";
}

} // namespace
} // namespace olvo
