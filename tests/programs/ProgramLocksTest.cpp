// The lock and password rules of the store dialog, the program lock dialog
// of an export and the program password prompt, without a window: the
// validators, the throttle of wrong passwords, the panel each dialog opens
// on, the rows it shows, and what STORE or OK writes.

#include "programs/ProgramLocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

// Texts are their keys, so a message names what it was made of.
class KeyLookup : public TextLookup {
public:
    QString Text(const QString& key) const override { return key; }
};

// Each test installs the key lookup through ScopedServices before it calls any of the lock
// functions.
class ProgramLocksTest : public ::testing::Test {
protected:
    KeyLookup lookup;
    // Declared after lookup, so C++ builds it after the lookup and destroys it before the lookup
    // goes away; the second service is left null.
    ScopedServices services{&lookup, nullptr};
};

// Builds password codes from a C string: bytes are copied into a zero-filled array until the
// terminator or the array's end, whichever comes first, so a shorter text leaves trailing zeros
// and a longer one is cut.
PasswordCodes Codes(const char* text)
{
    PasswordCodes codes{};
    for (size_t k = 0; k < codes.size() && text[k] != '\0'; ++k) {
        codes[k] = static_cast<uint8_t>(text[k]);
    }
    return codes;
}

// Mask with only bit n set, e.g. Bit(4) is 0x10 and Bit(12) is 0x1000.
constexpr uint16_t Bit(int n) { return static_cast<uint16_t>(1u << n); }

// The administrator's password, passed as the second field of every LockSource below.
const PasswordCodes kAdmin = Codes("Adm1n!");
// Another program's password; the tests that must match it type "Other7".
const PasswordCodes kOther = Codes("Other7");

// One text run through both validators; the faults differ because the new-password check takes
// seven characters while the prompt reports WrongLength for both five and seven.
struct CheckCase {
    const char* name;
    QString text;
    PasswordFault newFault;     // the store's and the export's boxes
    PasswordFault promptFault;  // the prompt
    QChar symbol;
};

// Parameterised over CheckCase and built on the fixture, so the key lookup is installed for every
// case.
class PasswordTexts : public ProgramLocksTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PasswordTexts, AreCheckedInTheOrderOfTheirMessages)
{
    const CheckCase& c = GetParam();
    const PasswordCheck fresh = CheckNewProgramPassword(c.text);
    const PasswordCheck prompt = CheckPromptPassword(c.text);
    EXPECT_EQ(fresh.fault, c.newFault);
    EXPECT_EQ(prompt.fault, c.promptFault);
    // Only cases refused for a bad symbol set the symbol, and only the new-password check's symbol
    // is compared.
    if (c.newFault == PasswordFault::BadSymbol) {
        EXPECT_EQ(fresh.symbol, c.symbol);
    }
}

