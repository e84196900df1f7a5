/*
 * Drives the meter poll timer's two ticks against a fake requester, and records what the timer and
 * session announce through RecordingView's listeners. The fixture builds the requester, a context
 * that sends through it, the view and the timer. It then attaches the requester to the session and
 * connects the view. Each case marks slots present or active through test access, queues per-slot
 * replies with SetReply and calls MeterPollTick or DevLockTick. It then checks the requests sent,
 * the stored status columns and the order of the logged entries.
 */
#include "shell/MeterPollTimer.h"

#include "support/FakeRequester.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

// Records, in order, what the windows hear of the ticks: the timer's window
// lock and the session's poll signals, with what a listener reads then.
class RecordingView {
public:
    // One entry per heard signal, formatted by Add; entries are looked up by exact text, so the
    // format is part of every expectation below.
    std::vector<std::string> log;
    // When set, each status poll also logs the usage lock bits of the polled slot.
    bool usageLock = false;
    // Only gates the listener: a DeviceLockPollDue is logged only while bit 0x10 is set here,
    // whatever the timer does.
    uint8_t lockBits = 0;

    void Add(const std::string& what, int slot, int value = -1)
    {
        // Example: Add("changes", 2, 1035) gives "changes 2 1035"; the default negative value
        // leaves the number off, as in "done 1".
        log.push_back(what + " " + std::to_string(slot) + (value >= 0 ? " " + std::to_string(value) : ""));
    }
    void Listen(MeterPollTimer& timer, DeviceSession& session)
    {
        // Every connection uses the emitting object as its context, so each listener is dropped
        // when the timer or the session is destroyed.
        QObject::connect(&timer, &MeterPollTimer::WindowsLockChanged, &timer,
                         [this](bool locked) { log.push_back(std::string("lock ") + (locked ? "1" : "0")); });
        QObject::connect(&session, &DeviceSession::StatusPollArrived, &session, [this, &session](int slot) {
            // The poll processing is modelled first, so its entry comes before the lock bits entry
            // of the same poll.
            PollDeviceChanges(session, slot);
            // The usage lock takes bits 4 and 5 of the change row.
            if (usageLock) {
                // With change row 0x31, 0x31 & 0x30 gives 48, logged as "lock bits 1 48".
                Add("lock bits", slot, session.Status(slot)[61] & 0x30);
            }
        });
        QObject::connect(&session, &DeviceSession::ParameterFieldChanged, &session,
                         [this](int slot, int field, int row, int, int) {
                             // Only changes to the output label field count as marks; the row is
                             // the output index.
                             if (field == ParamFieldId(param::OutputLabels)) {
                                 Add("mark", slot, row);
                             }
                         });
        // The editor's part: it reads the connection state then.
        QObject::connect(&session, &DeviceSession::StatusPollDone, &session, [this, &session](int slot) {
            Add("done", slot);
            // Read when StatusPollDone arrives, so a device taken offline during this tick logs 0
            // here.
            Add("online", slot, session.Device(slot).Active ? 1 : 0);
        });
        QObject::connect(&session, &DeviceSession::DeviceLockPollDue, &session, [this](int slot) {
            if (lockBits & 0x10) {
                Add("read lock", slot);
            }
        });
    }
    // What the poll processing is handed: a fresh status whose change row asks for it.
    void PollDeviceChanges(const DeviceSession& session, int slot)
    {
        const StatusColumn& s = session.Status(slot);
        // A stale status, or a change row with neither bit 1 nor bit 2, runs nothing; the
        // suspended-send and change-flag cases rely on this.
        if (session.StatusFresh(slot) && (s[61] & 0x06) != 0) {
            // Packs both flags and two rows into one number: row 61 = 0x06, row 62 = 3 and row 63
            // = 5 give 1000 + 100 + 30 + 5 = 1135.
            Add("changes", slot, ((s[61] & 2) ? 1000 : 0) + ((s[61] & 4) ? 100 : 0) + s[62] * 10 + s[63]);
        }
    }
};

class MeterPollTimerTest : public ::testing::Test {
protected:
    MeterPollTimerTest()
    {
        // The requester is attached to the session before the view connects, so every tick in a
        // case is both answered and heard.
        test::Attach(requester, context.session);
        view.Listen(timer, context.session);
    }

    // Members are built in declaration order: the requester before the context that takes its
    // address, and the view before the timer it listens to.
    test::FakeRequester requester;
    ProcessorContext context{QString(), &requester};
    RecordingView view;
    MeterPollTimer timer{context};

