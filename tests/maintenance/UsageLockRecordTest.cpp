/*
 * Checks the lock and settings rules directly, without a device. An 11-byte lock record is parsed
 * with its cycle and hour limits held to 5000 and 2399 and every other bit kept. Five setting
 * bytes are built and read back, then joined with a blank-padded 16-byte password block into a
 * 21-byte payload. Typed passwords and limits are checked and held in range, and the tile's and
 * page's texts are formatted from a record. LAN address boxes are corrected while typing, and
 * recall rows are lit and toggled from one mode byte.
 */
#include "maintenance/NamePages.h"
#include "maintenance/NetworkPages.h"
#include "maintenance/UsageLockRecord.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using Bytes = std::array<uint8_t, kLockRecordSize>;

// The record layout these cases read: byte 0 holds the active bit 0x10 and, with 0x30, locked too.
// Byte 1 holds the enabled kinds (bit 0 cycles, bit 1 hours). Bytes 2-3 and 4-5 hold the cycle and
// hour limits, high byte first. Bytes 6-7 hold the available cycles, 8-9 the hours on and 10 the
// minutes.
TEST(UsageLockRecord, ParsedAsItComesWithTheLimitsHeldToTheirMaxima)
{
    const struct {
        const char* name;
        Bytes reply;
        Bytes stored;
    } cases[] = {
        {"as it comes", {0x30, 3, 0x00, 10, 0x00, 48, 0x9C, 0x40, 0, 49, 5}, {0x30, 3, 0x00, 10, 0x00, 48, 0x9C, 0x40, 0, 49, 5}},
        {"5000 cycles stay", {0, 1, 0x13, 0x88, 0, 1, 0, 0, 0, 0, 0}, {0, 1, 0x13, 0x88, 0, 1, 0, 0, 0, 0, 0}},
        {"5001 cycles", {0, 1, 0x13, 0x89, 0, 1, 0, 0, 0, 0, 0}, {0, 1, 0x13, 0x88, 0, 1, 0, 0, 0, 0, 0}},
        {"65535 cycles", {0, 1, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0}, {0, 1, 0x13, 0x88, 0, 1, 0, 0, 0, 0, 0}},
        {"2399 hours stay", {0, 2, 0, 1, 0x09, 0x5F, 0, 0, 0, 0, 0}, {0, 2, 0, 1, 0x09, 0x5F, 0, 0, 0, 0, 0}},
        {"2400 hours", {0, 2, 0, 1, 0x09, 0x60, 0, 0, 0, 0, 0}, {0, 2, 0, 1, 0x09, 0x5F, 0, 0, 0, 0, 0}},
        // Bits the program does not use are kept as the device sent them.
        {"other bits", {0xCF, 0xFC, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xCF, 0xFC, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // 5001 (0x1389) and 65535 both become 0x1388, which is 5000, and 2400 (0x0960) becomes 2399
    // (0x095F); values at the limit pass unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceLockRecord r = ParseDeviceLockRecord(c.reply);
        EXPECT_EQ(r.bytes, c.stored);
    }
    const DeviceLockRecord r = ParseDeviceLockRecord(cases[0].reply);
    EXPECT_TRUE(r.Active());
    EXPECT_TRUE(r.Locked());
    EXPECT_TRUE(r.CyclesEnabled());
    EXPECT_TRUE(r.HoursEnabled());
    EXPECT_EQ(r.CycleLimit(), 10);
    EXPECT_EQ(r.HourLimit(), 48);
    // 0x9C40 is 40000.
    EXPECT_EQ(r.AvailableCycles(), 40000);
    EXPECT_EQ(r.TimeOnHours(), 49);
    EXPECT_EQ(r.TimeOnMinutes(), 5);
}

TEST(UsageLockRecord, TheSettingsGoOutAsTheyWereEditedWithTheBlock)
{
    // The settings are five bytes: the kinds, then the cycle limit and the hour limit, each high
    // byte first. 4999 is 0x13 0x87, and 2399 is 0x09 0x5F.
    LockSettings s{};
    s[0] = 3;
    SetCycleLimit(s, 4999);
    SetHourLimit(s, 2399);
    EXPECT_EQ(s, (LockSettings{3, 0x13, 0x87, 0x09, 0x5F}));
    EXPECT_EQ(CycleLimitOf(s), 4999);
    EXPECT_EQ(HourLimitOf(s), 2399);

    const LockPasswordBlock block = *LockPasswordBlockOf(QStringLiteral("abc"));
    // The payload is the five settings followed by the password block, 21 bytes in all.
    const auto payload = LockSettingsPayload(s, block);
    const std::array<uint8_t, 21> expected = {3, 0x13, 0x87, 0x09, 0x5F, 'a', 'b', 'c', ' ', ' ', ' ',
                                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(payload, expected);

    // Into a record and back: the same five bytes, the rest untouched.
    DeviceLockRecord r = ParseDeviceLockRecord(Bytes{0x10, 0, 0, 0, 0, 0, 0, 7, 0, 25, 5});
    // SetSettings replaces record bytes 1 to 5 only, leaving byte 0 and the counters from byte 6
    // on.
    r.SetSettings(s);
    EXPECT_EQ(r.Settings(), s);
    EXPECT_EQ(r.bytes, (Bytes{0x10, 3, 0x13, 0x87, 0x09, 0x5F, 0, 7, 0, 25, 5}));
}

TEST(UsageLockRecord, PasswordBlocks)
{
    const struct {
        QString typed;
        bool accepted;
        std::string block;
    } cases[] = {
        {QStringLiteral("abc"), true, "abc             "},
        {QStringLiteral("0123456789ABCDEF"), true, "0123456789ABCDEF"},  // sixteen: no padding
        {QStringLiteral(" lead"), true, " lead           "},
        {QString(), false, ""},
        {QStringLiteral("0123456789ABCDEFG"), false, ""},
        {QStringLiteral("\u00e9t\u00e9"), false, ""},
        {QStringLiteral("\x7f"), true, "\x7f               "},
    };
    // Blocks are 16 bytes, blank-padded at the end, with leading blanks kept. An empty password, a
    // 17-character one or one with non-ASCII letters is refused, while 0x7F passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<LockPasswordBlock> b = LockPasswordBlockOf(c.typed);
        ASSERT_EQ(b.has_value(), c.accepted);
        if (b) {
            EXPECT_EQ(std::string(b->begin(), b->end()), c.block);
        }
    }
}

TEST(UsageLockRecord, TypedLimitsAreHeldInRange)
{
    const struct {
        const char* text;
        int maximum;
        std::optional<int> value;
    } cases[] = {
        {"0", kMaxLockCycles, 1},      {"-3", kMaxLockCycles, 1},       {"6000", kMaxLockCycles, 5000},
        {"5000", kMaxLockCycles, 5000}, {"3000", kMaxLockHours, 2399},   {"12", kMaxLockHours, 12},
        {"", kMaxLockCycles, std::nullopt}, {"x", kMaxLockHours, std::nullopt},
    };
    // Limits below 1 become 1 and those above the maximum become the maximum (5000 cycles, 2399
    // hours); empty or non-numeric text gives no value.
    for (const auto& c : cases) {
        EXPECT_EQ(ClampLockLimit(QString::fromLatin1(c.text), c.maximum), c.value) << c.text;
    }
}

TEST(UsageLockRecord, TextsOfTheTileAndThePage)
{
    // 49 hours are 2 days and 1 hour, and 24 hours are 1 day and 0 hours.
    EXPECT_EQ(DaysAndHoursText(49, QStringLiteral("Days"), QStringLiteral("Hours")), QStringLiteral("2 Days: 1 Hours"));
    EXPECT_EQ(DaysAndHoursText(24, QStringLiteral("Days"), QStringLiteral("Hours")), QStringLiteral("1 Days: 0 Hours"));

    const struct {
        const char* name;
        Bytes record;
        QString cycles;
        QString time;
    } cases[] = {
        {"both kinds", {0x10, 3, 0, 10, 0, 48, 0x9C, 0x40, 0, 49, 5}, QStringLiteral("AV = 40000"),
         QStringLiteral("TIME = 2 D: 1 H: 5 M")},
        {"hours only", {0x10, 2, 0, 10, 0, 48, 0, 7, 0, 23, 0}, QString(), QStringLiteral("TIME = 0 D: 23 H: 0 M")},
        {"no kind", {0x10, 0, 0, 10, 0, 48, 0, 7, 0, 23, 0}, QString(), QString()},
        {"not active", {0x00, 3, 0, 10, 0, 48, 0, 7, 0, 23, 0}, QString(), QString()},
    };
    // The cycles line appears only for an active record with the cycle bit set. The time line
    // needs the active record and the hour bit, and 49 hours give "2 D: 1 H" followed by the
    // minutes from byte 10. An inactive record, or one with no kind set, gives two empty lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LockLines lines = DeviceLockLines(ParseDeviceLockRecord(c.record), QStringLiteral("AV"), QStringLiteral("TIME"));
        EXPECT_EQ(lines.cycles, c.cycles);
        EXPECT_EQ(lines.time, c.time);
    }
}

TEST(SettingsRules, LanBoxesAreCorrectedWhileTyping)
{
    const struct {
        LanBox box;
        int index;
        const char* typed;
        const char* shown;
    } cases[] = {
        {LanBox::Ip, 0, "300", "223"},     {LanBox::Ip, 0, "0", "1"},        {LanBox::Ip, 0, "192", "192"},
        {LanBox::Ip, 1, "256", "255"},     {LanBox::Ip, 2, "0", "0"},        {LanBox::Ip, 3, "256", "254"},
        {LanBox::Ip, 3, "255", "254"},     {LanBox::Ip, 3, "0", "1"},        {LanBox::Gateway, 0, "224", "223"},
        {LanBox::Mask, 0, "0", "0"},       {LanBox::Mask, 3, "256", "255"},  {LanBox::Ip, 1, "ab", ""},
        {LanBox::Ip, 1, "", ""},           {LanBox::Ip, 5, "300", "300"},    {LanBox::Mask, 2, "-", ""},
    };
    // The first address box is held to 1..223, the inner address boxes to 0..255 and the last to
    // 1..254. The gateway's first box tops out at 223, and mask boxes run 0..255. Non-digits clear
    // the text, and an index past 3 leaves it as typed.
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectLanBoxText(c.box, c.index, QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown))
            << static_cast<int>(c.box) << "/" << c.index << " " << c.typed;
    }
}

