// A device that announces itself in loader mode: the announcement opens the
// boot-loader window for its address, which loads the chosen file into it.

#include "maintenance/FrmFirmware.h"

#include "editor/EditorFixture.h"
#include "shell/DeviceAnnounce.h"
#include "support/DeviceEmulator.h"

#include <QFile>

namespace olvo::test {
namespace {

class LoaderAnnounceTest : public EditorFixture {
protected:
    // The emulator waits in its loader, and the chosen file is a 3000-byte image with version 1.3.
    // Messages answer yes to whatever the window asks.
    LoaderAnnounceTest()
    {
        emulator.FillFactoryImage(0);
        emulator.SetLoaderMode(0, true);
        port = emulator.StartTcp();
        QFile file(dir.filePath(QStringLiteral("v1_3.sfu")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildFirmwareFile({.major = 1, .minor = 3, .image = QByteArray(3000, '\x5A')}));
        firmwarePath = file.fileName();
        messages.answer = kMessageYes;
    }

    // Written as uppercase hex pairs, these id bytes give "0E4D00000042", which the window
    // receives.
    DeviceEmulator emulator{EmulatedIdentity{.address = 1, .uniqueId = {0x0E, 0x4D, 0, 0, 0, 0x42}, .modelCode = 4}};
    uint16_t port = 0;
    QString firmwarePath;
};

TEST_F(LoaderAnnounceTest, TheAnnouncementOpensTheLoaderWindowForThatDeviceAndItsFirmwareGoesIn)
{
    QString windowAddress;
    QString windowId;
    AnnounceActions actions;
    // Stands in for the shell's action. It checks that the busy flag is set while the window is
    // open, runs a bootloader window against the emulator's port, and hands Loaded back to the
    // handler.
    actions.showFirmwareLoader = [&](const QString& address, const QString& uniqueId) {
        windowAddress = address;
        windowId = uniqueId;
        EXPECT_TRUE(context.session.Links().DialogBusyFlag);
        FrmFirmware window(FrmFirmwareSetup{
            .kind = FirmwareWindowKind::Bootloader,
            .session = &context.session,
            .address = address,
            .uniqueId = uniqueId,
            .makeLoader = [this]() -> std::unique_ptr<FirmwareLoader> { return std::make_unique<LanFirmwareLoader>(port); },
            .chooseFile = [this] { return firmwarePath; }});
        // LoadClick takes the chosen file, and SetDefaultClick starts the load.
        window.LoadClick();
        window.SetDefaultClick();
        return window.Loaded();
    };
    AnnounceHandler handler(context, actions);
    const std::vector<uint8_t> announcement = emulator.Announcement(0);
    // The emulator in loader mode sends 255 in byte 2 of its announcement.
    ASSERT_EQ(announcement[2], 255);
    handler.DeviceAnnounce(QStringLiteral("127.0.0.1"),
                           QByteArray(reinterpret_cast<const char*>(announcement.data()), static_cast<qsizetype>(announcement.size())),
                           1);
    EXPECT_EQ(windowAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(windowId, QStringLiteral("0E4D00000042"));
    EXPECT_EQ(emulator.Firmware(0).size(), 3000u);
    EXPECT_FALSE(emulator.LoaderMode(0));
    // The version bytes now read 1.3, success is reported, and the busy flag is cleared
    // afterwards.
    EXPECT_EQ(emulator.Memory(0, 1, 2), (std::vector<uint8_t>{1, 3}));
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.back().text, Text("StrFirmwaresuccessfullyloaded"));
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    // A device whose firmware went in is not set aside as declined.
    for (const auto& [id, link] : context.shell.disconnectedLanIds) {
        EXPECT_NE(id, "0E4D00000042");
    }
}

} // namespace
} // namespace olvo::test
