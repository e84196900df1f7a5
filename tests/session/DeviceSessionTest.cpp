/*
 * Tests the change signals and device requests of DeviceSession, driven through a FakeRequester
 * that records every request. Each kind of write changes the session's image first and then sends
 * the matching bytes to device memory, or a command. It then emits one signal naming the changed
 * range. Failures, refusals while off line and out-of-range arguments are checked for what they
 * change and what they emit. The second fixture sizes every curve of the slot, so edits rebuild
 * the affected channels' response curves, which are compared with separate computations.
 */
#include "session/ChannelRecordCurves.h"
#include "support/CurveSizing.h"
#include "session/DeviceSession.h"

#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "support/FakeRequester.h"
#include "support/FreshCurves.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <numeric>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace olvo {
namespace {

// The fixture's device slot; it is marked present, active and model 2 before each test.
constexpr int kSlot = 3;

// Every change signal of the session, by name.
struct Spies {
    // One spy per session signal; a Spies made just before an action counts only what that action
    // emits.
    explicit Spies(DeviceSession& s)
        : field(&s, &DeviceSession::ParameterFieldChanged), settings(&s, &DeviceSession::SettingsFieldChanged),
          image(&s, &DeviceSession::ImageReplaced), connection(&s, &DeviceSession::ConnectionChanged),
          poll(&s, &DeviceSession::StatusPollArrived), command(&s, &DeviceSession::CommandSent),
          failed(&s, &DeviceSession::RequestFailed), groups(&s, &DeviceSession::GroupMembersChanged)
    {
    }
    QSignalSpy field, settings, image, connection, poll, command, failed, groups;

    // The name of each spy that caught something, with its count.
    std::string Caught()
    {
        // Names come in a fixed order, each as "name xN " with a trailing space, so one field
        // signal and one failure give "field x1 failed x1 " and no signal gives "".
        std::string out;
        const std::pair<const char*, QSignalSpy*> all[] = {{"field", &field},     {"settings", &settings},
                                                           {"image", &image},     {"connection", &connection},
                                                           {"poll", &poll},       {"command", &command},
                                                           {"failed", &failed},   {"groups", &groups}};
        for (const auto& [name, spy] : all) {
            if (spy->count() > 0) {
                out += std::string(name) + " x" + std::to_string(spy->count()) + " ";
            }
        }
        return out;
    }
};

// Builds the QVariant list a spy records, so expected signal arguments can be written as plain
// ints.
QList<QVariant> Args(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int v : values) {
        list << v;
    }
    return list;
}

class DeviceSessionTest : public ::testing::Test {
protected:
    DeviceSessionTest()
    {
        test::Attach(fake, session);
        test::Access(session).Devices()[kSlot].Present = true;
        test::Access(session).Devices()[kSlot].Active = true;
        test::Access(session).Devices()[kSlot].ModelCode = 2;
    }

    ProgramSettings settings;
    test::FakeRequester fake;
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
};

