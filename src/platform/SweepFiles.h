#pragma once
// The test signal files: mono WAV of 32-bit floats. The reader refuses a
// missing, unreadable, multi-channel, short, overlong or wrong-rate file with
// a message for the user.

#include <span>
#include <string>
#include <vector>

namespace olvo {

constexpr double kMinSweepSeconds = 1.0;
constexpr double kMaxSweepSeconds = 60.0;

// "" when `samples` holds the file's samples, else the message (and `samples`
// is left empty).
std::string ReadSweepFile(const std::string& path, int sampleRate, std::vector<float>& samples);

// "" when written, else the message.
std::string WriteSweepFile(const std::string& path, std::span<const float> samples, int sampleRate);

} // namespace olvo
