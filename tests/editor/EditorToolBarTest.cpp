// The editor's tool bar clicked as a user clicks it, with the device
// emulator on loopback: every item's guard and message, the window it opens
// with the poll held and announcements waiting, the window items enabled
// through every lock pass, the export's choice, the administrator's login
// and logout, the lock looks, the identify button and the factory recall on
// line and off line with each recall option.

#include "EditorEmulatorFixture.h"

#include "channel/ChannelFileFormats.h"
#include "channel/TestFiles.h"
#include "controls/SkinCommon.h"
#include "device/FactoryRecords.h"
#include "support/SessionTestAccess.h"

#include <QDir>

#include <functional>
#include <string>
#include <vector>

namespace olvo::test {
namespace {

// Clicks the editor's tool-bar items against the emulator over loopback and records each window
// the editor asks for. Every window hook of the fixture's EditorAround, and the channel-file
// chooser, is replaced by a lambda that notes a Call with the poll-hold and dialog-busy flags as
// they stand at that moment. That lets the tests check both which window opened and whether the
// poll was held then. Parameterised cases set a Device state (lock bits, administrator flag, on or
// off line, link) before one click and check the refusal message, the window, and that both flags
// and the command queue are clear afterwards. The factory-recall cases compare the result with a
// program built by BuildFactoryParameters.
struct Call {
    std::string what;
    bool pollHeld;
    bool dialogBusy;
};

class ToolBar : public EditorEmulatorFixture {
protected:
    // Each hook only notes its call. The export hook returns exportChoice, which is empty unless a
    // test sets it. The password hook also runs passwordWindow when set, so a test can write what
    // the real window would.
    ToolBar()
    {
        EditorAround& h = around;
        h.showProgramStore = [this](int, int mode) { Note("store " + std::to_string(mode)); };
        h.showProgramExport = [this](int) {
            Note("export");
            return exportChoice;
        };
        h.showProgramPassword = [this](int) { Note("program password"); };
        h.showPasswordPrompt = [this](int slot, int mode) {
            Note("password " + std::to_string(mode));
            if (passwordWindow) {
                passwordWindow(slot, mode);
            }
        };
        h.showAbout = [this](int) { Note("about"); };
        h.showGenerator = [this](int) { Note("generator"); };
        h.showFirmwareUpdate = [this](int) { Note("firmware"); };
        h.showSettings = [this](int, int page) { Note("settings " + std::to_string(page)); };
        h.showRestore = [this](int) { Note("restore"); };
        h.showBackup = [this](int) { Note("backup"); };
        h.showCopyDialog = [this](int) { Note("copy"); };
        h.resetPlotCursor = [this] { ++cursorResets; };
        h.highlightTile = [this](int slot, bool held) {
            Note("tile " + std::to_string(slot) + (held ? " on" : " off"));
        };
        // The Preset folder is made in the fixture's directory, where the export test writes its
        // file.
        QDir(dir.path()).mkpath(QStringLiteral("Preset"));
        // Returns answer as the chosen path; it is empty unless a test sets it.
        host.chooseChannelFile = [this](ChannelFileKind, bool, const QString&, const QString&) {
            Note("file dialog");
            return answer;
        };
    }
    // Closes the editor window, if the test opened one, before the fixture is torn down.
    ~ToolBar() override { if (host.Window()) host.Window()->close(); }

