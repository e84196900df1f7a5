#pragma once
// The rules of the output window's crossover FIR designer, apart from its
// controls: the design fields and their ranges, how a typed edge frequency is
// taken, the attenuation each window function brings, and the design itself
// with the crossover designer the editor redesigns stored outputs with.

#include "fir/FirAnalysis.h"

#include <QString>

#include <optional>

namespace olvo {

class DspToolObject;

enum FirType : int { kFirLowPass = 0, kFirHighPass = 1, kFirBandPass = 2, kFirImported = 4 };

constexpr int kFirMinEdgeHz = 250;
constexpr int kFirMaxEdgeHz = 20000;
constexpr int kFirTapSteps = 9;        // 256, 288 .. 512 taps
constexpr int kFirWindowTypes = 11;
constexpr int kFirAttenuationSteps = 100;   // 21 .. 120 dB

constexpr int FirTapsOfIndex(int index) { return 256 + 32 * index; }
constexpr double FirAttenuationDbOfIndex(int index) { return 21.0 + index; }

// The design fields of an output's FIR as the window edits them.
struct FirDesignFields {
    int type = kFirLowPass;
    int tapsIndex = 8;
    int highPassHz = 1000;   // lower edge
    int lowPassHz = 1000;    // upper edge
    int windowIndex = 0;
    int attenuationIndex = 0;
};

// A frequency box taken into its field: text that is no number gives the
// field's value back; the value is held to 250 .. 20000 Hz, whole hertz.
struct EdgeFrequency {
    QString text;   // what the box shows afterwards
    int hz = 0;
};
EdgeFrequency TakeEdgeFrequency(const QString& text, int current);

// The attenuation list after a window function is picked: the selection it
// takes (none: the user's stays) and whether the user may change it. The
// windows whose attenuation is their own fix it; Kaiser, Sinc and Sine let the
// user choose and start at 80 dB when the list was fixed before. An index
// outside the list changes nothing.
struct AttenuationChoice {
    std::optional<int> selection;
    bool enabled = true;
};
AttenuationChoice AttenuationForWindow(int windowIndex, bool listEnabled);

// Designs the crossover FIR (types 0..2) and rounds it to the device's codes;
// the tap count is that of the list, zero taps after a shorter design.
// Nothing when the designer refuses or the type has no design.
std::optional<FirTapSet> DesignCrossoverFir(const FirDesignFields& fields, DspToolObject& designer,
                                            DspToolObject& fft);

// "Low Pass", "High Pass", "Band Pass"; empty for other types.
QString FirDesignName(int type);

} // namespace olvo
