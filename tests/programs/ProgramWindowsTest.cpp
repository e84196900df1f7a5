// The program windows as the editor's tool bar opens them, against the
// device emulator on loopback: the store and recall window (its list, the
// number pop-up, the name, the administrator's protection, locks and
// password, the frames on the wire, what a refused or failed store or recall
// leaves), the program lock window of an export, the program password
// prompt; and offscreen pictures of the windows in both languages.

#include "editor/EditorEmulatorFixture.h"

#include "channel/ChannelFileFormats.h"
#include "channel/TestFiles.h"
#include "controls/Buttons.h"
#include "controls/Faders.h"
#include "controls/SkinCommon.h"
#include "programs/FrmExportProgram.h"
#include "programs/FrmPwdProgram.h"
#include "programs/FrmStore.h"
#include "programs/ProgramDialogs.h"
#include "programs/ProgramLockPanel.h"
#include "shell/PopupMenus.h"
#include "support/SessionTestAccess.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <functional>
#include <string>

namespace olvo::test {
namespace {

// Builds three submenus under the given menu and returns their actions, ten in each of the first
// two and twelve in the third. That makes 32 entries, one for each row of the store list. The
// captions start empty. For example, the test expects the number pop-up to label submenu 1 item 9
// as "20" (10 + 9 + 1) and submenu 2 item 11 as "32" (20 + 11 + 1).
std::array<QList<QAction*>, 3> MenuItems(QMenu& menu)
{
    std::array<QList<QAction*>, 3> items;
    for (int m = 0; m < 3; ++m) {
        QMenu* sub = menu.addMenu(QStringLiteral("Program"));
        for (int i = 0; i < (m == 2 ? 12 : 10); ++i) {
            items[static_cast<size_t>(m)].push_back(sub->addAction(QString()));
        }
    }
    return items;
}

// Expected write-memory frame that carries the program name byte for byte. Callers pass the name
// already padded with blanks to 16 characters, the form the store window sends: "Gig" is expected
// as "Gig" followed by 13 blanks.
Bytes NameWrite(const std::string& name)
{
    Bytes frame{0xF0, 0x90, kAddress, kCmdWriteMemory, 0x00, 0x00, 0xC0, 0x00, 0x10};
    for (const char c : name) {
        frame.push_back(static_cast<uint8_t>(c));
    }
    frame.push_back(0xF7);
    return frame;
}

// Expected read-memory frame the window sends after a store to read back the slot's name. The slot
// address goes out as three bytes, high to low, followed by the two trailing bytes as shown.
Bytes SlotNameRead(int program)
{
    const uint32_t a = ProgramSlotAddress(program);
    return Frame(kCmdReadMemory, {static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), 0,
                                  17});
}

// Fixture that opens the device editor against the emulator and runs the program windows without a
// blocking event loop. The runModal hook shows each dialog and hands it to act, so a test drives
// the window while it is up.
class ProgramWindows : public EditorEmulatorFixture {
protected:
    ProgramWindows()
    {
        // Each test starts from the emulator's factory image.
        emulator.FillFactoryImage(0);
        around.programs = &dialogs;
        // Counts each ProgramSlotsChanged emission from the session.
        QObject::connect(&context.session, &DeviceSession::ProgramSlotsChanged, [this](int) { ++slotReads; });
    }
    // Closes an editor window that is still open, so none outlives the fixture members it was
    // built with.
    ~ProgramWindows() override { if (host.Window()) host.Window()->close(); }

