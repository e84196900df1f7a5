// The A/B EQ memories' table: what a snapshot takes from the records in each
// mode, the table's operations and state words as a table of cases, and how
// it follows the device session (devices coming and going, whole programs
// replaced, EQ changes marked, a recall's own changes not).

#include "programs/EqCompareFollower.h"
#include "programs/EqCompareTable.h"
#include "programs/EqSnapshotRecall.h"

#include "device/BitPacking.h"
#include "device/ProgramSettings.h"
#include "support/FakeRequester.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace olvo::test {
namespace {

// Tests the A/B EQ memories of one device slot, checking them through readable results. Snapshots
// are taken from a parameter record plus a work record, and each channel's memories are shown as a
// short state string. Each table case gets its own EqCompareTable with kSlot allocated, runs some
// operations, and compares the string for one channel. FollowerTest wires a session, the table and
// an EqCompareFollower together. Device presence, image replacement and cell writes on the session
// then reach the table with no direct table calls.
constexpr int kSlot = 5;

// A record with every band byte, FIR field and crossover byte set to a value
// of its own, so that a field taken from the wrong place shows.
ParameterRecord Distinct()
{
    ParameterRecord r;
    for (int k = 0; k < kParameterRecordSize; ++k) {
        // Because 7 and 256 share no factor, any 256 consecutive bytes hold different values. For
        // example, k=0 gives 3, k=1 gives 10 and k=37 gives 262&0xFF=6.
        r[k] = static_cast<uint8_t>((k * 7 + 3) & 0xFF);
    }
    return r;
}

TEST(EqSnapshot, TakesTheBypassBitsAndCrossoverSettingsOfTheChannelsMode)
{
    // Each row writes a mode into channel 1's InputEqMode and a whole byte into the bypass mask.
    // For channel 1 the plain bit is 0x02 and the bit four above is 0x20. In modes 1 and 3,
    // eqBypassBit follows 0x20 and eqBypassBit2 follows 0x02, so mode 3 with 0x02 gives 0 and 1.
    const struct {
        int mode;
        uint8_t bypassMask;
        uint8_t bit;
        uint8_t bit2;
    } inputs[] = {
        {0, 0x02, 1, 0},   // modes 0 and 2: bit in only
        {2, 0x20, 0, 0},
        {1, 0x20, 1, 0},   // modes 1 and 3: bit in + 4 first, then bit in
        {3, 0x22, 1, 1},
        {3, 0x02, 0, 1},
        {9, 0xFF, 0, 0},   // no mode: no bit
    };
    for (const auto& c : inputs) {
        ParameterRecord r = Distinct();
        r.Elem(param::InputEqMode, 1) = static_cast<uint8_t>(c.mode);
        r[param::InputEqOnMask.record] = c.bypassMask;
        DeviceWorkRecord work;
        // A recognisable tap value in channel 1's work record shows that the coefficients come
        // from the work record, not from the parameter record.
        work.FirTap(7, 1) = 0x123456;
        const InputEqSnapshot s = TakeInputSnapshot(r, work, 1);
        EXPECT_EQ(s.eqBypassBit, c.bit) << "mode " << c.mode;
        EXPECT_EQ(s.eqBypassBit2, c.bit2) << "mode " << c.mode;
        // These spot checks are only meaningful because Distinct gives neighbouring cells
        // different values.
        EXPECT_EQ(s.bands[30][4], r.Cell(param::InputPeqGain, 1, 30));
        EXPECT_EQ(s.fir.name[15], r.Cell(param::InputFirNames, 1, 15));
        EXPECT_EQ(s.fir.coefficients[7], 0x123456);
    }

    // The snapshot is asked for channel 6 but read from output element 2. Likewise channel 11 maps
    // to element 7 below, so outputs are indexed from channel 4.
    const struct {
        int mode;
        const ParamField* hp;
        const ParamField* lp;
        uint8_t lowLatency;
    } outputs[] = {
        {0, &param::OutputHpSlope, &param::OutputLpSlope, 0},
        {1, &param::OutputLatency19Flag, &param::OutputLatency40Flag, 1},
        {2, nullptr, nullptr, 0},   // the FIR crossover has no filter settings
        {3, &param::OutputHpShape, &param::OutputLpShape, 0},
    };
    for (const auto& c : outputs) {
        ParameterRecord r = Distinct();
        r.Elem(param::OutputXoverMode, 2) = static_cast<uint8_t>(c.mode);
        // Mask 0x04 is element 2's bit. Only the mode 1 row expects it to reach
        // xoverLowLatencyBit.
        r[param::OutputLowLatencyMask.record] = 0x04;
        const OutputEqSnapshot s = TakeOutputSnapshot(r, DeviceWorkRecord{}, 6);
        EXPECT_EQ(s.xoverHpSetting, c.hp ? r.Elem(*c.hp, 2) : 0) << "mode " << c.mode;
        EXPECT_EQ(s.xoverLpSetting, c.lp ? r.Elem(*c.lp, 2) : 0) << "mode " << c.mode;
        EXPECT_EQ(s.xoverLowLatencyBit, c.lowLatency) << "mode " << c.mode;
        EXPECT_EQ(s.xoverLpFreqLow, r.Elem(param::OutputLpFreqLow, 2));
        EXPECT_EQ(s.bands[7][0], r.Cell(param::OutputPeqType, 2, 7));
        EXPECT_EQ(s.firHpFreqLow, r.Cell(param::OutputFirXoverFreqB, 2, 1));
        EXPECT_EQ(s.firWinType, r.Elem(param::OutputFirXoverParam2, 2));
    }
}

// The state of one channel's memories, in a line.
std::string State(const EqCompareTable& t, int slot, int channel)
{
    // Each memory adds two characters: S or - for saved, then A or - for active. With the two
    // memories seen below, "SAS-" means memory 0 is saved and active and memory 1 is saved only.
    std::string out;
    for (int m = 0; m < kEqMemories; ++m) {
        out += t.Saved(slot, channel, m) ? "S" : "-";
        out += t.Active(slot, channel, m) ? "A" : "-";
    }
    return out + (t.Changed(slot, channel) ? " changed" : "");
}

TEST(EqCompareTable, OperationsAndTheirStateWords)
{
    ParameterRecord r = Distinct();
    DeviceWorkRecord work;
    struct Case {
        const char* what;
        std::function<void(EqCompareTable&)> act;
        int channel;
        const char* state;
    };
    // The closure captures r and work by reference, so a case that edits r before calling it saves
    // the edited values. It also requires every such save to succeed.
    const auto save = [&](int channel, int memory) {
        return [&r, &work, channel, memory](EqCompareTable& t) { EXPECT_TRUE(t.Save(kSlot, channel, memory, r, work)); };
    };
    // Saved and then marked active, as the editor's save button does.
    const auto held = [&](EqCompareTable& t, int channel, int memory) {
        save(channel, memory)(t);
        t.SetActive(kSlot, channel, memory);
    };
    // Each case names the channel whose state string is checked. That channel need not be the one
    // the case acts on.
    const Case cases[] = {
        {"a new device holds nothing", [](EqCompareTable&) {}, 2, "----"},
        {"a save fills its memory and moves no mark", save(2, 1), 2, "--S-"},
        {"the editor marks the saved memory active", [&](EqCompareTable& t) { held(t, 2, 1); }, 2, "--SA"},
        {"another memory active lets the first go", [&](EqCompareTable& t) {
             save(2, 0)(t);
             held(t, 2, 1);
             t.SetActive(kSlot, 2, 0);
         }, 2, "SAS-"},
        {"an edit only marks the channel", [&](EqCompareTable& t) {
             held(t, 2, 0);
             t.MarkChanged(kSlot, 2);
         }, 2, "SA-- changed"},
        {"the poll lets the active memory go", [&](EqCompareTable& t) {
             held(t, 2, 0);
             t.MarkChanged(kSlot, 2);
             EXPECT_TRUE(t.TakeChanged(kSlot, 2));
             EXPECT_FALSE(t.TakeChanged(kSlot, 2));
         }, 2, "S---"},
        {"a save after an edit is what the channel holds", [&](EqCompareTable& t) {
             t.MarkChanged(kSlot, 2);
             held(t, 2, 1);
         }, 2, "--SA"},
        {"an EQ replaced from elsewhere clears both marks", [&](EqCompareTable& t) {
             held(t, 9, 0);
             t.ClearCompareState(kSlot, 9);
         }, 9, "S--- changed"},
        {"no channel: nothing", [&](EqCompareTable& t) {
             t.ClearCompareState(kSlot, 12);
             t.MarkChanged(kSlot, -1);
             EXPECT_FALSE(t.Save(kSlot, 12, 0, r, work));
             EXPECT_FALSE(t.Save(kSlot, 3, 2, r, work));
         }, 11, "----"},
        {"the memories are per channel", save(4, 0), 5, "----"},
        {"storage made again holds nothing", [&](EqCompareTable& t) {
             held(t, 4, 0);
             t.Alloc(kSlot);
         }, 4, "----"},
        {"a removed device holds nothing and saves nothing", [&](EqCompareTable& t) {
             save(4, 0)(t);
             t.Free(kSlot);
             EXPECT_FALSE(t.Save(kSlot, 4, 0, r, work));
         }, 4, "----"},
    };
    // SCOPED_TRACE puts the case's text on any failure inside the loop. This matters because all
    // cases share one EXPECT line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EqCompareTable table;
        table.Alloc(kSlot);
        c.act(table);
        EXPECT_EQ(State(table, kSlot, c.channel), c.state);
    }
}

