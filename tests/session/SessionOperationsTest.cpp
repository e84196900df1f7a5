// The session's multi-step operations and typed calls: block transfers that
// signal once when they end, the wizard's pass-through that keeps the image
// in step with the device, a two-byte value written in one call, the work
// record's typed words, and the imported response every plot hears of.

#include "session/DeviceSession.h"
#include "support/CurveSizing.h"

#include "device/DeviceWorkRecord.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ProgramSettings.h"
#include "support/FakeRequester.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace olvo {
namespace {

// Slot 4 is made present and active with model code 4 by the fixture.
constexpr int kSlot = 4;

class SessionOperationsTest : public ::testing::Test {
protected:
    SessionOperationsTest()
    {
        // Attaches the fake requester so that every device request goes to `fake` instead of a
        // link.
        test::Attach(fake, session);
        DeviceRecord& d = test::Access(session).Devices()[kSlot];
        d.Present = true;
        d.Active = true;
        d.ModelCode = 4;
        // Gives every channel of the slot its curve storage, which the curve tests read.
        test::SizeAllChannels(test::Access(session).Curves(), kSlot, true);
        // Every change signal in one log, in order.
        QObject::connect(&session, &DeviceSession::ParameterFieldChanged, [this](int, int field, int row, int, int) {
            log.push_back("field " + std::to_string(field) + "/" + std::to_string(row));
        });
        QObject::connect(&session, &DeviceSession::SettingsFieldChanged,
                         [this](int, int field, int, int) { log.push_back("settings " + std::to_string(field)); });
        QObject::connect(&session, &DeviceSession::ImageReplaced,
                         [this](int, int kinds, int) { log.push_back("image " + std::to_string(kinds)); });
        QObject::connect(&session, &DeviceSession::ChannelFirChanged,
                         [this](int, int channel) { log.push_back("fir " + std::to_string(channel)); });
        QObject::connect(&session, &DeviceSession::ProgramSlotsChanged, [this](int) { log.push_back("slots"); });
        QObject::connect(&session, &DeviceSession::WorkWordChanged, [this](int, int word, int index) {
            log.push_back("word " + std::to_string(word) + "/" + std::to_string(index));
        });
        QObject::connect(&session, &DeviceSession::CommandSent,
                         [this](int, int command, int) { log.push_back("sent " + std::to_string(command)); });
    }

    // A reply carrying `bytes` as a memory read's data (from byte 4 on).
    void ReplyWith(std::vector<uint8_t> bytes)
    {
        // The buffer starts zeroed and the data begins at byte 4. Every request to kSlot is
        // answered with this same buffer.
        ReplyBuffer reply{};
        std::copy(bytes.begin(), bytes.end(), reply.begin() + 4);
        fake.replies[kSlot] = reply;
    }

    ProgramSettings settings;
    test::FakeRequester fake;
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
    std::vector<std::string> log;
};

TEST_F(SessionOperationsTest, ATransferSignalsWhatItChangedOnceWhenItEnds)
{
    // Fills every data byte of the reply with 0x11, so any block read yields all 0x11.
    ReplyWith(std::vector<uint8_t>(kReplyBufferSize - 4, 0x11));
    // A caller buffer the size of the settings record, filled by ReadBlock without touching the
    // session's image.
    std::vector<uint8_t> aside(kSettingsSize);
    {
        DeviceTransfer transfer = session.BeginTransfer(kSlot, kFromRecall);
        EXPECT_TRUE(transfer.ReadBlock(kSettingsAddress, aside));
        EXPECT_NE(session.Settings(kSlot)[0], 0x11) << "a block read aside leaves the image";
        EXPECT_TRUE(transfer.ReadChannelFir(6));
        EXPECT_TRUE(transfer.ReadProgramSlotName(3));
        EXPECT_TRUE(transfer.ReadParameterRecord());
        EXPECT_TRUE(log.empty()) << "nothing is heard while the transfer runs";
        EXPECT_EQ(transfer.End(), RequestResult::Ok);
    }
    // The record first, then what it meant for the channels: the program
    // record holds every channel's FIR name, all of them new here, so each
    // channel's FIR is heard of once (channel 6 too, whose taps were read).
    std::vector<std::string> expected{"image 2", "slots"};
    for (int c = 0; c < kMaxChannels; ++c) {
        expected.push_back("fir " + std::to_string(c));
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(aside[0], 0x11) << "a block read aside is the caller's";
    // Three 0x11 bytes make the 24-bit tap 0x111111.
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 6), 0x111111);
    // A slot name is 16 bytes of the reply.
    EXPECT_EQ(session.Work(kSlot).ProgramSlotNames[3], std::string(16, '\x11'));
    // The record holds the device's bytes: packed again, they are what it sent.
    std::vector<uint8_t> image(kParameterImageSize);
    // Packing the record back into image form must reproduce the bytes the fake sent.
    PackParameterImage(session.Parameters(kSlot), image.data());
    EXPECT_EQ(image, std::vector<uint8_t>(kParameterImageSize, 0x11));
    EXPECT_EQ(session.LastResult(), RequestResult::Ok);
}