    void Note(const std::string& what)
    {
        // Takes the flags at call time, so a hook's Call shows whether the poll was held while
        // that window was open.
        calls.push_back({what, context.session.Links().PollHoldFlag, context.session.Links().DialogBusyFlag});
    }
    // Emits Clicked on the item's image button, the same signal a user's press gives.
    void Click(int item) { emit host.Window()->ImageBtn[static_cast<size_t>(item)]->Clicked(); }
    std::vector<std::string> Called() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls) {
            out.push_back(c.what);
        }
        return out;
    }
    DeviceSettings& Settings() { return test::Access(context.session).Images().Settings(kSlot); }
    ParameterRecord& Program() { return test::Access(context.session).Images().Parameters(kSlot); }
    // Bits 0 to 7 go to element 1 of the mask and bits 8 and up to element 0. For example, bit 12
    // sets 0x10 in element 0, and bit 3 sets 0x08 in element 1.
    void UserLock(int bit) { Settings().At(SettingsFieldId::UserLockMask, bit < 8 ? 1 : 0) |= static_cast<uint8_t>(1 << (bit % 8)); }
    // Same bit placement as UserLock, on the program's lock mask.
    void ProgramLock(int bit) { Program().Elem(param::ProgramLockMask, bit < 8 ? 1 : 0) |= static_cast<uint8_t>(1 << (bit % 8)); }
    void Admin(int16_t flag) { test::Access(context.session).Images().Work(kSlot).AdminFlag = flag; }
    QString Key(const char* key) const { return GetLanguageText(QString::fromLatin1(key)); }

    std::vector<Call> calls;
    int cursorResets = 0;
    // Empty means the export window was cancelled.
    std::optional<ProgramExport> exportChoice;
    std::function<void(int slot, int mode)> passwordWindow;
    QString answer;
};

// How the device stands when the item is clicked.
struct Device {
    // -1 on either lock leaves that mask untouched.
    int userLock = -1;     // a bit of the user-mode lock mask
    int programLock = -1;  // a bit of the program's lock mask
    int16_t admin = 0;
    bool active = true;
    LinkType link = LinkType::Lan;
};

struct ItemCase {
    const char* name;
    int item;
    Device device;
    const char* text;   // the refusal's key; nullptr: none
    const char* title;
    const char* call;   // the window opened; nullptr: none
};

class ToolBarItems : public ToolBar, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ToolBarItems, RunTheirGuardThenTheirWindowWithThePollHeld)
{
    const ItemCase& c = GetParam();
    Open(kSlot, 4);
    if (c.device.userLock >= 0) {
        UserLock(c.device.userLock);
    }
    if (c.device.programLock >= 0) {
        ProgramLock(c.device.programLock);
    }
    Admin(c.device.admin);
    test::Access(context.session).Devices()[kSlot].Active = c.device.active;
    test::Access(context.session).Devices()[kSlot].Link = c.device.link;
    // Drains commands sent while opening and setting up, so the final check sees only what the
    // click sent.
    Commands();
    Click(c.item);

    if (c.text) {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, Key(c.text));
        EXPECT_EQ(messages.shown[0].title, Key(c.title));
        // Item 12, the firmware update, refuses with an information icon; every other refusal in
        // these cases uses an exclamation.
        EXPECT_EQ(messages.shown[0].icon,
                  c.item == 12 ? MessageIcon::Information : MessageIcon::Exclamation);
    } else {
        // The streamed text is built only when the check fails, that is, when shown is not empty,
        // so indexing [0] is only done then.
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown[0].text.toStdString();
    }
    if (c.call) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, c.call);
        EXPECT_TRUE(calls[0].dialogBusy);
        // The settings window is the one that lets the poll go on.
        EXPECT_EQ(calls[0].pollHeld, c.item != 13);
    } else {
        EXPECT_TRUE(calls.empty()) << calls[0].what;
    }
    // The plot cursor is reset once per click, whether the item was refused or not.
    EXPECT_EQ(cursorResets, 1);
    // Both flags must be released once the window has returned.
    EXPECT_FALSE(context.session.Links().PollHoldFlag);
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    EXPECT_TRUE(Commands().empty());
}

