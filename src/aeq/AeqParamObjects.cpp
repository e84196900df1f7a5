/*
 * Gives the parameter objects their array setters, their capped band appenders, and Param's Attach
 * methods, which copy a group in and record it in the attached bit mask. It also builds the
 * default snapshot a fresh engine starts from. Each setter copies its argument whole and returns
 * 0.
 */
#include "aeq/AeqParamObjects.h"

namespace olvo::aeq {

int32_t Smoothing::SetSegmentStarts(std::vector<double>& v)
{
    Starts = v;
    return 0;
}

int32_t Smoothing::SetSegmentStops(std::vector<double>& v)
{
    Stops = v;
    return 0;
}

int32_t Smoothing::SetSegmentWidths(std::vector<double>& v)
{
    Widths = v;
    return 0;
}

int32_t Target::SetSegmentStarts(std::vector<double>& v)
{
    SegmentStarts = v;
    return 0;
}

int32_t Target::SetSegmentStops(std::vector<double>& v)
{
    SegmentStops = v;
    return 0;
}

int32_t Target::SetSegmentSlopes(std::vector<double>& v)
{
    SegmentSlopes = v;
    return 0;
}

namespace {

template <typename Band>
int32_t Append(std::vector<Band>& bands, const Band& band, int limit)
{
    // Once the list holds limit bands, further calls return 1 and leave it unchanged; with a limit
    // of 10, the eleventh call is refused.
    if (static_cast<int>(bands.size()) >= limit) {
        return 1;
    }
    bands.push_back(band);
    return 0;
}

} // namespace

int32_t Target::AddBand(PeqBand& band) { return Append(Bands, band, kPeqBandCount); }
int32_t PostEq::AddBand(PeqBand& band) { return Append(Bands, band, kPeqBandCount); }
int32_t Correction::AddBand(CorrBand& band) { return Append(Bands, band, kCorrBandCount); }

// Bits 0 to 8 match the masks ApplyParam tests (1, 2, 4 … 256), so attaching all nine gives 0x1FF,
// kAllAttached. Attaching a group twice keeps the later copy, and the bit stays set.
#define OLVO_AEQ_ATTACH(Name, Type, member, bit)                                                   \
    int32_t Param::Attach##Name(Type& o)                                                           \
    {                                                                                              \
        member = o;                                                                                \
        attached |= 1u << (bit);                                                                   \
        return 0;                                                                                  \
    }

OLVO_AEQ_ATTACH(IrWindow, IrWindow, irWindow, 0)
OLVO_AEQ_ATTACH(SmoothMagn, Smoothing, smoothMagn, 1)
OLVO_AEQ_ATTACH(SmoothPhase, Smoothing, smoothPhase, 2)
OLVO_AEQ_ATTACH(Target, Target, target, 3)
OLVO_AEQ_ATTACH(PostEq, PostEq, postEq, 4)
OLVO_AEQ_ATTACH(MagnCorr, Correction, magnCorr, 5)
OLVO_AEQ_ATTACH(PhaseCorr, Correction, phaseCorr, 6)
OLVO_AEQ_ATTACH(Fir, AeqFir, fir, 7)
OLVO_AEQ_ATTACH(Iir, AeqIir, iir, 8)

#undef OLVO_AEQ_ATTACH

ParamSnapshot DefaultSnapshot()
{
    ParamSnapshot s;
    // Target and post EQ each get one band per entry of kDefaultBandFrequencies, switched off,
    // with PeqBand's default gain 0 and Q 0.5.
    for (int i = 0; i < kPeqBandCount; ++i) {
        PeqBand b;
        b.BandFreq = kDefaultBandFrequencies[i];
        b.BandOn = false;
        s.target.Bands.push_back(b);
        s.postEq.Bands.push_back(b);
    }
    // Each correction gets kCorrBandCount default points: 1000 Hz, amount 1.0, width 0.333 octave.
    for (int i = 0; i < kCorrBandCount; ++i) {
        s.magnCorr.Bands.emplace_back();
        s.phaseCorr.Bands.emplace_back();
    }
    return s;
}

} // namespace olvo::aeq