// Six blanks count as empty, blanks and DEL are admitted while an accented letter or a control
// character is not, and the last case shows length is judged before symbols; the lambda names each
// instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordTexts,
    ::testing::Values(CheckCase{"Empty", QString(), PasswordFault::Empty, PasswordFault::Empty, {}},
                      CheckCase{"SixBlanks", QStringLiteral("      "), PasswordFault::Empty, PasswordFault::Empty, {}},
                      CheckCase{"FiveCharacters", QStringLiteral("abcde"), PasswordFault::TooShort,
                                PasswordFault::WrongLength, {}},
                      CheckCase{"SevenCharacters", QStringLiteral("abcdefg"), PasswordFault::None,
                                PasswordFault::WrongLength, {}},
                      CheckCase{"WithBlanksAndDel", QStringLiteral(" a b\u007F!"), PasswordFault::None,
                                PasswordFault::None, {}},
                      CheckCase{"AccentedLetter", QStringLiteral("ab\u00E9def"), PasswordFault::BadSymbol,
                                PasswordFault::BadSymbol, QChar(0xE9)},
                      CheckCase{"ControlCharacter", QStringLiteral("abc\u001Fde"), PasswordFault::BadSymbol,
                                PasswordFault::BadSymbol, QChar(0x1F)},
                      CheckCase{"ShortAndAccentedIsShortFirst", QStringLiteral("\u00E9b"), PasswordFault::TooShort,
                                PasswordFault::WrongLength, {}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramLocksTest, RefusalsAreToldWithTheirDialogsTitleAndIcon)
{
    // One refusal, the box it happened in and the message expected for it.
    struct Told {
        PasswordCheck check;
        PasswordBox box;
        MessageRequest expected;
    };
    // Built by hand so the message has a character to put between its two keys.
    PasswordCheck symbol;
    symbol.fault = PasswordFault::BadSymbol;
    symbol.symbol = QChar(0xE9);
    // A check carrying nothing but the given fault.
    const auto check = [](PasswordFault f) {
        PasswordCheck c;
        c.fault = f;
        return c;
    };
    // The same fault reads differently per box: a mismatch is titled StrInsertPassword in the
    // dialogs and StrPROGRAMPASSWORDlc in the prompt, and the bad-symbol message is titled
    // StrWrongPassword itself.
    const Told cases[] = {
        {check(PasswordFault::Empty), PasswordBox::Dialog,
         {"StrWrongPassword", "StrInsertPassword", MessageIcon::Information}},
        {check(PasswordFault::TooShort), PasswordBox::Dialog,
         {"StrPleaseinput6charactersLC", "StrInsertPassword", MessageIcon::Exclamation}},
        {check(PasswordFault::Mismatch), PasswordBox::Dialog,
         {"StrWrongPassword", "StrInsertPassword", MessageIcon::Information}},
        {check(PasswordFault::WrongLength), PasswordBox::Prompt,
         {"StrWrongPassword", "StrPROGRAMPASSWORDlc", MessageIcon::Information}},
        {check(PasswordFault::Mismatch), PasswordBox::Prompt,
         {"StrWrongPassword", "StrPROGRAMPASSWORDlc", MessageIcon::Information}},
        {symbol, PasswordBox::Prompt,
         {QStringLiteral("StrSymbollc \u00E9 Strnotadmitted."), "StrWrongPassword", MessageIcon::Exclamation}},
        {check(PasswordFault::Wait), PasswordBox::Prompt,
         {"StrWaitBeforeNextPassword", "StrPROGRAMPASSWORDlc", MessageIcon::Exclamation}},
    };
    for (const Told& t : cases) {
        const MessageRequest m = PasswordMessage(t.check, t.box);
        EXPECT_EQ(m.text, t.expected.text);
        // The message text is streamed so a failing title or icon names its case.
        EXPECT_EQ(m.title, t.expected.title) << m.text.toStdString();
        EXPECT_EQ(m.icon, t.expected.icon) << m.text.toStdString();
    }
}

TEST_F(ProgramLocksTest, ABoxLosingTheFocusShowsThePendingPasswordBlanksIncluded)
{
    // Leading and inner blanks are kept, so the box shows exactly the six stored characters.
    EXPECT_EQ(RefillText(Codes(" ab cd")), QStringLiteral(" ab cd"));
    EXPECT_EQ(RefillText(PasswordCodes{}), QString());
    // Characters past what the codes hold are dropped: " ab cdXYZ" keeps " ab cd".
    EXPECT_EQ(PasswordCodesOf(QStringLiteral(" ab cdXYZ")), Codes(" ab cd"));
}

TEST_F(ProgramLocksTest, AfterThreeWrongPasswordsTheNextTryWaitsAFewSeconds)
{
    // Shared by every call below so the failures and the wait carry from one try to the next.
    PasswordAttempts attempts;
    const QString wrong = QStringLiteral("wrong1");
    for (int k = 0; k < 3; ++k) {
        // Three wrong tries at times 1000, 1001 and 1002 are each refused as a mismatch.
        EXPECT_EQ(CheckProgramPassword(wrong, kOther, &attempts, 1000 + k).fault, PasswordFault::Mismatch);
    }
    // At 3000 the wait from the third failure has not run out, so even the right password is
    // refused before it is compared.
    const PasswordCheck early = CheckProgramPassword(QStringLiteral("Other7"), kOther, &attempts, 3000);
    EXPECT_EQ(early.fault, PasswordFault::Wait) << "even the right one waits";
    EXPECT_GT(early.waitMs, 0);
    EXPECT_EQ(attempts.Failures(), 3) << "a try refused for waiting is not counted";
    // One full wait after the last failure at 1002, a wrong try is compared again and counted as a
    // fourth failure.
    EXPECT_EQ(CheckProgramPassword(wrong, kOther, &attempts, 1002 + PasswordAttempts::kWaitMs).fault,
              PasswordFault::Mismatch);
    EXPECT_GT(attempts.WaitMs(1002 + PasswordAttempts::kWaitMs), 0) << "each further wrong one waits again";
    // One more full wait after the fourth failure, the right password is taken and the count goes
    // back to zero.
    const int64_t later = 1002 + 2 * PasswordAttempts::kWaitMs;
    EXPECT_TRUE(CheckProgramPassword(QStringLiteral("Other7"), kOther, &attempts, later).Ok());
    EXPECT_EQ(attempts.Failures(), 0);
    // Case matters, and every character does.
    EXPECT_EQ(CheckProgramPassword(QStringLiteral("other7"), kOther, nullptr, 0).fault, PasswordFault::Mismatch);
}

// What a freshly built ProgramLocks shows: its panel, the administrator tick, the pending codes,
// whether rows can change and which are ticked.
struct OpeningCase {
    const char* name;
    LockDialog dialog;
    PasswordCodes program;
    LockPanel panel;
    bool useAdmin;
    PasswordCodes pending;
    bool rowsEnabled;
    uint16_t ticked;  // user mode bit 4, program bits 0 and 7
};

class Opening : public ProgramLocksTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, TakesThePanelOfTheProgramsPassword)
{
    const OpeningCase& c = GetParam();
    // LockSource holds the program's password, the administrator's, the user-mode mask and the
    // program mask, here user bit 4 and program bits 0 and 7.
    const ProgramLocks locks(c.dialog, LockSource{c.program, kAdmin, Bit(4), static_cast<uint16_t>(Bit(0) | Bit(7))});
    EXPECT_EQ(locks.Panel(), c.panel);
    EXPECT_EQ(locks.UseAdminPassword(), c.useAdmin);
    EXPECT_EQ(locks.Pending(), c.pending);
    EXPECT_EQ(locks.RowsEnabled(), c.rowsEnabled);
    EXPECT_EQ(locks.Mask(), c.ticked);
}