    FrmEditDevice& OpenEditor()
    {
        // Discards the frames sent while the editor opens, so each test's frame expectations start
        // from an empty log.
        FrmEditDevice& e = Open(kSlot, 4);
        TakeFrames();
        return e;
    }
    // Opens the window from the tool bar; `with` acts on it while it is up
    // (a window it opens after it, the program password prompt, closes as it came).
    template <typename Window>
    void Click(int item, std::function<void(Window&)> with)
    {
        // Stored so runModal calls it once the dialog is shown. The dynamic_cast makes a dialog of
        // any other type, such as the password prompt, pass through untouched with its own result.
        act = [with](QDialog& d) {
            if (auto* window = dynamic_cast<Window*>(&d)) {
                with(*window);
            }
        };
        // Item picks the tool bar button: these tests use 1 for export, 2 for store and 3 for
        // recall.
        emit host.Window()->ImageBtn[static_cast<size_t>(item)]->Clicked();
        // Cleared so a later dialog is not handed to a lambda whose captures have gone out of
        // scope.
        act = nullptr;
    }
    // These three reach the session's images for kSlot through the test access, so tests can plant
    // state before a window opens.
    DeviceSettings& Settings() { return test::Access(context.session).Images().Settings(kSlot); }
    ParameterRecord& Program() { return test::Access(context.session).Images().Parameters(kSlot); }
    DeviceWorkRecord& Work() { return test::Access(context.session).Images().Work(kSlot); }
    // Resolves a language key in the active language, so expectations follow a language switch.
    QString Key(const char* key) const { return GetLanguageText(QString::fromLatin1(key)); }
    QString Title() const { return host.Window()->windowTitle(); }
    // Reads all 16 elements of the program name as characters, trailing blanks included, so
    // comparisons use the padded form.
    std::string ProgramName() const
    {
        std::string name;
        for (int k = 0; k < 16; ++k) {
            name.push_back(static_cast<char>(context.session.Parameters(kSlot).Elem(param::ProgramName, k)));
        }
        return name;
    }
    // Copies exactly six characters, so text must hold at least six. With admin set it goes to the
    // settings administrator password, otherwise to the program's own password parameter.
    void SetPassword(const char* text, bool admin)
    {
        for (int k = 0; k < 6; ++k) {
            if (admin) {
                Settings().At(SettingsFieldId::AdminPassword, k) = static_cast<uint8_t>(text[k]);
            } else {
                Program().Elem(param::ProgramPassword, k) = static_cast<uint8_t>(text[k]);
            }
        }
    }
    // The stored program s on the device: its name and the gain of output 1.
    void StoredProgram(int program, const std::string& name, uint16_t gain)
    {
        // Writes the name at the slot's base address. The gain is written as two bytes, high then
        // low, at the offsets of output 1's high and low gain parameters: 720 becomes 0x02 and
        // 0xD0.
        const uint32_t base = ProgramSlotAddress(program);
        emulator.SetMemory(0, base, std::vector<uint8_t>(name.begin(), name.end()));
        const uint8_t code[] = {static_cast<uint8_t>(gain >> 8), static_cast<uint8_t>(gain)};
        emulator.SetMemory(0, base + static_cast<uint32_t>(param::OutputGainHigh.ImageIndex(0, 1)), std::span(code, 1));
        emulator.SetMemory(0, base + static_cast<uint32_t>(param::OutputGainLow.ImageIndex(0, 1)), std::span(code + 1, 1));
    }
    void SavePicture(QWidget& w, const QString& name)
    {
        // Pictures go to a build-configured folder, created when missing; a failed save fails the
        // test.
        const QString folder = QStringLiteral(OLVO_PROGRAMS_PICTURES);
        QDir().mkpath(folder);
        EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name));
    }

    // Stands in for the main window's preset pop-up; MenuItems fills it with the 32 program
    // entries.
    QMenu menu;
    std::array<QList<QAction*>, 3> menuItems = MenuItems(menu);
    // Receives pop-up choices routed by RoutePopupChoice and forwards them to the open window.
    MenuTargets targets;
    std::function<void(QDialog&)> act;
    // Never asserted here; it only counts slot-list refreshes.
    int slotReads = 0;
    // The dialogs are built on this fixture's menu, targets and runModal. runModal returns
    // whatever result the dialog holds after act, so a window act never accepts reports its
    // default result.
    ProgramDialogs dialogs{ProgramDialogsSetup{.context = &context,
                                               .editors = &host,
                                               .presetMenu = [this] { return &menu; },
                                               .presetItems = [this](int m) { return menuItems[static_cast<size_t>(m)]; },
                                               .targets = &targets,
                                               .runModal = [this](QDialog& d) {
                                                   d.show();
                                                   if (act) {
                                                       act(d);
                                                   }
                                                   return d.result();
                                               }}};
};

// ---- The list ----

struct OpeningCase {
    const char* name;
    // Row index the list is expected to select, zero-based.
    uint8_t currentProgram;  // settings byte 39
    int selected;
};

class StoreListOpening : public ProgramWindows, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(StoreListOpening, SelectsTheCurrentProgramAndCopiesItsName)
{
    const OpeningCase& c = GetParam();
    OpenEditor();
    // Set after the editor opens, so the window reads this byte rather than the factory one.
    Settings()[39] = c.currentProgram;
    // Leading and trailing blanks check that the list and name box show the name unaltered.
    Work().ProgramSlotNames[5] = "  Intro lights  ";
    Click<FrmStore>(2, [&](FrmStore& d) {
        EXPECT_EQ(d.Selection(), c.selected);
        // The number label is one-based: row 5 reads "6".
        EXPECT_EQ(d.LabelComboFix->Caption(), QString::number(c.selected + 1));
        EXPECT_EQ(d.List1->count(), 32);
        EXPECT_EQ(d.List1->item(0)->text(), QStringLiteral("01: ")) << "a slot never read";
        EXPECT_EQ(d.List1->item(5)->text(), QStringLiteral("06:   Intro lights  "));
        EXPECT_EQ(d.List1->item(31)->text().left(4), QStringLiteral("32: "));
        // The name box copies a stored name only when the selected slot has one; slots never read
        // give an empty box.
        EXPECT_EQ(d.Text1->text(), c.selected == 5 ? QStringLiteral("  Intro lights  ") : QString());
        EXPECT_TRUE(Visible(d.FrameCombo1));
        EXPECT_EQ(d.windowTitle(), Key("StrStoreProgram"));
    });
}

