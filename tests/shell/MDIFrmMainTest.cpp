/*
 * Drives the main window through load, language choice, menus, tool buttons, exit, disconnect,
 * search and timers against fakes. Each test gets a fixture whose temporary directory, fake
 * requester and ProcessorContext back one MDIFrmMain. The shell hooks and fake startup objects
 * both append to one shared log, so a test can check what happened and in what order. The
 * session's ImageReplaced signal feeds the same log for images read from file. Most tests call
 * Load before anything else, because timers, menus and the language table depend on it; others
 * build a second context on the same directory to start from what is on disk.
 */
#include "shell/MDIFrmMain.h"

#include "support/FakeRequester.h"
#include "shell/FakeStartupObjects.h"
#include "support/FakeServices.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace olvo {
namespace {

using Log = std::vector<std::string>;

// Member order matters: dir and requester are built before context, which takes dir.path() and
// &requester, and hooks and objects before window, which SetUp builds from them.
class MDIFrmMainTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::FakeServices services;
    Log log;
    test::FakeRequester requester;
    ProcessorContext context{dir.path(), &requester};
    test::ShellAround hooks;
    test::FakeStartupObjects objects{log};
    // Created in SetUp only after the requester is attached and the hooks set, so the window sees
    // them from its constructor on.
    std::unique_ptr<MDIFrmMain> window;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test::Attach(requester, context.session);
        // step("groups") returns a closure that appends "groups" to the log; the closure keeps
        // only the pointer, so name must be a string literal.
        const auto step = [this](const char* name) { return [this, name] { log.push_back(name); }; };
        hooks.initGroups = step("groups");
        hooks.initCompareEqTable = step("compare eq");
        // Only replacements whose source is kFromFile are logged, as "session fir <slot>", which
        // places the session read among the load steps.
        QObject::connect(&context.session, &DeviceSession::ImageReplaced, [this](int slot, int, int source) {
            if (source == kFromFile) {
                log.push_back("session fir " + std::to_string(slot));
            }
        });
        window = std::make_unique<MDIFrmMain>(context, hooks.Parts(), objects);
    }

    // True when any log entry equals entry, wherever it appears.
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    // Fills a slot the way a known device looks: present, model 4 and a fixed unique id, with
    // active and link as given.
    void AddDevice(int slot, bool active, LinkType link = LinkType::Lan)
    {
        DeviceRecord& d = test::Access(context.session).Devices()[slot];
        d.Present = true;
        d.Active = active;
        d.Link = link;
        d.ModelCode = 4;
        d.UniqueId = "00A1B2C3D4E5";
    }
};

