// Backup and restore against emulated devices: what reaches the target's
// memory, what it keeps, and what a device that drops its link leaves behind.

#include "maintenance/BackupFixture.h"

#include "device/DeviceProtocol.h"

#include <QFile>

namespace olvo::test {
namespace {

// Settings bytes a restore leaves as the device had them.
bool Kept(int byte, std::initializer_list<std::pair<int, int>> ranges)
{
    // True when byte lies inside any of the inclusive ranges. With kSystemKeeps, byte 20 falls in
    // {19, 37} and is kept, while byte 38 matches no range and so comes from the source. An empty
    // list keeps nothing.
    return std::any_of(ranges.begin(), ranges.end(), [byte](auto r) { return byte >= r.first && byte <= r.second; });
}

// Inclusive settings-byte ranges that a system-data restore leaves as the target had them. Byte 38
// lies outside these ranges, which is why the RS485 test expects it from the source unless another
// device holds that id.
const std::initializer_list<std::pair<int, int>> kSystemKeeps = {{0, 2},   {19, 37}, {39, 45}, {49, 55},
                                                                 {59, 59}, {91, 91}, {95, 98}};
// Same form for a clone. It keeps byte 39 alone where the system-data list keeps 39..45, and it
// has no 49..55 or 59.
const std::initializer_list<std::pair<int, int>> kCloneKeeps = {{0, 2}, {19, 37}, {39, 39}, {91, 91}, {95, 98}};

class BackupRestoreTest : public BackupFixture {
public:
    // Both slots get administrator rights before the snapshots are taken. Every expectation
    // therefore starts from device memory as it was before any backup or restore. Tests that
    // change the source's memory retake sourceMemory themselves.
    BackupRestoreTest()
    {
        SetAdmin(kSourceSlot, true);
        SetAdmin(kTargetSlot, true);
        sourceMemory = Snapshot(source);
        targetMemory = Snapshot(target);
    }

    // The target's memory as it was, with the settings bytes a restore
    // brings from the source, `keeps` aside.
    std::vector<uint8_t> WithSettings(std::vector<uint8_t> memory, std::initializer_list<std::pair<int, int>> keeps) const
    {
        // Walks every settings byte and overwrites each one not kept with the source's byte.
        // memory arrives by value, so the caller's vector is untouched. With kSystemKeeps, byte 3
        // becomes the source's and byte 20 stays the target's.
        for (int i = 0; i < kSettingsSize; ++i) {
            if (!Kept(i, keeps)) {
                memory[static_cast<size_t>(i)] = sourceMemory[static_cast<size_t>(i)];
            }
        }
        return memory;
    }
    // ... with the current program and its FIRs of the source.
    std::vector<uint8_t> WithCurrentProgram(std::vector<uint8_t> memory) const
    {
        // The FIRs go as one run of kFirBytes * kChannels starting at channel 0's address, so the
        // expectation takes the channels' coefficients as lying back to back.
        Copy(memory, sourceMemory, kProgramAddress, kParameterImageSize);
        Copy(memory, sourceMemory, ChannelFirAddress(0), kFirBytes * kChannels);
        return memory;
    }
    // ... with stored programs 0..31 of the source, each marked as used.
    std::vector<uint8_t> WithStoredPrograms(std::vector<uint8_t> memory, std::initializer_list<int> except = {}) const
    {
        // Covers slots 0..31, 0-based. A slot listed in except keeps every target byte, its used
        // mark included.
        for (int s = 0; s < 32; ++s) {
            if (std::find(except.begin(), except.end(), s) != except.end()) {
                continue;
            }
            // The used mark sits at ProgramSlotStart, set apart from the parameter image copied
            // from ProgramSlotAddress.
            memory[ProgramSlotStart(s)] = kProgramSlotUsed;
            Copy(memory, sourceMemory, ProgramSlotAddress(s), kParameterImageSize);
            for (int c = 0; c < kChannels; ++c) {
                // Within a slot, each channel's FIR is copied on its own, at the address
                // ProgramSlotFirAddress gives for that slot and channel.
                Copy(memory, sourceMemory, ProgramSlotFirAddress(s, c), kFirBytes);
            }
        }
        return memory;
    }

    void ExpectTarget(const std::vector<uint8_t>& expected)
    {
        // FirstDifference gives -1 when the images match, and otherwise the index of the first
        // differing byte, which the failure message prints.
        const long at = FirstDifference(Snapshot(target), expected);
        EXPECT_EQ(at, -1) << "first difference at " << at;
    }

