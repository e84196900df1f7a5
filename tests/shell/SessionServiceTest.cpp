/*
 * Runs the session service end to end against a temporary program folder, a fake requester, and
 * fake message and text lookup services. It covers the startup session, projects, closing and
 * backup files. The fixture's hooks answer every file dialog with chosen and record tile, editor
 * and group closes in calls, along with an entry for each device image replaced from a file.
 * Restart destroys the service before the context it refers to and builds both anew on the same
 * folder, so what one run saved is what the next run loads. AddDevice marks a slot with values
 * that each kind of load is expected to keep or reset.
 */
#include "shell/SessionService.h"

#include "dsp/FilterSection.h"

#include "support/FakeRequester.h"
#include "support/ShellAround.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace olvo {
namespace {

class SessionServiceTest : public ::testing::Test {
protected:
    // Created first and destroyed last, so every file the service writes lives under it.
    QTemporaryDir dir;
    test::FakeServices services;
    // Declared before the context because the context's initializer takes this requester's
    // address.
    std::unique_ptr<test::FakeRequester> requester = std::make_unique<test::FakeRequester>();
    // Attached connects the requester to the new context's session before any case runs.
    std::unique_ptr<ProcessorContext> context = Attached(std::make_unique<ProcessorContext>(dir.path(), requester.get()));
    test::ShellAround hooks;
    // Holds a reference to *context, so it has to be reset before context is.
    std::unique_ptr<SessionService> service = std::make_unique<SessionService>(*context, hooks.Parts());

    std::unique_ptr<ProcessorContext> Attached(std::unique_ptr<ProcessorContext> made)
    {
        test::Attach(*requester, made->session);
        return made;
    }
    // What the fake file dialog returns; empty stands for a cancelled dialog.
    QString chosen;
    // Hook calls and file image loads, in the order they happen.
    std::vector<std::string> calls;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Project is created so that project files can be written under it.
        QDir(dir.path()).mkpath(QStringLiteral("Project"));
        hooks.chooseFile = [this](FileDialogKind, const QString&, const QString&) { return chosen; };
        ListenForLoadedImages();
        hooks.closeDeviceTile = [this](int slot) { calls.push_back("tile " + std::to_string(slot)); };
        hooks.closeEditor = [this](int slot) { calls.push_back("editor " + std::to_string(slot)); };
        hooks.deleteGroup = [this](int g) { calls.push_back("delete group " + std::to_string(g)); };
    }

    // A fresh program run on the same folder.
    void Restart()
    {
        // The service goes first because it refers to the context; the old requester is replaced
        // only after the context that sent through it is gone.
        service.reset();
        context.reset();
        requester = std::make_unique<test::FakeRequester>();
        context = Attached(std::make_unique<ProcessorContext>(dir.path(), requester.get()));
        service = std::make_unique<SessionService>(*context, hooks.Parts());
        // Connections go with the old session, so the new session needs its own listener.
        ListenForLoadedImages();
        // Earlier entries are dropped so expectations see only the new run's.
        calls.clear();
    }

    // A device's images loaded from a file: its FIR responses are recomputed.
    void ListenForLoadedImages()
    {
        QObject::connect(&context->session, &DeviceSession::ImageReplaced, [this](int slot, int, int source) {
            // Only images loaded from a file are recorded; ImageReplaced from any other source is
            // ignored.
            if (source == kFromFile) {
                calls.push_back("fir " + std::to_string(slot));
            }
        });
    }