TEST_F(DeviceSessionTest, EachWriteEmitsOneSignalWithItsRange)
{
    const uint8_t two[] = {7, 9};
    const uint8_t name[] = {'L', 'E', 'F', 'T', ' ', ' '};
    const uint8_t deviceName[16] = {'S', 'T', 'A', 'G', 'E'};
    const int gainId = ParamFieldId(param::OutputGainHigh);
    const int namesId = ParamFieldId(param::InputNames);
    const int peqId = ParamFieldId(param::OutputPeqQ);

    // The field signal carries slot, field id, row, first element and count: SetParameterCell at
    // row 5, band 3 gives (slot, id, 5, 3, 1), and a name row gives (slot, id, 2, 0, 6).
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* caught;
        // Pointer to the Spies member that must catch exactly one signal for this case.
        QSignalSpy Spies::*spy;
        QList<QVariant> args;
        int requests;  // memory writes or commands sent
    };
    const Case cases[] = {
        {"field elements", [&] { session.SetParameterField(kSlot, param::OutputGainHigh, 0, 2, two); },
         "field x1 ", &Spies::field, Args({kSlot, gainId, 0, 2, 2}), 1},
        {"one cell of a 2-D field", [&] { session.SetParameterCell(kSlot, param::OutputPeqQ, 5, 3, 40); },
         "field x1 ", &Spies::field, Args({kSlot, peqId, 5, 3, 1}), 1},
        {"a row", [&] { session.SetParameterRow(kSlot, param::InputNames, 2, name); },
         "field x1 ", &Spies::field, Args({kSlot, namesId, 2, 0, 6}), 1},
        {"image only", [&] { session.SetParameterField(kSlot, gainId, 0, 0, two, WriteMode::ImageOnly); },
         "field x1 ", &Spies::field, Args({kSlot, gainId, 0, 0, 2}), 0},
        {"settings field", [&] { session.SetSettingsField(kSlot, SettingsFieldId::DeviceName, 0, deviceName); },
         "settings x1 ", &Spies::settings, Args({kSlot, int(SettingsFieldId::DeviceName), 0, 16}), 1},
        {"settings byte", [&] { session.SetSettingsByte(kSlot, SettingsFieldId::InputGroupGainLow, 2, 5); },
         "settings x1 ", &Spies::settings, Args({kSlot, int(SettingsFieldId::InputGroupGainLow), 2, 1}), 1},
        {"whole image", [&] { session.ReplaceImages(kSlot, kFromRecall, ImageSet{.parameters = session.Parameters(kSlot)}); },
         "image x1 ", &Spies::image, Args({kSlot, kImageParameters, kFromRecall}), 0},
        {"factory reset", [&] { session.ResetDeviceToFactory(kSlot); },
         "image x1 ", &Spies::image, Args({kSlot, kImageAll, kFromFactory}), 0},
        {"command", [&] { session.SendCommand(kSlot, kCmdGain, {2, 1, 2, 88, 0, 0, 0, 0}); },
         "command x1 ", &Spies::command, Args({kSlot, kCmdGain, 0}), 1},
        {"status poll", [&] { session.PollStatus(kSlot); }, "poll x1 ", &Spies::poll, Args({kSlot}), 1},
    };
    // The request log is cleared and a new Spies made for each case, so counts belong to that case
    // alone; image-only writes, whole images and factory resets send nothing.
    for (const Case& c : cases) {
        fake.requests.clear();
        Spies spies(session);
        c.write();
        EXPECT_EQ(spies.Caught(), c.caught) << c.name;
        // ASSERT stops the case before at(0) reads an empty spy.
        ASSERT_EQ((spies.*c.spy).count(), 1) << c.name;
        EXPECT_EQ((spies.*c.spy).at(0), c.args) << c.name;
        EXPECT_EQ(static_cast<int>(fake.requests.size()), c.requests) << c.name;
    }
}

TEST_F(DeviceSessionTest, LongCommandsTakeTheirBytesFromThePayloadAndWorkWordsSendNothing)
{
    QSignalSpy commands(&session, &DeviceSession::CommandSent);
    QSignalSpy words(&session, &DeviceSession::WorkWordChanged);
    const uint8_t compressor[] = {1, 7, 12, 0x85, 40, 2, 50, 30, 0};
    // Command 10 goes out with the payload's first byte in the request, and the requester's
    // payload buffer holds the rest: byte 3 is 0x85.
    EXPECT_EQ(session.SendLongCommand(kSlot, 10, compressor), RequestResult::Ok);
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].command, 10);
    EXPECT_EQ(fake.requests[0].payload0, 1);
    EXPECT_EQ(test::Access(session).Requester().Payload()[3], 0x85);
    EXPECT_EQ(commands.count(), 1);

    // Work words change only the session's work record and emit WorkWordChanged with slot, word
    // and index; no request is added, and index 8 of OutputMark throws.
    session.SetWorkWord(kSlot, WorkWord::OutputMark, 7, 1);
    session.SetWorkWord(kSlot, WorkWord::ChannelLink, 11, 1);
    session.SetWorkWord(kSlot, WorkWord::DelayUnit, 0, 1);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[7], 1);
    EXPECT_EQ(session.Work(kSlot).ChannelLinkFlags[11], 1);
    EXPECT_EQ(session.Work(kSlot).DelayUnitWord, 1);
    ASSERT_EQ(words.count(), 3);
    EXPECT_EQ(words.at(0), Args({kSlot, int(WorkWord::OutputMark), 7}));
    EXPECT_EQ(fake.requests.size(), 1u);
    EXPECT_THROW(session.SetWorkWord(kSlot, WorkWord::OutputMark, 8, 1), std::out_of_range);
}