TEST_F(MDIFrmMainTest, LoadRunsItsStepsInOrder)
{
    // A saved session with one device: the load must read it after the groups.
    {
        // A separate context on the same directory writes the session file that the fixture's
        // window then loads; the block scope ends it before the load starts.
        test::FakeRequester r;
        ProcessorContext saved(dir.path(), &r);
        test::Attach(r, saved.session);
        test::Access(saved.session).Devices()[6].Present = true;
        test::ShellAround quiet;
        SessionService(saved, quiet.Parts()).SaveSession();
    }
    // The name tables are filled by the relabelling before the groups.
    hooks.initGroups = [this] {
        // peqTypeNames is read at the moment the groups hook runs, so the entry shows whether
        // relabelling had already filled it.
        log.push_back(context.language.names.peqTypeNames.isEmpty() ? "groups" : "relabelled, groups");
    };
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    // The entries come from the fake startup objects, the hooks and the ImageReplaced tap; slot 6
    // is the device saved above.
    const Log expected = {"server 33", "analysis",   "serial",        "lan 33",    "sysdata",   "maths",
                          "relabelled, groups", "session fir 6", "discovery", "compare eq"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(objects.systemDataPath, dir.path() + QStringLiteral("/data/sysdata.bin"));
    EXPECT_EQ(context.shell.wizardServerPort, 40123);
    EXPECT_TRUE(test::Access(context.session).Devices()[6].Present);
    // Load leaves the VU timer running at 100 ms, the lock timer at 1 s, and discovery as a 1 s
    // single shot.
    EXPECT_TRUE(window->TimerVuMeter()->isActive());
    EXPECT_EQ(window->TimerVuMeter()->interval(), 100);
    EXPECT_EQ(window->TimerDevLock()->interval(), 1000);
    EXPECT_EQ(window->TimerDiscovery()->interval(), 1000);
    EXPECT_TRUE(window->TimerDiscovery()->isSingleShot());
    EXPECT_EQ(context.shell.disconnectedLanIds.size(), 33u);
    // After load, no slot has an editor channel.
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        EXPECT_EQ(context.view.EditorChannel(slot), kNoEditorChannel);
    }
    EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(MDIFrmMainTest, FailuresEndTheLoadWhereTheyHappen)
{
    // port, lan and sysdata are what the fake startup objects return; message and title describe
    // the one critical box expected.
    struct Case {
        const char* name;
        int port;
        int lan;
        int sysdata;
        LoadResult result;
        const char* lastStep;
        const char* message;  // "" for none
        const char* title;
    };
    const Case cases[] = {
        {"no server port", 0, 0, 0, LoadResult::EndProgram, "server 33", "", ""},
        {"no LAN link", 1000, -1, 0, LoadResult::EndProgram, "lan 33", "Wrong TCP initialization!", "LanLink"},
        {"no system data", 1000, 0, -1, LoadResult::SystemDataMissing, "sysdata",
         "File not found. Please reinstall the sw", "Drq"},
    };
    for (const Case& c : cases) {
        // The fixture's log, messages and fatalStart are shared across cases, so each is reset
        // before a fresh window is built.
        log.clear();
        services.messages.shown.clear();
        context.shell.fatalStart = false;
        objects.port = c.port;
        objects.lanResult = c.lan;
        objects.systemDataResult = c.sysdata;
        MDIFrmMain fresh(context, hooks.Parts(), objects);
        EXPECT_EQ(fresh.Load(), c.result) << c.name;
        // The last log entry is the step that failed, and nothing after it ran: no groups, no
        // relabelling, no timers and no session file.
        EXPECT_EQ(log.back(), c.lastStep) << c.name;
        EXPECT_FALSE(Logged("groups")) << c.name;
        EXPECT_TRUE(context.language.names.peqTypeNames.isEmpty()) << c.name;
        EXPECT_FALSE(fresh.TimerVuMeter()->isActive() || fresh.TimerDevLock()->isActive() ||
                     fresh.TimerDiscovery()->isActive())
            << c.name;
        if (*c.message) {
            ASSERT_EQ(services.messages.shown.size(), 1) << c.name;
            EXPECT_EQ(services.messages.shown[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(services.messages.shown[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
        } else {
            EXPECT_TRUE(services.messages.shown.empty()) << c.name;
        }
        // fatalStart is set only for missing system data, not for the two failures that end the
        // program.
        EXPECT_EQ(context.shell.fatalStart, c.result == LoadResult::SystemDataMissing) << c.name;
        EXPECT_FALSE(QFile::exists(SessionService::SessionPath(context))) << c.name;
    }
}

TEST_F(MDIFrmMainTest, LanguageChoiceComesFromTheLanguageIndexFile)
{
    const QString shipped = qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguages.ini");
    // The language file shipped with the sources is copied next to the session so that both
    // languages can be chosen.
    ASSERT_TRUE(QFile::copy(shipped, dir.filePath(QStringLiteral("OlvoLanguages.ini"))));
    // First start: the file is created empty and the language is English.
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    QFile file(SessionService::LanguageIndexPath(context));
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 0);
    EXPECT_TRUE(window->LanguageItem(0)->isChecked());
    EXPECT_FALSE(window->LanguageItem(1)->isChecked());
    EXPECT_EQ(window->LanguageLabel()->text(), QStringLiteral("English"));
    EXPECT_EQ(window->LanguageMenu()->title(), QStringLiteral("Language"));

    // The index file holds a 16-bit little-endian language index: hex 0100 is bytes 01 00, index
    // 1, which the second context reads as Spanish.
    ASSERT_TRUE(WriteFileAtomically(SessionService::LanguageIndexPath(context), QByteArray::fromHex("0100")));
    test::FakeRequester r;
    // A second ProcessorContext on the same directory reads the index file anew, since the
    // fixture's context has already loaded English.
    ProcessorContext second(dir.path(), &r);
    test::Attach(r, second.session);
    MDIFrmMain spanish(second, hooks.Parts(), objects);
    ASSERT_EQ(spanish.Load(), LoadResult::Loaded);
    EXPECT_EQ(second.language.table.LanguageIndex(), 1);
    EXPECT_TRUE(spanish.LanguageItem(1)->isChecked());
    EXPECT_FALSE(spanish.LanguageItem(0)->isChecked());
    EXPECT_EQ(spanish.LanguageLabel()->text(), QStringLiteral("ESP"));
    EXPECT_EQ(spanish.LanguageMenu()->title(), QStringLiteral("Idioma"));
}

// What a user sees first, in both languages. With OLVO_PICTURE_DIR set the
// window is also saved there as MainWindow-<language>.png to be looked at.
TEST_F(MDIFrmMainTest, MainWindowAsUsersSeeIt)
{
    const QString shipped = qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguages.ini");
    ASSERT_TRUE(QFile::copy(shipped, dir.filePath(QStringLiteral("OlvoLanguages.ini"))));
    struct Case {
        const char* name;
        QByteArray index;
        QString newTip;
        QString notYet;
    };
    // Each case writes its index before a new context and window are built, so the window starts
    // in that language.
    const Case cases[] = {
        {"English", QByteArray::fromHex("0000"), QStringLiteral("New project"), QStringLiteral("Not available")},
        {"Spanish", QByteArray::fromHex("0100"), QStringLiteral("Proyecto nuevo"), QStringLiteral("Aún no disponible")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomically(SessionService::LanguageIndexPath(context), c.index));
        test::FakeRequester r;
        ProcessorContext fresh(dir.path(), &r);
        test::Attach(r, fresh.session);
        test::ShellAround some;
        MDIFrmMain main(fresh, some.Parts(), objects);
        ASSERT_EQ(main.Load(), LoadResult::Loaded);
        main.resize(1024, 640);
        main.show();
        QCoreApplication::processEvents();

        auto* bar = main.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        ASSERT_NE(bar, nullptr);
        // 615 twips at 15 twips per pixel is 41 pixels.
        EXPECT_EQ(bar->height(), 41) << "the tool frames are 615 twips high";
        QStringList order;
        // Separators are recorded as "|", so the first 13 entries show both the buttons and the
        // gaps between their groups.
        for (QAction* a : bar->actions()) {
            order.push_back(a->isSeparator() ? QStringLiteral("|") : a->objectName());
        }
        EXPECT_EQ(order.mid(0, 13).join(QLatin1Char(' ')),
                  QStringLiteral("New Save Open | Add Search Connect Disconnect | Presets Group Mute |"));
        for (QAction* a : bar->actions()) {
            if (!a->isSeparator() && a->isVisible() && !a->objectName().isEmpty()) {
                EXPECT_FALSE(a->icon().isNull()) << qPrintable(a->objectName());
            }
        }

        auto* language = main.findChild<QFrame*>(QStringLiteral("FrameButtonLanguage"));
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->parentWidget(), bar);
        EXPECT_TRUE(language->isVisible());
        // QRect::right() is inclusive, so width() - 1 is the bar's last pixel column: the frame
        // ends flush with the bar's right edge.
        EXPECT_EQ(language->geometry().right(), bar->width() - 1);
        EXPECT_GE(language->y(), 0);
        EXPECT_LE(language->geometry().bottom(), bar->height());

        const auto tool = [&main](const char* name) { return main.findChild<QAction*>(QString::fromLatin1(name)); };
        EXPECT_EQ(tool("New")->toolTip(), c.newTip);
        // Each of these tools must be enabled, and its tip must not contain that language's
        // not-available text.
        for (const char* name : {"New", "Save", "Open", "Add", "Search", "Connect", "Disconnect", "Presets", "Group"}) {
            EXPECT_TRUE(tool(name)->isEnabled()) << name;
            EXPECT_FALSE(tool(name)->toolTip().contains(c.notYet)) << name;
        }

        // At 1024 by 640 the window centre falls on the workspace, and three pixels down at half
        // the bar's width falls inside the tool bar; both must be dark.
        const QImage picture = main.grab().toImage();
        const QColor workspace = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_LT(workspace.lightness(), 40) << "the workspace is dark";
        const QColor barColour = picture.pixelColor(bar->width() / 2, 3);
        EXPECT_LT(barColour.lightness(), 60) << "the tool bar is dark";
        // The picture is saved only when OLVO_PICTURE_DIR is set.
        const QString folder = qEnvironmentVariable("OLVO_PICTURE_DIR");
        if (!folder.isEmpty()) {
            picture.save(folder + QStringLiteral("/MainWindow-") + QString::fromLatin1(c.name) + QStringLiteral(".png"));
        }
    }
}

TEST_F(MDIFrmMainTest, PopupMenusHaveTheirItems)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    EXPECT_EQ(window->PeqMenuItems().size(), 17);
    EXPECT_EQ(window->PresetMenuItems(0).size(), 10);
    EXPECT_EQ(window->PresetMenuItems(1).size(), 10);
    EXPECT_EQ(window->PresetMenuItems(2).size(), 12);
    ASSERT_EQ(window->GenericMenuItems().size(), 37);
    for (int i = 0; i < 37; ++i) {
        // Of the 37 generic items, the first 32 are visible and the last 5 hidden.
        EXPECT_EQ(window->GenericMenuItems()[i]->isVisible(), i < 32) << i;
    }
    EXPECT_FALSE(window->ToolAction(ToolImage::MeterMute)->isVisible());

    std::vector<int> chosen;
    // Preset items are numbered across the three menus: item 11 of menu 2 comes after 10 + 10
    // items, so it reports 31.
    window->menuTargets.presetMenuItemSelected = [&chosen](int i) { chosen.push_back(i); };
    window->PresetMenuItems(2)[11]->trigger();
    EXPECT_EQ(chosen, std::vector<int>{31});
}

TEST_F(MDIFrmMainTest, ShownWindowHidesWhatTheLoadHides)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    window->show();
    window->resize(900, 500);
    QCoreApplication::processEvents();
    // Events are processed twice after show and resize before any visibility is checked.
    QCoreApplication::processEvents();
    auto* updating = window->findChild<QLabel*>(QStringLiteral("LabelGuiUpdating"));
    ASSERT_NE(updating, nullptr);
    // The label must start hidden yet still be showable, so showing the window does not keep
    // hiding it.
    EXPECT_FALSE(updating->isVisible()) << "no refresh is running";
    updating->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(updating->isVisible()) << "a refresh can still show it";
    EXPECT_FALSE(window->findChild<QFrame*>(QStringLiteral("FrameCARVEKAEQ"))->isVisible());
    EXPECT_TRUE(window->findChild<QFrame*>(QStringLiteral("FrameButtonLanguage"))->isVisible());
}

TEST_F(MDIFrmMainTest, LanguageSwitchRelabelsOpenWindowsOnlyOnAChange)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    std::vector<std::string> relabelled;
    // Open windows as the tiles, the editor and a group window register themselves.
    RelabelRegistry::Handle handles[] = {
        context.language.windows.Register(RelabelRankForGroup(2), [&] { relabelled.push_back("group 2"); }),
        context.language.windows.Register(RelabelRankForSlot(7, true), [&] { relabelled.push_back("editor 7"); }),
        context.language.windows.Register(RelabelRankForSlot(3), [&] { relabelled.push_back("tile 3"); }),
        context.language.windows.Register(RelabelRankForSlot(7), [&] { relabelled.push_back("tile 7"); }),
    };

    // Choosing the language already in use relabels nothing and leaves the label as it was.
    window->LanguageItemClick(0);
    EXPECT_TRUE(relabelled.empty());
    EXPECT_EQ(window->LanguageLabel()->text(), QStringLiteral("English"));

    window->LanguageItemClick(1);
    // Callbacks run by rank rather than by registration: slot tiles by slot number, then the
    // editor of slot 7, then group 2.
    EXPECT_EQ(relabelled, (std::vector<std::string>{"tile 3", "tile 7", "editor 7", "group 2"}));
    EXPECT_EQ(context.language.table.LanguageIndex(), 1);
    EXPECT_EQ(window->LanguageLabel()->text(), QStringLiteral("ESP"));
    EXPECT_TRUE(window->LanguageItem(1)->isChecked());
    // The new index is kept in memory only; the file that Load created empty is still empty.
    EXPECT_EQ(QFile(SessionService::LanguageIndexPath(context)).size(), 0) << "written only at exit";
}

