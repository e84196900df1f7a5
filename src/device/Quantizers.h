#pragma once
// Step codes of the processing parameters: what a code means, and the
// quantisers that turn a typed value into a code. One rule for every
// quantiser: the nearest step; exactly midway takes the lower step; a value
// outside the range takes the end code.

#include <cstdint>

namespace olvo {

// Q group of a PEQ band by its filter type: 0 bell, 2 band-pass and notch,
// 3 all-pass, 1 every other type.
int PeqQGroup(int peqFilterType);

int16_t QuantizeGain(double dB);                 // 0..300, dB = code/10 - 18
int16_t QuantizeGateThreshold(double dB);        // 0..6
int16_t QuantizeGateTime(double ms);             // 0..28, both gate times
// 0..lastIndex over lastIndex+1 steps of 0.2 from start; callers pass 150 and
// -10 and store the result + 50.
int16_t QuantizeDynThreshold(double dBu, int lastIndex, double start);
int16_t QuantizeCompRatio(double ratio);         // 0..30, ratio = code + 2
int16_t QuantizeCompAttack(double ms);           // 0..38; attack code = result + 9
int16_t QuantizeCompRelease(double value);       // 0..50
int16_t QuantizeMakeupGain(double dB);           // 0..120
int16_t QuantizeLoudnessLevel(double value);     // 0..100
int16_t QuantizeLimAttack(double ms);            // 0..25; attack code = result + 9
int16_t QuantizeLimRelease(double value);        // 0..28
int16_t QuantizeGeneratorLevel(double dB);       // 0..40, dB = code - 30
int16_t QuantizePeqGain(double dB);              // 0..60, dB = code/2 - 15
int16_t QuantizePeqQ(double q, int group);       // 0..100 (group outside 0..3 counts as 1)

// What the codes mean.
constexpr double GainCodeToDb(int code) { return code / 10.0 - 18.0; }
// Bit 7 of the band's gain byte is not part of the gain.
constexpr double PeqGainByteToDb(int byte) { return (byte & 127) / 2.0 - 15.0; }
// Compressor and limiter threshold byte (code + 50) in dBu.
constexpr double DynThresholdByteToDbu(int byte) { return (byte - 50) / 5.0 - 10.0; }
constexpr int CompRatioCodeToRatio(int code) { return code + 2; }
constexpr double MakeupCodeToDb(int code) { return code / 10.0; }
constexpr double LoudnessCodeToValue(int code) { return code / 10.0; }
constexpr int GeneratorLevelCodeToDb(int code) { return code - 30; }
constexpr int FirPhaseStepToDb(int step) { return step - 80; }
// Q of a PEQ code in its group; codes outside 0..100 are taken as the end.
double PeqQCodeToQ(int code, int group);

} // namespace olvo