// 5 selects row 5. 0x85 also selects row 5, since the window ignores the high bit. 40 is past the
// 32 slots and falls back to row 0.
INSTANTIATE_TEST_SUITE_P(Cases, StoreListOpening,
                         ::testing::Values(OpeningCase{"Current", 5, 5}, OpeningCase{"HighBitIgnored", 0x85, 5},
                                           OpeningCase{"NotAProgram", 40, 0}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramWindows, TheNumberPopupChoosesAProgramOnce)
{
    OpenEditor();
    // Marks the last program as protected so choosing it must show the lock label.
    Work().ProgramSlotFlags[31] = 1;
    Click<FrmStore>(2, [&](FrmStore& d) {
        int clicks = 0;
        // Counts row changes to prove a repeated choice selects nothing new.
        QObject::connect(d.List1, &QListWidget::currentRowChanged, [&clicks](int) { ++clicks; });
        // Fills the pop-up captions and checks the entry of the current selection, row 0, shown as
        // "1".
        d.NumberSelectorClicked();
        EXPECT_EQ(menuItems[0][0]->text(), QStringLiteral("1"));
        EXPECT_TRUE(menuItems[0][0]->isChecked());
        EXPECT_EQ(menuItems[1][9]->text(), QStringLiteral("20"));
        EXPECT_EQ(menuItems[2][11]->text(), QStringLiteral("32"));
        EXPECT_FALSE(menuItems[2][11]->isChecked());
        menu.hide();
        // The main window routes item 11 of the third submenu as program 31.
        RoutePopupChoice(PopupMenu::Preset3, 0, 11, targets);
        EXPECT_EQ(d.Selection(), 31);
        EXPECT_EQ(d.LabelComboFix->Caption(), QStringLiteral("32"));
        EXPECT_TRUE(Visible(d.LabelLock)) << "a protected program says so";
        // Routing program 31 again while it is selected leaves the row-change count at one.
        RoutePopupChoice(PopupMenu::Preset3, 0, 11, targets);
        EXPECT_EQ(clicks, 1) << "the same program again changes nothing";
    });
    // Closing the window clears the pop-up target, so a later choice reaches no deleted window.
    EXPECT_FALSE(targets.presetMenuItemSelected) << "the pop-up serves no closed window";
}

// ---- Store ----

TEST_F(ProgramWindows, AStoreWritesTheNameThenStoresIntoTheSlot)
{
    OpenEditor();
    Click<FrmStore>(2, [&](FrmStore& d) {
        // Programs are zero-based here: 7 is shown as P8 in the title.
        d.PresetMenuItemSelected(7);
        d.Text1->setText(QStringLiteral("Gig"));
        // Answers yes to the "are you sure" question the store asks.
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // Order on the wire: name write (padded to 16), store command for program 7, then a read-back
    // of the slot name that refreshes the list.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{NameWrite("Gig             "), Frame(kCmdStoreProgram, {7}),
                                               SlotNameRead(7)}));
    const std::vector<uint8_t> slot = emulator.Memory(0, ProgramSlotAddress(7), 16);
    EXPECT_EQ(std::string(slot.begin(), slot.end()), "Gig             ");
    EXPECT_EQ(Work().ProgramSlotNames[7], "Gig             ");
    // The stored program becomes current, both in the session's settings and in the device's
    // memory.
    EXPECT_EQ(context.session.Settings(kSlot)[39], 7);
    EXPECT_EQ(emulator.Memory(0, 39, 1)[0], 7);
    // The title shows the one-based number and the name without its padding.
    EXPECT_EQ(Title(), QStringLiteral("Stage left - IP:127.0.0.1 - P8: Gig"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, Key("StrAreyuoSure"));
    // The store releases the polling hold it took.
    EXPECT_FALSE(context.session.Links().PollHoldFlag);
}

TEST_F(ProgramWindows, AnAdministratorStoresProtectionPasswordAndLocksWithTheProgram)
{
    Work().AdminFlag = 1;
    OpenEditor();
    SetPassword("Adm1n!", true);
    Click<FrmStore>(2, [&](FrmStore& d) {
        ASSERT_NE(d.Frame1, nullptr);
        EXPECT_TRUE(Visible(d.CheckLockProgram));
        EXPECT_FALSE(Visible(d.LabelLock));
        d.PresetMenuItemSelected(2);
        d.Text1->setText(QStringLiteral("Locked show"));
        d.CheckLockProgram->setChecked(true);
        // Choosing an own password reveals the new password box.
        d.Frame1->CheckPwdAdmin->click();  // an own password
        EXPECT_TRUE(Visible(d.Frame1->Text2));
        d.Frame1->Text2->setText(QStringLiteral("s3cret"));
        d.Frame1->NewPasswordEntered();
        // These two rows come out as 0x10 in each of the two lock mask bytes written below.
        d.Frame1->Check1[4]->click();
        d.Frame1->Check1[12]->click();
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
    });
    // The administrator's protect flag goes first, then the password and both mask bytes, then the
    // name, the store command and the read-back.
    const Bytes protect{0xF0, 0x90, kAddress, kCmdWriteMemory, 0x00, 0x00, 0xD0, 0x00, 0x01, 0x01, 0xF7};
    const Bytes locks{0xF0, 0x90, kAddress, kCmdWriteMemory, 0x00, 0x07, 0x89, 0x00, 0x08,
                      's', '3', 'c', 'r', 'e', 't', 0x10, 0x10, 0xF7};
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{protect, locks, NameWrite("Locked show     "),
                                               Frame(kCmdStoreProgram, {2}), SlotNameRead(2)}));
    const std::vector<uint8_t> stored = emulator.Memory(0, ProgramSlotAddress(2), kParameterImageSize);
    EXPECT_EQ(stored[param::ProgramFlag.image], 1);
    EXPECT_EQ(std::string(stored.begin() + param::ProgramPassword.image, stored.begin() + param::ProgramPassword.image + 6),
              "s3cret");
    EXPECT_EQ(stored[param::ProgramLockMask.image], 0x10);
    EXPECT_EQ(stored[param::ProgramLockMask.image + 1], 0x10);
    EXPECT_EQ(Work().ProgramSlotFlags[2], 1);
    EXPECT_EQ(Work().ProgramSlotNames[2], "Locked show     ");
    // The program now locks with a password the administrator has not typed: it is offered.
    EXPECT_EQ(messages.shown.back().title, Key("StrProgramLockedLc"));
}

