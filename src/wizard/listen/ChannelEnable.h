#pragma once
// The listen page's IIR and FIR enable buttons: which bit of the served
// channel a click switches (the input's EQ bypass bits, which depend on its
// EQ mode, the output's EQ bits, the FIR masks of the modes that have a
// FIR), the link request that carries it to the main program (30 IIR, 31
// FIR) and, with the link option on, the other block's switch to the same
// value. A channel or a mode outside the tables gives nothing to send.

#include "device/ParameterRecord.h"

#include <optional>
#include <vector>

namespace olvo::wizard {

enum EnableButton : int { kEnableIir = 0, kEnableFir = 1 };

// One block switched: the bit of its byte, the new bit value, the request
// that carries it and the button that shows it (state 1 - value).
struct EnableSwitch {
    ParamField field;
    int bit = 0;
    int value = 0;
    int request = 0;
    int button = 0;
    // The byte of the image with the bit written.
    uint8_t NewByte(const ParameterRecord& p) const;
};

// The switches of a click on `button`, the clicked one first; empty when
// the click does nothing.
std::vector<EnableSwitch> PlanEnableClick(int channel, const ParameterRecord& p, int button, bool linked);

} // namespace olvo::wizard
