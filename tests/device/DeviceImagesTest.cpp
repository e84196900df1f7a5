/*
 * Checks how DeviceImages moves records through its shared transfer buffer: Unpack copies from the
 * buffer into a slot's settings or parameter record and Pack copies back. The option kOwnRecord
 * targets the slot's own record, while -1, 1 and 2 target a spare record. Settings are copied byte
 * for byte except byte 95, forced to 0; parameters are reordered between the image layout and the
 * record layout; an image block joins settings then program; and a bad slot throws before the
 * buffer is touched.
 */
#include "device/DeviceImages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace olvo {
namespace {

// Every byte different from its neighbours, so a misplaced copy shows.
void FillPattern(TransferBuffer& t, int count, int seed)
{
    // Since 7 is odd, the pattern repeats only every 256 bytes; seed 3 gives 3, 10, 17 and so on.
    for (int k = 0; k < count; ++k) {
        t[static_cast<size_t>(k)] = static_cast<uint8_t>((k * 7 + seed) & 0xFF);
    }
}

class DeviceImagesTest : public ::testing::Test {
protected:
    DeviceImages images;
    // A reference to the images' own buffer, so what the test writes is what Unpack reads; images
    // is declared first and so exists when it is bound.
    TransferBuffer& transfer = images.Transfer();
};

TEST_F(DeviceImagesTest, SettingsRoundTripForcesByte95Only)
{
    FillPattern(transfer, kTransferBufferSize, 3);
    // Made non-zero so the forced 0 after the unpack is visible.
    transfer[95] = 7;
    const TransferBuffer original = transfer;

    images.UnpackSettingsRecord(5, kOwnRecord);
    const DeviceSettings& s = images.Settings(5);
    EXPECT_EQ(s[95], 0);
    for (int k = 0; k < kSettingsSize; ++k) {
        if (k != 95) {
            ASSERT_EQ(s[k], original[static_cast<size_t>(k)]) << k;
        }
    }

    // Overwriting only the settings part shows that Pack writes the settings bytes back and leaves
    // the rest of the buffer as it was.
    std::fill_n(transfer.begin(), kSettingsSize, 0xEE);
    images.PackSettingsRecord(5, kOwnRecord);
    for (int k = 0; k < kTransferBufferSize; ++k) {
        const uint8_t expected = k == 95 ? 0 : original[static_cast<size_t>(k)];
        ASSERT_EQ(transfer[static_cast<size_t>(k)], expected) << k;
    }
}

TEST_F(DeviceImagesTest, SpareOptionLeavesDeviceRecordsAlone)
{
    images.Settings(3)[10] = 42;
    images.Parameters(3)[100] = 43;
    FillPattern(transfer, kTransferBufferSize, 1);
    // All three options go to the spare record, which takes transfer byte 10 each time while slot
    // 3 keeps 42 and 43.
    for (int option : {-1, 1, 2}) {
        images.UnpackSettingsRecord(3, option);
        images.UnpackParameterRecord(3, option);
        EXPECT_EQ(images.Settings(3)[10], 42);
        EXPECT_EQ(images.Parameters(3)[100], 43);
        EXPECT_EQ(images.SpareSettings()[10], transfer[10]);
    }

    images.SpareSettings()[10] = 99;
    images.PackSettingsRecord(3, -1);
    EXPECT_EQ(transfer[10], 99);
    images.Settings(3)[10] = 11;
    images.PackSettingsRecord(3, kOwnRecord);
    EXPECT_EQ(transfer[10], 11);
}

TEST_F(DeviceImagesTest, ParameterImageRoundTripsEveryByte)
{
    FillPattern(transfer, kTransferBufferSize, 5);
    const TransferBuffer original = transfer;
    images.UnpackParameterRecord(7, kOwnRecord);
    // Only the image part is cleared, so whole-buffer equality proves both the round trip and that
    // the bytes past the image stay put.
    std::fill_n(transfer.begin(), kParameterImageSize, 0);
    images.PackParameterRecord(7, kOwnRecord);
    EXPECT_EQ(transfer, original) << "bytes past the image are not touched either";
}

TEST_F(DeviceImagesTest, ParameterFieldsMoveBetweenRowAndColumnOrder)
{
    // Image byte -> record byte, for the places where the two orders differ most.
    struct Case {
        int image, record;
    } cases[] = {
        {17 + 6 * 2 + 0, 19},   // input 2, name character 0
        {17 + 6 * 2 + 5, 44},   // input 2, name character 5
        {699, 705},             // input 3, PEQ gain of band 30
        {1919, 1925},           // output 7, last label character
        {826 + 4 * 5 + 2, 832 + 5 + 8 * 2}, // routing of output 5 from input 2
        {0, 0},
        {41, 47},               // input mute mask after the names
    };
    for (const Case& c : cases) {
        transfer.fill(0);
        transfer[static_cast<size_t>(c.image)] = 0xA5;
        images.Parameters(1).bytes.fill(0);
        images.UnpackParameterRecord(1, kOwnRecord);
        const auto& rec = images.Parameters(1).bytes;
        EXPECT_EQ(rec[static_cast<size_t>(c.record)], 0xA5) << c.image;
        // A count of one shows the byte landed in exactly one record place.
        EXPECT_EQ(std::count(rec.begin(), rec.end(), 0xA5), 1) << c.image;
    }
}

TEST_F(DeviceImagesTest, RecordBytesOutsideTheImageKeepTheirValues)
{
    ParameterRecord& rec = images.Parameters(2);
    rec.bytes.fill(0x5A);
    // The six gaps in the record's name table, 17+4+5k, plus kParameterRecordCarried and the last
    // byte, are not filled by the image.
    const int unused[] = {21, 26, 31, 36, 41, 46, kParameterRecordCarried, kParameterRecordSize - 1};
    FillPattern(transfer, kParameterImageSize, 9);
    images.UnpackParameterRecord(2, kOwnRecord);
    for (int k : unused) {
        EXPECT_EQ(rec[k], 0x5A) << k;
    }
    // And pack then unpack gives back every carried record byte.
    ParameterRecord before = rec;
    images.PackParameterRecord(2, kOwnRecord);
    // Refilling with 0x5A restores the uncarried bytes, so the comparison tests every carried
    // byte.
    rec.bytes.fill(0x5A);
    images.UnpackParameterRecord(2, kOwnRecord);
    EXPECT_EQ(rec, before);
}

TEST_F(DeviceImagesTest, ImageBlockHoldsSettingsThenProgram)
{
    images.Settings(4)[0] = 0x11;
    images.Settings(4)[191] = 0x22;
    images.Parameters(4).Elem(param::ProgramName, 0) = 'P';
    images.Parameters(4).Cell(param::OutputLabels, 7, 16) = 'Z';
    const ImageBlock block = images.PackImageBlock(4, kOwnRecord);
    EXPECT_EQ(block[0], 0x11);
    EXPECT_EQ(block[191], 0x22);
    EXPECT_EQ(block[192], 'P');
    // Output label 7's character 16 is image byte 1919, which lands at 192+1919 in the block,
    // after the 192 settings bytes.
    EXPECT_EQ(block[2111], 'Z');
    EXPECT_TRUE(std::all_of(block.begin() + 2112, block.end(), [](uint8_t b) { return b == 0; }));

    images.UnpackImageBlock(block, 9, kOwnRecord);
    EXPECT_EQ(images.Settings(9), images.Settings(4));
    EXPECT_EQ(images.Parameters(9), images.Parameters(4));

    // Bytes from a file that end one short of the program image change nothing.
    images.Settings(9)[0] = 0x33;
    // One byte short of kImageBlockUsed is refused without changing the slot; exactly
    // kImageBlockUsed is enough.
    EXPECT_FALSE(images.UnpackImageBlock(block.data(), kImageBlockUsed - 1, 9, kOwnRecord));
    EXPECT_EQ(images.Settings(9)[0], 0x33);
    EXPECT_TRUE(images.UnpackImageBlock(block.data(), kImageBlockUsed, 9, kOwnRecord));
    EXPECT_EQ(images.Settings(9)[0], 0x11);
}

TEST_F(DeviceImagesTest, BadSlotChangesNothing)
{
    FillPattern(transfer, kTransferBufferSize, 2);
    const TransferBuffer before = transfer;
    // Slots 33, -1 and 40 all throw out_of_range, and the buffer check afterwards shows nothing
    // was copied first.
    EXPECT_THROW(images.UnpackSettingsRecord(33, kOwnRecord), std::out_of_range);
    EXPECT_THROW(images.PackParameterRecord(-1, kOwnRecord), std::out_of_range);
    EXPECT_THROW(images.UnpackImageBlock(ImageBlock{}, 40, kOwnRecord), std::out_of_range);
    EXPECT_EQ(transfer, before);
}

} // namespace
} // namespace olvo