TEST_F(MDIFrmMainTest, ExitAsksFirstAndThenRunsTheExitSequence)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    AddDevice(1, true);
    AddDevice(2, true);
    AddDevice(5, false);
    // In the checks below, member entry slot * 4 + k goes with bit k of settings byte 91: slot 1
    // with k 0 takes 0x03 to 0x02, and slot 5 with k 3 takes 0x0F to 0x07.
    test::Access(context.session).Images().Settings(5)[91] = 0x0F;
    GroupRecordData& group = context.store.groups[0];
    group.used = -1;
    group.members[1 * 4 + 0] = -1;
    group.members[5 * 4 + 3] = -1;
    test::Access(context.session).Images().Settings(1)[91] = 0x03;

    // With the answer No, close() is refused: no exit signal, no request sent, the busy flag
    // cleared again, and exactly one Yes/No question asked.
    services.messages.answer = kMessageNo;
    QSignalSpy exits(window.get(), &MDIFrmMain::ExitRequested);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(requester.requests.empty());
    EXPECT_FALSE(test::Access(context.session).Links().DialogBusyFlag);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].buttons, MessageButtons::YesNo);

    services.messages.answer = kMessageYes;
    log.clear();
    // With Yes, QueryUnload goes straight through: one exit signal, the group write to slot 1
    // first, then command 15 to each active slot; slot 2 has no group bit, so it gets no write.
    EXPECT_TRUE(window->QueryUnload());
    EXPECT_EQ(exits.count(), 1);
    // Group bits: slot 1 (active) gets the write; slot 5 is changed in its
    // image although no command reaches it.
    ASSERT_EQ(requester.requests.size(), 3u);
    const test::Request& write = requester.requests[0];
    EXPECT_EQ(write.slot, 1);
    EXPECT_EQ(write.command, 21);
    EXPECT_EQ(write.params, (DeviceParams{0, 0, 91, 0, 1, 0, 0, 0}));
    EXPECT_EQ(write.payload0, 0x02);
    EXPECT_EQ(test::Access(context.session).Images().Settings(1)[91], 0x02);
    EXPECT_EQ(test::Access(context.session).Images().Settings(5)[91], 0x07);
    EXPECT_EQ(requester.SlotsSent(15), (std::vector<int>{1, 2}));
    // Discovery stopping is the only logged step, the session file is written and the VU timer is
    // stopped.
    EXPECT_EQ(log, (Log{"stop discovery"}));
    EXPECT_TRUE(QFile::exists(SessionService::SessionPath(context)));
    EXPECT_FALSE(window->TimerVuMeter()->isActive());
}

