// The serial and LAN link objects against the device emulator: loopback TCP on
// a port the system picks, and pseudo-terminals behind "COMn" names.
#include "platform/LanLink.h"
#include "platform/SerialLink.h"
#include "support/DeviceEmulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

using test::DeviceEmulator;
using test::EmulatedIdentity;
using test::EmulatorFault;
using test::SerialFraming;
using Bytes = std::vector<uint8_t>;

// A fixed 13-byte frame. Sending it makes the emulator answer with its identity.
Bytes IdentifyFrame() { return {0xF0, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}; }

Bytes ReadFrame(uint32_t address, uint16_t length)
{
    // The address is sent as its low 24 bits, high byte first, followed by the length as two
    // bytes, high byte first. For example, address 300 becomes 0, 1, 44.
    return {0xF0, 0x90, 1, 20, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
            0, 0, 0, 0xF7};
}

// Every LAN test starts the emulator on a TCP port the system picks, then sizes the link's slots
// with Initialize(33).
class LanLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = emulator.StartTcp();
        ASSERT_NE(port, 0);
        // After Initialize(33), the test further down shows Connect on slot 33 refused.
        ASSERT_EQ(link.Initialize(33), 0);
    }

    DeviceEmulator emulator{EmulatedIdentity{.address = 5, .modelCode = 3, .name = "STAGE LEFT"}};
    uint16_t port = 0;
    LanLink link;
};

TEST_F(LanLinkTest, ConnectsPerSlotAndCarriesAnIdentify)
{
    EXPECT_FALSE(link.IsConnected(4));
    ASSERT_EQ(link.Connect(4, QStringLiteral("127.0.0.1"), port, 1000), 0);
    EXPECT_TRUE(link.IsConnected(4));
    EXPECT_FALSE(link.IsConnected(5));

    link.Send(4, IdentifyFrame());
    Bytes reply(30);
    // Read succeeds only once exactly reply.size() bytes have arrived. The fault tests show that
    // both fewer and more bytes fail.
    ASSERT_EQ(link.Read(4, reply, 1000), 0);
    EXPECT_EQ(reply[2], 5);
    EXPECT_EQ(reply[4], 0x90);
    // The 30-byte identify reply carries the address at byte 2, six fixed bytes at 6..11, the
    // model code at 12, and the name padded with spaces to 16 bytes at 13..28.
    EXPECT_EQ(Bytes(reply.begin() + 6, reply.begin() + 12), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(reply[12], 3);
    EXPECT_EQ(std::string(reply.begin() + 13, reply.begin() + 29), "STAGE LEFT      ");
    // The emulator logs each frame it receives, so the test can check what actually went over the
    // link.
    ASSERT_TRUE(emulator.WaitForFrames(1, 1000));
    EXPECT_EQ(emulator.Frames().at(0).bytes, IdentifyFrame());

    link.Close(4);
    EXPECT_FALSE(link.IsConnected(4));
}

TEST_F(LanLinkTest, RefusesBadSlotsAndUnreachableDevices)
{
    EXPECT_EQ(link.Initialize(0), -1);
    EXPECT_EQ(link.Connect(33, QStringLiteral("127.0.0.1"), port, 200), -1);
    emulator.Stop();  // nothing listens on the port any more
    EXPECT_EQ(link.Connect(1, QStringLiteral("127.0.0.1"), port, 500), -1);
    EXPECT_FALSE(link.IsConnected(1));
    Bytes reply(5);
    // A slot that never connected makes Read fail at once with -1.
    EXPECT_EQ(link.Read(1, reply, 100), -1);
}

struct ReadFault {
    const char* name;
    EmulatorFault fault;
};

// Reuses LanLinkTest's SetUp, so every fault case starts with a fresh emulator and link.
class LanLinkFaultTest : public LanLinkTest, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(LanLinkFaultTest, AReplyThatIsNotExactlyTheLengthAskedForFails)
{
    ASSERT_EQ(link.Connect(1, QStringLiteral("127.0.0.1"), port, 1000), 0);
    // The fault is set on device 0, the emulator's first device.
    emulator.SetFault(0, GetParam().fault);
    QElapsedTimer clock;
    clock.start();
    link.Send(1, IdentifyFrame());
    Bytes reply(30);
    EXPECT_EQ(link.Read(1, reply, 400), -1);
    // The read waits at most 400 ms. The 6000 ms bound only catches a Read that hangs.
    EXPECT_LT(clock.elapsed(), 6000); // bounded, with room for a loaded machine
}

INSTANTIATE_TEST_SUITE_P(Faults, LanLinkFaultTest,
                         ::testing::Values(ReadFault{"Silent", EmulatorFault::Silent},
                                           ReadFault{"Short", EmulatorFault::ShortReply},
                                           ReadFault{"Long", EmulatorFault::LongReply},
                                           ReadFault{"Dropped", EmulatorFault::DropLink}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanLinkTest, ADroppedConnectionIsSeenAsClosed)
{
    ASSERT_EQ(link.Connect(1, QStringLiteral("127.0.0.1"), port, 1000), 0);
    emulator.SetFault(0, EmulatorFault::DropLink);
    link.Send(1, IdentifyFrame());
    Bytes reply(30);
    EXPECT_EQ(link.Read(1, reply, 1000), -1);
    // After the device drops the link, a failed read also marks the slot as no longer connected.
    EXPECT_FALSE(link.IsConnected(1));
}

TEST_F(LanLinkTest, ALateReplyIsNotTakenForTheNextAnswer)
{
    ASSERT_EQ(link.Connect(1, QStringLiteral("127.0.0.1"), port, 1000), 0);
    const Bytes memory{1, 2, 3, 4};
    emulator.SetMemory(0, 300, memory);
    // The reply to the next frame is delayed 200 ms, past the 50 ms read below.
    emulator.SetFault(0, EmulatorFault::LateReply, 1, 200);
    link.Send(1, IdentifyFrame());
    Bytes identify(30);
    EXPECT_EQ(link.Read(1, identify, 50), -1);
    QThread::msleep(300);  // the late identify reply is now waiting

    link.Send(1, ReadFrame(300, 4));
    Bytes reply(9);
    // Read must skip the stale identify reply and return the 9-byte reply to the read. Byte 3
    // echoes the command byte 20, and bytes 4..7 carry the memory stored at address 300.
    ASSERT_EQ(link.Read(1, reply, 1000), 0);
    EXPECT_EQ(reply[3], 20);
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 8), memory);
}

