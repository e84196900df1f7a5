/*
 * These tests check the rules for device passwords, the lock mask and the throttle on wrong
 * password tries. Stored passwords are fixed-size byte arrays padded with blanks, built here by
 * Stored(). Typed text is compared against them, checked and packed as a new password, and weighed
 * as a change with the administrator login. The lock tests toggle bits of a 16-bit mask and check
 * the table of rows that lays those bits out in two columns. The throttle gets an injected clock
 * so that its waits can be stepped exactly.
 */
#include "maintenance/AccessRules.h"
#include "maintenance/PasswordThrottle.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace olvo {
namespace {

// Copies the text and pads it with blanks to the array size, cutting anything longer. An empty
// text gives a password of all blanks.
DevicePassword Stored(const char* text)
{
    DevicePassword p;
    p.fill(' ');
    std::copy_n(text, std::min<size_t>(std::char_traits<char>::length(text), p.size()), p.begin());
    return p;
}

// Trailing blanks are ignored on both sides, while leading and inner blanks count and case
// matters. For example, stored "abc" padded to "abc   " matches both "abc" and "abc   ".
TEST(PasswordRules, TypedPasswordsAgainstTheStoredOnes)
{
    const struct {
        const char* stored;
        QString typed;
        bool matches;
    } cases[] = {
        {"SECRET", QStringLiteral("SECRET"), true},
        {"SECRET", QStringLiteral("secret"), false},          // case counts
        {"SECRET", QStringLiteral("SECRE"), false},
        {"abc", QStringLiteral("abc"), true},                 // the padding is not typed
        {"abc", QStringLiteral("abc   "), true},              // nor does typing it hurt
        {"abc", QStringLiteral(" abc"), false},               // leading blanks count
        {"a b", QStringLiteral("a b"), true},
        {"a b", QStringLiteral("ab"), false},
        {"abc", QString(), false},
        {"", QString(), true},                                // a device whose password is all blanks
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordMatches(Stored(c.stored), c.typed), c.matches) << c.stored << " / " << c.typed.toStdString();
    }
    // A byte that is no blank is part of the password, whatever its code.
    DevicePassword zeros{};
    EXPECT_FALSE(PasswordMatches(zeros, QString()));
}

// Trailing blanks are trimmed first, then the length must be at least 1 and at most six, and
// characters such as a tab or a non-ASCII letter are refused. An accepted password is padded with
// blanks to six bytes, so "abc" is stored as "abc" plus three blanks.
TEST(PasswordRules, NewPasswordsByLengthAndCharacters)
{
    const struct {
        QString typed;
        NewPasswordCheck check;
        const char* bytes;  // the six bytes stored, for an accepted one
    } cases[] = {
        {QStringLiteral("abc"), NewPasswordCheck::Ok, "abc   "},
        {QStringLiteral("abcdef"), NewPasswordCheck::Ok, "abcdef"},
        {QStringLiteral("ab cd "), NewPasswordCheck::Ok, "ab cd "},
        {QStringLiteral(" x"), NewPasswordCheck::Ok, " x    "},
        {QStringLiteral("~!"), NewPasswordCheck::Ok, "~!    "},
        {QString(), NewPasswordCheck::WrongLength, nullptr},
        {QStringLiteral("      "), NewPasswordCheck::WrongLength, nullptr},  // nothing but blanks
        {QStringLiteral("abcdefg"), NewPasswordCheck::WrongLength, nullptr},
        {QStringLiteral("abcdef   "), NewPasswordCheck::Ok, "abcdef"},      // trailing blanks drop first
        {QStringLiteral("ab\tc"), NewPasswordCheck::WrongCharacter, nullptr},
        {QStringLiteral("caf\u00e9"), NewPasswordCheck::WrongCharacter, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(CheckNewPassword(c.typed), c.check);
        if (c.bytes != nullptr) {
            const DevicePassword bytes = PasswordBytes(c.typed);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        }
    }
}

// The fields of each change are, in order: the stored password, the current password as typed, the
// new password, whether it is the administrator password, and whether the administrator is logged
// in.
TEST(PasswordRules, AChangeNeedsTheCurrentPasswordAndForTheAdministratorTheLogin)
{
    const struct {
        const char* name;
        PasswordChange change;
        PasswordChangeResult result;
    } cases[] = {
        {"right", {Stored("old"), QStringLiteral("old"), QStringLiteral("new"), false, false}, PasswordChangeResult::Ok},
        {"wrong current", {Stored("old"), QStringLiteral("olf"), QStringLiteral("new"), false, false},
         PasswordChangeResult::WrongCurrent},
        {"empty new", {Stored("old"), QStringLiteral("old"), QString(), false, false}, PasswordChangeResult::WrongLength},
        {"blank new", {Stored("old"), QStringLiteral("old"), QStringLiteral("   "), false, false},
         PasswordChangeResult::WrongLength},
        {"bad character", {Stored("old"), QStringLiteral("old"), QStringLiteral("n\u00f1"), false, false},
         PasswordChangeResult::WrongCharacter},
        // The administrator password: its login comes first, even with the right password.
        {"admin logged out", {Stored("adm"), QStringLiteral("adm"), QStringLiteral("new"), true, false},
         PasswordChangeResult::NotAdmin},
        {"admin logged in", {Stored("adm"), QStringLiteral("adm"), QStringLiteral("new"), true, true},
         PasswordChangeResult::Ok},
        {"admin, wrong current", {Stored("adm"), QStringLiteral("xyz"), QStringLiteral("new"), true, true},
         PasswordChangeResult::WrongCurrent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPasswordChange(c.change), c.result) << c.name;
    }
}

// A bit toggles only when admin is true and the bit lies in 0..15 and is not 14; otherwise the
// mask is left unchanged and false is returned. For example, 0x4000 with bit 15 becomes 0xC000,
// while bit 14 keeps its value.
TEST(LockMask, OnlyTheAdministratorTogglesAndBit14Stays)
{
    const struct {
        uint16_t mask;
        int bit;
        bool admin;
        bool toggled;
        uint16_t after;
    } cases[] = {
        {0x0000, 0, true, true, 0x0001},  {0x0001, 0, true, true, 0x0000},  {0x4000, 15, true, true, 0xC000},
        {0x0000, 12, true, true, 0x1000}, {0x0000, 3, false, false, 0x0000}, {0xFFFF, 14, true, false, 0xFFFF},
        {0x0000, 16, true, false, 0x0000}, {0x0000, -1, true, false, 0x0000},
    };
    for (const auto& c : cases) {
        uint16_t mask = c.mask;
        EXPECT_EQ(ToggleLockBit(mask, c.bit, c.admin), c.toggled) << c.bit;
        EXPECT_EQ(mask, c.after) << c.bit;
    }
}

// There are fifteen rows, one for each bit but 14. Thirteen of them fall into column 0 (7 rows) or
// column 1 (6 rows), and the other two are in neither. Only bits 11 and 15 are of the Hide kind.
TEST(LockMask, RowsCoverEveryBitButFourteenInTwoColumns)
{
    std::vector<int> bits;
    int left = 0;
    int right = 0;
    for (const LockRow& row : kLockRows) {
        bits.push_back(row.bit);
        left += row.column == 0;
        right += row.column == 1;
        EXPECT_EQ(row.kind == LockRowKind::Hide, row.bit == 11 || row.bit == 15) << row.bit;
    }
    std::sort(bits.begin(), bits.end());
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 6);
    // No two rows share a place.
    for (const LockRow& a : kLockRows) {
        for (const LockRow& b : kLockRows) {
            // Rows with a negative column are left out of the place check, and comparing a row
            // with itself is skipped because every bit appears once.
            if (a.bit != b.bit && a.column >= 0) {
                EXPECT_FALSE(a.column == b.column && a.line == b.line) << a.bit << " " << b.bit;
            }
        }
    }
}

