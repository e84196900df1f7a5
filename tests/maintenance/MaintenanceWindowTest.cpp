// The backup, restore, about and firmware windows without a device: what
// they show in both languages, their checks and their answers to the
// firmware loader's events; the editor's tool-bar items that open them.

#include "maintenance/FrmBackup.h"
#include "maintenance/FrmFirmware.h"
#include "maintenance/FrmRestore.h"
#include "maintenance/FrmVersion.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "editor/EditorFixture.h"
#include "editor/FrmEditDevice.h"
#include "groups/GroupWidgets.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>

#include <deque>

namespace olvo::test {
namespace {

// The slot the windows serve. The fixture's device there is model 4, at 192.168.1.40.
constexpr int kSlot = 3;

// A loader that reports the events it is given and answers as told.
class FakeFirmwareLoader : public FirmwareLoader {
public:
    struct Call {
        QString path;
        QString address;
    };
    // Must point at a vector before Load is called. Firmware() points it at the test's loads.
    std::vector<Call>* calls = nullptr;
    // Each entry holds a code, a status and a progress value. Load passes them to Report in order
    // before returning result.
    std::vector<std::tuple<int, QString, int>> script;
    int result = 0;

    // Records the path and address, replays the script through Report, then returns result.
    int Load(const QString& path, const QString& address) override
    {
        calls->push_back({path, address});
        for (const auto& [code, status, progress] : script) {
            Report(code, status, progress);
        }
        return result;
    }
};

class MaintenanceWindowTest : public EditorFixture {
protected:
    MaintenanceWindowTest()
    {
        // Slot 3 gets an address, a unique id and a firmware text. The about and update windows
        // show or use these.
        AddDevice(kSlot, 4);
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.IpAddress = "192.168.1.40";
        d.UniqueId = "0E4D00000012";
        test::Access(context.session).Links().FirmwareVersionText[kSlot] = "1.11";
    }

