/*
 * Turns the output window's crossover design fields into checked values and a FIR, with no widgets
 * involved. TakeEdgeFrequency cleans a typed edge, AttenuationForWindow decides the attenuation
 * list after a window pick, and DesignCrossoverFir builds the taps from the fields through the two
 * tool objects.
 */
#include "fir/FirXoverDesign.h"

#include "common/NumericText.h"
#include "dsp/FirDesign.h"

#include <algorithm>
#include <array>

namespace olvo {

namespace {

// The attenuation index each window function fixes; -1: the user's choice.
constexpr std::array<int, kFirWindowTypes> kWindowAttenuation{0, -1, -1, 22, 32, 54, 87, 51, 91, 43, -1};
// FirAttenuationDbOfIndex(59) = 21 + 59 = 80 dB.
constexpr int kUserAttenuationStart = 59;   // 80 dB

} // namespace

// Examples: "300.6" stays in the box and gives 301 Hz; "abc" with current 1000 gives text "1000"
// and 1000 Hz; "30000" is clamped, so the box shows "20000".
EdgeFrequency TakeEdgeFrequency(const QString& text, int current)
{
    const std::optional<double> typed = ReadNumber(text);
    double value = typed ? *typed : current;
    value = std::clamp(value, static_cast<double>(kFirMinEdgeHz), static_cast<double>(kFirMaxEdgeHz));
    const int hz = static_cast<int>(RoundHalfEven(value));
    // The box keeps what was typed unless it was no number or out of range.
    const bool kept = typed && *typed >= kFirMinEdgeHz && *typed <= kFirMaxEdgeHz;
    return {kept ? text : QString::number(hz), hz};
}

AttenuationChoice AttenuationForWindow(int windowIndex, bool listEnabled)
{
    // An index outside the table keeps the list's enabled state and its selection.
    if (windowIndex < 0 || windowIndex >= kFirWindowTypes) {
        return {std::nullopt, listEnabled};
    }
    const int fixed = kWindowAttenuation[static_cast<size_t>(windowIndex)];
    if (fixed >= 0) {
        return {fixed, false};
    }
    // Switching from a fixed-attenuation window starts the list at 80 dB; moving between
    // user-choice windows keeps what the user picked.
    return {listEnabled ? std::nullopt : std::optional<int>(kUserAttenuationStart), true};
}

std::optional<FirTapSet> DesignCrossoverFir(const FirDesignFields& f, DspToolObject& designer, DspToolObject& fft)
{
    if (f.type != kFirLowPass && f.type != kFirHighPass && f.type != kFirBandPass) {
        return std::nullopt;
    }
    XoverFirSettings s;
    s.kind = f.type;
    s.lowPassFreq = f.lowPassHz;
    s.highPassFreq = f.highPassHz;
    // A taps index outside 0..8 is held to 256..512 taps rather than refused.
    s.length = FirTapsOfIndex(std::clamp(f.tapsIndex, 0, kFirTapSteps - 1));
    s.window = f.windowIndex;
    s.attenuationIndex = f.attenuationIndex;
    const std::optional<XoverFirDesign> design = DesignXoverFirTaps(s, {}, designer, fft);
    if (!design) {
        return std::nullopt;
    }
    FirTapSet set;
    set.codes = design->codes;
    // The count comes from the list, not from the design's own length.
    set.count = s.length;
    return set;
}

QString FirDesignName(int type)
{
    switch (type) {
    case kFirLowPass: return QStringLiteral("Low Pass");
    case kFirHighPass: return QStringLiteral("High Pass");
    case kFirBandPass: return QStringLiteral("Band Pass");
    default: return QString();
    }
}

} // namespace olvo