TEST_F(DeviceSessionTest, RowsOfAFieldGoOutInOneWrite)
{
    std::vector<uint8_t> names(12);
    std::iota(names.begin(), names.end(), uint8_t{'a'});
    Spies spies(session);
    // Twelve bytes fill rows 1 and 2 of InputNames, six per row, from 'a' to 'l', and go out as
    // one 12-byte write.
    EXPECT_EQ(session.SetParameterRows(kSlot, param::InputNames, 1, names), RequestResult::Ok);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputNames, 1, 0), 'a');
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputNames, 2, 5), 'l');
    ASSERT_EQ(fake.requests.size(), 1u);
    // Row 1 starts six bytes into the field's image, past row 0.
    const uint32_t address = kProgramAddress + param::InputNames.image + 6;
    EXPECT_EQ(fake.requests[0].params, (DeviceParams{0, uint8_t(address >> 8), uint8_t(address), 0, 12}));
    EXPECT_EQ(fake.requests[0].payload0, 'a');
    // One field signal per row; the second is row 2 from element 0, six bytes.
    EXPECT_EQ(spies.Caught(), "field x2 ");
    EXPECT_EQ(spies.field.at(1), Args({kSlot, ParamFieldId(param::InputNames), 2, 0, 6}));

    // Part of a row, or rows past the field's: nothing changes, nothing goes out.
    const ParameterRecord before = session.Parameters(kSlot);
    // Five bytes is part of a row; rows 3 and 4 lie past the field; an empty span is refused too.
    // Each throws before the image or the request log changes.
    EXPECT_THROW(session.SetParameterRows(kSlot, param::InputNames, 0, std::vector<uint8_t>(5)), std::out_of_range);
    EXPECT_THROW(session.SetParameterRows(kSlot, param::InputNames, 3, names), std::out_of_range);
    EXPECT_THROW(session.SetParameterRows(kSlot, param::InputNames, 0, std::vector<uint8_t>{}), std::out_of_range);
    EXPECT_TRUE(session.Parameters(kSlot) == before);
    EXPECT_EQ(fake.requests.size(), 1u);
}

TEST_F(DeviceSessionTest, TheAdministratorsLoginIsAWordOfTheWorkRecordOnly)
{
    QSignalSpy words(&session, &DeviceSession::WorkWordChanged);
    // Only index 0 of AdminFlag exists: index 1 throws, and the word is never sent to the device.
    session.SetWorkWord(kSlot, WorkWord::AdminFlag, 0, 1);
    EXPECT_EQ(session.Work(kSlot).AdminFlag, 1);
    ASSERT_EQ(words.count(), 1);
    EXPECT_EQ(words.at(0), Args({kSlot, int(WorkWord::AdminFlag), 0}));
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_THROW(session.SetWorkWord(kSlot, WorkWord::AdminFlag, 1, 0), std::out_of_range);
}

TEST_F(DeviceSessionTest, AProbeGivesTheAnswerAsItCameAndLeavesTheDeviceOnLine)
{
    QSignalSpy sent(&session, &DeviceSession::CommandSent);
    QSignalSpy failed(&session, &DeviceSession::RequestFailed);
    ReplyBuffer reply{};
    reply[0] = 0xF0;
    reply[3] = 66;
    reply[15] = 0xF7;
    // The reply is framed 0xF0 … 0xF7 over 16 bytes; probeLength sets how many bytes the probe
    // returns, first 16 and then 5.
    fake.replies[kSlot] = reply;
    fake.probeLength = 16;
    const std::optional<std::vector<uint8_t>> whole = session.ProbeCommand(kSlot, 66);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 16u);
    EXPECT_EQ(whole->back(), 0xF7);
    fake.probeLength = 5;
    EXPECT_EQ(session.ProbeCommand(kSlot, 66)->size(), 5u);
    EXPECT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(1), Args({kSlot, 66, 0}));

    // A failed probe returns nothing and leaves the device active and RequestFailed silent.
    // CommandSent still reports −1, and LastResult keeps Ok.
    fake.failing = {kSlot};
    EXPECT_FALSE(session.ProbeCommand(kSlot, 66));
    EXPECT_TRUE(session.Device(kSlot).Active);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(sent.at(2), Args({kSlot, 66, -1}));
    EXPECT_EQ(session.LastResult(), RequestResult::Ok);

    // Refused now: nothing is sent, nothing is signalled.
    test::Access(session).Devices()[kSlot].Active = false;
    // An inactive device is refused before any request, so neither the CommandSent count nor the
    // request count grows.
    EXPECT_FALSE(session.ProbeCommand(kSlot, 66));
    EXPECT_EQ(sent.count(), 3);
    EXPECT_EQ(fake.requests.size(), 3u);
}

TEST_F(DeviceSessionTest, ConsecutiveOneByteFieldsGoOutInOneWrite)
{
    QSignalSpy fields(&session, &DeviceSession::ParameterFieldChanged);
    const uint8_t links[] = {0x05, 0x81, 1, 0};
    // Four one-byte fields from InputLinkMask go out as a single four-byte write; the second byte
    // lands in OutputLinkMask, and each field gets its own signal.
    session.SetParameterBytes(kSlot, param::InputLinkMask, links);
    ASSERT_EQ(fake.requests.size(), 1u);
    const DeviceParams expected = {0x00, 0x07, 0xB4, 0, 4, 0, 0, 0};
    EXPECT_EQ(fake.requests[0].params, expected);
    EXPECT_EQ(fake.requests[0].payload0, 0x05);
    EXPECT_EQ(session.Parameters(kSlot)[param::OutputLinkMask.record], 0x81);
    EXPECT_EQ(fields.count(), 4);

    const uint8_t two[] = {1, 2};
    const ParameterRecord before = session.Parameters(kSlot);
    // A span starting at OutputGainHigh or OutputLabels throws, with the image and the request log
    // left as they were.
    EXPECT_THROW(session.SetParameterBytes(kSlot, param::OutputGainHigh, two), std::out_of_range);
    EXPECT_THROW(session.SetParameterBytes(kSlot, param::OutputLabels, two), std::out_of_range);
    EXPECT_TRUE(session.Parameters(kSlot) == before);
    EXPECT_EQ(fake.requests.size(), 1u);
}