TEST_F(ProgramWindows, AProgramWithAnotherPasswordStoresItsOwnLocksUntilThePasswordIsTyped)
{
    Work().AdminFlag = 1;
    OpenEditor();
    SetPassword("Adm1n!", true);
    SetPassword("Other7", false);
    // A lock already set under another password shows as a checked row the administrator cannot
    // change.
    Program().Elem(param::ProgramLockMask, 1) = 0x02;
    Click<FrmStore>(2, [&](FrmStore& d) {
        EXPECT_FALSE(d.Frame1->Check1[1]->isEnabled());
        EXPECT_TRUE(d.Frame1->Check1[1]->isChecked());
        EXPECT_TRUE(Visible(d.Frame1->Frame2[0]));
        // Differs from the program password only in case, and is refused: the comparison is case
        // sensitive.
        d.Frame1->Text3->setText(QStringLiteral("other7"));
        d.Frame1->CurrentPasswordEntered();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Key("StrWrongPassword"));
        EXPECT_EQ(messages.shown[0].title, Key("StrInsertPassword"));
        EXPECT_TRUE(d.Frame1->Text3->text().isEmpty()) << "a refused password leaves the box";
        d.Text1->setText(QStringLiteral("Kept"));
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
    });
    // Only the protect flag goes before the name: password and locks stay the program's.
    const std::vector<Bytes> frames = TakeFrames();
    // Four frames: protect flag, name, store command and read-back, with no password or lock
    // write.
    ASSERT_EQ(frames.size(), 4u);
    // Compares from byte 4 on, past the frame header, to the address and length of the protect
    // write.
    EXPECT_EQ(Bytes(frames[0].begin() + 4, frames[0].begin() + 9), (Bytes{0x00, 0x00, 0xD0, 0x00, 0x01}));
    EXPECT_EQ(frames[1], NameWrite("Kept            "));
}

TEST_F(ProgramWindows, NoToTheQuestionLeavesTheWindowOpenAndTheTablesAsTheyWere)
{
    Work().AdminFlag = 1;
    OpenEditor();
    // Snapshots taken before the window opens, so a refused store can be shown to change nothing.
    const ParameterRecord before = context.session.Parameters(kSlot);
    const DeviceWorkRecord work = context.session.Work(kSlot);
    Click<FrmStore>(2, [&](FrmStore& d) {
        d.Text1->setText(QStringLiteral("Maybe"));
        d.CheckLockProgram->setChecked(true);
        messages.answer = kMessageNo;
        d.ApplyStoreChoice(0);
        // No keeps the window up and records no transfer.
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Transferred());
    });
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(context.session.Parameters(kSlot), before);
    EXPECT_EQ(context.session.Work(kSlot).ProgramSlotFlags, work.ProgramSlotFlags);
}

struct RefusedNameCase {
    const char* name;
    // Text typed into the name box; boxEmptied tells whether the refusal clears it.
    QString typed;
    bool boxEmptied;
};