TEST(LockMask, TheChannelPresetRowJoinsThreeTextsInSpanish)
{
    test::FakeServices services;
    // With the Spanish flag set, the caption joins the three looked-up texts. The trailing blanks
    // in "SALIDA " and "CANAL " supply the spaces between the words.
    services.lookup.texts = {{QStringLiteral("StrOUTPUT"), QStringLiteral("SALIDA ")},
                             {QStringLiteral("StrCHANNEL"), QStringLiteral("CANAL ")},
                             {QStringLiteral("StrPRESET"), QStringLiteral("PRESET")},
                             {QStringLiteral("StrEXPORTPROGRAM"), QStringLiteral("EXPORT")}};
    const LockRow& preset = *std::find_if(kLockRows.begin(), kLockRows.end(), [](const LockRow& r) { return r.bit == 13; });
    const LockRow& exportRow = *std::find_if(kLockRows.begin(), kLockRows.end(), [](const LockRow& r) { return r.bit == 12; });
    EXPECT_EQ(LockRowCaption(preset, true), QStringLiteral("SALIDA CANAL PRESET"));
    EXPECT_EQ(LockRowCaption(preset, false), QStringLiteral("OUTPUT CH PRESET"));
    EXPECT_EQ(LockRowCaption(exportRow, false), QStringLiteral("EXPORT"));
}

// Wrong tries are counted per device against the injected clock. The third one blocks further
// tries for kWaitMs, counted from that try, and the wait ends exactly when kWaitMs has passed. A
// wrong try after the wait blocks again at once, while Right() clears the count, so a single wrong
// try after it still allows another. Device 33 is outside the counters and throws
// std::out_of_range.
TEST(PasswordThrottleTest, ThreeWrongTriesMakeTheNextWait)
{
    int64_t now = 1000;
    PasswordThrottle throttle([&now] { return now; });
    throttle.Wrong(2);
    throttle.Wrong(2);
    EXPECT_TRUE(throttle.MayTry(2));
    throttle.Wrong(2);
    EXPECT_FALSE(throttle.MayTry(2));
    EXPECT_EQ(throttle.WaitLeftMs(2), PasswordThrottle::kWaitMs);
    EXPECT_TRUE(throttle.MayTry(3));  // another device counts on its own
    now += PasswordThrottle::kWaitMs - 1;
    EXPECT_FALSE(throttle.MayTry(2));
    now += 1;
    EXPECT_TRUE(throttle.MayTry(2));
    // Still guessing: every further wrong try waits again.
    throttle.Wrong(2);
    EXPECT_FALSE(throttle.MayTry(2));
    now += PasswordThrottle::kWaitMs;
    throttle.Right(2);
    throttle.Wrong(2);
    EXPECT_TRUE(throttle.MayTry(2));
    EXPECT_THROW(throttle.Wrong(33), std::out_of_range);
}

} // namespace
} // namespace olvo