    void AddDevice(int slot, bool active)
    {
        // In these cases only slots that are both present and active are asked; ModelCode is 4 for
        // every device added here.
        test::Access(context.session).Devices()[slot].Present = true;
        test::Access(context.session).Devices()[slot].Active = active;
        test::Access(context.session).Devices()[slot].ModelCode = 4;
    }
    // A status reply whose row r holds `first` + r, with row 61 as given.
    void SetReply(int slot, uint8_t first, uint8_t changeRow = 0)
    {
        // The reply's first four bytes stay zero and status row r sits at byte 4 + r. For example,
        // first = 10 puts 10 in row 0 and 70 in row 60.
        ReplyBuffer reply{};
        for (int row = 0; row < kStatusRows; ++row) {
            reply[static_cast<size_t>(4 + row)] = static_cast<uint8_t>(first + row);
        }
        // Rows 62 and 63 are fixed at 3 and 5, so every change value logged ends in 35.
        reply[4 + 61] = changeRow;
        reply[4 + 62] = 3;
        reply[4 + 63] = 5;
        // A later SetReply for the same slot replaces this one.
        requester.replies[slot] = reply;
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }
    // Where the entry first stands in the log; the log's size when absent.
    size_t At(const std::string& entry) const
    {
        // Used with EXPECT_LT to check order; an absent entry returns the log size, so an absent
        // mark fails the comparison.
        return static_cast<size_t>(std::find(view.log.begin(), view.log.end(), entry) - view.log.begin());
    }
};

TEST_F(MeterPollTimerTest, BusyWordsStopBothTicks)
{
    // lockBits makes any lock poll signal visible, so an empty log proves DevLockTick emitted
    // nothing either.
    AddDevice(1, true);
    view.lockBits = 0x10;
    for (int which = 0; which < 2; ++which) {
        // Pass 0 sets only the poll hold flag and pass 1 only the connect busy flag; either one
        // alone must stop both ticks.
        test::Access(context.session).Links().PollHoldFlag = which == 0;
        test::Access(context.session).Links().ConnectBusyFlag = which == 1;
        timer.MeterPollTick();
        timer.DevLockTick();
        EXPECT_TRUE(requester.requests.empty());
        EXPECT_TRUE(view.log.empty());
    }
}

TEST_F(MeterPollTimerTest, ActiveDevicesAreAskedAndTheirStatusStored)
{
    AddDevice(2, true);
    AddDevice(5, false);  // present but off line
    AddDevice(7, true);
    SetReply(2, 10);
    SetReply(7, 100);
    // Filled with 99 so the check below proves the tick overwrote the offline slot's column.
    test::Access(context.session).Status(5).fill(99);

    timer.MeterPollTick();
    // Only slots 2 and 7 are asked, in slot order, each with empty device parameters.
    EXPECT_EQ(requester.SlotsSent(kCmdStatus), (std::vector<int>{2, 7}));
    for (const test::Request& r : requester.requests) {
        EXPECT_EQ(r.params, DeviceParams{});
    }
    // Rows follow first + row, so row 0 holds 10 and row 60 holds 70; row 63 keeps the fixed 5.
    EXPECT_EQ(context.session.Status(2)[0], 10);
    EXPECT_EQ(context.session.Status(2)[60], 70);
    EXPECT_EQ(context.session.Status(7)[63], 5);
    // An inactive slot gets the offline column, which holds 120 at row 36 and 0 at row 35.
    EXPECT_EQ(context.session.Status(5), OfflineStatus());
    EXPECT_EQ(context.session.Status(5)[36], 120);
    EXPECT_EQ(context.session.Status(5)[35], 0);
}

TEST_F(MeterPollTimerTest, ADeviceThatStopsAnsweringGoesOfflineAtOnce)
{
    AddDevice(3, true);
    SetReply(3, 50);
    test::Access(context.session).Devices()[3].EditorOpen = true;
    // Slot 3's request fails. It goes inactive in the same tick, and its open editor hears this as
    // "online 3 0".
    requester.failing = {3};
    timer.MeterPollTick();
    EXPECT_FALSE(test::Access(context.session).Devices()[3].Active);
    EXPECT_EQ(context.session.Status(3), OfflineStatus()) << "no stale reply enters the table";
    EXPECT_TRUE(Logged("online 3 0"));
    // An inactive slot is not asked on the next tick.
    requester.requests.clear();
    timer.MeterPollTick();
    EXPECT_TRUE(requester.requests.empty());
}

