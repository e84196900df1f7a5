// Changes made on the emulated device while its editor is open, taken by
// the status poll: the channel names reach the editor's labels within one
// poll, and a wizard linked to the editor's channel is told through the main
// window (the hand-off file written again, the notification on loopback,
// the file removed when the wizard says it took it).

#include "EditorEmulatorFixture.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/SkinCommon.h"
#include "device/FieldLayout.h"
#include "platform/WizardServer.h"
#include "shell/FakeStartupObjects.h"
#include "shell/HandOffFile.h"
#include "shell/MDIFrmMain.h"
#include "support/WizardTestClient.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QDir>

#include <string>

namespace olvo::test {
namespace {

class EditorDeviceChange : public EditorEmulatorFixture {
protected:
    ~EditorDeviceChange() override { if (host.Window()) host.Window()->close(); }

    // The device's memory holds what the program holds of it.
    void DeviceHoldsTheImages()
    {
        emulator.SetMemory(0, 0, context.session.Settings(kSlot).bytes);
        std::vector<uint8_t> image(kParameterImageSize);
        PackParameterImage(context.session.Parameters(kSlot), image.data());
        emulator.SetMemory(0, kProgramAddress, image);
    }
    void FrontPanel(const ParamField& field, int i, int j, uint8_t value)
    {
        const uint8_t b[] = {value};
        emulator.SetMemory(0, kProgramAddress + static_cast<uint32_t>(field.ImageIndex(i, j)), b);
    }
    void FrontPanelText(const ParamField& field, int row, const std::string& text, int first = 0)
    {
        for (int j = first; j < field.cols; ++j) {
            const size_t k = static_cast<size_t>(j - first);
            FrontPanel(field, row, j, static_cast<uint8_t>(k < text.size() ? text[k] : ' '));
        }
    }
    // The next status poll reports records changed on the device.
    void ReportChange()
    {
        std::array<uint8_t, 64> status{};
        status[61] = 0x02;
        emulator.SetStatus(0, status);
    }
};

TEST_F(EditorDeviceChange, NamesChangedOnTheDeviceShowInTheOpenEditorWithinOnePoll)
{
    FrmEditDevice& e = Open(kSlot, 4);
    emit e.UCBtnPage[5]->Click();
    DeviceHoldsTheImages();
    FrontPanelText(param::InputNames, 0, "Kick");
    FrontPanelText(param::OutputNames, 1, "Sub L");
    FrontPanel(param::OutputLabels, 1, 0, 0x03);   // a preset assigned, changed since
    FrontPanelText(param::OutputLabels, 1, "Low end", 1);
    ReportChange();
    emulator.ClearFrames();

    context.session.PollStatus(kSlot);

    EXPECT_EQ(e.UCBlockInp[0]->Label300()->Caption(), QStringLiteral("Kick"));
    EXPECT_EQ(e.LabelRoutIn[0]->Caption(), QStringLiteral("Kick"));
    EXPECT_EQ(e.UCBlockOut[1]->Label300()->Caption(), QStringLiteral("Sub L"));
    EXPECT_EQ(e.LabelRoutIn[5]->Caption(), QStringLiteral("Sub L"));
    EXPECT_EQ(e.LabelOutOut[1]->Caption(), QStringLiteral("Sub L"));
    EXPECT_EQ(e.LabelOutOut[9]->Caption(), GetLanguageText(QStringLiteral("StrOUT")) + QStringLiteral("2"));
    EXPECT_EQ(e.LabelNameOutChn->Caption(), QStringLiteral("Low end"));
    EXPECT_EQ(e.LabelNameOutChn->toolTip(), QStringLiteral("Low end"));
    // The names came from the device: only reads went to it.
    for (const EmulatedFrame& f : emulator.Frames()) {
        EXPECT_TRUE(f.command == kCmdStatus || f.command == kCmdReadMemory) << int(f.command);
    }
}

class WizardNotification : public EditorDeviceChange {
protected:
    WizardNotification()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Bin"));
        context.shell.handOffPath = dir.path() + QStringLiteral("/Bin/bin.ini");
        port = server.Start(kWizardClients);
        EXPECT_GT(port, 0);
        context.shell.wizardServerPort = port;
        window.Wizard().Attach(&server);
        around.notifyWizard = [this](int slot, int channel, int value) {
            window.NotifyWizardOfDeviceChange(slot, channel, value);
        };
    }
    ~WizardNotification() override { window.Wizard().Attach(nullptr); }

    // A wizard started for the editor's channel, linked.
    void Link(WizardTestClient& client)
    {
        const QByteArray token = window.Wizard().IssueToken(kSlot);
        ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
        client.SendHello(kSlot, token);
        ASSERT_TRUE(WaitUntil([this] { return context.shell.wizardLinked; }));
    }
    QString HandOff() const { return context.shell.handOffPath; }
    // The device, the link mark, the notification code 35, two zeros, the value.
    static QByteArray Notification(char value) { return QByteArray(1, static_cast<char>(kSlot)) + QByteArray("\x90\x23\x00\x00", 4) + value; }

    std::vector<std::string> log;
    test::ShellAround shellHooks;
    FakeStartupObjects objects{log};
    MDIFrmMain window{context, shellHooks.Parts(), objects};
    WizardServer server;
    int port = 0;
};

TEST_F(WizardNotification, AChangeOfTheWizardsChannelOnTheDeviceReachesTheWizard)
{
    FrmEditDevice& e = Open(kSlot, 4);
    emit e.UCBtnPage[1]->Click();
    WizardTestClient client;
    Link(client);
    ASSERT_EQ(context.shell.wizardChannel, 1);
    DeviceHoldsTheImages();

    // The EQ mode of the wizard's input changed: told with value 2, and the
    // hand-off file now holds the device as the poll found it.
    FrontPanel(param::InputEqMode, 0, 1, 2);
    ReportChange();
    context.session.PollStatus(kSlot);
    ASSERT_TRUE(WaitUntil([&] { return client.Notifications().size() == 1; }));
    EXPECT_EQ(client.Notifications()[0], Notification(2));
    QFile file(HandOff());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "kept: the wizard's answer did not say it took the file";
    const std::optional<HandOffContent> handOff = DecodeHandOffFile(file.readAll());
    file.close();
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->device, kSlot);
    EXPECT_EQ(handOff->channel, 1);
    EXPECT_EQ(handOff->port, port);
    EXPECT_EQ(handOff->image[kProgramAddress + static_cast<size_t>(param::InputEqMode.ImageIndex(0, 1))], 2);

    // Its EQ switched on or off: value 1, which the wizard's echo answers
    // with a 1 in byte 5, so the file goes.
    FrontPanel(param::InputEqOnMask, 0, 0,
               static_cast<uint8_t>(context.session.Parameters(kSlot)[param::InputEqOnMask.record] ^ 0x02));
    context.session.PollStatus(kSlot);
    ASSERT_TRUE(WaitUntil([&] { return client.Notifications().size() == 2; }));
    EXPECT_EQ(client.Notifications()[1], Notification(1));
    EXPECT_FALSE(QFile::exists(HandOff()));

    // Another channel's change tells it nothing.
    FrontPanel(param::InputEqMode, 0, 3, 1);
    context.session.PollStatus(kSlot);
    EXPECT_EQ(context.session.Parameters(kSlot).Elem(param::InputEqMode, 3), 1);
    EXPECT_EQ(client.Notifications().size(), 2u);
    EXPECT_FALSE(QFile::exists(HandOff()));
}

} // namespace
} // namespace olvo::test