    // The window built in each language, then saved.
    template <typename Build>
    void Pictures(const QString& name, Build build)
    {
        // OLVO_MAINTENANCE_PICTURES names the output folder, which is created if absent.
        const QString folder = QStringLiteral(OLVO_MAINTENANCE_PICTURES);
        QDir().mkpath(folder);
        for (int language : {0, 1}) {
            // The window is built after the switch, so its texts are in that language. Language 0
            // saves as _en.png and language 1 as _es.png.
            context.language.table.SetLanguageIndex(language);
            auto window = build();
            window->show();
            const QPixmap picture = window->grab();
            EXPECT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(folder + QStringLiteral("/") + name +
                                     (language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png"))));
        }
        // Language 0 is restored so that later tests start in it.
        context.language.table.SetLanguageIndex(0);
    }

    // When made is given, it receives the fake the window gets from makeLoader, so a test can
    // script that fake. chooseFile returns whatever chosen holds at the time of the click.
    std::unique_ptr<FrmFirmware> Firmware(FirmwareWindowKind kind, FakeFirmwareLoader** made = nullptr)
    {
        return std::make_unique<FrmFirmware>(FrmFirmwareSetup{
            .kind = kind,
            .session = &context.session,
            .slot = kSlot,
            .address = QStringLiteral("192.168.1.77"),
            .uniqueId = QStringLiteral("0E4D000000FF"),
            .makeLoader =
                [this, made]() -> std::unique_ptr<FirmwareLoader> {
                    auto loader = std::make_unique<FakeFirmwareLoader>();
                    loader->calls = &loads;
                    if (made) {
                        *made = loader.get();
                    }
                    return loader;
                },
            .chooseFile = [this] { return chosen; }});
    }

    // Writes the bytes under the temporary directory and returns the full path.
    QString File(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Every command the session sends to a device.
    QSignalSpy commands{&context.session, &DeviceSession::CommandSent};
    std::vector<FakeFirmwareLoader::Call> loads;
    QString chosen;
};

TEST_F(MaintenanceWindowTest, PicturesOfEveryWindowInBothLanguages)
{
    Pictures(QStringLiteral("backup"), [this] {
        auto w = std::make_unique<FrmBackup>(FrmBackupSetup{.session = &context.session,
                                                            .passwords = &context.passwords,
                                                            .slot = kSlot,
                                                            .path = dir.filePath(QStringLiteral("x.bck"))});
        // The start timer is stopped so the window shown for the picture never begins a backup.
        // The progress bar is then set by hand.
        w->StartTimer()->stop();
        w->WaitLabel()->show();
        w->ProgressBar()->setRange(0, 33);
        w->ProgressBar()->setValue(12);
        w->ProgressBar()->show();
        return w;
    });
    Pictures(QStringLiteral("restore"), [this] {
        auto w = std::make_unique<FrmRestore>(FrmRestoreSetup{.session = &context.session, .passwords = &context.passwords, .slot = kSlot});
        return w;
    });
    Pictures(QStringLiteral("restore_options"), [this] {
        auto w = std::make_unique<FrmRestore>(FrmRestoreSetup{
            .session = &context.session,
            .passwords = &context.passwords,
            .slot = kSlot,
            .openBackupFile = [](int) { return std::optional<BackupChoice>({QStringLiteral("Stage left.bck"), QStringLiteral("/x")}); }});
        // FileClick takes the offered choice. The clicks then pick clone NO and YES on rows 1 and
        // 3 (shapes 3 and 7).
        w->FileClick();
        w->OptionClick(0);
        w->OptionClick(3);
        w->OptionClick(7);
        w->ProgressBar()->setRange(0, 38);
        w->ProgressBar()->setValue(20);
        w->ProgressBar()->show();
        return w;
    });
    Pictures(QStringLiteral("about"), [this] {
        return std::make_unique<FrmVersion>(
            FrmVersionSetup{.session = &context.session, .softwareVersion = QStringLiteral("0.1.7"), .slot = kSlot});
    });
    Pictures(QStringLiteral("firmware_update"), [this] {
        auto w = Firmware(FirmwareWindowKind::Update);
        w->FwLoadProgress(kFwProgress, QStringLiteral("Writing"), 42);
        return w;
    });
    Pictures(QStringLiteral("bootloader"), [this] { return Firmware(FirmwareWindowKind::Bootloader); });
}

TEST_F(MaintenanceWindowTest, TheRestoreOptionsShowCloneAloneOrTheFourParts)
{
    FrmRestore w(FrmRestoreSetup{.session = &context.session, .passwords = &context.passwords, .slot = kSlot});
    const QColor selected(250, 160, 28);
    const QColor unselected(100, 100, 100);
    // Shapes come in pairs per row: 2k for NO and 2k + 1 for YES. The clone row (k = 0) starts on
    // YES, so shape 1 is filled.
    EXPECT_EQ(w.Option(kOptionClone), 1);
    EXPECT_EQ(w.OptionShape(1)->Fill(), selected);
    EXPECT_EQ(w.OptionShape(0)->Fill(), unselected);
    EXPECT_EQ(w.OptionShape(0)->Border(), QColor(82, 99, 131));
    // Shapes 2..9 belong to the other four rows. While clone is YES, those rows are disabled and
    // neither answer is filled.
    for (int i = 2; i < 10; ++i) {
        EXPECT_FALSE(w.OptionLabel(i)->isEnabled()) << i;
        EXPECT_EQ(w.OptionShape(i)->Fill(), unselected) << i;
    }
    w.OptionClick(0);  // clone NO: the four rows come alive, each on NO
    for (int k = 1; k < kRestoreOptions; ++k) {
        EXPECT_TRUE(w.OptionLabel(2 * k)->isEnabled());
        EXPECT_EQ(w.OptionShape(2 * k)->Fill(), selected) << k;
        EXPECT_EQ(w.OptionShape(2 * k + 1)->Fill(), unselected) << k;
    }
    // Shape 5 is YES on row 2, which Option reads as kOptionCurrent.
    w.OptionClick(5);
    EXPECT_EQ(w.Option(kOptionCurrent), 1);
    EXPECT_EQ(w.OptionShape(5)->Fill(), selected);
    EXPECT_EQ(w.OptionShape(4)->Fill(), unselected);
    EXPECT_EQ(w.FileCaption(), QStringLiteral("select a backup file"));
}

TEST_F(MaintenanceWindowTest, TheRestoreRefusesWhatTheUserMayNotDoBeforeReadingAnything)
{
    const QString missing = dir.filePath(QStringLiteral("never read.bck"));
    FrmRestore w(FrmRestoreSetup{.session = &context.session,
                                 .passwords = &context.passwords,
                                 .slot = kSlot,
                                 .openBackupFile = [missing](int) { return std::optional<BackupChoice>({QStringLiteral("x"), missing}); }});
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* key;
    };
    // The cases run in order on one window and build on each other. The file chosen in the second
    // case stays chosen, and its path never exists, so each refusal happens without reading it.
    const Case cases[] = {
        {"no file", [] {}, "StrPleaseselectabackupfile"},
        {"no option", [&w] { w.FileClick(); w.OptionClick(0); }, "StrPleaseselectanoptiontorestore"},
        {"clone without the administrator", [&w] { w.OptionClick(1); }, "StrCantclonedevicefunctionavailableinAdminmodeonly"},
        {"system data without the administrator", [&w] { w.OptionClick(0); w.OptionClick(3); },
         "StrRestoresystemdataAdminmodeonly"},
    };
    for (const Case& c : cases) {
        c.arrange();
        messages.shown.clear();
        w.OkClick();
        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].text, Text(c.key)) << c.name;
        EXPECT_EQ(messages.shown[0].title, Text("StrRESTORE")) << c.name;
    }
    // No refusal sent a command to the device.
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(MaintenanceWindowTest, TheAboutBoxShowsTheVersionsAndForgetsAnOfflineDevicesFirmware)
{
    {
        FrmVersion w(FrmVersionSetup{.session = &context.session, .softwareVersion = QStringLiteral("0.1.7"), .slot = kSlot});
        EXPECT_EQ(w.FirmwareVersion(), QStringLiteral("1.11"));
        EXPECT_EQ(w.SoftwareVersion(), QStringLiteral("0.1.7"));
        EXPECT_EQ(w.UniqueId(), QStringLiteral("0E4D00000012"));
        EXPECT_EQ(w.Title(), Text("StrAbout"));
    }
    // Once the device is offline, the about box shows "?" and also writes "?" back into the
    // session's firmware text.
    test::Access(context.session).Devices()[kSlot].Active = false;
    {
        FrmVersion w(FrmVersionSetup{.session = &context.session, .softwareVersion = QStringLiteral("0.1.7"), .slot = kSlot});
        EXPECT_EQ(w.FirmwareVersion(), QStringLiteral("?"));
    }
    EXPECT_EQ(context.session.Links().FirmwareVersionText[kSlot], "?");
    // With model code 9, the about box leaves the software version empty.
    test::Access(context.session).Devices()[kSlot].ModelCode = 9;
    FrmVersion unknown(FrmVersionSetup{.session = &context.session, .softwareVersion = QStringLiteral("0.1.7"), .slot = kSlot});
    EXPECT_EQ(unknown.SoftwareVersion(), QString());
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(MaintenanceWindowTest, TheFirmwareWindowFollowsTheLoadersEvents)
{
    auto w = Firmware(FirmwareWindowKind::Bootloader);
    w->FwLoadProgress(kFwProgress, QStringLiteral("Writing"), 30);
    EXPECT_EQ(w->StatusLabel()->Caption(), Text("StrStatus") + QStringLiteral(": Writing"));
    EXPECT_EQ(w->ProgressBar()->value(), 30);
    EXPECT_EQ(w->PercentLabel()->Caption(), QStringLiteral("30%"));
    // A sentinel caption shows whether the next event rewrites the percent label.
    w->PercentLabel()->SetCaption(QStringLiteral("kept"));
    w->FwLoadProgress(kFwProgress, QStringLiteral("Verifying"), 30);  // same percentage: the status only
    EXPECT_EQ(w->StatusLabel()->Caption(), Text("StrStatus") + QStringLiteral(": Verifying"));
    EXPECT_EQ(w->PercentLabel()->Caption(), QStringLiteral("kept"));
    // Code 42 lies outside 0..8 and is ignored: the bar stays at 30 and no message appears.
    w->FwLoadProgress(42, QStringLiteral("odd"), 99);  // outside 0..8: nothing
    EXPECT_EQ(w->ProgressBar()->value(), 30);
    EXPECT_TRUE(messages.shown.isEmpty());

    const std::pair<int, const char*> failures[] = {
        {kFwWrongFile, "StrWrongfirmwarefile"}, {kFwFlashProtected, "StrDeviceFLASHisprotected"},
        {kFwEraseFailed, "StrDeviceFLASHerasfailed"}, {kFwWriteFailed, "StrDeviceFLASHwritefailed"},
        {kFwTimeout, "StrCommandtimeoutexpiredPleasetryagain"}, {kFwChecksumError, "StrCommandchecksumerrorPleasetryagain"},
        {kFwNotAvailable, "StrFirmwareupdatenotavailable"}};
    for (const auto& [code, key] : failures) {
        messages.shown.clear();
        // Progress goes to 50 first, so the reset to 0 that follows a failure can be seen.
        w->FwLoadProgress(kFwProgress, QString(), 50);
        w->FwLoadProgress(code, QString(), 0);
        ASSERT_EQ(messages.shown.size(), 1) << key;
        EXPECT_EQ(messages.shown[0].text, Text(key));
        EXPECT_EQ(messages.shown[0].title, Text("StrFirmwareUpdate"));
        // After each failure, the bar returns to 0, the status to the bare "Status:" and the
        // percent label to one space.
        EXPECT_EQ(w->ProgressBar()->value(), 0);
        EXPECT_EQ(w->StatusLabel()->Caption(), Text("StrStatus") + QStringLiteral(":"));
        EXPECT_EQ(w->PercentLabel()->Caption(), QStringLiteral(" "));
    }
    messages.shown.clear();
    w->FwLoadProgress(kFwCantConnect, QString(), 0);
    // The can't-connect text ends with the window's own address.
    EXPECT_EQ(messages.shown[0].text, Text("StrCantconnecthost") + QStringLiteral("192.168.1.77"));
}

TEST_F(MaintenanceWindowTest, AFirmwareFileIsTheUsersChoiceAndAnEmptyOneIsKept)
{
    FakeFirmwareLoader* loader = nullptr;
    auto w = Firmware(FirmwareWindowKind::Update, &loader);
    // With no file chosen, starting only asks for one: a single message, no load and no command.
    w->SetDefaultClick();  // no file yet
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, Text("StrPleaseinsertasfufile"));
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(commands.count(), 0);

    const QString good = File(QStringLiteral("v1.sfu"), QByteArray("firmware"));
    chosen = good;
    w->LoadClick();
    // The label shows the file name without its folder.
    EXPECT_EQ(w->FileLabel()->Caption(), QStringLiteral("v1.sfu"));

    messages.shown.clear();
    // An empty file is refused even though it exists. The label and ChosenFile stay on v1.sfu.
    chosen = File(QStringLiteral("empty.sfu"), QByteArray());
    w->LoadClick();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(w->FileLabel()->Caption(), QStringLiteral("v1.sfu"));
    EXPECT_EQ(w->ChosenFile(), good);

    messages.shown.clear();
    // A non-ASCII file name is also refused with one message, and the previous choice is kept.
    chosen = File(QStringLiteral("v\u00e9.sfu"), QByteArray("firmware"));
    w->LoadClick();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(w->ChosenFile(), good);
}

TEST_F(MaintenanceWindowTest, AnUpdateLetsGoOfTheDeviceAndLoadsTheChosenFileIntoItsAddressOnly)
{
    FakeFirmwareLoader* loader = nullptr;
    auto w = Firmware(FirmwareWindowKind::Update, &loader);
    loader->result = kFwTimeout;
    // The fake reports progress at 20, then a timeout, and returns kFwTimeout.
    loader->script = {{kFwProgress, QStringLiteral("Writing"), 20}, {kFwTimeout, QString(), 0}};
    chosen = File(QStringLiteral("v2.sfu"), QByteArray("firmware"));
    w->LoadClick();
    w->SetDefaultClick();
    // An update sends exactly one command, the link handshake, and leaves the device inactive
    // before the loader runs.
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][1].toInt(), kCmdLinkHandshake);
    EXPECT_FALSE(context.session.Device(kSlot).Active);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].path, chosen);
    // The load goes to the device's own address from the session, not to the address the window
    // was built with.
    EXPECT_EQ(loads[0].address, QStringLiteral("192.168.1.40"));
    EXPECT_EQ(messages.shown.back().text, Text("StrCommandtimeoutexpiredPleasetryagain"));
    EXPECT_FALSE(w->Loaded());

    // The retry: the device is off line now, so nothing more is sent to it.
    loader->result = 0;
    loader->script = {{kFwProgress, QStringLiteral("Done"), 100}};
    w->SetDefaultClick();
    EXPECT_EQ(commands.count(), 1);
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_TRUE(w->Loaded());
    EXPECT_EQ(messages.shown.back().text, Text("StrFirmwaresuccessfullyloaded"));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(MaintenanceWindowTest, TheBootloaderWindowServesTheAnnouncedAddress)
{
    FakeFirmwareLoader* loader = nullptr;
    auto w = Firmware(FirmwareWindowKind::Bootloader, &loader);
    EXPECT_EQ(w->Title(), Text("StrBootloader"));
    // The bootloader window shows "?" for the version and takes its name and id from the announced
    // address and unique id. It sends no command to any device.
    EXPECT_EQ(w->VersionLabel()->Caption(), QStringLiteral("?"));
    EXPECT_EQ(w->NameLabel()->Caption(), QStringLiteral("192.168.1.77"));
    EXPECT_EQ(w->UniqueIdLabel()->Caption(), QStringLiteral("0E4D000000FF"));
    chosen = File(QStringLiteral("v3.sfu"), QByteArray("firmware"));
    w->LoadClick();
    w->SetDefaultClick();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].address, QStringLiteral("192.168.1.77"));
    EXPECT_EQ(commands.count(), 0);
    EXPECT_TRUE(w->Loaded());
}

