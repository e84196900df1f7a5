#pragma once
// Puts a present, active LAN device into a slot of the context, connected
// over loopback to the device emulator (started here), as the shell's link
// tests need it.

#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

namespace olvo::test {

inline void AddEmulatedLanDevice(ProcessorContext& context, DeviceEmulator& emulator, int slot, uint8_t address,
                                 int16_t modelCode)
{
    const uint16_t port = emulator.StartTcp();
    ASSERT_NE(port, 0);
    // The program's own connects reach it as well.
    context.settings.deviceTcpPort = port;
    LanLink& lan = test::Access(context.session).Links().Lan();
    ASSERT_EQ(lan.Initialize(kDeviceSlots), 0);
    ASSERT_EQ(lan.Connect(slot, QStringLiteral("127.0.0.1"), port, 2000), 0);
    test::Access(context.session).Links().DeviceAddress[static_cast<size_t>(slot)] = address;
    DeviceRecord& d = test::Access(context.session).Devices()[slot];
    d.Present = true;
    d.Active = true;
    d.Link = LinkType::Lan;
    d.ModelCode = modelCode;
    d.IpAddress = "127.0.0.1";
}

} // namespace olvo::test