// Both masks together, as ticked when the rows are open.
const uint16_t kBoth = Bit(0) | Bit(4) | Bit(7);
// Only the program's own locks: the user-mode bit 4 is not shown while another's password has not
// been typed.
const uint16_t kProgramOnly = Bit(0) | Bit(7);

// The administrator's password opens the store like no password at all, but opens the export on
// the typed panel with those codes pending; another's password opens NotTyped with the rows closed
// in both dialogs.
INSTANTIATE_TEST_SUITE_P(
    Cases, Opening,
    ::testing::Values(
        OpeningCase{"StoreNoPassword", LockDialog::Store, {}, LockPanel::FirstPassword, true, {}, true, kBoth},
        OpeningCase{"StoreAdminsPassword", LockDialog::Store, kAdmin, LockPanel::FirstPassword, true, {}, true, kBoth},
        OpeningCase{"StoreOtherPassword", LockDialog::Store, kOther, LockPanel::NotTyped, false, {}, false, kProgramOnly},
        OpeningCase{"ExportNoPassword", LockDialog::Export, {}, LockPanel::FirstPassword, true, {}, true, kBoth},
        OpeningCase{"ExportAdminsPassword", LockDialog::Export, kAdmin, LockPanel::Typed, false, kAdmin, true, kBoth},
        OpeningCase{"ExportOtherPassword", LockDialog::Export, kOther, LockPanel::NotTyped, false, {}, false,
                    kProgramOnly},
        // A first byte 0 is no password, whatever follows.
        OpeningCase{"StoreZeroFirstByte", LockDialog::Store, {0, 'x', 'y', 'z', 'w', 'v'}, LockPanel::FirstPassword,
                    true, {}, true, kBoth}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// One user's way through a dialog, then STORE or OK.
struct Step {
    // Each kind maps onto one ProgramLocks call in the switch of WritesWhatTheDialogShows.
    enum Kind { Untick, Row, NewPassword, Current, Change, Changed } kind;
    // Used by the three password steps; bit is used only by Row.
    QString text{};
    int bit = 0;
};

struct ConfirmCase {
    const char* name;
    LockDialog dialog;
    PasswordCodes program;
    uint16_t userMask;
    uint16_t programMask;
    std::vector<Step> steps;
    QString ownBox;  // Text2 at STORE or OK
    QString newBox;  // Text4
    // None means Confirm must succeed and its write, password and mask are compared; any other
    // fault is the only thing checked.
    PasswordFault refusal;
    LockWrite write;
    PasswordCodes password;
    uint16_t mask;
};

class Confirming : public ProgramLocksTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirming, WritesWhatTheDialogShows)
{
    const ConfirmCase& c = GetParam();
    ProgramLocks locks(c.dialog, LockSource{c.program, kAdmin, c.userMask, c.programMask});
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Untick: locks.SetUseAdminPassword(false); break;
        // Flips the row's current tick; on closed rows the call ticks nothing, so the step has no
        // effect there.
        case Step::Row: locks.SetRow(s.bit, !locks.Ticked(s.bit)); break;
        case Step::NewPassword: EXPECT_TRUE(locks.EnterNewPassword(s.text).Ok()); break;
        case Step::Current: EXPECT_TRUE(locks.EnterCurrentPassword(s.text, 0).Ok()); break;
        case Step::Change: locks.ChangePassword(); break;
        case Step::Changed: EXPECT_TRUE(locks.EnterChangedPassword(s.text).Ok()); break;
        }
    }
    // The two texts are what the own-password box and the new-password box hold at STORE or OK.
    const LockOutcome out = locks.Confirm(c.ownBox, c.newBox);
    if (c.refusal != PasswordFault::None) {
        ASSERT_TRUE(out.refusal);
        EXPECT_EQ(out.refusal->fault, c.refusal);
        return;
    }
    // gtest evaluates the streamed fault only when the assertion fails, that is only when a
    // refusal is present.
    ASSERT_FALSE(out.refusal) << static_cast<int>(out.refusal->fault);
    EXPECT_EQ(out.choice.write, c.write);
    EXPECT_EQ(out.choice.password, c.password);
    EXPECT_EQ(out.choice.mask, c.mask);
}