class StoreNames : public ProgramWindows, public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(StoreNames, ThatCannotBeStoredAreRefusedBeforeAnythingIsSent)
{
    const RefusedNameCase& c = GetParam();
    OpenEditor();
    Click<FrmStore>(2, [&](FrmStore& d) {
        d.Text1->setText(c.typed);
        d.ApplyStoreChoice(0);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Key("StrPleaseinputavalidname"));
        EXPECT_EQ(d.Text1->text().isEmpty(), c.boxEmptied);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(TakeFrames().empty());
}

// A name of blanks only is refused with the box kept; a name with an accented letter is refused
// with the box emptied.
INSTANTIATE_TEST_SUITE_P(Cases, StoreNames,
                         ::testing::Values(RefusedNameCase{"Blanks", QStringLiteral("    "), false},
                                           RefusedNameCase{"Accented", QStringLiteral("Caf\u00E9 set"), true}),
                         [](const ::testing::TestParamInfo<RefusedNameCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramWindows, AUserCannotStoreOverAProtectedProgram)
{
    OpenEditor();
    // Set after opening: a user, not an administrator, faces a protected slot.
    Work().ProgramSlotFlags[3] = 1;
    Click<FrmStore>(2, [&](FrmStore& d) {
        // Only an administrator sees the lock checkbox.
        EXPECT_FALSE(Visible(d.CheckLockProgram));
        d.ListClicked(3);
        EXPECT_TRUE(Visible(d.LabelLock));
        d.Text1->setText(QStringLiteral("Over"));
        d.ApplyStoreChoice(0);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Key("StrLockedProgram"));
        EXPECT_EQ(messages.shown[0].title, Key("StrStoreProgram"));
    });
    EXPECT_TRUE(TakeFrames().empty());
}

// A store or recall the device did not take leaves the program's name, the
// stored programs' names, the program number and the title as they were.
struct FailureCase {
    const char* name;
    EmulatorFault fault;
    // Counts the frames the emulator answers before the fault takes effect: 0 fails the name write
    // itself, 1 lets the name write through and fails the store command.
    int after;         // frames answered before the fault
    bool nameOnDevice; // the name write went through
};

class FailedStore : public ProgramWindows, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedStore, KeepsNamesNumberAndTitle)
{
    const FailureCase& c = GetParam();
    OpenEditor();
    // Makes program 1 current and refreshes the title, so an unchanged number and title can be
    // checked after the failure.
    Settings()[39] = 1;
    host.Window()->SettingsChanged(kSlot);
    Work().ProgramSlotNames[4] = "Old slot name   ";
    const std::string oldName = ProgramName();
    const QString title = Title();
    // Arms the chosen fault on the emulator after c.after answered frames.
    emulator.SetFault(0, c.fault, -1, 0, c.after);
    Click<FrmStore>(2, [&](FrmStore& d) {
        d.PresetMenuItemSelected(4);
        d.Text1->setText(QStringLiteral("New name"));
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
        ASSERT_TRUE(d.Transferred());
        EXPECT_EQ(*d.Transferred(), ProgramTransfer::Failed);
    });
    // The session's program name follows the device: it changes only when the name write was
    // answered before the fault.
    EXPECT_EQ(ProgramName(), c.nameOnDevice ? "New name        " : oldName);
    EXPECT_EQ(Work().ProgramSlotNames[4], "Old slot name   ");
    EXPECT_EQ(context.session.Settings(kSlot)[39], 1);
    EXPECT_EQ(Title(), title);
    // A failed transfer leaves the device marked inactive.
    EXPECT_FALSE(context.session.Device(kSlot).Active);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStore,
                         ::testing::Values(FailureCase{"NameWriteDropped", EmulatorFault::DropLink, 0, false},
                                           FailureCase{"StoreCommandDropped", EmulatorFault::DropLink, 1, true},
                                           FailureCase{"StoreCommandUnanswered", EmulatorFault::Silent, 1, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramWindows, AnOfflineDeviceIsRefusedWithoutSending)
{
    OpenEditor();
    // Marks the device offline directly, without any traffic.
    test::Access(context.session).Devices()[kSlot].Active = false;
    const ParameterRecord before = context.session.Parameters(kSlot);
    const QString title = Title();
    Click<FrmStore>(2, [&](FrmStore& d) {
        // The store button is disabled for an offline device.
        EXPECT_FALSE(d.LabelButton[0]->myEnable());
        d.Text1->setText(QStringLiteral("Offline"));
        d.ApplyStoreChoice(0);
        EXPECT_TRUE(d.isVisible());
    });
    // The store itself refuses an offline device too, and says nothing changed.
    EXPECT_EQ(dialogs.Programs().Store(kSlot, 3, QStringLiteral("Offline"), std::nullopt), ProgramTransfer::Refused);
    EXPECT_EQ(dialogs.Programs().Recall(kSlot, 3), ProgramTransfer::Refused);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(context.session.Parameters(kSlot), before);
    EXPECT_EQ(Title(), title);
}

// ---- Recall ----

TEST_F(ProgramWindows, ARecallMakesTheSlotTheCurrentProgramAndShowsIt)
{
    FrmEditDevice& e = OpenEditor();
    // 420 + 300 = 720 is written as the two gain bytes of output 1, read back below as one word.
    StoredProgram(6, "Chapel          ", 420 + 300);
    // The level page is opened so a gain slider exists to show the recalled value.
    emit e.UCBtnPage[13]->Click();  // the level page shows every gain
    const QString before = e.UCSliderGain[5]->valueText();
    // Set so the recall can be seen clearing output marks.
    test::Access(context.session).Images().Work(kSlot).OutputMarkFlags[2] = 1;
    Click<FrmStore>(3, [&](FrmStore& d) {
        // In recall mode the name box and the number pop-up frame are hidden.
        EXPECT_FALSE(Visible(d.Text1));
        EXPECT_FALSE(Visible(d.FrameCombo1));
        EXPECT_EQ(d.windowTitle(), Key("StrRecallProgram"));
        d.ListClicked(6);
        // The first answer is no: the window stays up and nothing is sent. The second answer, yes,
        // recalls.
        messages.answer = kMessageNo;
        d.ApplyStoreChoice(0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(TakeFrames().empty());
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
    });
    // The recall command comes first; every later frame is a memory read that reloads the device
    // image.
    const std::vector<uint8_t> commands = Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], kCmdRecallProgram);
    EXPECT_EQ(std::count(commands.begin() + 1, commands.end(), kCmdReadMemory), static_cast<long>(commands.size()) - 1);
    EXPECT_EQ(ProgramName(), "Chapel          ");
    // The high and low gain bytes combine to 720.
    EXPECT_EQ(context.session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 1), 720);
    EXPECT_EQ(context.session.Settings(kSlot)[39], 6);
    EXPECT_EQ(Title(), QStringLiteral("Stage left - IP:127.0.0.1 - P7: Chapel"));
    // The slider is redrawn from the reloaded image.
    EXPECT_NE(e.UCSliderGain[5]->valueText(), before);
    EXPECT_EQ(context.session.Work(kSlot).OutputMarkFlags[2], 0);
    // The recall resumes device sends when it ends.
    EXPECT_FALSE(context.session.Links().SuspendDeviceSend);
    const QString question = messages.shown[0].text;
    EXPECT_EQ(question, Key("StrThesystemwilloverwritethecurrentsettings") + QStringLiteral("\r\n") +
                            Key("Strdoyouwanttocontinue"));
}