TEST(EqCompareTable, ASavedMemoryHoldsTheSnapshotOfItsTimeAndASaveOverwritesIt)
{
    EqCompareTable table;
    table.Alloc(kSlot);
    ParameterRecord r = Distinct();
    DeviceWorkRecord work;
    // A memory reads as null until its first save.
    EXPECT_EQ(table.Input(kSlot, 1, 0), nullptr);
    ASSERT_TRUE(table.Save(kSlot, 1, 0, r, work));
    r.Cell(param::InputPeqGain, 1, 4) = 44;
    ASSERT_TRUE(table.Save(kSlot, 1, 1, r, work));
    ASSERT_NE(table.Input(kSlot, 1, 0), nullptr);
    // Memory 0 keeps the value it had at its own save, not the 44 written afterwards.
    EXPECT_NE(table.Input(kSlot, 1, 0)->bands[4][4], 44);
    EXPECT_EQ(table.Input(kSlot, 1, 1)->bands[4][4], 44);
    EXPECT_EQ(table.Output(kSlot, 1, 1), nullptr);   // an input has no output snapshot

    r.Cell(param::InputPeqGain, 1, 4) = 45;
    ASSERT_TRUE(table.Save(kSlot, 1, 0, r, work));
    EXPECT_EQ(table.Input(kSlot, 1, 0)->bands[4][4], 45);

    // Channel 11 is an output, so Save fills the output snapshot.
    ASSERT_TRUE(table.Save(kSlot, 11, 1, r, work));
    EXPECT_EQ(table.Output(kSlot, 11, 1)->xoverMode, r.Elem(param::OutputXoverMode, 7));
    // Init drops every slot's storage, so no snapshot survives it.
    table.Init();
    EXPECT_FALSE(table.Allocated(kSlot));
    EXPECT_EQ(table.Output(kSlot, 11, 1), nullptr);
}

