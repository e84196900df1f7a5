// The editor's A/B EQ memories on the device emulator: after every flip the
// emulated device's memory, the program's image, the editor's controls and
// the channel's curves agree; an edit after a load lets both buttons go
// within one status poll; memories belong to their channel; an empty memory
// sends nothing; an output recalled into another crossover mode hands its
// whole section to its linked output; a Zul crossover is designed once.

#include "editor/EditorPopupFixture.h"

#include "channel/ChannelFirTransfer.h"
#include "controls/Combos.h"
#include "controls/TextBoxes.h"
#include "dsp/FirDesign.h"
#include "fir/EmulatorFir.h"
#include "programs/EqCompareFollower.h"
#include "programs/EqCompareTable.h"
#include "programs/EqMemoryButtons.h"
#include "programs/EqSnapshotRecall.h"
#include "support/FreshCurves.h"

#include <string>

namespace olvo::test {
namespace {

// Fixture that puts one emulated device in kSlot and wires a compare table to the follower that
// tracks edits against it, the recall that replays saved memories through the host's commands, and
// the buttons that tie them to the editor. Members are built in declaration order, so `table`
// already exists when `follower`, `recall` and `buttons` take it.
class EqMemories : public EditorPopupFixture {
protected:
    EqMemories()
    {
        // The factory image goes into the emulator before the device is added, so the program's
        // images and the device's memory start out equal.
        emulator.FillFactoryImage(0);
        AddDevice(kSlot, 4);
        // What the windows showing the device hold.
        shown = context.session.HoldDeviceCurves(kSlot);
        // The images are read and the compare table is set up before the editor opens, so the
        // editor starts from what the device holds.
        EXPECT_TRUE(context.session.ReadDeviceImages(kSlot));
        follower.InitCompareEqTable();
        // The buttons are hooked in before `host.Open`, so the editor opens with them in place.
        around.eqMemories = &buttons;
        host.Open(kSlot);
    }
    ~EqMemories() override
    {
        // The window is closed before the hook is cleared, and both happen here because `buttons`
        // is destroyed before the base fixture that holds `around`.
        if (host.Window()) host.Window()->close();
        around.eqMemories = nullptr;
    }

    FrmEditDevice& E() { return *host.Window(); }
    // Combos and buttons both raise a `Click` signal. Anything that is not a ComboBase is cast to
    // ButtonBase without a check.
    void Click(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        if (auto* combo = qobject_cast<ComboBase*>(control)) {
            emit combo->Click();
        } else {
            emit static_cast<ButtonBase*>(control)->Click();
        }
    }
    // Sets the text, then commits it the way the Enter key does.
    void Type(NumericLineEdit* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        box->setText(text);
        emit box->EnterPressed();
    }
    // Button k of a side: 0 A, 1 B of the input page, 2, 3 of the output page.
    void SaveButton(int k) { Click(E().UCBtnSaveEq[static_cast<size_t>(k)]); }
    void LoadButton(int k) { Click(E().UCBtnLoadEq[static_cast<size_t>(k)]); }
    // The load-button status pair (A, B) of the input page, or of the output page when `output` is
    // set. After saving A on the input page it reads (1, 0).
    std::pair<int, int> Looks(bool output)
    {
        const size_t first = output ? 2 : 0;
        return {E().UCBtnLoadEq[first]->myStatus(), E().UCBtnLoadEq[first + 1]->myStatus()};
    }