TEST_F(MDIFrmMainTest, DisconnectAllReleasesEveryLinkAndRemembersLanDevices)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    AddDevice(2, true, LinkType::Lan);
    AddDevice(3, true, LinkType::Rs485);
    AddDevice(4, true, LinkType::Rs485);
    test::Access(context.session).Devices()[3].ComPort = 4;
    test::Access(context.session).Devices()[4].ComPort = 4;
    services.messages.answer = kMessageYes;
    log.clear();
    // With Yes, every active device gets command 15 and becomes inactive, whatever its link.
    window->ImageDisconnectClick();
    EXPECT_EQ(requester.SlotsSent(15), (std::vector<int>{2, 3, 4}));
    for (int slot : {2, 3, 4}) {
        EXPECT_FALSE(test::Access(context.session).Devices()[slot].Active);
    }
    // The bus port is released only with its last device.
    EXPECT_EQ(test::Access(context.session).Devices()[3].ComPort, 4);
    EXPECT_EQ(test::Access(context.session).Devices()[4].ComPort, 0);
    // The LAN device is remembered by its unique id together with the link name "LAN".
    EXPECT_EQ(context.shell.disconnectedLanIds[1], std::make_pair(std::string("00A1B2C3D4E5"), std::string("LAN")));
    // Neither flag is left set after the dialog.
    EXPECT_FALSE(test::Access(context.session).Links().PollHoldFlag || test::Access(context.session).Links().DialogBusyFlag);

    services.messages.shown.clear();
    window->ImageDisconnectClick();
    EXPECT_TRUE(services.messages.shown.empty()) << "nothing connected: no question";
}

