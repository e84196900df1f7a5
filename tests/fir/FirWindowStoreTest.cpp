// The store buttons of both FIR windows against the device emulator: what
// reaches the device's FIR memory, the linked channels, the crossover-mode
// question, and a link lost in the middle of a store.

#include "support/SessionTestAccess.h"
#include "EmulatorFir.h"
#include "FirWindowFixture.h"

#include "editor/EditorEmulatorFixture.h"
#include "device/DeviceMemory.h"

#include <QProgressBar>

namespace olvo::test {
namespace {

// The emulator-backed editor fixture with the FIR window setup mixed in; each window built here
// gets this fixture as its FirEqChanges, so every channel a store finishes lands in eqChanged.
class FirWindowStore : public FirWindowFixtureOf<EditorEmulatorFixture> {
protected:
    FirWindowStore() { AddDevice(kSlot, 4); }

    // Reads the emulator's FIR memory of a channel rather than the session image, so the checks
    // see what reached the device.
    std::vector<int32_t> DeviceTaps(int channel) { return EmulatorFirTaps(emulator, channel); }
    // Sets the ChannelLink work word to 1 on each listed channel; the tests then expect a store to
    // reach just the listed channels of the stored channel's kind.
    void Link(std::initializer_list<int> channels)
    {
        for (int c : channels) {
            context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, c, 1);
        }
    }
};

TEST_F(FirWindowStore, TheInputWindowStoresTheLoadedFirIntoTheChannelAndItsLinkedInputs)
{
    Link({0, 2});
    FormExternalFIRPhase w(Setup(kSlot, 2), *this);
    Choose(QStringLiteral("Front fill.txt"), Coefficients(300));
    w.LoadClick();
    const FirTapSet loaded = w.Fir();
    // Drops the frames sent so far so that Commands() below holds only what the store sends.
    emulator.ClearFrames();
    w.show();
    w.StoreClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(w.FirNotStored());
    EXPECT_TRUE(messages.shown.isEmpty());

    const std::vector<int32_t> expected(loaded.codes.begin(), loaded.codes.end());
    EXPECT_EQ(DeviceTaps(2), expected);
    EXPECT_EQ(DeviceTaps(0), expected);
    EXPECT_NE(DeviceTaps(1), expected);
    EXPECT_EQ(context.session.Work(kSlot).FirNames[2], "Front fill");
    EXPECT_EQ(context.session.Work(kSlot).FirNames[0], "Front fill");
    // The own channel is stored and reported first, then the linked input.
    EXPECT_EQ(eqChanged, (std::vector<int>{2, 0}));
    // Name, length, latency, four pieces of taps and the apply, twice.
    const std::vector<uint8_t> one{21, 21, 21, 21, 21, 21, 21, 16};
    // Channels 2 and 0 each get the whole eight-frame sequence, so the expected commands are that
    // sequence twice.
    std::vector<uint8_t> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(Commands(), both);
    // High bytes of inputs 0 to 3, then their low bytes: inputs 0 and 2 hold 300 = 1 * 256 + 44,
    // inputs 1 and 3 stay 0.
    EXPECT_EQ(emulator.Memory(0, 893, 8), (std::vector<uint8_t>{1, 0, 1, 0, 44, 0, 44, 0}));
}

TEST_F(FirWindowStore, TheOutputWindowStoresTheDesignAndMarksTheOutputsItChanged)
{
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    // Outputs 1 and 3 (channels 5 and 7) share crossover mode 2, so the link to channel 7 is
    // followed and the store first asks the FIR-mode question.
    r.Elem(param::OutputXoverMode, 1) = 2;
    r.Elem(param::OutputXoverMode, 3) = 2;
    Link({5, 7});
    FormExternalFIRPhaseOut w(Setup(kSlot, 5), *this);
    w.TypeClick(1);
    w.FrequencyEnter(0, QStringLiteral("800"));
    ASSERT_EQ(w.FirName(), QStringLiteral("High Pass"));
    const FirTapSet designed = w.Fir();

    // The FIR crossover mode asks first; no sends nothing.
    confirmAnswer = false;
    emulator.ClearFrames();
    w.StoreClick();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(w.FirNotStored());

    confirmAnswer = true;
    w.StoreClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const std::vector<int32_t> expected(designed.codes.begin(), designed.codes.end());
    EXPECT_EQ(DeviceTaps(5), expected);
    EXPECT_EQ(DeviceTaps(7), expected);
    // Output 1's design type byte holds 1, the High Pass type clicked above.
    EXPECT_EQ(emulator.Memory(0, 1712 + 1, 1), std::vector<uint8_t>{1});
    // 800 = 0x0320, stored high byte first; outputs 1 and 3 sit at offsets 2 and 6, two bytes per
    // output.
    EXPECT_EQ(emulator.Memory(0, 1736 + 2, 2), (std::vector<uint8_t>{0x03, 0x20}));   // 800 Hz
    EXPECT_EQ(emulator.Memory(0, 1736 + 6, 2), (std::vector<uint8_t>{0x03, 0x20}));
    // Output names are 16 bytes apiece after 1567, so channel 5 (output 1) starts at 1583; only
    // the nine name bytes are compared.
    EXPECT_EQ(emulator.Memory(0, 1567 + 16, 9), std::vector<uint8_t>(std::begin("High Pass"), std::end("High Pass") - 1));
    // The mark flags go by output index: outputs 1 and 3 were written, output 2 was not.
    EXPECT_EQ(context.session.Work(kSlot).OutputMarkFlags[1], 1);
    EXPECT_EQ(context.session.Work(kSlot).OutputMarkFlags[3], 1);
    EXPECT_EQ(context.session.Work(kSlot).OutputMarkFlags[2], 0);
    EXPECT_EQ(eqChanged, (std::vector<int>{5, 7}));
}

TEST_F(FirWindowStore, ALinkLostInTheMiddleKeepsTheWindowsFirAndSaysWhatFailed)
{
    PutImpulse(kSlot, 1, 0, 1.0);
    FormExternalFIRPhase w(Setup(kSlot, 1), *this);
    Choose(QStringLiteral("Cut.csv"), "0.5;0.25;0.125;0.0625");
    w.LoadClick();
    const FirTapSet loaded = w.Fir();
    w.show();
    // The name and the length reach the device, then the link drops.
    emulator.SetFault(0, EmulatorFault::DropLink, -1, 0, 2);
    w.StoreClick();
    ASSERT_FALSE(messages.shown.isEmpty());
    const MessageRequest& box = messages.shown.back();
    EXPECT_EQ(box.title, GetLanguageText(QStringLiteral("StrStoreFIR")));
    EXPECT_EQ(box.text, GetLanguageText(QStringLiteral("StrFIRnotupdated")) + QStringLiteral("\nThe FIR latency was not written."));
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.FirNotStored());
    EXPECT_TRUE(w.Progress()->isHidden());
    EXPECT_EQ(w.Fir().codes, loaded.codes);
    EXPECT_EQ(w.Fir().count, 4);
    // The device and the image keep the FIR the channel had.
    EXPECT_EQ(DeviceTaps(1), std::vector<int32_t>(kFirTapsPerChannel, 0));
    EXPECT_EQ(context.session.Work(kSlot).FirTap(0, 1), EncodeFirTapCode(1.0));
    // Empty because no channel's store completed.
    EXPECT_TRUE(eqChanged.empty());

