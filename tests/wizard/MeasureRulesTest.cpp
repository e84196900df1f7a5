// The measure page's rules without a window: which device commands switch
// the processes off and back on, the options a measurement window opens
// with, the crash record, the protection's checked switch-off and restore,
// the sound card choice, the measured curves' views and fits, and the
// refresh of the result plots.

#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/measure/AsioSelection.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasureProcesses.h"
#include "wizard/frame/ResultPlotRefresh.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace olvo::wizard::test {
namespace {

using olvo::test::FakeMessageSink;
using olvo::test::FakeServices;

// A record whose every byte the measurement reads is distinct, so a byte
// from the wrong place shows.
ParameterRecord DistinctRecord()
{
    // The mask keeps every byte in 0..127, so a value with the top bit set can only come from the
    // code under test. Because 7 and 128 share no factor, two indices get the same byte only when
    // they differ by a multiple of 128. For example, index 74 gives (74*7+3)&0x7F = 521&127 = 9.
    ParameterRecord r;
    for (int i = 0; i < kParameterRecordSize; ++i)
        r[i] = static_cast<uint8_t>((i * 7 + 3) & 0x7F);
    return r;
}

// Keeps only the command bytes, in list order, so a whole sequence can be compared in one
// expectation.
std::vector<uint8_t> Commands(const std::vector<ProcessCommand>& list)
{
    std::vector<uint8_t> out;
    for (const ProcessCommand& c : list)
        out.push_back(c.command);
    return out;
}

// The scope reads as: options ticked (dynamics only), mode, served channel 5, then 2 inputs and 4
// outputs. That gives 2*3 input commands plus 4*2 output commands, 14 in all.
TEST(MeasureProcesses, DynamicsOfEveryChannelInTheirOrder)
{
    const ParameterRecord r = DistinctRecord();
    // A device with 2 inputs and 4 outputs: 13, 34, 10 per input, then 11, 10 per output.
    const ProcessScope dynamics{{true, false, false}, kMeasureModeMeasure, 5, 2, 4};
    // False builds the switch-off list. The same call with true builds the restore list.
    const std::vector<ProcessCommand> off = SwitchMeasureProcesses(dynamics, false, r);
    EXPECT_EQ(Commands(off), (std::vector<uint8_t>{13, 34, 10, 13, 34, 10, 11, 10, 11, 10, 11, 10, 11, 10}));
    std::vector<int> channels;
    for (const ProcessCommand& c : off)
        channels.push_back(c.channel);
    // The outputs are numbered 4..7 even though only two inputs exist, so output n is always
    // channel 4+n whatever the input count.
    EXPECT_EQ(channels, (std::vector<int>{0, 0, 0, 1, 1, 1, 4, 4, 5, 5, 6, 6, 7, 7}));

    // The bytes: the record's own, the bypass flag with 5 or 100 where off.
    using P = DeviceParams;
    // `at` indexes both lists. A command carries either params or a payload; the other side stays
    // empty. Index 3 is input 1's command 13, index 4 its 34, index 5 its 10, index 12 output 3's
    // 11 and index 13 its 10.
    struct Case {
        size_t at;
        P off, restore;
        std::vector<uint8_t> offPayload, restorePayload;
    };
    // In the cases, 133 is 0x80|5 and 228 is 0x80|100. The record's bytes never have the top bit,
    // so these off values cannot be mistaken for record bytes. Params open with the channel's
    // number within its group; payloads open with 0 for an input or 1 for an output, then that
    // number.
    const auto R = [&r](int i) { return r[i]; };
    const Case cases[] = {
        {3, {1, R(74), 133, R(70), 0, 0, 0, 0}, {1, R(74), R(78), R(70), 0, 0, 0, 0}, {}, {}},
        {4, {1, 228, R(821), R(825), R(829), 0, 0, 0}, {1, R(817), R(821), R(825), R(829), 0, 0, 0}, {}, {}},
        {5, {}, {}, {0, 1, R(793), 133, R(789), R(801), R(805), R(809), R(813)},
         {0, 1, R(793), R(797), R(789), R(801), R(805), R(809), R(813)}},
        {12, {3, R(1649), 133, R(1641), 0, 0, 0, 0}, {3, R(1649), R(1657), R(1641), 0, 0, 0, 0}, {}, {}},
        {13, {}, {}, {1, 3, R(1593), 133, R(1585), R(1609), R(1617), R(1625), 0},
         {1, 3, R(1593), R(1601), R(1585), R(1609), R(1617), R(1625), 0}},
    };
    // Built from the same record and scope, so it pairs index for index with the off list.
    const std::vector<ProcessCommand> back = SwitchMeasureProcesses(dynamics, true, r);
    ASSERT_EQ(back.size(), off.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(off[c.at].params, c.off);
        EXPECT_EQ(back[c.at].params, c.restore);
        EXPECT_EQ(off[c.at].payload, c.offPayload);
        EXPECT_EQ(back[c.at].payload, c.restorePayload);
        // Matching commands at the same index are what lets a restore undo its switch-off one to
        // one.
        EXPECT_EQ(off[c.at].command, back[c.at].command) << "the two lists pair up";
    }
    // Channels outside 0..11 yield no command, whether switching off or restoring.
    EXPECT_FALSE(CompressorCommand(12, true, r));
    EXPECT_FALSE(CompressorCommand(-1, false, r));
}

// Command 8 switches an EQ bank and 33 a FIR. The EQ params are group (0 input, 1 output), bank,
// and a third byte. In these cases that third byte is 1 on switch-off in measure mode and 0 in
// verify mode. On restore it is bit n of the channel group's EQ mask.
TEST(MeasureProcesses, EqAndFirOfTheServedChannel)
{
    struct Case {
        int channel;
        int mode;          // EQ mode of an input, crossover mode of an output
        int measureMode;
        uint8_t eqMask, firMask;
        std::vector<uint8_t> commands;
        DeviceParams eqOff, eqRestore;
    };
    const Case cases[] = {
        // Inputs: banks by EQ mode; bit k of the EQ mask restores.
        {1, 0, 0, 0x02, 0x00, {8}, {0, 1, 1}, {0, 1, 1}},
        {1, 1, 0, 0x20, 0x00, {8}, {0, 5, 1}, {0, 5, 1}},
        {2, 3, 0, 0x00, 0x04, {8, 33}, {0, 6, 1}, {0, 6, 0}},
        {2, 2, 1, 0x04, 0x00, {8}, {0, 2, 0}, {0, 2, 1}},   // verify: the FIR option is off
        {0, 7, 0, 0x00, 0x00, {}, {}, {}},                   // an unknown mode sends no EQ command
        // Outputs: crossover mode 2 or 3 uses the FIR.
        {5, 0, 0, 0x02, 0x02, {8}, {1, 1, 1}, {1, 1, 1}},
        {5, 2, 0, 0x00, 0x02, {8, 33}, {1, 1, 1}, {1, 1, 0}},
        {11, 3, 1, 0x80, 0x00, {8}, {1, 7, 0}, {1, 7, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " mode " << c.mode);
        ParameterRecord r;
        // Channels below 4 are inputs and read the input fields. An output's index into its fields
        // is channel-4, so channel 11 uses element 7.
        const bool input = c.channel < 4;
        (input ? r.Elem(param::InputEqMode, c.channel) : r.Elem(param::OutputXoverMode, c.channel - 4)) =
            static_cast<uint8_t>(c.mode);
        (input ? r.Elem(param::InputEqOnMask, 0) : r.Elem(param::OutputEqOnMask, 0)) = c.eqMask;
        (input ? r.Elem(param::InputFirOnMask, 0) : r.Elem(param::OutputFirOnMask, 0)) = c.firMask;
        // The FIR option comes from what the window would tick for this mode and channel, as the
        // options test below pins down.
        const MeasureOptions options = DefaultMeasureOptions(c.measureMode, c.channel, r);
        // Dynamics are off and EQ is on; 4 inputs and 8 outputs cover every channel in the cases.
        ProcessScope scope{{false, true, options.ticked[2]}, c.measureMode, c.channel, 4, 8};
        // A verify window opens with EQ unticked, so without this no EQ command would be built.
        if (c.measureMode == kMeasureModeVerify)
            scope.options[1] = true;   // ticked by the user
        const std::vector<ProcessCommand> off = SwitchMeasureProcesses(scope, false, r);
        const std::vector<ProcessCommand> back = SwitchMeasureProcesses(scope, true, r);
        EXPECT_EQ(Commands(off), c.commands);
        // An unknown EQ mode builds an empty list, so there are no params to check.
        if (!c.commands.empty()) {
            EXPECT_EQ(off[0].params, c.eqOff);
            EXPECT_EQ(back[0].params, c.eqRestore);
        }
        if (c.commands.size() == 2) {
            const int n = input ? c.channel : c.channel - 4;
            // The FIR switch-off always sends 1 as its third byte. Its restore sends bit n of the
            // FIR mask. For channel 5 with mask 0x02, n is 1 and (0x02>>1)&1 is 1.
            EXPECT_EQ(off[1].params, (DeviceParams{static_cast<uint8_t>(input ? 0 : 1), static_cast<uint8_t>(n), 1}));
            EXPECT_EQ(back[1].params[2], (c.firMask >> n) & 1);
        }
    }
}

// `ticked` is how each option opens and `shown` whether it is visible at all, in the order
// dynamics, EQ, FIR. Channel 9 is output 5, so its mode is a crossover mode.
TEST(MeasureProcesses, OptionsAsAWindowOpens)
{
    struct Case {
        int measureMode, channel, mode;
        std::array<bool, 3> ticked, shown;
    } cases[] = {
        {0, 0, 0, {true, true, false}, {true, true, false}},   // no FIR in the channel
        {0, 9, 1, {true, true, false}, {true, true, false}},
        {0, 2, 2, {true, true, true}, {true, true, true}},
        {1, 2, 3, {true, false, false}, {true, true, false}},   // verify: EQ unticked, FIR hidden
        {1, 6, 0, {true, false, false}, {true, true, false}},
        {0, 6, 9, {true, true, false}, {true, true, true}},     // another mode: unticked, shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measureMode << " " << c.channel << " " << c.mode);
        ParameterRecord r;
        (c.channel < 4 ? r.Elem(param::InputEqMode, c.channel) : r.Elem(param::OutputXoverMode, c.channel - 4)) =
            static_cast<uint8_t>(c.mode);
        const MeasureOptions o = DefaultMeasureOptions(c.measureMode, c.channel, r);
        EXPECT_EQ(o.ticked, c.ticked);
        EXPECT_EQ(o.shown, c.shown);
    }
}

// The cases fit 20*log10(peak) in whole dB: 0.5 gives about -6.02, so -6, and 0.01 gives -40. A
// peak that is zero, negative or NaN has no level.
TEST(MeasureProcesses, PeakLevelsAndTheirMessages)
{
    struct Case {
        float peak;
        std::optional<int> level;
    } cases[] = {{1.0f, 0},
                 {0.5f, -6},
                 {0.01f, -40},
                 {0.0f, std::nullopt},
                 {-0.5f, std::nullopt},
                 {std::nanf(""), std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(PeakLevelDb(c.peak), c.level) << c.peak;
    // The calls below are not handed `services`; the texts they return come from its lookup table.
    // MeasureError::None gives an empty text.
    FakeServices services;
    services.lookup.texts.insert(QStringLiteral("StrMeasErrNoSignal"), QStringLiteral("no signal"));
    services.lookup.texts.insert(QStringLiteral("StrMeasErrStalled"), QStringLiteral("stalled"));
    EXPECT_EQ(MeasureErrorText(MeasureError::NoSignal), QStringLiteral("no signal"));
    EXPECT_EQ(MeasureErrorText(MeasureError::Stalled), QStringLiteral("stalled"));
    EXPECT_TRUE(MeasureErrorText(MeasureError::None).isEmpty());
}

// ---- crash record and protection ----------------------------------------------------------

CrashRecord SampleRecord()
{
    // Channel 5 is output 1. Crossover mode 2 on that output adds its FIR to the dynamics and EQ
    // commands in the restore list.
    CrashRecord r;
    r.slot = 3;
    r.uniqueId = "0011223344AA";
    r.deviceName = "FOH LEFT";
    r.channel = 5;
    ParameterRecord p = DistinctRecord();
    p.Elem(param::OutputXoverMode, 1) = 2;
    r.restore = SwitchMeasureProcesses({{true, true, true}, 0, 5, 2, 4}, true, p);
    return r;
}

TEST(CrashRecord, RoundTripAndAHandMadeFile)
{
    const CrashRecord record = SampleRecord();
    // Encoding and decoding must give back an equal record, command list included.
    EXPECT_EQ(DecodeCrashRecord(EncodeCrashRecord(record)), record);

    // Numbers are two-byte little-endian, strings are a two-byte length then the bytes, and the
    // count takes four bytes. Each command is a process byte, a two-byte channel, the command, 8
    // params and a payload length. The offsets used below: 0 is the check number, 13..16 the
    // count, 17 the process, 18..19 the channel and 20 the command.
    const QByteArray fixture = QByteArray::fromHex(
        "1f00"                 // check number 31
        "0200"                 // slot 2
        "0200" "4142"          // unique id "AB"
        "0100" "58"            // name "X"
        "0400"                 // channel 4
        "01000000"             // one command
        "03" "0400" "0b" "0000850700000000" "00");   // limiter of output 0
    const std::optional<CrashRecord> read = DecodeCrashRecord(fixture);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->slot, 2);
    EXPECT_EQ(read->uniqueId, "AB");
    EXPECT_EQ(read->deviceName, "X");
    ASSERT_EQ(read->restore.size(), 1u);
    EXPECT_EQ(read->restore[0].command, kCmdLimiter);
    EXPECT_EQ(read->restore[0].process, MeasureProcess::Limiter);
    EXPECT_EQ(read->restore[0].params, (DeviceParams{0, 0, 0x85, 7, 0, 0, 0, 0}));

    // Anything damaged, or a command no switch-off sends, is refused whole.
    const auto with = [&](int at, const char* hex) {
        QByteArray b = fixture;
        return b.replace(at, 1, QByteArray::fromHex(hex));
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"another check number", with(0, "0e")},
        {"cut short", fixture.left(fixture.size() - 3)},
        {"a byte too many", fixture + '\0'},
        {"a memory write", with(20, "15")},
        {"a process of another command", with(17, "00")},
        {"a channel outside 0..11", with(18, "0c")},
        {"too many commands", with(15, "ff")},
        {"an empty file", QByteArray()},
    };
    // Each damaged or foreign input must decode to nothing at all, not to a partial record.
    for (const auto& r : refused)
        EXPECT_FALSE(DecodeCrashRecord(r.bytes)) << r.what;
}

// The protection against a device that takes what it is told, or refuses
// the commands a test names.
class ProtectionTest : public ::testing::Test {
protected:
    // With 1 input and 2 outputs, channel 5 is output 1, whose crossover mode 2 brings its FIR
    // into both lists. The two process names feed the text of a failed restore's report.
    ProtectionTest()
    {
        ParameterRecord p = DistinctRecord();
        p.Elem(param::OutputXoverMode, 1) = 2;
        const ProcessScope scope{{true, true, true}, 0, 5, 1, 2};
        off = SwitchMeasureProcesses(scope, false, p);
        back = SwitchMeasureProcesses(scope, true, p);
        services.lookup.texts.insert(QStringLiteral("StrMeasProc_3"), QStringLiteral("Limiter"));
        services.lookup.texts.insert(QStringLiteral("StrMeasProc_2"), QStringLiteral("Compressor"));
    }

    // `refuse` counts from the start of `sent`, switch-off commands included, so a test that
    // targets a restore command adds sent.size() at that point. The reporter records the failed
    // text and whether a retry was offered, then answers with `retry`.
    ProtectionSetup Guard()
    {
        ProtectionSetup s;
        s.recordPath = RecordPath();
        s.identity.slot = 3;
        s.identity.uniqueId = "0011223344AA";
        s.send = [this](const ProcessCommand& c) {
            sent.push_back(c);
            // The index of the command just pushed is sent.size()-1.
            return refuse.count(sent.size() - 1) == 0;
        };
        s.canRetry = [this] { return linkUp; };
        s.reportRestoreFailure = [this](const QString& failed, bool offer) {
            reports.push_back(failed);
            offers.push_back(offer);
            return retry;
        };
        return s;
    }
    QString RecordPath() const { return dir.filePath(QStringLiteral("MeasureRestore.tmp")); }
    // Nothing when the file is missing or does not decode.
    std::optional<CrashRecord> RecordOnDisk() const
    {
        QFile f(RecordPath());
        return f.open(QIODevice::ReadOnly) ? DecodeCrashRecord(f.readAll()) : std::nullopt;
    }

    FakeServices services;
    QTemporaryDir dir;
    std::vector<ProcessCommand> off, back, sent;
    std::set<size_t> refuse;   // indexes into `sent` the device does not take
    bool linkUp = true;
    bool retry = false;
    std::vector<QString> reports;
    std::vector<bool> offers;
};

// Replaces the guard's sender so that, on the first command only, it can check that the file
// already holds the restore list.
TEST_F(ProtectionTest, TheRecordIsWrittenFirstAndClearedAfterACheckedRestore)
{
    // The record is there before the first command leaves.
    ProtectionSetup s = Guard();
    bool recordBeforeFirst = false;
    s.send = [&](const ProcessCommand& c) {
        if (sent.empty())
            recordBeforeFirst = RecordOnDisk().has_value() && RecordOnDisk()->restore == back;
        sent.push_back(c);
        return true;
    };
    ProcessProtection guarded(s);
    ASSERT_EQ(guarded.SwitchOff(off, back), ProcessProtection::SwitchOffResult::Done);
    EXPECT_TRUE(recordBeforeFirst);
    EXPECT_EQ(sent, off);
    EXPECT_TRUE(guarded.Active());
    // Switched() is the list of commands that took effect, here the whole off list.
    EXPECT_EQ(guarded.Switched(), off) << "what the device does beyond its image";
    EXPECT_TRUE(guarded.Restore());
    EXPECT_FALSE(guarded.Active());
    EXPECT_TRUE(guarded.Switched().empty());
    EXPECT_FALSE(QFile::exists(RecordPath()));
    // After the switch-off, the restore sends exactly the restore list, in its order.
    EXPECT_EQ(std::vector<ProcessCommand>(sent.begin() + static_cast<long>(off.size()), sent.end()), back);
}

// The third command is refused. The guard still restores every command that left, the refused one
// included, then removes the record.
TEST_F(ProtectionTest, ARefusedSwitchOffRestoresWhatWasSentAndNothingIsLeft)
{
    refuse = {2};
    ProcessProtection p(Guard());
    EXPECT_EQ(p.SwitchOff(off, back), ProcessProtection::SwitchOffResult::Refused);
    ASSERT_TRUE(p.FailedCommand());
    EXPECT_EQ(*p.FailedCommand(), off[2]);
    // The three commands that left (the refused one may have arrived), then their restore.
    const std::vector<ProcessCommand> expected{off[0], off[1], off[2], back[0], back[1], back[2]};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(p.Active());
    EXPECT_TRUE(p.Switched().empty());
    EXPECT_FALSE(QFile::exists(RecordPath()));
}

// The restore's fourth and fifth commands, back[3] and back[4], fail. A retry is wanted and the
// link is up, so the retry is offered and sends only those two again. They succeed because their
// new indexes are not refused.
TEST_F(ProtectionTest, AFailedRestoreNamesWhatIsLeftAndTriesAgainWhenAsked)
{
    {
        ProcessProtection p(Guard());
        ASSERT_EQ(p.SwitchOff(off, back), ProcessProtection::SwitchOffResult::Done);
        // The limiter's and the compressor's restore of output 1 fail once.
        const size_t first = sent.size();
        refuse = {first + 3, first + 4};
        retry = true;
        EXPECT_TRUE(p.Restore());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], QStringLiteral("Out CH-1: Limiter, Compressor"));
        EXPECT_TRUE(offers[0]);
        EXPECT_EQ(std::vector<ProcessCommand>(sent.end() - 2, sent.end()), (std::vector<ProcessCommand>{back[3], back[4]}))
            << "only what failed is sent again";
        EXPECT_FALSE(QFile::exists(RecordPath()));
    }
    // Declined: what is left stays in the record, for the next start.
    sent.clear();
    reports.clear();
    retry = false;
    {
        // Only the second restore command fails. Once the retry is declined, the record on disk is
        // rewritten to hold just that command.
        ProcessProtection p(Guard());
        ASSERT_EQ(p.SwitchOff(off, back), ProcessProtection::SwitchOffResult::Done);
        refuse = {sent.size() + 1};
        EXPECT_FALSE(p.Restore());
        EXPECT_EQ(p.Pending(), std::vector<ProcessCommand>{back[1]});
        ASSERT_TRUE(RecordOnDisk());
        EXPECT_EQ(RecordOnDisk()->restore, std::vector<ProcessCommand>{back[1]});
        // After Abandon, leaving scope neither asks again nor removes the record.
        p.Abandon();
    }
    EXPECT_EQ(reports.size(), 1u) << "abandoned: the guard asks no more";
    EXPECT_TRUE(QFile::exists(RecordPath()));
}

