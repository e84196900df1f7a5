// Block transfers and the area readers and writers against the emulator's
// memory.
#include "device/DeviceMemory.h"

#include "LinkFixture.h"

#include <numeric>

namespace olvo {
namespace {

using test::Bytes;
using test::EmulatorFault;

// Address and length as carried in one memory command frame.
struct Piece {
    uint32_t address;
    uint32_t length;
    bool operator==(const Piece&) const = default;
};

// Lets gtest print a Piece as address+length in failure messages.
std::ostream& operator<<(std::ostream& os, const Piece& p) { return os << p.address << "+" << p.length; }

// Byte i is seed + 7i cut to eight bits, so a misplaced piece shows in a comparison.
Bytes Ramp(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return b;
}

// Keeps the channel of each FIR response update the memory asks for, in order.
class RecordingFirSink : public FirResponseSink {
public:
    std::vector<int> channels;
    void UpdateChannelFirResponse(int, int channel) override { channels.push_back(channel); }
};

class DeviceMemoryTest : public test::LinkFixture {
protected:
    // Address and length of every memory command the emulator received.
    std::vector<Piece> Pieces(uint8_t command) const
    {
        std::vector<Piece> out;
        for (const auto& f : emulator.Frames()) {
            const Bytes& b = f.bytes;
            const size_t o = b[0] == 0xF0 ? 0 : 2;  // RS-485 prefix
            if (f.command == command) {
                // The address is three bytes high first at offsets 4 to 6 and the length two bytes
                // at 7 and 8; 0x00 0x01 0x80 then 0x00 0x30 reads as 384+48.
                out.push_back({(uint32_t{b[o + 4]} << 16) | (uint32_t{b[o + 5]} << 8) | b[o + 6],
                               uint32_t{b[o + 7]} * 256 + b[o + 8]});
            }
        }
        return out;
    }