TEST_F(MeterPollTimerTest, WhileSendingIsSuspendedNoOldReplyEntersTheTable)
{
    AddDevice(2, true);
    AddDevice(7, true);
    // Change row 0x02 makes the first tick log "changes 2 1035", that is 1000 + 35.
    SetReply(2, 10, 0x02);
    SetReply(7, 100);
    timer.MeterPollTick();
    const StatusColumn before = context.session.Status(2);
    ASSERT_EQ(before[0], 10);

    // Pass false suspends through SuspendDeviceSend and pass true through SuspendDeviceSendEq; the
    // fake refuses every request while suspended is set.
    for (bool eq : {false, true}) {
        test::Access(context.session).Links().SuspendDeviceSend = !eq;
        test::Access(context.session).Links().SuspendDeviceSendEq = eq;
        requester.suspended = true;  // the real routine refuses under either flag
        view.log.clear();
        timer.MeterPollTick();
        // The buffer still holds device 7's reply; device 2 keeps its own status
        // and its change flags, already handled, do not run the poll processing again.
        EXPECT_EQ(context.session.Status(2), before);
        EXPECT_FALSE(Logged("changes 2 1035"));
        EXPECT_TRUE(test::Access(context.session).Devices()[2].Active);
    }
}

TEST_F(MeterPollTimerTest, ChangeFlagsStartThePollProcessing)
{
    struct Case {
        uint8_t changeRow;
        const char* changes;  // expected poll processing call, "" for none
    };
    // 0x04 gives 100 + 35 = 135, 0x02 gives 1035 and both bits give 1135; with neither bit the
    // poll processing does not run.
    const Case cases[] = {
        {0x04, "changes 1 135"},
        {0x02, "changes 1 1035"},
        {0x06, "changes 1 1135"},
        {0x00, ""},
    };
    AddDevice(1, true);
    for (const Case& c : cases) {
        view.log.clear();
        // Only the change row differs per case; the status rows stay at 0 + row.
        SetReply(1, 0, c.changeRow);
        timer.MeterPollTick();
        int changes = 0;
        for (const std::string& e : view.log) {
            // rfind from position 0 is a prefix test; counting every "changes" entry proves the
            // processing runs exactly once per tick.
            changes += e.rfind("changes", 0) == 0;
        }
        EXPECT_EQ(changes, *c.changes ? 1 : 0) << int(c.changeRow);
        if (*c.changes) {
            EXPECT_TRUE(Logged(c.changes)) << int(c.changeRow);
        }
    }
}

TEST_F(MeterPollTimerTest, WindowsAreLockedWhileAWizardIsLinked)
{
    // Client 4's link keeps the windows locked; the second tick, still locked, must not signal
    // again.
    context.shell.wizardLinked = true;
    context.shell.wizardClientLinked[4] = 1;
    timer.MeterPollTick();
    timer.MeterPollTick();
    EXPECT_EQ(view.log, std::vector<std::string>{"lock 1"}) << "locked once, not on every tick";
    EXPECT_TRUE(context.shell.windowsLocked);

    // The client went away without its disconnect event.
    context.shell.wizardClientLinked[4] = 0;
    // This tick finds no linked client, so it clears wizardLinked and unlocks, signalling "lock 0"
    // once.
    timer.MeterPollTick();
    EXPECT_FALSE(context.shell.wizardLinked);
    EXPECT_FALSE(context.shell.windowsLocked);
    EXPECT_EQ(view.log, (std::vector<std::string>{"lock 1", "lock 0"}));
}

TEST_F(MeterPollTimerTest, OutputMarksBecomeChangedMarksOnce)
{
    AddDevice(1, true);
    test::Access(context.session).Devices()[1].EditorOpen = true;
    auto& marks = test::Access(context.session).Images().Work(1).OutputMarkFlags;
    marks[2] = 1;
    marks[5] = 1;
    // Output 5 starts at 0x81 and ends at 0x83, so the mark adds 0x02 and keeps the other bits;
    // output 2 goes from 0 to 0x02.
    test::Access(context.session).Images().Parameters(1)[1790 + 5] = 0x81;
    timer.MeterPollTick();
    EXPECT_EQ(test::Access(context.session).Images().Parameters(1)[1790 + 2], 0x02);
    EXPECT_EQ(test::Access(context.session).Images().Parameters(1)[1790 + 5], 0x83);
    EXPECT_EQ(test::Access(context.session).Images().Parameters(1)[1790 + 3], 0x00);
    // Each changed output is signalled (the editor redraws its label from
    // it) before the editor's part of the tick.
    EXPECT_LT(At("mark 1 2"), At("done 1"));
    EXPECT_LT(At("mark 1 5"), At("done 1"));
    // Output 3 had no mark, so its byte stays 0 and no signal is sent for it.
    EXPECT_FALSE(Logged("mark 1 3"));
    // Marks are cleared once taken, which is why the next tick signals nothing.
    EXPECT_EQ(marks[2], 0);
    EXPECT_EQ(marks[5], 0);
    view.log.clear();
    timer.MeterPollTick();
    EXPECT_FALSE(Logged("mark 1 2")) << "a mark is taken once";
}