    void AddDevice(ProcessorContext& c, int slot, const std::string& name, LinkType link = LinkType::Lan)
    {
        DeviceRecord& d = test::Access(c.session).Devices()[slot];
        d.Present = true;
        d.Name = name;
        d.Link = link;
        d.ModelCode = 4;
        // Settings 46 and 91 and the admin flag are nonzero here, so each case can see which loads
        // reset them.
        test::Access(c.session).Images().Settings(slot)[46] = 0x5A;
        test::Access(c.session).Images().Settings(slot)[91] = 0x0F;
        test::Access(c.session).Images().Settings(slot)[3] = 'N';
        test::Access(c.session).Images().Parameters(slot)[0] = 'P';
        test::Access(c.session).Images().Work(slot).AdminFlag = 1;
        test::Access(c.session).Images().Work(slot).ChannelNames[0] = name + " in A";
        // A full-length imported curve on channel 2 with its on flag, plus external names and
        // values, to check that each is carried.
        test::Access(c.session).Curves().Device(slot).ExtIrMagnitude[2].assign(kCurvePoints, 1.5f);
        test::Access(c.session).Curves().Device(slot).ExtIrOn[2] = 1;
        c.store.external[static_cast<size_t>(slot)].names[2] = name + " measured";
        c.store.external[static_cast<size_t>(slot)].values[20] = 7;
    }

    static int Settings(const ProcessorContext& c, int slot, int index) { return c.session.Settings(slot)[index]; }

    QString ProjectPath(const char* name) const { return dir.filePath(QStringLiteral("Project/") + name); }
};

TEST_F(SessionServiceTest, SessionComesBackAtTheNextStartWithTheLoadResets)
{
    AddDevice(*context, 2, "Left");
    AddDevice(*context, 9, "Right");
    context->store.groups[1].used = -1;
    context->store.groups[1].name = "Mains";
    context->store.groups[1].windowHandle = 4242;
    context->store.groupWindowTop[1] = 600;
    context->store.views[9][0] = 3;
    context->language.table.SetLanguageIndex(1);
    context->shell.lastPath = dir.filePath(QStringLiteral("FIR"));
    // Writes the session, the language index and the last path into the program folder.
    ASSERT_TRUE(service->SaveSession());

    Restart();
    ASSERT_TRUE(service->LoadSession());
    EXPECT_EQ(test::Access(context->session).Devices()[2].Name, "Left");
    EXPECT_EQ(test::Access(context->session).Devices()[9].Name, "Right");
    // Slot 3 was never added and stays absent.
    EXPECT_FALSE(test::Access(context->session).Devices()[3].Present);
    EXPECT_EQ(test::Access(context->session).Images().Work(9).ChannelNames[0], "Right in A");
    EXPECT_EQ(Settings(*context, 9, 3), 'N');
    EXPECT_EQ(test::Access(context->session).Images().Parameters(9)[0], 'P');
    EXPECT_EQ(test::Access(context->session).Curves().Device(9).ExtIrMagnitude[2], std::vector<float>(kCurvePoints, 1.5f));
    EXPECT_TRUE(test::Access(context->session).Curves().Device(9).ExtIrPhase[2].empty()) << "zeros are no data";
    EXPECT_EQ(test::Access(context->session).Curves().Device(9).ExtIrOn[2], 1);
    EXPECT_EQ(context->store.external[9].names[2], "Right measured");
    EXPECT_EQ(context->store.external[9].values[20], 7);
    // A session load clears settings 46 and 91 and the admin flag on every loaded device, and
    // leaves their curves unsized.
    for (int slot : {2, 9}) {
        EXPECT_EQ(Settings(*context, slot, 91), 0) << "group bits are cleared by a session load";
        EXPECT_EQ(Settings(*context, slot, 46), 0);
        EXPECT_EQ(test::Access(context->session).Images().Work(slot).AdminFlag, 0);
        EXPECT_FALSE(test::Access(context->session).Curves().IsSized(slot)) << "no window shows it: no curves";
    }
    // Each loaded device is reported once as loaded from file, in slot order.
    EXPECT_EQ(calls, (std::vector<std::string>{"fir 2", "fir 9"}));
    EXPECT_EQ(context->store.groups[1].name, "Mains");
    EXPECT_EQ(context->store.groups[1].windowHandle, 255) << "window fields are reset";
    EXPECT_EQ(context->store.groupWindowTop[1], 600);
    EXPECT_EQ(context->store.views[9][0], 3);
    EXPECT_EQ(context->shell.lastPath, dir.filePath(QStringLiteral("FIR")));

    // The language file holds index 1 as two little-endian bytes.
    QFile language(SessionService::LanguageIndexPath(*context));
    ASSERT_TRUE(language.open(QIODevice::ReadOnly));
    EXPECT_EQ(language.readAll(), QByteArray::fromHex("0100"));
}

