// The request routine: frames and reply table on their own, then every path
// on the wire bytes the device emulator receives.
#include "LinkFixture.h"

#include <QElapsedTimer>

namespace olvo {
namespace {

using test::Bytes;
using test::EmulatedIdentity;
using test::EmulatorFault;

// Fills the payload with 1, 2, 3 and so on, so the frame bytes show which payload bytes went out.
// The byte cast wraps the values past 255.
PayloadBuffer Counting()
{
    PayloadBuffer p{};
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<uint8_t>(i + 1);
    }
    return p;
}

struct FrameCase {
    uint8_t command;
    DeviceParams params;
    size_t frameLength;
    // Only this many leading bytes are compared; the frame's full size is checked through
    // frameLength.
    Bytes head;  // the frame's first bytes
};

TEST(DeviceFrame, LengthsAndPayloadFollowTheCommand)
{
    const PayloadBuffer payload = Counting();
    const DeviceParams p{1, 2, 3, 4, 5, 6, 7, 8};
    // Command 4 gives 13 bytes: F0 90, the address, the command, the eight params and F7. A write
    // (21) carries five param bytes and then as many payload bytes as params 3 and 4 say. Length
    // 0x0003 gives 4+5+3+1 = 13, and 0x0180 = 384 gives 4+5+384+1 = 394. A read (20) carries no
    // payload.
    const FrameCase cases[] = {
        {4, {1, 2, 0x01, 0x2C, 0, 0, 0, 0}, 13, {0xF0, 0x90, 5, 4, 1, 2, 0x01, 0x2C, 0, 0, 0, 0, 0xF7}},
        {10, p, 14, {0xF0, 0x90, 5, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7}},
        {39, p, 23, {0xF0, 0x90, 5, 39, 1, 2, 3}},
        {65, p, 26, {0xF0, 0x90, 5, 65, 1, 2, 3}},
        {67, p, 21, {0xF0, 0x90, 5, 67, 1, 2, 3}},
        {21, {0x00, 0x00, 0xC0, 0x00, 0x03, 9, 9, 9}, 13, {0xF0, 0x90, 5, 21, 0, 0, 0xC0, 0, 3, 1, 2, 3, 0xF7}},
        {21, {0x00, 0x01, 0x80, 0x01, 0x80, 0, 0, 0}, 394, {0xF0, 0x90, 5, 21, 0, 1, 0x80, 1, 0x80, 1}},
        {20, {0x00, 0x00, 0xC0, 0x03, 0x00, 0, 0, 0}, 13, {0xF0, 0x90, 5, 20, 0, 0, 0xC0, 3, 0, 0, 0, 0, 0xF7}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        const Bytes frame = BuildDeviceFrame(5, c.command, c.params, payload);
        ASSERT_EQ(frame.size(), c.frameLength);
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
        EXPECT_EQ(frame.back(), 0xF7);
    }
    // A write longer than the payload buffer cannot be framed.
    EXPECT_TRUE(BuildDeviceFrame(5, 21, {0, 0, 0, 0x03, 0x22, 0, 0, 0}, payload).empty());
}

// For command 20 the reply length is the requested length plus 5: length 0x0300 = 768 gives 773.
// Identify (0) has the shortest time-out, 300 ms, which the retry timings below rely on.
TEST(DeviceFrame, ReplyLengthsAndTimeOuts)
{
    struct Case {
        uint8_t command;
        DeviceParams params;
        int length;
        int timeoutMs;
    };
    const Case cases[] = {
        {0, {}, 30, 300},           {4, {}, 5, 3000},    {15, {}, 13, 6000},  {16, {}, 5, 10000},
        {20, {0, 0, 0, 3, 0}, 773, 10000}, {21, {}, 5, 10000}, {22, {}, 17, 5000}, {27, {}, 69, 5000},
        {29, {}, 5, 10000},         {38, {}, 67, 5000},  {40, {}, 29, 5000},  {64, {}, 13, 3000},
        {66, {}, 16, 3000},         {67, {}, 13, 3000},  {99, {}, 5, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(ReplyLength(c.command, c.params), c.length);
        EXPECT_EQ(ReplyTimeoutMs(c.command), c.timeoutMs);
    }
}

TEST(DeviceFrame, Rs485PrefixCarriesIdAndLength)
{
    // The expected bytes carry the id in the first byte's upper six bits and the frame length in
    // the remaining ten bits. With id 3 and length 13 that gives 3*4 = 0x0C and 0x0D. With length
    // 394 = 0x18A the first byte becomes 0x0D and the second 0x8A. Id 32 gives 32*4 = 0x80.
    EXPECT_EQ(Rs485Prefix(3, 13), (std::array<uint8_t, 2>{0x0C, 0x0D}));
    EXPECT_EQ(Rs485Prefix(3, 394), (std::array<uint8_t, 2>{0x0D, 0x8A}));
    EXPECT_EQ(Rs485Prefix(32, 13), (std::array<uint8_t, 2>{0x80, 0x0D}));
}

TEST(DeviceFrame, OnlyTheFrameOfThisExchangeIsAReply)
{
    // A reply must start with F0 90, carry this exchange's address and command, and end with F7.
    // An identify sent to address 0 accepts any address in its reply. The four-byte case fails
    // because its final byte is the command, not F7.
    const struct {
        Bytes reply;
        uint8_t address;
        uint8_t command;
        bool ok;
    } cases[] = {
        {{0xF0, 0x90, 5, 4, 0xF7}, 5, 4, true},
        {{0x00, 0x90, 5, 4, 0xF7}, 5, 4, false},  // no header
        {{0xF0, 0x00, 5, 4, 0xF7}, 5, 4, false},
        {{0xF0, 0x90, 6, 4, 0xF7}, 5, 4, false},  // another device's answer
        {{0xF0, 0x90, 5, 3, 0xF7}, 5, 4, false},  // another command's answer
        {{0xF0, 0x90, 5, 4, 0x00}, 5, 4, false},  // no end byte
        {{0xF0, 0x90, 7, 0, 0x90, 0xF7}, 0, 0, true},  // identify learns the address
        {{0xF0, 0x90, 5, 4}, 5, 4, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReplyFrame(c.reply, c.address, c.command), c.ok) << ::testing::PrintToString(c.reply);
    }
}

class DeviceTransactionTest : public test::LinkFixture {
protected:
    // A device on the given link; serial ones on bus id 1.
    void AddDevice(int slot, LinkType link, uint8_t address)
    {
        if (link == LinkType::Lan) {
            AddLanDevice(slot, address);
        } else {
            AddSerialDevice(slot, link, address, 1);
        }
    }
};

// A command 4 request whose expected frame, address 5, is spelled out in kGainFrame.
const DeviceParams kGain{1, 2, 0x01, 0x2C, 0, 0, 0, 0};
const Bytes kGainFrame{0xF0, 0x90, 0x05, 0x04, 0x01, 0x02, 0x01, 0x2C, 0x00, 0x00, 0x00, 0x00, 0xF7};

TEST_F(DeviceTransactionTest, LanGainGoesOutAsOneFrameAndTheAckLandsInTheReply)
{
    AddLanDevice(2, 5);
    emulator.SetAddress(0, 5);
    EXPECT_EQ(link.DeviceTransaction(2, 4, kGain), 0);
    EXPECT_EQ(WireFrames(), std::vector<Bytes>{kGainFrame});
    // Only the first five bytes are the acknowledgement; the rest of the reply buffer is not
    // checked.
    EXPECT_EQ(Bytes(link.Reply().begin(), link.Reply().begin() + 5), (Bytes{0xF0, 0x90, 5, 4, 0xF7}));
    EXPECT_TRUE(devices[2].Active);
}

struct SerialWireCase {
    const char* name;
    LinkType link;
    Bytes prefix;
};

class SerialWireTest : public DeviceTransactionTest, public ::testing::WithParamInterface<SerialWireCase> {};

TEST_P(SerialWireTest, OnlyBusFramesCarryThePrefixAndTheFirstRequestOpensThePort)
{
    const SerialWireCase& c = GetParam();
    // Bus id 3 with the 13-byte gain frame gives the RS-485 prefix 0C 0D. A USB link sends the
    // frame with no prefix.
    AddSerialDevice(4, c.link, 5, 3);
    emulator.SetAddress(0, 5);
    emulator.AddDevice(EmulatedIdentity{.address = 5, .rs485Id = 3});
    // The serial port is not open before the first request; DeviceTransaction opens it.
    EXPECT_FALSE(hub.Serial(c.link).IsConnected());
    EXPECT_EQ(link.DeviceTransaction(4, 4, kGain), 0);
    EXPECT_TRUE(hub.Serial(c.link).IsConnected());
    Bytes expected = c.prefix;
    expected.insert(expected.end(), kGainFrame.begin(), kGainFrame.end());
    EXPECT_EQ(WireFrames(), std::vector<Bytes>{expected});
}

INSTANTIATE_TEST_SUITE_P(Links, SerialWireTest,
                         ::testing::Values(SerialWireCase{"Usb", LinkType::Usb, {}},
                                           SerialWireCase{"Rs485", LinkType::Rs485, {0x0C, 0x0D}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTransactionTest, RefusedRequestsSendNothingAndLookSuccessful)
{
    AddLanDevice(1, 5);
    struct Case {
        const char* name;
        bool suspend;
        bool suspendEq;
        bool active;
    };
    // Each case alone is enough to refuse: a general send suspension, the equaliser send
    // suspension, or an inactive device.
    const Case cases[] = {
        {"suspended", true, false, true}, {"eq suspended", false, true, true}, {"inactive", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub.SuspendDeviceSend = c.suspend;
        hub.SuspendDeviceSendEq = c.suspendEq;
        devices[1].Active = c.active;
        EXPECT_TRUE(link.Refuses(1));
        // A refused request returns 0 as if it had succeeded. Callers cannot tell it from a real
        // success by the result.
        EXPECT_EQ(link.DeviceTransaction(1, 4, kGain), 0);
    }
    EXPECT_TRUE(WireFrames().empty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(DeviceTransactionTest, IdentifyTeachesTheAddressOfLaterFrames)
{
    test::DeviceEmulator seven(EmulatedIdentity{.address = 7});
    const uint16_t port = seven.StartTcp();
    // Entered with address 0, so the address learned from the identify reply is what later frames
    // use.
    Enter(3, LinkType::Lan, 0);
    ASSERT_EQ(hub.Lan().Connect(3, QStringLiteral("127.0.0.1"), port, 1000), 0);

    EXPECT_EQ(link.DeviceTransaction(3, kCmdIdentify, {}), 0);
    EXPECT_EQ(hub.DeviceAddress[3], 7);
    EXPECT_EQ(link.DeviceTransaction(3, 4, kGain), 0);
    const auto frames = seven.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes[2], 0);  // identify always goes to address 0
    EXPECT_EQ(frames[1].bytes[2], 7);
}

TEST_F(DeviceTransactionTest, AWrongIdentifyFailsWithoutTakingTheDeviceOffLine)
{
    AddSerialDevice(1, LinkType::Usb, 4);
    devices[1].EditorOpen = true;
    // An identify answered with the wrong identity fails after a single frame, with no retry. The
    // device stays active, keeps its port and its old address 4, and no message is shown, even
    // with the editor open.
    emulator.SetFault(0, EmulatorFault::WrongIdentify);
    EXPECT_EQ(link.DeviceTransaction(1, kCmdIdentify, {}), -1);
    EXPECT_TRUE(devices[1].Active);
    EXPECT_EQ(devices[1].ComPort, test::kEmulatorCom);
    EXPECT_TRUE(hub.Usb().IsConnected());
    EXPECT_EQ(hub.DeviceAddress[1], 4);
    EXPECT_EQ(WireFrames().size(), 1u);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

struct FaultCase {
    const char* name;
    LinkType link;
    EmulatorFault fault;
    size_t frames;
};

class DeviceTransactionFaultTest : public DeviceTransactionTest,
                                   public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceTransactionFaultTest, SerialTriesThreeTimesLanOnceThenTheDeviceGoesOffLine)
{
    const FaultCase& c = GetParam();
    AddDevice(6, c.link, 2);
    // The failure message is only shown while the device's editor is open, so this is set to check
    // the message.
    devices[6].EditorOpen = true;
    emulator.SetFault(0, c.fault);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link.DeviceTransaction(6, kCmdIdentify, {}), -1);
    // Three identify tries at 300 ms each, plus a wide margin. This bounds the retries rather than
    // testing the exact timing.
    EXPECT_LT(clock.elapsed(), 3 * 300 + 6000); // bounded, with room for a loaded machine

    const auto frames = WireFrames();
    ASSERT_EQ(frames.size(), c.frames);
    for (const Bytes& f : frames) {
        // Every retry must resend the same bytes, so the frame built before the first try is
        // reused unchanged.
        EXPECT_EQ(f, frames.front());  // a retry repeats the frame exactly
    }
    EXPECT_FALSE(devices[6].Active);
    // The failure path must clear DialogBusyFlag; otherwise it would stay set after the message
    // closes.
    EXPECT_FALSE(hub.DialogBusyFlag);
    if (c.link == LinkType::Lan) {
        EXPECT_FALSE(hub.Lan().IsConnected(6));
    } else {
        EXPECT_FALSE(hub.Serial(c.link).IsConnected());
        // A serial failure closes the port and resets the slot's ComPort to 0. A LAN failure
        // closes only this slot's connection.
        EXPECT_EQ(devices[6].ComPort, 0);
    }
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("closing"));
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("problem"));
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(
    Links, DeviceTransactionFaultTest,
    ::testing::Values(FaultCase{"UsbSilent", LinkType::Usb, EmulatorFault::Silent, 3},
                      FaultCase{"UsbShort", LinkType::Usb, EmulatorFault::ShortReply, 3},
                      FaultCase{"UsbLong", LinkType::Usb, EmulatorFault::LongReply, 3},
                      FaultCase{"UsbDropped", LinkType::Usb, EmulatorFault::DropLink, 1},
                      FaultCase{"Rs485Silent", LinkType::Rs485, EmulatorFault::Silent, 3},
                      FaultCase{"LanSilent", LinkType::Lan, EmulatorFault::Silent, 1},
                      FaultCase{"LanShort", LinkType::Lan, EmulatorFault::ShortReply, 1},
                      FaultCase{"LanDropped", LinkType::Lan, EmulatorFault::DropLink, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class CorruptReplyTest : public DeviceTransactionTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CorruptReplyTest, AReplyOfTheRightLengthButNotOurFrameIsAFailedAttempt)
{
    const FaultCase& c = GetParam();
    AddDevice(6, c.link, 1);
    std::array<uint8_t, 64> status{};
    // Filling the status with 0x55 makes any byte of a rejected reply easy to find in the reply
    // buffer afterwards.
    status.fill(0x55);
    emulator.SetStatus(0, status);
    emulator.SetFault(0, c.fault);
    EXPECT_EQ(link.DeviceTransaction(6, kCmdStatus, {}), -1);
    EXPECT_EQ(WireFrames().size(), c.frames);
    EXPECT_FALSE(devices[6].Active);
    // None of the bad bytes reached the reply buffer.
    EXPECT_EQ(std::count(link.Reply().begin(), link.Reply().end(), 0x55), 0);
}

TEST_F(DeviceTransactionTest, ABadReplyIsRetriedAndAGoodOneAccepted)
{
    AddSerialDevice(6, LinkType::Usb, 1);
    // The first two replies carry the wrong command and the third is good: two failed attempts and
    // an accepted one make three frames.
    emulator.SetFault(0, EmulatorFault::WrongCommand, 2);
    EXPECT_EQ(link.DeviceTransaction(6, 4, kGain), 0);
    EXPECT_EQ(WireFrames().size(), 3u);
    EXPECT_TRUE(devices[6].Active);
    EXPECT_EQ(Bytes(link.Reply().begin(), link.Reply().begin() + 5), (Bytes{0xF0, 0x90, 1, 4, 0xF7}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CorruptReplyTest,
    ::testing::Values(FaultCase{"UsbNoHeader", LinkType::Usb, EmulatorFault::NoHeader, 3},
                      FaultCase{"Rs485WrongAddress", LinkType::Rs485, EmulatorFault::WrongAddress, 3},
                      FaultCase{"LanWrongAddress", LinkType::Lan, EmulatorFault::WrongAddress, 1},
                      FaultCase{"LanWrongCommand", LinkType::Lan, EmulatorFault::WrongCommand, 1},
                      FaultCase{"UsbNoEndByte", LinkType::Usb, EmulatorFault::NoEndByte, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTransactionTest, TheFailureMessageIsShownOnlyForTheEditorsDeviceOutsideFirmwareUpdates)
{
    AddLanDevice(1, 2);
    AddLanDevice(2, 2);
    emulator.SetFault(0, EmulatorFault::Silent);
    devices[2].EditorOpen = true;
    // FirmwareUpdateOpen hides the message for slot 2, whose editor is open. Slot 1 has no editor
    // open, so it shows none in any case.
    hub.FirmwareUpdateOpen = true;
    EXPECT_EQ(link.DeviceTransaction(1, kCmdIdentify, {}), -1);
    EXPECT_EQ(link.DeviceTransaction(2, kCmdIdentify, {}), -1);
    EXPECT_FALSE(devices[1].Active);
    EXPECT_FALSE(devices[2].Active);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(DeviceTransactionTest, TheRs485BusStaysOpenWhileAnotherDeviceUsesIt)
{
    emulator.AddDevice(EmulatedIdentity{.address = 8, .rs485Id = 2});
    AddSerialDevice(1, LinkType::Rs485, 1, 1);
    AddSerialDevice(2, LinkType::Rs485, 8, 2);
    emulator.SetFault(0, EmulatorFault::Silent);

    // Device 1 fails and goes off line, but device 2 on the same bus is still active, so the bus
    // port stays open and device 1 keeps its ComPort.
    EXPECT_EQ(link.DeviceTransaction(1, kCmdIdentify, {}), -1);
    EXPECT_TRUE(hub.Rs485().IsConnected());
    EXPECT_EQ(devices[1].ComPort, test::kEmulatorCom);
    EXPECT_EQ(link.DeviceTransaction(2, 4, kGain), 0);

    emulator.SetFault(1, EmulatorFault::Silent);
    // Once the last active device on the bus fails, the bus closes and ComPort goes back to 0.
    EXPECT_EQ(link.DeviceTransaction(2, kCmdIdentify, {}), -1);
    EXPECT_FALSE(hub.Rs485().IsConnected());
    EXPECT_EQ(devices[2].ComPort, 0);
}

TEST_F(DeviceTransactionTest, AVanishedSerialPortEndsInTheFailurePath)
{
    AddSerialDevice(1, LinkType::Usb, 1);
    EXPECT_EQ(link.DeviceTransaction(1, 4, kGain), 0);
    // The port disappears while open; the request must still end in the normal failure path within
    // the retry bound.
    emulator.VanishSerial();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link.DeviceTransaction(1, kCmdIdentify, {}), -1);
    EXPECT_LT(clock.elapsed(), 3 * 300 + 6000); // bounded, with room for a loaded machine
    EXPECT_FALSE(devices[1].Active);
    EXPECT_FALSE(hub.Usb().IsConnected());
}

TEST_F(DeviceTransactionTest, AnUnopenablePortFailsAtOnceWithoutRetries)
{
    AddSerialDevice(1, LinkType::Usb, 1);
    // A port that cannot be opened fails before anything is sent: no frames, no retries, and the
    // slot loses its port.
    devices[1].ComPort = 9;  // not in the port map
    EXPECT_EQ(link.DeviceTransaction(1, 4, kGain), -1);
    EXPECT_TRUE(WireFrames().empty());
    EXPECT_FALSE(devices[1].Active);
    EXPECT_EQ(devices[1].ComPort, 0);
}

TEST_F(DeviceTransactionTest, ABusIdThePrefixCannotCarryReachesNoDevice)
{
    // Id 65 would go out as prefix 0x04 .. and be taken by the device with id 1.
    AddSerialDevice(1, LinkType::Rs485, 1, 65);
    // A bus id the prefix cannot carry is refused before the port opens: nothing is sent, and the
    // device goes off line.
    EXPECT_EQ(link.DeviceTransaction(1, 4, kGain), -1);
    EXPECT_TRUE(WireFrames().empty());
    EXPECT_FALSE(devices[1].Active);
    // Ids 0 to 63 fit in the prefix's six bits; 64 and negative ids do not.
    EXPECT_TRUE(Rs485IdFits(63));
    EXPECT_FALSE(Rs485IdFits(64));
    EXPECT_FALSE(Rs485IdFits(-1));
}

TEST_F(DeviceTransactionTest, ALateReplyOfARetryDoesNotLeakIntoTheNextRequest)
{
    AddSerialDevice(1, LinkType::Usb, 1);
    const Bytes memory{0x11, 0x22, 0x33, 0x44};
    emulator.SetMemory(0, 192, memory);
    // The first identify is answered after its 300 ms time-out, during the retry.
    emulator.SetFault(0, EmulatorFault::LateReply, 1, 350);
    // The late reply to the first try arrives during the retry. It must not be taken as the reply
    // to the following read.
    EXPECT_EQ(link.DeviceTransaction(1, kCmdIdentify, {}), 0);
    EXPECT_EQ(link.DeviceTransaction(1, kCmdReadMemory, {0, 0, 192, 0, 4, 0, 0, 0}), 0);
    // Reply byte 3 is the command, 20, followed by the four bytes set at address 192. The late
    // identify reply would show up here if it leaked.
    EXPECT_EQ(Bytes(link.Reply().begin() + 3, link.Reply().begin() + 8), (Bytes{20, 0x11, 0x22, 0x33, 0x44}));
}

TEST_F(DeviceTransactionTest, AReadBeyondTheReplyBufferIsAFailure)
{
    AddLanDevice(1, 1);
    // A read of 0x07FD = 2045 bytes would need a 2050-byte reply. The test expects a reply that
    // large to be refused without sending and counted as a failure.
    EXPECT_EQ(link.DeviceTransaction(1, kCmdReadMemory, {0, 0, 0, 0x07, 0xFD, 0, 0, 0}), -1);
    EXPECT_TRUE(WireFrames().empty());
    EXPECT_FALSE(devices[1].Active);
}

// A probe is one try that never takes the device off line: the whole reply,
// the short acknowledgement of a device that does not know the command, or
// nothing.
class ProbeTest : public DeviceTransactionTest, public ::testing::WithParamInterface<LinkType> {};

TEST_P(ProbeTest, TheWholeReplyAnAcknowledgementOrNothingAndTheDeviceStaysOnLine)
{
    AddDevice(6, GetParam(), 1);
    emulator.SetUsageLock(0, test::EmulatedUsageLock{.present = true, .lockFlags = 2, .hourLimit = 300});
    // The whole 16-byte reply for command 66 returns its length. Byte 5 holds the lock flags and
    // bytes 8 and 9 the hour limit, high byte first.
    EXPECT_EQ(link.ProbeTransaction(6, 66, {}), 16);
    EXPECT_EQ(link.Reply()[5], 2);
    EXPECT_EQ(link.Reply()[8] * 256 + link.Reply()[9], 300);

    emulator.SetUsageLock(0, test::EmulatedUsageLock{});
    QElapsedTimer clock;
    clock.start();
    // A device with no usage lock answers with the five-byte acknowledgement. The probe returns 5
    // at once instead of waiting out the time-out for 16 bytes.
    EXPECT_EQ(link.ProbeTransaction(6, 66, {}), 5);
    EXPECT_LT(clock.elapsed(), 1500);  // no waiting for bytes that do not come
    EXPECT_EQ(Bytes(link.Reply().begin(), link.Reply().begin() + 5), (Bytes{0xF0, 0x90, 1, 66, 0xF7}));

    emulator.ClearFrames();
    emulator.SetFault(0, EmulatorFault::Silent, 1);
    // A silent or wrong reply makes the probe return -1 after one try. Unlike DeviceTransaction,
    // it leaves the device active and shows no message.
    EXPECT_EQ(link.ProbeTransaction(6, 66, {}), -1);
    EXPECT_EQ(WireFrames().size(), 1u);  // one try
    emulator.SetFault(0, EmulatorFault::WrongCommand, 1);
    EXPECT_EQ(link.ProbeTransaction(6, 66, {}), -1);
    EXPECT_TRUE(devices[6].Active);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    // The link still serves the next request.
    EXPECT_EQ(link.DeviceTransaction(6, 4, kGain), 0);

    devices[6].Active = false;
    emulator.ClearFrames();
    // A probe to an inactive device returns 0 with nothing sent, the same as a refused
    // DeviceTransaction.
    EXPECT_EQ(link.ProbeTransaction(6, 66, {}), 0);
    EXPECT_TRUE(WireFrames().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ProbeTest, ::testing::Values(LinkType::Lan, LinkType::Usb),
                         [](const auto& info) { return info.param == LinkType::Lan ? "Lan" : "Usb"; });

} // namespace
} // namespace olvo
