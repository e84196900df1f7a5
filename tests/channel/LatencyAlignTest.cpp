// The latency link against the device emulator: the added delays that bring
// linked channels to the largest latency, the cap and its warning, and the
// texts of the latency panel.

#include "channel/SyncFixture.h"

namespace olvo::test {
namespace {

class LatencyAlignTest : public SyncFixture {
protected:
    // Every test here runs against the device emulator, so the frames the session sends can be
    // read back with TakeFrames.
    LatencyAlignTest() { WithEmulator(); }

    // Output o in FIR mode 2 with the FIR on and a latency in samples.
    void OutputFir(int o, int samples)
    {
        // The latency is split into a high byte and a low byte. For example, 960 gives high byte 3
        // and low byte 192.
        Set(param::OutputXoverMode, o, 2);
        Set(param::OutputFirLatencyHigh, o, static_cast<uint8_t>(samples >> 8));
        Set(param::OutputFirLatencyLow, o, static_cast<uint8_t>(samples & 0xFF));
    }
    void LinkOutputs(uint8_t mask) { Set(param::LatencyLinkMask, 0, mask); }
    int AddedSamples(int o) const
    {
        // Reads the added delay back as LatencyBytesC times 48 plus LatencyBytesD. For example, C
        // = 19 and D = 0 give 912.
        return session.Parameters(kSlot).Elem(param::LatencyBytesC, o) * 48 +
               session.Parameters(kSlot).Elem(param::LatencyBytesD, o);
    }
};

TEST_F(LatencyAlignTest, LinkedOutputsAreDelayedToTheLargestLatencyUpToTheCap)
{
    // The panel shows side 1, the outputs, so `panel` gets the output lines.
    latencySide[kSlot] = 1;
    services.lookup.texts.insert(QStringLiteral("StrMsgAlignDelay"), QStringLiteral("Delay limited to"));
    services.lookup.texts.insert(QStringLiteral("StrLantencyLinkLC"), QStringLiteral("Latency link"));
    OutputFir(0, 960);
    LinkOutputs(0x03);
    TakeFrames();
    latency.AlignLinkedLatency(kSlot);

    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Delay limited to 19 ms"));
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Latency link"));
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
    // Output 0's 960 samples exceed the cap, so output 1 gets only 912 samples (19 × 48), which
    // matches the "19 ms" warning. Output 0 already has the largest latency and gets nothing.
    EXPECT_EQ(AddedSamples(1), 912);
    EXPECT_EQ(AddedSamples(0), 0);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(kCmdDelay, {4, 1, 19, 0})});
    // The panel shows the channel's own latency, not the capped one: both linked outputs show 960
    // / 48 = "20". Unlinked output 2 shows "0" and a linked flag of 0.
    EXPECT_EQ(panel[0], "0 20 1");
    EXPECT_EQ(panel[1], "1 20 1");
    EXPECT_EQ(panel[2], "2 0 0");
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 1);
}

TEST_F(LatencyAlignTest, WhatCountsAsAChannelsLatency)
{
    struct Case {
        const char* what;
        int mode;
        bool firBypassed;
        uint8_t zulSlope;
        int expected;
    };
    const Case cases[] = {
        {"IIR crossover", 0, false, 0, 0},
        {"Zul crossover in use", 1, false, 5, 300},
        {"Zul crossover with both slopes off", 1, false, 0, 0},
        {"FIR", 2, false, 0, 300},
        {"FIR bypassed", 3, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Resets output 2 to FIR with 300 samples on every pass, then overrides the mode, the
        // bypass mask and the slope, so no case inherits another's settings.
        OutputFir(2, 300);
        Set(param::OutputXoverMode, 2, static_cast<uint8_t>(c.mode));
        // 0x04 sets only bit 2, which belongs to output 2, the channel under test.
        Set(param::OutputFirOnMask, 0, c.firBypassed ? 0x04 : 0);
        Set(param::OutputLatency40Flag, 2, c.zulSlope);
        EXPECT_EQ(latency.ChannelLatency(kSlot, true, 2), c.expected) << c.what;
    }
}

TEST_F(LatencyAlignTest, InputsAlignWithTheirOwnCapAndAOneChannelLinkAddsNothing)
{
    for (int i : {0, 1}) {
        Set(param::InputEqMode, i, 2);
    }
    Set(param::InputFirLatencyHigh, 0, 1920 >> 8);
    Set(param::InputFirLatencyLow, 0, 1920 & 0xFF);
    Set(param::LatencyLinkOn, 0, 0x01);
    latency.AlignLinkedLatency(kSlot);
    // 1920 / 48 gives "40". With only input 0 linked there is nothing to align to, so
    // LatencyBytesA stays 0.
    EXPECT_EQ(panel[0], "0 40 1") << "one linked channel shows its own latency";
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::LatencyBytesA, 0), 0);

    panel.clear();
    Set(param::LatencyLinkOn, 0, 0x03);
    TakeFrames();
    latency.AlignLinkedLatency(kSlot);
    // Input 1 needs 1920 samples, exactly 40 × 48, which sits on the input cap. The full delay is
    // sent ({3, 1, 40, 0}) and no message is shown.
    EXPECT_TRUE(services.messages.shown.isEmpty()) << "exactly the cap is no warning";
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(kCmdDelay, {3, 1, 40, 0})});
    EXPECT_EQ(panel[1], "1 40 1");

    // Nothing differs on the next run: nothing is sent again.
    latency.AlignLinkedLatency(kSlot);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LatencyAlignTest, PanelTexts)
{
    EXPECT_EQ(LatencyText(1000).toStdString(), "20.83");
    EXPECT_EQ(LatencyText(960).toStdString(), "20");
    EXPECT_EQ(LatencyText(0).toStdString(), "0");
    EXPECT_EQ(LatencyText(100).toStdString(), "2.083");
    const DecimalCommaScope comma(true);
    EXPECT_EQ(LatencyText(100).toStdString(), "2,083");
}

TEST_F(LatencyAlignTest, WhileSendingIsSuspendedOnlyThePanelChanges)
{
    latencySide[kSlot] = 1;
    OutputFir(0, 480);
    LinkOutputs(0x03);
    TakeFrames();
    {
        // The guard holds SuspendSend only for this block, and the alignment runs inside it.
        const BusyGuard quiet = session.Busy(BusyFlag::SuspendSend);
        latency.AlignLinkedLatency(kSlot);
    }
    // Nothing is stored in the parameters and no frame is sent, yet the panel still shows 480 / 48
    // = "10" for the linked output.
    EXPECT_EQ(AddedSamples(1), 0);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(panel[1], "1 10 1");
}

} // namespace
} // namespace olvo::test