const PasswordCodes kNone{};

// An untyped foreign password writes nothing and ignores the row click; typing it keeps user bit 8
// with program bit 5; the administrator's own password writes only the mask (bits 3 and 6); a
// blank changed password keeps the old one; and the export drops user bits from a program locked
// by another's password.
INSTANTIATE_TEST_SUITE_P(
    Cases, Confirming,
    ::testing::Values(
        // No password, the administrator's chosen: no lock, no password.
        ConfirmCase{"NoLockNoPassword", LockDialog::Store, kNone, 0, 0, {}, {}, {}, PasswordFault::None,
                    LockWrite::PasswordAndMask, kNone, 0},
        ConfirmCase{"OneLockTakesTheAdminsPassword", LockDialog::Store, kNone, 0, 0, {{Step::Row, {}, 4}}, {}, {},
                    PasswordFault::None, LockWrite::PasswordAndMask, kAdmin, Bit(4)},
        ConfirmCase{"AdminsOwnPasswordWritesOnlyTheMask", LockDialog::Store, kAdmin, 0, Bit(3), {{Step::Row, {}, 6}},
                    {}, {}, PasswordFault::None, LockWrite::MaskOnly, kAdmin, static_cast<uint16_t>(Bit(3) | Bit(6))},
        ConfirmCase{"OtherPasswordNotTypedWritesNothing", LockDialog::Store, kOther, Bit(8), Bit(5),
                    {{Step::Row, {}, 2}}, {}, {}, PasswordFault::None, LockWrite::None, kOther, Bit(5)},
        ConfirmCase{"TypedPasswordKeepsItWithUserAndProgramLocks", LockDialog::Store, kOther, Bit(8), Bit(5),
                    {{Step::Current, QStringLiteral("Other7")}}, {}, {}, PasswordFault::None,
                    LockWrite::PasswordAndMask, kOther, static_cast<uint16_t>(Bit(5) | Bit(8))},
        ConfirmCase{"ChangedPasswordLeftEmptyKeepsTheOld", LockDialog::Store, kOther, 0, Bit(5),
                    {{Step::Current, QStringLiteral("Other7")}, {Step::Change}}, {}, QStringLiteral("      "),
                    PasswordFault::None, LockWrite::PasswordAndMask, kOther, Bit(5)},
        ConfirmCase{"ChangedPasswordTooShort", LockDialog::Store, kOther, 0, 0,
                    {{Step::Current, QStringLiteral("Other7")}, {Step::Change}}, {}, QStringLiteral("abc"),
                    PasswordFault::TooShort, LockWrite::None, kNone, 0},
        ConfirmCase{"ChangedPasswordTaken", LockDialog::Store, kOther, 0, 0,
                    {{Step::Current, QStringLiteral("Other7")}, {Step::Change}}, {}, QStringLiteral("n3w pw"),
                    PasswordFault::None, LockWrite::PasswordAndMask, Codes("n3w pw"), 0},
        ConfirmCase{"OwnPasswordMissing", LockDialog::Store, kNone, 0, 0, {{Step::Untick}}, QStringLiteral("      "),
                    {}, PasswordFault::Empty, LockWrite::None, kNone, 0},
        ConfirmCase{"OwnPasswordTaken", LockDialog::Store, kNone, 0, 0, {{Step::Untick}, {Step::Row, {}, 12}},
                    QStringLiteral("s3cret"), {}, PasswordFault::None, LockWrite::PasswordAndMask, Codes("s3cret"),
                    Bit(12)},
        // The export: no lock chosen carries no password either.
        ConfirmCase{"ExportNoLockNoPassword", LockDialog::Export, kNone, 0, 0, {}, {}, {}, PasswordFault::None,
                    LockWrite::PasswordAndMask, kNone, 0},
        ConfirmCase{"ExportUserLockTakesTheAdminsPassword", LockDialog::Export, kNone, Bit(12), 0, {}, {}, {},
                    PasswordFault::None, LockWrite::PasswordAndMask, kAdmin, Bit(12)},
        ConfirmCase{"ExportOwnPasswordEntered", LockDialog::Export, kNone, 0, 0,
                    {{Step::Untick}, {Step::NewPassword, QStringLiteral("pa55wd")}}, QStringLiteral("pa55wd"), {},
                    PasswordFault::None, LockWrite::PasswordAndMask, Codes("pa55wd"), 0},
        ConfirmCase{"ExportAdminsPasswordUnchanged", LockDialog::Export, kAdmin, 0, Bit(1), {}, {}, {},
                    PasswordFault::None, LockWrite::PasswordAndMask, kAdmin, Bit(1)},
        ConfirmCase{"ExportLockedProgramKeepsItsOwn", LockDialog::Export, kOther, Bit(4), Bit(1), {}, {}, {},
                    PasswordFault::None, LockWrite::PasswordAndMask, kOther, Bit(1)}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramLocksTest, RowsOutsideTheDialogsListAreShownWhenTheyCarryALock)
{
    // User-mode locks of store (8), factory recall (9) and channel presets (13).
    const uint16_t user = Bit(8) | Bit(9) | Bit(13);
    // User bits 8, 9 and 13 lie outside the store's list; program bit 2 is inside it.
    ProgramLocks store(LockDialog::Store, LockSource{kNone, kAdmin, user, Bit(2)});
    std::vector<int> shown;
    for (int bit : store.RowOrder()) {
        if (store.RowShown(bit)) {
            shown.push_back(bit);
        }
    }
    // The dialog's own rows come first in their fixed order, then each outside row that carries a
    // lock is appended in bit order; row 14, carrying none, stays hidden.
    EXPECT_EQ(shown, (std::vector<int>{7, 10, 0, 1, 2, 3, 4, 5, 6, 12, 11, 15, 8, 9, 13}));
    // An untick keeps the row where it is; nothing is stored that the user did not see.
    store.SetRow(9, false);
    EXPECT_TRUE(store.RowShown(9));
    // The stored mask is program bit 2 plus the still-ticked user bits 8 and 13, 0x2104; bit 9
    // went with its untick.
    EXPECT_EQ(store.Confirm({}, {}).choice.mask, Bit(2) | Bit(8) | Bit(13));

    const ProgramLocks exported(LockDialog::Export, LockSource{kNone, kAdmin, 0, Bit(2)});
    EXPECT_TRUE(exported.RowShown(2));
    // Row 10 belongs to the store's list but not to the export's, and no lock on it brings it in.
    EXPECT_FALSE(exported.RowShown(10));
    // The export's order still starts with row 7.
    EXPECT_EQ(exported.RowOrder().first(10)[0], 7);
}

TEST_F(ProgramLocksTest, TheExportReloadsItsRowsWhereTheStoreKeepsThem)
{
    const LockSource source{kNone, kAdmin, Bit(4), 0};
    for (const LockDialog dialog : {LockDialog::Store, LockDialog::Export}) {
        ProgramLocks locks(dialog, source);
        // The tick is set before the administrator box is unticked, so the check below shows
        // whether that untick reloads the rows.
        locks.SetRow(6, true);
        locks.SetUseAdminPassword(false);
        // The store keeps the tick on row 6; the export reloads its rows and loses it.
        EXPECT_EQ(locks.Ticked(6), dialog == LockDialog::Store);
        EXPECT_TRUE(locks.OwnPasswordShown());
        EXPECT_TRUE(locks.EnterNewPassword(QStringLiteral("abcdef")).Ok());
        // Leaving the box gives back the typed password as text.
        EXPECT_EQ(locks.LeaveNewPasswordBox(), QStringLiteral("abcdef"));
    }
}

TEST_F(ProgramLocksTest, TheCurrentPasswordOpensTheRowsOnlyWhenItMatches)
{
    PasswordAttempts attempts;
    // Passing the tracker lets the failures counted by EnterCurrentPassword be read back.
    ProgramLocks locks(LockDialog::Store, LockSource{kOther, kAdmin, Bit(4), Bit(1)}, &attempts);
    // The program holds another's password that has not been typed, so the rows start closed.
    EXPECT_FALSE(locks.RowsEnabled());
    locks.SetRow(3, true);
    EXPECT_FALSE(locks.Ticked(3)) << "read-only rows";
    EXPECT_EQ(locks.EnterCurrentPassword(QStringLiteral("      "), 0).fault, PasswordFault::Empty);
    EXPECT_EQ(locks.EnterCurrentPassword(QStringLiteral("OTHER7"), 0).fault, PasswordFault::Mismatch);
    // Only the mismatch is counted; the blank entry was refused as empty without becoming a
    // failure.
    EXPECT_EQ(attempts.Failures(), 1);
    locks.ChangePassword();
    EXPECT_EQ(locks.Panel(), LockPanel::NotTyped) << "no change before the password";
    EXPECT_TRUE(locks.EnterCurrentPassword(QStringLiteral("Other7"), 0).Ok());
    EXPECT_EQ(locks.Panel(), LockPanel::Typed);
    // The typed password opens the user-mode bit 4 alongside program bit 1.
    EXPECT_EQ(locks.Mask(), Bit(1) | Bit(4));
    locks.ChangePassword();
    EXPECT_EQ(locks.Panel(), LockPanel::NewPassword);
    EXPECT_EQ(locks.EnterChangedPassword(QStringLiteral("abc")).fault, PasswordFault::TooShort);
    // A refused change leaves the old password pending.
    EXPECT_EQ(RefillText(locks.Pending()), QStringLiteral("Other7"));
}

TEST_F(ProgramLocksTest, EveryRowHasACaption)
{
    // A lock row's caption joins StrLOCK with the row's own key; a hide row is its key alone.
    EXPECT_EQ(LockRowCaption(0), QStringLiteral("StrLOCK StrOUTPUTPEAKLIMITER"));
    EXPECT_EQ(LockRowCaption(11), QStringLiteral("StrHIDELOCKEDPARAM"));
    EXPECT_EQ(LockRowCaption(15), QStringLiteral("StrHIDEALLOUTPUTS"));
    EXPECT_EQ(LockRowCaption(8), QStringLiteral("StrLOCK StrStoreProgramUC"));
    // Every bit below kLockRows gets a caption of its own.
    for (int bit = 0; bit < kLockRows; ++bit) {
        EXPECT_FALSE(LockRowCaption(bit).isEmpty()) << bit;
    }
}

} // namespace
} // namespace olvo