// The guard leaves scope without Restore, so it restores on the way out. With the link down, no
// retry is offered even though `retry` is true, and the refused first command stays in the record.
TEST_F(ProtectionTest, WithoutTheLinkNoRetryIsOfferedAndTheGuardRestoresOnItsWayOut)
{
    {
        ProcessProtection p(Guard());
        ASSERT_EQ(p.SwitchOff(off, back), ProcessProtection::SwitchOffResult::Done);
        linkUp = false;
        refuse = {sent.size()};
        retry = true;
    }
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_FALSE(offers[0]);
    EXPECT_EQ(sent.size(), 2 * off.size()) << "the guard sent every restore once";
    ASSERT_TRUE(RecordOnDisk());
    EXPECT_EQ(RecordOnDisk()->restore, std::vector<ProcessCommand>{back[0]});

    // A record that cannot be written: nothing is switched off.
    sent.clear();
    // The folder does not exist, so the record cannot be written before anything is sent.
    ProtectionSetup s = Guard();
    s.recordPath = dir.filePath(QStringLiteral("no/such/folder/MeasureRestore.tmp"));
    ProcessProtection p(s);
    EXPECT_EQ(p.SwitchOff(off, back), ProcessProtection::SwitchOffResult::RecordNotWritten);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(p.Active());
}

