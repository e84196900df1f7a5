#pragma once
// The factory content of a device's settings and program, built field by
// field for its model. Nothing is sent to the device.

#include "device/DeviceSettings.h"
#include "device/ParameterRecord.h"

#include <optional>

namespace olvo {

class DeviceImages;
class DeviceTable;
struct ProgramSettings;

// The factory settings of a model; nothing for a code outside 0..36, which has
// no entry in the model table.
std::optional<DeviceSettings> FactorySettings(int modelCode, const ProgramSettings& settings);
// Writes every field the program image carries; the record's other bytes keep
// their values. Codes outside the model groups get no routing and generator
// outputs.
void BuildFactoryParameters(int modelCode, ParameterRecord& record);

// Into the device's own record (option 0) or the spare record, by the model of
// the slot. A slot outside 0..32 throws std::out_of_range; a model code
// without a name leaves every record unchanged and gives false.
bool LoadFactorySettings(DeviceImages& images, const DeviceTable& devices, const ProgramSettings& settings,
                         int slot, int option);
void LoadFactoryParameters(DeviceImages& images, const DeviceTable& devices, int slot, int option);

} // namespace olvo