TEST_F(SessionServiceTest, FirstStartWithoutFilesGivesAnEmptyProjectAndTheDefaultFolder)
{
    // With no session files, the load still succeeds.
    EXPECT_TRUE(service->LoadSession());
    EXPECT_EQ(test::Access(context->session).Devices().FirstFreeDeviceSlot(), 1);
    // The last path then defaults to Preset/ under the program folder.
    EXPECT_EQ(context->shell.lastPath, dir.path() + QStringLiteral("/Preset/"));
}

TEST_F(SessionServiceTest, ABadSessionFileChangesNothing)
{
    // One file with format 8, and one with the right format but too short to read.
    const QByteArray bad[] = {QByteArray::fromHex("0800"), QByteArray::fromHex("0900ffff")};
    for (const QByteArray& bytes : bad) {
        // A restart for each file keeps the previous pass's device from hiding a failed load.
        Restart();
        AddDevice(*context, 1, "Loaded before");
        ASSERT_TRUE(WriteFileAtomically(SessionService::SessionPath(*context), bytes));
        // The stored path ends in CR LF, which the load drops.
        ASSERT_TRUE(WriteFileAtomically(SessionService::LastPathPath(*context), "/show/presets/\r\n"));
        EXPECT_FALSE(service->LoadSession());
        EXPECT_EQ(test::Access(context->session).Devices()[1].Name, "Loaded before");
        // Setting 91 still at 0x0F shows that the load's reset was not applied.
        EXPECT_EQ(Settings(*context, 1, 91), 0x0F);
        // The exit saves the last folder again; it must still be the stored one.
        EXPECT_EQ(context->shell.lastPath, QStringLiteral("/show/presets/"));
    }
}