// Which editor meters a status poll draws: their indexes, in order.
class MeterIndexes : public MeterSurface {
public:
    // Holds only the index of each call; the value passed is ignored.
    std::vector<int> drawn;
    // Each generator meter value in dB, in call order.
    std::vector<double> generator;
    void SetEditorMeter(int index, double) override { drawn.push_back(index); }
    void SetGeneratorMeter(double db, bool) override { generator.push_back(db); }
};

TEST_F(MeterPollTimerTest, EditorMetersFollowThePage)
{
    AddDevice(1, true);
    test::Access(context.session).Devices()[1].EditorOpen = true;
    struct Case {
        int page;
        std::vector<int> meters;
    };
    // Pages 0 and 11 draw meters 12 to 14, page 13 draws meters 0 to 11, and page 12 draws none.
    const Case cases[] = {{0, {12, 13, 14}}, {11, {12, 13, 14}}, {13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {12, {}}};
    test::ShellAround generator;
    PollMeters meters{context.session, context.view, generator};
    for (const Case& c : cases) {
        MeterIndexes surface;
        meters.SetMeterSurface(&surface);
        context.view.SetEditorPage(1, c.page);
        view.log.clear();
        timer.MeterPollTick();
        EXPECT_EQ(surface.drawn, c.meters) << c.page;
        // The editor's own part follows on every page.
        EXPECT_TRUE(Logged("done 1") && Logged("online 1 1")) << c.page;
        // Cleared before this iteration's surface goes out of scope, so no later tick draws to a
        // destroyed object.
        meters.SetMeterSurface(nullptr);
    }
}

TEST_F(MeterPollTimerTest, TheGeneratorMeterShowsTheGeneratorWindowsDeviceOnly)
{
    AddDevice(1, true);
    AddDevice(2, true);
    SetReply(1, 0);   // the generator row reads 57
    SetReply(2, 20);  // and 77 here
    struct Case {
        int generatorDevice;
        std::vector<double> drawn;
    };
    // Slots 0 and 5 are not set up here, so nothing is drawn for them; slots 1 and 2 draw their
    // own row values.
    const Case cases[] = {{0, {}}, {1, {MeterValueDb(57)}}, {2, {MeterValueDb(77)}}, {5, {}}};
    test::ShellAround generator;
    PollMeters meters{context.session, context.view, generator};
    for (const Case& c : cases) {
        MeterIndexes surface;
        meters.SetMeterSurface(&surface);
        generator.generatorDevice = c.generatorDevice;
        timer.MeterPollTick();
        EXPECT_EQ(surface.generator, c.drawn) << c.generatorDevice;
        meters.SetMeterSurface(nullptr);
    }
}

TEST_F(MeterPollTimerTest, UsageLockBitsAndTheLockTick)
{
    AddDevice(1, true);
    AddDevice(2, false);
    // Change row 0x31 holds the lock bits 0x30 but neither bit 1 nor bit 2, so no poll processing
    // runs.
    SetReply(1, 0, 0x30 | 0x01);
    view.usageLock = true;
    timer.MeterPollTick();
    EXPECT_TRUE(Logged("lock bits 1 48"));

    view.log.clear();
    view.lockBits = 0x10;
    // Slot 2 is present but inactive, so only slot 1 is signalled.
    timer.DevLockTick();
    EXPECT_EQ(view.log, std::vector<std::string>{"read lock 1"}) << "only present, active, locked devices";
    view.log.clear();
    timer.MeterPollTick();
    EXPECT_FALSE(Logged("read lock 1")) << "the status tick reads no lock record";
    view.log.clear();
    // With 0x10 clear the listener records nothing, whatever the timer signals.
    view.lockBits = 0x20;
    timer.DevLockTick();
    EXPECT_TRUE(view.log.empty());
}

} // namespace
} // namespace olvo