TEST_F(MaintenanceWindowTest, TheBackupWindowClosedBeforeItStartsWritesNothing)
{
    const QString path = dir.filePath(QStringLiteral("never.bck"));
    FrmBackup w(FrmBackupSetup{.session = &context.session, .passwords = &context.passwords, .slot = kSlot, .path = path});
    // The backup starts from a 100 ms timer. A reject before the timer fires stops it, leaves
    // Outcome empty and creates no file.
    EXPECT_TRUE(w.StartTimer()->isActive());
    EXPECT_EQ(w.StartTimer()->interval(), 100);
    w.reject();
    EXPECT_FALSE(w.StartTimer()->isActive());
    EXPECT_FALSE(w.Outcome());
    EXPECT_FALSE(QFile::exists(path));
}

class EditorToolTest : public MaintenanceWindowTest {
protected:
    EditorToolTest()
    {
        // Each callback records the pair (tool-bar item, slot): 6 opens about, 12 firmware, 17
        // restore and 18 backup.
        around.showAbout = [this](int slot) { opened.push_back({6, slot}); };
        around.showFirmwareUpdate = [this](int slot) { opened.push_back({12, slot}); };
        around.showRestore = [this](int slot) { opened.push_back({17, slot}); };
        around.showBackup = [this](int slot) {
            opened.push_back({18, slot});
            // While the backup window opens, both the dialog-busy and poll-hold flags are set. The
            // test checks afterwards that the busy flag is cleared again.
            EXPECT_TRUE(context.session.Links().DialogBusyFlag);
            EXPECT_TRUE(context.session.Links().PollHoldFlag);
        };
        host.Open(kSlot);
    }
    // Emits the Clicked signal of the tool-bar button at that index, as a user's click would.
    void Click(int item) { emit host.Window()->ImageBtn[static_cast<size_t>(item)]->Clicked(); }