    std::vector<uint8_t> sourceMemory;
    std::vector<uint8_t> targetMemory;
};

TEST_F(BackupRestoreTest, ACloneMakesTheTargetTheSourceButForWhatTheDeviceKeeps)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    RestoreRun run = Run();
    ASSERT_EQ(CloneDevice(run), RestoreResult::Done);
    ASSERT_TRUE(run.clonedNetwork);
    // The clone's last steps: the network settings, the address last.
    ASSERT_EQ(SendNetworkSettings(context.session, kTargetSlot, *run.clonedNetwork, true, false), RequestResult::Ok);
    ASSERT_EQ(SendNetworkSettings(context.session, kTargetSlot, *run.clonedNetwork, false, true), RequestResult::Ok);

    // The 19..37 keep range stops at 24 here, and 40..45, 49..55 and 59 are not kept. Bytes 25..37
    // come from the two network calls above, and the rest of the settings come from the clone.
    ExpectTarget(WithStoredPrograms(WithCurrentProgram(WithSettings(targetMemory, {{0, 2}, {19, 24}, {39, 39}, {91, 91}, {95, 98}}))));
    // value(0) yields a default message when the list is empty, so the failure text can be built
    // whether or not anything was shown.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
    // The image holds what the device holds (its own byte 95 aside).
    const std::vector<uint8_t> now = Snapshot(target);
    // After the clone, the session's settings image must match the device byte for byte, except at
    // kSettingsForcedByte.
    for (int i = 0; i < kSettingsSize; ++i) {
        if (i != kSettingsForcedByte) {
            EXPECT_EQ(context.session.Settings(kTargetSlot)[i], now[static_cast<size_t>(i)]) << i;
        }
    }
    ParameterImage image{};
    // The session's parameters, packed again, must equal the image now sitting in the device at
    // kProgramAddress.
    PackParameterImage(context.session.Parameters(kTargetSlot), image.data());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), now.begin() + kProgramAddress));
    // The three bytes at ChannelFirAddress(11) are read most significant first. For example, 0x01,
    // 0x02, 0x03 give 0x010203.
    EXPECT_EQ(context.session.Work(kTargetSlot).FirTap(0, 11),
              (now[ChannelFirAddress(11)] << 16) | (now[ChannelFirAddress(11) + 1] << 8) | now[ChannelFirAddress(11) + 2]);
    // A stored program's name is the first 16 bytes of its slot, taken as they stand, trailing
    // bytes included.
    EXPECT_EQ(context.session.Work(kTargetSlot).ProgramSlotNames[5],
              std::string(now.begin() + ProgramSlotAddress(5), now.begin() + ProgramSlotAddress(5) + 16));
}