// Each case writes a record for slot 3 and the same unique id. It then starts with another slot,
// another id or a record cut by one byte. Only a match is sent and removed. Another device's
// record is kept. A damaged record is removed unsent.
TEST_F(ProtectionTest, TheNextStartRestoresItsOwnDeviceAndKeepsAnotherOnesRecord)
{
    struct Case {
        const char* what;
        int slot;
        const char* uniqueId;
        bool damaged;
        bool restored, kept;
        const char* says;
    } cases[] = {
        {"this device", 3, "0011223344AA", false, true, false, "StrMeasCrashRestored"},
        {"another slot", 4, "0011223344AA", false, false, true, "StrMeasCrashOther"},
        {"another device in the slot", 3, "FFFFFFFFFFFF", false, false, true, "StrMeasCrashOther"},
        {"a damaged record", 3, "0011223344AA", true, false, false, "StrMeasCrashUnread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashRecord record = SampleRecord();
        record.slot = 3;
        record.uniqueId = "0011223344AA";
        QByteArray bytes = EncodeCrashRecord(record);
        if (c.damaged)
            bytes.chop(1);
        ASSERT_TRUE(WriteFileAtomically(RecordPath(), bytes));
        sent.clear();
        std::vector<QString> told;
        CrashRestoreSetup s;
        s.recordPath = RecordPath();
        s.slot = c.slot;
        s.uniqueId = c.uniqueId;
        // Borrows the fixture's sender, so what the restore sends lands in `sent`.
        s.send = Guard().send;
        s.inform = [&](const QString& text) { told.push_back(text); };
        EXPECT_EQ(RestoreAfterCrash(s), c.restored);
        EXPECT_EQ(sent.empty(), !c.restored);
        if (c.restored) {
            EXPECT_EQ(sent, record.restore);
        }
        EXPECT_EQ(QFile::exists(RecordPath()), c.kept);
        ASSERT_EQ(told.size(), 1u);
        // The message only has to start with the looked-up text, which is read the same way here
        // as in the restore.
        EXPECT_TRUE(told[0].startsWith(GetLanguageText(QString::fromLatin1(c.says)))) << told[0].toStdString();
        QFile::remove(RecordPath());
    }
    // No record: nothing to say, nothing sent.
    CrashRestoreSetup none;
    none.recordPath = RecordPath();
    none.inform = [](const QString&) { ADD_FAILURE() << "told without a record"; };
    // With no file, the restore succeeds, sends nothing and never calls `inform`.
    EXPECT_TRUE(RestoreAfterCrash(none));
}

// ---- sound card choice ------------------------------------------------------------------------

// Cards as a test lists them; each opens or not.
class FakeCards final : public AudioBackend {
public:
    // One card as a test describes it: its channel counts and whether CanOpen succeeds.
    struct Card {
        int inputs, outputs;
        bool opens;
    };
    explicit FakeCards(std::vector<Card> cards) : cards_(std::move(cards)) {}
    std::vector<AudioDeviceInfo> Devices() override
    {
        std::vector<AudioDeviceInfo> list;
        for (size_t i = 0; i < cards_.size(); ++i)
            list.push_back({"Card " + std::to_string(i + 1), cards_[i].inputs, cards_[i].outputs});
        return list;
    }
    // Uses at(), so an index past the list throws instead of reading beyond it. The second
    // argument is ignored.
    bool CanOpen(int device, int) override { return cards_.at(static_cast<size_t>(device)).opens; }
    // Every stream start fails with an error text, so these cards only serve the choice logic.
    std::unique_ptr<AudioStream> StartDuplex(int, int, int, int, DuplexTransfer&, std::string& error) override
    {
        error = "no stream here";
        return nullptr;
    }

private:
    std::vector<Card> cards_;
};

// Wraps one fake backend in the driver object the selection reads.
AsioDriverObject Cards(std::vector<FakeCards::Card> cards)
{
    std::vector<std::unique_ptr<AudioBackend>> list;
    list.push_back(std::make_unique<FakeCards>(std::move(cards)));
    return AsioDriverObject(std::move(list));
}

// The caption of a combo that can be chosen but has nothing chosen yet.
const QString kPlaceholder = QStringLiteral("Choose the ASIO card ...");

// A choice is driver, input, output, with -1 for none, and captions count from 1. A driver that is
// missing or does not open clears all three and disables the channel combos. A missing input
// clears only itself and its combo stays enabled. A card without inputs disables the input combo
// and leaves its caption empty.
TEST(AsioSelection, ARestoredChoiceIsCheckedAgainstTheCards)
{
    const std::vector<FakeCards::Card> three{{2, 2, true}, {8, 8, true}, {4, 2, true}};
    struct Case {
        const char* what;
        std::vector<FakeCards::Card> cards;
        AsioChoice saved, result;
        std::array<QString, 3> captions;
        std::array<bool, 3> enabled;
    } cases[] = {
        {"all valid", three, {2, 0, 1}, {2, 0, 1}, {"Card 3", "Input 1", "Output 2"}, {true, true, true}},
        {"driver beyond the list", three, {3, 0, 0}, {-1, -1, -1}, {kPlaceholder, "", ""}, {true, false, false}},
        {"driver that does not open", {{2, 2, false}}, {0, 0, 0}, {-1, -1, -1}, {kPlaceholder, "", ""},
         {true, false, false}},
        {"input beyond the list", three, {2, 4, 1}, {2, -1, 1}, {"Card 3", kPlaceholder, "Output 2"},
         {true, true, true}},
        {"a card without inputs", {{0, 2, true}}, {0, 0, 0}, {0, -1, 0}, {"Card 1", "", "Output 1"},
         {true, false, true}},
        {"no card at all", {}, {0, 0, 0}, {-1, -1, -1}, {kPlaceholder, "", ""}, {true, false, false}},
        {"nothing saved", three, {-1, -1, -1}, {-1, -1, -1}, {kPlaceholder, "", ""}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsioDriverObject drivers = Cards(c.cards);
        AsioSelection s(drivers, kPlaceholder, [] {});
        // The saved choice is restored first, then checked against the cards when the lists are
        // built.
        s.Restore(c.saved);
        s.InitAsioLists();
        EXPECT_EQ(s.Choice(), c.result);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s.Combos()[static_cast<size_t>(k)].caption, c.captions[static_cast<size_t>(k)]) << k;
            EXPECT_EQ(s.Combos()[static_cast<size_t>(k)].enabled, c.enabled[static_cast<size_t>(k)]) << k;
            // Combos 3..5 repeat 0..2 for the second page and must always match them.
            EXPECT_EQ(s.Combos()[static_cast<size_t>(k + 3)], s.Combos()[static_cast<size_t>(k)]) << "both pages";
        }
        EXPECT_EQ(s.AsioChoiceComplete(), c.result.driver >= 0 && c.result.input >= 0 && c.result.output >= 0);
    }
}