TEST_F(MDIFrmMainTest, SearchAdoptsOnlyNewDevices)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    AddDevice(1, false, LinkType::Usb);
    test::Access(context.session).Devices()[1].UniqueId.clear();
    AddDevice(2, false, LinkType::Lan);
    test::Access(context.session).Devices()[2].IpAddress = "192.168.0.20";
    std::array<DeviceRecord, kDeviceSlots> found{};
    const auto entry = [](LinkType link, const char* ip, const char* id) {
        DeviceRecord r;
        r.Present = true;
        r.Link = link;
        r.ModelCode = 4;
        r.IpAddress = ip;
        r.UniqueId = id;
        return r;
    };
    found[0] = entry(LinkType::Usb, "USB", "FFFFFFFFFFFF");        // same model, listed id empty
    found[1] = entry(LinkType::Lan, "192.168.0.20", "010203040506");  // same address
    found[2] = entry(LinkType::Lan, "192.168.0.21", "010203040507");  // new
    found[3] = entry(LinkType::Rs485, "RS-485 ID=03", "");            // always new
    // The search hook returns the same found list on every call.
    hooks.runSearchDialog = [&found] { return std::optional(found); };
    std::vector<int> tiles;
    hooks.openDeviceTile = [&tiles](int slot) { tiles.push_back(slot); };

    window->ImgSearchDevClick();
    // Entries 0 and 1 match existing devices and are skipped; entries 2 and 3 take the first free
    // slots, 3 and 4, each inactive, with no tile cell, and with its tile opened.
    EXPECT_EQ(tiles, (std::vector<int>{3, 4}));
    EXPECT_EQ(test::Access(context.session).Devices()[3].IpAddress, "192.168.0.21");
    EXPECT_EQ(test::Access(context.session).Devices()[4].Link, LinkType::Rs485);
    EXPECT_FALSE(test::Access(context.session).Devices()[3].Active);
    EXPECT_EQ(test::Access(context.session).Devices()[3].TileCell, kNoSlot);
    EXPECT_TRUE(services.messages.shown.empty());

    // A second search skips entry 2, which slot 3 now holds, but adopts the bus entry again into
    // slot 5.
    window->ImgSearchDevClick();
    EXPECT_EQ(test::Access(context.session).Devices()[5].Link, LinkType::Rs485) << "a bus entry is never a duplicate";
    found[3].Present = false;
    // With the bus entry absent and the others already known, nothing is new and one message is
    // shown.
    window->ImgSearchDevClick();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_FALSE(test::Access(context.session).Links().PollHoldFlag || test::Access(context.session).Links().DialogBusyFlag);
}

