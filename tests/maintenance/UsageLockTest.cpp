// The usage lock from end to end on an emulated device: found at connect,
// its bits with every status poll, its record and the tile's counters with
// every device-lock tick, set on the settings page, and lifted in the
// editor's unlock dialog or on the page.

#include "maintenance/AccessWindows.h"
#include "maintenance/DeviceLockPage.h"
#include "maintenance/FrmDevLockPwd.h"
#include "maintenance/MaintenanceFixture.h"

#include "controls/SkinCommon.h"
#include "devicelist/ConnectSequence.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "support/ShellAround.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>

namespace olvo::test {
namespace {

// Index of the status-row byte carrying the lock bits: these tests read 0x10 there as active and
// 0x30 as active and locked.
constexpr int kLockRow = 61;

class UsageLockTest : public MaintenanceFixture {
protected:
    UsageLockTest()
    {
        // The tiles take their lock bytes for a slot from the usage lock, so the tile's lines
        // follow the lock's record.
        tiles.lockRecord = [this](int slot) { return usageLock.TileBytes(slot); };
    }

    // The lock lines the device's tile shows.
    LockLines TileLines() const
    {
        // With no open tile this gives two empty lines; label 0 holds the cycles line and label 1
        // the time line.
        const FrmDevice* tile = tiles.Tile(kSlot);
        return tile ? LockLines{tile->Label1(0)->Caption(), tile->Label1(1)->Caption()} : LockLines{};
    }

