// The loopback card plays its loudspeaker through what the served device
// holds for an output: a device image is set by hand, the card records a
// click through it, and the recording's transfer function is compared with
// the response the filters' own textbook forms give, computed here.

#include "wizard/measure/LoopbackDeviceChain.h"

#include "device/DeviceProtocol.h"
#include "platform/LoopbackAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <thread>

namespace olvo::wizard {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979;
constexpr double kRate = 48000.0;
constexpr int kLatency = 512;
constexpr int kOutput = 1;   // output 2 of the device, line output 2 of the card

Complex Z1(double f) { return std::polar(1.0, -2.0 * kPi * f / kRate); }

// (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
Complex Section(double f, double b0, double b1, double b2, double a1, double a2)
{
    const Complex z = Z1(f);
    return (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
}

// A bell pre-warped at f0, boost and cut the inverse of each other, with the
// Q the device widens it to.
Complex Bell(double f, double f0, double widenedQ, double gainDb)
{
    const double a = std::pow(10.0, std::fabs(gainDb) / 20.0);
    const double k = std::tan(kPi * f0 / kRate);
    const double q = widenedQ;
    const double plain = 1.0 + k / q + k * k, wide = 1.0 + a * k / q + k * k;
    const double plainLow = 1.0 - k / q + k * k, wideLow = 1.0 - a * k / q + k * k;
    const double mid = 2.0 * (k * k - 1.0);
    if (gainDb > 0)
        return Section(f, wide / plain, mid / plain, wideLow / plain, mid / plain, plainLow / plain);
    return Section(f, plain / wide, mid / wide, plainLow / wide, mid / wide, wideLow / wide);
}

Complex HighPass2(double f, double f0, double q)
{
    const double w = 2.0 * kPi * f0 / kRate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    const double c = std::cos(w);
    return Section(f, (1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0);
}

Complex AllPass1(double f, double f0)
{
    const double k = std::tan(kPi * f0 / kRate), c = (k - 1) / (k + 1);
    return Section(f, c, 1.0, 0.0, c, 0.0);
}

Complex AllPass2(double f, double f0, double q)
{
    const double w = 2.0 * kPi * f0 / kRate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    return Section(f, (1 - alpha) / a0, -2 * std::cos(w) / a0, 1.0, -2 * std::cos(w) / a0, (1 - alpha) / a0);
}

// The all-pass-pair low pass: ((A1 + A2) / 2)^2.
Complex PairLowPass(double f, double f0, double q)
{
    const Complex half = (AllPass1(f, f0) + AllPass2(f, f0, q)) / 2.0;
    return half * half;
}

// The device's FIR taps: 24-bit two's complement, 2^21 for 1.0.
int32_t TapCode(double v)
{
    const auto code = static_cast<int32_t>(std::lround(v * 2097152.0));
    return code < 0 ? code + 16777216 : code;
}
const double kFir[] = {0.5, 0.25, 0.0, -0.125};

Complex Fir(double f)
{
    Complex sum = 0.0;
    for (int n = 0; n < 4; ++n)
        sum += kFir[n] * std::pow(Z1(f), n);
    return sum;
}

// Output 2 in mode 3: -6 dB, a 1 kHz +3 dB bell and a 4 kHz -15 dB bell of
// Q 1, two bands switched off, a band beyond the mode's four; a 100 Hz
// second-order high pass and an 8 kHz all-pass-pair low pass; a FIR.
struct DeviceImage {
    DeviceImage()
    {
        const int o = kOutput;
        record.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, o, 540);
        record.Elem(param::OutputXoverMode, o) = 3;
        const auto band = [&](int b, int type, int hz, int q, int gain) {
            record.Cell(param::OutputPeqType, o, b) = static_cast<uint8_t>(type);
            record.Cell(param::OutputPeqFreqHigh, o, b) = static_cast<uint8_t>(hz >> 8);
            record.Cell(param::OutputPeqFreqLow, o, b) = static_cast<uint8_t>(hz & 0xFF);
            record.Cell(param::OutputPeqQ, o, b) = static_cast<uint8_t>(q);
            record.Cell(param::OutputPeqGain, o, b) = static_cast<uint8_t>(gain);
        };
        band(0, 0, 1000, 16, 36);          // +3 dB, Q 1
        band(1, 0, 4000, 16, 0);           // -15 dB, Q 1
        band(2, 0, 300, 16, 60 | 0x80);    // off
        band(3, 11, 5000, 16, 30 | 0x80);  // off
        band(5, 0, 2000, 16, 60);          // outside mode 3's bands
        record.Elem(param::OutputHpShape, o) = 2;    // second order, Q 0.707
        record.Elem(param::OutputHpFreqHigh, o) = 0;
        record.Elem(param::OutputHpFreqLow, o) = 100;
        record.Elem(param::OutputLpShape, o) = 22;   // all-pass pair, Q 1
        record.Elem(param::OutputLpFreqHigh, o) = 8000 >> 8;
        record.Elem(param::OutputLpFreqLow, o) = 8000 & 0xFF;
        for (int t = 0; t < 4; ++t)
            work.FirTap(t, 4 + o) = TapCode(kFir[t]);
    }
    ParameterRecord record;
    DeviceWorkRecord work;
};

// What the device does by the textbook, the Q of the bells widened as the
// device widens them (1.9799 for 3 dB, 0.997018920632 for 15 dB at Q 1).
Complex Eq(double f) { return Bell(f, 1000, 1.9799, 3.0) * Bell(f, 4000, 0.997018920632, -15.0); }
Complex Crossover(double f) { return HighPass2(f, 100, 0.707) * PairLowPass(f, 8000, 1.0); }
const double kMinus6 = std::pow(10.0, -6.0 / 20.0);

// The chain of the device's output as the card plays it, for its next run.
struct ImageProcessing final : LoopbackProcessing {
    LoopbackChain Chain(int output) override
    {
        return DeviceLoopbackChain(image.record, image.work, 8, output, switched);
    }
    DeviceImage image;
    std::vector<ProcessCommand> switched;
};

// A click through the card on line output `output`; the transfer function
// at `f`, the card's own latency taken out.
std::vector<float> Click(ImageProcessing& processing, int output)
{
    LoopbackSetup setup;
    setup.impulseResponse = {1.0f};
    setup.latencyFrames = kLatency;
    setup.noiseDbfs = -300.0;
    setup.processing = &processing;
    LoopbackAudioBackend card(setup);
    DuplexTransfer transfer;
    transfer.Prepare({1.0f}, 1 << 16, 4800);
    std::string error;
    auto stream = card.StartDuplex(0, 48000, 0, output, transfer, error);
    EXPECT_TRUE(stream) << error;
    for (int i = 0; stream && !transfer.Complete() && i < 20000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(transfer.Complete());
    return transfer.Recorded();
}

Complex TransferAt(const std::vector<float>& recorded, double f)
{
    Complex sum = 0.0;
    for (size_t n = 0; n < recorded.size(); ++n)
        sum += static_cast<double>(recorded[n]) * std::polar(1.0, -2.0 * kPi * f * (static_cast<double>(n) - kLatency) / kRate);
    return sum;
}

TEST(LoopbackDeviceChain, TheCardHearsTheOutputAsItsImageHoldsIt)
{
    const auto command = [](uint8_t cmd, int value) {
        return ProcessCommand{MeasureProcess::Eq, 4 + kOutput, cmd, {1, kOutput, static_cast<uint8_t>(value), 0, 0, 0, 0, 0}, {}};
    };
    struct Case {
        const char* name;
        std::function<void(ImageProcessing&)> change;
        std::function<Complex(double)> expected;
    };
    const Case cases[] = {
        {"every block acting", [](ImageProcessing&) {},
         [](double f) { return kMinus6 * Eq(f) * Crossover(f) * Fir(f); }},
        {"the measurement's EQ and FIR bypass",
         [&](ImageProcessing& p) { p.switched = {command(kCmdEqBypass, 1), command(kCmdFirBypass, 1)}; },
         [](double f) { return kMinus6 * Crossover(f); }},
        {"the image's EQ bypass, the measurement's EQ back on",
         [&](ImageProcessing& p) {
             p.image.record.Elem(param::OutputEqOnMask, 0) = 1 << kOutput;
             p.switched = {command(kCmdEqBypass, 0)};
         },
         [](double f) { return kMinus6 * Eq(f) * Crossover(f) * Fir(f); }},
        {"the image's FIR bypass, another output's switches",
         [&](ImageProcessing& p) {
             p.image.record.Elem(param::OutputFirOnMask, 0) = 1 << kOutput;
             p.switched = {ProcessCommand{MeasureProcess::Eq, 4, kCmdEqBypass, {1, 0, 1, 0, 0, 0, 0, 0}, {}}};
         },
         [](double f) { return kMinus6 * Eq(f) * Crossover(f); }},
        {"inverted, 0 dB, 2 ms and 5 samples late",
         [](ImageProcessing& p) {
             p.image.record.Elem(param::OutputPolarityMask, 0) = 1 << kOutput;
             p.image.record.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, kOutput, 600);
             p.image.record.SetWord(param::OutputDelayHigh, param::OutputDelayLow, 0, kOutput, 2);
             p.image.record.Elem(param::OutputDelayFine, kOutput) = 5;
         },
         [](double f) { return -Eq(f) * Crossover(f) * Fir(f) * std::pow(Z1(f), 101); }},
        {"mode 0: eight bands and the mode's own slopes, no FIR",
         [](ImageProcessing& p) {
             DeviceImage& i = p.image;
             i.record.Elem(param::OutputXoverMode, kOutput) = 0;
             i.record.Elem(param::OutputHpSlope, kOutput) = 2;
             i.record.Elem(param::OutputLpSlope, kOutput) = 22;
         },
         [](double f) { return kMinus6 * Eq(f) * Bell(f, 2000, 0.997018920632, 15.0) * Crossover(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageProcessing processing;
        c.change(processing);
        const std::vector<float> recorded = Click(processing, kOutput);
        for (double f : {40.0, 100.0, 400.0, 1000.0, 2000.0, 4000.0, 7000.0, 8000.0, 12000.0}) {
            SCOPED_TRACE(f);
            const Complex got = TransferAt(recorded, f), want = c.expected(f);
            EXPECT_NEAR(20.0 * std::log10(std::abs(got)), 20.0 * std::log10(std::abs(want)), 0.01);
            EXPECT_NEAR(std::arg(got / want), 0.0, 0.002);
        }
    }
}

TEST(LoopbackDeviceChain, AMutedOutputOrOneTheDeviceLacksIsSilent)
{
    ImageProcessing muted;
    muted.image.record.Elem(param::OutputMuteMask, 0) = 1 << kOutput;
    ImageProcessing other;
    other.image.record.Elem(param::OutputMuteMask, 0) = 1 << kOutput;
    struct Case {
        ImageProcessing* processing;
        int output;
        bool silent;
    };
    for (const Case& c : {Case{&muted, kOutput, true}, Case{&other, 0, false}}) {
        SCOPED_TRACE(c.output);
        const std::vector<float> r = Click(*c.processing, c.output);
        EXPECT_EQ(std::all_of(r.begin(), r.end(), [](float v) { return v == 0.0f; }), c.silent);
    }
    const LoopbackChain beyond = DeviceLoopbackChain(muted.image.record, muted.image.work, 4, 4, {});
    EXPECT_EQ(beyond.gain, 0.0) << "a line output past the device's four outputs";
}

} // namespace
} // namespace olvo::wizard
