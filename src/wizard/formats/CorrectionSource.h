#pragma once
// What a correction is made of, as the engine designs it and as a stored
// item keeps it: the FIR taps and the IIR bands in the device's codes.

#include <cstdint>
#include <vector>

namespace olvo::wizard {

// Correction types of the AEQ page.
enum CorrectionType : int { kCorrectionFir = 0, kCorrectionIir = 1, kCorrectionFirIir = 2 };

// The IIR bands of a design, index = band (0 = first): frequency in Hz,
// gain code (the device's coding, bit 7 clear) and Q index.
struct IirBands {
    std::vector<int32_t> freq;
    std::vector<int32_t> gain;
    std::vector<int32_t> q;
};

// What an upload stores: the engine's last design (AEQ page), or a stored
// session item (listen page).
struct CorrectionSource {
    std::vector<double> taps;
    IirBands iir;
};

// A stored item's 24-bit tap codes as taps (code / 2^21, two's complement).
std::vector<double> TapsFromCodes(const std::vector<int32_t>& codes);

} // namespace olvo::wizard