    // The device connects: the session signals it and the usage lock asks.
    void Connect()
    {
        // The device is made inactive first, so each call goes through a fresh connect and the
        // record is read anew.
        Access(context.session).Devices()[kSlot].Active = false;
        context.session.SetConnected(kSlot, true);
    }
};

TEST_F(UsageLockTest, AtConnectADeviceWithALockIsFoundAndOneWithoutStaysWithout)
{
    emulator.SetUsageLock(0, EmulatedUsageLock{.present = true, .cycleLimit = 12, .hourLimit = 30});
    Connect();
    // Connecting sends exactly one command, the lock read.
    EXPECT_EQ(Commands(), std::vector<uint8_t>{kCmdReadUsageLock});
    EXPECT_TRUE(usageLock.Available(kSlot));
    EXPECT_EQ(usageLock.Record(kSlot).CycleLimit(), 12);
    EXPECT_EQ(usageLock.Record(kSlot).HourLimit(), 30);

    // Without the lock the device acknowledges the command as one it does
    // not know; it stays on line and nobody is told.
    emulator.SetUsageLock(0, EmulatedUsageLock{});
    QElapsedTimer clock;
    clock.start();
    Connect();
    // The unknown-command acknowledgement ends the read in under two seconds; the device stays
    // active and the record stays empty.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(usageLock.Available(kSlot));
    EXPECT_EQ(usageLock.Record(kSlot), DeviceLockRecord{});
    EXPECT_TRUE(context.session.Device(kSlot).Active);

    // A device that does not answer at all stays on line too.
    emulator.SetFault(0, EmulatorFault::Silent, 1);
    Connect();
    EXPECT_FALSE(usageLock.Available(kSlot));
    EXPECT_TRUE(context.session.Device(kSlot).Active);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(UsageLockTest, TheConnectDialogsConnectLearnsTheLockAfreshEachTime)
{
    Access(context.session).Devices()[kSlot].Active = false;
    emulator.SetUsageLock(0, EmulatedUsageLock{.present = true});
    DeviceConnector connector(context);
    // SendConnectDevice reads the lock as part of connecting.
    ASSERT_TRUE(connector.SendConnectDevice(kSlot, ConnectDirection::ReadDevice));
    EXPECT_TRUE(usageLock.Available(kSlot));

    context.session.Disconnect(kSlot);
    emulator.SetUsageLock(0, EmulatedUsageLock{});  // another firmware since
    // After the disconnect the link is reopened on the loopback address. The second connect reads
    // the lock again rather than remembering it, so the lock is found gone.
    test::Access(context.session).Links().Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000);
    ASSERT_TRUE(connector.SendConnectDevice(kSlot, ConnectDirection::ReadDevice));
    EXPECT_FALSE(usageLock.Available(kSlot));
}

TEST_F(UsageLockTest, PollsBringTheBitsAndTheTickTheCountersOfAnActiveLockOnly)
{
    EmulatedUsageLock lock = ActiveUsageLock("OPEN", false);
    // With status 0 the lock is set but not active, so the tick sends nothing and the tile keeps
    // its lines.
    lock.status = 0;  // set, not yet active
    emulator.SetUsageLock(0, lock);
    tiles.OpenDeviceTile(kSlot);
    const LockLines before = TileLines();
    Connect();
    Commands();
    context.session.PollDeviceLocks();
    EXPECT_TRUE(Commands().empty());  // no active lock: the tick asks nothing
    EXPECT_EQ(TileLines(), before);

    emulator.SetUsageLock(0, ActiveUsageLock("OPEN", false));
    context.session.PollStatus(kSlot);
    // After a status poll the row shows 0x10, active, without the locked bit.
    EXPECT_EQ(context.session.Status(kSlot)[kLockRow] & 0x30, 0x10);
    EXPECT_TRUE(usageLock.Record(kSlot).Active());
    EXPECT_FALSE(usageLock.ReportsLocked(kSlot));
    Commands();
    context.session.PollDeviceLocks();
    EXPECT_EQ(Commands(), std::vector<uint8_t>{kCmdReadUsageLock});
    // The tick reads the record, and the tile shows 7 available cycles and a time of 1 D: 1 H: 5
    // M.
    EXPECT_EQ(TileLines().cycles, olvo::Text("StrAVAILABLEONOFF") + QStringLiteral(" = 7"));
    EXPECT_EQ(TileLines().time, olvo::Text("StrMAXTIMEON") + QStringLiteral(" = 1 D: 1 H: 5 M"));

    // Used up: the device reports itself locked.
    emulator.SetUsageLock(0, ActiveUsageLock("OPEN", true));
    context.session.PollStatus(kSlot);
    EXPECT_TRUE(usageLock.ReportsLocked(kSlot));
}

TEST_F(UsageLockTest, TheTileShowsTheCountersOfItsDevice)
{
    tiles.OpenDeviceTile(kSlot);
    FrmDevice* tile = tiles.Tile(kSlot);
    ASSERT_NE(tile, nullptr);
    const int plainHeight = tile->HeightTwips();
    EmulatedUsageLock lock = ActiveUsageLock("OPEN", false);
    // lockFlags 1 enables cycles only, so the cycles label shows, the time label stays hidden and
    // the tile grows to fit.
    lock.lockFlags = 1;  // power cycles only
    emulator.SetUsageLock(0, lock);
    Connect();
    context.session.PollStatus(kSlot);
    context.session.PollDeviceLocks();
    EXPECT_TRUE(tile->Frame1()->isVisibleTo(tile));
    EXPECT_TRUE(tile->Label1(0)->isVisibleTo(tile->Frame1()));
    EXPECT_FALSE(tile->Label1(1)->isVisibleTo(tile->Frame1()));
    EXPECT_EQ(tile->Label1(0)->Caption(), olvo::Text("StrAVAILABLEONOFF") + QStringLiteral(" = 7"));
    EXPECT_GT(tile->HeightTwips(), plainHeight);

    // Lifted on the device: the next poll folds the lines away.
    emulator.SetUsageLock(0, EmulatedUsageLock{.present = true});
    context.session.PollStatus(kSlot);
    EXPECT_FALSE(tile->Frame1()->isVisibleTo(tile));
    EXPECT_EQ(tile->HeightTwips(), plainHeight);
}

// The editor's unlock timer offers the dialog once per set-up; the dialog
// sends the password and closes when the device takes it.
class UnlockDialogTest : public UsageLockTest {
protected:
    UnlockDialogTest()
    {
        // Hooking the access windows into the shell lets the editor's timer open the unlock
        // dialog.
        around.access = &access;
        emulator.SetUsageLock(0, ActiveUsageLock("LET ME IN", true));
    }