TEST_F(SessionOperationsTest, AFirReadBackUnchangedIsNotSignalled)
{
    ReplyWith(std::vector<uint8_t>(kReplyBufferSize - 4, 0x11));
    {
        DeviceTransfer first = session.BeginTransfer(kSlot);
        // Leaving the block ends the transfer without a call to End. The later count shows its
        // signals are still emitted then.
        first.ReadChannelFir(6);
    }
    // The spies are set up after the first read, so they count only what the later reads emit.
    QSignalSpy firs(&session, &DeviceSession::ChannelFirChanged);
    QSignalSpy curves(&session, &DeviceSession::ChannelCurvesChanged);
    {
        DeviceTransfer again = session.BeginTransfer(kSlot);
        EXPECT_TRUE(again.ReadChannelFir(6));
        EXPECT_EQ(again.End(), RequestResult::Ok);
    }
    // The same 0x11 taps read again change nothing, so neither a FIR signal nor a curve signal is
    // emitted.
    EXPECT_EQ(firs.count(), 0);
    EXPECT_EQ(curves.count(), 0);
    EXPECT_EQ(session.Work(kSlot).FirTap(511, 6), 0x111111);
    // New reply bytes 0x22 make the taps differ, so the next read must signal channel 6 once.
    ReplyWith(std::vector<uint8_t>(kReplyBufferSize - 4, 0x22));
    {
        DeviceTransfer changed = session.BeginTransfer(kSlot);
        changed.ReadChannelFir(6);
    }
    ASSERT_EQ(firs.count(), 1);
    EXPECT_EQ(firs.at(0).at(1).toInt(), 6);
}

