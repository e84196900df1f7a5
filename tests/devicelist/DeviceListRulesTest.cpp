// The rules of the device list without windows: grid cells, drops, names,
// add-device checks and the settings merge of the whole-device write.

#include "device/DeviceImages.h"
#include "device/DeviceNames.h"
#include "device/DeviceTable.h"
#include "devicelist/AddDeviceRules.h"
#include "devicelist/SearchRules.h"
#include "devicelist/ConnectSequence.h"
#include "devicelist/TileGrid.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Marks a slot present and puts its tile in a cell. The cell is narrowed to the int16_t width of
// TileCell, and callers also pass kNoSlot to leave a present device without a cell.
void Present(DeviceTable& devices, int slot, int cell)
{
    devices[slot].Present = true;
    devices[slot].TileCell = static_cast<int16_t>(cell);
}

TEST(TileGridTest, CellsRunDownAColumnFirst)
{
    const TileGrid grid;
    struct Case { int cell; GridPoint tile; };
    // Six cells per column: the first coordinate grows by 1500 per row and the second by 4100 per
    // column. For example, cell 20 is column 3, row 2, which gives 160 + 2 * 1500 = 3160 and 200 +
    // 3 * 4100 = 12500.
    const Case cases[] = {{0, {160, 200}}, {1, {1660, 200}}, {5, {7660, 200}}, {6, {160, 4300}},
                          {20, {3160, 12500}}, {35, {7660, 20700}}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid.TilePosition(c.cell), c.tile) << "cell " << c.cell;
    }
}

TEST(TileGridTest, FindCellIsAFloorRuleClampedToTheGrid)
{
    struct Case { int top, left, cell; };
    // The cases pin the boundaries. A top of 1600 starts row 1 and 1599 stays in row 0. A left of
    // 20600 starts column 5 (cell 5 * 6 = 30) and 20599 stays in column 4 (cell 24). Tops past the
    // last row stay in row 5, and negative positions give cell 0.
    const Case cases[] = {
        {260, 300, 0},       // a small drag stays in its cell
        {1599, 200, 0},      {1600, 200, 1},   // row boundary
        {7600, 200, 5},      {99999, 200, 5},  // below the grid
        {160, 20600, 30},    {160, 20599, 24}, // column boundary
        {-500, -500, 0},     // above and left of the client area
        {3160, 12500, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindTileCellAt(c.top, c.left), c.cell) << c.top << "," << c.left;
    }
}

TEST(TileGridTest, NewDevicesTakeTheLowestFreeCell)
{
    DeviceTable devices;
    // Cells 0, 1 and 3 are taken, so slot 4 gets the gap at 2.
    Present(devices, 1, 0);
    Present(devices, 2, 1);
    Present(devices, 3, 3);
    devices[4].Present = true;
    EXPECT_EQ(AssignTileCell(devices, 4), 2);
    // A cell word of a device that is not present does not count.
    devices[5].TileCell = 4;
    devices[6].Present = true;
    // The answer is 4 and not 2, so the first call also wrote cell 2 into slot 4. Cell 4 is still
    // free because slot 5 is absent.
    EXPECT_EQ(AssignTileCell(devices, 6), 4);
}

TEST(TileGridTest, PlacingWithoutACellFallsBackToAFreeCell)
{
    DeviceTable devices;
    Present(devices, 1, kNoSlot);
    // The fallback is written back into the device's TileCell as well as returned.
    EXPECT_EQ(CellForPlacing(devices, 1), kFallbackCell);
    EXPECT_EQ(devices[1].TileCell, kFallbackCell);
    // The fallback cell is taken: the device gets the lowest free one instead.
    Present(devices, 2, kNoSlot);
    Present(devices, 3, 0);
    EXPECT_EQ(CellForPlacing(devices, 2), 1);
    EXPECT_EQ(devices[2].TileCell, 1);
}

TEST(TileGridTest, DropSwapsWithTheDeviceInTheTargetCell)
{
    DeviceTable devices;
    Present(devices, 1, 0);
    Present(devices, 2, 7);
    Present(devices, 3, 9);
    // The result is the slot of the displaced device. That device takes the dropped tile's old
    // cell, so slot 2 moves from 7 to 0.
    EXPECT_EQ(DropTileInCell(devices, 1, 7), 2);
    EXPECT_EQ(devices[1].TileCell, 7);
    EXPECT_EQ(devices[2].TileCell, 0);
    // An empty cell just takes the tile; a drop in its own cell changes nothing.
    EXPECT_EQ(DropTileInCell(devices, 3, 12), 0);
    EXPECT_EQ(devices[3].TileCell, 12);
    EXPECT_EQ(DropTileInCell(devices, 3, 12), 0);
    EXPECT_EQ(devices[3].TileCell, 12);
}