TEST_F(MDIFrmMainTest, ToolButtonsRespectFullTables)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    // With every group in use, AddGroup does not open the group dialog.
    for (GroupRecordData& g : context.store.groups) {
        g.used = -1;
    }
    bool groupDialog = false;
    hooks.showAddGroupDialog = [&groupDialog] { groupDialog = true; };
    window->ImageButtonClick(static_cast<int>(ToolImage::AddGroup));
    EXPECT_FALSE(groupDialog);
    // Filling slots 1 to kMaxDevices leaves no free slot, so Add shows an information message
    // instead of the dialog.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        AddDevice(slot, false);
    }
    bool addDialog = false;
    hooks.showAddDeviceDialog = [&addDialog](int) { return addDialog = true; };
    window->ImageAddClick();
    EXPECT_FALSE(addDialog);
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].icon, MessageIcon::Information);

    // Freeing one group lets the dialog open, and the busy flag is cleared afterwards.
    context.store.groups[7].used = 0;
    window->ImageButtonClick(static_cast<int>(ToolImage::AddGroup));
    EXPECT_TRUE(groupDialog);
    EXPECT_FALSE(test::Access(context.session).Links().DialogBusyFlag);
}

TEST_F(MDIFrmMainTest, NewProjectAsksWhileDevicesArePresent)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    // A present device makes New project ask; No keeps the device and Yes clears the project.
    AddDevice(4, false);
    services.messages.answer = kMessageNo;
    window->ImageButtonClick(static_cast<int>(ToolImage::NewProject));
    EXPECT_TRUE(test::Access(context.session).Devices()[4].Present);
    services.messages.answer = kMessageYes;
    window->ImageButtonClick(static_cast<int>(ToolImage::NewProject));
    EXPECT_FALSE(test::Access(context.session).Devices()[4].Present);
    EXPECT_EQ(services.messages.shown.size(), 2);
    window->ImageButtonClick(static_cast<int>(ToolImage::NewProject));
    EXPECT_EQ(services.messages.shown.size(), 2) << "an empty project closes without a question";
}