    // Where the device's program and FIR memory part from the program's images.
    std::string DeviceAgainstImage()
    {
        std::vector<uint8_t> image(kParameterImageSize);
        PackParameterImage(context.session.Parameters(kSlot), image.data());
        const std::vector<uint8_t> device = emulator.Memory(0, kProgramAddress, kParameterImageSize);
        for (size_t i = 0; i < image.size(); ++i) {
            if (device[i] != image[i]) {
                return "program byte " + std::to_string(i) + ": device " + std::to_string(device[i]) + ", image " +
                       std::to_string(image[i]);
            }
        }
        for (int c = 0; c < 12; ++c) {
            const std::vector<int32_t> taps = EmulatorFirTaps(emulator, c);
            for (int t = 0; t < kFirTapsPerChannel; ++t) {
                if (taps[static_cast<size_t>(t)] != context.session.Work(kSlot).FirTap(t, c)) {
                    return "FIR " + std::to_string(c) + " tap " + std::to_string(t);
                }
            }
        }
        return {};
    }
    // True when the cached total magnitude of `channel` equals one computed fresh from the current
    // parameters.
    bool CurvesFresh(int channel)
    {
        return context.session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(channel)] ==
               FreshTotalMagnitude(context.session, kSlot, channel);
    }
    // Stores a 200-tap FIR whose taps fall by 0.002 from `start`. For example, start 0.9 gives
    // 0.9, 0.898, … down to 0.502 at tap 199, so "Room A" and "Room B" differ in every tap.
    void StoreFir(int channel, const std::string& name, double start)
    {
        ChannelFir fir;
        for (int t = 0; t < 200; ++t) {
            fir.codes[static_cast<size_t>(t)] = EncodeFirTapCode(start - 0.002 * t);
        }
        fir.tapCount = 200;
        fir.name = name;
        fir.latency = 100;
        ASSERT_TRUE(StoreChannelFir(context.session, kSlot, channel, fir).Ok());
    }
    std::vector<uint8_t> SentCommands()
    {
        std::vector<uint8_t> out;
        for (const Bytes& f : TakeFrames()) {
            out.push_back(f[3]);
        }
        return out;
    }
    // Counts frames whose command (byte 3), side (byte 4) and channel index (byte 5) all match. In
    // these tests side 0 is the inputs and side 1 the outputs.
    int Count(const std::vector<Bytes>& frames, uint8_t command, int side, int index)
    {
        int n = 0;
        for (const Bytes& f : frames) {
            n += f[3] == command && f[4] == side && f[5] == index ? 1 : 0;
        }
        return n;
    }

    EqCompareTable table;
    EqCompareFollower follower{context.session, table};
    EqSnapshotRecall recall{context.session, table, RecallCommandsOf(host)};
    QStringList notices;
    CurveHold shown;
    EqMemoryButtons buttons{EqMemoryButtonsSetup{
        .session = &context.session,
        .view = &context.view,
        .table = &table,
        .follower = &follower,
        .recall = &recall,
        .host = &host,
        .showNotice = [this](const QString& text, QPoint, QWidget*) { notices.push_back(text); }}};
};

// Saves two different states into A and B, then flips A, B, A and checks four views after each
// load: device memory against the image, editor text, FIR name and curves.
TEST_F(EqMemories, AnInputFlipsBetweenItsMemoriesWithDeviceImageEditorAndCurvesAgreeing)
{
    // Input 1 uses its FIR (EQ mode 2), input 3 only its 31 bands (mode 0).
    for (const int input : {1, 3}) {
        SCOPED_TRACE(input);
        const bool fir = input == 1;
        FrmEditDevice& e = Show(input);
        if (fir) {
            Click(e.UCComboEqMode[0]);
            Choose(generic, 2);
        }
        // The two memories differ in FIR name and taps, band 5 gain and band 9 frequency. B also
        // flips the EQ bypass.
        StoreFir(input, "Room A", 0.9);
        Type(e.Inp.TextPeqGain[5], QStringLiteral("3"));
        Type(e.Inp.TextPeqFreq[9], QStringLiteral("250"));
        notices.clear();
        SaveButton(0);
        EXPECT_EQ(notices, QStringList{QStringLiteral(" ") + Text("StrSAVED") + QStringLiteral(" ")});
        EXPECT_EQ(Looks(false), std::make_pair(1, 0));
        const Curve curveA = context.session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(input)];

        StoreFir(input, "Room B", 0.7);
        Type(e.Inp.TextPeqGain[5], QStringLiteral("-6"));
        Type(e.Inp.TextPeqFreq[9], QStringLiteral("1200"));
        Click(e.UCBtnInpEqByp[0]);
        SaveButton(1);
        EXPECT_EQ(Looks(false), std::make_pair(0, 1));
        const Curve curveB = context.session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(input)];
        // If the curves were equal, the curve checks below could not tell A from B.
        ASSERT_NE(curveA, curveB);