TEST_F(SessionOperationsTest, AFailedStepEndsTheTransferAndItsResult)
{
    struct Case {
        const char* name;
        // With 3, no step fails.
        int failingFrom;   // the step from which the device fails; 3 none
        size_t requests;   // requests sent in all
        RequestResult result;
    };
    // As a restore writes: the settings record goes in one piece, a FIR in
    // four, then the command.
    const Case cases[] = {
        {"all go through", 3, 1 + 4 + 1, RequestResult::Ok},
        {"the settings write fails", 0, 1, RequestResult::Failed},
        {"the FIR write fails", 1, 1 + 1, RequestResult::Failed},
        {"the command fails", 2, 1 + 4 + 1, RequestResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an active device and empty request, failure and log lists.
        test::Access(session).Devices()[kSlot].Active = true;
        fake.requests.clear();
        fake.failing.clear();
        log.clear();
        DeviceTransfer transfer = session.BeginTransfer(kSlot);
        const std::vector<uint8_t> settingsBytes(kSettingsSize, 0x5A);
        // The byte form of channel 4's taps, written to that channel's FIR address.
        const std::vector<uint8_t> firBytes = ChannelFirBytes(session.Work(kSlot), 4);
        const std::function<bool()> steps[] = {[&] { return transfer.WriteBlock(kSettingsAddress, settingsBytes); },
                                               [&] { return transfer.WriteBlock(ChannelFirAddress(4), firBytes); },
                                               [&] { return transfer.Command(kCmdProgramWritten); }};
        for (int k = 0; k < 3; ++k) {
            if (k == c.failingFrom) {
                // From this step on, the fake fails every request to kSlot.
                fake.failing = {kSlot};
            }
            // A step reports success only before the failing step.
            EXPECT_EQ(steps[k](), k < c.failingFrom) << k;
        }
        EXPECT_EQ(transfer.End(), c.result);
        EXPECT_EQ(fake.requests.size(), c.requests);
        EXPECT_EQ(session.LastResult(), c.result);
        // One word at the end for all that was sent.
        EXPECT_EQ(log, std::vector<std::string>{"sent " + std::to_string(c.failingFrom >= 2 ? 30 : 21)});
    }
}

TEST_F(SessionOperationsTest, APassedThroughMemoryWriteKeepsTheImageInStepWithTheDevice)
{
    struct Case {
        const char* name;
        uint32_t address;
        std::vector<uint8_t> data;
        std::vector<std::string> heard;
    };
    // The device address of the input link mask inside the program block.
    const uint32_t linkMasks = kProgramAddress + param::InputLinkMask.image;
    const Case cases[] = {
        {"program bytes: the link masks", linkMasks, {0x03, 0x81},
         {"field " + std::to_string(ParamFieldId(param::InputLinkMask)) + "/0",
          "field " + std::to_string(ParamFieldId(param::OutputLinkMask)) + "/0", "sent 21"}},
        {"settings: the recall mode", static_cast<uint32_t>(SettingsOffset(SettingsFieldId::RecallMode)), {0x1D},
         {"settings " + std::to_string(int(SettingsFieldId::RecallMode)), "sent 21"}},
        {"a tap of output 2", ChannelFirAddress(6) + 3, {0x12, 0x34, 0x56}, {"sent 21", "fir 6"}},
        {"a stored program has no image here", ProgramSlotAddress(7), {1, 2, 3}, {"sent 21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        fake.requests.clear();
        const auto n = static_cast<uint8_t>(c.data.size());
        // A 24-bit address high byte first, a zero byte, then the byte count.
        const DeviceParams params = {uint8_t(c.address >> 16), uint8_t(c.address >> 8), uint8_t(c.address), 0, n};
        const PassThroughAnswer answer = session.PassThrough(kSlot, kCmdWriteMemory, params, c.data);
        EXPECT_TRUE(answer.sent);
        EXPECT_EQ(answer.result, RequestResult::Ok);
        EXPECT_EQ(log, c.heard);
        ASSERT_EQ(fake.requests.size(), 1u);
        EXPECT_EQ(fake.requests[0].params, params);
        // The fake records only the first payload byte.
        EXPECT_EQ(fake.requests[0].payload0, c.data[0]);
    }
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputLinkMask, 0), 0x03);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::OutputLinkMask, 0), 0x81);
    EXPECT_EQ(session.Settings(kSlot).At(SettingsFieldId::RecallMode), 0x1D);
    EXPECT_EQ(session.Work(kSlot).FirTap(1, 6), 0x123456);

    // While the routine refuses the device nothing is sent and nothing changes.
    log.clear();
    fake.requests.clear();
    // With the fake suspended, the pass-through must refuse before anything is sent or stored.
    fake.suspended = true;
    const uint8_t byte[] = {0x0F};
    const PassThroughAnswer refused =
        session.PassThrough(kSlot, kCmdWriteMemory, {0, uint8_t(linkMasks >> 8), uint8_t(linkMasks), 0, 1}, byte);
    EXPECT_FALSE(refused.sent);
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputLinkMask, 0), 0x03);
}

TEST_F(SessionOperationsTest, ATwoByteValueIsWholeBeforeAnyListenerHearsOfIt)
{
    std::vector<int> seen;
    // Reads the whole word inside each signal to see whether both bytes are already stored.
    QObject::connect(&session, &DeviceSession::ParameterFieldChanged, [&](int, int, int, int, int) {
        seen.push_back(session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 3));
    });
    session.SetParameterWord(kSlot, param::OutputGainHigh, param::OutputGainLow, 0, 3, 0x0123, WriteMode::ImageOnly);
    // One signal per byte, and both already see the complete value 0x0123.
    EXPECT_EQ(seen, (std::vector<int>{0x0123, 0x0123}));
    EXPECT_TRUE(fake.requests.empty());
    // Without ImageOnly, the word goes to the device as two requests, high byte then low byte.
    session.SetParameterWord(kSlot, param::OutputGainHigh, param::OutputGainLow, 0, 3, 0x0245);
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[0].payload0, 0x02);
    EXPECT_EQ(fake.requests[1].payload0, 0x45);
    // Index 8 is past the end, and the call throws instead of writing.
    EXPECT_THROW(session.SetParameterWord(kSlot, param::OutputGainHigh, param::OutputGainLow, 0, 8, 1),
                 std::out_of_range);
}

