// Announcements (checks and the handling against the device table) and the
// level meter formulas, without windows or network.

#include "shell/DeviceAnnounce.h"
#include "shell/LevelMeters.h"
#include "shell/ProcessorContext.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace olvo {
namespace {

// Encodes as the id text "001A2B3C4D0E", which the id test checks.
const std::array<uint8_t, 6> kId{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x0E};

// The 26 bytes a device answers the discovery with: 0x90, a zero, the model,
// six id bytes, the name blank-padded to 16, the sum of the 25 bytes before.
QByteArray EncodeAnnouncement(int modelCode, const std::array<uint8_t, 6>& uniqueId, const std::string& name)
{
    // Byte 1 is left at zero by every path below.
    QByteArray data(26, '\0');
    data[0] = static_cast<char>(0x90);
    data[2] = static_cast<char>(modelCode);
    for (int i = 0; i < 6; ++i) {
        data[3 + i] = static_cast<char>(uniqueId[static_cast<size_t>(i)]);
    }
    unsigned sum = 0;
    // The name is written and summed in the same pass over bytes 0 to 24. Names longer than 16
    // characters are cut; shorter ones are padded with spaces. For "FOH", bytes 9–11 hold the
    // letters and bytes 12–24 are blanks.
    for (int i = 0; i < 25; ++i) {
        if (i >= 9) {
            data[i] = i - 9 < static_cast<int>(name.size()) ? name[static_cast<size_t>(i - 9)] : ' ';
        }
        sum += static_cast<uint8_t>(data[i]);
    }
    // Only the low byte of the sum is kept, so a sum of 812 is stored as 44.
    data[25] = static_cast<char>(sum & 0xFF);
    return data;
}

TEST(AnnouncementTest, ChecksLengthHeaderModelAndChecksum)
{
    // A valid announcement. Each case below changes one thing about it.
    const QByteArray good = EncodeAnnouncement(4, kId, "FOH");
    ASSERT_TRUE(DecodeAnnouncement(good));
    struct Case { const char* what; QByteArray data; bool accepted; };
    QByteArray shortOne = good.left(25);
    QByteArray longOne = good + '\0';
    QByteArray header = good;
    // The checksum is recomputed after the header changes, so only the header check can reject
    // this case.
    header[0] = 0x10;
    header[25] = static_cast<char>(AnnounceChecksum(header));
    QByteArray checksum = good;
    // Everything is correct except the checksum, which is one too high.
    checksum[25] = static_cast<char>(checksum[25] + 1);
    const auto model = [](int code) { return EncodeAnnouncement(code, kId, "X"); };
    // The model cases mark edges: 5, 31 and 37 are rejected; 32, 36 and the loader code 255 are
    // accepted. Codes 2 and 4 pass in the other tests.
    const Case cases[] = {{"short", shortOne, false},       {"long", longOne, false},
                          {"header", header, false},        {"checksum", checksum, false},
                          {"model 5", model(5), false},     {"model 31", model(31), false},
                          {"model 32", model(32), true},    {"model 36", model(36), true},
                          {"model 37", model(37), false},   {"loader", model(255), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeAnnouncement(c.data).has_value(), c.accepted) << c.what;
    }
}

TEST(AnnouncementTest, OnlyTheLowEightBitsOfTheSumCount)
{
    // A hand-built frame, to show that the checksum wraps at 8 bits.
    QByteArray data(26, '\0');
    data[0] = static_cast<char>(0x90);  // 144
    data[2] = 4;
    data[3] = static_cast<char>(152);   // 144 + 4 + 152 = 300
    for (int i = 9; i < 25; ++i) {
        data[i] = ' ';
    }
    // 300 + 16 blanks × 32 = 812. 812 & 0xFF = 44, and that is the byte that must match.
    const int sum = 300 + 16 * 32;
    data[25] = static_cast<char>(sum & 0xFF);
    EXPECT_TRUE(DecodeAnnouncement(data));
    // A checksum of 45 instead of 44 is refused.
    data[25] = static_cast<char>((sum & 0xFF) + 1);
    EXPECT_FALSE(DecodeAnnouncement(data));
}

TEST(AnnouncementTest, IdTextAndName)
{
    const auto a = DecodeAnnouncement(EncodeAnnouncement(2, kId, "ABC"));
    ASSERT_TRUE(a);
    // Each id byte becomes two upper-case hex digits, in byte order.
    EXPECT_EQ(a->uniqueId, "001A2B3C4D0E");
    // The blank padding is stripped from the name, so an all-blank name decodes as an empty
    // string.
    EXPECT_EQ(a->name, "ABC");
    EXPECT_EQ(DecodeAnnouncement(EncodeAnnouncement(2, kId, ""))->name, "");
}

// The hooks record which slots got a tile and a connect dialog. The other hooks keep only the
// effects these tests look at.
class AnnounceHandlerTest : public ::testing::Test {
protected:
    test::FakeServices services;
    ProcessorContext context;
    std::vector<int> connected;
    std::vector<int> tiles;
    // The device list is not made here: its tile refreshes do nothing, its
    // removal clears the record, and no loader-mode device is announced.
    AnnounceHandler handler{context, {.openDeviceTile = [this](int s) { tiles.push_back(s); },
                                      .assignTileCell = [this](int s) { test::Access(context.session).Devices()[s].TileCell = 0; },
                                      .refreshDeviceTile = [](int) {},
                                      .showTileLabels = [](int) {},
                                      .removeDevice = [this](int s) { context.session.ClearDevice(s); },
                                      .showConnectDialog = [this](int s) { connected.push_back(s); }}};
    const QString ip = QStringLiteral("127.0.0.1");
    const QByteArray announce = EncodeAnnouncement(4, kId, "STAGE L");
};

TEST_F(AnnounceHandlerTest, ANewDeviceIsOfferedRegisteredAndConnectedOnYes)
{
    // The message fake answers Yes to the one YesNo question. The announcement is handled with 1
    // as its last argument; the unreachable test passes 0.
    services.messages.answer = kMessageYes;
    handler.DeviceAnnounce(ip, announce, 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].buttons, MessageButtons::YesNo);
    const DeviceRecord& d = test::Access(context.session).Devices()[1];
    EXPECT_TRUE(d.Present);
    EXPECT_EQ(d.Link, LinkType::Lan);
    EXPECT_EQ(d.IpAddress, "127.0.0.1");
    EXPECT_EQ(d.UniqueId, "001A2B3C4D0E");
    // The new device takes slot 1, gets a tile, and is then offered for connection.
    EXPECT_EQ(tiles, std::vector<int>{1});
    EXPECT_EQ(connected, std::vector<int>{1});
    EXPECT_FALSE(test::Access(context.session).Links().DialogBusyFlag);  // lowered again after the dialog
}

