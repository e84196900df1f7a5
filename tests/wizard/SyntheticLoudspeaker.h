#pragma once
// What the wizard's tests share: a measured loudspeaker made up by the
// engine's synthesis (a seed of its own for each test, its delay and name),
// and the folder of their pictures.

#include "aeq/synth/SynthBench.h"
#include "wizard/formats/IrStateFile.h"

#include <QDir>

namespace olvo::wizard::test {

// A random driver in a quasi-anechoic room, `delay` seconds away, as its
// response table.
inline aeq::synth::Table SyntheticTable(int seed, double delay, double floorDb, int smoothing)
{
    aeq::synth::System s;
    s.speaker = aeq::synth::RandomSpeaker(seed);
    s.room = aeq::synth::QuasiAnechoicRoom(seed);
    s.delay = delay;
    return aeq::synth::TableOf(aeq::synth::SystemIr(s, 24000, floorDb, smoothing));
}

inline IrResponse SyntheticLoudspeaker(int seed, double delay, const QString& name)
{
    const aeq::synth::Table t = SyntheticTable(seed, delay, -70.0, 9);
    return IrResponse{t.freq, t.magnDb, t.phaseDeg, name};
}

// The loudspeaker the engine tests measure, 2 ms away.
inline aeq::synth::Table Loudspeaker() { return SyntheticTable(11, 0.002, -80.0, 5); }

#ifdef OLVO_WIZARD_PICTURES
inline QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_PICTURES);
    QDir().mkpath(folder);
    return folder;
}
#endif

} // namespace olvo::wizard::test
