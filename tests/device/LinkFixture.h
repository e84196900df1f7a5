/*
 * Members are built in declaration order, so the settings exist before the hub that takes them,
 * and the table and hub exist before the link that takes both. The add helpers start the
 * emulator's TCP or serial side only on first use in a test and reuse it for later slots. Every
 * device then passes through Enter, which marks its slot present and active and stores its address
 * in the hub.
 */
#pragma once
// A device table, link owner and request routine wired to the device emulator:
// AddLanDevice / AddUsbDevice / AddRs485Device put an active device into a slot
// on loopback TCP or a pseudo-terminal mapped as COM3.

#include "device/DeviceTransaction.h"
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvo::test {

using Bytes = std::vector<uint8_t>;

// Every serial device is given this COM number, and the emulator's pseudo-terminal path is
// registered under it in settings.serialPorts.
constexpr int kEmulatorCom = 3;

class LinkFixture : public ::testing::Test {
protected:
    LinkFixture()
    {
        // The fake lookup is given short fixed texts for these two message keys.
        services.lookup.texts.insert(QStringLiteral("StrThesystemwillclosethecommunicationwiththisdevice"),
                                     QStringLiteral("closing"));
        services.lookup.texts.insert(QStringLiteral("StrCommunicationproblem"), QStringLiteral("problem"));
        // The LAN side is sized for all device slots before any test connects a slot.
        hub.Lan().Initialize(kDeviceSlots);
    }

    void AddLanDevice(int slot, uint8_t address)
    {
        // A port of 0 means no TCP server has been started yet; later LAN devices share the first
        // server. ASSERT_* in a void helper only returns from the helper on failure.
        if (tcpPort == 0) {
            tcpPort = emulator.StartTcp();
            ASSERT_NE(tcpPort, 0);
        }
        // The slot is entered only after Connect returns 0 on loopback to the emulator's port.
        ASSERT_EQ(hub.Lan().Connect(slot, QStringLiteral("127.0.0.1"), tcpPort, 1000), 0);
        Enter(slot, LinkType::Lan, address);
    }

    void AddSerialDevice(int slot, LinkType link, uint8_t address, int busId = 0)
    {
        // The framing comes from the first serial device added, and later serial devices reuse
        // that path and framing whatever their own link type.
        if (serialPath.empty()) {
            serialPath = emulator.StartSerial(link == LinkType::Rs485 ? SerialFraming::Rs485 : SerialFraming::Usb);
            ASSERT_FALSE(serialPath.empty());
            settings.serialPorts.insert(kEmulatorCom, QString::fromStdString(serialPath));
        }
        Enter(slot, link, address);
        // Enter does not touch ComPort or Rs485Id, so they are set afterwards.
        devices[slot].ComPort = kEmulatorCom;
        devices[slot].Rs485Id = static_cast<int16_t>(busId);
    }

    void Enter(int slot, LinkType link, uint8_t address)
    {
        devices[slot].Present = true;
        devices[slot].Active = true;
        devices[slot].Link = link;
        // The hub keeps device addresses per slot, apart from the device table.
        hub.DeviceAddress[static_cast<size_t>(slot)] = address;
    }

    // Keeps only the raw bytes of each frame the emulator recorded, in the emulator's order.
    std::vector<Bytes> WireFrames() const
    {
        std::vector<Bytes> out;
        for (const EmulatedFrame& f : emulator.Frames()) {
            out.push_back(f.bytes);
        }
        return out;
    }

    FakeServices services;
    DeviceEmulator emulator;
    DeviceTable devices;
    ProgramSettings settings;
    LinkHub hub{settings};
    DeviceLink link{devices, hub};
    uint16_t tcpPort = 0;
    std::string serialPath;
};

} // namespace olvo::test