// Store is refused by user lock bit 8 unless the administrator flag is set, while program lock bit
// 8 alone does not block it. Backup and save use bit 12, and the offline backup case expects the
// offline message even with that lock set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolBarItems,
    ::testing::Values(
        ItemCase{"StoreLockedForTheUser", 2, {.userLock = 8}, "StrFunctionLoackedlc", "StrStoreProgram", nullptr},
        ItemCase{"StoreLockedButAdministrator", 2, {.userLock = 8, .admin = 1}, nullptr, nullptr, "store 1"},
        ItemCase{"StoreLockedByTheProgramOnly", 2, {.programLock = 8}, nullptr, nullptr, "store 1"},
        ItemCase{"Recall", 3, {}, nullptr, nullptr, "store 0"},
        ItemCase{"GuiLock", 4, {}, nullptr, nullptr, "password 0"},
        ItemCase{"Login", 5, {}, nullptr, nullptr, "password 1"},
        ItemCase{"About", 6, {}, nullptr, nullptr, "about"},
        ItemCase{"Generator", 7, {}, nullptr, nullptr, "generator"},
        ItemCase{"RtaDoesNothing", 8, {}, nullptr, nullptr, nullptr},
        ItemCase{"FirmwareOverUsb", 12, {.link = LinkType::Usb}, "StrFunctionavailableinTCPIPmodeonly",
                 "StrFirmwareUpdate", nullptr},
        ItemCase{"FirmwareOverTheLan", 12, {}, nullptr, nullptr, "firmware"},
        ItemCase{"Settings", 13, {}, nullptr, nullptr, "settings 1"},
        ItemCase{"PanelLock", 15, {}, nullptr, nullptr, "password 10"},
        ItemCase{"Copy", 16, {}, nullptr, nullptr, "copy"},
        ItemCase{"RestoreOffline", 17, {.active = false}, "StrCantrestoreDeviceoffline", "StrRestorelc", nullptr},
        ItemCase{"Restore", 17, {}, nullptr, nullptr, "restore"},
        ItemCase{"BackupOfflineBeforeAnyLock", 18, {.userLock = 12, .active = false}, "StrCantbackupdeviceoffline",
                 "StrBackuplc", nullptr},
        ItemCase{"BackupOfALockedExport", 18, {.userLock = 12}, "StrCantBackuplockedfunction", "StrBackuplc", nullptr},
        ItemCase{"BackupOfALockedExportByTheAdministrator", 18, {.userLock = 12, .admin = 1}, nullptr, nullptr,
                 "backup"},
        ItemCase{"SaveOfALockedProgram", 1, {.programLock = 12}, "StrThecurrentprogramcantbeexported", "strSavelc",
                 nullptr},
        ItemCase{"SaveByTheAdministratorAsksForItsLocksFirst", 1, {.userLock = 12, .admin = 1}, nullptr, nullptr,
                 "export"}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST_F(ToolBar, WindowItemsStayEnabledWithTheirOwnTipsThroughTheLockPasses)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // The tip suffix that marks an item as not yet available; none of the listed items may carry
    // it.
    const QString notYet = QStringLiteral("\n") + Key("StrNotAvailableYet");
    for (int item : {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18}) {
        EXPECT_TRUE(e.ImageBtn[static_cast<size_t>(item)]->isEnabled()) << item;
        EXPECT_FALSE(e.ImageBtn[static_cast<size_t>(item)]->toolTip().endsWith(notYet)) << item;
    }
    EXPECT_EQ(e.ImageBtn[6]->toolTip(), Key("StrAbout"));
    // The GUI lock comes and goes: the items the lock pass leaves alone stay usable.
    Settings()[kGuiLockSettingsByte] = 1;
    e.SettingsChanged(kSlot);
    Settings()[kGuiLockSettingsByte] = 0;
    e.SettingsChanged(kSlot);
    for (int item : {5, 6, 15}) {
        EXPECT_TRUE(e.ImageBtn[static_cast<size_t>(item)]->isEnabled()) << item;
    }
    EXPECT_EQ(e.ImageBtn[6]->toolTip(), Key("StrAbout"));
    Click(6);
    EXPECT_EQ(Called(), (std::vector<std::string>{"about"}));
}