TEST(EqSnapshotRecall, LatencyIsSamplesAtFortyEightKilohertz)
{
    // Samples are divided by 48 per millisecond. So 480 gives exactly 10 ms, and 479/48 = 9.979…
    // is rounded to two places as 9.98.
    EXPECT_EQ(RecallLatencyText(480), QStringLiteral("Latency = 10.00 ms"));
    EXPECT_EQ(RecallLatencyText(479), QStringLiteral("Latency = 9.98 ms"));
    EXPECT_EQ(RecallLatencyText(0), QStringLiteral("Latency = 0.00 ms"));
    // While the scope lives, the decimal separator is a comma: 1200/48 = 25 prints as 25,00.
    const DecimalCommaScope comma(true);
    EXPECT_EQ(RecallLatencyText(1200), QStringLiteral("Latency = 25,00 ms"));
}

TEST(EqSnapshotRecall, AMemoryNeverSavedRecallsNothing)
{
    ProgramSettings settings;
    FakeRequester fake;
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
    Attach(fake, session);
    // Presence is set straight through test access, so the slot counts as present and active
    // without any session event.
    Access(session).Devices()[kSlot].Present = true;
    Access(session).Devices()[kSlot].Active = true;
    EqCompareTable table;
    table.Alloc(kSlot);
    // No command object is reached: a recall of nothing touches none.
    EqSnapshotRecall recall(session, table, RecallCommands{});
    const ParameterRecord before = session.Parameters(kSlot);
    // Channels 2 and 7 were never saved, and channel 12 is out of range. All three calls must
    // report failure.
    EXPECT_FALSE(recall.Recall(kSlot, 2, 0));
    EXPECT_FALSE(recall.Recall(kSlot, 7, 1));
    EXPECT_FALSE(recall.Recall(kSlot, 12, 0));
    // No request goes to the device and the parameter record stays byte for byte the same.
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_TRUE(session.Parameters(kSlot) == before);
}

