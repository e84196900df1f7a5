// The device list's windows against emulated devices on loopback and a
// pseudo-terminal: add a LAN device, connect it, read it whole and write it
// whole, a link that drops mid-transfer, the search, and a LAN announcement.

#include "devicelist/DeviceList.h"
#include "devicelist/FrmDevice.h"
#include "devicelist/FrmSearch.h"
#include "platform/DiscoveryObject.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "support/ChannelAround.h"
#include "support/ShellAround.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"

#include "../shell/FakeStartupObjects.h"

#include "controls/SkinCommon.h"
#include "device/DeviceNames.h"
#include "device/FieldLayout.h"
#include "support/SessionTestAccess.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace olvo {
namespace {

using test::DeviceEmulator;
using test::EmulatorFault;

// Count of channels whose FIR taps the fixture writes and compares. In emulator memory each
// channel takes 1536 bytes, read back as 512 taps of 3 bytes, so the tap area is 1536 * 12 = 18432
// bytes.
constexpr int kFirChannels = 12;

// Copies count bytes of a packed image block, starting at first, into a vector, so that they
// compare with EXPECT_EQ against a vector from emu.Memory. first + count must stay inside the
// block.
std::vector<uint8_t> Bytes(const ImageBlock& block, int first, int count)
{
    return {block.begin() + first, block.begin() + first + count};
}

// Members are built in declaration order, and later ones take earlier ones by reference: the
// window uses context and hooks, and the list uses channels and the window's MDI area. Reordering
// the declarations would hand them unbuilt objects. The constructor body runs only after all of
// them, and the emulator, exist.
class DeviceListLinkTest : public ::testing::Test {
protected:
    DeviceListLinkTest()
    {
        // The LAN links get their kDeviceSlots entries before anything in a test opens a link.
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        // The emulator starts from its default contents. The SetMemory calls below then overwrite
        // only the settings, program and tap regions.
        emu.FillDefaultImage(0);
        // A device whose program differs from the factory's everywhere the
        // test can see it, and FIR taps of every channel.
        ProcessorContext source;
        test::Access(source.session).Devices()[1].Present = true;
        test::Access(source.session).Devices()[1].ModelCode = 4;
        // Present and the model code are set before the reset, so the reset fills slot 1 as a
        // model 4 device.
        source.session.ResetDeviceToFactory(1);
        // A fixed seed gives the same bytes on every run, so a failing comparison can be
        // reproduced.
        std::mt19937 random(7);
        ParameterRecord& p = test::Access(source.session).Images().Parameters(1);
        // Overwrites the 60 parameter bytes 900 to 959 with random values.
        for (int b = 900; b < 960; ++b) {
            p[b] = static_cast<uint8_t>(random());
        }
        p[param::InputEqMode.record] = 2;  // an input FIR that the write sends
        // Packs slot 1 into one block. The settings are the first kSettingsSize bytes and the
        // program starts at kImageBlockParameterStart. Both are copied into the emulator below.
        const ImageBlock block = test::Access(source.session).Images().PackImageBlock(1, kOwnRecord);
        std::vector<uint8_t> settings = Bytes(block, 0, kSettingsSize);
        // The emulator's copy has this byte zeroed. The read tests compare the whole settings
        // range afterwards, so a read must bring the zero across.
        settings[kSettingsForcedByte] = 0;
        // Sixteen characters padded with spaces, written at settings offset 3. The tests read the
        // same 16 bytes back as the device name and expect the session's Name without the padding.
        const std::string name = "STAGE LEFT      ";
        std::copy(name.begin(), name.end(), settings.begin() + 3);
        // Emulator layout used throughout: settings at 0, program at 192 and FIR taps at 8192, all
        // at emulator index 0.
        emu.SetMemory(0, 0, settings);
        emu.SetMemory(0, 192, Bytes(block, kImageBlockParameterStart, kParameterImageSize));
        std::vector<uint8_t> taps(1536 * kFirChannels);
        for (auto& b : taps) {
            b = static_cast<uint8_t>(random());
        }
        emu.SetMemory(0, 8192, taps);
        // The emulator listens on a port chosen at start. Storing it in the settings makes every
        // LAN connect in the test reach this emulator.
        port = emu.StartTcp();
        context.settings.deviceTcpPort = port;
        // The list sees one fixed local address instead of the host's interfaces, so the outcome
        // does not depend on the machine running the test.
        list.localAddresses = [] { return QStringList{QStringLiteral("192.0.2.10")}; };
        // Set only after the list exists, because the hooks keep a pointer to it.
        hooks.devices = &list;
    }