TEST(AsioSelection, PicksInEitherPagesMenu)
{
    // Card 1 has 8 inputs, card 2 does not open, and card 3 has 2 channels each way.
    AsioDriverObject drivers = Cards({{8, 2, true}, {2, 2, false}, {2, 2, true}});
    int changes = 0;
    AsioSelection s(drivers, kPlaceholder, [&changes] { ++changes; });
    s.Restore({0, 5, 1});
    s.InitAsioLists();
    ASSERT_TRUE(s.AsioChoiceComplete());
    // Counting starts here, so only the clicks below are counted.
    changes = 0;
    ASSERT_TRUE(s.MenuFor(1));
    // Combo 1 is the first page's input menu; it lists the card's 8 inputs. Combo 4 is the same
    // menu on the second page and shows the same check.
    EXPECT_EQ(s.MenuFor(1)->items.size(), 8);
    EXPECT_EQ(s.MenuFor(4)->checked, 5);

    // A click names the combo, then the item.
    s.MenuAsioItemClick(4, 5);
    EXPECT_EQ(changes, 0) << "the same input changes nothing";
    s.MenuAsioItemClick(4, 2);   // on the listen page
    EXPECT_EQ(s.Choice().input, 2);
    EXPECT_EQ(s.Combos()[1].caption, QStringLiteral("Input 3"));
    EXPECT_EQ(s.Combos()[4].caption, QStringLiteral("Input 3"));
    s.MenuAsioItemClick(0, 0);
    EXPECT_EQ(s.Choice(), (AsioChoice{0, 2, 1})) << "the same card changes nothing";
    // Another card: input and output are chosen anew, even with the same
    // names; its lists come in its size. One that does not open offers no
    // channels.
    s.MenuAsioItemClick(3, 2);
    EXPECT_EQ(s.Choice(), (AsioChoice{2, -1, -1}));
    EXPECT_EQ(s.Combos()[0].caption, QStringLiteral("Card 3"));
    EXPECT_EQ(s.Combos()[2].caption, kPlaceholder);
    ASSERT_TRUE(s.MenuFor(1));
    EXPECT_EQ(s.MenuFor(1)->items.size(), 2);
    EXPECT_EQ(s.MenuFor(1)->checked, -1);
    EXPECT_FALSE(s.AsioChoiceComplete());
    s.MenuAsioItemClick(0, 1);
    EXPECT_EQ(s.Choice(), (AsioChoice{1, -1, -1}));
    EXPECT_FALSE(s.MenuFor(1));
    EXPECT_FALSE(s.Combos()[4].enabled);
    EXPECT_TRUE(s.Combos()[4].caption.isEmpty());
    // Combo 6 is past the last combo, and item 9 is past the three cards, so neither click changes
    // the choice.
    s.MenuAsioItemClick(6, 0);
    s.MenuAsioItemClick(0, 9);
    EXPECT_EQ(s.Choice(), (AsioChoice{1, -1, -1})) << "another menu's pick, or no such item";

    AsioDriverObject none = Cards({});
    AsioSelection empty(none, kPlaceholder, [] {});
    empty.InitAsioLists();
    for (int k = 0; k < kAsioCombos; ++k)
        EXPECT_FALSE(empty.MenuFor(k)) << k;
    // With no cards and no choice, ControlPanel must still return.
    empty.ControlPanel();
}