    std::vector<std::pair<int, int>> opened;
};

TEST_F(EditorToolTest, TheToolBarOpensEachWindowForItsDeviceWithinItsGuards)
{
    for (int item : {6, 12, 17, 18}) {
        Click(item);
    }
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{6, kSlot}, {12, kSlot}, {17, kSlot}, {18, kSlot}}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        int item;
        const char* key;
    };
    DeviceRecord& device = test::Access(context.session).Devices()[kSlot];
    DeviceSettings& settings = test::Access(context.session).Images().Settings(kSlot);
    // The cases build on each other: the link stays USB, byte 47 stays set and the device stays
    // offline. The last case thus meets both the lock and the offline state, and still gets the
    // offline message.
    const Case cases[] = {
        {"firmware over USB", [&device] { device.Link = LinkType::Usb; }, 12, "StrFunctionavailableinTCPIPmodeonly"},
        {"backup with the user's export lock", [&settings] { settings[47] = 0x10; }, 18, "StrCantBackuplockedfunction"},
        {"restore off line", [&device] { device.Active = false; }, 17, "StrCantrestoreDeviceoffline"},
        {"backup off line", [] {}, 18, "StrCantbackupdeviceoffline"},
    };
    for (const Case& c : cases) {
        c.arrange();
        opened.clear();
        messages.shown.clear();
        Click(c.item);
        EXPECT_TRUE(opened.empty()) << c.name;
        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].text, Text(c.key)) << c.name;
    }
    // The administrator backs up whatever the user's lock says.
    device.Active = true;
    // With the device active again, the administrator flag in the work image lets the backup open
    // even though byte 47 is still set.
    test::Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    opened.clear();
    Click(18);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MaintenanceWindowTest, EveryTextTheWindowsUseIsInBothLanguages)
{
    const char* keys[] = {"StrBackupFileIncomplete", "StrBackupFileDamaged", "StrRestoreStoppedAt", "StrStepSettings",
                          "StrStepCurrentProgram", "StrStepFir", "StrStepProgram", "StrStepNetwork",
                          "StrNotrestoredlist", "StrRs485IdKept", "StrBackupNetworkInvalid",
                          "StrRestoresystemdataAdminmodeonly", "StrBACKUP", "StrRESTORE", "StrDeviceCloned",
                          "StrBootloader", "StrStatus"};
    // Every key must have a non-empty text in each language table.
    for (int language : {0, 1}) {
        context.language.table.SetLanguageIndex(language);
        for (const char* key : keys) {
            EXPECT_FALSE(Text(key).isEmpty()) << key << " in language " << language;
        }
    }
    // Language 0 is restored so that later tests start in it.
    context.language.table.SetLanguageIndex(0);
    EXPECT_NE(Text("StrStepFir"), QString());
}

} // namespace
} // namespace olvo::test