TEST(SettingsRules, RecallRowsShowMuteOutputsOverKeepOutputMutes)
{
    constexpr uint8_t kKeepMutes = 1u << 2;
    constexpr uint8_t kMuteOutputs = 1u << 3;
    // Row 2 is lit by bit 2 only while bit 3 is clear; rows 0, 3 and 4 follow bits 0, 3 and 4.
    EXPECT_TRUE(RecallRowLit(kKeepMutes, 2));
    EXPECT_FALSE(RecallRowLit(kKeepMutes | kMuteOutputs, 2));  // both stored, one shown
    EXPECT_TRUE(RecallRowLit(kKeepMutes | kMuteOutputs, 3));
    EXPECT_TRUE(RecallRowLit(1, 0));
    EXPECT_FALSE(RecallRowLit(0xEF, 4));

    const struct {
        uint8_t before;
        int element;
        uint8_t after;
    } clicks[] = {
        {kMuteOutputs, 2, kKeepMutes},                    // KEEP MUTES takes over from MUTE OUTPUTS
        {kKeepMutes | kMuteOutputs, 2, kKeepMutes},
        {kKeepMutes, 3, kKeepMutes | kMuteOutputs},
        {kKeepMutes, 2, 0},
        {0xE2, 0, 0xE3},                                  // bits 1 and 5..7 stay
        {0xE2, 4, 0xF2},
    };
    // A click on an unlit row 2 sets bit 2 and clears bit 3, and a click on a lit row 2 clears bit
    // 2. Row 3 sets bit 3 and keeps bit 2, and rows 0 and 4 set their own bit while leaving the
    // rest.
    for (const auto& c : clicks) {
        EXPECT_EQ(RecallRowClick(c.before, c.element), c.after) << int(c.before) << " " << c.element;
    }
}

} // namespace
} // namespace olvo