TEST_F(ToolBar, AnExportCancelledSavesNothingAndAChosenOneCarriesItsLocks)
{
    Open(kSlot, 4);
    Admin(1);
    for (int k = 0; k < 6; ++k) {
        // Gives the device a six-character administrator password, so the file can be checked for
        // not carrying it.
        Settings().At(SettingsFieldId::AdminPassword, k) = static_cast<uint8_t>("Adm1n!"[k]);
    }
    answer = dir.path() + QStringLiteral("/Preset/Show.o48");
    // With exportChoice empty the export counts as cancelled: no file dialog opens and no file is
    // written.
    Click(1);
    EXPECT_EQ(Called(), (std::vector<std::string>{"export"}));
    EXPECT_FALSE(QFile::exists(answer));

    calls.clear();
    // A chosen export carries a six-byte program password and two lock-mask bytes into the file.
    exportChoice = ProgramExport{{'s', 'h', 'o', 'w', '2', '4'}, {0x10, 0x01}};
    const ParameterRecord before = context.session.Parameters(kSlot);
    Click(1);
    EXPECT_EQ(Called(), (std::vector<std::string>{"export", "file dialog"}));
    const std::optional<ProgramFileData> file = ReadProgramFile(ReadTestFile(answer));
    ASSERT_TRUE(file);
    // The program part of the file's image block starts at kImageBlockParameterStart.
    const uint8_t* program = file->images.data() + kImageBlockParameterStart;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(program + param::ProgramPassword.image), 6), QByteArray("show24"));
    EXPECT_EQ(program[param::ProgramLockMask.image], 0x10);
    EXPECT_EQ(program[param::ProgramLockMask.image + 1], 0x01);
    EXPECT_EQ(file->images[SettingsOffset(SettingsFieldId::AdminPassword)], 0) << "the device's password stays home";
    // The choice goes into the file only; the session's program must equal the copy taken before
    // the click.
    EXPECT_EQ(context.session.Parameters(kSlot), before);
}

TEST_F(ToolBar, AnAdministratorLogsInIsOfferedTheProgramsPasswordAndLogsOut)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // A program locked with a password the administrator has not given.
    for (int k = 0; k < 6; ++k) {
        // A program password the administrator has not given, plus program lock bit 3 below.
        Program().Elem(param::ProgramPassword, k) = static_cast<uint8_t>("Other7"[k]);
    }
    ProgramLock(3);
    // Stands in for the login window: in mode 1 it sets AdminFlag through the session, as an
    // accepted login would.
    passwordWindow = [this](int slot, int mode) {
        if (mode == 1) {
            context.session.SetWorkWord(slot, WorkWord::AdminFlag, 0, 1);
        }
    };
    messages.answer = kMessageYes;
    // The login opens password mode 1. Because the program is locked under an unknown password, a
    // Yes/No question follows, and on Yes the program password window opens.
    Click(5);
    EXPECT_EQ(Called(), (std::vector<std::string>{"password 1", "program password"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, Key("StrPleaseinserttheprogrampassword") + QStringLiteral("\r\n") +
                                          Key("Strdoyouwanttocontinue"));
    EXPECT_EQ(messages.shown[0].title, Key("StrProgramLockedLc"));
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    // While logged in, item 5 shows the logout caption in orange with the logout tip.
    EXPECT_EQ(e.LblBtn[5]->Caption(), Key("StrLogoutlc"));
    EXPECT_EQ(e.LblBtn[5]->TextColour(), QColor(255, 128, 0));
    EXPECT_EQ(e.ImageBtn[5]->toolTip(), Key("StrAdminLogout"));

    // Logging out needs no window.
    calls.clear();
    // A second click with AdminFlag set logs out at once, with no window.
    Click(5);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(context.session.Work(kSlot).AdminFlag, 0);
    EXPECT_EQ(e.LblBtn[5]->Caption(), Key("StrLoginlc"));
    EXPECT_EQ(e.LblBtn[5]->TextColour(), QColor(192, 192, 192));

    // A login the window refused changes nothing, and asks nothing.
    passwordWindow = nullptr;
    messages.shown.clear();
    Click(5);
    EXPECT_EQ(Called(), (std::vector<std::string>{"password 1"}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(e.LblBtn[5]->Caption(), Key("StrLoginlc"));
}

TEST_F(ToolBar, TheLockButtonsShowWhatTheirWindowLeft)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // Mode 10 sets the panel lock and any other mode sets the GUI lock, written to the image only,
    // so the editor sees it only when it re-reads the settings.
    passwordWindow = [this](int slot, int mode) {
        const SettingsFieldId lock = mode == 10 ? SettingsFieldId::PanelLock : SettingsFieldId::GuiLock;
        context.session.SetSettingsByte(slot, lock, 0, 1, WriteMode::ImageOnly);
    };
    // After the window returns, the button turns orange, offers unlocking, and the editor reports
    // itself GUI-locked.
    Click(4);
    EXPECT_EQ(e.LblBtn[4]->TextColour(), QColor(255, 128, 0));
    EXPECT_EQ(e.ImageBtn[4]->toolTip(), Key("StrUnLockGUI"));
    EXPECT_TRUE(e.GuiLocked());
    Click(15);
    EXPECT_EQ(e.LblBtn[15]->TextColour(), QColor(255, 128, 0));
    EXPECT_EQ(e.ImageBtn[15]->toolTip(), Key("StrunLockPanel"));
}

TEST_F(ToolBar, TheIdentifyButtonShowsTheDeviceWhileHeldAndSendsOnce)
{
    FrmEditDevice& e = Open(kSlot, 4);
    Commands();
    // The press sends one identify-blink frame and highlights the slot's tile; the release sends
    // nothing more and clears both.
    emit e.ImageButtonIdentify->MouseDown(Qt::LeftButton, Qt::NoModifier, QPointF());
    EXPECT_TRUE(context.shell.identifyHeld);
    EXPECT_EQ(e.LblButtonIdentify->TextColour(), QColor(255, 128, 0));
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(kCmdIdentifyBlink, {})}));
    emit e.ImageButtonIdentify->MouseUp(Qt::LeftButton, Qt::NoModifier, QPointF());
    EXPECT_FALSE(context.shell.identifyHeld);
    EXPECT_EQ(e.LblButtonIdentify->TextColour(), QColor(192, 192, 192));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(Called(), (std::vector<std::string>{"tile 2 on", "tile 2 off"}));
}

