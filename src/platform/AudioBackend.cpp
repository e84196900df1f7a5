/*
 * Prepare runs on the caller's thread before a stream starts and resets the buffers and counters,
 * and Process then runs once per block on the stream's thread. Process copies the chosen input
 * channel into the recording, writes the played signal to one output channel, and updates the
 * peaks and the done count that readers poll. done_ is stored with release only after the block's
 * samples are written, so a reader that acquires it sees those frames.
 */
#include "platform/AudioBackend.h"

#include <algorithm>
#include <cmath>

namespace olvo {

void DuplexTransfer::Prepare(std::vector<float> play, size_t frames, size_t peakWindow)
{
    play_ = std::move(play);
    frames_ = frames;
    record_.assign(frames, 0.0f);
    // A window of 0 is raised to 1 so the rollover check in Process still fires.
    peakWindow_ = std::max<size_t>(peakWindow, 1);
    done_.store(0, std::memory_order_release);
    runPeak_.store(0.0f);
    windowPeak_.store(0.0f);
    lastWindowPeak_.store(0.0f);
    dropouts_.store(0);
    accumulated_ = 0.0f;
    accumulatedFrames_ = 0;
}

bool DuplexTransfer::Process(const float* in, int inChannels, int inChannel, float* out, int outChannels,
                             int outChannel, size_t frames, bool lostAudio)
{
    const size_t done = done_.load(std::memory_order_relaxed);
    // A lost block is not counted while done is still 0, so a first block that drops samples adds
    // no dropout.
    if (lostAudio && done > 0)
        dropouts_.fetch_add(1, std::memory_order_relaxed);
    // Frames left, capped at the block: with frames_ 1000, done 900 and a 256-frame block, take is
    // 100; the inner min keeps this from going below zero.
    const size_t take = std::min(frames, frames_ - std::min(done, frames_));
    float peak = 0.0f;
    for (size_t f = 0; f < take; ++f) {
        const float v = in ? in[f * inChannels + inChannel] : 0.0f;
        record_[done + f] = v;
        peak = std::max(peak, std::fabs(v));
    }
    if (out) {
        // The whole block is zeroed first so other channels and frames past take stay silent, and
        // frames beyond the played signal give the silent tail.
        std::fill(out, out + frames * outChannels, 0.0f);
        for (size_t f = 0; f < take; ++f) {
            const size_t i = done + f;
            out[f * outChannels + outChannel] = i < play_.size() ? play_[i] : 0.0f;
        }
    }
    if (peak > runPeak_.load(std::memory_order_relaxed))
        runPeak_.store(peak, std::memory_order_relaxed);
    accumulated_ = std::max(accumulated_, peak);
    accumulatedFrames_ += take;
    // lastWindowPeak_ keeps the last full window and windowPeak_ the partial one, and RecentPeak
    // takes the larger of the two.
    if (accumulatedFrames_ >= peakWindow_) {
        lastWindowPeak_.store(accumulated_, std::memory_order_relaxed);
        accumulated_ = 0.0f;
        accumulatedFrames_ = 0;
    }
    windowPeak_.store(accumulated_, std::memory_order_relaxed);
    done_.store(done + take, std::memory_order_release);
    return done + take < frames_;
}

float DuplexTransfer::RecentPeak() const
{
    return std::max(windowPeak_.load(std::memory_order_relaxed), lastWindowPeak_.load(std::memory_order_relaxed));
}

} // namespace olvo