    // The LAN device at 127.0.0.1 added through the add-device dialog behind
    // the main window's add button.
    int AddLanDevice()
    {
        // Replaces the modal run with a script that drives the add dialog at once. It picks model
        // item 4, the model code the emulator reports, and link option 2, the LAN mode. It then
        // fills the four address boxes with loopback and presses ADD (button 0).
        list.runModal = [](QDialog& d) {
            auto& add = static_cast<FrmAddDevice&>(d);
            add.DeviceListItemSelected(4);
            add.Option2Click(2);
            const char* ip[4] = {"127", "0", "0", "1"};
            for (int i = 0; i < 4; ++i) {
                add.TextSeveralIP(i)->setText(QString::fromLatin1(ip[i]));
            }
            add.UCBtnClick(0);
            return d.result();
        };
        // Read before the click, because once the device is added that slot is no longer free. In
        // a fresh session this is slot 1.
        const int slot = test::Access(context.session).Devices().FirstFreeDeviceSlot();
        window.ImageAddClick();
        return slot;
    }

    // The tile's connect label, the connect dialog answered with OK.
    void ConnectFromTile(int slot, ConnectDirection direction)
    {
        // The direction's enum value is used as the index of the radio button to check. Button 0
        // confirms the dialog.
        list.runModal = [direction](QDialog& d) {
            auto& connect = static_cast<FrmConnect&>(d);
            connect.OptionModeConnect(static_cast<int>(direction))->setChecked(true);
            connect.LabelButtonClick(0);
            return d.result();
        };
        // The click runs the scripted dialog and the connect before it returns, so callers check
        // the outcome right after this call.
        list.Tiles().Tile(slot)->LabelConnectClick();
    }

    void ExpectImageEqualsEmulator(int slot)
    {
        // Checks that the session holds exactly what the emulator holds: settings, program and
        // every FIR tap of every channel.
        const ImageBlock image = test::Access(context.session).Images().PackImageBlock(slot, kOwnRecord);
        EXPECT_EQ(Bytes(image, 0, kSettingsSize), emu.Memory(0, 0, kSettingsSize));
        EXPECT_EQ(Bytes(image, kImageBlockParameterStart, kParameterImageSize),
                  emu.Memory(0, 192, kParameterImageSize));
        const std::vector<uint8_t> fir = emu.Memory(0, 8192, 1536 * kFirChannels);
        for (int c = 0; c < kFirChannels; ++c) {
            for (int t = 0; t < 512; ++t) {
                // Tap t of channel c starts at 1536 * c + 3 * t. For example, channel 1 tap 2
                // starts at 1542.
                const size_t at = static_cast<size_t>(1536 * c + 3 * t);
                // Three bytes, most significant first. The uint8_t values become int before
                // shifting, so the result lies in 0 to 0xFFFFFF with no sign extension. Bytes 0x01
                // 0x02 0x03 give 0x010203.
                const int32_t device = (fir[at] << 16) | (fir[at + 1] << 8) | fir[at + 2];
                // ASSERT stops at the first wrong tap instead of reporting up to 6144 of them.
                ASSERT_EQ(test::Access(context.session).Images().Work(slot).FirTap(t, c), device) << "channel " << c << " tap " << t;
            }
        }
    }

