/*
 * Simulates a duplex sound card whose output comes back to its input. StartDuplex checks the
 * device, channels and rate, asks the processor for the output's chain, takes the given or
 * built-in response, caps it and folds the chain's FIR into it, then starts a LoopbackStream. The
 * stream's thread repeats one block cycle: it reads back from a ring what was played a latency
 * earlier, applies gain, noise and faults, and hands that input to the transfer, which returns the
 * next output. That output then runs through ChainFilter and the partitioned convolver into the
 * ring. The stream's destructor stops and joins the thread.
 */
#include "platform/LoopbackAudioBackend.h"

#include "platform/RealFft.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <mutex>
#include <random>
#include <span>
#include <thread>

namespace olvo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxResponseFrames = 1 << 21;
constexpr int kMaxLatencyFrames = 1 << 20;

// Uniformly partitioned overlap-save convolution: one FFT of twice the block
// per block, whatever the response's length.
class PartitionedConvolver {
public:
    PartitionedConvolver(const std::vector<float>& response, int block)
        : block_(block), fft_(2 * block), window_(static_cast<size_t>(2 * block), 0.0f),
          time_(window_.size()), sum_(static_cast<size_t>(fft_.Bins()))
    {
        // The partition count is the response's length rounded up to whole blocks, at least one:
        // 1000 samples at block 256 give 4 partitions, the last holding 232 samples.
        const size_t parts = std::max<size_t>(1, (response.size() + block - 1) / block);
        const std::span<const float> all(response);
        for (size_t p = 0; p < parts; ++p) {
            const size_t first = std::min(p * block, all.size());
            spectra_.push_back(fft_.Spectrum(all.subspan(first, std::min<size_t>(block, all.size() - first))));
        }
        // One input spectrum is kept per partition, in a ring indexed by head_.
        history_.assign(parts, std::vector<std::complex<float>>(sum_.size()));
    }

    void Process(const float* in, float* out)
    {
        // The window keeps the previous block in its first half and takes the new block in its
        // second, as overlap-save requires.
        std::copy(window_.begin() + block_, window_.end(), window_.begin());
        std::copy(in, in + block_, window_.begin() + block_);
        // The newest input spectrum overwrites the ring slot at head_, which holds the oldest one.
        fft_.Forward(window_, history_[head_]);
        std::fill(sum_.begin(), sum_.end(), std::complex<float>{});
        const size_t parts = spectra_.size();
        for (size_t p = 0; p < parts; ++p) {
            // This picks the input spectrum from p blocks ago to pair with partition p: with 4
            // parts and head 1, p = 2 reads slot 3.
            const auto& x = history_[(head_ + parts - p) % parts];
            const auto& h = spectra_[p];
            // By hand: the library's complex product guards against infinities
            // through a call per element.
            for (size_t k = 0; k < sum_.size(); ++k) {
                const float re = x[k].real() * h[k].real() - x[k].imag() * h[k].imag();
                const float im = x[k].real() * h[k].imag() + x[k].imag() * h[k].real();
                sum_[k] += std::complex<float>(re, im);
            }
        }
        // Only the second half of the inverse is the linear convolution; the first half carries
        // circular wrap-around and is discarded.
        fft_.Inverse(sum_, time_);
        const float scale = 1.0f / static_cast<float>(2 * block_);
        for (int k = 0; k < block_; ++k)
            out[k] = time_[static_cast<size_t>(block_ + k)] * scale;
        // Advancing after the sum makes the next block write the slot that is now the oldest.
        head_ = (head_ + 1) % parts;
    }

private:
    int block_;
    RealFft fft_;
    std::vector<float> window_;
    std::vector<float> time_;
    std::vector<std::complex<float>> sum_;
    std::vector<std::vector<std::complex<float>>> spectra_;
    std::vector<std::vector<std::complex<float>>> history_;
    size_t head_ = 0;
};

// The processor's sections, run sample by sample on what the line output
// plays (their tails are longer than any response would keep).
class ChainFilter {
public:
    // Each pair gets four sections with separate state, because squaring means running both all
    // passes a second time on the first result.
    explicit ChainFilter(const LoopbackChain& chain) : gain_(chain.gain)
    {
        for (const LoopbackBiquad& c : chain.sections)
            sections_.push_back({c});
        for (const LoopbackAllPassPair& p : chain.pairs)
            pairs_.push_back(Pair{{Section{p.first}, Section{p.second}, Section{p.first}, Section{p.second}}, p.lowPass});
    }