TEST_F(DeviceSessionTest, FieldWritesChangeTheImageAndSendThoseBytes)
{
    const uint8_t two[] = {7, 9};
    session.SetParameterField(kSlot, param::OutputGainHigh, 0, 2, two);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::OutputGainHigh, 2), 7);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::OutputGainHigh, 3), 9);
    ASSERT_EQ(fake.requests.size(), 1u);
    // The write goes to the current program's address of element 2, sent high, middle and low byte
    // first, followed by a length of 2.
    const uint32_t address = ProgramFieldAddress(kCurrentProgram, param::OutputGainHigh.image, 8, 0, 2);
    const DeviceParams expected = {uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0, 2, 0, 0, 0};
    EXPECT_EQ(fake.requests[0].command, kCmdWriteMemory);
    EXPECT_EQ(fake.requests[0].params, expected);
    EXPECT_EQ(fake.requests[0].payload0, 7);

    session.SetSettingsByte(kSlot, SettingsFieldId::GroupBits, 0, 0x05);
    EXPECT_EQ(session.SettingsByte(kSlot, SettingsFieldId::GroupBits), 0x05);
    ASSERT_EQ(fake.requests.size(), 2u);
    // A settings byte write puts the field's settings offset in the third parameter byte.
    EXPECT_EQ(fake.requests[1].params[2], SettingsOffset(SettingsFieldId::GroupBits));
    EXPECT_EQ(fake.requests[1].payload0, 0x05);

    const uint8_t tooMany[] = {1, 2, 3};
    // Three bytes from element 2 overrun InputGainHigh: it throws and no request goes out.
    EXPECT_THROW(session.SetParameterField(kSlot, param::InputGainHigh, 0, 2, tooMany), std::out_of_range);
    EXPECT_EQ(fake.requests.size(), 2u);
}

TEST_F(DeviceSessionTest, ASpanOfFieldsGoesInOneWriteAndTellsEachField)
{
    // Output FIR latency high and low bytes, then the phase flags: 17 image bytes.
    std::vector<uint8_t> bytes(17);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    Spies spies(session);
    session.SetParameterSpan(kSlot, param::OutputFirLatencyHigh, param::OutputFirStateMask, bytes);
    // The span holds eight high bytes, then eight low bytes, then the mask. Element 2 is high byte
    // 3 (index 2) and low byte 11 (index 10), so 3·256 + 11; the mask is the last byte, 17.
    EXPECT_EQ(session.Parameters(kSlot).Word(param::OutputFirLatencyHigh, param::OutputFirLatencyLow, 0, 2), 3 * 256 + 11);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::OutputFirStateMask, 0), 17);
    ASSERT_EQ(fake.requests.size(), 1u);
    const uint32_t address = kProgramAddress + param::OutputFirLatencyHigh.image;
    EXPECT_EQ(fake.requests[0].params, (DeviceParams{uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0, 17}));
    EXPECT_EQ(fake.requests[0].payload0, 1);
    // One write, but one field signal for each of the three fields; the last is the one-byte mask.
    EXPECT_EQ(spies.Caught(), "field x3 ");
    EXPECT_EQ(spies.field.at(2), Args({kSlot, ParamFieldId(param::OutputFirStateMask), 0, 0, 1}));
    // Sixteen bytes fall short of the span's seventeen and throw.
    EXPECT_THROW(session.SetParameterSpan(kSlot, param::OutputFirLatencyHigh, param::OutputFirStateMask,
                                          std::vector<uint8_t>(16)),
                 std::out_of_range);
}