TEST_F(MDIFrmMainTest, TimersTickAndArmThemselvesAgain)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    // An active device gives the VU tick something to poll, seen as command 27 being sent.
    AddDevice(1, true);
    QTimer* poll = window->TimerVuMeter();
    QSignalSpy ticks(poll, &QTimer::timeout);
    // A 2 s wait covers many 100 ms ticks, and the timer must be armed again after the tick.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(poll->isActive()) << "armed again after the tick";
    EXPECT_FALSE(requester.SlotsSent(27).empty());
    QSignalSpy discovery(window->TimerDiscovery(), &QTimer::timeout);
    // Discovery fires once after its 1 s single shot, logs one broadcast and does not re-arm.
    ASSERT_TRUE(discovery.wait(3000));
    EXPECT_TRUE(Logged("broadcast"));
    EXPECT_FALSE(window->TimerDiscovery()->isActive()) << "one broadcast only";
}

} // namespace
} // namespace olvo

namespace olvo {
namespace {

TEST_F(MDIFrmMainTest, OpenProjectShowsTheProjectOffline)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    const QString file = dir.filePath(QStringLiteral("stage.prj"));
    {
        // A separate context saves a project with slot 3 active and its editor open, and group 5
        // in use with its window top at 150; both file hooks return the same path, so the open
        // reads what was saved.
        test::FakeRequester r;
        ProcessorContext saved(dir.path(), &r);
        test::Attach(r, saved.session);
        test::Access(saved.session).Devices()[3].Present = true;
        test::Access(saved.session).Devices()[3].Active = true;
        test::Access(saved.session).Devices()[3].EditorOpen = true;
        saved.store.groups[5].used = -1;
        saved.store.groupWindowTop[5] = 150;
        test::ShellAround quiet;
        quiet.chooseFile = [&file](FileDialogKind, const QString&, const QString&) { return file; };
        SessionService(saved, quiet.Parts()).SaveProject();
    }
    hooks.chooseFile = [&file](FileDialogKind, const QString&, const QString&) { return file; };
    hooks.openDeviceTile = [this](int slot) {
        log.push_back("tile " + std::to_string(slot) + (test::Access(context.session).Devices()[slot].Active ? " on" : " off"));
    };
    hooks.showGroupWindow = [this](int g, int32_t top, int32_t) {
        log.push_back("group " + std::to_string(g) + " " + std::to_string(top));
    };
    log.clear();
    window->ImageButtonClick(static_cast<int>(ToolImage::OpenProject));
    // Opening reads the groups, then the device image from file, then opens the tile offline
    // although it was saved active, then the group window at its saved top; the editor flag is not
    // restored.
    EXPECT_EQ(log, (Log{"groups", "session fir 3", "tile 3 off", "group 5 150"}));
    EXPECT_FALSE(test::Access(context.session).Devices()[3].EditorOpen);
}

TEST_F(MDIFrmMainTest, LanguageFrameFollowsTheRightEdgeOfAWideWindow)
{
    ASSERT_EQ(window->Load(), LoadResult::Loaded);
    auto* frame = window->findChild<QFrame*>(QStringLiteral("FrameButtonLanguage"));
    ASSERT_NE(frame, nullptr);
    // Clearing the minimum size lets the window be made as narrow as 633 pixels.
    window->setMinimumSize(0, 0);
    window->show();
    window->resize(1000, 400);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->width(), 1000);
    // At 1000 pixels the frame sits flush with the right edge.
    EXPECT_EQ(frame->x(), 1000 - frame->width());
    window->resize(633, 400);  // 9495 twips: the frame stays where it was
    QCoreApplication::processEvents();
    ASSERT_EQ(window->width(), 633);
    EXPECT_EQ(frame->x(), 1000 - frame->width());
    // One pixel wider, at 634, the frame moves to the new right edge, so the limit lies between
    // 633 and 634 pixels.
    window->resize(634, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->x(), 634 - frame->width());
}

} // namespace
} // namespace olvo
