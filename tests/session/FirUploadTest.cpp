/*
 * Tests the two FIR upload routines against an emulated LAN device. ComputeAndSendFir designs a
 * channel's taps from the crossover fields of the parameter record, and DesignXoverFir designs
 * them from the crossover-FIR fields. Both routines write derived fields back into the record,
 * store the taps in the work record, and write field blocks and taps to device memory. The fixture
 * wires the images, device memory and design tools together. Each test sets record bytes, runs one
 * routine, and compares device memory with the record and work bytes and with the write frames the
 * emulator saw. Refused designs must leave record, work record and device untouched.
 */
#include "session/FirUpload.h"

#include "device/DeviceImages.h"
#include "device/DeviceMemory.h"
#include "device/LinkFixture.h"
#include "dsp/FirDesign.h"
#include "dsp/ResponseCurves.h"
#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace olvo::test {
namespace {

constexpr int kSlot = 2;
constexpr int kOut = 1;            // output index
// With kOut at 1 this is channel 5, so its taps start at 8192 + 1536 * 5 = 15872.
constexpr int kChannel = kOut + 4;

class FirUploadTest : public LinkFixture {
protected:
    FirUploadTest()
    {
        // The channel designer needs its tables loaded before ComputeAndSendFir can design
        // anything.
        channelDesigner.LoadDesignerTables(DesignerTables::Default().Serialize());
        AddLanDevice(kSlot, 1);   // the emulated device answers as address 1
        // The failed-write test expects this looked-up text as the shown message.
        services.lookup.texts.insert(QStringLiteral("StrFIRnotupdated"), QStringLiteral("FIR not updated"));
    }

    ParameterRecord& Record() { return images.Parameters(kSlot); }
    // Splits a 16-bit value across two separate byte fields, high byte first: 2000 becomes 7 at
    // `high` and 208 at `low`.
    void SetWord(int high, int low, int value)
    {
        Record()[high] = static_cast<uint8_t>(value >> 8);
        Record()[low] = static_cast<uint8_t>(value);
    }
    Bytes DeviceBytes(uint32_t address, size_t n) const { return emulator.Memory(0, address, n); }
    Bytes RecordBytes(int first, int n)
    {
        return Bytes(Record().bytes.begin() + first, Record().bytes.begin() + first + n);
    }
    // Collects the 24-bit target address of each write-memory frame from bytes 4 to 6, high byte
    // first, in the order the writes were sent.
    std::vector<uint32_t> WriteAddresses() const
    {
        std::vector<uint32_t> out;
        for (const EmulatedFrame& f : emulator.Frames())
            if (f.command == kCmdWriteMemory)
                out.push_back(static_cast<uint32_t>(f.bytes[4] << 16 | f.bytes[5] << 8 | f.bytes[6]));
        return out;
    }