TEST_F(DeviceSessionTest, CellsOfOneRowGoOutAsTheImageHoldsThemAndChangeNothing)
{
    ParameterRecord& r = test::Access(session).Images().Parameters(kSlot);
    for (int b = 0; b < 8; ++b) {
        r.Cell(param::OutputPeqGain, 2, b) = static_cast<uint8_t>(40 + b);
    }
    const ParameterRecord before = r;
    Spies spies(session);
    // Cells 3 to 6 of row 2 are sent from the image, so the first payload byte is 40 + 3 = 43; no
    // field signal, only CommandSent.
    EXPECT_EQ(session.SendParameterCells(kSlot, param::OutputPeqGain, 2, 3, 4), RequestResult::Ok);
    ASSERT_EQ(fake.requests.size(), 1u);
    const uint32_t address = ProgramFieldAddress(kCurrentProgram, param::OutputPeqGain.image, 8, 2, 3);
    EXPECT_EQ(fake.requests[0].command, kCmdWriteMemory);
    EXPECT_EQ(fake.requests[0].params, (DeviceParams{uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0, 4}));
    EXPECT_EQ(fake.requests[0].payload0, 43);
    EXPECT_EQ(spies.Caught(), "command x1 ");
    EXPECT_TRUE(session.Parameters(kSlot) == before);

    // Refused while sending is held off: nothing goes, and it says so.
    fake.suspended = true;
    EXPECT_EQ(session.SendParameterCells(kSlot, param::OutputGainHigh, 0, 5, 1), RequestResult::Failed);
    EXPECT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(spies.command.at(1), Args({kSlot, kCmdWriteMemory, -1}));
    fake.suspended = false;
    // Row 8 and elements 6 to 8 of OutputGainHigh lie outside their fields and throw before
    // sending.
    EXPECT_THROW(session.SendParameterCells(kSlot, param::OutputPeqGain, 8, 0, 1), std::out_of_range);
    EXPECT_THROW(session.SendParameterCells(kSlot, param::OutputGainHigh, 0, 6, 3), std::out_of_range);
    EXPECT_EQ(fake.requests.size(), 1u);
}

TEST_F(DeviceSessionTest, AChannelFirGoesToItsDeviceMemory)
{
    // Tap 0 of channel 3 is 0x200000, so the first payload byte, 0x20, is the tap's bits 16 to 23.
    test::Access(session).Images().Work(kSlot).FirTap(0, 3) = 0x200000;
    Spies spies(session);
    EXPECT_EQ(session.WriteChannelFir(kSlot, 3), RequestResult::Ok);
    ASSERT_FALSE(fake.requests.empty());
    const uint32_t address = ChannelFirAddress(3);
    EXPECT_EQ(fake.requests[0].params[0], uint8_t(address >> 16));
    EXPECT_EQ(fake.requests[0].params[1], uint8_t(address >> 8));
    EXPECT_EQ(fake.requests[0].payload0, 0x20);
    EXPECT_EQ(spies.command.at(0), Args({kSlot, kCmdWriteMemory, 0}));
    // With the fake failing, the write returns Failed and LastResult records it.
    fake.failing = {kSlot};
    EXPECT_EQ(session.WriteChannelFir(kSlot, 3), RequestResult::Failed);
    EXPECT_EQ(session.LastResult(), RequestResult::Failed);
}

TEST_F(DeviceSessionTest, FailedRequestIsSignalledAndTheImageKeepsTheEdit)
{
    fake.failing = {kSlot};
    std::vector<std::string> order;
    QObject::connect(&session, &DeviceSession::RequestFailed, [&](int, int, int) { order.push_back("failed"); });
    QObject::connect(&session, &DeviceSession::ParameterFieldChanged,
                     [&](int, int, int, int, int) { order.push_back("field"); });
    Spies spies(session);

    // The write fails, yet the image keeps 0x0F. RequestFailed comes before ParameterFieldChanged,
    // and the device is taken off line.
    EXPECT_EQ(session.SetParameterCell(kSlot, param::InputMuteMask, 0, 0, 0x0F), RequestResult::Failed);

    EXPECT_EQ(spies.Caught(), "field x1 failed x1 ");
    EXPECT_EQ(spies.failed.at(0), Args({kSlot, kCmdWriteMemory, -1}));
    EXPECT_EQ(order, (std::vector<std::string>{"failed", "field"}));
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputMuteMask, 0), 0x0F);
    EXPECT_EQ(session.LastResult(), RequestResult::Failed);
    EXPECT_FALSE(session.Device(kSlot).Active);

    // Off line now: the next edit changes the image, is refused without a
    // request, and is no failure.
    Spies after(session);
    // Off line, the edit still changes the image and signals, but no request is made, so the
    // result is Ok and nothing fails.
    EXPECT_EQ(session.SetParameterCell(kSlot, param::InputMuteMask, 0, 0, 0x03), RequestResult::Ok);
    EXPECT_EQ(after.Caught(), "field x1 ");
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputMuteMask, 0), 0x03);
}

