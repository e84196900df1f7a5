/*
 * Checks the fixed byte layout of the settings and parameter records and the helpers that turn a
 * field into device addresses and bytes. A FakeRequester stands in for the device: it records each
 * request with the payload bytes the length in its params selects. This lets WriteParameterField,
 * WriteSettingsField and WriteDeviceField be checked on their params and payload alone. Text
 * fields go through TextToFieldBytes, which pads or cuts them to the field width.
 */
#include "device/DeviceImages.h"
#include "device/DeviceRequester.h"
#include "device/FieldLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(FieldLayout, SettingsOffsets)
{
    // Offsets are checked against fixed numbers. A change to the layout struct that moves any
    // field fails here.
    const SettingsFieldOffsets& o = kSettingsFieldOffsets;
    const std::pair<int, int> cases[] = {
        {o.OffFirmwareVersion, 1}, {o.OffDeviceName, 3},      {o.OffIdentityBytes, 19},
        {o.OffLanMode, 25},        {o.OffIpAddress, 26},      {o.OffChangeCounter, 39},
        {o.OffBusId, 38},          {o.OffAdminPassword, 40},  {o.OffAdminSessionByte, 46},
        {o.OffUserLockMask, 47},   {o.OffUserPassword, 49},   {o.OffGuiLock, 55},
        {o.OffReservedByte, 56},   {o.OffPanelLock, 57},      {o.OffRecallMode, 58},
        {o.OffSpareByte, 59},      {o.OffGeneratorOn, 64},    {o.OffInputGroupGain, 67},
        {o.OffInputBytesA, 75},    {o.OffInputBytesD, 87},    {o.OffGroupBits, 91},
        {o.OffFourByteField, 95},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(cases[k].first, cases[k].second) << "entry " << k;
    }
}

TEST(FieldLayout, ParameterOffsets)
{
    const ParameterFieldOffsets& o = kParameterFieldOffsets;
    const std::pair<int, int> cases[] = {
        {o.OffInputNames, 17},        {o.OffOutputNames, 858},      {o.OffOutputEqOn, 956},
        {o.OffInputFirTaps, 701},     {o.OffInputFirNames, 709},    {o.OffOutputFirOn, 1358},
        {o.OffOutputFirTaps, 1359},   {o.OffOutputFirNames, 1375},  {o.OffOutputHpSlope, 1277},
        {o.OffOutputHpFreq, 1285},    {o.OffOutputLpFreq, 1309},    {o.OffFirXoverKind, 1520},
        {o.OffFirXoverFreqA, 1528},   {o.OffFirXoverFreqB, 1544},   {o.OffFirXoverParam1, 1560},
        {o.OffFirXoverParam2, 1568},  {o.OffOutputHpShape, 1325},   {o.OffOutputLatency19, 1341},
        {o.OffInputFirLatency, 773},  {o.OffOutputFirLatency, 1503}, {o.OffInputFirState, 781},
        {o.OffOutputFirState, 1519},  {o.OffOutputLowLatency, 1357}, {o.OffProgramPassword, 1737},
        {o.OffProgramLockMask, 1743}, {o.OffFirOrigin, 1745},       {o.OffLatencyBytesA, 1746},
        {o.OffLatencyBytesC, 1754},   {o.OffLatencyLinkOn, 1770},   {o.OffLatencyLinkMask, 1771},
        {o.OffInputLinkMask, 1780},   {o.OffOutputLinkMask, 1781},  {o.OffInputGainLinkMask, 1782},
        {o.OffOutputGainLinkMask, 1783}, {o.OffOutputLabels, 1784},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(cases[k].first, cases[k].second) << "entry " << k;
    }
}

TEST(FieldLayout, Addresses)
{
    const ParameterFieldOffsets& o = kParameterFieldOffsets;
    // A field's address is the program base, plus the field offset, plus width times row, plus the
    // column. For the current program that is 192 + 1375 + 16*7 + 0 = 1679.
    EXPECT_EQ(ProgramFieldAddress(kCurrentProgram, o.OffOutputFirNames, 16, 7, 0), 1679u);
    EXPECT_EQ(ProgramBaseAddress(0), 32960u);
    // Program n starts at 32768 * (n + 1) + 192; program 0 starts at 32960. The current program's
    // base is 192, as the address above shows.
    EXPECT_EQ(ProgramBaseAddress(50), 32768u * 51 + 192);
    EXPECT_EQ(ProgramFieldAddress(50, o.OffProgramPassword, 6, 0, 0), 32768u * 51 + 192 + 1737);
    // The label row: 192 + 1784 + 17*7 + 16 = 192 + 1919.
    EXPECT_EQ(ProgramFieldAddress(kCurrentProgram, o.OffOutputLabels, 17, 7, 16), 192u + 1919);
}

TEST(FieldLayout, TextToFieldBytes)
{
    EXPECT_EQ(TextToFieldBytes("CH-A", 6), (Bytes{67, 72, 45, 65, 32, 32}));
    EXPECT_EQ(TextToFieldBytes("", 4), (Bytes{32, 32, 32, 32}));
    EXPECT_EQ(TextToFieldBytes("ABCDEF", 6), (Bytes{'A', 'B', 'C', 'D', 'E', 'F'}));
    EXPECT_EQ(TextToFieldBytes("TOO LONG", 3), (Bytes{'T', 'O', 'O'}));
    // Characters that fit in one byte keep their code, like é as 0xE9. The euro sign has none and
    // becomes '?'. The field is then padded with blanks to six bytes.
    EXPECT_EQ(TextToFieldBytes(QStringLiteral("Caf\u00e9\u20ac"), 6), (Bytes{'C', 'a', 'f', 0xE9, '?', ' '}));
}