TEST_F(BackupRestoreTest, EachPartRestoresOnlyItsBytes)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    // name labels failures. operation is the restore under test. expected builds the target image
    // from the original target memory.
    struct Case {
        const char* name;
        RestoreResult (*operation)(RestoreRun&);
        std::function<std::vector<uint8_t>(const BackupRestoreTest&, const std::vector<uint8_t>&)> expected;
    };
    const Case cases[] = {
        {"system data", &RestoreSystemData,
         [](const BackupRestoreTest& t, const std::vector<uint8_t>& m) { return t.WithSettings(m, kSystemKeeps); }},
        {"current program", &RestoreActualProgram,
         [](const BackupRestoreTest& t, const std::vector<uint8_t>& m) { return t.WithCurrentProgram(m); }},
        {"all programs", &RestoreAllPrograms,
         [](const BackupRestoreTest& t, const std::vector<uint8_t>& m) { return t.WithStoredPrograms(m); }},
        {"network data", &RestoreNetworkData,
         [](const BackupRestoreTest& t, const std::vector<uint8_t>& m) {
             // Network data touches only the 13 bytes 25..37, copied from the source.
             std::vector<uint8_t> out = m;
             Copy(out, t.sourceMemory, 25, 13);
             return out;
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from the target's original memory. The session image is reread from it,
        // admin is set again after the reread, and the frame log is emptied, so no case sees what
        // an earlier one wrote.
        target.SetMemory(0, 0, targetMemory);
        ASSERT_TRUE(context.session.ReadDeviceImages(kTargetSlot)) << c.name;
        SetAdmin(kTargetSlot, true);
        target.ClearFrames();
        RestoreRun run = Run();
        EXPECT_EQ(c.operation(run), RestoreResult::Done) << c.name;
        // expected is built from targetMemory, the image before any case ran, not from the memory
        // the previous case left.
        const long at = FirstDifference(Snapshot(target), c.expected(*this, targetMemory));
        EXPECT_EQ(at, -1) << c.name << ": first difference at " << at;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(BackupRestoreTest, TheNetworkGoesMaskGatewayThenAddressAndIntoTheImage)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    RestoreRun run = Run();
    ASSERT_EQ(RestoreNetworkData(run), RestoreResult::Done);
    std::vector<uint8_t> commands;
    for (const EmulatedFrame& f : target.Frames()) {
        // Only commands numbered from kCmdSetIpAddress to kCmdSetGateway are collected, so other
        // frames of the restore stay out of the order check.
        if (f.command >= kCmdSetIpAddress && f.command <= kCmdSetGateway) {
            commands.push_back(f.command);
        }
    }
    EXPECT_EQ(commands, (std::vector<uint8_t>{kCmdSetSubnetMask, kCmdSetGateway, kCmdSetIpAddress}));
    // The session's settings image must also carry the source's network bytes 25..37 after the
    // restore.
    for (int i = 25; i <= 37; ++i) {
        EXPECT_EQ(context.session.Settings(kTargetSlot)[i], sourceMemory[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(BackupRestoreTest, ABackupOfAnotherModelReachesNoDevice)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    // With the target's model code changed to 2, each of the five operations must refuse and show
    // exactly one wrong-format message.
    test::Access(context.session).Devices()[kTargetSlot].ModelCode = 2;
    for (auto operation : {&CloneDevice, &RestoreSystemData, &RestoreActualProgram, &RestoreAllPrograms, &RestoreNetworkData}) {
        // Messages are cleared per operation, so each operation is checked for one message of its
        // own.
        messages.shown.clear();
        RestoreRun run = Run();
        EXPECT_EQ(operation(run), RestoreResult::Refused);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Text("StrWrongFileFormat"));
    }
    // The refusal comes before any frame, so the target's frame log stays empty across all five
    // operations.
    EXPECT_TRUE(target.Frames().empty());
}

TEST_F(BackupRestoreTest, ABackupWithoutTheAdministratorCarriesNoPasswordsAndACloneKeepsTheTargets)
{
    SetAdmin(kSourceSlot, false);
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    const BackupReadResult read = LoadBackupFile(BackupPath(), kModel);
    ASSERT_TRUE(read.file);
    // These bytes are non-zero on the source but zero in the file, so a backup without the
    // administrator leaves them out.
    for (int i : {40, 45, 49, 54}) {
        EXPECT_EQ(read.file->system[static_cast<size_t>(i)], 0) << i;
        EXPECT_NE(context.session.Settings(kSourceSlot)[i], 0) << i;  // the pattern has none zero here
    }
    RestoreRun run = Run();
    ASSERT_EQ(CloneDevice(run), RestoreResult::Done);
    const std::vector<uint8_t> now = Snapshot(target);
    // The clone leaves the target's own values in these bytes. Byte 41 is checked on the device as
    // well.
    for (int i : {40, 41, 45, 49, 54}) {
        EXPECT_EQ(now[static_cast<size_t>(i)], targetMemory[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(BackupRestoreTest, AProtectedProgramIsMarkedAndNeverWrittenAndTheRunSaysSo)
{
    // Stored program 5 of the source: password and export lock, not opened.
    const uint8_t lock[] = {'S', 'E', 'C', 'R', 'E', 'T', 0x10, 0x00};
    // Writes the lock bytes into stored program index 4, which the user sees as Program 5. The
    // snapshot is taken again so the expectations see the lock.
    source.SetMemory(0, ProgramSlotAddress(4) + 1737, lock);
    sourceMemory = Snapshot(source);
    SetAdmin(kSourceSlot, false);
    // The backup asks about the protected program. Answering yes lets it go on, and its one
    // message names Program 5.
    messages.answer = kMessageYes;
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Program 5\r\n"))) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(LoadBackupFile(BackupPath(), kModel).file->programs[4].protectedMark);

    // CheckBackupPrograms reads the file's marks into fileProtected and shows a message that names
    // Program 5 exactly once.
    RestoreRun scan = Run();
    EXPECT_TRUE(CheckBackupPrograms(scan));
    EXPECT_TRUE(scan.fileProtected.stored[4]);
    EXPECT_EQ(messages.shown.back().text.count(QStringLiteral("Program 5\r\n")), 1);

    // In a fresh run, every slot except index 4 is written, and the skipped list names only that
    // program.
    RestoreRun run = Run();
    ASSERT_EQ(RestoreAllPrograms(run), RestoreResult::Done);
    ExpectTarget(WithStoredPrograms(targetMemory, {4}));
    EXPECT_EQ(run.skipped, QStringList{QStringLiteral("Program 5")});

    // Answered no, the backup writes nothing.
    QFile::remove(BackupPath());
    // The earlier file was removed first, so its absence afterwards shows that the declined backup
    // wrote nothing.
    messages.answer = kMessageNo;
    EXPECT_EQ(Backup(), BackupOutcome::NotStarted);
    EXPECT_FALSE(QFile::exists(BackupPath()));
}

TEST_F(BackupRestoreTest, ALockedSlotIsLeftToTheAdministratorAndCountsAsDone)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    // The target loses administrator rights, and slot index 1 is flagged in the session's work
    // image, so that slot is left alone.
    SetAdmin(kTargetSlot, false);
    test::Access(context.session).Images().Work(kTargetSlot).ProgramSlotFlags[1] = 1;
    RestoreRun run = Run();
    int lastStep = 0;
    // The hook keeps the last progress value. Reaching 32 shows that the locked slot still counts
    // as a finished step.
    run.hooks.progress = [&lastStep](int value, int) { lastStep = value; };
    ASSERT_EQ(RestoreAllPrograms(run), RestoreResult::Done);
    ExpectTarget(WithStoredPrograms(targetMemory, {1}));
    EXPECT_EQ(lastStep, 32);
    ASSERT_EQ(run.skipped.size(), 1);
    // The skipped entry is 1-based and continues with a text in parentheses that the test does not
    // pin down.
    EXPECT_TRUE(run.skipped[0].startsWith(QStringLiteral("Program 2 (")));
}

TEST_F(BackupRestoreTest, AProtectedCurrentProgramIsNotRestoredAndIsReported)
{
    // The source's current program: export lock and a password nobody typed.
    const uint8_t lock[] = {'S', 'E', 'C', 'R', 'E', 'T', 0x10, 0x00};
    source.SetMemory(0, kProgramAddress + 1737, lock);
    // Rereads the source's images so the session sees the lock before the backup runs.
    ASSERT_TRUE(context.session.ReadDeviceImages(kSourceSlot));
    SetAdmin(kSourceSlot, false);
    messages.answer = kMessageYes;
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    // The warning starts with the localized heading, then names "Current Program".
    EXPECT_TRUE(messages.shown[0].text.startsWith(Text("StrThefollowingLC") + QStringLiteral(":\r\nCurrent Program\r\n")));

    RestoreRun current = Run();
    EXPECT_EQ(RestoreActualProgram(current), RestoreResult::Done);
    EXPECT_EQ(current.skipped, QStringList{QStringLiteral("Current Program")});
    // A clone meets the same lock. The current program is skipped, no network comes back, and, as
    // the expectation below shows, the settings are not written either.
    RestoreRun clone = Run();
    EXPECT_EQ(CloneDevice(clone), RestoreResult::Done);
    EXPECT_EQ(clone.skipped, QStringList{QStringLiteral("Current Program")});
    EXPECT_FALSE(clone.clonedNetwork);
    // Neither settings nor current program were written; the stored programs were.
    ExpectTarget(WithStoredPrograms(targetMemory));
}

TEST_F(BackupRestoreTest, AnRs485IdThatAnotherDeviceUsesStaysOut)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    // Slot 7 becomes a present RS485 device whose id equals the source's byte 38.
    DeviceRecord& other = test::Access(context.session).Devices()[7];
    other.Present = true;
    other.Link = LinkType::Rs485;
    other.Rs485Id = sourceMemory[38];
    // The two bytes must differ, or a kept byte could not be told apart from a restored one.
    ASSERT_NE(sourceMemory[38], targetMemory[38]);
    RestoreRun run = Run();
    ASSERT_EQ(RestoreSystemData(run), RestoreResult::Done);
    EXPECT_EQ(Snapshot(target)[38], targetMemory[38]);
    // The kept id is reported through the skipped list, and the restore still counts as done.
    EXPECT_EQ(run.skipped, QStringList{Text("StrRs485IdKept")});
}

TEST_F(BackupRestoreTest, ABackupThatLosesTheDeviceLeavesTheOldFileAndTheImage)
{
    // An older file sits at the backup path, and its content must survive the failed backup.
    QFile old(BackupPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the backup of yesterday");
    old.close();
    // Comparing the file list before and after shows that the failed backup left no other file
    // behind.
    const QStringList filesBefore = Files();
    const DeviceSettings settings = context.session.Settings(kSourceSlot);
    const ParameterRecord parameters = context.session.Parameters(kSourceSlot);
    // The lock reads take 32 frames, a stored program 3 and its twelve FIRs
    // 24; the link drops while program 3 is read.
    source.SetFault(0, EmulatorFault::DropLink, 1, 0, 32 + 2 * 27 + 5);
    EXPECT_EQ(Backup(), BackupOutcome::ReadFailed);
    ASSERT_FALSE(messages.shown.isEmpty());
    // The step named is StoredProgramStep(2), the 0-based index of the program being read when the
    // link dropped.
    EXPECT_EQ(messages.shown.back().text, Text("StrCantdoBackup") + QStringLiteral("\r\n") + StoredProgramStep(2));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the backup of yesterday"));
    EXPECT_EQ(Files(), filesBefore);
    // The session's images stay as they were, and the device is marked inactive.
    EXPECT_EQ(context.session.Settings(kSourceSlot), settings);
    EXPECT_EQ(context.session.Parameters(kSourceSlot), parameters);
    EXPECT_FALSE(context.session.Device(kSourceSlot).Active);
}

TEST_F(BackupRestoreTest, ACloneThatLosesTheDeviceStopsAtTheStepAndLeavesFileAndImage)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    QFile file(BackupPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const DeviceSettings settings = context.session.Settings(kTargetSlot);
    const ParameterRecord parameters = context.session.Parameters(kTargetSlot);
    const DeviceWorkRecord work = context.session.Work(kTargetSlot);
    // Settings read and written, then two pieces of the current program.
    target.SetFault(0, EmulatorFault::DropLink, 1, 0, 4);
    RestoreRun run = Run();
    EXPECT_EQ(CloneDevice(run), RestoreResult::Failed);
    ASSERT_FALSE(messages.shown.isEmpty());
    // The restore stops with a critical message that names the current-program step.
    EXPECT_EQ(messages.shown.back().text, Text("StrRestoreStoppedAt") + QStringLiteral("\r\n") + CurrentProgramStep());
    EXPECT_EQ(messages.shown.back().icon, MessageIcon::Critical);
    EXPECT_FALSE(run.clonedNetwork);
    EXPECT_FALSE(context.session.Device(kTargetSlot).Active);
    // A failed clone changes neither the session's three images nor the backup file.
    EXPECT_EQ(context.session.Settings(kTargetSlot), settings);
    EXPECT_EQ(context.session.Parameters(kTargetSlot), parameters);
    EXPECT_TRUE(context.session.Work(kTargetSlot) == work);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(BackupRestoreTest, AnAbortEndsTheRunAndKeepsWhatWasWritten)
{
    ASSERT_EQ(Backup(), BackupOutcome::Written);
    RestoreRun run = Run();
    int pauses = 0;
    // keepGoing answers yes at the first two pauses and no at the third: 1 < 3, 2 < 3, then 3 < 3
    // fails.
    run.hooks.keepGoing = [&pauses] { return ++pauses < 3; };
    EXPECT_EQ(RestoreAllPrograms(run), RestoreResult::Aborted);
    std::vector<uint8_t> expected = targetMemory;
    const std::vector<uint8_t> all = WithStoredPrograms(targetMemory);
    // Slots 0..2 are expected whole, 32768 bytes each from their start. Everything else stays as
    // the target had it.
    for (int s = 0; s < 3; ++s) {
        Copy(expected, all, ProgramSlotStart(s), 32768);
    }
    ExpectTarget(expected);

    // A backup aborted at its third pause writes no file.
    QFile::remove(BackupPath());
    int backupPauses = 0;
    BackupSetup setup{.session = &context.session, .passwords = &context.passwords, .slot = kSourceSlot, .path = BackupPath(),
                      .hooks = Unattended()};
    // The backup uses the Unattended hooks, with keepGoing replaced by the same three-pause
    // counter.
    setup.hooks.keepGoing = [&backupPauses] { return ++backupPauses < 3; };
    EXPECT_EQ(RunBackup(setup), BackupOutcome::Aborted);
    EXPECT_FALSE(QFile::exists(BackupPath()));
}

} // namespace
} // namespace olvo::test
