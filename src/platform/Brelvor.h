#pragma once
// Our own stand-ins for the maths library functions that the response
// mathematics calls. Each works on whole arrays; the count is the length of the
// shorter of input and output, and input and output may be the same array.

#include <cstdint>
#include <span>

namespace olvo {

// Amplitude to 20*log10; amplitudes at or below 1e-10 (0 included) give the
// floor of -200 dB, so a zero of a filter never yields -inf.
void LinTodB(std::span<const double> in, std::span<double> out);

// Makes a phase curve continuous: each point differs from its input by whole
// turns and no step between neighbours exceeds half a turn.
void fdUnwrapPhase(std::span<const double> in, std::span<double> out);

// Brings each phase into one turn, -pi <= value < pi.
void fdWrapPhase(std::span<const double> in, std::span<double> out);

} // namespace olvo
