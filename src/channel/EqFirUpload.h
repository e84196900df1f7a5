#pragma once
// The crossover modes' FIR work for the EQ commands: the Zul crossover FIR
// and the designed crossover FIR, computed and uploaded by the FIR upload
// through the session's request path, then the channel's curves rebuilt.

#include "channel/EqCommands.h"

namespace olvo {

class DspToolObject;

struct EqFirTools {
    DspToolObject* fft = nullptr;
    DspToolObject* channelDesigner = nullptr;
    DspToolObject* xoverDesigner = nullptr;
};

// Fills setup.computeAndSendFir and setup.designXoverFir; the tools must
// outlive the commands.
void UseFirUpload(EqCommandsSetup& setup, const EqFirTools& tools);

} // namespace olvo