    // Answers the next modal dialog with the given passwords, one try each,
    // then leaves it with CLOSE unless one was taken.
    void AnswerDialog(std::vector<QString> passwords)
    {
        // The dialog is modal, so DevLockTimerTick blocks inside it. The zero-delay timer fires
        // within that loop, counts the dialog and types the passwords in turn. It stops as soon as
        // the dialog hides after a password is taken, and otherwise clicks CLOSE.
        QTimer::singleShot(0, [this, passwords] {
            auto* dialog = qobject_cast<FrmDevLockPwd*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogs += 1;
            for (const QString& p : passwords) {
                dialog->PasswordBox()->setText(p);
                dialog->SendUnlockPassword();
                if (!dialog->isVisible()) {
                    return;
                }
            }
            dialog->CloseButton()->Click();
        });
    }

    // The editor open on the device, which has connected and reported itself locked.
    FrmEditDevice& LockedEditor()
    {
        // The editor opens before the device connects. The status poll then sets the locked
        // report, and Commands() clears what has been sent so far.
        FrmEditDevice& editor = Open(kSlot, 4);
        Connect();
        context.session.PollStatus(kSlot);
        Commands();
        return editor;
    }

    AccessWindows access{AccessWindowsSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle,
                                       .parent = []() -> QWidget* { return nullptr; }, .promptAnchor = [](int) -> QWidget* { return nullptr; }}};
    int dialogs = 0;
};

TEST_F(UnlockDialogTest, AWrongPasswordIsRefusedAndTheRightOneUnlocks)
{
    FrmEditDevice& editor = LockedEditor();
    // "LET ME OUT" is refused, and "LET ME IN   " matches once its trailing blanks are dropped.
    AnswerDialog({QStringLiteral("LET ME OUT"), QStringLiteral("LET ME IN   ")});
    editor.DevLockTimerTick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrWrongPassword")});
    // Both tries went out as blank-padded 16-byte blocks; trailing blanks typed count for nothing.
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The unlock frame is the header, the command, the 16-byte blank-padded password and 0xF7.
    Bytes right{0xF0, 0x90, kAddress, kCmdUnlockDevice};
    for (char c : std::string("LET ME IN       ")) {
        right.push_back(static_cast<uint8_t>(c));
    }
    right.push_back(0xF7);
    EXPECT_EQ(frames[1], right);
    EXPECT_EQ(emulator.UsageLock(0).status, 0);
    EXPECT_FALSE(usageLock.ReportsLocked(kSlot));
    // Unlocking clears the record's kinds byte as well as the device's status.
    EXPECT_EQ(usageLock.Record(kSlot).bytes[1], 0);

    // Once per set-up.
    emulator.SetUsageLock(0, ActiveUsageLock("LET ME IN", true));
    context.session.PollStatus(kSlot);
    editor.DevLockTimerTick();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(UnlockDialogTest, ClosedItStaysLockedAndComesBackWithTheNextSetUp)
{
    FrmEditDevice& editor = LockedEditor();
    // Empty answers just close the dialog; the second tick offers nothing, so the count stays 1
    // and the device stays locked.
    AnswerDialog({});
    editor.DevLockTimerTick();
    AnswerDialog({});
    editor.DevLockTimerTick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(usageLock.ReportsLocked(kSlot));

    int slot = kSlot;
    // InitGUI starts a new set-up, so the dialog is offered again.
    editor.InitGUI(slot);
    editor.DevLockTimerTick();
    EXPECT_EQ(dialogs, 2);
    // Not while a wizard is linked.
    editor.InitGUI(slot);
    // With a wizard linked, the timer offers nothing even after a new set-up.
    context.shell.wizardLinked = true;
    editor.DevLockTimerTick();
    EXPECT_EQ(dialogs, 2);
}

TEST_F(UnlockDialogTest, AfterThreeRefusalsTheNextTryWaits)
{
    FrmEditDevice& editor = LockedEditor();
    AnswerDialog({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("LET ME IN")});
    editor.DevLockTimerTick();
    // Only three unlock commands go out: after three refusals the throttle holds back the fourth
    // try, even though it is the right password.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{kCmdUnlockDevice, kCmdUnlockDevice, kCmdUnlockDevice}));
    EXPECT_TRUE(usageLock.ReportsLocked(kSlot));

    // After the wait and a new set-up, the right password goes through.
    now += PasswordThrottle::kWaitMs;
    int slot = kSlot;
    editor.InitGUI(slot);
    AnswerDialog({QStringLiteral("LET ME IN")});
    editor.DevLockTimerTick();
    EXPECT_FALSE(usageLock.ReportsLocked(kSlot));
}

TEST_F(UsageLockTest, ADeviceWithoutTheLockNeverShowsLinesOrTheDialog)
{
    // A local AccessWindows wires the dialog in for this test alone.
    AccessWindows access(AccessWindowsSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle,
                                       .parent = []() -> QWidget* { return nullptr; }, .promptAnchor = [](int) -> QWidget* { return nullptr; }});
    around.access = &access;
    FrmEditDevice& editor = Open(kSlot, 4);
    std::array<uint8_t, 64> status{};
    // The lock bits in the status row are ignored when the device has no lock.
    status[kLockRow] = 0x30;  // whatever the status row says
    emulator.SetStatus(0, status);
    tiles.OpenDeviceTile(kSlot);
    const LockLines before = TileLines();
    Connect();
    context.session.PollStatus(kSlot);
    Commands();
    context.session.PollDeviceLocks();
    editor.DevLockTimerTick();
    // The tick sends no read, the tile gets no lines, no modal dialog opens, and the DEVICE LOCK
    // page and its selector are left out.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(TileLines(), before);
    EXPECT_FALSE(tiles.Tile(kSlot)->Frame1()->isVisibleTo(tiles.Tile(kSlot)));
    EXPECT_FALSE(usageLock.ReportsLocked(kSlot));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(OpenSettings().HasDeviceLockPage());
    EXPECT_FALSE(window->Selector(kDeviceLockPage)->isVisibleTo(window.get()));
}

// The DEVICE LOCK page: the administrator sets the lock, and lifts it again.
class LockPageTest : public UsageLockTest {
protected:
    LockPageTest()
    {
        // The lock is present but never set, and the administrator is logged in.
        emulator.SetUsageLock(0, EmulatedUsageLock{.present = true});
        Connect();
        Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    }
};

TEST_F(LockPageTest, TheAdministratorSetsTheLockWithItsPassword)
{
    FrmSettings& w = OpenSettings();
    ASSERT_TRUE(w.HasDeviceLockPage());
    w.LblSetupClick(kDeviceLockPage);
    DeviceLockPage& page = *w.DeviceLock();
    EXPECT_FALSE(page.UnlockView());
    // A record with limits of 0 starts at 1.
    EXPECT_EQ(page.Edit(), (LockSettings{0, 0, 1, 0, 1}));
    // Rows 0 and 1 enable cycles and hours, which gives a kinds byte of 3.
    page.RowClick(0);
    page.RowClick(1);
    // 6000 is held to the 5000 maximum once the limit is entered.
    page.LimitBox(0)->setText(QStringLiteral("6000"));
    page.LimitEntered(0);
    EXPECT_EQ(page.LimitBox(0)->text(), QStringLiteral("5000"));
    // The spinner sets the hours to 49, shown as 2 days and 1 hour.
    page.SpinnerClick(1, 49);
    EXPECT_EQ(page.DaysAndHours()->Caption(),
              QStringLiteral("2 ") + olvo::Text("strDays") + QStringLiteral(": 1 ") + olvo::Text("strHours"));
    // The two boxes must agree, and "  key" and "key " do not.
    page.PasswordBox()->setText(QStringLiteral("  key"));
    page.ConfirmBox()->setText(QStringLiteral("key "));
    Apply(kDeviceLockPage);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrPasswordmismatch")});
    page.ConfirmBox()->setText(QStringLiteral("key"));
    Apply(kDeviceLockPage);
    EXPECT_EQ(Shown(), QStringList());

    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The write frame carries the settings 3, 5000 (0x13 0x88) and 49 (0x00 0x31), then "key"
    // padded to 16 bytes without the leading blanks typed in the password box; a lock read follows
    // it.
    Bytes settings{0xF0, 0x90, kAddress, kCmdWriteUsageLock, 3, 0x13, 0x88, 0, 49};
    for (char c : std::string("key             ")) {
        settings.push_back(static_cast<uint8_t>(c));
    }
    settings.push_back(0xF7);
    EXPECT_EQ(frames[0], settings);
    EXPECT_EQ(frames[1][3], kCmdReadUsageLock);
    const EmulatedUsageLock lock = emulator.UsageLock(0);
    EXPECT_EQ(lock.status, kUsageLockActive);
    EXPECT_EQ(lock.cycleLimit, 5000);
    EXPECT_EQ(lock.hourLimit, 49);
    // The page has read the device's new state: the lock is active now.
    EXPECT_TRUE(page.UnlockView());
    EXPECT_TRUE(page.StatusFrame(0)->isVisibleTo(page.Frame()));
    EXPECT_EQ(page.AvailableCycles()->Caption(), QStringLiteral("5000"));
}

TEST_F(LockPageTest, OnlyTheAdministratorEditsAndABothOffLockIsNeverSent)
{
    // Without the administrator flag, both the row click and Apply are refused with the login
    // message.
    Access(context.session).Images().Work(kSlot).AdminFlag = 0;
    FrmSettings& w = OpenSettings();
    DeviceLockPage& page = *w.DeviceLock();
    page.RowClick(0);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrLoginasadmintomodifytheparameters")});
    EXPECT_EQ(page.Edit()[0], 0);
    page.PasswordBox()->setText(QStringLiteral("key"));
    page.ConfirmBox()->setText(QStringLiteral("key"));
    Apply(kDeviceLockPage);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrLoginasadmintomodifytheparameters")});
    // Once the flag is set through the work word, applying with both rows off sends nothing and
    // shows nothing.
    context.session.SetWorkWord(kSlot, WorkWord::AdminFlag, 0, 1);
    Apply(kDeviceLockPage);  // both rows off: silently nothing
    EXPECT_EQ(Shown(), QStringList());
    // An empty limit is refused on entry with StrWrongValue, and the box falls back to 1.
    page.LimitBox(0)->clear();
    page.RowClick(0);
    page.LimitBox(0)->clear();
    page.LimitEntered(0);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrWrongValue")});
    EXPECT_EQ(page.LimitBox(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LockPageTest, TheUnlockViewLiftsTheLockWithTheRightPassword)
{
    // An active but unlocked lock with the password "open"; the status poll and the tick load its
    // record before the page opens.
    emulator.SetUsageLock(0, ActiveUsageLock("open", false));
    context.session.PollStatus(kSlot);
    context.session.PollDeviceLocks();
    FrmSettings& w = OpenSettings();
    w.LblSetupClick(kDeviceLockPage);
    DeviceLockPage& page = *w.DeviceLock();
    ASSERT_TRUE(page.UnlockView());
    // The unlock view hides the confirm box and asks for the password to unlock.
    EXPECT_FALSE(page.ConfirmBox()->isVisibleTo(page.Frame()));
    EXPECT_EQ(page.PasswordCaption()->Caption(), olvo::Text("StrENTERPASSWORDTOUNLOCK"));
    EXPECT_EQ(page.TimeOfUse()->Caption(), QStringLiteral("1 D: 1 H: 5 M"));
    page.PasswordBox()->setText(QStringLiteral("shut"));
    Apply(kDeviceLockPage);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrWrongPassword")});
    // A wrong password empties the box.
    EXPECT_TRUE(page.PasswordBox()->text().isEmpty());
    page.PasswordBox()->setText(QStringLiteral("open"));
    Apply(kDeviceLockPage);
    EXPECT_EQ(Shown(), QStringList());
    // The right password clears the device's status, and the page returns to setting up a lock.
    EXPECT_EQ(emulator.UsageLock(0).status, 0);
    EXPECT_FALSE(page.UnlockView());
}

} // namespace
} // namespace olvo::test
