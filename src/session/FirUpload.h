#pragma once
// Designing an output's FIR from its record and putting it into the device:
// the phase-correcting FIR of crossover mode 1 and the windowed crossover FIR
// of modes 2 and 3. The image, the work record's taps and the FIR curves
// change only when a design succeeded; every device write is checked.

#include "session/DeviceSession.h"

#include <cstdint>

namespace olvo {

class DeviceImages;
class DeviceMemory;
class DspToolObject;

struct FirUploadTools {
    DeviceImages& images;
    DeviceMemory& memory;
    DspToolObject& fft;             // 16384-point spectra at 48 kHz
    DspToolObject& channelDesigner; // loaded with the system data file's tables
    DspToolObject& xoverDesigner;
};


// Crossover mode 1 ("Zul"). A stored low-pass frequency of 20 kHz or more is
// designed with, and written back as, 20000 Hz.
FirUploadResult ComputeAndSendFir(const FirUploadTools& tools, int device, int channel);

// Crossover modes 2 and 3. A refused design shows "Wrong XOver paramaters".
FirUploadResult DesignXoverFir(const FirUploadTools& tools, int device, int channel);

} // namespace olvo
