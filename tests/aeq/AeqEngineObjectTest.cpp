#include "EngineRun.h"

#include "aeq/AeqEngineObject.h"
#include "aeq/AeqResultStore.h"
#include "aeq/SpectrumMath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo::aeq {
namespace {

// Runs the event loop until the condition holds (false after 60 s).
template <typename Cond>
bool SpinUntil(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct Recorder {
    std::vector<std::string> events;
    std::vector<bool> onUiThread;
    ResultSet merged;
    int data = 0;
    bool ended = false;

    explicit Recorder(AeqEngineObject& e)
    {
        QObject::connect(&e, &AeqEngineObject::StartProcessing, [this] {
            Note("start");
            ended = false;
        });
        QObject::connect(&e, &AeqEngineObject::DataAvailable, [this, &e] {
            Note("data");
            ++data;
            test::Merge(merged, ResultSet(e.Results()));
        });
        QObject::connect(&e, &AeqEngineObject::EndProcessing, [this] {
            Note("end");
            ended = true;
        });
    }
    void Note(const char* what)
    {
        events.push_back(what);
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    // Until the engine has ended and stays idle: calls made one after the
    // other may be taken as two computations, each with its own events.
    bool WaitEnd()
    {
        for (;;) {
            if (!SpinUntil([this] { return ended; })) {
                return false;
            }
            QElapsedTimer quiet;
            quiet.start();
            while (ended && quiet.elapsed() < 300) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            if (ended) {
                return true;
            }
        }
    }
    void Reset()
    {
        events.clear();
        onUiThread.clear();
        data = 0;
        ended = false;
    }
};

synth::Table Loudspeaker()
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(6);
    s.room = synth::QuasiAnechoicRoom(6);
    s.delay = 0.004;
    return synth::TableOf(synth::SystemIr(s, 24000, -80.0, 2));
}

Param CompleteParam(ParamSnapshot s)
{
    Param p;
    p.AeqMode = s.AeqMode;
    p.CorrectionType = s.CorrectionType;
    p.MaxBoost = s.MaxBoost;
    p.AttachIrWindow(s.irWindow);
    p.AttachSmoothMagn(s.smoothMagn);
    p.AttachSmoothPhase(s.smoothPhase);
    p.AttachTarget(s.target);
    p.AttachPostEq(s.postEq);
    p.AttachMagnCorr(s.magnCorr);
    p.AttachPhaseCorr(s.phaseCorr);
    p.AttachFir(s.fir);
    p.AttachIir(s.iir);
    return p;
}

// Start, data one or more times, end: in that order, on the thread that
// made the engine, and the calls return before any of it.
TEST(AeqEngineObject, EventsInOrderOnTheUserInterfaceThread)
{
    AeqEngineObject engine;
    Recorder rec(engine);
    synth::Table t = Loudspeaker();
    Param p = CompleteParam(DefaultSnapshot());
    p.AeqMode = 1;
    EXPECT_EQ(engine.ApplyParam(p), 0);
    EXPECT_EQ(engine.LoadIr(t.freq, t.magnDb, t.phaseDeg), 0);
    EXPECT_TRUE(rec.events.empty());  // nothing before the loop runs
    ASSERT_TRUE(rec.WaitEnd());
    ASSERT_GE(rec.events.size(), 3u);
    // One or more cycles, each start, data once or more, end.
    std::string state = "idle";
    for (const std::string& e : rec.events) {
        if (e == "start") {
            EXPECT_EQ(state, "idle");
            state = "started";
        } else if (e == "data") {
            EXPECT_NE(state, "idle");
            state = "data";
        } else {
            EXPECT_EQ(state, "data");
            state = "idle";
        }
    }
    EXPECT_EQ(state, "idle");
    for (bool ui : rec.onUiThread) {
        EXPECT_TRUE(ui);
    }
    EXPECT_FALSE(engine.Busy());
    EXPECT_TRUE(rec.merged.ir.present);
    EXPECT_TRUE(rec.merged.aeq.present);
    EXPECT_EQ(rec.merged.aeq.firTaps.size(), 512u);
}

// A burst of changes ends in one result that matches the last parameters,
// in far fewer reports than calls.
TEST(AeqEngineObject, BurstCoalescesToTheLastParameters)
{
    AeqEngineObject engine;
    Recorder rec(engine);
    synth::Table t = Loudspeaker();
    ParamSnapshot last = DefaultSnapshot();
    last.AeqMode = 1;
    Param p = CompleteParam(last);
    engine.ApplyParam(p);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    ASSERT_TRUE(rec.WaitEnd());
    rec.Reset();

    PostEq post = last.postEq;
    constexpr int kCalls = 40;
    for (int i = 0; i < kCalls; ++i) {
        post.Bands[4].BandOn = true;
        post.Bands[4].BandGain = -6.0 + 0.25 * i;
        engine.ApplyPostEq(post);
    }
    last.postEq = post;
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_EQ(rec.events.front(), "start");
    EXPECT_LT(rec.data, kCalls / 2);

    // The same parameters from scratch.
    CorrectionEngine fresh;
    fresh.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    const ResultSet expect = test::RunOnce(fresh, last);
    EXPECT_EQ(rec.merged.postEq.magn, expect.postEq.magn);
    EXPECT_EQ(rec.merged.aeq.firTaps, expect.aeq.firTaps);
    EXPECT_EQ(rec.merged.aeq.latencySamples, expect.aeq.latencySamples);
}

// After a post-EQ change the reports hold only what changed; the store
// keeps the families they leave out.
TEST(AeqEngineObject, AbsentFamiliesKeepTheirCurvesInTheStore)
{
    AeqEngineObject engine;
    AeqResultStore store;
    ResetResultStore(store);
    HandlerContext ctx;
    ctx.aeqMode = 1;
    Correction magn, phase;
    GridRowTable am = GridRowTable::Empty(kCorrRowsMaxItem), ap = GridRowTable::Empty(kCorrRowsMaxItem);
    std::vector<bool> irPresent;
    QObject::connect(&engine, &AeqEngineObject::DataAvailable, [&] {
        irPresent.push_back(engine.Results().ir.present);
        TakeResults(store, engine.Results(), ctx, magn, phase, am, ap);
    });
    Recorder rec(engine);
    synth::Table t = Loudspeaker();
    Param p = CompleteParam(DefaultSnapshot());
    p.AeqMode = 1;
    engine.ApplyParam(p);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    ASSERT_TRUE(rec.WaitEnd());
    const std::vector<double> irCurve = store.curves.IrMagn;
    ASSERT_GT(irCurve.size(), 1000u);
    irPresent.clear();
    PostEq post = p.postEq;
    post.Bands[2].BandOn = true;
    post.Bands[2].BandGain = 4.0;
    engine.ApplyPostEq(post);
    ASSERT_TRUE(rec.WaitEnd());
    ASSERT_FALSE(irPresent.empty());
    for (bool present : irPresent) {
        EXPECT_FALSE(present);
    }
    EXPECT_EQ(store.curves.IrMagn, irCurve);
    EXPECT_NEAR(*std::max_element(store.curves.PostEqMagn.begin(), store.curves.PostEqMagn.end()), 4.0, 0.1);
}

// The hand-back rule: the object comes back with the engine's own values.
TEST(AeqEngineObject, HandsBackTheEnginesValues)
{
    AeqEngineObject engine;
    Recorder rec(engine);
    synth::Table t = Loudspeaker();
    Param p = CompleteParam(DefaultSnapshot());
    engine.ApplyParam(p);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    ASSERT_TRUE(rec.WaitEnd());
    IrWindow w;
    w.CutStartA = -0.05;
    engine.ApplyIrWindow(w);
    EXPECT_EQ(w.CutStartA, -0.05);  // the caller's values stay
    EXPECT_EQ(w.AutoCutStartA, engine.Results().window.AutoCutStartA);
    EXPECT_LT(w.AutoCutStartA, 0.0);
    EXPECT_GT(w.AutoCutStopB, 0.0);
}

// The engine takes only bounded, finite input: anything else gives empty
// families, never a crash.
TEST(AeqEngineObject, BadInputGivesEmptyFamilies)
{
    AeqEngineObject engine;
    Recorder rec(engine);
    std::vector<double> f{0.0, 24000.0}, m{0.0, NAN}, p{0.0, 0.0};
    Param param = CompleteParam(DefaultSnapshot());
    engine.ApplyParam(param);
    engine.LoadIr(f, m, p);
    ASSERT_TRUE(rec.WaitEnd());
    EXPECT_TRUE(rec.merged.ir.present);
    EXPECT_TRUE(rec.merged.ir.magn.empty());
    EXPECT_TRUE(rec.merged.aeq.present);
    EXPECT_TRUE(rec.merged.aeq.firTaps.empty());
}

// The engine can go while it computes.
TEST(AeqEngineObject, DestroyedWhileBusy)
{
    synth::Table t = Loudspeaker();
    for (int i = 0; i < 3; ++i) {
        auto engine = std::make_unique<AeqEngineObject>();
        Param p = CompleteParam(DefaultSnapshot());
        p.CorrectionType = 2;
        engine->ApplyParam(p);
        engine->LoadIr(t.freq, t.magnDb, t.phaseDeg);
        QThread::msleep(5 * i);
        engine.reset();
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

} // namespace
} // namespace olvo::aeq
