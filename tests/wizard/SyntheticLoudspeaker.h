#pragma once
// What the wizard's window tests share: a measured loudspeaker made up by
// the engine's synthesis (a seed of its own for each test, its delay and
// name), and the folder of their pictures.

#include "aeq/synth/SynthBench.h"
#include "wizard/IrStateFile.h"

#include <QDir>

namespace olvo::wizard::test {

inline IrResponse SyntheticLoudspeaker(int seed, double delay, const QString& name)
{
    aeq::synth::System s;
    s.speaker = aeq::synth::RandomSpeaker(seed);
    s.room = aeq::synth::QuasiAnechoicRoom(seed);
    s.delay = delay;
    const aeq::synth::Table t = aeq::synth::TableOf(aeq::synth::SystemIr(s, 24000, -70.0, 9));
    return IrResponse{t.freq, t.magnDb, t.phaseDeg, name};
}

#ifdef OLVO_WIZARD_PICTURES
inline QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_PICTURES);
    QDir().mkpath(folder);
    return folder;
}
#endif

} // namespace olvo::wizard::test