        struct Flip {
            int button;
            const char* gain;
            const char* freq;
            const char* fir;
            const Curve* curve;
        };
        // Going back to A last shows that loading B left A's memory untouched.
        for (const Flip& flip : {Flip{0, "3", "250", "Room A", &curveA}, Flip{1, "-6", "1200", "Room B", &curveB},
                                 Flip{0, "3", "250", "Room A", &curveA}}) {
            SCOPED_TRACE(flip.fir);
            // Drains the frames sent so far, so `frames` holds only what the load sent.
            TakeFrames();
            LoadButton(flip.button);
            const std::vector<Bytes> frames = TakeFrames();
            EXPECT_EQ(DeviceAgainstImage(), "");
            EXPECT_EQ(e.Inp.TextPeqGain[5]->text(), QString::fromLatin1(flip.gain));
            EXPECT_EQ(e.Inp.TextPeqFreq[9]->text(), QString::fromLatin1(flip.freq));
            EXPECT_EQ(context.session.Work(kSlot).FirNames[static_cast<size_t>(input)], flip.fir);
            EXPECT_EQ(context.session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(input)], *flip.curve);
            EXPECT_TRUE(CurvesFresh(input));
            EXPECT_EQ(Looks(false), std::make_pair(flip.button == 0 ? 1 : 0, flip.button == 1 ? 1 : 0));
            // Every band of the mode went out once, and the FIR with its apply command.
            EXPECT_EQ(Count(frames, kCmdPeqBand, 0, input), fir ? 17 : 31);
            EXPECT_EQ(Count(frames, kCmdApplyFilterData, 0, input), 1);
        }
    }
    EXPECT_EQ(E().LabelinpFIrInfoIn[0]->Caption(), QStringLiteral("Room A"));
    EXPECT_TRUE(context.session.Device(kSlot).Active);
}

