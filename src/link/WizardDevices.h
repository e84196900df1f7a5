#pragma once
// Which devices the auto-EQ wizard serves: its two device groups by model
// code. Both programs ask: the main program to offer the wizard at all, the
// wizard to refuse a start for a device it has no tables for.

#include <cstdint>

namespace olvo {

enum class WizardDeviceGroup { None, A, B };

// Group A: model codes 0..4; group B: 5..9 and 37..41; every other code none.
WizardDeviceGroup WizardGroupOf(int modelCode);
bool WizardSupportsDevice(int modelCode);

} // namespace olvo