TEST_F(ToolBar, AFactoryRecallOnLineHasTheDeviceTakeItsFactoryProgramAndReadsItBack)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // The device runs a program of its own, and so does the image.
    emulator.FillFactoryImage(0);
    const uint8_t gain[] = {0x02, 0x9E};
    emulator.SetMemory(0, kProgramAddress + static_cast<uint32_t>(param::OutputGainHigh.image), gain);
    Program().Elem(param::OutputGainHigh, 0) = 0x03;
    for (int k = 0; k < 16; ++k) {
        Program().Elem(param::ProgramName, k) = static_cast<uint8_t>("Old show        "[k]);
    }
    Settings()[39] = 4;
    // With user lock bit 9 set, the recall is refused with one message and no command.
    UserLock(9);
    Click(14);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, Key("StrRecallFactoryProgramlc"));
    EXPECT_TRUE(Commands().empty());

    // Element 0 holds bits 8 to 15, so clearing it removes bit 9.
    Settings().At(SettingsFieldId::UserLockMask, 0) = 0;
    messages.shown.clear();
    // Answering No to the overwrite question sends nothing.
    messages.answer = kMessageNo;
    Click(14);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, Key("StrThesystemwilloverwritethecurrentsettings") + QStringLiteral(", ") +
                                          Key("Strdoyouwanttocontinue"));
    EXPECT_TRUE(Commands().empty());

    messages.answer = kMessageYes;
    // On Yes the factory-program command goes first, and every later command is a memory read: the
    // read-back of the device.
    Click(14);
    const std::vector<uint8_t> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], kCmdFactoryProgram);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kCmdReadMemory), static_cast<long>(commands.size()) - 1);
    ParameterRecord factory;
    BuildFactoryParameters(4, factory);
    // The gain must equal the factory program's, not the device's earlier value or the old
    // image's.
    EXPECT_EQ(context.session.Parameters(kSlot).Elem(param::OutputGainHigh, 0), factory.Elem(param::OutputGainHigh, 0));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - P5: FACTORY PRESET"));
    // The device send must not stay suspended after the recall.
    EXPECT_FALSE(context.session.Links().SuspendDeviceSend);
}

