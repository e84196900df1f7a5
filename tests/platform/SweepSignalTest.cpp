/*
 * Checks the sweep generator and the sweep files. The default design must give a sweep whose
 * product with its inverse is flat and peaks as one impulse, and impossible designs must throw.
 * The files written at build time must match the generator sample for sample. ReadSweepFile must
 * refuse bad files with a message that names both the file and the fault, and it must leave its
 * output empty. WriteSound makes the bad files with libsndfile, and test::SweepFolder supplies the
 * folder and the good files.
 */
#include "platform/RealFft.h"
#include "platform/SweepFiles.h"
#include "platform/SweepSignal.h"

#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sndfile.h>

namespace olvo {
namespace {

TEST(SweepSignal, ShippedDesignIsSynchronisedAndItsInverseGivesAUnitImpulse)
{
    const SweepDesign design;
    const SweepSignal s = MakeSweep(design);
    // 2^18 frames give L = round(10 x 5.46 / ln 2400) / 10 = 0.7 s; the sweep
    // ends where it reaches 24 kHz.
    EXPECT_DOUBLE_EQ(s.rateConstant, 0.7);
    // The length is L × ln 2400 × rate, floored: 0.7 × 7.783 × 48000 ≈ 261,500 frames, just under
    // the 262,144 of 2^18.
    EXPECT_EQ(s.sweep.size(), static_cast<size_t>(std::floor(0.7 * std::log(2400.0) * 48000)));
    EXPECT_EQ(s.inverse.size(), s.sweep.size());
    EXPECT_EQ(s.sweep.front(), 0.0f);
    float peak = 0.0f;
    for (float v : s.sweep)
        peak = std::max(peak, std::fabs(v));
    // The peak must lie in (0.499, 0.5], so the amplitude is reached but never passed.
    EXPECT_LE(peak, 0.5f);
    EXPECT_GT(peak, 0.499f);

    // Sweep times inverse: flat over the band (the fade-in ripples below
    // 100 Hz), the delay of the sweep's length.
    const int n = FftLengthAtLeast(s.sweep.size() * 2);
    RealFft fft(n);
    const std::vector<std::complex<float>> a = fft.Spectrum(s.sweep), b = fft.Spectrum(s.inverse);
    std::vector<std::complex<float>> c(a.size());
    double worst = 0.0;
    // Bin 0 stays out of the flatness check and is filled in afterwards, so the inverse transform
    // still gets the full spectrum.
    for (size_t k = 1; k < a.size(); ++k) {
        c[k] = a[k] * b[k];
        const double f = static_cast<double>(k) * 48000 / n;
        if (f >= 100.0 && f <= 20000.0)
            worst = std::max(worst, std::fabs(20.0 * std::log10(std::abs(c[k]))));
    }
    EXPECT_LT(worst, 0.05) << "dB from flat over 100 Hz..20 kHz";
    c[0] = a[0] * b[0];
    std::vector<float> impulse(static_cast<size_t>(n));
    fft.Inverse(c, impulse);
    const auto top = std::max_element(impulse.begin(), impulse.end(),
                                      [](float x, float y) { return std::fabs(x) < std::fabs(y); });
    // Sweep and inverse each have N frames, and their convolution peaks where the two line up, at
    // index N − 1.
    EXPECT_EQ(static_cast<size_t>(top - impulse.begin()), s.sweep.size() - 1);
}

TEST(SweepSignal, DesignsThatCannotMakeASweepAreRefused)
{
    struct Case { const char* name; SweepDesign design; };
    // Each case is the default design with exactly one field changed, so only that change can
    // cause the refusal.
    auto with = [](auto change) { SweepDesign d; change(d); return d; };
    const Case cases[] = {
        {"top above half the rate", with([](SweepDesign& d) { d.endHz = 30000; })},
        {"band under an octave", with([](SweepDesign& d) { d.startHz = 15000; })},
        {"no amplitude", with([](SweepDesign& d) { d.amplitude = 0; })},
        {"too short", with([](SweepDesign& d) { d.nominalFrames = 100; })},
        {"no rate", with([](SweepDesign& d) { d.sampleRate = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(MakeSweep(c.design), std::invalid_argument);
    }
}

TEST(SweepFiles, TheBuildWritesTheGeneratorsSignals)
{
    const SweepSignal s = MakeSweep();
    // OLVO_SWEEP_DIR comes from the build; exact vector equality demands bit-identical floats, not
    // just close ones.
    const std::string folder = OLVO_SWEEP_DIR;
    std::vector<float> sweep, inverse;
    ASSERT_EQ(ReadSweepFile(folder + "/SW.wav", 48000, sweep), "");
    ASSERT_EQ(ReadSweepFile(folder + "/ISW.wav", 48000, inverse), "");
    EXPECT_EQ(sweep, s.sweep);
    EXPECT_EQ(inverse, s.inverse);
}

// A sound file of `frames` frames of `channels` channels, all at `value`.
void WriteSound(const std::string& path, int rate, int channels, int frames, float value)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // An ASSERT in a void helper returns from the helper only; the calling test carries on.
    ASSERT_NE(f, nullptr);
    // frames × channels samples, interleaved as sf_writef_float expects.
    std::vector<float> data(static_cast<size_t>(frames * channels), value);
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
}

TEST(SweepFiles, ABadFileIsRefusedWithWhatIsWrong)
{
    test::SweepFolder folder;
    {
        // Text under a .wav name, which libsndfile cannot open as sound.
        std::ofstream(folder.File("text.wav")) << "not a sound";
    }
    // Each bad file breaks one rule: a 44100 Hz rate, two channels, 24000 frames (half a second at
    // 48 kHz), or samples at 2.0.
    WriteSound(folder.File("rate.wav"), 44100, 1, 48000, 0.1f);
    WriteSound(folder.File("stereo.wav"), 48000, 2, 48000, 0.1f);
    WriteSound(folder.File("short.wav"), 48000, 1, 24000, 0.1f);
    WriteSound(folder.File("hot.wav"), 48000, 1, 48000, 2.0f);
    struct Case { const char* file; const char* says; };
    const Case cases[] = {
        {"none.wav", "missing"},
        {"text.wav", "not a readable sound file"},
        {"rate.wav", "44100 Hz"},
        {"stereo.wav", "2 channels"},
        {"short.wav", "too short"},
        {"hot.wav", "beyond full scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The output starts non-empty, so each case proves that a refusal clears it.
        std::vector<float> samples{1.0f};
        const std::string message = ReadSweepFile(folder.File(c.file), 48000, samples);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(c.file), std::string::npos) << message;
        EXPECT_TRUE(samples.empty());
    }
    std::vector<float> samples;
    EXPECT_EQ(ReadSweepFile(folder.Sweep(), 48000, samples), "");
    EXPECT_EQ(samples, folder.Signal().sweep);
}

} // namespace
} // namespace olvo