TEST_F(ProgramWindows, ARecallTheDeviceDidNotTakeKeepsProgramNumberAndTitle)
{
    OpenEditor();
    StoredProgram(6, "Chapel          ", 720);
    const std::string oldName = ProgramName();
    const QString title = Title();
    // Drops the link from the first frame, so the recall command itself fails.
    emulator.SetFault(0, EmulatorFault::DropLink);
    Click<FrmStore>(3, [&](FrmStore& d) {
        d.ListClicked(6);
        messages.answer = kMessageYes;
        d.ApplyStoreChoice(0);
        EXPECT_EQ(d.Transferred(), ProgramTransfer::Failed);
    });
    EXPECT_EQ(ProgramName(), oldName);
    // The program number stays at its factory value, 0.
    EXPECT_EQ(context.session.Settings(kSlot)[39], 0);
    EXPECT_EQ(Title(), title);
}

// ---- Export ----

TEST_F(ProgramWindows, TheExportWindowChoosesTheFilesLocksAndCancelSavesNothing)
{
    Work().AdminFlag = 1;
    OpenEditor();
    SetPassword("Adm1n!", true);
    // The file goes into a Preset folder under the test's temporary directory.
    QDir(dir.path()).mkpath(QStringLiteral("Preset"));
    const QString path = dir.path() + QStringLiteral("/Preset/Tour.o48");
    int fileDialogs = 0;
    // Stands in for the file chooser, counting each call and always returning the same path.
    host.chooseChannelFile = [&](ChannelFileKind, bool, const QString&, const QString&) {
        ++fileDialogs;
        return path;
    };
    Click<FrmExportProgram>(1, [&](FrmExportProgram& d) {
        EXPECT_EQ(d.windowTitle(), Key("StrProgramLocksLc"));
        // The export opens with the administrator's password chosen, so the new password box is
        // hidden.
        EXPECT_TRUE(d.Frame1->CheckPwdAdmin->isChecked());
        EXPECT_FALSE(Visible(d.Frame1->Text2));
        EXPECT_FALSE(Visible(d.Frame1->Check1[2])) << "the export has no hard limiter row";
        // Choice 1 cancels: no file chooser opens and nothing is written.
        d.ApplyLockChoice(1);
    });
    EXPECT_EQ(fileDialogs, 0);

    Click<FrmExportProgram>(1, [&](FrmExportProgram& d) {
        // This lock row comes out as 0x08 in the second mask byte of the file.
        d.Frame1->Check1[3]->click();
        d.ApplyLockChoice(0);
    });
    EXPECT_EQ(fileDialogs, 1);
    const std::optional<ProgramFileData> file = ReadProgramFile(ReadTestFile(path));
    ASSERT_TRUE(file);
    // The program's parameters start at kImageBlockParameterStart inside the file's image block.
    const uint8_t* program = file->images.data() + kImageBlockParameterStart;
    // The export locks with the administrator's password; the device's own program password stays
    // untouched.
    EXPECT_EQ(std::string(program + param::ProgramPassword.image, program + param::ProgramPassword.image + 6), "Adm1n!");
    EXPECT_EQ(program[param::ProgramLockMask.image + 1], 0x08);
    EXPECT_EQ(context.session.Parameters(kSlot).Elem(param::ProgramPassword, 0), 0) << "the device keeps its own";

    // Without a lock the file carries no password either.
    Click<FrmExportProgram>(1, [&](FrmExportProgram& d) { d.ApplyLockChoice(0); });
    const std::optional<ProgramFileData> open = ReadProgramFile(ReadTestFile(path));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->images[kImageBlockParameterStart + param::ProgramPassword.image], 0);
}