struct RecallBitsCase {
    const char* name;
    uint8_t recallMode;
    bool inputMutesKept;
    int outputMutes;  // -1 the factory's, -2 the current ones, else the value
    bool linksKept;
};

class FactoryOffline : public ToolBar, public ::testing::WithParamInterface<RecallBitsCase> {};

TEST_P(FactoryOffline, BuildsTheFactoryProgramKeepingWhatTheRecallOptionsSay)
{
    const RecallBitsCase& c = GetParam();
    Open(kSlot, 4);
    // Off line, the recall is built in the program alone and must send no command.
    test::Access(context.session).Devices()[kSlot].Active = false;
    Settings().At(SettingsFieldId::RecallMode) = c.recallMode;
    Program()[param::InputMuteMask.record] = 0x05;
    Program()[param::OutputMuteMask.record] = 0x3C;
    // Every record byte from the input link mask through the output gain link mask is set to 0x0F,
    // so kept links show as 0x0F.
    for (int k = param::InputLinkMask.record; k <= param::OutputGainLinkMask.record; ++k) {
        Program()[k] = 0x0F;
    }
    // A non-flat tap on channel 5, so the flattening of every FIR is visible.
    test::Access(context.session).Images().Work(kSlot).FirTap(0, 5) = 1234;
    // The expected factory program is built over a copy of the current record, the same way the
    // recall builds it.
    ParameterRecord factory = context.session.Parameters(kSlot);
    BuildFactoryParameters(4, factory);
    messages.answer = kMessageYes;
    Commands();

    Click(14);

    const ParameterRecord& now = context.session.Parameters(kSlot);
    EXPECT_EQ(now[param::InputMuteMask.record], c.inputMutesKept ? 0x05 : factory[param::InputMuteMask.record]);
    // -1 expects the factory's output mutes, -2 the 0x3C set above, and any other value is
    // expected as written.
    const int outputs = c.outputMutes == -1 ? factory[param::OutputMuteMask.record] : c.outputMutes == -2 ? 0x3C : c.outputMutes;
    EXPECT_EQ(now[param::OutputMuteMask.record], outputs);
    EXPECT_EQ(now[param::OutputLinkMask.record], c.linksKept ? 0x0F : factory[param::OutputLinkMask.record]);
    EXPECT_EQ(now.Elem(param::ProgramName, 0), 'F');
    EXPECT_EQ(context.session.Work(kSlot).FirTap(0, 5), kUnitFirTap) << "every channel's FIR is flat";
    EXPECT_EQ(context.session.Work(kSlot).FirNames[5], "FLAT");
    EXPECT_TRUE(Commands().empty());
}

// As these expectations read the recall mode: 0x01 keeps input mutes, 0x04 keeps output mutes,
// 0x08 mutes all outputs (255), and 0x10 keeps links. With 0x0C both bits are set and all-muted is
// expected.
INSTANTIATE_TEST_SUITE_P(Cases, FactoryOffline,
                         ::testing::Values(RecallBitsCase{"NoOption", 0x00, false, -1, false},
                                           RecallBitsCase{"InputMutes", 0x01, true, -1, false},
                                           RecallBitsCase{"OutputMutes", 0x04, false, -2, false},
                                           RecallBitsCase{"AllOutputsMuted", 0x08, false, 255, false},
                                           RecallBitsCase{"AllMutedBeforeKept", 0x0C, false, 255, false},
                                           RecallBitsCase{"Links", 0x10, false, -1, true},
                                           RecallBitsCase{"Everything", 0x1D, true, 255, true}),
                         [](const ::testing::TestParamInfo<RecallBitsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olvo::test