TEST_F(LanLinkTest, ScanReportsTheHostsThatAccept)
{
    // The spy records each ScanResponse, whose first argument is the list of results.
    QSignalSpy spy(&link, &LanLink::ScanResponse);
    link.Scan({QStringLiteral("127.0.0.1")}, port, 500);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("127.0.0.1")});

    emulator.Stop();
    link.Scan({QStringLiteral("127.0.0.1")}, port, 300);
    ASSERT_TRUE(spy.wait(2000));
    // Once nothing listens, the host's entry in the list is an empty string instead of its
    // address.
    EXPECT_EQ(spy.at(1).at(0).toStringList(), QStringList{QString()});
}

TEST(LanLinkAddresses, AlwaysNamesAtLeastOneAddress)
{
    // When there is more than one address, the loopback address is left out of the list.
    const QStringList addresses = LanLink::LocalAddresses();
    ASSERT_FALSE(addresses.isEmpty());
    if (addresses.size() > 1) {
        EXPECT_FALSE(addresses.contains(QStringLiteral("127.0.0.1")));
    }
}

class SerialLinkTest : public ::testing::Test {
protected:
    void Open(SerialFraming framing)
    {
        path = emulator.StartSerial(framing);
        ASSERT_FALSE(path.empty());
        // Maps COM3 to the emulator's pseudo-terminal, which is the only way the link can find it.
        map.Set(3, QString::fromStdString(path));
    }

    // One device with address 9 and RS485 id 3, the id the bus routing test relies on.
    DeviceEmulator emulator{EmulatedIdentity{.address = 9, .rs485Id = 3}};
    std::string path;
    SerialPortMap map;
    // The lambda returns a copy of the fixture's map at each call, so the entries Open adds after
    // construction are visible to the link.
    SerialLink link{[this] { return map; }};
};

TEST(SerialPortMapTest, ResolvesOnlyComNamesItKnows)
{
    SerialPortMap map;
    map.Set(2, QStringLiteral("/dev/ttyUSB0"));
    // Only names of the form COM followed by a number that has been Set resolve. Anything else
    // gives an empty string.
    EXPECT_EQ(map.Resolve(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(map.Resolve(QStringLiteral("COM1")).isEmpty());
    EXPECT_TRUE(map.Resolve(QStringLiteral("COMX")).isEmpty());
    EXPECT_TRUE(map.Resolve(QStringLiteral("/dev/ttyUSB0")).isEmpty());
    EXPECT_EQ(SerialPortMap::ComName(12), QStringLiteral("COM12"));
}

TEST_F(SerialLinkTest, OpensThroughThePortMapAndCarriesFrames)
{
    Open(SerialFraming::Usb);
    // COM4 was never mapped, so the connect fails and the link stays closed.
    EXPECT_EQ(link.Connect(QStringLiteral("COM4"), 57600), -1);
    EXPECT_FALSE(link.IsConnected());
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 57600), 0);
    EXPECT_TRUE(link.IsConnected());

    link.WriteCommand(IdentifyFrame());
    Bytes reply(30);
    ASSERT_EQ(link.ReadCommandResponse(reply, 1000), 0);
    EXPECT_EQ(reply[2], 9);
    EXPECT_EQ(reply[4], 0x90);

    link.Disconnect();
    EXPECT_FALSE(link.IsConnected());
    // Reopening after Disconnect proves the port was released, even at a different baud rate.
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 115200), 0);  // the port can be opened again
}