TEST(AsioSelection, TheStateFileKeepsTheChoiceAsItStands)
{
    QTemporaryDir dir;
    // The state file lives in the Tmp folder under the given path; LoadAsioTmp fails while there
    // is no file.
    QDir(dir.path()).mkpath(QStringLiteral("Tmp"));
    EXPECT_FALSE(LoadAsioTmp(dir.path()));
    for (const AsioChoice& c : {AsioChoice{2, 0, 1}, AsioChoice{-1, -1, -1}}) {
        ASSERT_TRUE(SaveAsioTmp(dir.path(), c));
        EXPECT_EQ(LoadAsioTmp(dir.path()), c);
    }
    QFile f(AsioStatePath(dir.path()));
    // Both saved choices write the same 8 bytes.
    ASSERT_EQ(f.size(), 8);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwrites the first two bytes, the check number, so the intact rest of the file is refused
    // as well.
    f.write(QByteArray::fromHex("0c00"));
    f.close();
    EXPECT_FALSE(LoadAsioTmp(dir.path())) << "another state file's check number";
}

// ---- views, fits and the refresh ------------------------------------------------------------

// A plot as the refresh sees it: its enable flag and the traces it was given.
class RecordingFace final : public WizardPlotFace {
public:
    // No widget exists; only the enable flag, the traces, their colours and the history resets are
    // recorded.
    QWidget* Widget() override { return nullptr; }
    bool ucPlotEnabled() const override { return enabled; }
    void SetUcPlotEnabled(bool e) override
    {
        enabled = e;
        calls.push_back(e ? "on" : "off");
    }
    void AddCurve(int ix, int kind, uint32_t colour) override
    {
        // Stored as (kind, trace), the reverse of AddCurve's argument order.
        traces.push_back({kind, ix});
        colours.push_back(colour);
    }
    void ReInitUndo() override { ++reinits; }
    bool enabled = true;
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> traces;   // kind, trace
    std::vector<uint32_t> colours;
    int reinits = 0;
};