// ---- Program password ----

TEST_F(ProgramWindows, ThePromptTakesTheRightPasswordAfterAStoreAndTheEditorFollows)
{
    Work().AdminFlag = 1;
    FrmEditDevice& e = OpenEditor();
    SetPassword("Other7", false);
    Program().Elem(param::ProgramLockMask, 1) = 1 << 3;  // output crossover, PEQ and FIR
    // The page of the locked blocks opens read-only while the program password is unknown.
    emit e.UCBtnPage[5]->Click();
    EXPECT_TRUE(e.EqEditLocked());
    // Yes to the question asking for the program password, which opens the prompt.
    messages.answer = kMessageYes;
    // Serves both dialogs the store button brings up: the store window is closed unused, and the
    // password prompt is driven through three entries.
    act = [&](QDialog& d) {
        if (auto* store = dynamic_cast<FrmStore*>(&d)) {
            store->reject();
            return;
        }
        auto& prompt = dynamic_cast<FrmPwdProgram&>(d);
        EXPECT_EQ(prompt.windowTitle(), Key("StrPROGRAMPASSWORDlc"));
        EXPECT_EQ(prompt.Text1->echoMode(), QLineEdit::Password);
        // Differs in case only, so it is refused with a message and the box is cleared.
        prompt.Text1->setText(QStringLiteral("other7"));
        prompt.PasswordEntered();
        EXPECT_EQ(messages.shown.back().text, Key("StrWrongPassword"));
        EXPECT_EQ(messages.shown.back().title, Key("StrPROGRAMPASSWORDlc"));
        EXPECT_TRUE(prompt.Text1->text().isEmpty()) << "a wrong password leaves the box";
        // Five characters instead of six: no check is made and the text stays.
        prompt.Text1->setText(QStringLiteral("Other"));
        prompt.PasswordEntered();
        EXPECT_EQ(prompt.Text1->text(), QStringLiteral("Other")) << "a malformed entry stays as typed";
        prompt.Text1->setText(QStringLiteral("Other7"));
        prompt.PasswordEntered();
        EXPECT_TRUE(prompt.Accepted());
    };
    emit e.ImageBtn[2]->Clicked();
    act = nullptr;
    EXPECT_EQ(messages.shown[0].text, Key("StrPleaseinserttheprogrampassword") + QStringLiteral("\r\n") +
                                          Key("Strdoyouwanttocontinue"));
    // The right program password gives access, and the editor unlocks the blocks without reopening
    // the page.
    EXPECT_EQ(HasAdminAccess(context.session.Images(), context.passwords, kSlot), 1);
    EXPECT_FALSE(e.EqEditLocked()) << "the program's locked blocks open at once";
}

