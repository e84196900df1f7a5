/*
 * Tests the round trip of the AEQ state files: an edited work state is captured, saved into a
 * temporary directory, loaded, restored and compared group by group, then saved again and compared
 * byte for byte. Each saved group has its own file, named by StateFileName and listed in
 * kStateFileSaveOrder. The other tests damage or replace single files to check that loading
 * empties only the affected group and that restoring still gives a complete working state.
 */
#include "aeq/AeqStateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo::aeq {
namespace {

// Starts from the defaults that restoring an empty saved state gives (with the same second
// argument, 2, as every restore here) and changes at least one field in many groups, so that a
// round trip that drops one of them shows up as a mismatch.
AeqWorkState EditedWork()
{
    AeqWorkState w = RestoreWorkState(AeqSavedState{}, 2).work;
    w.working.AeqMode = 1;
    w.working.MaxBoost = 9.0;
    w.working.irWindow.CutStopB = 0.0071;
    w.working.fir.Taps = 256;
    w.working.iir.IirCount = 5;
    w.working.target.TargetLevel = 2.5;
    w.working.target.Bands[1].BandOn = true;
    w.working.postEq.Bands[9].BandGain = -3.0;
    w.working.magnCorr.AutoPoints = true;
    w.working.phaseCorr.Bands[0].CorrAmount = 0.25;
    w.working.smoothMagn.Widths = {0.166};
    w.smoothMagnRows.LastItem = 0;
    w.smoothMagnRows.Rows[0] = GridRow{"0", "24000", "1/6", true, true, false};
    w.targetPresetName = "FLAT";
    w.postModified = true;
    w.deviceView.plotView = 1;
    w.resetUnusedFilters = 1;
    return w;
}

TEST(StateFiles, NoFilesGiveEveryDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no files, every optional group stays empty, so the result equals a default-constructed
    // saved state.
    EXPECT_EQ(LoadAeqStateFiles(dir.path()), AeqSavedState{});
}

TEST(StateFiles, SaveAndRestoreGiveTheSameState)
{
    QTemporaryDir dir;
    const AeqWorkState w = EditedWork();
    ASSERT_TRUE(SaveAeqStateFiles(dir.path(), CaptureWorkState(w)));
    // One file per StateFile value; the count matches the eleven cases of the switch in the next
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 11);
    const RestoredState r = RestoreWorkState(LoadAeqStateFiles(dir.path()), 2);
    EXPECT_EQ(r.work.working.AeqMode, 1);
    EXPECT_EQ(r.work.working.MaxBoost, 9.0);
    EXPECT_EQ(r.work.working.irWindow, w.working.irWindow);
    EXPECT_EQ(r.work.working.fir, w.working.fir);
    EXPECT_EQ(r.work.working.iir, w.working.iir);
    EXPECT_EQ(r.work.working.target, w.working.target);
    EXPECT_EQ(r.work.working.postEq, w.working.postEq);
    EXPECT_EQ(r.work.working.magnCorr, w.working.magnCorr);
    EXPECT_EQ(r.work.working.phaseCorr, w.working.phaseCorr);
    EXPECT_EQ(r.work.working.smoothMagn, w.working.smoothMagn);
    EXPECT_EQ(r.work.smoothMagnRows, w.smoothMagnRows);
    EXPECT_EQ(r.work.targetPresetName, "FLAT");
    EXPECT_TRUE(r.work.postModified);
    EXPECT_EQ(r.work.deviceView.plotView, 1);
    EXPECT_EQ(r.work.resetUnusedFilters, 1);
    // Saved once more, the files are byte for byte the same.
    QTemporaryDir dir2;
    ASSERT_TRUE(SaveAeqStateFiles(dir2.path(), CaptureWorkState(r.work)));
    // Raw bytes are compared so that a field that changes its encoding through capture and restore
    // is caught even if it still compares equal in memory.
    for (StateFile f : kStateFileSaveOrder) {
        QFile a(QDir(dir.path()).filePath(StateFileName(f))), b(QDir(dir2.path()).filePath(StateFileName(f)));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << StateFileName(f);
    }
}

// Each damaged file loses only its own group; the others come back.
TEST(StateFiles, EachDamagedFileFallsBackAlone)
{
    const AeqWorkState w = EditedWork();
    for (StateFile damaged : kStateFileSaveOrder) {
        QTemporaryDir dir;
        ASSERT_TRUE(SaveAeqStateFiles(dir.path(), CaptureWorkState(w)));
        QFile f(QDir(dir.path()).filePath(StateFileName(damaged)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Cutting off the last byte leaves the file one byte short, which loading has to reject.
        f.resize(f.size() - 1);
        f.close();
        const AeqSavedState loaded = LoadAeqStateFiles(dir.path());
        AeqSavedState expect = CaptureWorkState(w);
        switch (damaged) {
        case StateFile::Device: expect.device.reset(); break;
        case StateFile::Param: expect.settings.reset(); break;
        case StateFile::IrCutParam: expect.irWindow.reset(); break;
        case StateFile::AeqFir: expect.fir.reset(); break;
        case StateFile::AeqIir:
            expect.iir.reset();
            // resetUnusedFilters travels with the IIR file, so losing that file also returns it to
            // 0.
            expect.resetUnusedFilters = 0;
            break;
        case StateFile::Peq: expect.target.reset(); break;
        case StateFile::PostPeq: expect.postEq.reset(); break;
        case StateFile::MagnCorr: expect.magnCorr.reset(); break;
        case StateFile::PhaseCorr: expect.phaseCorr.reset(); break;
        case StateFile::SmoothMagn: expect.smoothMagn.reset(); break;
        case StateFile::SmoothPhase: expect.smoothPhase.reset(); break;
        }
        EXPECT_EQ(loaded, expect) << StateFileName(damaged);
        // The restore runs to its end with that group's defaults.
        const RestoredState r = RestoreWorkState(loaded, 2);
        // Complete() on the working set shows that defaults take the place of the lost group.
        EXPECT_TRUE(r.work.working.Complete());
    }
}

// A file under another file's name: the same check value is not enough.
TEST(StateFiles, AFileOfAnotherKindIsNotTaken)
{
    QTemporaryDir dir;
    const AeqSavedState s = CaptureWorkState(EditedWork());
    ASSERT_TRUE(SaveAeqStateFiles(dir.path(), s));
    const QString smooth = QDir(dir.path()).filePath("SmoothMagn.tmp");
    const QString phase = QDir(dir.path()).filePath("SmoothPhase.tmp");
    ASSERT_TRUE(QFile::remove(phase));
    // The copy keeps SmoothMagn's check value, so loading has to refuse it when it is read as
    // SmoothPhase.
    ASSERT_TRUE(QFile::copy(smooth, phase));  // check value 9 where 10 belongs
    const QString param = QDir(dir.path()).filePath("Param.tmp");
    ASSERT_TRUE(QFile::remove(param));
    QFile odd(param);
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.write(QByteArray("\x03\x00", 2));  // the right check value, then nothing
    odd.close();
    const AeqSavedState loaded = LoadAeqStateFiles(dir.path());
    EXPECT_FALSE(loaded.smoothPhase);
    EXPECT_FALSE(loaded.settings);
    // The source of the copy is untouched and still loads.
    EXPECT_TRUE(loaded.smoothMagn);
}

} // namespace
} // namespace olvo::aeq