TEST(DeviceNamesTest, PaddedName16PadsTheCallersTextAndGivesItsFirst16Bytes)
{
    const struct {
        const char* name;
        const char* padded;  // the caller's string afterwards
        const char* bytes;   // the 16 name bytes
    } cases[] = {
        {"SUB", "SUB             ", "SUB             "},
        {"", "                ", "                "},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
    };
    // The caller's string is padded in place to 16 characters with spaces but is never shortened.
    // The returned bytes are always its first 16, so a 19-letter name keeps its text while the
    // bytes end at 'P'.
    for (const auto& c : cases) {
        std::string name = c.name;
        const auto bytes = PaddedName16(name);
        EXPECT_EQ(name, c.padded) << c.name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.name;
    }
}

TEST(DeviceNamesTest, LinkFlagsBeyondTheModelAreZero)
{
    DeviceImages images;
    DeviceTable devices;
    devices[1].Present = true;
    devices[1].ModelCode = 0;  // 2 inputs, 4 outputs
    images.Parameters(1)[param::InputLinkMask.record] = 0b1111;
    images.Parameters(1)[param::OutputLinkMask.record] = 0b10100001;
    RefreshChannelLinkFlags(images, devices, 1);
    const auto& f = images.Work(1).ChannelLinkFlags;
    // Inputs take flags 0 to 3 and outputs take flags 4 to 11. The input mask 0b1111 sets only
    // flags 0 and 1, since model 0 has two inputs. Of the output bits 0, 5 and 7, only bit 0 lies
    // within its four outputs, so it becomes flag 4.
    const std::array<int16_t, 12> expected{1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(f, expected);
}

// One add-device check: refusal is the expected refusal key, where empty means accepted, and
// address is the expected address text, compared only when the request is accepted.
struct AddCase {
    const char* what;
    AddDeviceRequest request;
    const char* refusal;
    std::string address;
};

class AddDeviceCheckTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddDeviceCheckTest, RefusesDuplicatesPerLinkAndBadAddresses)
{
    // Three existing devices, one per link type, give every rule something to collide with: a USB
    // model 0, RS-485 id 7, and a LAN device at 192.168.0.10.
    DeviceTable devices;
    devices[1].Present = true;  // a USB 2Q4
    devices[1].Link = LinkType::Usb;
    devices[1].ModelCode = 0;
    devices[1].IpAddress = "USB";
    devices[2].Present = true;  // RS-485 id 7
    devices[2].Link = LinkType::Rs485;
    devices[2].Rs485Id = 7;
    devices[2].IpAddress = "RS-485 ID=07";
    devices[3].Present = true;
    devices[3].IpAddress = "192.168.0.10";
    const AddCase& c = GetParam();
    const AddDeviceCheck check = CheckAddDevice(devices, c.request);
    EXPECT_EQ(check.refusalKey, QString::fromLatin1(c.refusal)) << c.what;
    if (check.Accepted()) {
        EXPECT_EQ(check.addressText, c.address) << c.what;
    }
}

// A LAN request for model 4 whose four octet boxes hold the text exactly as typed.
AddDeviceRequest Lan(const char* a, const char* b, const char* c, const char* d)
{
    AddDeviceRequest r;
    r.model = 4;
    r.link = LinkType::Lan;
    r.ipBoxes = {QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c), QString::fromLatin1(d)};
    return r;
}

// USB duplicates count per model: a second model 0 is refused, but model 4 over USB is accepted.
// Id 0 is refused as invalid, matching FirstFreeRs485Id returning 0 when no id is free. Accepted
// ids and octets come back normalised, as in "ID=05" and "010" becoming "10". The IpAddress texts
// "USB" and "RS-485 ID=07" are not taken as addresses.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddDeviceCheckTest,
    ::testing::Values(
        AddCase{"second USB of the same model", {0, LinkType::Usb, 0, {}}, "StrDevicewithUSBisalreadyqdded", ""},
        AddCase{"USB of the other model", {4, LinkType::Usb, 0, {}}, "", "USB"},
        AddCase{"no free id", {4, LinkType::Rs485, 0, {}}, "StrInvalidID", ""},
        AddCase{"id in use", {4, LinkType::Rs485, 7, {}}, "StrDevicewithsameIDisalreadyadded", ""},
        AddCase{"free id", {4, LinkType::Rs485, 5, {}}, "", "RS-485 ID=05"},
        AddCase{"leading zero", Lan("192", "168", "1", "010"), "", "192.168.1.10"},
        AddCase{"address in use", Lan("192", "168", "0", "10"), "StrDevicewithIPaddressalreadyadded", ""},
        AddCase{"letters", Lan("192", "a", "0", "1"), "StrInvalidIPaddress", ""},
        AddCase{"empty box", Lan("192", "168", "", "1"), "StrInvalidIPaddress", ""},
        AddCase{"octet above 255", Lan("192", "168", "0", "300"), "StrInvalidIPaddress", ""},
        AddCase{"sign", Lan("-1", "168", "0", "1"), "StrInvalidIPaddress", ""},
        AddCase{"link text is no address", Lan("192", "168", "0", "1"), "", "192.168.0.1"}));

