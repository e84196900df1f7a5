/*
 * Reads and writes the mono test-signal WAV files through libsndfile. ReadSweepFile checks, in
 * order, that the file exists, opens as sound, has the expected rate, has one channel and lasts
 * between kMinSweepSeconds and kMaxSweepSeconds. It then reads every frame and checks each sample.
 * The first failure becomes the returned message and samples stays empty. The SoundFile handle
 * closes the file on every return path.
 */
#include "platform/SweepFiles.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace olvo {

namespace {

// Lets unique_ptr close the libsndfile handle with sf_close.
struct FileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

} // namespace

std::string ReadSweepFile(const std::string& path, int sampleRate, std::vector<float>& samples)
{
    samples.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return "The test signal " + Quoted(path) + " is missing.";
    SF_INFO info{};
    SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return "The test signal " + Quoted(path) + " is not a readable sound file (" + sf_strerror(nullptr) + ").";
    if (info.samplerate != sampleRate)
        return "The test signal " + Quoted(path) + " has a sample rate of " + std::to_string(info.samplerate) +
               " Hz; " + std::to_string(sampleRate) + " Hz is needed.";
    if (info.channels != 1)
        return "The test signal " + Quoted(path) + " has " + std::to_string(info.channels) +
               " channels; it must have one.";
    // For example, 48000 frames at 48000 Hz is 1 s, just at the minimum. The length is checked
    // before any sample buffer is allocated.
    const double seconds = static_cast<double>(info.frames) / sampleRate;
    if (seconds < kMinSweepSeconds)
        return "The test signal " + Quoted(path) + " is too short (" + std::to_string(info.frames) + " samples).";
    if (seconds > kMaxSweepSeconds)
        return "The test signal " + Quoted(path) + " is too long (" + std::to_string(info.frames) + " samples).";
    std::vector<float> data(static_cast<size_t>(info.frames));
    const sf_count_t read = sf_readf_float(file.get(), data.data(), info.frames);
    // Fewer frames read than the header declares means the file was cut short.
    if (read != info.frames)
        return "The test signal " + Quoted(path) + " is damaged: it ends early.";
    for (float v : data) {
        // A NaN, an infinity or a magnitude above 1 (full scale for float samples) rejects the
        // whole file.
        if (!std::isfinite(v) || std::fabs(v) > 1.0f)
            return "The test signal " + Quoted(path) + " is damaged: it holds samples beyond full scale.";
    }
    samples = std::move(data);
    return {};
}

std::string WriteSweepFile(const std::string& path, std::span<const float> samples, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    // Written as 32-bit float WAV, the format this reader checks for.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SoundFile file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file)
        return "Cannot write " + Quoted(path) + " (" + sf_strerror(nullptr) + ").";
    const sf_count_t frames = static_cast<sf_count_t>(samples.size());
    // A short write is reported with the error held by the open handle.
    if (sf_writef_float(file.get(), samples.data(), frames) != frames)
        return "Cannot write " + Quoted(path) + " (" + sf_strerror(file.get()) + ").";
    return {};
}

} // namespace olvo