class FollowerTest : public ::testing::Test {
protected:
    // Attach comes first, then presence, then InitCompareEqTable. As a result kSlot is already
    // allocated when each test starts.
    FollowerTest()
    {
        Attach(fake, session);
        Present(kSlot, true);
        follower.InitCompareEqTable();
    }
    void Present(int slot, bool present)
    {
        // The record is changed through SetDeviceRecord, not through test access, so the follower
        // hears the presence change.
        DeviceRecord d = session.Device(slot);
        d.Present = present;
        d.Active = present;
        session.SetDeviceRecord(slot, d);
    }
    // This saves from the session's current records and marks the memory active, the same two
    // steps as the held helper in the table test.
    void Save(int channel, int memory)
    {
        ASSERT_TRUE(table.Save(kSlot, channel, memory, session.Parameters(kSlot), session.Work(kSlot)));
        table.SetActive(kSlot, channel, memory);
    }

    ProgramSettings settings;
    FakeRequester fake;
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
    EqCompareTable table;
    EqCompareFollower follower{session, table};
};

TEST_F(FollowerTest, ADeviceHasItsMemoriesWhilePresentAndAFreshSetAfterItCameBack)
{
    EXPECT_TRUE(table.Allocated(kSlot));
    EXPECT_FALSE(table.Allocated(kSlot + 1));
    Save(3, 0);
    // The slot's storage goes with the device. When it returns, it gets an empty set, so memory 0
    // of channel 3 no longer reads as saved.
    Present(kSlot, false);
    EXPECT_FALSE(table.Allocated(kSlot));
    Present(kSlot, true);
    EXPECT_TRUE(table.Allocated(kSlot));
    EXPECT_FALSE(table.Saved(kSlot, 3, 0));
    // A project's devices come in as whole images.
    Access(session).Devices()[kSlot + 1].Present = true;
    session.ReplaceImages(kSlot + 1, kFromFile, ImageSet{.parameters = ParameterRecord{}});
    EXPECT_TRUE(table.Allocated(kSlot + 1));
}

TEST_F(FollowerTest, EqChangesMarkTheirChannelAndWholeProgramsClearEveryChannel)
{
    Save(1, 0);
    Save(6, 1);
    // Writing channel 1's input gain marks channel 1 changed and drops its active mark. Channel 6
    // is left as it was.
    session.SetParameterCell(kSlot, param::InputPeqGain, 1, 3, 20);
    EXPECT_EQ(State(table, kSlot, 1), "SA-- changed");
    EXPECT_EQ(State(table, kSlot, 6), "--SA");   // another channel's edit

    // A file load of one output's program record names no whole program.
    table.SetActive(kSlot, 1, 0);
    ParameterRecord r = session.Parameters(kSlot);
    // Replacing the images from a file keeps channel 6's active mark.
    session.ReplaceImages(kSlot, kFromFile, ImageSet{.parameters = r});
    EXPECT_EQ(State(table, kSlot, 6), "--SA");
    // A recall or a factory image replaces the whole program. Every channel therefore loses its
    // active mark and is marked changed, but keeps its saved snapshots.
    for (const int source : {kFromRecall, kFromFactory}) {
        table.SetActive(kSlot, 6, 1);
        session.ReplaceImages(kSlot, static_cast<ImageSource>(source), ImageSet{.parameters = r});
        EXPECT_EQ(State(table, kSlot, 6), "--S- changed") << source;
        EXPECT_EQ(State(table, kSlot, 1), "S--- changed") << source;
    }
}

TEST_F(FollowerTest, ARecallsOwnChangesToItsChannelAreNoEdit)
{
    Save(1, 0);
    Save(2, 0);
    {
        // Locals are destroyed in reverse order, so the batch ends before the recall scope does.
        // Both writes therefore fall inside the scope for channel 1.
        const EqCompareFollower::RecallScope recalling = follower.Recalling(kSlot, 1);
        const ChangeBatch batch = session.BatchChanges();
        session.SetParameterCell(kSlot, param::InputPeqGain, 1, 3, 20, WriteMode::ImageOnly);
        session.SetParameterCell(kSlot, param::InputPeqGain, 2, 3, 20, WriteMode::ImageOnly);   // a linked copy
    }
    // Channel 1's write was the recall's own, so its mark stays. Channel 2 is outside the scope,
    // so the same write counts as an edit there.
    EXPECT_EQ(State(table, kSlot, 1), "SA--");
    EXPECT_EQ(State(table, kSlot, 2), "SA-- changed");
    // Once the scope has ended, the same kind of write to channel 1 counts as an edit again.
    session.SetParameterCell(kSlot, param::InputPeqGain, 1, 3, 21, WriteMode::ImageOnly);
    EXPECT_EQ(State(table, kSlot, 1), "SA-- changed");
}

} // namespace
} // namespace olvo::test