    // Fake services. messages.shown records every message box and messages.answer sets the button
    // a box returns.
    test::FakeServices services;
    ProcessorContext context;
    test::ShellAround hooks;
    // Receives the startup objects' log; the tests here never read it.
    std::vector<std::string> startLog;
    test::FakeStartupObjects objects{startLog};
    MDIFrmMain window{context, hooks.Parts(), objects};
    test::ChannelAround channels{context};
    DeviceList list{context, hooks, channels.handlers, window.MdiArea(), {}, &window.menuTargets, &window};
    // The LAN device that every test talks to. The tests expect the session's UniqueId to be these
    // six bytes as uppercase hex, and expect its model code 4 to match add-dialog item 4.
    DeviceEmulator emu{{.address = 3, .uniqueId = {0xC0, 0xFF, 0xEE, 0, 0, 1}, .modelCode = 4, .name = "STAGE LEFT"}};
    uint16_t port = 0;
};

TEST_F(DeviceListLinkTest, AddConnectAndReadTheWholeDevice)
{
    const int slot = AddLanDevice();
    // A fresh session hands out slot 1 first.
    ASSERT_EQ(slot, 1);
    const DeviceRecord& device = context.session.Device(slot);
    EXPECT_TRUE(device.Present);
    EXPECT_FALSE(device.Active);
    EXPECT_EQ(device.IpAddress, "127.0.0.1");
    // The first tile takes grid cell 0.
    EXPECT_EQ(device.TileCell, 0);
    ASSERT_NE(list.Tiles().Tile(slot), nullptr);
    EXPECT_TRUE(emu.Frames().empty());  // adding sends nothing

    // A read connect must leave the device active, with its identity, whole image and tile caption
    // taken from the emulator, no message shown and every busy flag cleared.
    ConnectFromTile(slot, ConnectDirection::ReadDevice);
    EXPECT_TRUE(device.Active);
    EXPECT_EQ(device.UniqueId, "C0FFEE000001");
    EXPECT_EQ(device.Name, "STAGE LEFT");
    ExpectImageEqualsEmulator(slot);
    EXPECT_EQ(list.Tiles().Tile(slot)->LabelName()->Caption(), QStringLiteral("STAGE LEFT"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_FALSE(context.session.Links().PollHoldFlag);
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    EXPECT_FALSE(context.session.Links().ConnectBusyFlag);
}

TEST_F(DeviceListLinkTest, AnOfflineEditIsWrittenAtTheNextConnect)
{
    const int slot = AddLanDevice();
    // Muting on the tile of a device that is not on line changes the image only.
    list.Tiles().Tile(slot)->ImgMuteClick(5);
    // Tile mute 5 is output 2. Indexes 0 to 3 are the inputs and 4 onward are outputs 1 to 8, so
    // output 2 is bit 0x02 of the output mask.
    EXPECT_EQ(context.session.Parameters(slot)[param::OutputMuteMask.record] & 0x02, 0x02);
    EXPECT_TRUE(emu.Frames().empty());
    // Changes the name in the image only. The emulator's name changes only through the write at
    // connect.
    context.session.SetSettingsField(slot, SettingsFieldId::DeviceName, 0, TextToFieldBytes("FILL", 16),
                                     WriteMode::ImageOnly);

    // Writing the image must put the offline mute and the new name into the emulator.
    ConnectFromTile(slot, ConnectDirection::WriteImage);
    ASSERT_TRUE(context.session.Device(slot).Active);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    const ImageBlock image = test::Access(context.session).Images().PackImageBlock(slot, kOwnRecord);
    EXPECT_EQ(Bytes(image, kImageBlockParameterStart, kParameterImageSize), emu.Memory(0, 192, kParameterImageSize));
    EXPECT_EQ(Bytes(image, 0, kSettingsSize), emu.Memory(0, 0, kSettingsSize));
    const std::vector<uint8_t> deviceName = emu.Memory(0, 3, 16);
    EXPECT_EQ(std::string(deviceName.begin(), deviceName.end()), "FILL            ");
    // The device kept its own settings beside the program's: its firmware bytes.
    EXPECT_EQ(emu.Memory(0, 1, 1)[0], 1);
}

TEST_F(DeviceListLinkTest, AConnectOffersTheAdministratorTheLockedProgramsPassword)
{
    const int slot = AddLanDevice();
    // The device runs a program locked with a password; its editor is open
    // and an administrator logged in.
    const std::string password = "Other7";
    // Image offsets of program fields are added to 192, the start of the program area in emulator
    // memory.
    emu.SetMemory(0, 192 + param::ProgramPassword.image, std::vector<uint8_t>(password.begin(), password.end()));
    emu.SetMemory(0, 192 + param::ProgramLockMask.image, std::vector<uint8_t>{0x00, 0x08});
    // Copies the record, sets EditorOpen and stores it back through SetDeviceRecord.
    DeviceRecord record = context.session.Device(slot);
    record.EditorOpen = true;
    context.session.SetDeviceRecord(slot, record);
    test::Access(context.session).Images().Work(slot).AdminFlag = 1;
    std::vector<int> offered;
    // Records each slot for which the list offers the password, instead of opening a window.
    list.showProgramPassword = [&offered](int s) { offered.push_back(s); };
    // Every message box in this test is answered Yes.
    services.messages.answer = kMessageYes;

    ConnectFromTile(slot, ConnectDirection::ReadDevice);

    // The offer must come exactly once, for this slot, after a Yes/No question.
    EXPECT_EQ(offered, std::vector<int>{slot});
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_EQ(services.messages.shown.back().buttons, MessageButtons::YesNo);
}

TEST_F(DeviceListLinkTest, ALinkThatDropsDuringTheReadLeavesTheImageAsItWas)
{
    const int slot = AddLanDevice();
    // Snapshots of the packed image and the work record. A failed read must restore both,
    // including any parts already received.
    const ImageBlock before = test::Access(context.session).Images().PackImageBlock(slot, kOwnRecord);
    const DeviceWorkRecord workBefore = test::Access(context.session).Images().Work(slot);
    // Identify, settings and program pass; the link goes while stored names are read.
    emu.SetFault(0, EmulatorFault::DropLink, -1, 0, 8);
    ConnectFromTile(slot, ConnectDirection::ReadDevice);
    EXPECT_FALSE(context.session.Device(slot).Active);
    EXPECT_EQ(test::Access(context.session).Images().PackImageBlock(slot, kOwnRecord), before);
    EXPECT_EQ(test::Access(context.session).Images().Work(slot), workBefore);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
    // Index 0 of the online state names is the caption a tile shows when not connected.
    EXPECT_EQ(list.Tiles().Tile(slot)->LabelConnect()->Caption(), context.language.names.onlineStateNames.value(0));
}

TEST_F(DeviceListLinkTest, ALinkThatDropsDuringTheWriteIsReportedAsAFailure)
{
    const int slot = AddLanDevice();
    // The same drop fault with a different last argument, this time hit during the image write.
    emu.SetFault(0, EmulatorFault::DropLink, -1, 0, 4);
    ConnectFromTile(slot, ConnectDirection::WriteImage);
    EXPECT_FALSE(context.session.Device(slot).Active);
    ASSERT_EQ(services.messages.shown.size(), 1);
    // A failed write shows the communication problem text, not a mismatch or other message.
    EXPECT_EQ(services.messages.shown[0].text, GetLanguageText(QStringLiteral("StrCommunicationproblem")));
}

TEST_F(DeviceListLinkTest, TheSearchFindsALanDeviceAndADeviceOnTheBus)
{
    // A second emulator on a pseudo-terminal with RS-485 framing and ID 3. An empty path means the
    // terminal could not be opened.
    DeviceEmulator bus({.address = 9, .uniqueId = {0xB0, 0x55, 0, 0, 0, 3}, .modelCode = 2, .name = "BUS 3", .rs485Id = 3});
    const std::string pty = bus.StartSerial(test::SerialFraming::Rs485);
    ASSERT_FALSE(pty.empty());
    // The terminal is registered as serial port 1. The found record's ComPort must then be 1.
    context.settings.serialPorts.insert(1, QString::fromStdString(pty));
    context.settings.deviceTcpPort = port;

    std::optional<std::array<DeviceRecord, kDeviceSlots>> found;
    list.runModal = [](QDialog& d) {
        auto& search = static_cast<FrmSearch&>(d);
        // setChecked alone does not run the dialog's click handler, so Check1Click is called to
        // let the dialog react to box 2.
        search.Check1(0)->setChecked(false);
        search.Check1(2)->setChecked(true);
        search.Check1Click(2);
        // Both ID boxes hold 3, so the bus scan covers only ID 3, the bus emulator's ID.
        search.TextId(0)->setText(QStringLiteral("3"));
        search.TextId(1)->setText(QStringLiteral("3"));
        // Eight boxes form two addresses, both loopback, so the LAN range covers only the
        // fixture's emulator.
        const char* ip[8] = {"127", "0", "0", "1", "127", "0", "0", "1"};
        for (int i = 0; i < 8; ++i) {
            search.TextSeveralIP(i)->setText(QString::fromLatin1(ip[i]));
        }
        // The search runs while events are processed. The wait gives it up to 15 seconds to accept
        // the dialog.
        search.UCBtnClick(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return search.result() == QDialog::Accepted; }, 15000));
        return d.result();
    };
    // An empty optional means the dialog was not accepted.
    found = list.RunSearchDialog();
    ASSERT_TRUE(found);
    // The bus device is listed first and the LAN device second. Slot 2 is empty, so exactly two
    // were found.
    const DeviceRecord& first = (*found)[0];
    const DeviceRecord& second = (*found)[1];
    EXPECT_EQ(first.Link, LinkType::Rs485);
    // An RS-485 device's address field holds its ID as two digits.
    EXPECT_EQ(first.IpAddress, "RS-485 ID=03");
    EXPECT_EQ(first.UniqueId, "B05500000003");
    EXPECT_EQ(first.ComPort, 1);
    EXPECT_EQ(second.Link, LinkType::Lan);
    EXPECT_EQ(second.IpAddress, "127.0.0.1");
    EXPECT_EQ(second.ModelCode, 4);
    EXPECT_EQ(second.Name, "STAGE LEFT");
    EXPECT_FALSE((*found)[2].Present);
    // Every device found got the link handshake.
    bool handshake = false;
    for (const auto& frame : emu.Frames()) {
        handshake = handshake || frame.command == kCmdLinkHandshake;
    }
    EXPECT_TRUE(handshake);
}

TEST_F(DeviceListLinkTest, AnAnnouncementOnLoopbackAddsAndConnectsTheDevice)
{
    // Listens on loopback. ListeningPort() gives the port actually bound, which the emulator is
    // told below.
    DiscoveryObject discovery(nullptr, {QStringLiteral("127.0.0.1"), 0, 0});
    ASSERT_TRUE(discovery.Listen());
    AnnounceHandler announcements(context, list.Actions());
    // Using discovery as the connection's context ends the connection when discovery is destroyed,
    // before the locals the lambda captures go out of scope.
    QObject::connect(&discovery, &DiscoveryObject::DeviceAnnounce, &discovery,
                     [&](const QString& address, const QByteArray& data, int reachable) {
                         announcements.DeviceAnnounce(address, data, reachable);
                     });
    // Yes accepts the announced device. The connect dialog is then confirmed with button 0.
    services.messages.answer = kMessageYes;
    list.runModal = [](QDialog& d) {
        static_cast<FrmConnect&>(d).LabelButtonClick(0);
        return d.result();
    };
    ASSERT_TRUE(emu.SendAnnouncement(0, discovery.ListeningPort()));
    // The announcement is handled through the event loop, so the test waits up to 5 seconds for
    // slot 1 to become active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.session.Device(1).Active; }, 5000));
    ASSERT_EQ(services.messages.shown.size(), 1);
    // The one message shown is the question about the announced device, which names its unique ID.
    EXPECT_TRUE(services.messages.shown[0].text.contains(QStringLiteral("UDID:C0FFEE000001")));
    EXPECT_EQ(context.session.Device(1).IpAddress, "127.0.0.1");
    ASSERT_NE(list.Tiles().Tile(1), nullptr);
    ExpectImageEqualsEmulator(1);
}

TEST_F(DeviceListLinkTest, TheToolButtonsConnectAndDisconnectEveryDevice)
{
    DeviceEmulator bus({.address = 9, .uniqueId = {0xB0, 0x55, 0, 0, 0, 3}, .modelCode = 2, .name = "BUS 3", .rs485Id = 3});
    // Gives the bus emulator default contents to be read at connect.
    bus.FillDefaultImage(0);
    const std::string pty = bus.StartSerial(test::SerialFraming::Rs485);
    ASSERT_FALSE(pty.empty());
    // Serial port 2, which the connected record must report as its ComPort.
    context.settings.serialPorts.insert(2, QString::fromStdString(pty));
    const int lan = AddLanDevice();
    list.runModal = [](QDialog& d) {
        auto& add = static_cast<FrmAddDevice&>(d);
        // Model item 2, the bus emulator's model code, over link option 1 with ID 3, matching the
        // emulator's RS-485 ID.
        add.DeviceListItemSelected(2);
        add.Option2Click(1);
        add.DeviceListItemID(3);
        add.UCBtnClick(0);
        return d.result();
    };
    const int rs485 = test::Access(context.session).Devices().FirstFreeDeviceSlot();
    window.ImageAddClick();
    ASSERT_EQ(context.session.Device(rs485).IpAddress, "RS-485 ID=03");
    // The second tile takes cell 1.
    EXPECT_EQ(context.session.Device(rs485).TileCell, 1);

    list.runModal = [](QDialog& d) {
        static_cast<FrmConnect&>(d).LabelButtonClick(0);
        return d.result();
    };
    // Connects every device, with each connect dialog confirmed by button 0.
    window.ImageConnectClick();
    EXPECT_TRUE(context.session.Device(lan).Active);
    EXPECT_TRUE(context.session.Device(rs485).Active);
    EXPECT_EQ(context.session.Device(rs485).ComPort, 2);
    EXPECT_EQ(context.session.Device(rs485).Name, "BUS 3");
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // Yes confirms the disconnect question.
    services.messages.answer = kMessageYes;
    window.ImageDisconnectClick();
    EXPECT_FALSE(context.session.Device(lan).Active);
    EXPECT_FALSE(context.session.Device(rs485).Active);
    EXPECT_EQ(list.Tiles().Tile(rs485)->LabelConnect()->Caption(), context.language.names.onlineStateNames.value(0));
    // A disconnect ends the bus link with the handshake command.
    EXPECT_EQ(bus.Frames().back().command, kCmdLinkHandshake);
}

TEST_F(DeviceListLinkTest, ADeviceOfAnotherModelIsNotTaken)
{
    const int slot = AddLanDevice();
    // The slot now expects model 2 while the emulator reports 4.
    test::Access(context.session).Devices()[slot].ModelCode = 2;  // the table expects a 2Q6, a 4Q8 answers
    ConnectFromTile(slot, ConnectDirection::ReadDevice);
    EXPECT_FALSE(context.session.Device(slot).Active);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, GetLanguageText(QStringLiteral("StrDevicemismatch")));
    EXPECT_EQ(emu.Frames().back().command, kCmdLinkHandshake);  // released with the handshake
}

} // namespace
} // namespace olvo