TEST_F(SessionOperationsTest, ViewWordsAndFirNamesBuildNoCurve)
{
    QSignalSpy curves(&session, &DeviceSession::ChannelCurvesChanged);
    // Cursor, EQ-open and program-flag words, and FIR names, are view state, so none of these
    // calls rebuilds a channel curve.
    session.SetWorkWord(kSlot, WorkWord::CursorMode, 5, 1);
    session.SetWorkWord(kSlot, WorkWord::InputEqOpen, 2, 1);
    session.SetWorkWord(kSlot, WorkWord::ProgramFlag, 50, 3);
    session.SetFirName(kSlot, 7, "FLAT");
    EXPECT_EQ(curves.count(), 0);
    EXPECT_EQ(session.Work(kSlot).ChannelCursorWords[5], 1);
    EXPECT_EQ(session.Work(kSlot).InputEqWords[2], 1);
    EXPECT_EQ(session.Work(kSlot).ProgramSlotFlags[50], 3);
    EXPECT_EQ(session.Work(kSlot).FirNames[7], "FLAT");
    // A FIR name change is still signalled, as a FIR change of channel 7.
    EXPECT_EQ(log.back(), "fir 7");
    // InputEqOpen index 4 is past the end.
    EXPECT_THROW(session.SetWorkWord(kSlot, WorkWord::InputEqOpen, 4, 1), std::out_of_range);
}

TEST_F(SessionOperationsTest, AnAdministratorLoginShowsTheLockedGroupsInTheCurvesAgain)
{
    // Output gain (group 5) locked and hidden by the user mode; the output has +6 dB.
    DeviceSettings& settings = test::Access(session).Images().Settings(kSlot);
    // Byte 0 bit 3 is bit 11 of the mask counted across both bytes. Byte 1 bit 5 is the gain group
    // named above.
    settings.At(SettingsFieldId::UserLockMask, 0) = 1 << (11 - 8);
    settings.At(SettingsFieldId::UserLockMask, 1) = 1 << 5;
    session.SetParameterWord(kSlot, param::OutputGainHigh, param::OutputGainLow, 0, 0, 660, WriteMode::ImageOnly);  // +6 dB
    session.RecomputeDeviceCurves(kSlot);
    // Output 4's total magnitude at point 1000 while the gain is hidden.
    const float hidden = session.Curves().Device(kSlot).TotalMagnitude[4].at(1000);
    QSignalSpy curves(&session, &DeviceSession::ChannelCurvesChanged);

    // Setting the admin flag makes the locked groups count again, so the curves are rebuilt
    // without any device request.
    session.SetWorkWord(kSlot, WorkWord::AdminFlag, 0, 1);

    EXPECT_EQ(session.Work(kSlot).AdminFlag, 1);
    EXPECT_EQ(log.back(), "word " + std::to_string(static_cast<int>(WorkWord::AdminFlag)) + "/0");
    // The rebuild is heard for at least 12 channels.
    EXPECT_GE(curves.count(), 12);
    EXPECT_NEAR(session.Curves().Device(kSlot).TotalMagnitude[4].at(1000) - hidden, 6.0f, 0.01f);
    EXPECT_TRUE(fake.requests.empty());
    // AdminFlag has a single element, so index 1 throws.
    EXPECT_THROW(session.SetWorkWord(kSlot, WorkWord::AdminFlag, 1, 1), std::out_of_range);
}

TEST_F(SessionOperationsTest, AnImportedResponseReachesEveryListener)
{
    std::vector<std::string> first, second;
    for (auto* heard : {&first, &second}) {
        // Each listener reads the show flag at the moment it is signalled, which records the order
        // of storing and signalling.
        QObject::connect(&session, &DeviceSession::ImportedResponseChanged, [this, heard](int slot, int channel) {
            heard->push_back(std::to_string(channel) + (session.Curves().Device(slot).ExtIrOn[7] ? " on" : " off"));
        });
    }
    const Curve magnitude(ResponseCurves::PointCount(), -6.0f);
    session.SetImportedResponse(kSlot, 7, magnitude, Curve(ResponseCurves::PointCount(), 0.0f));
    session.SetImportedResponseShown(kSlot, 7, true);
    // Setting the response signals once while it is still hidden, and showing it signals again
    // with the flag already on.
    EXPECT_EQ(first, (std::vector<std::string>{"7 off", "7 on"}));
    EXPECT_EQ(second, first);
    // The stored magnitude is the curve that was passed in.
    EXPECT_EQ(session.Curves().Device(kSlot).ExtIrMagnitude[7], magnitude);
}

} // namespace
} // namespace olvo