    // Closing still asks: the FIR was not stored.
    messages.answer = kMessageNo;
    w.close();
    // Answering No to the unstored-FIR question keeps the window open.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(messages.shown.back().buttons, MessageButtons::YesNo);
}

TEST_F(FirWindowStore, ALinkedCopyThatFailsNamesItsChannelAndLeavesTheFirUnstored)
{
    Link({0, 2});
    FormExternalFIRPhase w(Setup(kSlot, 2), *this);
    Choose(QStringLiteral("Both.txt"), Coefficients(64));
    w.LoadClick();
    w.show();
    // The own channel's eight frames go; the linked input's name does not.
    emulator.SetFault(0, EmulatorFault::DropLink, -1, 0, 8);
    w.StoreClick();
    ASSERT_FALSE(messages.shown.isEmpty());
    // The message names the linked channel that failed, input 0, as "channel A".
    EXPECT_EQ(messages.shown.back().text.toStdString(),
              (GetLanguageText(QStringLiteral("StrFIRnotupdated")) + QStringLiteral("\nThe FIR name was not written. (channel A)"))
                  .toStdString());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.FirNotStored());
    // Only channel 2 is reported: its own store finished before the linked copy failed.
    EXPECT_EQ(eqChanged, std::vector<int>{2});
}

} // namespace
} // namespace olvo::test
