#pragma once
// The synthetic loudspeaker the wizard's engine tests measure: a random
// driver in a quasi-anechoic room, 2 ms away, as its response table.

#include "aeq/synth/SynthBench.h"

namespace olvo::wizard::test {

inline aeq::synth::Table Loudspeaker()
{
    aeq::synth::System s;
    s.speaker = aeq::synth::RandomSpeaker(11);
    s.room = aeq::synth::QuasiAnechoicRoom(11);
    s.delay = 0.002;
    return aeq::synth::TableOf(aeq::synth::SystemIr(s, 24000, -80.0, 5));
}

} // namespace olvo::wizard::test