// A project load: every image is in before the first listener hears, and
// each slot is told once, its connection first.
TEST_F(DeviceSessionTest, ReplacingEveryDeviceSignalsEachChangedSlotOnceAfterAllAreIn)
{
    // The list holds kMaxDevices entries, slot s at index s−1; slots 1 and 5 get names 'B' and
    // 'F', all group bits, admin access and a shown response on channel 2.
    std::vector<StoredDevice> stored(kMaxDevices);
    for (int slot : {1, 5}) {
        StoredDevice& d = stored[static_cast<size_t>(slot - 1)];
        d.record.Present = true;
        d.record.ModelCode = 4;
        d.image[3] = static_cast<uint8_t>('A' + slot);  // first byte of the name
        d.image[static_cast<size_t>(SettingsOffset(SettingsFieldId::GroupBits))] = 0x0F;
        d.work.AdminFlag = 1;
        d.responseShown[2] = 1;
    }
    stored[4].record.Active = true;  // slot 5, as a file can hold it
    stored[4].responseMagnitude[2].assign(kCurvePoints, -2.0f);
    // A phase one point short is not taken, so channel 2's imported phase reads as zeros.
    stored[4].responsePhase[2].assign(kCurvePoints - 1, 1.0f);  // not the plot's length: none
    // The hold keeps slot 3's curves sized even when the file leaves that slot empty.
    const CurveHold shown = session.HoldDeviceCurves(kSlot);
    std::vector<std::string> heard;
    QObject::connect(&session, &DeviceSession::ConnectionChanged, [&](int slot, bool active) {
        heard.push_back("connection " + std::to_string(slot) + (active ? " on" : " off"));
    });
    // Every listener checks both new images, so the first signal already finds every slot
    // replaced.
    QObject::connect(&session, &DeviceSession::ImageReplaced, [&](int slot, int kinds, int source) {
        heard.push_back("image " + std::to_string(slot));
        EXPECT_EQ(kinds, kImageAll);
        EXPECT_EQ(source, kFromFile);
        EXPECT_EQ(session.Settings(1)[3], 'B');
        EXPECT_EQ(session.Settings(5)[3], 'F');
    });
    Spies spies(session);

    session.ReplaceDevices(stored, GroupBitsOnLoad::Clear);
    // Slot 3 was active and is absent from the file, so it hears only that it went off line; slot
    // 5 comes up on line before its image signal.
    EXPECT_EQ(heard, (std::vector<std::string>{"image 1", "connection 3 off", "connection 5 on", "image 5"}));
    EXPECT_EQ(spies.Caught(), "image x2 connection x2 ");
    // Clear drops the stored group bits and admin access is reset; the shown flag and imported
    // magnitude carry over, and only held slots keep sized curves.
    EXPECT_EQ(session.Settings(5).At(SettingsFieldId::GroupBits), 0);
    EXPECT_EQ(session.Work(5).AdminFlag, 0) << "a file never carries admin access";
    EXPECT_EQ(session.Curves().Device(5).ExtIrOn[2], 1);
    EXPECT_EQ(session.Curves().ImportedMagnitude(5, 2), Curve(kCurvePoints, -2.0f));
    EXPECT_EQ(session.Curves().ImportedPhase(5, 2), Curve(kCurvePoints, 0.0f));
    EXPECT_FALSE(session.Curves().IsSized(5)) << "a loaded device no window shows keeps no curves";
    EXPECT_FALSE(session.Device(kSlot).Present);
    EXPECT_TRUE(session.Curves().IsSized(kSlot)) << "a window's curves stay while it holds them";

    stored[0].image[static_cast<size_t>(SettingsOffset(SettingsFieldId::GroupBits))] = 0x05;
    // Keep loads the stored group bits as they are.
    session.ReplaceDevices(stored, GroupBitsOnLoad::Keep);
    EXPECT_EQ(session.Settings(1).At(SettingsFieldId::GroupBits), 0x05);

    // A list one short throws invalid_argument before any signal or change.
    stored.pop_back();
    heard.clear();
    EXPECT_THROW(session.ReplaceDevices(stored, GroupBitsOnLoad::Clear), std::invalid_argument);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(session.Settings(1).At(SettingsFieldId::GroupBits), 0x05);
}

TEST_F(DeviceSessionTest, ConnectionSignalOnlyOnAChange)
{
    Spies spies(session);
    // The slot is already active, so connecting again emits nothing; only a real change is
    // signalled.
    session.SetConnected(kSlot, true);
    EXPECT_EQ(spies.Caught(), "");
    session.SetConnected(kSlot, false);
    EXPECT_EQ(spies.Caught(), "connection x1 ");
    EXPECT_EQ(spies.connection.at(0), (QList<QVariant>{kSlot, false}));
}

TEST_F(DeviceSessionTest, AForgottenFirmwareVersionReadsAsUnknownUntilTheNextConnect)
{
    test::Access(session).Links().FirmwareVersionText[kSlot] = "1.11";
    QSignalSpy record(&session, &DeviceSession::DeviceRecordChanged);
    Spies spies(session);
    // The version text becomes "?"; only DeviceRecordChanged is emitted, and nothing is sent.
    session.ForgetFirmwareVersion(kSlot);
    EXPECT_EQ(session.Links().FirmwareVersionText[kSlot], "?");
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(spies.Caught(), "");
    EXPECT_TRUE(fake.requests.empty());
}

class SessionCurvesTest : public DeviceSessionTest {
protected:
    // Every channel of the slot is sized, so edits rebuild curves without holds.
    SessionCurvesTest() { test::SizeAllChannels(test::Access(session).Curves(), kSlot, true); }

