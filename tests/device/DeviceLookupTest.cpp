// Serial lookups over pseudo-terminals mapped to COM ports; every other COM
// name maps to nothing and cannot be opened.
#include "device/DeviceLookup.h"

#include "LinkFixture.h"

namespace olvo {
namespace {

using test::Bytes;
using test::DeviceEmulator;
using test::EmulatedIdentity;
using test::EmulatorFault;
using test::SerialFraming;

// Wires a LinkHub to ProgramSettings whose serial ports map COM numbers to emulator paths, a
// DeviceLink over it, one lookup port each on the hub's USB and RS-485 lines, and two LookupSetups
// writing the hub's LastRequestStatus; members are declared in the order they need each other.
class DeviceLookupTest : public ::testing::Test {
protected:
    // A device emulator behind "COMn".
    DeviceEmulator& Plug(int n, SerialFraming framing, EmulatedIdentity identity = {})
    {
        // Each emulator lives in a unique_ptr, so the returned reference stays valid as the vector
        // grows.
        auto& e = emulators.emplace_back(std::make_unique<DeviceEmulator>(identity));
        const std::string path = e->StartSerial(framing);
        EXPECT_FALSE(path.empty());
        settings.serialPorts.insert(n, QString::fromStdString(path));
        return *e;
    }

    void Enter(int slot, LinkType type, int busId = 0)
    {
        devices[slot].Present = true;
        devices[slot].Active = true;  // as the connect dialog does before the lookup
        devices[slot].Link = type;
        devices[slot].Rs485Id = static_cast<int16_t>(busId);
    }

    // Command bytes of every frame the emulator received, in arrival order.
    static std::vector<uint8_t> Commands(const DeviceEmulator& e)
    {
        std::vector<uint8_t> out;
        for (const auto& f : e.Frames()) {
            out.push_back(f.command);
        }
        return out;
    }

    test::FakeServices services;
    std::vector<std::unique_ptr<DeviceEmulator>> emulators;
    ProgramSettings settings;
    DeviceTable devices;
    LinkHub hub{settings};
    DeviceLink link{devices, hub};
    SerialLookupPort usbPort{hub.Usb()};
    SerialLookupPort busPort{hub.Rs485()};
    LookupSetup usbLookup{link, devices, usbPort, hub.LastRequestStatus};
    LookupSetup busLookup{link, devices, busPort, hub.LastRequestStatus};
};

// Port 2 is held by RS-485 device 9, so the scan opens 3, gets a foreign identify, moves to 4, and
// ends with the port closed, the device inactive and the answering address stored.
TEST_F(DeviceLookupTest, UsbLookupSkipsTheBusAndAPortWithAForeignIdentify)
{
    DeviceEmulator& foreign = Plug(3, SerialFraming::Usb);
    foreign.SetFault(0, EmulatorFault::WrongIdentify);
    DeviceEmulator& ours = Plug(4, SerialFraming::Usb, EmulatedIdentity{.address = 6});
    DeviceEmulator& bus = Plug(2, SerialFraming::Rs485);
    Enter(9, LinkType::Rs485, 1);
    devices[9].ComPort = 2;  // an active RS-485 device holds port 2

    Enter(1, LinkType::Usb);
    EXPECT_EQ(FindUsbDevice(usbLookup, 1), 4);
    EXPECT_FALSE(devices[1].Active);
    EXPECT_EQ(devices[1].ComPort, 4);
    EXPECT_FALSE(hub.Usb().IsConnected());
    EXPECT_EQ(hub.DeviceAddress[1], 6);
    EXPECT_EQ(hub.LastRequestStatus, 0);
    EXPECT_TRUE(bus.Frames().empty());
    EXPECT_EQ(Commands(foreign), Bytes{kCmdIdentify});
    EXPECT_EQ(Commands(ours), (Bytes{kCmdIdentify, kCmdLinkHandshake}));
}

// A USB device that already names a port gets it back and nothing is sent.
TEST_F(DeviceLookupTest, UsbLookupReturnsThePortInUseWithoutScanning)
{
    DeviceEmulator& e = Plug(7, SerialFraming::Usb);
    Enter(1, LinkType::Usb);
    devices[1].ComPort = 7;
    EXPECT_EQ(FindUsbDevice(usbLookup, 1), 7);
    EXPECT_TRUE(e.Frames().empty());
    EXPECT_FALSE(hub.Usb().IsConnected());
}

TEST_F(DeviceLookupTest, UsbLookupWithoutAnAnswerEndsWithNoPort)
{
    DeviceEmulator& e = Plug(5, SerialFraming::Usb);
    e.SetFault(0, EmulatorFault::Silent);
    Enter(1, LinkType::Usb);
    EXPECT_EQ(FindUsbDevice(usbLookup, 1), 0);
    EXPECT_EQ(devices[1].ComPort, 0);
    // The silent port gets three frames before the lookup gives up and clears ComPort to 0.
    EXPECT_EQ(e.Frames().size(), 3u);
}

// Port 1 belongs to USB device 8 and is skipped; the bus found on port 5 stays connected, unlike a
// USB port after its lookup.
TEST_F(DeviceLookupTest, Rs485LookupScansUntilTheBusAnswersAndLeavesItOpen)
{
    Plug(1, SerialFraming::Usb).SetFault(0, EmulatorFault::Silent);  // the USB device's port
    Enter(8, LinkType::Usb);
    devices[8].ComPort = 1;
    DeviceEmulator& bus = Plug(5, SerialFraming::Rs485, EmulatedIdentity{.address = 3, .rs485Id = 4});

    Enter(2, LinkType::Rs485, 4);
    EXPECT_EQ(FindRs485Device(busLookup, 2), 5);
    EXPECT_FALSE(devices[2].Active);
    EXPECT_EQ(devices[2].ComPort, 5);
    EXPECT_TRUE(hub.Rs485().IsConnected());
    EXPECT_TRUE(emulators[0]->Frames().empty());  // the USB port was never touched
    ASSERT_EQ(bus.Frames().size(), 2u);
    // The first frame's first byte is the bus id times four: 4 * 4 = 16.
    EXPECT_EQ(bus.Frames()[0].bytes[0], 4 * 4);
}

TEST_F(DeviceLookupTest, Rs485LookupOnAnOpenBusTriesOnlyThatBus)
{
    DeviceEmulator& bus = Plug(5, SerialFraming::Rs485, EmulatedIdentity{.address = 3, .rs485Id = 1});
    bus.AddDevice(EmulatedIdentity{.address = 4, .rs485Id = 2});
    Plug(4, SerialFraming::Rs485, EmulatedIdentity{.address = 9, .rs485Id = 3});  // a scan would find it first
    Enter(1, LinkType::Rs485, 1);
    devices[1].ComPort = 5;

    // Device 1 already holds the bus on port 5, so device 2, with bus id 2 on the same bus, is
    // found there with address 4.
    Enter(2, LinkType::Rs485, 2);
    EXPECT_EQ(FindRs485Device(busLookup, 2), 5);
    EXPECT_EQ(hub.DeviceAddress[2], 4);

    Enter(3, LinkType::Rs485, 3);  // answers only on port 4, which is not tried
    EXPECT_EQ(FindRs485Device(busLookup, 3), 0);
    EXPECT_EQ(devices[3].ComPort, 0);
    // emulators[1] is the port 4 emulator, plugged second; an open bus means no scan reaches it.
    EXPECT_TRUE(emulators[1]->Frames().empty());
}

} // namespace
} // namespace olvo
