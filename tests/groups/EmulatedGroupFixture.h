/*
 * Builds two emulated devices reached over loopback TCP through the program's real LAN links, and
 * enters them in the session as slots 1 and 2, so that tests drive GroupOperations and see real
 * frames and real device memory. The emulator's device index is the slot minus one: the emulator's
 * constructor brings device 0 and AddDevice brings device 1. Both the session images and the
 * emulated memory start every input's group gain at 600, so a group at that gain sends nothing for
 * it. FramesOf filters the emulator's frame log, and tests call ClearFrames to start a fresh
 * window.
 */
#pragma once
// Two emulated LAN devices on loopback, each on a port of its own, connected
// through the program's real links: slot 1 a 4-input device (address 5) and
// slot 2 a 2-input device (address 6), with the shipped language file.

#include "groups/GroupOperations.h"
#include "groups/GroupTestSupport.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace olvo::test {

using Bytes = std::vector<uint8_t>;

class EmulatedGroupFixture : public ::testing::Test {
protected:
    // Indexed by slot. Entry 0 fills the unused slot 0, so kAddress[slot] works directly.
    static constexpr uint8_t kAddress[3] = {0, 5, 6};

    EmulatedGroupFixture()
    {
        EXPECT_TRUE(context.language.table.LoadFromBytes(GroupsLanguageFile()));
        context.language.RefreshLanguage();
        emulator.AddDevice(EmulatedIdentity{.address = kAddress[2], .modelCode = 0, .name = "MONITORS"});
        LinkHub& hub = Access(context.session).Links();
        hub.Lan().Initialize(kDeviceSlots);
        for (int slot : {1, 2}) {
            // Port 0 means the emulated device did not start listening.
            const uint16_t port = emulator.StartTcp(slot - 1);
            EXPECT_NE(port, 0);
            EXPECT_EQ(hub.Lan().Connect(slot, QStringLiteral("127.0.0.1"), port, 2000), 0);
            // The session's address for the slot is the same address as the emulated device at
            // index slot minus one.
            hub.DeviceAddress[static_cast<size_t>(slot)] = kAddress[slot];
            DeviceRecord& d = Access(context.session).Devices()[slot];
            d.Present = true;
            d.Active = true;
            d.Link = LinkType::Lan;
            d.ModelCode = static_cast<int16_t>(slot == 1 ? 4 : 0);
            d.Name = slot == 1 ? "Front fill" : "Monitors";
            d.IpAddress = "127.0.0.1";
            DeviceSettings& s = Access(context.session).Images().Settings(slot);
            for (int i = 0; i < 4; ++i) {
                s.At(SettingsFieldId::InputGroupGainHigh, i) = 2;
                s.At(SettingsFieldId::InputGroupGainLow, i) = 88;
            }
            // High bytes go at 67..70 and low bytes at 71..74, as GroupGainOnDevice reads them.
            // That gives 2 * 256 + 88 = 600 per input, matching the image set above.
            const std::vector<uint8_t> zeroDb = {2, 2, 2, 2, 88, 88, 88, 88};
            emulator.SetMemory(slot - 1, 67, zeroDb);
        }
    }

    // The frames each device received since the last call, by device index 0 and 1.
    std::vector<Bytes> FramesOf(int device)
    {
        std::vector<Bytes> out;
        for (const EmulatedFrame& f : emulator.Frames()) {
            if (f.device == device) {
                out.push_back(f.bytes);
            }
        }
        return out;
    }
    uint8_t Memory(int device, uint32_t address) { return emulator.Memory(device, address, 1).at(0); }
    int GroupGainOnDevice(int device, int input)
    {
        // For example, bytes 2 and 123 give 2 * 256 + 123 = 635.
        return Memory(device, 67 + static_cast<uint32_t>(input)) * 256 + Memory(device, 71 + static_cast<uint32_t>(input));
    }
    ChannelChecks Checks(std::initializer_list<std::pair<int, int>> chosen)
    {
        ChannelChecks checks{};
        for (auto [slot, input] : chosen) {
            checks[static_cast<size_t>(MemberIndex(slot, input))] = ChannelCheck::Chosen;
        }
        return checks;
    }

    // Member order matters: context needs dir's path, services need context's language table, and
    // ops need context.
    QTemporaryDir dir;
    FakeMessageSink messages;
    ProcessorContext context{dir.path()};
    ScopedServices services{&context.language.table, &messages};
    DeviceEmulator emulator{EmulatedIdentity{.address = kAddress[1], .modelCode = 4, .name = "FRONT FILL"}};
    GroupOperations ops{context.session, context.store};
};

} // namespace olvo::test