// Three measurement plots and three calculation plots, handed out as pointers into this object,
// which therefore must outlive each refresh.
struct Families {
    std::array<RecordingFace, 3> mis, calc;
    PlotFamilyFaces Mis() { return {&mis[0], &mis[1], &mis[2]}; }
    PlotFamilyFaces Calc() { return {&calc[0], &calc[1], &calc[2]}; }
};

// Each case lists, per family, the (kind, trace) pairs that every one of its three plots receives,
// in the order kinds 0, 1, 2, 4, 3. Only a new IR resets the plots' histories.
TEST(ResultPlotRefresh, EachPlotRedrawsOnceWithTheFlaggedTraces)
{
    using K = std::pair<int, int>;
    struct Case {
        const char* what;
        AeqPlotFlags flags;
        std::vector<K> mis, calc;
        int reinits;
    } cases[] = {
        {"no flag", {}, {}, {}, 0},
        {"a new IR", {.ir = true}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 0}},
         1},
        {"cut and smoothed", {.irC = true, .irCWin = true, .irCS = true}, {},
         {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {3, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 3}, {3, 3}}, 0},
        {"targets", {.target = true, .postEq = true, .targetPostEq = true}, {}, {{1, 4}, {1, 7}, {1, 8}}, 0},
        {"an FIR correction", {.aeq = true},
         {},
         {{0, 3}, {0, 4}, {1, 5}, {1, 6}, {1, 9}, {2, 4}, {2, 5}, {2, 6}, {4, 4}, {4, 5}, {4, 6}, {3, 4}, {3, 5}, {3, 6}},
         0},
        {"an IIR correction", {.aeq = true, .iirBands = true},
         {},
         {{0, 3}, {0, 4}, {1, 5}, {1, 6}, {1, 9}, {2, 4}, {2, 5}, {2, 6}, {4, 4}, {4, 5}, {4, 6}, {3, 4}, {3, 5}, {3, 6}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Families f;
        // The plot that starts disabled is never switched off again, only switched on.
        f.calc[1].enabled = false;   // one plot was off before
        RefreshResultPlots(f.Mis(), f.Calc(), c.flags,
                           [](int kind, int trace) { return static_cast<uint32_t>(kind * 100 + trace); });
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f.mis[static_cast<size_t>(i)].traces, c.mis);
            EXPECT_EQ(f.calc[static_cast<size_t>(i)].traces, c.calc);
            EXPECT_TRUE(f.mis[static_cast<size_t>(i)].enabled);
            EXPECT_TRUE(f.calc[static_cast<size_t>(i)].enabled);
            // Every measurement plot is switched off and back on once per refresh, even with no
            // flag set.
            EXPECT_EQ(f.mis[static_cast<size_t>(i)].calls, (std::vector<std::string>{"off", "on"}));
            // A new IR's fitted ranges start every plot's history again.
            EXPECT_EQ(f.mis[static_cast<size_t>(i)].reinits, c.reinits);
            EXPECT_EQ(f.calc[static_cast<size_t>(i)].reinits, c.reinits);
            for (size_t t = 0; t < c.calc.size(); ++t)
                EXPECT_EQ(f.calc[static_cast<size_t>(i)].colours[t],
                          static_cast<uint32_t>(c.calc[t].first * 100 + c.calc[t].second));
        }
        EXPECT_EQ(f.calc[1].calls, std::vector<std::string>{"on"}) << "a plot that was off ends on";
        // Never "IR-CS Equalized" of the time kind, never "IR-S".
        for (const auto& [kind, trace] : f.calc[0].traces) {
            EXPECT_FALSE(kind == 0 && trace == 5);
            EXPECT_FALSE(kind != 0 && trace == 2);
        }
    }
}