    void Process(float* samples, int count)
    {
        for (int k = 0; k < count; ++k) {
            double v = samples[k];
            for (Section& s : sections_)
                v = s.Run(v);
            for (Pair& p : pairs_)
                v = p.Run(v);
            // The gain comes last: negative inverts the polarity and zero mutes.
            samples[k] = static_cast<float>(v * gain_);
        }
    }

private:
    // Transposed direct form II: z1 and z2 carry the state between samples, giving the difference
    // equation stated in LoopbackBiquad.
    struct Section {
        LoopbackBiquad c;
        double z1 = 0.0, z2 = 0.0;
        double Run(double x)
        {
            const double y = c.b0 * x + z1;
            z1 = c.b1 * x - c.a1 * y + z2;
            z2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };
    struct Pair {
        // The two all passes, then the two again for the square.
        std::array<Section, 4> s;
        bool lowPass;
        double Run(double x)
        {
            // The sign selects the sum for the low pass, ((A1 + A2) / 2)^2, or the difference for
            // the high pass; the final negation gives the high pass its leading minus.
            const double sign = lowPass ? 1.0 : -1.0;
            const double half = (s[0].Run(x) + sign * s[1].Run(x)) / 2.0;
            const double whole = (s[2].Run(half) + sign * s[3].Run(half)) / 2.0;
            return lowPass ? whole : -whole;
        }
    };

    double gain_;
    std::vector<Section> sections_;
    std::vector<Pair> pairs_;
};

class LoopbackStream : public AudioStream {
public:
    LoopbackStream(const LoopbackSetup& setup, const LoopbackChain& chain, std::vector<float> response,
                   int sampleRate, DuplexTransfer& transfer)
        : setup_(setup), chain_(chain), response_(std::move(response)), rate_(sampleRate), transfer_(transfer)
    {
        // The thread starts last in the constructor, once every member it reads is set.
        thread_ = std::thread([this] { Run(); });
    }

