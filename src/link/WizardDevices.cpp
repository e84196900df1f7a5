/*
 * Maps a model code to the wizard's device group by fixed ranges; every code outside them,
 * negatives included, gives None.
 */
#include "link/WizardDevices.h"

namespace olvo {

WizardDeviceGroup WizardGroupOf(int modelCode)
{
    if (modelCode >= 0 && modelCode <= 4) {
        return WizardDeviceGroup::A;
    }
    if ((modelCode >= 5 && modelCode <= 9) || (modelCode >= 37 && modelCode <= 41)) {
        return WizardDeviceGroup::B;
    }
    return WizardDeviceGroup::None;
}

bool WizardSupportsDevice(int modelCode) { return WizardGroupOf(modelCode) != WizardDeviceGroup::None; }

} // namespace olvo
