#include "device/LinkHub.h"

namespace olvo {

LinkHub::LinkHub(const LinkSettings& settings)
    : usb_(settings.portMap), rs485_(settings.portMap), lan_(settings.deviceTcpPort)
{
}

void LinkHub::ApplySettings(const LinkSettings& settings)
{
    usb_.SetPortMap(settings.portMap);
    rs485_.SetPortMap(settings.portMap);
    lan_.SetDevicePort(settings.deviceTcpPort);
}

} // namespace olvo