// Memory A is saved before the gain edit, so loading it restores gain 0 and lights A. A further
// edit clears both lights at the next poll and marks the entry neither active nor changed.
TEST_F(EqMemories, AnEditAfterALoadLetsBothButtonsGoWithinOnePoll)
{
    FrmEditDevice& e = Show(2);
    SaveButton(0);
    Type(e.Inp.TextPeqGain[0], QStringLiteral("4"));
    LoadButton(0);
    EXPECT_EQ(Looks(false), std::make_pair(1, 0));
    // The status poll of a device with nothing new keeps the look.
    context.session.PollStatus(kSlot);
    EXPECT_EQ(Looks(false), std::make_pair(1, 0));
    EXPECT_TRUE(table.Active(kSlot, 2, 0));

    Type(e.Inp.TextPeqGain[0], QStringLiteral("5"));
    context.session.PollStatus(kSlot);
    EXPECT_EQ(Looks(false), std::make_pair(0, 0));
    EXPECT_FALSE(table.Active(kSlot, 2, 0));
    EXPECT_FALSE(table.Changed(kSlot, 2));
    // Loading A again brings back what A holds.
    LoadButton(0);
    // "0" rather than "4" or "5": A was saved before either edit.
    EXPECT_EQ(e.Inp.TextPeqGain[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(Looks(false), std::make_pair(1, 0));
}

// Only input 1's memory A is saved. Each case loads a memory that was never saved: input 2's A,
// input 1's B, then outputs 5 and 4 through buttons 2 and 3. Each must show the empty notice, send
// no frame and leave the parameters as they were.
TEST_F(EqMemories, MemoriesBelongToTheirChannelAndAnEmptyOneSendsNothing)
{
    FrmEditDevice& e = Show(1);
    SaveButton(0);
    Type(e.Inp.TextPeqGain[2], QStringLiteral("6"));
    const QString empty = QStringLiteral(" ") + Text("StrEMPTYSLOT") + QStringLiteral(" ");
    const ParameterRecord before = context.session.Parameters(kSlot);
    struct Case {
        int page;
        int button;
    };
    for (const Case& c : {Case{2, 0}, Case{1, 1}, Case{5, 2}, Case{4, 3}}) {
        SCOPED_TRACE(c.page);
        Show(c.page);
        notices.clear();
        TakeFrames();
        LoadButton(c.button);
        EXPECT_EQ(notices, QStringList{empty});
        EXPECT_TRUE(TakeFrames().empty());
        EXPECT_TRUE(context.session.Parameters(kSlot) == before);
    }
    // Input 1's memory A still holds its EQ.
    Show(1);
    LoadButton(0);
    EXPECT_EQ(e.Inp.TextPeqGain[2]->text(), QStringLiteral("0"));

    // The device removed and added again: its memories start empty, and a
    // load sends no zeros.
    DeviceRecord gone = context.session.Device(kSlot);
    if (host.Window()) host.Window()->close();
    context.session.ClearDevice(kSlot);
    gone.EditorOpen = false;
    context.session.SetDeviceRecord(kSlot, gone);
    host.Open(kSlot);
    Show(1);
    notices.clear();
    TakeFrames();
    LoadButton(0);
    EXPECT_EQ(notices, QStringList{empty});
    EXPECT_TRUE(TakeFrames().empty());
}

// Outputs 4 and 5 are linked, A is saved in crossover mode 0, then the mode is switched to 3 (the
// assertion shows the linked output follows) and the gain is edited. Loading A must put both
// outputs back in mode 0 with their bands inside the section block.
TEST_F(EqMemories, AnOutputRecalledIntoAnotherCrossoverModeGivesItsLinkedOutputTheWholeSection)
{
    FrmEditDevice& e = Show(4);
    Click(e.UCBtnLink[4]);
    Click(e.UCBtnLink[5]);
    Show(4);
    Type(e.Out.TextPeqGain[1], QStringLiteral("-3"));
    Type(e.Out.TextPeqFreq[2], QStringLiteral("800"));
    SaveButton(2);
    Click(e.UCComboXoverMode);
    Choose(generic, 3);
    // Element 1 is output 5: output elements are indexed from channel 4.
    ASSERT_EQ(context.session.Parameters(kSlot).Elem(param::OutputXoverMode, 1), 3);
    Type(e.Out.TextPeqGain[1], QStringLiteral("2"));
    TakeFrames();

    LoadButton(2);

    const std::vector<Bytes> frames = TakeFrames();
    const ParameterRecord& r = context.session.Parameters(kSlot);
    for (int o : {0, 1}) {
        EXPECT_EQ(r.Elem(param::OutputXoverMode, o), 0) << o;
        EXPECT_EQ(Count(frames, kCmdEqMode, 1, o), 1) << o;
        // The section block carried the bands: none goes on its own.
        EXPECT_EQ(Count(frames, kCmdPeqBand, 1, o), 0) << o;
        EXPECT_EQ(r.Word(param::OutputPeqFreqHigh, param::OutputPeqFreqLow, o, 2), 800) << o;
    }
    EXPECT_EQ(e.Out.TextPeqGain[1]->text(), QStringLiteral("-3"));
    EXPECT_EQ(DeviceAgainstImage(), "");
    EXPECT_TRUE(CurvesFresh(4));
    EXPECT_TRUE(CurvesFresh(5));
    EXPECT_EQ(Looks(true), std::make_pair(1, 0));
    EXPECT_TRUE(context.session.Device(kSlot).Active);
}

// Wraps the host's FIR command to count designs and captures the latency text. Memory A of output
// 6 is saved in crossover mode 1, then recalled both from mode 1 and after switching to mode 0.
// Each recall must design exactly once.
TEST_F(EqMemories, AZulCrossoverIsDesignedOnceAndItsLatencyShownInMilliseconds)
{
    int designs = 0;
    QString latency;
    RecallCommands counted = RecallCommandsOf(host);
    counted.computeAndSendFir = [this, &designs](int slot, int channel) {
        ++designs;
        return host.computeAndSendFir(slot, channel);
    };
    counted.showXoverLatency = [&latency](int, int, const QString& text) { latency = text; };
    EqSnapshotRecall countingRecall(context.session, table, counted);

    FrmEditDevice& e = Show(6);
    Click(e.UCComboXoverMode);
    Choose(generic, 1);
    ASSERT_TRUE(table.Save(kSlot, 6, 0, context.session.Parameters(kSlot), context.session.Work(kSlot)));
    Type(e.Out.TextPeqGain[0], QStringLiteral("5"));
    for (const int fromMode : {1, 0}) {
        SCOPED_TRACE(fromMode);
        if (fromMode == 0) {
            Click(e.UCComboXoverMode);
            Choose(generic, 0);
        }
        designs = 0;
        ASSERT_TRUE(countingRecall.Recall(kSlot, 6, 0));
        EXPECT_EQ(designs, 1);
        const ParameterRecord& r = context.session.Parameters(kSlot);
        // Word index 0, 2 is output 6's FIR latency, since outputs are indexed from channel 4.
        EXPECT_EQ(latency, RecallLatencyText(r.Word(param::OutputFirLatencyHigh, param::OutputFirLatencyLow, 0, 2)));
        EXPECT_EQ(DeviceAgainstImage(), "");
        EXPECT_TRUE(CurvesFresh(6));
    }
}

} // namespace
} // namespace olvo::test