    // The channel's total curve computed apart from the session.
    Curve Expected(int channel) { return test::FreshTotalMagnitude(session, kSlot, channel); }
};

TEST_F(SessionCurvesTest, AFieldEditRebuildsItsChannelsBeforeTheSignal)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        // Building every channel first means the signal below is caused by the gain edit alone.
        session.RecomputeChannelCurves(kSlot, c);
    }
    // A 6 dB bell on band 3 of input 1; the signal must find the curve built.
    const uint8_t freq[] = {3, 232};
    session.SetParameterField(kSlot, param::InputPeqFreqHigh, 1, 3, std::span<const uint8_t>(freq, 1));
    session.SetParameterField(kSlot, param::InputPeqFreqLow, 1, 3, std::span<const uint8_t>(freq + 1, 1));
    session.SetParameterCell(kSlot, param::InputPeqQ, 1, 3, 16);

    std::vector<int> rebuilt;
    bool builtFirst = false;
    QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, [&](int slot, int channel) {
        rebuilt.push_back(channel);
        EXPECT_EQ(slot, kSlot);
        // The handler runs inside the signal, so the curve must already equal a fresh computation
        // when it is heard.
        builtFirst = session.Curves().Device(kSlot).TotalMagnitude[1] == Expected(1);
    });
    session.SetParameterCell(kSlot, param::InputPeqGain, 1, 3, 42);
    EXPECT_EQ(rebuilt, std::vector<int>{1});
    EXPECT_TRUE(builtFirst);
    EXPECT_GT(session.Curves().Device(kSlot).TotalMagnitude[1][static_cast<size_t>(kCurvePoints / 2)], -100.0f);

    // A mask field concerns every channel of its side.
    rebuilt.clear();
    session.SetParameterCell(kSlot, param::OutputPolarityMask, 0, 0, 0x01);
    // An output mask rebuilds channels 4 to 11 in order, one signal each.
    EXPECT_EQ(rebuilt, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    // A routing edit draws no curve.
    rebuilt.clear();
    session.SetParameterCell(kSlot, param::RoutingMatrix, 0, 0, 1);
    EXPECT_TRUE(rebuilt.empty());
}

TEST_F(SessionCurvesTest, AReplacedImageRebuildsEveryChannelAsOneThreadWould)
{
    std::vector<int> rebuilt;
    QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, [&](int slot, int channel) {
        EXPECT_EQ(slot, kSlot);
        rebuilt.push_back(channel);
    });
    // A loaded program with bells, shelves and passes in every channel and
    // crossovers on every output.
    {
        ParameterRecord r = session.Parameters(kSlot);
        for (int ch = 0; ch < 12; ++ch) {
            const bool in = ch < 4;
            const int row = in ? ch : ch - 4;
            for (int b = 0; b < (in ? 31 : 8); ++b) {
                r.Cell(in ? param::InputPeqType : param::OutputPeqType, row, b) = static_cast<uint8_t>((b + ch) % 15);
                r.Cell(in ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh, row, b) = static_cast<uint8_t>(b / 3);
                r.Cell(in ? param::InputPeqFreqLow : param::OutputPeqFreqLow, row, b) = static_cast<uint8_t>(40 + 7 * b);
                r.Cell(in ? param::InputPeqQ : param::OutputPeqQ, row, b) = 20;
                r.Cell(in ? param::InputPeqGain : param::OutputPeqGain, row, b) = static_cast<uint8_t>(18 + b);
            }
        }
        for (int o = 0; o < 8; ++o) {
            r.Elem(param::OutputHpSlope, o) = static_cast<uint8_t>(o + 5);
            r.Elem(param::OutputLpSlope, o) = static_cast<uint8_t>(o + 15);
            r.Elem(param::OutputHpFreqLow, o) = 90;
            r.Elem(param::OutputLpFreqHigh, o) = 0x10;
        }
        session.ReplaceImages(kSlot, kFromFile, ImageSet{.parameters = r});
    }
    std::vector<int> all(kMaxChannels);
    std::iota(all.begin(), all.end(), 0);
    // A replaced image rebuilds every channel once, in order from 0.
    EXPECT_EQ(rebuilt, all);

    // The same curves, to the bit, as one thread and as channel by channel.
    ResponseCurves one;
    // A separate ResponseCurves is computed for the slot from the same parameters and locks with a
    // thread count of 1; the session's curves must equal it and each channel's fresh total.
    RecomputeDeviceCurves(one, kSlot, session.Parameters(kSlot), session.Locks(kSlot), 1);
    const DeviceCurves& got = session.Curves().Device(kSlot);
    const DeviceCurves& want = one.Device(kSlot);
    for (size_t c = 0; c < kCurveChannels; ++c) {
        EXPECT_EQ(got.TotalMagnitude[c], want.TotalMagnitude[c]) << c;
        EXPECT_EQ(got.TotalPhase[c], want.TotalPhase[c]) << c;
        EXPECT_EQ(got.TotalMagnitude[c], Expected(static_cast<int>(c))) << c;
    }
    for (size_t k = 0; k < kCurveInputs; ++k) {
        EXPECT_EQ(got.InEqMagnitude[k], want.InEqMagnitude[k]) << k;
        EXPECT_EQ(got.InEqPhase[k], want.InEqPhase[k]) << k;
    }
    // The program was built, not left flat.
    EXPECT_NE(got.TotalMagnitude[0], Curve(kCurvePoints, 0.0f));
}

