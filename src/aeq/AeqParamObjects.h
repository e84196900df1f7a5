#pragma once
// The correction engine's parameter objects: plain values, one struct per
// group, with the defaults a fresh object has. An engine call takes its
// object by reference and hands an object back through the same argument;
// the caller keeps what comes back (the engine fills in the values it owns,
// the Auto* fields, and leaves every other value as the caller wrote it).

#include <cstdint>
#include <vector>

namespace olvo::aeq {

constexpr int kPeqBandCount = 10;   // target and post-EQ bands
constexpr int kCorrBandCount = 10;  // correction points per correction
constexpr int kMaxTargetSegments = 40;
constexpr int kMaxSmoothSegments = 31;

// One PEQ band of the target or the post EQ.
struct PeqBand {
    bool BandOn = true;
    int32_t BandType = 0;  // only bells (0) are written
    double BandFreq = 1000.0;
    double BandGain = 0.0;
    double BandQ = 0.5;
    bool operator==(const PeqBand&) const = default;
};

// One correction point: amount as a fraction, width in octaves.
struct CorrBand {
    double CorrFreq = 1000.0;
    double CorrAmount = 1.0;
    double CorrBw = 0.333;
    bool operator==(const CorrBand&) const = default;
};

// Times in seconds; pair A applies in AEQ mode 0, pair B in every other mode.
struct IrWindow {
    double CutStartA = -0.02;
    double CutStopA = 0.1;
    double CutStartB = -0.005;
    double CutStopB = 0.005;
    int32_t Taper = 25;  // percent 0..100
    double AutoCutStartA = 0.0;
    double AutoCutStopA = 0.0;
    double AutoCutStartB = 0.0;
    double AutoCutStopB = 0.0;
    int32_t AutoTaper = 0;
    bool AutoWin = true;
    bool operator==(const IrWindow&) const = default;
};

// Magnitude or phase smoothing: one element per segment in each array, width
// in octaves (0 = off). The default is one segment 0..24000 Hz, off.
struct Smoothing {
    std::vector<double> Starts{0.0};
    std::vector<double> Stops{24000.0};
    std::vector<double> Widths{0.0};
    int32_t SetSegmentStarts(std::vector<double>& v);
    int32_t SetSegmentStops(std::vector<double>& v);
    int32_t SetSegmentWidths(std::vector<double>& v);
    bool operator==(const Smoothing&) const = default;
};

struct Target {
    bool TargetOn = true;
    double TargetLevel = 0.0;
    int32_t TargetKind = 0;  // 0 FLAT, 1 AUTO, else from a target file
    // One element -1, 0, 0 is "no segment".
    std::vector<double> SegmentStarts{-1.0};
    std::vector<double> SegmentStops{0.0};
    std::vector<double> SegmentSlopes{0.0};
    std::vector<PeqBand> Bands;  // at most kPeqBandCount
    int32_t SetSegmentStarts(std::vector<double>& v);
    int32_t SetSegmentStops(std::vector<double>& v);
    int32_t SetSegmentSlopes(std::vector<double>& v);
    // Adds a band while fewer than kPeqBandCount are held; 1 when refused.
    int32_t AddBand(PeqBand& band);
    bool operator==(const Target&) const = default;
};

struct PostEq {
    std::vector<PeqBand> Bands;
    int32_t AddBand(PeqBand& band);
    bool operator==(const PostEq&) const = default;
};

// Magnitude or phase correction.
struct Correction {
    bool On = true;
    double MinFreq = 300.0;
    double MaxFreq = 8000.0;
    double AutoMinFreq = 0.0;  // written by the engine
    double AutoMaxFreq = 0.0;
    bool AutoRange = true;
    bool AutoPoints = false;
    std::vector<CorrBand> Bands;
    int32_t AddBand(CorrBand& band);
    bool operator==(const Correction&) const = default;
};

struct AeqFir {
    int32_t Taps = 512;
    double Latency = 5.0;  // ms
    bool AutoLatency = true;
    bool MinimizeLatency = true;
    bool MinimizeError = true;
    bool MinimumPhase = false;
    bool LinearPhase = false;
    // Top of every correction range, Hz.
    double FirFreqLimit = 18000.0;
    bool operator==(const AeqFir&) const = default;
};

struct AeqIir {
    int32_t IirRate = 96000;
    int32_t IirCount = 10;
    double IirMaxGain = 15.0;
    double IirMinGain = -15.0;
    bool operator==(const AeqIir&) const = default;
};

// The settings object; with the nine groups attached it is a complete
// parameter set for the engine's whole-set call.
struct Param {
    int32_t AeqMode = 0;
    int32_t CorrectionType = 0;  // 0 FIR, 1 IIR, 2 FIR and IIR
    double MaxBoost = 20.0;      // dB

    IrWindow irWindow;
    Smoothing smoothMagn;
    Smoothing smoothPhase;
    Target target;
    PostEq postEq;
    Correction magnCorr;
    Correction phaseCorr;
    AeqFir fir;
    AeqIir iir;
    // Bit i set once the i-th Attach call (in the order below) has run.
    uint32_t attached = 0;

    int32_t AttachIrWindow(IrWindow& o);
    int32_t AttachSmoothMagn(Smoothing& o);
    int32_t AttachSmoothPhase(Smoothing& o);
    int32_t AttachTarget(Target& o);
    int32_t AttachPostEq(PostEq& o);
    int32_t AttachMagnCorr(Correction& o);
    int32_t AttachPhaseCorr(Correction& o);
    int32_t AttachFir(AeqFir& o);
    int32_t AttachIir(AeqIir& o);
    static constexpr uint32_t kAllAttached = 0x1FF;
    bool Complete() const { return attached == kAllAttached; }
};

// The groups the engine works from; one immutable copy per computation.
struct ParamSnapshot {
    int32_t AeqMode = 0;
    int32_t CorrectionType = 0;
    double MaxBoost = 20.0;
    IrWindow irWindow;
    Smoothing smoothMagn;
    Smoothing smoothPhase;
    Target target;
    PostEq postEq;
    Correction magnCorr;
    Correction phaseCorr;
    AeqFir fir;
    AeqIir iir;
};

// A fresh engine's groups: ten target bands and ten post-EQ bands, as a
// fresh target or post EQ holds none until bands are added.
ParamSnapshot DefaultSnapshot();

// The octave band frequencies of the ten target and post-EQ bands, Hz.
constexpr double kDefaultBandFrequencies[kPeqBandCount] = {31,   63,   125,  250,  500,
                                                           1000, 2000, 4000, 8000, 16000};

} // namespace olvo::aeq