TEST_F(AnnounceHandlerTest, DecliningAddsTheDeviceButNeverAsksAgain)
{
    services.messages.answer = kMessageNo;
    // Declining still registers the device; it only skips the connect dialog.
    handler.DeviceAnnounce(ip, announce, 1);
    EXPECT_TRUE(test::Access(context.session).Devices()[1].Present);
    EXPECT_TRUE(connected.empty());
    // The same device from a new address updates the stored address without a second question.
    handler.DeviceAnnounce(QStringLiteral("127.0.0.2"), announce, 1);
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(test::Access(context.session).Devices()[1].IpAddress, "127.0.0.2");  // the new address is taken silently
}

TEST_F(AnnounceHandlerTest, ConnectedAddressBusyFlagsAndWizardDropTheAnnouncement)
{
    // Slot 3 is active at the announcing address, under another id. That alone is enough to drop
    // the announcement.
    test::Access(context.session).Devices()[3].Present = test::Access(context.session).Devices()[3].Active = true;
    test::Access(context.session).Devices()[3].IpAddress = "127.0.0.1";
    test::Access(context.session).Devices()[3].UniqueId = "FFFFFFFFFFFF";
    handler.DeviceAnnounce(ip, announce, 1);
    test::Access(context.session).Devices()[3].Active = false;
    // The device is no longer active, but the dialog busy flag now drops the announcement.
    test::Access(context.session).Links().DialogBusyFlag = true;
    handler.DeviceAnnounce(ip, announce, 1);
    test::Access(context.session).Links().DialogBusyFlag = false;
    // With the busy flag cleared, a linked wizard drops it as well.
    context.shell.wizardLinked = true;
    handler.DeviceAnnounce(ip, announce, 1);
    // None of the three cases showed any message.
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(AnnounceHandlerTest, AnUnreachableDeviceIsWarnedAboutThenOffered)
{
    services.messages.answer = kMessageNo;
    // Passing 0 as the last argument brings up an information message first, then the usual YesNo
    // offer.
    handler.DeviceAnnounce(ip, announce, 0);
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(services.messages.shown[1].buttons, MessageButtons::YesNo);
}

TEST_F(AnnounceHandlerTest, AHandEnteredDeviceAtTheAddressBecomesTheTarget)
{
    services.messages.answer = kMessageNo;
    // A device entered by hand at the same address with the same model, but with no id, is matched
    // by address.
    DeviceRecord& d = test::Access(context.session).Devices()[2];
    d.Present = true;
    d.IpAddress = "127.0.0.1";
    d.ModelCode = 4;
    d.TileCell = 5;
    handler.DeviceAnnounce(ip, announce, 1);
    // The hand-entered record adopts the announced id in place.
    EXPECT_EQ(d.UniqueId, "001A2B3C4D0E");
    EXPECT_FALSE(test::Access(context.session).Devices()[1].Present);  // no second slot taken
    EXPECT_TRUE(tiles.empty());                // its tile stays as it is
}

TEST_F(AnnounceHandlerTest, DecliningAReplacementPutsTheDeviceOnBothLists)
{
    services.messages.answer = kMessageNo;
    DeviceRecord& d = test::Access(context.session).Devices()[2];
    d.Present = true;
    d.IpAddress = "127.0.0.1";
    // A record of another model at the address makes this a replacement offer rather than an
    // adoption.
    d.ModelCode = 0;  // another model holds the address
    d.UniqueId = "AAAAAAAAAAAA";
    handler.DeviceAnnounce(ip, announce, 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(d.Present);
    // After the decline, the same device announcing again, even with 0 as the last argument,
    // brings no warning and no second offer.
    handler.DeviceAnnounce(ip, announce, 0);
    EXPECT_EQ(services.messages.shown.size(), 1);  // neither warned nor offered again
}

TEST(LevelMeterTest, StatusBytesDecode)
{
    // The low seven bits are 0.5 dB steps up from -60 dB. 120 × 0.5 − 60 = 0 dB, and 127 gives 3.5
    // dB. The top bit is ignored for the level and read by StatusFlag instead.
    EXPECT_DOUBLE_EQ(StatusLevelDb(0), -60.0);
    EXPECT_DOUBLE_EQ(StatusLevelDb(120), 0.0);
    EXPECT_DOUBLE_EQ(StatusLevelDb(127 | 0x80), 3.5);
    EXPECT_TRUE(StatusFlag(0x80));
    // The meter value sits 0.2 dB above the status level: 0 gives -59.8 dB.
    EXPECT_DOUBLE_EQ(MeterValueDb(0), -59.8);
}

TEST(LevelMeterTest, ReductionBars)
{
    struct Case { uint8_t code; bool visible; int height; double value; };
    // Code 120 (0 dB) hides the bar, whatever the top bit holds. Below that, the height follows
    // the reduction: 15 dB gives 965 twips and 30 dB gives 1930. Code 0 gives the same as 60, so
    // the bar stops at -30 dB.
    const Case cases[] = {{120, false, 0, 0.0},   {120 | 0x80, false, 0, 0.0}, {119, true, 32, -0.5},
                          {60, true, 1930, -30.0}, {0, true, 1930, -30.0},      {90, true, 965, -15.0}};
    for (const Case& c : cases) {
        const ReductionBar bar = ReductionBarFor(c.code);
        EXPECT_EQ(bar.visible, c.visible) << int(c.code);
        EXPECT_EQ(bar.heightTwips, c.height) << int(c.code);
        EXPECT_DOUBLE_EQ(bar.valueDb, c.value) << int(c.code);
    }
}

TEST(LevelMeterTest, GroupBarScale)
{
    struct Case { double db; std::optional<double> width; };
    // At or below -50 dB there is no bar. The scale steepens towards the top: from -50 to -35 dB
    // it adds 7 twips per dB (105 at -35), and the last half dB adds 22.5. Anything at or above 0
    // dB is held at 465 twips.
    const Case cases[] = {{-60, std::nullopt}, {-50, std::nullopt}, {-49.5, 3.5}, {-35, 105}, {-20, 240},
                          {-5, 375},           {-2, 420},           {-0.5, 442.5}, {0, 465}, {3.5, 465}};
    for (const Case& c : cases) {
        EXPECT_EQ(GroupBarWidthTwips(c.db), c.width) << c.db;
    }
}

TEST(LevelMeterTest, LedsFollowTheirRows)
{
    // An offline column reads as the meter floor with both LEDs off.
    StatusColumn s = OfflineStatus();
    EXPECT_EQ(AllChannelMeter(s, 0), (ChannelMeter{-59.8, LedPicture::Off, LedPicture::Off}));
    s[16 + 1] = 0x80;  // input 1, last meter point clips
    // Row 36 + 1 with its top bit set lights the dynamics LED of input 1, even at a 0 dB level.
    s[36 + 1] = 120 | 0x80;
    EXPECT_EQ(AllChannelMeter(s, 1).clip, LedPicture::Clip);
    EXPECT_EQ(AllChannelMeter(s, 1).dynamics, LedPicture::Dynamics);
    // Bit 2 of s[56] shows on all-channel index 6 but not on index 5.
    s[56] = 0b100;  // output 2 hard limiting
    EXPECT_EQ(AllChannelMeter(s, 6).dynamics, LedPicture::Dynamics);
    EXPECT_EQ(AllChannelMeter(s, 5).dynamics, LedPicture::Off);
    // The output strip reports the limit, while its second dynamics LED stays off and its second
    // reduction bar stays hidden.
    const StripMeters out = OutputStripMeters(s, 6);
    EXPECT_TRUE(out.limit);
    EXPECT_EQ(out.dynamicsLeds[1], LedPicture::Off);
    EXPECT_FALSE(out.bars[1]->visible);
    const StripMeters in = InputStripMeters(s, 1);
    EXPECT_TRUE(in.clip);
    // The strip meters use the same 0.2 dB offset over the status level as MeterValueDb.
    EXPECT_EQ(in.meters[2], StatusLevelDb(0x80) + 0.2);
    // Group LED: clip wins over dynamics.
    EXPECT_EQ(GroupMeterFor(s, 1).led, LedPicture::Clip);
}

// Records which group and member each group meter draw targets, and counts editor meter writes, so
// a test can see what was written and what was skipped.
struct RecordingSurface : MeterSurface {
    std::vector<std::pair<int, int>> groupMeters;
    int editorWrites = 0;
    void SetEditorMeter(int, double) override { ++editorWrites; }
    void SetGroupMeter(int group, int member, LedPicture, std::optional<double>) override
    {
        groupMeters.emplace_back(group, member);
    }
};

TEST(LevelMeterTest, OnlyTheFirstGroupDrawsAndUnchangedValuesAreNotWritten)
{
    ProcessorContext context;
    test::Access(context.session).Devices()[2].Present = true;
    test::Access(context.session).Devices()[2].ModelCode = 0;
    // Groups 3 and 5 both include member 2 * 4 + 1 = 9, which is slot 2, input 1, with four
    // members per slot. Only the lower group, 3, is expected to draw it.
    for (int g : {3, 5}) {
        context.store.groups[static_cast<size_t>(g)].used = -1;
        context.store.groups[static_cast<size_t>(g)].members[2 * 4 + 1] = -1;
    }
    RecordingSurface surface;
    LevelMeters meters(context.session, surface);
    meters.PrintMeterInputGroup(2, 1);
    // The second identical call writes nothing, so the recorded list stays at a single entry.
    meters.PrintMeterInputGroup(2, 1);
    EXPECT_EQ(surface.groupMeters, (std::vector<std::pair<int, int>>{{3, 9}}));
    meters.PrintMeterLevels(2);
    const int first = surface.editorWrites;
    EXPECT_EQ(first, 6);  // 2 inputs + 4 outputs
    meters.PrintMeterLevels(2);
    // Repeating the level pass with unchanged values adds no editor writes.
    EXPECT_EQ(surface.editorWrites, first);
}

} // namespace
} // namespace olvo
