// The backup and restore windows driven against emulated devices.

#include "maintenance/FrmBackup.h"
#include "maintenance/FrmRestore.h"
#include "maintenance/BackupFixture.h"

#include "controls/Buttons.h"
#include "device/DeviceProtocol.h"

#include <QFile>
#include <QProgressBar>

namespace olvo::test {
namespace {

// Answers yes to every question and notes, for each box, the LAN commands
// the target had received by then.
class NotingSink : public MessageSink {
public:
    // The reference is taken from a BackupFixture member, and the base is built before this sink,
    // so the emulator is alive for as long as the sink is.
    explicit NotingSink(DeviceEmulator& target) : target_(target) {}
    // Each box is logged together with a snapshot of the target's LAN commands at that moment.
    // Answering yes lets every confirmation in the restore go ahead.
    int Show(const MessageRequest& request) override
    {
        shown.push_back(request);
        lanCommandsBefore.push_back(LanCommands(target_));
        return kMessageYes;
    }
    // Keeps only frames whose command code falls in the inclusive range from kCmdSetIpAddress to
    // kCmdSetGateway, in the order they were sent. This relies on the three LAN commands having
    // adjacent codes.
    static std::vector<uint8_t> LanCommands(const DeviceEmulator& emu)
    {
        std::vector<uint8_t> out;
        for (const EmulatedFrame& f : emu.Frames()) {
            if (f.command >= kCmdSetIpAddress && f.command <= kCmdSetGateway) {
                out.push_back(f.command);
            }
        }
        return out;
    }

    QVector<MessageRequest> shown;
    // Runs parallel to shown: entry i is what the target had received when box i appeared.
    std::vector<std::vector<uint8_t>> lanCommandsBefore;

private:
    DeviceEmulator& target_;
};

class RestoreWindowTest : public BackupFixture {
protected:
    RestoreWindowTest()
    {
        SetAdmin(kSourceSlot, true);
        SetAdmin(kTargetSlot, true);
    }

    // The file callback always hands back the fixture's backup path under the name "stage".
    // FileClick loads it at once, so OkClick can start a restore straight away.
    std::unique_ptr<FrmRestore> Window()
    {
        auto w = std::make_unique<FrmRestore>(FrmRestoreSetup{
            .session = &context.session,
            .passwords = &context.passwords,
            .slot = kTargetSlot,
            .openBackupFile = [this](int) { return std::optional<BackupChoice>({QStringLiteral("stage"), BackupPath()}); }});
        w->FileClick();
        return w;
    }

    // The sink is declared before the ScopedServices that points at it. Members are destroyed in
    // reverse order, so the services are gone before the sink is.
    NotingSink sink{target};
    ScopedServices noting{&context.language.table, &sink};
};

TEST_F(RestoreWindowTest, TheBackupWindowWritesTheFileAndSaysDone)
{
    FrmBackup w(FrmBackupSetup{.session = &context.session, .passwords = &context.passwords, .slot = kSourceSlot,
                               .path = BackupPath()});
    // Stays -1 if the bar never emits, so the check below also proves the bar moved.
    int lastValue = -1;
    QObject::connect(w.ProgressBar(), &QProgressBar::valueChanged, [&lastValue](int v) { lastValue = v; });
    // A single tick carries the whole backup through to its end.
    w.TimerTick();
    EXPECT_EQ(w.Outcome(), BackupOutcome::Written);
    EXPECT_EQ(lastValue, 33);
    EXPECT_EQ(w.ProgressBar()->maximum(), 33);
    ASSERT_EQ(sink.shown.size(), 1);
    EXPECT_EQ(sink.shown[0].text, Text("StrDone"));
    EXPECT_TRUE(LoadBackupFile(BackupPath(), kModel).file);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(context.session.Links().PollHoldFlag);
}

TEST_F(RestoreWindowTest, ACloneSendsMaskAndGatewayThenSaysSoThenTheAddressAndCloses)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    auto w = Window();
    // Frames from loading the file are dropped, so only the restore's own traffic is checked.
    target.ClearFrames();
    w->OkClick();
    // The scan finds nothing protected; then "are you sure", then the clone's box.
    ASSERT_EQ(sink.shown.size(), 2);
    EXPECT_EQ(sink.shown[0].text, Text("StrAreyuoSure"));
    EXPECT_EQ(sink.shown[1].text, Text("StrDeviceCloned"));
    // When the clone box appears, mask and gateway have been sent but not the address. The address
    // follows only after the user answers.
    EXPECT_EQ(sink.lanCommandsBefore[1], (std::vector<uint8_t>{kCmdSetSubnetMask, kCmdSetGateway}));
    EXPECT_EQ(NotingSink::LanCommands(target), (std::vector<uint8_t>{kCmdSetSubnetMask, kCmdSetGateway, kCmdSetIpAddress}));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Restoring());
}

TEST_F(RestoreWindowTest, AFailedCloneSaysWhereItStoppedAndNeverThatTheDeviceIsCloned)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    auto w = Window();
    // A DropLink fault on the target cuts the restore off partway.
    target.SetFault(0, EmulatorFault::DropLink, 1, 0, 30);
    w->OkClick();
    ASSERT_FALSE(sink.shown.isEmpty());
    for (const MessageRequest& box : sink.shown) {
        EXPECT_NE(box.text, Text("StrDeviceCloned"));
    }
    EXPECT_TRUE(sink.shown.back().text.startsWith(Text("StrRestoreStoppedAt")));
    EXPECT_FALSE(w->Restoring());
    // Once the restore has stopped, the cancel button reads StrCANCEL.
    EXPECT_EQ(w->CancelButton()->MyCaption(), Text("StrCANCEL"));
    EXPECT_NE(w->result(), QDialog::Accepted);
}

TEST_F(RestoreWindowTest, SystemDataThenCurrentProgramInThatOrderAndTheWindowStaysOpen)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    auto w = Window();
    w->OptionClick(0);
    w->OptionClick(3);
    w->OptionClick(5);
    target.ClearFrames();
    w->OkClick();
    // The settings are read and written before the first byte of the program.
    std::vector<uint32_t> writes;
    for (const EmulatedFrame& f : target.Frames()) {
        if (f.command == kCmdWriteMemory) {
            // Rebuilds a 24-bit address from bytes 4 to 6, high byte first. For example, 0x01,
            // 0x02, 0x03 gives 0x010203.
            writes.push_back((static_cast<uint32_t>(f.bytes[4]) << 16) | (f.bytes[5] << 8) | f.bytes[6]);
        }
    }
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes.front(), kSettingsAddress);
    EXPECT_EQ(writes[1], kProgramAddress);
    EXPECT_EQ(target.Frames().back().command, kCmdProgramWritten);
    // A result of 0 means the dialog was neither accepted nor closed. It stays open with OK
    // enabled for another restore.
    EXPECT_EQ(w->result(), 0);
    EXPECT_FALSE(w->Restoring());
    EXPECT_TRUE(w->OkButton()->myEnable());
    ASSERT_EQ(sink.shown.size(), 1);  // "are you sure" only: nothing left out
}

} // namespace
} // namespace olvo::test
