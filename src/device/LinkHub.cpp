/*
 * Turns the program's settings into link values and builds the hub, whose two serial links each
 * receive a callback that rebuilds the port map from the settings.
 */
#include "device/LinkHub.h"

#include "device/ProgramSettings.h"

namespace olvo {

static_assert(ProgramSettings::kDefaultDeviceTcpPort == kDefaultDeviceTcpPort,
              "the settings and the LAN link must agree on the devices' default port");

LinkSettings LinkSettingsFrom(const ProgramSettings& settings)
{
    LinkSettings link;
    link.deviceTcpPort = settings.deviceTcpPort;
    for (auto it = settings.serialPorts.cbegin(); it != settings.serialPorts.cend(); ++it) {
        link.portMap.Set(it.key(), it.value());
    }
    return link;
}

// Both lambdas capture settings by reference, so the settings must outlive the hub; each call
// reads their current serial ports.
LinkHub::LinkHub(const ProgramSettings& settings)
    : usb_([&settings] { return LinkSettingsFrom(settings).portMap; }),
      rs485_([&settings] { return LinkSettingsFrom(settings).portMap; })
{
}

} // namespace olvo