TEST_F(SerialLinkTest, ALateReplyIsDiscardedBeforeTheNextCommand)
{
    Open(SerialFraming::Usb);
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 57600), 0);
    const Bytes memory{9, 8, 7};
    emulator.SetMemory(0, 1000, memory);
    emulator.SetFault(0, EmulatorFault::LateReply, 1, 200);
    link.WriteCommand(IdentifyFrame());
    Bytes identify(30);
    // The identify reply is delayed past this 50 ms wait, so it arrives before the next command.
    EXPECT_EQ(link.ReadCommandResponse(identify, 50), -1);
    QThread::msleep(300);

    link.WriteCommand(ReadFrame(1000, 3));
    Bytes reply(8);
    ASSERT_EQ(link.ReadCommandResponse(reply, 1000), 0);
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 7), memory);
}

TEST_F(SerialLinkTest, AVanishedPortFailsTheRead)
{
    Open(SerialFraming::Usb);
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 57600), 0);
    emulator.VanishSerial();
    QElapsedTimer clock;
    clock.start();
    link.WriteCommand(IdentifyFrame());
    Bytes reply(30);
    EXPECT_EQ(link.ReadCommandResponse(reply, 500), -1);
    EXPECT_LT(clock.elapsed(), 6000); // bounded, with room for a loaded machine
    link.Disconnect();
    // Once the pseudo-terminal is gone, COM3 can no longer be opened.
    EXPECT_EQ(link.Connect(QStringLiteral("COM3"), 57600), -1);
}

TEST_F(SerialLinkTest, Rs485BusRoutesByTheIdOfThePrefix)
{
    const int second = emulator.AddDevice(EmulatedIdentity{.address = 12, .rs485Id = 7});
    Open(SerialFraming::Rs485);
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 115200), 0);

    // The two-byte prefix carries the id times four (7 × 4 = 28) followed by 13. The emulator
    // routes the frame to the device whose rs485Id is 7.
    Bytes toSecond{7 * 4, 13};
    const Bytes frame = IdentifyFrame();
    toSecond.insert(toSecond.end(), frame.begin(), frame.end());
    link.WriteCommand(toSecond);
    Bytes reply(30);
    ASSERT_EQ(link.ReadCommandResponse(reply, 1000), 0);
    EXPECT_EQ(reply[2], 12);

    Bytes toNobody{20 * 4, 13};
    toNobody.insert(toNobody.end(), frame.begin(), frame.end());
    link.WriteCommand(toNobody);
    // No device has id 20, so no reply comes, and the frame is logged with device -1.
    EXPECT_EQ(link.ReadCommandResponse(reply, 300), -1);

    ASSERT_TRUE(emulator.WaitForFrames(2, 1000));
    const auto frames = emulator.Frames();
    EXPECT_EQ(frames[0].device, second);
    EXPECT_EQ(frames[0].bytes, toSecond);
    EXPECT_EQ(frames[1].device, -1);
}

TEST_F(SerialLinkTest, MemoryWritesChangeWhatReadsReturn)
{
    Open(SerialFraming::Usb);
    ASSERT_EQ(link.Connect(QStringLiteral("COM3"), 57600), 0);
    // The address bytes 0x00, 0x80, 0xC0 make 0x80C0 = 32960, followed by a length of 3 and the
    // three data bytes.
    Bytes write{0xF0, 0x90, 9, 21, 0x00, 0x80, 0xC0, 0, 3, 0xAA, 0xBB, 0xCC, 0xF7};
    link.WriteCommand(write);
    Bytes ack(5);
    ASSERT_EQ(link.ReadCommandResponse(ack, 1000), 0);
    EXPECT_EQ(emulator.Memory(0, 32960, 3), (Bytes{0xAA, 0xBB, 0xCC}));

    link.WriteCommand(ReadFrame(32960, 3));
    Bytes reply(8);
    ASSERT_EQ(link.ReadCommandResponse(reply, 1000), 0);
    // The read reply is 4 leading bytes, the 3 stored bytes and the closing 0xF7.
    EXPECT_EQ(reply, (Bytes{0xF0, 0x90, 9, 20, 0xAA, 0xBB, 0xCC, 0xF7}));
}

} // namespace
} // namespace olvo