TEST(FieldLayout, TrimBlanksKeepsInnerBlanks)
{
    // Only the leading and trailing blanks go; an all-blank or empty string becomes empty.
    EXPECT_EQ(TrimBlanks("  MAIN L  "), "MAIN L");
    EXPECT_EQ(TrimBlanks("      "), "");
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(TrimBlanks("FLAT"), "FLAT");
}

// Records every request; answers with the result it is given.
class FakeRequester : public DeviceRequester {
public:
    struct Request {
        int slot;
        uint8_t command;
        DeviceParams params;
        Bytes payload;
    };
    std::vector<Request> requests;
    int result = 0;

    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override
    {
        // The length is taken from params 3 and 4, high byte first. The same bytes are copied from
        // the payload, so each request records exactly the bytes that would have gone out.
        const int length = params[3] * 256 + params[4];
        requests.push_back({slot, command, params, Bytes(payload_.begin(), payload_.begin() + length)});
        return result;
    }
    PayloadBuffer& Payload() override { return payload_; }
    const ReplyBuffer& Reply() const override { return reply_; }

private:
    PayloadBuffer payload_{};
    ReplyBuffer reply_{};
};

class OneFieldWriteTest : public ::testing::Test {
protected:
    DeviceImages images;
    FakeRequester device;
};

TEST_F(OneFieldWriteTest, ProgramRowIsGatheredFromTheRecordAndSentAtItsAddress)
{
    ParameterRecord& r = images.Parameters(3);
    const Bytes name = TextToFieldBytes("MAIN L", 16);
    for (int j = 0; j < 16; ++j) {
        r.Cell(param::InputFirNames, 2, j) = name[static_cast<size_t>(j)];
    }
    // Row 2, column 0, width 16 of the input FIR names: the row is read from slot 3's record and
    // written with command 21.
    ASSERT_EQ(WriteParameterField(device, images, 3, param::InputFirNames, 2, 0, 16), 0);
    ASSERT_EQ(device.requests.size(), 1u);
    const auto& q = device.requests[0];
    EXPECT_EQ(q.slot, 3);
    EXPECT_EQ(q.command, 21);
    // 192 + 709 + 16 * 2 = 933 = 0x0003A5, length 16.
    EXPECT_EQ(q.params, (DeviceParams{0x00, 0x03, 0xA5, 0x00, 0x10, 0, 0, 0}));
    EXPECT_EQ(q.payload, name);
}

TEST_F(OneFieldWriteTest, SingleElementsAndSettingsFields)
{
    // The values are set in slot 1's images first, because the writes below read the field from
    // the images rather than taking a value.
    images.Parameters(1).Elem(param::OutputFirTapsLow, 5) = 0x44;
    images.Settings(1).At(SettingsFieldId::GroupBits) = 0x05;
    images.Settings(1).At(SettingsFieldId::DeviceName, 0) = 'S';

    struct Case {
        int written;
        DeviceParams params;
        Bytes payload;
    } cases[] = {
        // Output 5's low tap byte: 192 + 1359 + 8 + 5 = 1564 = 0x061C.
        {WriteParameterField(device, images, 1, param::OutputFirTapsLow, 0, 5, 1),
         {0x00, 0x06, 0x1C, 0, 1, 0, 0, 0}, {0x44}},
        {WriteSettingsField(device, images, 1, kSettingsFieldOffsets.OffGroupBits, 1),
         {0, 0, 91, 0, 1, 0, 0, 0}, {0x05}},
        {WriteSettingsField(device, images, 1, kSettingsFieldOffsets.OffDeviceName, 16),
         {0, 0, 3, 0, 16, 0, 0, 0}, {'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    ASSERT_EQ(device.requests.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(cases[k].written, 0);
        EXPECT_EQ(device.requests[k].params, cases[k].params) << k;
        EXPECT_EQ(device.requests[k].payload, cases[k].payload) << k;
    }
}

TEST_F(OneFieldWriteTest, FailureAndRefusals)
{
    device.result = -1;
    // The requester's -1 is passed back, and the request was still sent once.
    EXPECT_EQ(WriteSettingsField(device, images, 2, 40, 6), -1);
    EXPECT_EQ(device.requests.size(), 1u);

    Bytes big(kPayloadBufferSize + 1, 0);
    // A field larger than the payload buffer returns -1 before any request, so the count stays at
    // 1.
    EXPECT_EQ(WriteDeviceField(device, 2, 0, big.data(), static_cast<int>(big.size())), -1);
    EXPECT_EQ(device.requests.size(), 1u) << "nothing sent for a field the request cannot carry";

    EXPECT_THROW(WriteParameterField(device, images, 2, param::InputNames, 4, 0, 6), std::out_of_range)
        << "the spare name row has no place in the device";
    // Column 3 with width 4 would run past the 6-byte name row, so it throws; so does a settings
    // offset of 190 with width 4. No request is sent for any of the three.
    EXPECT_THROW(WriteParameterField(device, images, 2, param::InputNames, 0, 3, 4), std::out_of_range);
    EXPECT_THROW(WriteSettingsField(device, images, 2, 190, 4), std::out_of_range);
    EXPECT_EQ(device.requests.size(), 1u);
}

} // namespace
} // namespace olvo