// The measurement plots' views are the result store's: a new IR sets the
// time views and their full span from its time axis and the magnitude views
// to 10..22000 Hz and -15..+15 dB; the unwrapped-phase fits follow the
// measured curve alone (over 10 Hz .. 22 kHz), the group-delay fits too, and
// a fit without a measured delay leaves the views as they are.
TEST(ResultPlotRefresh, ANewIrSetsTheViewsAndTheFitsFollowTheMeasuredCurve)
{
    // Degrees to radians; the store reports the phase extremes back in degrees.
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    aeq::AeqResultStore store;
    aeq::ResetResultStore(store);
    aeq::ResultSet r;
    r.ir.present = true;
    r.ir.timeAxis = {-0.02, 0.0, 0.5};
    r.ir.timeLin = r.ir.timeLog = {0.0, 1.0, 0.0};
    r.ir.freqLin = {5.0, 100.0, 1000.0, 23000.0};
    r.ir.freqLog = {0.7, 2.0, 3.0, 4.36};
    // The ends lie outside 10 Hz .. 22 kHz.
    for (double deg : {9999.0, 500.0, -200.0, -9999.0}) {
        r.ir.phase.push_back(0.0);
        r.ir.phaseUnwr.push_back(deg * kRadians);
    }
    r.ir.groupDly = {99.0, 12.5, -3.0, -99.0};
    r.ir.magn = {40.0, 3.0, -12.0, -40.0};
    aeq::Correction magn, phase;
    aeq::GridRowTable autoMagn = aeq::GridRowTable::Empty(9), autoPhase = aeq::GridRowTable::Empty(9);
    // An IR marked present is what makes the store set the new IR views.
    const aeq::HandlerActions act = aeq::TakeResults(store, r, aeq::HandlerContext{}, magn, phase, autoMagn, autoPhase);
    EXPECT_TRUE(act.newIrViews);
    const auto view = [&store](int kind, int i) -> const PlotRangeRecord& {
        return *StoreRecord(store.meas, kind, i);
    };
    // All three plots of each kind get the same views from one IR.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view(0, i).XMin, -0.02);
        EXPECT_EQ(view(0, i).XMax, 0.5);
        EXPECT_EQ(view(1, i).YMax, 15.0);
        EXPECT_EQ(view(1, i).XMax, 22000.0);
    }
    // The full time span ends at the axis's last value, 0.5.
    EXPECT_EQ(store.MisIrTimeRange[1], 0.5);

    EXPECT_NEAR(store.UnWrMaxTable[0], 500.0, 1e-9);
    EXPECT_NEAR(store.UnWrMinTable[0], -200.0, 1e-9);
    // Of the magnitudes, only 3 and -12 lie inside 10 Hz..22 kHz, so the maximum is 3 and not 40.
    EXPECT_EQ(store.MagnMaxTable[0], 3.0);
    aeq::FitUnwrapRanges(store);
    // 500 and -200 round outward to multiples of 180 degrees, 540 and -360, and the defaults take
    // the same values.
    const PlotRangeRecord& u = view(plot::kKindUnwrappedPhase, 2);
    EXPECT_EQ(u.YMax, 540.0);
    EXPECT_EQ(u.YMin, -360.0);
    EXPECT_EQ(u.YMaxDefault, 540.0);

    // Both fits read the same extremes. In the first row, the phase bounds round outward to
    // multiples of 180 and the delay bounds move 10 outward, 500 to 510 and -200 to -210. Narrow
    // phase spans end at -180..180.
    struct Fit {
        double max, min;
        std::array<double, 2> unwrap, delay;
    } fits[] = {
        {500.0, -200.0, {-360.0, 540.0}, {-210.0, 510.0}},
        {-50.0, -400.0, {-540.0, 0.0}, {-410.0, -40.0}},
        {12.5, -3.0, {-180.0, 180.0}, {-10.0, 20.0}},
        {25.0, 4.0, {-180.0, 180.0}, {-10.0, 30.0}},     // never below zero: a step under the smallest
    };
    for (const Fit& c : fits) {
        SCOPED_TRACE(c.max);
        store.UnWrMaxTable[0] = store.GroupDlyMaxTable[0] = c.max;
        store.UnWrMinTable[0] = store.GroupDlyMinTable[0] = c.min;
        aeq::CheckMinMaxPlotUnWrap(store);
        aeq::CheckMinMaxPlotGroupDly(store);
        EXPECT_EQ(u.YMin, c.unwrap[0]);
        EXPECT_EQ(u.YMax, c.unwrap[1]);
        EXPECT_EQ(u.YMaxDefault, 540.0) << "a fit keeps the defaults";
        EXPECT_EQ(view(plot::kKindGroupDelay, 0).YMin, c.delay[0]);
        EXPECT_EQ(view(plot::kKindGroupDelay, 0).YMax, c.delay[1]);
    }
    // No measured delay at all (the scan's starting values): the view stays.
    store.GroupDlyMaxTable[0] = -30.0;
    store.GroupDlyMinTable[0] = 30.0;
    aeq::CheckMinMaxPlotGroupDly(store);
    EXPECT_EQ(view(plot::kKindGroupDelay, 1).YMax, 30.0);
    // The default ranges set the delay view's minimum to -10 and its default maximum to 10.
    aeq::SetGroupDelayDefaultRanges(store);
    EXPECT_EQ(view(plot::kKindGroupDelay, 1).YMin, -10.0);
    EXPECT_EQ(view(plot::kKindGroupDelay, 1).YMaxDefault, 10.0);
}

} // namespace
} // namespace olvo::wizard::test