TEST(AddDeviceRulesTest, FirstFreeIdAndItsCaption)
{
    DeviceTable devices;
    // With no devices, ids start at 1.
    EXPECT_EQ(FirstFreeRs485Id(devices), 1);
    for (int slot = 1; slot <= 32; ++slot) {
        devices[slot].Present = true;
        devices[slot].Link = LinkType::Rs485;
        devices[slot].Rs485Id = static_cast<int16_t>(slot);
    }
    // With ids 1 to 32 all held by present RS-485 devices, 0 means none is free, and its caption
    // reads NONE instead of a number.
    EXPECT_EQ(FirstFreeRs485Id(devices), 0);
    EXPECT_EQ(Rs485IdCaption(0), QStringLiteral("NONE"));
    EXPECT_EQ(Rs485IdCaption(5), QStringLiteral("ID = 05"));
}

TEST(AddDeviceRulesTest, AnOutOfRangeOctetSaysWhy)
{
    DeviceTable devices;
    const AddDeviceCheck check = CheckAddDevice(devices, Lan("192", "168", "0", "256"));
    // An octet refused for its range also carries the allowed range in refusalSuffix, so the
    // message can say why.
    EXPECT_EQ(check.refusalSuffix, QStringLiteral(", Min=0 Max=255"));
}

TEST(WholeDeviceWriteTest, TheDeviceKeepsAllButTheImagesOwnSettings)
{
    DeviceSettings image;
    DeviceSettings device;
    for (int b = 0; b < kSettingsSize; ++b) {
        image[b] = 0xAA;
        device[b] = 0x11;
    }
    // The device buffer is the output. Only bytes 3 to 18, 47, 48, 55, 57 to 59 and 64 to 91 take
    // the image's value. For example, byte 2 stays 0x11 while byte 3 becomes 0xAA.
    MergeImageSettings(image, device);
    for (int b = 0; b < kSettingsSize; ++b) {
        const bool fromImage = (b >= 3 && b <= 18) || b == 47 || b == 48 || b == 55 || (b >= 57 && b <= 59) ||
                               (b >= 64 && b <= 91);
        EXPECT_EQ(device[b], fromImage ? 0xAA : 0x11) << "byte " << b;
    }
}

TEST(WholeDeviceWriteTest, RecallModeBitsChooseWhatTheDeviceKeeps)
{
    struct Case { uint8_t bits; uint8_t inputMutes, outputMutes, links; };
    const Case cases[] = {
        {0x00, 0x01, 0x02, 0x03},  // nothing kept: the image wins
        {0x01, 0xD1, 0x02, 0x03},  // keep the device's input mutes
        {0x04, 0x01, 0xD2, 0x03},  // keep its output mutes
        {0x0C, 0x01, 0xFF, 0x03},  // mute every output wins over keeping
        {0x10, 0x01, 0x02, 0xD3},  // keep its link masks
    };
    for (const Case& c : cases) {
        ParameterRecord device;
        ParameterRecord image;
        device[param::InputMuteMask.record] = 0xD1;
        device[param::OutputMuteMask.record] = 0xD2;
        image[param::InputMuteMask.record] = 0x01;
        image[param::OutputMuteMask.record] = 0x02;
        for (int b = 1786; b <= 1789; ++b) {
            device[b] = 0xD3;
            image[b] = 0x03;
        }
        // The image is the record that gets changed: each set bit copies the device's value over
        // it. Bit 0x01 covers the input mute mask, 0x04 the output mute mask, and 0x10 the link
        // bytes 1786 to 1789, of which 1789 is checked. With 0x0C, the output mutes become 0xFF
        // instead of 0xD2.
        ApplyRecallMode(c.bits, device, image);
        EXPECT_EQ(image[param::InputMuteMask.record], c.inputMutes) << int(c.bits);
        EXPECT_EQ(image[param::OutputMuteMask.record], c.outputMutes) << int(c.bits);
        EXPECT_EQ(image[1789], c.links) << int(c.bits);
    }
}

} // namespace
} // namespace olvo