    static constexpr int kSlot = 2;
    DeviceImages images;
    RecordingFirSink firSink;
    // Declared after images and firSink, which it takes, so both exist when it is built.
    DeviceMemory memory{link, devices, hub, images, &firSink};
};

struct WriteCase {
    const char* name;
    LinkType type;
    uint32_t address;
    size_t length;
    std::vector<Piece> pieces;
};

std::vector<Piece> UsbProgramPieces()
{
    std::vector<Piece> pieces;
    // 1920 / 48 gives 40 pieces of 48 bytes, from 192 to 2064.
    for (uint32_t o = 0; o < 1920; o += 48) {
        pieces.push_back({192 + o, 48});
    }
    return pieces;
}

class BlockWriteTest : public DeviceMemoryTest, public ::testing::WithParamInterface<WriteCase> {};

// A piece is 384 bytes on LAN and 48 on USB, and 192 bytes go as one piece over RS-485; 200 bytes
// over USB is four 48-byte pieces and one of 8, and an empty block sends nothing.
TEST_P(BlockWriteTest, BlockWritesAreCutIntoPiecesOfTheLinksSize)
{
    const WriteCase& c = GetParam();
    if (c.type == LinkType::Lan) {
        AddLanDevice(kSlot, 1);
    } else {
        AddSerialDevice(kSlot, c.type, 1, 1);
    }
    const Bytes data = Ramp(c.length, 3);
    EXPECT_TRUE(memory.WriteDeviceBlock(kSlot, c.address, data));
    EXPECT_EQ(Pieces(kCmdWriteMemory), c.pieces);
    // Reading the emulator's memory back shows the pieces landed end to end.
    EXPECT_EQ(emulator.Memory(0, c.address, c.length), data);
}

INSTANTIATE_TEST_SUITE_P(
    Links, BlockWriteTest,
    ::testing::Values(
        WriteCase{"LanProgram", LinkType::Lan, 192, 1920, {{192, 384}, {576, 384}, {960, 384}, {1344, 384}, {1728, 384}}},
        WriteCase{"Usb200", LinkType::Usb, 0, 200, {{0, 48}, {48, 48}, {96, 48}, {144, 48}, {192, 8}}},
        WriteCase{"UsbProgram", LinkType::Usb, 192, 1920, UsbProgramPieces()},
        WriteCase{"Rs485Settings", LinkType::Rs485, 0, 192, {{0, 192}}},
        WriteCase{"Empty", LinkType::Lan, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceMemoryTest, RecordsReadInPiecesOf768AndUnpackWhole)
{
    AddLanDevice(kSlot, 1);
    const Bytes settings = Ramp(192, 11);
    const Bytes program = Ramp(1920, 5);
    emulator.SetMemory(0, 0, settings);
    emulator.SetMemory(0, 192, program);

    EXPECT_TRUE(memory.ReadSettingsRecord(kSlot, kOwnRecord));
    EXPECT_TRUE(memory.ReadParameterRecord(kSlot, kOwnRecord));
    // The 192 settings bytes go in one read, while the 1920 program bytes need 768, 768 and 384.
    EXPECT_EQ(Pieces(kCmdReadMemory), (std::vector<Piece>{{0, 192}, {192, 768}, {960, 768}, {1728, 384}}));
    EXPECT_EQ(hub.LastRequestStatus, 0);

    Bytes expectedSettings = settings;
    expectedSettings[95] = 0;
    EXPECT_EQ(Bytes(images.Settings(kSlot).bytes.begin(), images.Settings(kSlot).bytes.end()), expectedSettings);
    ParameterImage packed{};
    // Packing the record back into an image must give the program bytes read, proving the unpack
    // reordered them without loss.
    PackParameterImage(images.Parameters(kSlot), packed.data());
    EXPECT_EQ(Bytes(packed.begin(), packed.end()), program);
}

class FailedPieceTest : public DeviceMemoryTest, public ::testing::WithParamInterface<EmulatorFault> {};

TEST_P(FailedPieceTest, AFailedPieceLeavesTheRecordAsItWas)
{
    AddLanDevice(kSlot, 1);
    emulator.SetMemory(0, 192, Ramp(1920, 5));
    images.Parameters(kSlot).Elem(param::ProgramName, 0) = 'K';
    const ParameterRecord before = images.Parameters(kSlot);
    const TransferBuffer transferBefore = images.Transfer();
    emulator.SetFault(0, GetParam(), 1, 0, 1);  // the second piece

    // Neither the record nor the transfer buffer changes, the status becomes -1, the device is
    // marked inactive, and no third piece is asked for.
    EXPECT_FALSE(memory.ReadParameterRecord(kSlot, kOwnRecord));
    EXPECT_EQ(images.Parameters(kSlot), before);
    EXPECT_EQ(images.Transfer(), transferBefore);
    EXPECT_EQ(hub.LastRequestStatus, -1);
    EXPECT_FALSE(devices[kSlot].Active);
    EXPECT_EQ(Pieces(kCmdReadMemory).size(), 2u);
}

// A dropped connection and a reply of the wrong length; a silent device ends
// the same way after the read's 10 s time-out.
INSTANTIATE_TEST_SUITE_P(Faults, FailedPieceTest,
                         ::testing::Values(EmulatorFault::DropLink, EmulatorFault::LongReply));

// A refused read never counts as read. A refused write fails for a device
// off line; while the caller has suspended sending it sends nothing and
// counts as done, as the caller asked for nothing to go out.
TEST_F(DeviceMemoryTest, RefusedTransfersSendNothingAndChangeNothing)
{
    AddLanDevice(kSlot, 1);
    emulator.SetMemory(0, 0, Ramp(192, 1));
    const DeviceSettings before = images.Settings(kSlot);
    struct Case {
        const char* name;
        bool active;
        bool suspended;
        bool written;
    };
    for (const Case c : {Case{"inactive", false, false, false}, Case{"suspended", true, true, true},
                         Case{"inactive and suspended", false, true, false}}) {
        SCOPED_TRACE(c.name);
        devices[kSlot].Active = c.active;
        hub.SuspendDeviceSend = c.suspended;
        hub.LastRequestStatus = 0;
        EXPECT_FALSE(memory.ReadSettingsRecord(kSlot, kOwnRecord));
        EXPECT_EQ(hub.LastRequestStatus, -1);
        EXPECT_EQ(images.Settings(kSlot), before);
        // Only an active device whose sending is suspended counts the write as done; the frame
        // check below shows nothing went out in any case.
        EXPECT_EQ(memory.WriteSettingsRecord(kSlot, kOwnRecord), c.written);
        EXPECT_EQ(hub.LastRequestStatus, c.written ? -1 : 0);
        EXPECT_EQ(memory.WriteChannelFir(kSlot, 0), c.written);
        EXPECT_FALSE(memory.ReadChannelFir(kSlot, 0));
        EXPECT_FALSE(memory.ReadProgramSlotName(kSlot, 0));
    }
    EXPECT_TRUE(emulator.Frames().empty());
    // An empty block counts as written even after the refusals above.
    EXPECT_TRUE(memory.WriteDeviceBlock(kSlot, 0, {}));  // nothing to send is not a failure
}

TEST_F(DeviceMemoryTest, StoredProgramsGoThroughTheSpareRecord)
{
    AddLanDevice(kSlot, 1);
    const Bytes stored = Ramp(1920, 9);
    emulator.SetMemory(0, ProgramSlotAddress(7), stored);
    const ParameterRecord own = images.Parameters(kSlot);

    EXPECT_TRUE(memory.ReadProgramSlot(kSlot, 7));
    EXPECT_EQ(images.Parameters(kSlot), own);
    // Stored program 7 is read from 32768*8+192, and the slot's own record stays as it was.
    EXPECT_EQ(Pieces(kCmdReadMemory).front().address, 32768u * 8 + 192);

    // A restore writes a stored program as a block at the slot's address.
    EXPECT_TRUE(memory.WriteDeviceBlock(kSlot, ProgramSlotAddress(50), stored));
    EXPECT_EQ(Pieces(kCmdWriteMemory).front().address, 32768u * 51 + 192);
    EXPECT_EQ(emulator.Memory(0, ProgramSlotAddress(50), 1920), stored);

    emulator.SetFault(0, EmulatorFault::DropLink);
    // With the link dropped the block write returns false.
    EXPECT_FALSE(memory.WriteDeviceBlock(kSlot, ProgramSlotAddress(0), stored));  // the real result, not a constant
}

TEST_F(DeviceMemoryTest, ProgramSlotNamesAndLocks)
{
    AddLanDevice(kSlot, 1);
    Bytes head(17, ' ');
    std::copy_n("EVENING SHOW", 12, head.begin());
    // Sixteen name characters come first, then the slot's flag byte at offset 16, which gives a
    // read of 17 bytes.
    head[16] = 3;
    emulator.SetMemory(0, ProgramSlotAddress(4), head);
    // At 1737 into the slot lie six password bytes and then two lock-mask bytes.
    emulator.SetMemory(0, ProgramSlotAddress(4) + 1737, Bytes{'1', '2', '3', '4', '5', '6', 0x80, 0x01});

    EXPECT_TRUE(memory.ReadProgramSlotName(kSlot, 4));
    // The name keeps its trailing spaces, all 16 characters.
    EXPECT_EQ(images.Work(kSlot).ProgramSlotNames[4], "EVENING SHOW    ");
    EXPECT_EQ(images.Work(kSlot).ProgramSlotFlags[4], 3);

    EXPECT_TRUE(memory.ReadProgramSlotLock(kSlot, 4));
    EXPECT_EQ(hub.SlotPasswordRead, (std::array<uint8_t, 6>{'1', '2', '3', '4', '5', '6'}));
    EXPECT_EQ(hub.SlotLockMaskRead, (std::array<uint8_t, 2>{0x80, 0x01}));

    emulator.ClearFrames();
    // Slot 51 is read from 32768*52+192, but the call still returns false.
    EXPECT_FALSE(memory.ReadProgramSlotName(kSlot, 51));  // read, but there is no name 51 to store
    EXPECT_EQ(Pieces(kCmdReadMemory), (std::vector<Piece>{{32768u * 52 + 192, 17}}));
}

TEST_F(DeviceMemoryTest, FirTapsAreThreeBytesHighFirstAndReadBackUnsigned)
{
    AddLanDevice(kSlot, 1);
    DeviceWorkRecord& work = images.Work(kSlot);
    work.FirTap(0, 5) = -1;
    work.FirTap(1, 5) = 16777215;
    work.FirTap(2, 5) = 2097152;
    work.FirTap(511, 5) = 1;

    EXPECT_TRUE(memory.WriteChannelFir(kSlot, 5));
    // Each channel takes 1536 bytes, 512 taps of three bytes; channel 5 starts at 8192 + 7680 =
    // 15872 and tap 511 at base + 1533.
    const uint32_t base = 8192 + 1536 * 5;
    // -1 and 16777215 both pack as FF FF FF, and 2097152 = 0x200000 as 20 00 00.
    EXPECT_EQ(emulator.Memory(0, base, 9), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x00, 0x00}));
    EXPECT_EQ(emulator.Memory(0, base + 1533, 3), (Bytes{0, 0, 1}));

    // Resetting the work record makes every value checked below come from the device.
    work = DeviceWorkRecord{};
    emulator.ClearFrames();
    EXPECT_TRUE(memory.ReadChannelFir(kSlot, 5));
    EXPECT_EQ(Pieces(kCmdReadMemory), (std::vector<Piece>{{base, 768}, {base + 768, 768}}));
    // Taps come back unsigned, so the -1 written returns as 16777215.
    EXPECT_EQ(work.FirTap(0, 5), 16777215);
    EXPECT_EQ(work.FirTap(2, 5), 2097152);
    EXPECT_EQ(work.FirTap(511, 5), 1);
}

TEST_F(DeviceMemoryTest, FirReadsRedrawInputsAndOutputsInAFirMode)
{
    AddLanDevice(kSlot, 1);
    images.Parameters(kSlot).Elem(param::OutputXoverMode, 0) = 1;
    images.Parameters(kSlot).Elem(param::OutputXoverMode, 1) = 2;
    images.Parameters(kSlot).Elem(param::OutputXoverMode, 2) = 3;
    for (int c : {1, 4, 5, 6}) {
        EXPECT_TRUE(memory.ReadChannelFir(kSlot, c));
    }
    // Of the four channels read, only 1, 5 and 6 go to the sink; channel 4 is read without an
    // update.
    EXPECT_EQ(firSink.channels, (std::vector<int>{1, 5, 6}));
}

TEST_F(DeviceMemoryTest, ProgramNameIsTrimmedOnBothSides)
{
    // Sixteen characters with two leading and nine trailing spaces; GetProgramName trims both
    // ends.
    const char raw[] = "  MAIN PA       ";
    for (int k = 0; k < 16; ++k) {
        images.Parameters(kSlot).Elem(param::ProgramName, k) = static_cast<uint8_t>(raw[k]);
    }
    EXPECT_EQ(memory.GetProgramName(kSlot), "MAIN PA");
}

} // namespace
} // namespace olvo