TEST_F(SessionCurvesTest, AChannelFirCopyTakesNameTapsAndResponseAndTellsOnlyTheTarget)
{
    {
        DeviceWorkRecord& w = test::Access(session).Images().Work(kSlot);
        w.FirNames[5] = "Sub 80";
        for (int t = 0; t < kFirTapsPerChannel; ++t) {
            w.FirTap(t, 5) = t * 3 + 1;
        }
    }
    test::Access(session).Curves().Device(kSlot).FirMagnitude[5].assign(kCurvePoints, -3.0f);
    std::vector<int> told;
    QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, [&](int, int channel) { told.push_back(channel); });

    // A name is copied by SetFirName without any curve signal.
    session.SetFirName(kSlot, 6, session.Work(kSlot).FirNames[5]);
    EXPECT_EQ(session.Work(kSlot).FirNames[6], "Sub 80");
    EXPECT_TRUE(told.empty());   // a name changes no curve

    // The copy takes name, every tap and the FIR magnitude from channel 5 to 9, emits only for 9,
    // and leaves 5 as it was.
    session.CopyChannelFir(kSlot, 5, 9);
    const DeviceWorkRecord& w = session.Work(kSlot);
    EXPECT_EQ(w.FirNames[9], "Sub 80");
    for (int t : {0, 1, 255, kFirTapsPerChannel - 1}) {
        EXPECT_EQ(w.FirTap(t, 9), t * 3 + 1) << t;
    }
    EXPECT_EQ(session.Curves().Device(kSlot).FirMagnitude[9], Curve(kCurvePoints, -3.0f));
    EXPECT_EQ(told, std::vector<int>{9});
    EXPECT_EQ(w.FirTap(0, 5), 1);   // the source is left alone
}

TEST_F(SessionCurvesTest, AFreeSlotComputesNoCurves)
{
    // The slot's channels are unsized, so an edit computes nothing, emits no curve signal and
    // leaves the slot unsized.
    test::SizeAllChannels(test::Access(session).Curves(), kSlot, false);
    QSignalSpy curves(&session, &DeviceSession::ChannelCurvesChanged);
    session.SetParameterCell(kSlot, param::InputPeqGain, 0, 0, 40);
    EXPECT_EQ(curves.count(), 0);
    EXPECT_FALSE(session.Curves().IsSized(kSlot));
}

TEST_F(DeviceSessionTest, DisconnectLeavesOnlyTheGroupBitsTheProgramSet)
{
    GroupTable& groups = test::Access(session).Groups().Table();
    // Group 2 is in use with inputs 0 and 1 of the slot as members, but only input 0 is marked
    // grouped on the device.
    groups.groups[2].used = -1;
    groups.groups[2].members[kSlot * 4 + 0] = -1;
    groups.groups[2].members[kSlot * 4 + 1] = -1;
    groups.inputGroupedOnDevice[kSlot * 4 + 0] = -1;  // the device had input 0's bit
    // Bits 0 and 1 are set; after the disconnect only bit 0, which the device itself holds,
    // remains: 0x03 becomes 0x01.
    test::Access(session).Images().Settings(kSlot).At(SettingsFieldId::GroupBits) = 0x03;
    Spies spies(session);

    session.Disconnect(kSlot);

    EXPECT_EQ(session.SettingsByte(kSlot, SettingsFieldId::GroupBits), 0x01);
    // The cleaned byte is written before the link handshake, so the device keeps it.
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[0].command, kCmdWriteMemory);
    EXPECT_EQ(fake.requests[0].payload0, 0x01);
    EXPECT_EQ(fake.requests[1].command, kCmdLinkHandshake);
    EXPECT_EQ(groups.inputGroupedOnDevice[kSlot * 4 + 0], 0);
    EXPECT_FALSE(session.Device(kSlot).Active);
    // Settings, connection and group signals each fire once; the group signal names group 2 and
    // the slot.
    EXPECT_EQ(spies.Caught(), "settings x1 connection x1 groups x1 ");
    EXPECT_EQ(spies.groups.at(0), Args({2, kSlot}));
}

} // namespace
} // namespace olvo