    // The flag is set under the mutex so a waiting thread cannot miss it, and the join comes
    // before members the thread uses are destroyed.
    ~LoopbackStream() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    bool Alive() const override { return true; }

private:
    // Waits until `deadline` or a stop; true on a stop.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        // The predicate form returns stop_ as it stands on return: true when stopped, false once
        // the deadline passes.
        return wake_.wait_until(lock, deadline, [this] { return stop_; });
    }
    void WaitForStop()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_; });
    }
    bool Stopped()
    {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    void Run()
    {
        constexpr int b = kLoopbackBlockFrames;
        // The set latency plus any positive chain delay, clamped to at least one block: 1200 stays
        // 1200, and 100 becomes 256.
        const int latency = std::clamp(setup_.latencyFrames + std::max(chain_.delayFrames, 0), b, kMaxLatencyFrames);
        PartitionedConvolver convolver(response_, b);
        ChainFilter processor(chain_);
        // The response's output, kept for `latency` frames before it reaches the input.
        size_t ringSize = 1;
        // A power of two lets a mask stand in for the modulo; two extra blocks keep the read at t
        // - latency off the slots written in this block. With latency 1200 and b 256, 1712 rounds
        // up to 2048.
        while (ringSize < static_cast<size_t>(latency + 2 * b))
            ringSize *= 2;
        std::vector<float> ring(ringSize, 0.0f);
        std::vector<float> in(b), out(b), wet(b);
        std::mt19937 random(setup_.seed);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        // dBFS to amplitude: -100 gives 1e-5.
        const float noise = setup_.noiseDbfs > -200.0 ? static_cast<float>(std::pow(10.0, setup_.noiseDbfs / 20.0)) : 0.0f;
        float gain = static_cast<float>(std::pow(10.0, setup_.gainDb / 20.0));
        // Multiplying by 100 is the +40 dB the Clipping fault promises.
        if (setup_.fault == LoopbackFault::Clipping)
            gain *= 100.0f;
        const size_t frames = transfer_.Frames();
        // With 480000 frames the first lost block is 160000 / 256 = 625, then 675, 725 and so on.
        const size_t firstLostBlock = frames / 3 / b;
        const auto start = std::chrono::steady_clock::now();
        for (size_t block = 0;; ++block) {
            const size_t t0 = block * b;
            // On a stall the transfer is never called again, and the thread only waits to be
            // stopped.
            if (setup_.fault == LoopbackFault::Stall && t0 >= frames / 2) {
                WaitForStop();
                return;
            }
            bool lost = false;
            for (int k = 0; k < b; ++k) {
                const size_t t = t0 + k;
                // Input stays zero for the first latency frames; after that it is the wet output
                // written latency frames earlier.
                float v = t >= static_cast<size_t>(latency) ? ring[(t - latency) & (ringSize - 1)] * gain : 0.0f;
                if (noise > 0.0f)
                    v += noise * normal(random);
                // The clamp plays the converter's limit, which the Clipping gain drives the input
                // into.
                in[k] = std::clamp(v, -1.0f, 1.0f);
            }
            if (setup_.fault == LoopbackFault::Silence)
                std::fill(in.begin(), in.end(), 0.0f);
            if (setup_.fault == LoopbackFault::Dropouts && block >= firstLostBlock && (block - firstLostBlock) % 50 == 0) {
                std::fill(in.begin(), in.end(), 0.0f);
                lost = true;
            }
            const bool more = transfer_.Process(in.data(), 1, 0, out.data(), 1, 0, b, lost);
            processor.Process(out.data(), b);
            // The played output passes the processor, then the loudspeaker and room, and lands in
            // the ring at the same frame times it was played.
            convolver.Process(out.data(), wet.data());
            for (int k = 0; k < b; ++k)
                ring[(t0 + k) & (ringSize - 1)] = wet[k];
            // The ring is written before returning, but nothing reads it once the transfer has
            // reported its end.
            if (!more)
                return;
            if (setup_.realTime) {
                // Due times count from the start rather than from the last block, so late wake-ups
                // do not add up: at 48000 Hz, block 0 is due after 5333 µs.
                const auto due = start + std::chrono::microseconds(static_cast<int64_t>((block + 1) * b * 1e6 / rate_));
                if (WaitUntil(due))
                    return;
            } else if (Stopped()) {
                return;
            }
        }
    }

    const LoopbackSetup setup_;
    const LoopbackChain chain_;
    const std::vector<float> response_;
    const int rate_;
    DuplexTransfer& transfer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// Second-order sections after the usual audio cookbook forms.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    // Dividing by a0 gives the normalised coefficients that Run expects.
    static Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
    static Biquad HighPass(double f, double q, double fs)
    {
        const double w = 2 * kPi * f / fs, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad LowPass(double f, double q, double fs)
    {
        const double w = 2 * kPi * f / fs, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad Peak(double f, double q, double db, double fs)
    {
        const double w = 2 * kPi * f / fs, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a = std::pow(10.0, db / 40.0);
        return Make(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
    }
};

// The response followed by the FIR, cut to the longest response the card takes.
std::vector<float> Convolved(const std::vector<float>& response, const std::vector<double>& fir)
{
    // Full linear convolution length, capped: 19200 response samples and 512 taps give 19711.
    const size_t length = std::min(response.size() + fir.size() - 1, static_cast<size_t>(kMaxResponseFrames));
    std::vector<double> sum(length, 0.0);
    for (size_t t = 0; t < fir.size(); ++t) {
        // Zero taps are skipped, so the cost follows the count of non-zero taps.
        if (fir[t] == 0.0)
            continue;
        // The i + t < length test drops whatever would pass the cap.
        for (size_t i = 0; i < response.size() && i + t < length; ++i)
            sum[i + t] += fir[t] * response[i];
    }
    return std::vector<float>(sum.begin(), sum.end());
}

} // namespace

std::vector<float> DefaultLoopbackResponse(int sampleRate)
{
    const double fs = sampleRate;
    // At 48000 Hz, 0.4 s is 19200 samples.
    const size_t length = static_cast<size_t>(0.4 * fs);
    // The room: the direct sound, three early reflections and a diffuse tail
    // decaying by 60 dB in 0.35 s.
    std::vector<double> room(length, 0.0);
    room[0] = 1.0;
    const struct { double ms, gain; } reflections[] = {{3.1, 0.56}, {7.3, -0.35}, {11.9, 0.28}};
    for (const auto& r : reflections)
        room[static_cast<size_t>(r.ms * 1e-3 * fs)] += r.gain;
    // The fixed seed makes the tail the same on every call at a given rate.
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    const size_t tailStart = static_cast<size_t>(0.015 * fs);
    // The rate at which the envelope falls by 1000 times, which is 60 dB, over 0.35 s.
    const double decay = std::log(1000.0) / (0.35 * fs);
    double smooth = 0.0;
    for (size_t i = tailStart; i < length; ++i) {
        // One-pole smoothing of the noise tilts the tail toward low frequencies.
        smooth = 0.7 * smooth + 0.3 * normal(random);
        room[i] += 0.025 * smooth * std::exp(-decay * static_cast<double>(i - tailStart));
    }
    // The loudspeaker, applied to the room's response (the two commute).
    Biquad sections[] = {
        Biquad::HighPass(55.0, 0.9, fs),
        Biquad::HighPass(40.0, 0.6, fs),
        Biquad::Peak(1800.0, 2.0, 3.0, fs),
        Biquad::Peak(6000.0, 1.2, -2.0, fs),
        Biquad::LowPass(std::min(18000.0, 0.45 * fs), 0.7, fs),
    };
    std::vector<double> ir(room);
    // The sections run in series over the whole response, each with its own state.
    for (Biquad& s : sections) {
        for (double& v : ir)
            v = s.Run(v);
    }
    // About -6 dB at 1 kHz.
    std::complex<double> h{};
    // This evaluates the response's spectrum at 1 kHz only; scaling its magnitude to 0.5 gives the
    // stated -6 dB, and the 1e-9 floor avoids a division by zero.
    for (size_t i = 0; i < ir.size(); ++i)
        h += ir[i] * std::polar(1.0, -2 * kPi * 1000.0 * static_cast<double>(i) / fs);
    const double scale = 0.5 / std::max(std::abs(h), 1e-9);
    std::vector<float> out(ir.size());
    for (size_t i = 0; i < ir.size(); ++i)
        out[i] = static_cast<float>(ir[i] * scale);
    return out;
}

LoopbackAudioBackend::LoopbackAudioBackend(LoopbackSetup setup) : setup_(std::move(setup)) {}

std::vector<AudioDeviceInfo> LoopbackAudioBackend::Devices()
{
    // At least one input and one output are reported, even when the setup holds zero.
    return {AudioDeviceInfo{kDeviceName, std::max(setup_.inputs, 1), std::max(setup_.outputs, 1)}};
}

bool LoopbackAudioBackend::CanOpen(int device, int sampleRate) { return device == 0 && sampleRate >= 8000; }

std::unique_ptr<AudioStream> LoopbackAudioBackend::StartDuplex(int device, int sampleRate, int inChannel,
                                                               int outChannel, DuplexTransfer& transfer,
                                                               std::string& error)
{
    // Channels are checked against those clamped counts.
    const AudioDeviceInfo info = Devices()[0];
    if (device != 0 || inChannel < 0 || inChannel >= info.inputs || outChannel < 0 || outChannel >= info.outputs) {
        error = "The sound card or channel chosen is not present.";
        return nullptr;
    }
    if (!CanOpen(device, sampleRate)) {
        error = "The loopback test device cannot run at " + std::to_string(sampleRate) + " Hz.";
        return nullptr;
    }
    // The chain's coefficients are given at kLoopbackProcessingRate, so processing runs only at
    // that rate.
    if (setup_.processing && sampleRate != kLoopbackProcessingRate) {
        error = "The loopback test device plays the processor's filters at " +
                std::to_string(kLoopbackProcessingRate) + " Hz only.";
        return nullptr;
    }
    const LoopbackChain chain = setup_.processing ? setup_.processing->Chain(outChannel) : LoopbackChain{};
    std::vector<float> response =
        setup_.impulseResponse.empty() ? DefaultLoopbackResponse(sampleRate) : setup_.impulseResponse;
    // The response is capped before the FIR is folded in, and Convolved caps the result again.
    if (response.size() > static_cast<size_t>(kMaxResponseFrames))
        response.resize(kMaxResponseFrames);
    // The processor's FIR goes into the response: the convolution the card
    // runs anyway takes it at no cost per block.
    if (!chain.fir.empty())
        response = Convolved(response, chain.fir);
    return std::make_unique<LoopbackStream>(setup_, chain, std::move(response), sampleRate, transfer);
}

} // namespace olvo
