#pragma once
// The crossover modes' FIR work for the EQ commands: the Zul crossover FIR
// and the designed crossover FIR, computed and uploaded by the session
// (DesignOutputFir), which then signals what changed.

#include "channel/EqCommands.h"

#include <functional>

namespace olvo {

class DspToolObject;

struct EqFirTools {
    DspToolObject* fft = nullptr;
    DspToolObject* channelDesigner = nullptr;
    DspToolObject* xoverDesigner = nullptr;
};

// The tools as they are when a design runs: the program creates its analysis
// objects after the editor's commands, so they are asked for late.
using EqFirToolSource = std::function<EqFirTools()>;

// Fills setup.computeAndSendFir and setup.designXoverFir. A design asked for
// while a tool is still missing fails and changes nothing.
void UseFirUpload(EqCommandsSetup& setup, EqFirToolSource tools);

} // namespace olvo