    DeviceImages images;
    DeviceMemory memory{link, devices, hub, images};
    DspToolObject fft, channelDesigner, xoverDesigner;
    FirUploadTools tools{images, memory, fft, channelDesigner, xoverDesigner};
};

struct ZulCase {
    const char* name;
    int hpCode, hpFreq, lpCode, lpFreq;
    bool shortLatency;
    int latency;
    bool noLowPass;
};

TEST_F(FirUploadTest, ChannelFirTapsWireCodesAndLatencyForCrossoverSettings)
{
    const ZulCase cases[] = {
        {"LR24 100 Hz / LR24 2 kHz", 7, 100, 7, 2000, false, 128, false},
        {"high pass only, short latency", 7, 300, 0, 20000, true, 64, true},
        {"all-pass pair low pass", 0, 20, 18, 1200, false, 128, false},
        {"no filters", 0, 20, 0, 20000, false, 128, true},
    };
    for (const ZulCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the frames keeps each case's write list to its own upload.
        emulator.ClearFrames();
        Record()[1347 + kOut] = static_cast<uint8_t>(c.hpCode);
        Record()[1355 + kOut] = static_cast<uint8_t>(c.lpCode);
        SetWord(1291 + kOut, 1299 + kOut, c.hpFreq);
        SetWord(1315 + kOut, 1323 + kOut, c.lpFreq);
        // One short-latency bit per output, so output 1 uses bit 1.
        Record()[1363] = static_cast<uint8_t>(c.shortLatency ? 1 << kOut : 0);

        ASSERT_EQ(ComputeAndSendFir(tools, kSlot, kChannel), FirUploadResult::Sent);

        // The latency is a word split across two byte arrays, high at 1509 and low at 1517.
        EXPECT_EQ(Record()[1509 + kOut] * 256 + Record()[1517 + kOut], c.latency);
        EXPECT_EQ((Record()[1525] >> kOut) & 1, c.noLowPass ? 1 : 0);
        // The four writes in order: latency field, mode mask, low-pass
        // frequencies, then the taps in two 384-byte pieces.
        EXPECT_EQ(WriteAddresses(), (std::vector<uint32_t>{1695, 1549, 1501, 8192 + 1536 * kChannel,
                                                           8192 + 1536 * kChannel + 384}));
        // The 17 bytes cover both latency byte arrays plus the mode mask at 1525, all written in
        // one piece.
        EXPECT_EQ(DeviceBytes(1695, 17), RecordBytes(1509, 17));
        EXPECT_EQ(DeviceBytes(1549, 1), RecordBytes(1363, 1));
        // Both low-pass frequency byte arrays, 8 high and 8 low, land at 1501.
        EXPECT_EQ(DeviceBytes(1501, 16), RecordBytes(1315, 16));
        // 256 taps of 3 bytes each, so 768 bytes, sent as two 384-byte writes.
        const Bytes taps = DeviceBytes(8192 + 1536 * kChannel, 768);
        const DeviceWorkRecord& work = images.Work(kSlot);
        for (int i = 0; i < 256; ++i) {
            const auto code = static_cast<uint32_t>(work.FirTap(i, kChannel));
            // Each tap sits on the device as a 24-bit big-endian word equal to its work-record
            // code.
            ASSERT_EQ(taps[3 * i] << 16 | taps[3 * i + 1] << 8 | taps[3 * i + 2], code) << i;
        }
        if (c.hpCode == 0 && c.lpCode == 0) {
            // With neither filter set, the first tap is 0x200000 and the second starts with a zero
            // byte.
            EXPECT_EQ(Bytes(taps.begin(), taps.begin() + 4), (Bytes{0x20, 0x00, 0x00, 0x00}));
        }
    }
}

TEST_F(FirUploadTest, LowPassAboveTwentyKilohertzIsWrittenBackAsTwenty)
{
    Record()[1355 + kOut] = 7;
    SetWord(1315 + kOut, 1323 + kOut, 22000);
    ASSERT_EQ(ComputeAndSendFir(tools, kSlot, kChannel), FirUploadResult::Sent);
    // 20000 is 0x4E20, so the high byte is 78 and the low byte is 32.
    EXPECT_EQ(RecordBytes(1315 + kOut, 1)[0], 78);
    EXPECT_EQ(RecordBytes(1323 + kOut, 1)[0], 32);
    EXPECT_EQ(DeviceBytes(1501 + kOut, 1)[0], 78);
    // The device block at 1501 mirrors record byte 1315, so 1509 + kOut holds the low byte from
    // 1323 + kOut.
    EXPECT_EQ(DeviceBytes(1509 + kOut, 1)[0], 32);
}

TEST_F(FirUploadTest, RefusedChannelDesignChangesAndSendsNothing)
{
    Record()[1347 + kOut] = 7;   // a high pass without frequency
    SetWord(1291 + kOut, 1299 + kOut, 0);
    // A marker tap proves that the refused design stores no taps.
    images.Work(kSlot).FirTap(0, kChannel) = 12345;
    const ParameterRecord before = Record();
    EXPECT_EQ(ComputeAndSendFir(tools, kSlot, kChannel), FirUploadResult::DesignFailed);
    EXPECT_TRUE(emulator.Frames().empty());
    EXPECT_EQ(Record().bytes, before.bytes);
    EXPECT_EQ(images.Work(kSlot).FirTap(0, kChannel), 12345);
    // Channel 3 is answered with BadChannel.
    EXPECT_EQ(ComputeAndSendFir(tools, kSlot, 3), FirUploadResult::BadChannel);
}

TEST_F(FirUploadTest, FailedFirstWriteStopsTheUploadAndIsReported)
{
    emulator.SetFault(0, EmulatorFault::Silent);
    EXPECT_EQ(ComputeAndSendFir(tools, kSlot, kChannel), FirUploadResult::WriteFailed);
    // Only the first write, the latency block, was tried; nothing after the failure was sent.
    EXPECT_EQ(WriteAddresses(), (std::vector<uint32_t>{1695}));
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_EQ(services.messages.shown.back().text, QStringLiteral("FIR not updated"));
}

// Writes the crossover-FIR fields for output kOut. The frequencies and length are split into high
// and low bytes in separate arrays.
void SetXover(ParameterRecord& r, int kind, int lp, int hp, int length, int window, int att)
{
    r[1526 + kOut] = static_cast<uint8_t>(kind);
    r[1534 + kOut] = static_cast<uint8_t>(lp >> 8);
    r[1542 + kOut] = static_cast<uint8_t>(lp);
    r[1550 + kOut] = static_cast<uint8_t>(hp >> 8);
    r[1558 + kOut] = static_cast<uint8_t>(hp);
    r[1365 + kOut] = static_cast<uint8_t>(length >> 8);
    r[1373 + kOut] = static_cast<uint8_t>(length);
    r[1574 + kOut] = static_cast<uint8_t>(window);
    r[1566 + kOut] = static_cast<uint8_t>(att);
}

TEST_F(FirUploadTest, CrossoverFirIsStoredNamedAndWritten)
{
    // Kind 0, low pass 2000 Hz, high pass 100 Hz, 512 taps, window 1, attenuation 59.
    SetXover(Record(), 0, 2000, 100, 512, 1, 59);
    ASSERT_EQ(DesignXoverFir(tools, kSlot, kChannel), FirUploadResult::Sent);
    EXPECT_EQ(images.Work(kSlot).FirNames[kChannel], "Low Pass");
    std::string recordName;
    // The record keeps the name one character per 8-byte array, with one byte per output in each
    // array.
    for (int j = 0; j < 16; ++j)
        recordName += static_cast<char>(Record()[1381 + 8 * j + kOut]);
    // The name is padded with spaces to 16 characters.
    EXPECT_EQ(recordName, "Low Pass        ");
    // On the device the output's name is 16 contiguous bytes at 1567 + 16 * kOut.
    const Bytes name = DeviceBytes(1567 + 16 * kOut, 16);
    EXPECT_EQ(std::string(name.begin(), name.end()), recordName);
    // The length high and low byte arrays go to 1551 in one piece.
    EXPECT_EQ(DeviceBytes(1551, 16), RecordBytes(1365, 16));
    EXPECT_EQ(DeviceBytes(1712 + kOut, 1)[0], 0);
    EXPECT_EQ(DeviceBytes(1695, 17), RecordBytes(1509, 17));
    EXPECT_EQ(Record()[1509 + kOut] * 256 + Record()[1517 + kOut], 255);
    EXPECT_EQ((Record()[1525] >> kOut) & 1, 0);
    // A 512-tap design fills the channel's whole 1536-byte tap area.
    const Bytes taps = DeviceBytes(8192 + 1536 * kChannel, 1536);
    for (int i = 0; i < 512; ++i) {
        const auto code = static_cast<uint32_t>(images.Work(kSlot).FirTap(i, kChannel));
        ASSERT_EQ(taps[3 * i] << 16 | taps[3 * i + 1] << 8 | taps[3 * i + 2], code) << i;
    }
}

TEST_F(FirUploadTest, RefusedCrossoverDesignKeepsNameTapsAndDevice)
{
    images.Work(kSlot).FirNames[kChannel] = "My FIR";
    images.Work(kSlot).FirTap(3, kChannel) = 777;
    // Kind 3 with these values is refused with a message and no change.
    SetXover(Record(), 3, 2000, 100, 256, 1, 20);
    const ParameterRecord before = Record();
    EXPECT_EQ(DesignXoverFir(tools, kSlot, kChannel), FirUploadResult::DesignFailed);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Wrong XOver paramaters"));
    EXPECT_EQ(images.Work(kSlot).FirNames[kChannel], "My FIR");
    EXPECT_EQ(images.Work(kSlot).FirTap(3, kChannel), 777);
    EXPECT_EQ(Record().bytes, before.bytes);
    EXPECT_TRUE(emulator.Frames().empty());
}

TEST_F(FirUploadTest, KeptTapsAreResentWithTheRestCleared)
{
    for (int i = 0; i < 512; ++i)
        images.Work(kSlot).FirTap(i, kChannel) = i + 1;
    // Kind 4 with zero frequencies keeps the first 256 existing taps and resends them. Taps 256 to
    // 511 go out as zero.
    SetXover(Record(), 4, 0, 0, 256, 0, 0);
    ASSERT_EQ(DesignXoverFir(tools, kSlot, kChannel), FirUploadResult::Sent);
    const Bytes taps = DeviceBytes(8192 + 1536 * kChannel, 1536);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(taps[3 * i] << 16 | taps[3 * i + 1] << 8 | taps[3 * i + 2], i < 256 ? i + 1 : 0) << i;
    EXPECT_EQ(Record()[1509 + kOut] * 256 + Record()[1517 + kOut], 255);   // the largest tap
}

} // namespace
} // namespace olvo::test