TEST_F(ProgramWindows, AfterThreeWrongPasswordsThePromptWaits)
{
    OpenEditor();
    SetPassword("Other7", false);
    bool accepted = true;
    act = [&](QDialog& d) {
        auto& prompt = dynamic_cast<FrmPwdProgram&>(d);
        // Three wrong entries use up the allowed tries, so the box is disabled.
        for (const char* wrong : {"other7", "Other8", "0ther7"}) {
            EXPECT_TRUE(prompt.Text1->isEnabled());
            prompt.Text1->setText(QString::fromLatin1(wrong));
            prompt.PasswordEntered();
        }
        EXPECT_FALSE(prompt.Text1->isEnabled()) << "the fourth try waits";
        // Re-enabled to force a fourth entry; even the right password is refused with the wait
        // message.
        prompt.Text1->setEnabled(true);
        prompt.Text1->setText(QStringLiteral("Other7"));
        prompt.PasswordEntered();
        EXPECT_EQ(messages.shown.back().text, Key("StrWaitBeforeNextPassword"));
        accepted = prompt.Accepted();
    };
    dialogs.ShowProgramPassword(kSlot);
    EXPECT_FALSE(accepted);
    // The count is the device's: a new window waits as well.
    act = [&](QDialog& d) {
        auto& prompt = dynamic_cast<FrmPwdProgram&>(d);
        prompt.Text1->setText(QStringLiteral("Other7"));
        prompt.PasswordEntered();
        accepted = prompt.Accepted();
    };
    dialogs.ShowProgramPassword(kSlot);
    EXPECT_FALSE(accepted);
    // No refused entry is kept as the entered program password.
    EXPECT_EQ(context.passwords.EnteredProgramPassword[kSlot][0], 0);

    // Its own clock past the pause, a window takes the right one.
    int64_t now = 0;
    PasswordAttempts attempts;
    FrmPwdProgram prompt(FrmPwdProgramSetup{.session = &context.session,
                                            .passwords = &context.passwords,
                                            .attempts = &attempts,
                                            .clock = [&now] { return now; }},
                         kSlot);
    for (int k = 0; k < 3; ++k) {
        prompt.Text1->setText(QStringLiteral("wrong!"));
        prompt.PasswordEntered();
    }
    // Advancing exactly kWaitMs ends the pause, so the right password is taken and its sixth
    // character stored.
    now += PasswordAttempts::kWaitMs;
    prompt.Text1->setEnabled(true);
    prompt.Text1->setText(QStringLiteral("Other7"));
    prompt.PasswordEntered();
    EXPECT_TRUE(prompt.Accepted());
    EXPECT_EQ(context.passwords.EnteredProgramPassword[kSlot][5], '7');
}

// ---- Pictures ----

TEST_F(ProgramWindows, PicturesOfTheWindowsInBothLanguages)
{
    Work().AdminFlag = 1;
    OpenEditor();
    for (int s = 0; s < 32; ++s) {
        // Every third slot gets a name ("Show 1", "Show 4", …) and the rest stay empty, so the
        // pictures show both kinds of row.
        Work().ProgramSlotNames[static_cast<size_t>(s)] = s % 3 == 0 ? "Show " + std::to_string(s + 1) : "";
    }
    // A protected slot, selected below, shows the lock label in the pictures.
    Work().ProgramSlotFlags[3] = 1;
    Settings().At(SettingsFieldId::UserLockMask, 0) = 1;  // a user-mode lock of bit 8 shows its row
    // Index 0 is pictured with the _en suffix and 1 with _es. The loop ends in the second
    // language, which the later _es pictures use.
    for (int language : {0, 1}) {
        context.language.table.SetLanguageIndex(language);
        context.language.RefreshLanguage();
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        Click<FrmStore>(2, [&](FrmStore& d) {
            d.ListClicked(3);
            SavePicture(d, QStringLiteral("store_admin") + suffix);
        });
        Click<FrmStore>(3, [&](FrmStore& d) { SavePicture(d, QStringLiteral("recall") + suffix); });
        Click<FrmExportProgram>(1, [&](FrmExportProgram& d) {
            d.Frame1->CheckPwdAdmin->click();
            SavePicture(d, QStringLiteral("export") + suffix);
        });
    }
    // A program locked with another password: first its rows read-only, then a new password.
    SetPassword("Other7", false);
    // Another program password with lock bits set, so the first picture shows rows that cannot be
    // changed.
    Program().Elem(param::ProgramLockMask, 1) = 0x21;
    Click<FrmStore>(2, [&](FrmStore& d) {
        SavePicture(d, QStringLiteral("store_locked_program_es.png"));
        d.Frame1->Text3->setText(QStringLiteral("Other7"));
        d.Frame1->CurrentPasswordEntered();
        // The window's third choice, pictured afterwards as the new-password state.
        d.ApplyStoreChoice(2);
        SavePicture(d, QStringLiteral("store_new_password_es.png"));
    });
    // Back to user mode, no user lock and the first language for the last picture.
    Work().AdminFlag = 0;
    Settings().At(SettingsFieldId::UserLockMask, 0) = 0;
    context.language.table.SetLanguageIndex(0);
    context.language.RefreshLanguage();
    Click<FrmStore>(2, [&](FrmStore& d) { SavePicture(d, QStringLiteral("store_user_en.png")); });
}

} // namespace
} // namespace olvo::test
