// The editor's channel controls driven as a user drives them, against the
// device emulator on loopback: the command on the wire, the controls after
// it, and a value changed on the device coming back into the open editor.

#include "EditorEmulatorFixture.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Faders.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QTest>

namespace olvo::test {
namespace {

using EditorChannels = EditorEmulatorFixture;

TEST_F(EditorChannels, ControlsSendTheirCommandsAndShowTheResult)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // Channels 1 and 3 are linked, so a control for the linked group sends one frame per linked
    // channel.
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 1, 1);
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 3, 1);
    e.SetPageTab(kSlot, 1);
    // Frames sent while opening are drained, so each later check sees only the frames of its own
    // action.
    TakeFrames();

    emit e.UCBtnMute[12]->Click();
    // Mute sends command 3 with the channel and the new state; both linked channels and the group
    // control show it as muted.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(3, {0, 1, 1}), Frame(3, {0, 3, 1})}));
    EXPECT_EQ(e.UCBtnMute[12]->myStatus(), 1);
    EXPECT_EQ(e.UCBtnMute[1]->myStatus(), 1);
    EXPECT_EQ(e.UCBtnMute[3]->myStatus(), 1);

    emit e.UCSliderGain[12]->SliderValueChanged(250);
    // Bytes 0x02, 0x9E are the word 670, shown as 7; the word 570 later shows as -3, which gives
    // ten word steps per dB.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(4, {0, 1, 0x02, 0x9E}), Frame(4, {0, 3, 0x02, 0x9E})}));
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("7"));
    EXPECT_EQ(e.UCSliderGain[3]->valueText(), QStringLiteral("7"));

    emit e.UCSliderGain[12]->TextKeyPress(QStringLiteral("abc"));
    // Text that is not a number sends nothing and shows a single message.
    EXPECT_TRUE(TakeFrames().empty());
    ASSERT_EQ(messages.shown.size(), 1);

    emit e.UCSliderCMP[0]->SliderValueChanged(150);
    ASSERT_EQ(TakeFrames().size(), 2u);
    EXPECT_EQ(e.UCSliderCMP[0]->valueText(), QStringLiteral("20"));

    // A decimal comma is accepted and shown again with a point.
    e.TextDly->setText(QStringLiteral("12,5"));
    emit e.TextDly->EnterPressed();
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(6, {0, 1, 0, 12, 24}), Frame(6, {0, 3, 0, 12, 24})}));
    EXPECT_EQ(e.TextDly->text(), QStringLiteral("12.5"));

    emit e.UCRoutOut[13]->StateChanged(1);
    // The routing cell sends a single frame, for channel 1 only.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(7, {0, 1, 3, 0x80})}));
    EXPECT_EQ(e.UCRoutOut[13]->State(), 1);
}

TEST_F(EditorChannels, AValueChangedOnTheDeviceComesBackIntoTheOpenEditor)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // The thresholds are changed in the stored image before the page opens, so opening the page
    // has to show them.
    test::Access(context.session).Images().Parameters(kSlot).Elem(param::OutputCompThreshold, 2) = 90;
    test::Access(context.session).Images().Parameters(kSlot).Elem(param::OutputLimThreshold, 2) = 200;
    e.SetPageTab(kSlot, 6);
    // Turning to the page shows every block of the channel and sends nothing.
    EXPECT_EQ(e.UCSliderCMP[6]->valueText(), QStringLiteral("-2"));
    EXPECT_EQ(e.UCSliderLim[0]->valueText(), QStringLiteral("20"));
    EXPECT_TRUE(TakeFrames().empty());
    // The device memory is built from the current parameters, with output 2's gain set to 0x023A
    // (570, shown as -3 dB) and bit 2 of the output mute mask set.
    std::vector<uint8_t> image(kParameterImageSize);
    PackParameterImage(context.session.Parameters(kSlot), image.data());
    image[static_cast<size_t>(param::OutputGainHigh.ImageIndex(0, 2))] = 0x02;
    image[static_cast<size_t>(param::OutputGainLow.ImageIndex(0, 2))] = 0x3A;  // -3 dB
    image[static_cast<size_t>(param::OutputMuteMask.image)] = 0x04;
    emulator.SetMemory(0, kProgramAddress, image);
    // The frames from writing the emulator memory are drained, so the loop below only sees frames
    // from the reconcile.
    TakeFrames();

    // The poll's part for these blocks: read, reconcile, take the program over.
    DeviceMemory memory(test::Access(context.session).Requester(), test::Access(context.session).Devices(), test::Access(context.session).Links(), test::Access(context.session).Images());
    std::vector<uint8_t> read(kParameterImageSize);
    // Reads back what the emulator now holds, unpacks it over a copy of the session record, and
    // reconciles the channel blocks against that copy.
    ASSERT_TRUE(memory.ReadDeviceBlock(kSlot, kProgramAddress, read));
    ParameterRecord polled = context.session.Parameters(kSlot);
    UnpackParameterImage(read.data(), polled);
    host.Commands().ReconcileChannelBlocks(kSlot, polled);

    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("-3"));
    EXPECT_EQ(e.UCSliderGain[6]->valueText(), QStringLiteral("-3"));
    EXPECT_EQ(e.UCBtnMute[12]->myStatus(), 1);
    // The session record takes over the polled gain word 570.
    EXPECT_EQ(context.session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 2), 570);
    for (const Bytes& frame : TakeFrames()) {
        EXPECT_EQ(frame[3], 20) << "nothing goes back to the device";
    }

    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(e.grab().save(folder + QStringLiteral("/channel-output-reconciled.png")));
}

TEST_F(EditorChannels, CommandsForAnotherDeviceLeaveTheEditorAlone)
{
    FrmEditDevice& e = Open(kSlot, 4);
    AddDevice(3, 4);
    e.SetPageTab(kSlot, 0);
    // Device 3 is made inactive and its own gain and mute are changed, then applied; the editor
    // for kSlot keeps showing its own -18 and unmuted.
    test::Access(context.session).Devices()[3].Active = false;
    ParameterRecord& other = test::Access(context.session).Images().Parameters(3);
    other.SetWord(param::InputGainHigh, param::InputGainLow, 0, 0, 720);
    other[param::InputMuteMask.record] = 0x01;
    host.Commands().ApplyGain(3, 0);
    host.Commands().ApplyMute(3, 0);
    EXPECT_EQ(e.UCSliderGain[0]->valueText(), QStringLiteral("-18"));
    EXPECT_EQ(e.UCBtnMute[0]->myStatus(), 0);
}

} // namespace
} // namespace olvo::test