TEST_F(SessionServiceTest, AnUnreadableSessionIsKeptAndNotOverwrittenByAnEmptyOne)
{
    services.lookup.texts[QStringLiteral("StrCantloadFile")] = QStringLiteral("Cannot load");
    // The right format mark, followed by 5000 bytes the reader cannot parse.
    const QByteArray damaged = QByteArray::fromHex("0900") + QByteArray(5000, '\x11');
    ASSERT_TRUE(WriteFileAtomically(SessionService::SessionPath(*context), damaged));
    EXPECT_FALSE(service->LoadSession());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].text.startsWith(QStringLiteral("Cannot load")));
    // A byte-for-byte copy is kept beside the file under the tmpPrj.prj.unreadable- prefix, and
    // the message names that copy.
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("tmpPrj.prj.unreadable-*")});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(dir.filePath(copies[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    EXPECT_TRUE(services.messages.shown[0].text.contains(copies[0]));

    // The exit with nothing loaded leaves the file as it was; the rest is saved.
    context->language.table.SetLanguageIndex(1);
    // With nothing loaded, SaveSession still returns true but leaves the damaged file untouched,
    // while the language index is written.
    ASSERT_TRUE(service->SaveSession());
    QFile session(SessionService::SessionPath(*context));
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    EXPECT_EQ(session.readAll(), damaged);
    session.close();
    QFile language(SessionService::LanguageIndexPath(*context));
    ASSERT_TRUE(language.open(QIODevice::ReadOnly));
    EXPECT_EQ(language.readAll(), QByteArray::fromHex("0100"));

    // Once the user has built a new session, that one is saved.
    AddDevice(*context, 3, "New");
    // Once a device exists, the session is written again and loads in the next run.
    ASSERT_TRUE(service->SaveSession());
    Restart();
    ASSERT_TRUE(service->LoadSession());
    EXPECT_EQ(test::Access(context->session).Devices()[3].Name, "New");
}

TEST_F(SessionServiceTest, ABadDeviceRecordCostsThatDeviceOnly)
{
    services.lookup.texts[QStringLiteral("StrDevicesLeftOut")] = QStringLiteral("Left out:");
    AddDevice(*context, 2, "Left");
    AddDevice(*context, 5, "Broken");
    AddDevice(*context, 9, "Right");
    // 200 fails the record range check on load, so slot 5 alone is dropped and group 1 stays used.
    test::Access(context->session).Devices()[5].Rs485Id = 200;  // beyond what the bus prefix carries
    context->store.groups[1].used = -1;
    ASSERT_TRUE(service->SaveSession());

    Restart();
    EXPECT_TRUE(service->LoadSession());
    EXPECT_EQ(test::Access(context->session).Devices()[2].Name, "Left");
    EXPECT_EQ(test::Access(context->session).Devices()[9].Name, "Right");
    EXPECT_FALSE(test::Access(context->session).Devices()[5].Present);
    EXPECT_EQ(context->store.groups[1].used, -1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    // One message names the dropped slot after the looked-up heading, and a copy of the file is
    // kept, as for an unreadable one.
    EXPECT_TRUE(services.messages.shown[0].text.contains(QStringLiteral("Left out: 5")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("tmpPrj.prj.unreadable-*")}).size(), 1);
}

TEST_F(SessionServiceTest, ProjectRoundTripKeepsGroupBits)
{
    AddDevice(*context, 4, "Delay tower");
    context->store.groups[0].used = -1;
    // members[16] is set so the round trip can be checked at the same index.
    context->store.groups[0].members[4 * 4] = -1;
    chosen = ProjectPath("show.prj");
    service->SaveProject();
    ASSERT_TRUE(QFile::exists(chosen));

    Restart();
    AddDevice(*context, 1, "Other project");
    // Slot 1 is active with its editor open, so opening another project must release it.
    test::Access(context->session).Devices()[1].Active = true;
    test::Access(context->session).Devices()[1].EditorOpen = true;
    context->store.views[1][5] = 7;
    chosen = ProjectPath("show.prj");
    ASSERT_TRUE(service->OpenProject());
    // Request 15 goes to slot 1, the only device of the open project.
    EXPECT_EQ(requester->SlotsSent(15), std::vector<int>{1}) << "the open project's devices are released";
    EXPECT_FALSE(test::Access(context->session).Devices()[1].Present);
    EXPECT_EQ(test::Access(context->session).Devices()[4].Name, "Delay tower");
    EXPECT_EQ(Settings(*context, 4, 91), 0x0F) << "a project keeps the group bits";
    EXPECT_EQ(Settings(*context, 4, 46), 0);
    EXPECT_EQ(test::Access(context->session).Images().Work(4).AdminFlag, 0);
    EXPECT_EQ(context->store.groups[0].members[16], -1);
    EXPECT_EQ(context->store.views[1][5], 0) << "the overview's state is cleared";
    // The open project's editor is closed before its tile, and only after that is the loaded
    // device's image reported.
    EXPECT_EQ(calls, (std::vector<std::string>{"editor 1", "tile 1", "fir 4"}));
}

TEST_F(SessionServiceTest, OpeningAProjectTellsEachLoadedDeviceOnceWhenEveryImageIsIn)
{
    AddDevice(*context, 2, "Left");
    AddDevice(*context, 9, "Right");
    chosen = ProjectPath("pair.prj");
    service->SaveProject();
    Restart();
    AddDevice(*context, 4, "Open");  // the open project: closed, never told of as loaded

    std::vector<std::string> heard;
    // Each signal checks that slot 9's work data and curves are already in, so even slot 2's
    // signal comes only after every image was loaded.
    QObject::connect(&context->session, &DeviceSession::ImageReplaced, [&](int slot, int kinds, int source) {
        heard.push_back("image " + std::to_string(slot) + " " + std::to_string(kinds) + " " + std::to_string(source));
        EXPECT_EQ(context->session.Work(9).ChannelNames[0], "Right in A") << "every image is in first";
        EXPECT_EQ(context->session.Curves().Device(9).ExtIrOn[2], 1);
    });
    QObject::connect(&context->session, &DeviceSession::ConnectionChanged,
                     [&](int slot, bool) { heard.push_back("connection " + std::to_string(slot)); });
    ASSERT_TRUE(service->OpenProject());
    const std::string all = " " + std::to_string(kImageAll) + " " + std::to_string(kFromFile);
    // One ImageReplaced per loaded device, with all image kinds and the file as source; none for
    // slot 4.
    EXPECT_EQ(heard, (std::vector<std::string>{"image 2" + all, "image 9" + all}));
    EXPECT_FALSE(context->session.Device(4).Present);
    EXPECT_EQ(Settings(*context, 9, 91), 0x0F) << "a project keeps its group bits";
}

TEST_F(SessionServiceTest, ABadProjectLeavesTheOpenProjectAsItWas)
{
    AddDevice(*context, 1, "Current");
    test::Access(context->session).Devices()[1].Active = true;
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* message;
    };
    // A foreign header, the right format mark with too few bytes, and an empty file all give the
    // same wrong format message.
    const Case cases[] = {
        {"foreign.prj", QByteArray("PK\x03\x04 not a project"), "Wrong format"},
        {"truncated.prj", QByteArray::fromHex("0900") + QByteArray(300, '\0'), "Wrong format"},
        {"empty.prj", QByteArray(), "Wrong format"},
    };
    services.lookup.texts[QStringLiteral("StrWrongFileFormat")] = QStringLiteral("Wrong format");
    services.lookup.texts[QStringLiteral("StrERROR")] = QStringLiteral("Error");
    for (const Case& c : cases) {
        chosen = ProjectPath(c.file);
        ASSERT_TRUE(WriteFileAtomically(chosen, c.bytes));
        services.messages.shown.clear();
        EXPECT_FALSE(service->OpenProject()) << c.file;
        ASSERT_EQ(services.messages.shown.size(), 1) << c.file;
        EXPECT_EQ(services.messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Error"));
        // The current device stays present and active, and no release request is sent.
        EXPECT_TRUE(test::Access(context->session).Devices()[1].Present && test::Access(context->session).Devices()[1].Active) << c.file;
        EXPECT_TRUE(requester->requests.empty()) << c.file;
    }
    // The user's files are never deleted, empty or not.
    for (const Case& c : cases) {
        EXPECT_TRUE(QFile::exists(ProjectPath(c.file))) << c.file;
    }

    services.messages.shown.clear();
    // A nonexistent file gets its own message and is not created by the attempt.
    chosen = ProjectPath("missing.prj");
    EXPECT_FALSE(service->OpenProject());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral(" File not found. Try again."));
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(SessionServiceTest, CancelledOrRefusedNamesDoNothing)
{
    AddDevice(*context, 1, "Current");
    // An empty choice counts as cancelled for both saving and opening.
    chosen.clear();
    service->SaveProject();
    EXPECT_FALSE(service->OpenProject());
    EXPECT_TRUE(services.messages.shown.empty()) << "a cancelled dialog says nothing";

    // A control character is refused, and the user is told why.
    services.lookup.texts[QStringLiteral("StrPleaseinputavalidname")] = QStringLiteral("valid name");
    chosen = ProjectPath("tab\there.prj");
    service->SaveProject();
    EXPECT_FALSE(service->OpenProject());
    // The same refused name, given to all four dialogs, produces four identical messages.
    EXPECT_FALSE(service->ChooseBackupFile(1));
    EXPECT_TRUE(service->OpenBackupFile(1).isEmpty());
    ASSERT_EQ(services.messages.shown.size(), 4);
    for (const auto& shown : services.messages.shown) {
        EXPECT_EQ(shown.text, QStringLiteral("valid name"));
    }
    // Nothing was written under Project, and the current device is untouched.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Project"))).isEmpty());
    EXPECT_TRUE(test::Access(context->session).Devices()[1].Present);
}

TEST_F(SessionServiceTest, AProjectThatCannotBeWrittenSaysSoInTheUsersLanguage)
{
    services.lookup.texts[QStringLiteral("StrCantWriteProject")] = QStringLiteral("No se ha podido escribir el proyecto en");
    chosen = dir.filePath(QStringLiteral("no such folder/show.prj"));
    service->SaveProject();
    ASSERT_EQ(services.messages.shown.size(), 1);
    // The message is the looked-up text, a space, then the full path.
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("No se ha podido escribir el proyecto en ") + chosen);
}

TEST_F(SessionServiceTest, ProjectPathsOutsideAsciiSaveAndOpen)
{
    AddDevice(*context, 1, "Escenario");
    // Folder and file names with letters outside ASCII.
    QDir(dir.path()).mkpath(QStringLiteral("Project/Gira Espa\u00f1a"));
    chosen = ProjectPath("Gira Espa\u00f1a/caf\u00e9 \u00e9t\u00e9.prj");
    service->SaveProject();
    ASSERT_TRUE(QFile::exists(chosen));
    Restart();
    ASSERT_TRUE(service->OpenProject());
    EXPECT_EQ(test::Access(context->session).Devices()[1].Name, "Escenario");
    // Both saving and opening succeed without any message.
    EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(SessionServiceTest, CloseProjectReleasesEveryLinkEvenWhenADeviceDoesNotAnswer)
{
    AddDevice(*context, 1, "Usb box", LinkType::Usb);
    AddDevice(*context, 2, "Lan box", LinkType::Lan);
    AddDevice(*context, 3, "Bus box", LinkType::Rs485);
    for (int slot : {1, 2, 3}) {
        test::Access(context->session).Devices()[slot].Active = true;
    }
    test::Access(context->session).Devices()[1].ComPort = 5;
    context->store.groups[2].used = -1;
    // Slot 1 fails its request, yet the release still goes to the other links and the project is
    // cleared.
    requester->failing = {1};

    EXPECT_TRUE(service->CloseProject());
    // Request 15 reaches every active slot on USB, LAN and RS-485, in slot order.
    EXPECT_EQ(requester->SlotsSent(15), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(test::Access(context->session).Devices().FirstFreeDeviceSlot(), 1);
    EXPECT_EQ(context->store.groups[2].used, 0);
    // Group 2, the only used group, is deleted through the hook and marked unused.
    EXPECT_EQ(calls.front(), "delete group 2");
    EXPECT_FALSE(test::Access(context->session).Curves().IsSized(1)) << "an absent slot's curves are released";
    EXPECT_EQ(test::Access(context->session).Curves().StorageBytes(1), 0u) << "and its imported responses";
}

TEST_F(SessionServiceTest, BackupFileMustMatchTheDevicesModel)
{
    QDir(dir.path()).mkpath(QStringLiteral("Backup"));
    AddDevice(*context, 1, "Box");  // model 4: mark 43
    const QString good = dir.filePath(QStringLiteral("Backup/good.bck"));
    const QString other = dir.filePath(QStringLiteral("Backup/other.bck"));
    // 2b00 is 43 as a little-endian 16-bit number and matches the mark above; 2c00 is 44, so it is
    // refused.
    ASSERT_TRUE(WriteFileAtomically(good, QByteArray::fromHex("2b00ffff")));
    ASSERT_TRUE(WriteFileAtomically(other, QByteArray::fromHex("2c00")));
    chosen = good;
    // A matching file returns its name without the folder and becomes the backup path.
    EXPECT_EQ(service->OpenBackupFile(1), QStringLiteral("good.bck"));
    EXPECT_EQ(service->BackupPath(), good);
    chosen = other;
    EXPECT_TRUE(service->OpenBackupFile(1).isEmpty());
    EXPECT_EQ(services.messages.shown.size(), 1);
    const QString empty = dir.filePath(QStringLiteral("Backup/empty.bck"));
    ASSERT_TRUE(WriteFileAtomically(empty, QByteArray()));
    chosen = empty;
    // An empty file is refused with a message and left on disk.
    EXPECT_TRUE(service->OpenBackupFile(1).isEmpty());
    EXPECT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(QFile::exists(empty)) << "the user's file is never deleted";
    // ChooseBackupFile takes the chosen name, here the empty file's, and fails once the dialog is
    // cancelled.
    EXPECT_TRUE(service->ChooseBackupFile(1));
    chosen.clear();
    EXPECT_FALSE(service->ChooseBackupFile(1));
}

// Only imported responses are written: every other channel of a present
// device stores one point, as an empty slot does, and the program keeps no
// curves for them. A file of an older program, zeros of the plot's length in
// every channel, opens without keeping the zeros and saves small again.
TEST_F(SessionServiceTest, OnlyImportedResponsesAreStoredAndOldZerosAreNotKept)
{
    test::Access(context->session).Devices()[5].Present = true;
    // Channel 4 holds an imported response; channel 6 is all zeros, which counts as no data.
    test::Access(context->session).Curves().Device(5).ExtIrMagnitude[4].assign(kCurvePoints, 3.0f);
    test::Access(context->session).Curves().Device(5).ExtIrMagnitude[6].assign(kCurvePoints, 0.0f);
    const SessionContent content = service->CollectContent();
    const SessionDeviceBlock& present = content.devices[4];
    // Even entries hold channel c's magnitude and odd entries its phase; all but channel 4's
    // magnitude are stored as a single zero.
    for (size_t c = 0; c < kMaxChannels; ++c) {
        ASSERT_EQ(present.curves[2 * c], c == 4 ? Curve(kCurvePoints, 3.0f) : Curve(1, 0.0f)) << c;
        ASSERT_EQ(present.curves[2 * c + 1], Curve(1, 0.0f)) << c;
    }
    // Slot 6 is absent, so every one of its curves is a single zero point.
    for (const Curve& curve : content.devices[5].curves) {
        ASSERT_EQ(curve, Curve(1, 0.0f));
    }

    SessionContent old = content;
    // Rewrites the one-point curves as full-length zeros, the form an older program wrote.
    for (Curve& curve : old.devices[4].curves) {
        if (curve.size() == 1) {
            curve.assign(kCurvePoints, 0.0f);
        }
    }
    ASSERT_TRUE(WriteFileAtomically(ProjectPath("old.prj"), WriteSessionContent(old)));
    Restart();
    chosen = ProjectPath("old.prj");
    ASSERT_TRUE(service->OpenProject());
    const DeviceCurves& opened = test::Access(context->session).Curves().Device(5);
    EXPECT_EQ(opened.ExtIrMagnitude[4], Curve(kCurvePoints, 3.0f));
    EXPECT_TRUE(opened.ExtIrPhase[4].empty());
    // Only channel 4's magnitude keeps storage: kCurvePoints floats.
    EXPECT_EQ(test::Access(context->session).Curves().StorageBytes(), kCurvePoints * sizeof(float))
        << "only the imported response takes storage";

    chosen = ProjectPath("new.prj");
    service->SaveProject();
    const qint64 oldSize = QFileInfo(ProjectPath("old.prj")).size();
    const qint64 newSize = QFileInfo(ProjectPath("new.prj")).size();
    // There are 24 curves per device and one is imported, so each of the other 23 shrinks from
    // kCurvePoints points to 1, at sizeof(float) bytes a point.
    EXPECT_EQ(oldSize - newSize, 23 * (kCurvePoints - 1) * static_cast<qint64>(sizeof(float)))
        << "the 23 curves of zeros keep one point each";
}

} // namespace
} // namespace olvo
