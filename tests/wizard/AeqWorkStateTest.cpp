// The correction page's work state through its owner: the reset from the
// state files (none, good ones, each one damaged), the files written back at
// the close, and the engine's events taken into the store and the plots'
// data on the user-interface thread.
#include "aeq/AeqStateFiles.h"
#include "EventLoopWait.h"
#include "SyntheticLoudspeaker.h"
#include "aeq/EngineRun.h"
#include "wizard/state/AeqWorkStateOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace olvo::wizard {
namespace {

using aeq::StateFile;
using test::SpinFor;
using test::SpinUntil;
using test::Loudspeaker;

constexpr int16_t kDeviceType = 3;

// What the owner announces, in order, and on which thread.
struct Recorder {
    std::vector<std::string> events;
    // Starts true and turns false for good on the first notice from another thread, so one stray
    // emission anywhere in a test is caught at the end.
    bool allOnUiThread = true;
    int refreshes = 0;
    // Filled by OR across refreshes and never cleared by the tests' events.clear(), so a family
    // served before a clear still counts later.
    AeqPlotFlags served;  // every family the refreshes served

    // With no context object these lambdas run on whichever thread emits the signal, so Note's
    // thread check sees the emitting thread itself, not a queued copy on the user-interface
    // thread.
    explicit Recorder(AeqWorkStateOwner& owner)
    {
        QObject::connect(&owner, &AeqWorkStateOwner::ProcessingStarted, [this] { Note("start"); });
        QObject::connect(&owner, &AeqWorkStateOwner::ResultsTaken, [this](const aeq::HandlerActions&) { Note("data"); });
        QObject::connect(&owner, &AeqWorkStateOwner::ProcessingEnded, [this] { Note("end"); });
        QObject::connect(&owner, &AeqWorkStateOwner::ResultsChanged, [this](const AeqPlotFlags& f) {
            Note("refresh");
            ++refreshes;
            served.ir |= f.ir;
            served.irC |= f.irC;
            served.irCS |= f.irCS;
            served.target |= f.target;
            served.postEq |= f.postEq;
            served.targetPostEq |= f.targetPostEq;
            served.aeq |= f.aeq;
            served.iirBands |= f.iirBands;
        });
    }
    void Note(const char* what)
    {
        events.push_back(what);
        allOnUiThread = allOnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // Until the engine has ended, its last data is refreshed and nothing
    // more comes for a while.
    bool WaitIdle(AeqWorkStateOwner& owner)
    {
        for (;;) {
            // Settled means at least one event, the owner not busy, and a refresh as the last
            // event; false comes back only when SpinUntil itself gives up.
            if (!SpinUntil([&] { return !events.empty() && !owner.Busy() && events.back() == "refresh"; })) {
                return false;
            }
            // Spinning 300 ms and comparing counts catches a late run queued behind the refresh;
            // any new event sends the loop back to wait for the next settled point.
            const size_t seen = events.size();
            SpinFor(300);
            if (events.size() == seen) {
                return true;
            }
        }
    }
};

// Copies these twelve groups one by one so a fresh engine can run the owner's working parameters
// exactly as the owner holds them.
aeq::ParamSnapshot SnapshotOf(const aeq::Param& p)
{
    aeq::ParamSnapshot s;
    s.AeqMode = p.AeqMode;
    s.CorrectionType = p.CorrectionType;
    s.MaxBoost = p.MaxBoost;
    s.irWindow = p.irWindow;
    s.smoothMagn = p.smoothMagn;
    s.smoothPhase = p.smoothPhase;
    s.target = p.target;
    s.postEq = p.postEq;
    s.magnCorr = p.magnCorr;
    s.phaseCorr = p.phaseCorr;
    s.fir = p.fir;
    s.iir = p.iir;
    return s;
}


// Wraps the synthetic table's frequency, magnitude and phase as the response the owner takes,
// labelled "synth".
IrResponse ResponseOf(const aeq::synth::Table& t) { return IrResponse{t.freq, t.magnDb, t.phaseDeg, "synth"}; }

// The third flag is false here, while the owner's default smoothing and correction rows carry
// true, so a Row never equals those defaults.
aeq::GridRow Row(const char* a, const char* b, const char* c) { return aeq::GridRow{a, b, c, true, true, false}; }

// Each row goes in at ++LastItem. The restore test reads the second of two rows back at index 1
// and a single row as LastItem 0, so rows land from index 0 upward.
aeq::GridRowTable Table(int16_t maxItem, std::initializer_list<aeq::GridRow> rows)
{
    aeq::GridRowTable t = aeq::GridRowTable::Empty(maxItem);
    for (const aeq::GridRow& r : rows) {
        t.Rows[static_cast<size_t>(++t.LastItem)] = r;
    }
    return t;
}

// A work state far from every default, in every group.
void EditEverything(AeqWorkStateOwner& o)
{
    // The copy is taken before any setter. Its groups reach the owner only through their own
    // setter below; mode, type and boost go through theirs and are not read from it.
    aeq::Param w = o.Working();
    o.SetAeqMode(1);
    o.SelectCorrectionType(2);
    o.SetMaxBoost(12.0);
    w.irWindow.AutoWin = false;
    w.irWindow.CutStartB = -0.004;
    w.irWindow.CutStopB = 0.03;
    w.irWindow.Taper = 30;
    o.SetIrWindow(w.irWindow);
    // Both smoothings share the split at 500 Hz; only the widths differ, and the magnitude and
    // phase rows below repeat the same values as text.
    aeq::Smoothing sm;
    sm.Starts = {0.0, 500.0};
    sm.Stops = {500.0, 24000.0};
    sm.Widths = {0.0, 0.333};
    o.SetSmoothMagn(sm);
    sm.Widths = {0.166, 0.5};
    o.SetSmoothPhase(sm);
    w.target.TargetLevel = -3.5;
    w.target.TargetKind = 1;
    w.target.SegmentStarts = {200.0};
    w.target.SegmentStops = {2000.0};
    w.target.SegmentSlopes = {-1.5};
    // Band 1, matching the second row of the target PEQ table, whose first row is left empty.
    w.target.Bands[1] = aeq::PeqBand{true, 0, 80.0, 4.5, 1.4};
    o.SetTarget(w.target);
    w.postEq.Bands[3] = aeq::PeqBand{true, 0, 3150.0, -2.0, 2.0};
    o.SetPostEq(w.postEq);
    w.magnCorr.AutoPoints = true;
    w.magnCorr.AutoRange = false;
    w.magnCorr.MinFreq = 150.0;
    w.magnCorr.MaxFreq = 12000.0;
    w.magnCorr.Bands[0] = aeq::CorrBand{250.0, 0.5, 0.5};
    o.SetMagnCorr(w.magnCorr);
    w.phaseCorr.On = false;
    w.phaseCorr.Bands[2] = aeq::CorrBand{4000.0, 0.75, 1.0};
    o.SetPhaseCorr(w.phaseCorr);
    w.fir.Taps = 384;
    w.fir.Latency = 3.5;
    w.fir.AutoLatency = false;
    w.fir.MinimizeError = false;
    o.SetFir(w.fir);
    w.iir.IirCount = 7;
    w.iir.IirMaxGain = 9.0;
    o.SetIir(w.iir);
    // Read back by the restore test through ResetUnusedFilters().
    o.SetResetUnusedFilters(1);
    // The rows tables are set apart from the numeric groups; their text mirrors the values above,
    // and the restore test checks each table as written.
    o.SetRows(AeqRowTable::TargetPeq, Table(aeq::kPeqRowsMaxItem, {Row("", "", ""), Row("80", "4.5", "1.4")}));
    o.SetRows(AeqRowTable::TargetSeg, Table(aeq::kTargetSegMaxItem, {Row("200", "2000", "-1.5")}));
    o.SetRows(AeqRowTable::PostPeq, Table(aeq::kPeqRowsMaxItem, {Row("3150", "-2", "2")}));
    o.SetRows(AeqRowTable::SmoothMagn,
              Table(aeq::kSmoothRowsMaxItem, {Row("0", "500", "OFF"), Row("500", "24000", "1/3")}));
    o.SetRows(AeqRowTable::SmoothPhase,
              Table(aeq::kSmoothRowsMaxItem, {Row("0", "500", "1/6"), Row("500", "24000", "1/2")}));
    o.SetRows(AeqRowTable::CorrMagn, Table(aeq::kCorrRowsMaxItem, {Row("250", "1/2", "50")}));
    o.SetRows(AeqRowTable::CorrPhase, Table(aeq::kCorrRowsMaxItem, {Row("1000", "1/3", "100"), Row("4000", "1", "75")}));
    // The second argument comes back as TargetCurveKind 1. Presets passed with true come back
    // captioned with a trailing " *", as "AUTO *"; Hall, passed with false, comes back bare.
    o.SetTargetPreset(AeqPreset{1, "AUTO", true}, 1);
    o.SetPostPreset(AeqPreset{0, "FLAT", true});
    // View 1, against the default of 2 that the first-start test checks.
    o.SetPlotView(1);
}

// Each test owns a fresh temporary folder holding AEQ/Tmp for the state files and AEQ/Target for
// target presets, plus the plots' shared data the owner writes into.
class AeqWorkStateTest : public ::testing::Test {
protected:
    AeqWorkStateTest()
    {
        QDir(dir.path()).mkpath(QStringLiteral("AEQ/Tmp"));
        QDir(dir.path()).mkpath(QStringLiteral("AEQ/Target"));
    }
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }
    QString PathOf(StateFile f) const
    {
        return Aeq() + QStringLiteral("/Tmp/") + QString::fromLatin1(aeq::StateFileName(f));
    }
    // An empty array when the file can't be opened, so a missing file compares as empty bytes.
    QByteArray Bytes(StateFile f) const
    {
        QFile file(PathOf(f));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // ASSERT_TRUE in a void helper leaves only the helper; the test is still marked failed.
    void Write(StateFile f, const QByteArray& bytes) const
    {
        QFile file(PathOf(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    std::map<StateFile, QByteArray> AllBytes() const
    {
        std::map<StateFile, QByteArray> all;
        for (StateFile f : aeq::kStateFileSaveOrder) {
            all[f] = Bytes(f);
        }
        return all;
    }
    // Each call builds a new owner on the same folder, so it reads whatever state files the test
    // or an earlier owner left there.
    std::unique_ptr<AeqWorkStateOwner> Reset()
    {
        auto owner = std::make_unique<AeqWorkStateOwner>(Aeq(), plots);
        owner->Reset({kDeviceType, "OFF"});
        return owner;
    }
    // The files a fresh start without files writes back.
    std::map<StateFile, QByteArray> DefaultFiles()
    {
        // A separate folder and its own plots' data keep the fixture's files and plots out of it;
        // no Target folder is made here.
        QTemporaryDir other;
        QDir(other.path()).mkpath(QStringLiteral("AEQ/Tmp"));
        CalcPlotShared shared;
        AeqWorkStateOwner o(other.filePath(QStringLiteral("AEQ")), shared);
        o.Reset({kDeviceType, "OFF"});
        EXPECT_TRUE(o.SaveStateFiles());
        std::map<StateFile, QByteArray> all;
        for (StateFile f : aeq::kStateFileSaveOrder) {
            QFile file(other.filePath(QStringLiteral("AEQ/Tmp/")) + QString::fromLatin1(aeq::StateFileName(f)));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all[f] = file.readAll();
        }
        return all;
    }
    // Every group edited, then written as the close writes it.
    std::map<StateFile, QByteArray> EditedFiles()
    {
        // Goes through the fixture's folder, so the edited files also stay there for the test that
        // calls this.
        auto o = Reset();
        EditEverything(*o);
        EXPECT_TRUE(o->SaveStateFiles());
        return AllBytes();
    }

    QTemporaryDir dir;
    CalcPlotShared plots;
};

// First start: every group its defaults; the engine's set and the working
// set differ only where the reset says; every buffer holds one zero.
TEST_F(AeqWorkStateTest, FirstStartWithoutFilesTakesEveryDefault)
{
    auto o = Reset();
    const aeq::Param& w = o->Working();
    EXPECT_EQ(w.AeqMode, 0);
    EXPECT_EQ(w.CorrectionType, 0);
    EXPECT_EQ(w.MaxBoost, 20.0);
    EXPECT_TRUE(w.irWindow.AutoWin);
    EXPECT_EQ(w.irWindow.CutStartA, -0.02);
    EXPECT_EQ(w.irWindow.CutStopB, 0.005);
    EXPECT_EQ(w.irWindow.Taper, 25);
    ASSERT_EQ(w.target.Bands.size(), 10u);
    ASSERT_EQ(w.postEq.Bands.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(w.target.Bands[i].BandOn);
        EXPECT_FALSE(w.postEq.Bands[i].BandOn);
        EXPECT_EQ(w.postEq.Bands[i].BandFreq, aeq::kDefaultBandFrequencies[i]);
    }
    EXPECT_EQ(w.target.SegmentStarts, std::vector<double>{-1.0});
    EXPECT_EQ(w.smoothMagn.Stops, std::vector<double>{24000.0});
    EXPECT_EQ(w.smoothPhase.Widths, std::vector<double>{0.0});
    EXPECT_EQ(w.magnCorr.Bands.size(), 10u);
    EXPECT_EQ(w.phaseCorr.MinFreq, 300.0);
    EXPECT_EQ(w.fir.Taps, 512);
    EXPECT_EQ(w.fir.FirFreqLimit, 18000.0);
    EXPECT_EQ(w.iir.IirCount, 10);
    // The default view is 2; EditEverything sets 1.
    EXPECT_EQ(o->DeviceView().plotView, 2);
    EXPECT_EQ(o->DeviceView().deviceType, kDeviceType);
    // With the default 512 taps. The limits test gives the pairs 256→4.3, 276→4.7, 512→9.7, and
    // the restore test gives 384→7.0.
    EXPECT_EQ(o->MaxLatencyMs(), 9.7);
    EXPECT_EQ(o->LatencyText(), 5.0);

    EXPECT_EQ(o->TargetPreset().Caption(), "FLAT");
    EXPECT_EQ(o->PostPreset().Caption(), "FLAT");
    // An empty Target folder lists only these two; files placed there are listed after them.
    EXPECT_EQ(o->TargetPresetNames(), (std::vector<std::string>{"FLAT", "AUTO"}));
    EXPECT_EQ(o->Rows(AeqRowTable::TargetPeq).LastItem, -1);
    EXPECT_EQ(o->Rows(AeqRowTable::TargetSeg).LastItem, -1);
    EXPECT_EQ(o->Rows(AeqRowTable::PostPeq).LastItem, -1);
    for (AeqRowTable t : {AeqRowTable::SmoothMagn, AeqRowTable::SmoothPhase}) {
        EXPECT_EQ(o->Rows(t).LastItem, 0);
        // A single row from 0 to 24000 with width OFF, the one default segment the smoothing group
        // shows with stops {24000}.
        EXPECT_EQ(o->Rows(t).Rows[0], (aeq::GridRow{"0", "24000", "OFF", true, true, true}));
        EXPECT_EQ(o->Rows(t).SelectedItem, -1);
    }
    for (AeqRowTable t : {AeqRowTable::CorrMagn, AeqRowTable::CorrPhase}) {
        EXPECT_EQ(o->Rows(t).Rows[0], (aeq::GridRow{"1000", "1/3", "100", true, true, true}));
    }
    // Fifty rows of room for an IIR design, none in use until a design arrives.
    EXPECT_EQ(o->Rows(AeqRowTable::Iir).Rows.size(), 50u);
    EXPECT_EQ(o->Rows(AeqRowTable::Iir).LastItem, -1);

    const aeq::AeqResultStore& s = o->Store();
    // Before any IR each curve buffer holds one zero, not nothing, in the store and in the plots'
    // curves alike.
    EXPECT_EQ(s.curves.IrMagn, std::vector<double>{0.0});
    EXPECT_EQ(s.curves.AeqIirFreq, std::vector<int32_t>{0});
    EXPECT_EQ(s.MagnMaxTable[2], -20.0);
    EXPECT_EQ(s.listen[aeq::kPlotTime][0].XMin, -0.1);
    EXPECT_EQ(s.verify[aeq::kPlotGroupDelay][2].YMax, 180.0);
    // Turns true only once a result has reached the plots, as the burst test shows.
    EXPECT_FALSE(o->PlotsReady());
    ASSERT_NE(plots.curves, nullptr);
    EXPECT_EQ(plots.curves->ir.magnitude, std::vector<double>{0.0});
    EXPECT_EQ(plots.aeqFolder, Aeq());
    // The designs are the empty ones: nothing to upload yet.
    EXPECT_TRUE(o->LastDesign().iir.freq.empty());
}

// What the close writes, a start reads back: every group, every table and
// preset, and writing it again gives the same bytes.
TEST_F(AeqWorkStateTest, SaveAndRestoreGiveTheSameState)
{
    // Saved and then closed, so the second owner below reads only what reached the folder.
    auto first = Reset();
    EditEverything(*first);
    ASSERT_TRUE(first->SaveStateFiles());
    const std::map<StateFile, QByteArray> saved = AllBytes();
    // A copy, taken before Close, to compare the restored groups against.
    const aeq::Param a = first->Working();
    first->Close();

    auto second = Reset();
    const aeq::Param& b = second->Working();
    EXPECT_EQ(b.AeqMode, 1);
    EXPECT_EQ(b.CorrectionType, 2);
    EXPECT_EQ(b.MaxBoost, 12.0);
    EXPECT_EQ(b.irWindow.AutoWin, a.irWindow.AutoWin);
    EXPECT_EQ(b.irWindow.CutStartB, a.irWindow.CutStartB);
    EXPECT_EQ(b.irWindow.CutStopB, a.irWindow.CutStopB);
    EXPECT_EQ(b.irWindow.Taper, 30);
    EXPECT_EQ(b.smoothMagn, a.smoothMagn);
    EXPECT_EQ(b.smoothPhase, a.smoothPhase);
    EXPECT_EQ(b.target, a.target);
    EXPECT_EQ(b.postEq, a.postEq);
    EXPECT_EQ(b.magnCorr.Bands, a.magnCorr.Bands);
    EXPECT_EQ(b.magnCorr.MinFreq, 150.0);
    EXPECT_TRUE(b.magnCorr.AutoPoints);
    EXPECT_FALSE(b.phaseCorr.On);
    EXPECT_EQ(b.phaseCorr.Bands, a.phaseCorr.Bands);
    EXPECT_EQ(b.fir, a.fir);
    EXPECT_EQ(b.iir, a.iir);
    EXPECT_EQ(second->ResetUnusedFilters(), 1);
    EXPECT_EQ(second->DeviceView().plotView, 1);
    // The fixed latency of 3.5 set with AutoLatency false; 7.0 is the limit for the 384 taps.
    EXPECT_EQ(second->LatencyText(), 3.5);
    EXPECT_EQ(second->MaxLatencyMs(), 7.0);
    EXPECT_EQ(second->TargetPreset().Caption(), "AUTO *");
    EXPECT_EQ(second->TargetCurveKind(), 1);
    EXPECT_EQ(second->PostPreset().Caption(), "FLAT *");
    EXPECT_EQ(second->Rows(AeqRowTable::TargetPeq).Rows[1], Row("80", "4.5", "1.4"));
    EXPECT_EQ(second->Rows(AeqRowTable::TargetSeg).Rows[0], Row("200", "2000", "-1.5"));
    EXPECT_EQ(second->Rows(AeqRowTable::PostPeq).LastItem, 0);
    EXPECT_EQ(second->Rows(AeqRowTable::SmoothPhase).Rows[1], Row("500", "24000", "1/2"));
    EXPECT_EQ(second->Rows(AeqRowTable::CorrPhase).LastItem, 1);

    // A second write from the restored state must match byte for byte, so nothing is lost or
    // reformatted between read and write.
    ASSERT_TRUE(second->SaveStateFiles());
    for (StateFile f : aeq::kStateFileSaveOrder) {
        EXPECT_EQ(Bytes(f), saved.at(f)) << aeq::StateFileName(f);
    }
}

// A damaged file costs its own group only: the group starts from its
// defaults, every other group from its file, and the close writes the
// defaults over the damage, never the bad values.
TEST_F(AeqWorkStateTest, EachDamagedFileGivesOnlyItsGroupTheDefaults)
{
    // The defaults come from a separate folder, so the edited files below are the only files here.
    const std::map<StateFile, QByteArray> defaults = DefaultFiles();
    const std::map<StateFile, QByteArray> edited = EditedFiles();
    // If a file matched its defaults the test could not tell a fallback from a restore, so each
    // file must differ first.
    for (StateFile f : aeq::kStateFileSaveOrder) {
        ASSERT_NE(edited.at(f), defaults.at(f)) << aeq::StateFileName(f);
    }
    struct Damage {
        const char* name;
        QByteArray (*apply)(QByteArray);
    };
    // Each damage touches one file: its length, or the first two bytes that the case names call
    // the check value.
    const Damage damages[] = {
        {"one byte short", [](QByteArray b) { return b.left(b.size() - 1); }},
        {"one byte long", [](QByteArray b) { return b + '\0'; }},
        {"another file's check value", [](QByteArray b) { return b.replace(0, 2, QByteArray("\x0d\x00", 2)); }},
        {"only the check value", [](QByteArray b) { return b.left(2); }},
    };
    for (const Damage& d : damages) {
        for (StateFile f : aeq::kStateFileSaveOrder) {
            SCOPED_TRACE(std::string(d.name) + " " + aeq::StateFileName(f));
            // Every round rewrites all files from the edited set, so the defaults an earlier round
            // wrote back never leak into the next.
            for (const auto& [file, bytes] : edited) {
                Write(file, file == f ? d.apply(bytes) : bytes);
            }
            auto o = Reset();
            // A damaged file must not fail the reset as a whole.
            ASSERT_TRUE(o->ResetDone());
            ASSERT_TRUE(o->SaveStateFiles());
            for (StateFile g : aeq::kStateFileSaveOrder) {
                // Only the damaged file comes back as defaults; the rest are written back exactly
                // as they were read.
                EXPECT_EQ(Bytes(g), g == f ? defaults.at(g) : edited.at(g)) << aeq::StateFileName(g);
            }
        }
    }
}

// Values out of their ranges in a file of the right length.
TEST_F(AeqWorkStateTest, ValuesOutOfRangeAreNotTakenNorWrittenBack)
{
    const std::map<StateFile, QByteArray> defaults = DefaultFiles();
    const std::map<StateFile, QByteArray> edited = EditedFiles();
    struct Case {
        StateFile file;
        int offset;
        QByteArray value;
    };
    // Each case writes a value of its own size at an offset, so the file keeps its length and only
    // the range checks can reject it.
    const Case cases[] = {
        {StateFile::Device, 2, QByteArray("\x09\x00", 2)},                  // plot view 9
        {StateFile::Param, 6, QByteArray("\x07\x00\x00\x00", 4)},           // correction type 7
        {StateFile::AeqFir, 2, QByteArray("\xa0\x86\x01\x00", 4)},          // 100000 taps
        {StateFile::AeqIir, 6, QByteArray("\x00\x00\x00\x00", 4)},          // no IIR band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(aeq::StateFileName(c.file));
        // All files are rewritten for every case, so only the one named file differs from the
        // edited set.
        for (const auto& [file, bytes] : edited) {
            QByteArray b = bytes;
            if (file == c.file) {
                b.replace(c.offset, c.value.size(), c.value);
            }
            Write(file, b);
        }
        auto o = Reset();
        ASSERT_TRUE(o->SaveStateFiles());
        for (StateFile g : aeq::kStateFileSaveOrder) {
            EXPECT_EQ(Bytes(g), g == c.file ? defaults.at(g) : edited.at(g)) << aeq::StateFileName(g);
        }
    }
}

// A start that never reset writes nothing at its close: the user's files
// survive a failed start.
TEST_F(AeqWorkStateTest, CloseWithoutResetLeavesTheFilesAlone)
{
    const std::map<StateFile, QByteArray> edited = EditedFiles();
    {
        // Built but never reset.
        AeqWorkStateOwner o(Aeq(), plots);
        // False with no reset, and the files are left untouched.
        EXPECT_FALSE(o.SaveStateFiles());
        o.Close();
        EXPECT_EQ(o.Engine(), nullptr);
    }
    // Every file still holds the edited bytes.
    EXPECT_EQ(AllBytes(), edited);
}

// A preset that left its list since the last run: FLAT, its rows gone.
TEST_F(AeqWorkStateTest, ATargetFileRemovedSinceFallsBackToFlat)
{
    for (const char* name : {"Club", "Hall"}) {
        // Empty files are enough to make a preset appear in the list.
        QFile file(Aeq() + QStringLiteral("/Target/") + QString::fromLatin1(name) + QStringLiteral(".txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        auto o = Reset();
        ASSERT_EQ(o->TargetPresetNames(), (std::vector<std::string>{"FLAT", "AUTO", "Club", "Hall"}));
        EditEverything(*o);
        // Index 3 is Hall's place in the list above; 2 is the curve kind read back below.
        o->SetTargetPreset(AeqPreset{3, "Hall", false}, 2);
        // No SaveStateFiles call here: the next block reads Hall back, so Close writes the files
        // itself.
        o->Close();
    }
    {
        auto o = Reset();
        EXPECT_EQ(o->TargetPreset().Caption(), "Hall");
        EXPECT_EQ(o->TargetCurveKind(), 2);
        EXPECT_EQ(o->Rows(AeqRowTable::TargetPeq).LastItem, 1);
        o->Close();
    }
    // Club, not Hall, is removed, which moves Hall's place in the list from 3 to 2; the next start
    // shows FLAT.
    ASSERT_TRUE(QFile::remove(Aeq() + QStringLiteral("/Target/Club.txt")));
    auto o = Reset();
    EXPECT_EQ(o->TargetPreset().index, 0);
    EXPECT_EQ(o->TargetPreset().Caption(), "FLAT");
    EXPECT_EQ(o->TargetCurveKind(), 0);
    EXPECT_EQ(o->Rows(AeqRowTable::TargetPeq).LastItem, -1);
    EXPECT_EQ(o->Rows(AeqRowTable::TargetSeg).LastItem, -1);
    // The post EQ's own file keeps its preset.
    EXPECT_EQ(o->PostPreset().Caption(), "FLAT *");
}

// A stored IIR design with the phase correction on comes back magnitude
// only; the device file's cursor flags are always cleared.
TEST_F(AeqWorkStateTest, RestoredIirDesignCorrectsTheMagnitudeOnly)
{
    {
        auto o = Reset();
        // Magnitude off and phase on, the reverse of what the restore must give.
        aeq::Correction magn = o->Working().magnCorr, phase = o->Working().phaseCorr;
        magn.On = false;
        phase.On = true;
        o->SetMagnCorr(magn);
        o->SetPhaseCorr(phase);
        o->SelectCorrectionType(1);
        // The plots' flag changes at once, before any save.
        o->SetShowCorrCursors(0, true);
        EXPECT_TRUE(plots.showCorrectionAmount[0]);
        o->Close();
    }
    auto o = Reset();
    EXPECT_EQ(o->Working().CorrectionType, 1);
    EXPECT_TRUE(o->Working().magnCorr.On);
    EXPECT_FALSE(o->Working().phaseCorr.On);
    // The device file's cursor flag and the plots' flag both come back false after a restore.
    EXPECT_FALSE(o->DeviceView().showMagnBands);
    EXPECT_FALSE(plots.showCorrectionAmount[0]);
}

// The channel's limits: taps within 256..max with the latency limit of the
// taps; the IIR count within 1..max.
TEST_F(AeqWorkStateTest, ChannelLimitsHoldTheDesign)
{
    auto o = Reset();
    aeq::AeqFir fir = o->Working().fir;
    fir.AutoLatency = false;
    fir.Latency = 9.0;
    o->SetFir(fir);
    struct Case {
        int taps, max, expectTaps;
        double expectLimit, expectLatency;
    };
    // Worked cases: 1000 taps fall to the channel's 512 and 9.0 stays under 9.7; 100 rise to 256,
    // whose limit 4.3 clips the latency; with a channel max of 200 the 256 floor still wins, while
    // ChannelMaxFirTaps reports 200.
    const Case cases[] = {
        {512, 512, 512, 9.7, 9.0},
        {1000, 512, 512, 9.7, 9.0},
        {100, 512, 256, 4.3, 4.3},
        {276, 512, 276, 4.7, 4.7},
        {300, 200, 256, 4.3, 4.3},
    };
    for (const Case& c : cases) {
        fir.Taps = c.taps;
        // Reset every case so a clip from the previous case does not carry over.
        fir.Latency = 9.0;
        o->SetFir(fir);
        o->LimitFirTaps(c.max);
        EXPECT_EQ(o->Working().fir.Taps, c.expectTaps) << c.taps;
        EXPECT_EQ(o->MaxLatencyMs(), c.expectLimit) << c.taps;
        EXPECT_EQ(o->Working().fir.Latency, c.expectLatency) << c.taps;
        EXPECT_EQ(o->ChannelMaxFirTaps(), c.max);
    }
    // With AutoLatency on, 9.0 stays even though 256 taps limit a fixed latency to 4.3.
    fir.AutoLatency = true;
    fir.Latency = 9.0;
    o->SetFir(fir);
    o->LimitFirTaps(256);
    EXPECT_EQ(o->Working().fir.Latency, 9.0);  // the engine chooses it

    aeq::AeqIir iir = o->Working().iir;
    // Ten bands with a max of 4 give 4, zero rises to 1, and 3 within 50 stays 3.
    for (auto [count, max, expect] : {std::tuple{10, 4, 4}, std::tuple{0, 4, 1}, std::tuple{3, 50, 3}}) {
        iir.IirCount = count;
        o->SetIir(iir);
        o->LimitIirBands(max);
        EXPECT_EQ(o->Working().iir.IirCount, expect);
    }
    // Only the two gain limits are checked here.
    o->SetIirLimits(96000, 12.0, -6.0);
    EXPECT_EQ(o->Working().iir.IirMaxGain, 12.0);
    EXPECT_EQ(o->Working().iir.IirMinGain, -6.0);
}

// The engine's events reach the owner on the user-interface thread in
// their order, and a burst of edits ends in the result of the last
// parameters as the owner holds them, in the store and in the plots' data.
TEST_F(AeqWorkStateTest, BurstOfEditsEndsInTheResultOfTheLastParameters)
{
    // The first IR gives a full run; waiting for it and clearing leaves only the events of the
    // burst below.
    auto o = Reset();
    Recorder rec(*o);
    const aeq::synth::Table t = Loudspeaker();
    o->GiveResponse(ResponseOf(t));
    ASSERT_TRUE(rec.WaitIdle(*o));
    EXPECT_EQ(rec.events.front(), "start");
    rec.events.clear();

    aeq::PostEq post = o->Working().postEq;
    aeq::AeqFir fir = o->Working().fir;
    constexpr int kEdits = 30;
    // Thirty rounds of two setters each, faster than any run ends.
    for (int i = 0; i < kEdits; ++i) {
        post.Bands[5].BandOn = true;
        // The last gain is -6.0 + 0.5 × 29 = 8.5 dB, the value read back from the plots' post EQ
        // at 1000 Hz below.
        post.Bands[5].BandGain = -6.0 + 0.5 * i;
        o->SetPostEq(post);
        // The last tap count is 300 + 4 × 29 = 416.
        fir.Taps = 300 + 4 * i;
        o->SetFir(fir);
    }
    ASSERT_TRUE(rec.WaitIdle(*o));
    EXPECT_TRUE(rec.allOnUiThread);
    // Start, data once or more, end; a refresh only after data.
    std::string state = "idle";
    bool dataSinceRefresh = false;
    for (const std::string& e : rec.events) {
        if (e == "start") {
            EXPECT_EQ(state, "idle");
            state = "busy";
        } else if (e == "data") {
            EXPECT_EQ(state, "busy");
            dataSinceRefresh = true;
        } else if (e == "end") {
            EXPECT_EQ(state, "busy");
            state = "idle";
        } else {
            EXPECT_TRUE(dataSinceRefresh);
            dataSinceRefresh = false;
        }
    }
    EXPECT_EQ(state, "idle");
    // Fewer data events than edits shows the edits were not each run to a result of their own.
    EXPECT_LT(std::count(rec.events.begin(), rec.events.end(), "data"), kEdits);
    EXPECT_TRUE(rec.served.postEq);
    EXPECT_TRUE(rec.served.aeq);

    // The same parameters from scratch.
    aeq::CorrectionEngine fresh;
    fresh.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    const aeq::ResultSet expect = aeq::test::RunOnce(fresh, SnapshotOf(o->Working()));
    EXPECT_EQ(o->Working().fir.Taps, 300 + 4 * (kEdits - 1));
    EXPECT_EQ(o->Store().curves.PostEqMagn, expect.postEq.magn);
    EXPECT_EQ(o->Store().curves.AeqFirTaps, expect.aeq.firTaps);
    EXPECT_EQ(o->LastDesign().taps, expect.aeq.firTaps);
    ASSERT_NE(plots.curves, nullptr);
    EXPECT_EQ(plots.curves->postEq, expect.postEq.magn);
    EXPECT_EQ(plots.curves->aeq.magnitude, expect.aeq.magn);
    EXPECT_NEAR(aeq::test::At(plots.curves->resultAxis.linear, plots.curves->postEq, 1000.0), 8.5, 0.3);
    EXPECT_TRUE(o->PlotsReady());
}

// An IR at start gives every result family in the plots' data, on their
// axes, with the views of a new IR; an IIR design fills the IIR rows.
TEST_F(AeqWorkStateTest, SyntheticIrGivesEveryFamilyToThePlots)
{
    auto o = Reset();
    // Set before the IR, so the first run already designs with these settings.
    o->SelectCorrectionType(2);
    o->SetShowCorrCursors(0, true);
    Recorder rec(*o);
    const aeq::synth::Table t = Loudspeaker();
    o->GiveResponse(ResponseOf(t));
    ASSERT_TRUE(rec.WaitIdle(*o));
    // All eight families from one run after a new IR.
    EXPECT_TRUE(rec.served.ir && rec.served.irC && rec.served.irCS && rec.served.target && rec.served.postEq &&
                rec.served.targetPostEq && rec.served.aeq && rec.served.iirBands);

    ASSERT_NE(plots.curves, nullptr);
    const EngineResultCurves& c = *plots.curves;
    const aeq::AeqResultStore& s = o->Store();
    // The IR curves share the IR axis; the cut and smoothed curves share the cut axis; results and
    // amounts share the result axis.
    ASSERT_GT(c.irAxis.linear.size(), 1000u);
    EXPECT_EQ(c.irAxis.log.size(), c.irAxis.linear.size());
    for (const std::vector<double>* v : {&c.ir.magnitude, &c.ir.phase, &c.ir.unwrappedPhase, &c.ir.groupDelay}) {
        EXPECT_EQ(v->size(), c.irAxis.linear.size());
    }
    ASSERT_GT(c.cutAxis.linear.size(), 100u);
    for (const std::vector<double>* v : {&c.irC.magnitude, &c.irCS.magnitude, &c.irCS.groupDelay}) {
        EXPECT_EQ(v->size(), c.cutAxis.linear.size());
    }
    const size_t n = c.resultAxis.linear.size();
    ASSERT_GT(n, 100u);
    for (const std::vector<double>* v : {&c.target, &c.postEq, &c.targetPostEq, &c.aeq.magnitude, &c.aeq.phase,
                                         &c.irCEqualized.magnitude, &c.irCSEqualized.unwrappedPhase,
                                         &c.amountMagnitude, &c.amountPhase}) {
        EXPECT_EQ(v->size(), n);
    }
    // The correction amount is checked to stay within 0 to 1.
    for (double a : c.amountMagnitude) {
        ASSERT_GE(a, 0.0);
        ASSERT_LE(a, 1.0);
    }
    EXPECT_EQ(c.ir.phase, s.curves.IrPhase);  // degrees, as the plots draw them
    EXPECT_LT(c.irTime.axis.front(), 0.0);
    EXPECT_GT(c.irTime.axis.back(), 0.0);
    EXPECT_EQ(c.irTime.linear.size(), c.irTime.axis.size());
    EXPECT_FALSE(c.aeqTime.axis.empty());
    EXPECT_FALSE(c.irCEqualizedTime.decibel.empty());

    // The automatic window: its curve and markers around the reference.
    ASSERT_GT(c.irCWindow.size(), 10u);
    EXPECT_EQ(c.irCWindowAxis.size(), c.irCWindow.size());
    EXPECT_LT(plots.irWindowStart, plots.irWindowReference);
    EXPECT_GT(plots.irWindowStop, plots.irWindowReference);
    EXPECT_EQ(plots.irWindowStart, s.IrCutStart);

    // The views of a new IR.
    EXPECT_EQ(plots.irTimeSpan[0], c.irTime.axis.front());
    EXPECT_EQ(plots.irTimeSpan[1], c.irTime.axis.back());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plots.ranges.time[static_cast<size_t>(i)].XMin, c.irTime.axis.front());
        EXPECT_EQ(plots.ranges.magnitude[static_cast<size_t>(i)].XMax, 22000.0);
        EXPECT_EQ(plots.ranges.magnitude[static_cast<size_t>(i)].YMin, -15.0);
        EXPECT_EQ(plots.ranges.groupDelay[static_cast<size_t>(i)].YMax, 10.0);
        EXPECT_EQ(plots.ranges.groupDelay[static_cast<size_t>(i)].YMinDefault, -10.0);
        const PlotRangeRecord& u = plots.ranges.unwrappedPhase[static_cast<size_t>(i)];
        // The unwrapped phase range is a whole multiple of 180 above the largest value in the
        // store's table, and its default equals it.
        EXPECT_EQ(std::fmod(u.YMax, 180.0), 0.0);
        EXPECT_GT(u.YMax, *std::max_element(s.UnWrMaxTable.begin(), s.UnWrMaxTable.end()));
        EXPECT_EQ(u.YMaxDefault, u.YMax);
    }
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(plots.levels.TraceMaxLevels[k], s.MagnMaxTable[k]);
    }
    EXPECT_TRUE(plots.showCorrectionAmount[0]);

    // The IIR design in its rows, within the codes' tables.
    const aeq::GridRowTable& iir = o->Rows(AeqRowTable::Iir);
    ASSERT_GE(iir.LastItem, 0);
    EXPECT_EQ(static_cast<size_t>(iir.LastItem) + 1, s.curves.AeqIirFreq.size());
    EXPECT_EQ(iir.Rows[0].strCol1, std::to_string(s.curves.AeqIirFreq[0]));
    // The row after the last design row stays empty.
    EXPECT_TRUE(iir.Rows[static_cast<size_t>(iir.LastItem) + 1].strCol1.empty());
    EXPECT_EQ(o->LastDesign().iir.freq, s.curves.AeqIirFreq);
    EXPECT_EQ(o->LastDesign().taps.size(), 512u);

    // A user's zoom survives a later parameter edit; a new IR resets it.
    plots.ranges.time[0].XMin = -0.001;
    rec.events.clear();
    aeq::AeqIir fewer = o->Working().iir;
    fewer.IirCount = 2;
    o->SetIir(fewer);
    ASSERT_TRUE(rec.WaitIdle(*o));
    EXPECT_EQ(plots.ranges.time[0].XMin, -0.001);
    // Two bands at most fill rows 0 and 1.
    EXPECT_LE(o->Rows(AeqRowTable::Iir).LastItem, 1);
    rec.events.clear();
    // The same IR again counts as new and resets the zoom to the start of the time axis.
    o->GiveResponse(ResponseOf(t));
    ASSERT_TRUE(rec.WaitIdle(*o));
    EXPECT_EQ(plots.ranges.time[0].XMin, c.irTime.axis.front());
}

// Close ends the engine: later edits reach nothing and report nothing.
TEST_F(AeqWorkStateTest, CloseEndsTheEngine)
{
    auto o = Reset();
    Recorder rec(*o);
    // Closed at once, without waiting for the run the IR started.
    o->GiveResponse(ResponseOf(Loudspeaker()));
    o->Close();
    EXPECT_EQ(o->Engine(), nullptr);
    EXPECT_FALSE(o->Busy());
    aeq::AeqFir fir = o->Working().fir;
    fir.Taps = 256;
    o->SetFir(fir);
    // Edits still change the working set after Close.
    EXPECT_EQ(o->Working().fir.Taps, 256);
    // 300 ms is time enough for any refresh to arrive; none may come.
    SpinFor(300);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "refresh"), 0);
}

} // namespace
} // namespace olvo::wizard
