#pragma once
// The editor fixture with a device emulator on loopback connected to one
// slot, for tests that check the commands on the wire.

#include "editor/EditorFixture.h"

#include "device/DeviceMemory.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"

namespace olvo::test {

using Bytes = std::vector<uint8_t>;
constexpr int kSlot = 2;
constexpr uint8_t kAddress = 9;

inline Bytes Frame(uint8_t command, std::initializer_list<uint8_t> params)
{
    return CommandFrame(kAddress, command, params);
}

class EditorEmulatorFixture : public EditorFixture {
protected:
    EditorEmulatorFixture()
    {
        port = emulator.StartTcp();
        EXPECT_NE(port, 0);
        // The program's own connects reach the emulated device as well.
        context.settings.deviceTcpPort = port;
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        EXPECT_EQ(test::Access(context.session).Links().Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000), 0);
        test::Access(context.session).Links().DeviceAddress[kSlot] = kAddress;
    }

    std::vector<Bytes> TakeFrames() { return emulator.TakeFrameBytes(); }
    // The command of every frame since the last call.
    std::vector<uint8_t> Commands()
    {
        std::vector<uint8_t> out;
        for (const EmulatedFrame& f : emulator.Frames()) {
            out.push_back(f.command);
        }
        emulator.ClearFrames();
        return out;
    }

    DeviceEmulator emulator{EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    uint16_t port = 0;  // where the emulated device listens
};

} // namespace olvo::test