namespace olvo {
namespace {

TEST(SearchRulesTest, AddressBoxesStayInRangeAndTheEndFollowsTheStart)
{
    struct Case { int index; const char* typed; const char* box; const char* follower; int followerIndex; };
    // Boxes 0 to 3 are the start address and boxes 4 to 7 the end. The first octet is held to
    // 1..223 and the last to 1..254. For the first three octets, the end box copies the corrected
    // start box. For the fourth, the end changes only when the start exceeds it as a number.
    const Case cases[] = {
        {1, "300", "255", "255", 5},  // the end's box follows
        {0, "0", "1", "1", 4},
        {0, "224", "223", "223", 4},
        {3, "0", "1", "10", 7},       // start 1 is not above end 10
        {3, "12", "12", "12", 7},     // start above end: the end follows
        {3, "9", "9", "10", 7},       // numbers, not texts: 9 < 10
        {7, "255", "254", "254", 7},
        {1, "a", "a", "168", 5},      // not a number: left as typed
    };
    for (const Case& c : cases) {
        std::array<QString, 8> boxes = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"),
                                        QStringLiteral("1"),   QStringLiteral("192"), QStringLiteral("168"),
                                        QStringLiteral("0"),   QStringLiteral("10")};
        boxes[static_cast<size_t>(c.index)] = QString::fromLatin1(c.typed);
        CorrectAddressBox(boxes, c.index);
        EXPECT_EQ(boxes[static_cast<size_t>(c.index)], QString::fromLatin1(c.box)) << c.index << " " << c.typed;
        EXPECT_EQ(boxes[static_cast<size_t>(c.followerIndex)], QString::fromLatin1(c.follower)) << c.typed;
    }
}

TEST(SearchRulesTest, HostListSkipsKnownAddresses)
{
    DeviceTable devices;
    devices[4].Present = true;
    devices[4].IpAddress = "10.0.0.6";
    devices[5].IpAddress = "10.0.0.7";  // not present: scanned
    const std::array<QString, 8> boxes = {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"),
                                          QStringLiteral("5"),  QStringLiteral("10"), QStringLiteral("0"),
                                          QStringLiteral("0"),  QStringLiteral("8")};
    EXPECT_EQ(BuildHostList(boxes, devices),
              (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8")}));
    std::array<QString, 8> one = boxes;
    one[7] = QStringLiteral("5");
    // A start equal to the end gives one host. A box that is not a number gives an empty result,
    // which tests false.
    EXPECT_EQ(BuildHostList(one, devices)->size(), 1);
    one[7] = QStringLiteral("x");
    EXPECT_FALSE(BuildHostList(one, devices));
}

TEST(SearchRulesTest, IdentifyReplyAndAFullTable)
{
    // The reply is valid only with 0x90 at byte 4. The unique id is bytes 6 to 11 as hex, the
    // model is byte 12, and the name is the 16 bytes from byte 13, trimmed at both ends.
    std::array<uint8_t, 30> reply{};
    reply[4] = 0x90;
    reply[6] = 0x0A;
    reply[11] = 0xFF;
    reply[12] = 34;
    const std::string name = " SUB 2          ";
    std::copy(name.begin(), name.end(), reply.begin() + 13);
    const auto entry = DecodeIdentifyReply(reply);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->UniqueId, "0A00000000FF");
    EXPECT_EQ(entry->ModelCode, 34);
    EXPECT_EQ(entry->Name, "SUB 2");
    reply[4] = 0;
    EXPECT_FALSE(DecodeIdentifyReply(reply));

    FoundDevices found;
    for (int i = 0; i < kDeviceSlots; ++i) {
        // The table holds kDeviceSlots entries, and Add reports true until it is full.
        EXPECT_TRUE(found.Add(*entry));
    }
    EXPECT_FALSE(found.Add(*entry));  // a 34th answer is dropped, nothing overwritten
    EXPECT_EQ(found.Count(), kDeviceSlots);
}

TEST(DeviceNamesTest, ANeverWrittenNameIsEmpty)
{
    DeviceImages images;
    // A fresh DeviceImages gives an empty name for a device that was never written.
    EXPECT_EQ(GetDeviceName(images, 1), "");
}

} // namespace
} // namespace olvo
