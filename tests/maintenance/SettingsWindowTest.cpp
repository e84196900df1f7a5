// The settings window's frame, the password prompt and the unlock dialog on
// the offscreen platform, against a fake request routine; and their pictures
// in both languages.

#include "maintenance/AccessPages.h"
#include "maintenance/AccessWindows.h"
#include "maintenance/DeviceLockPage.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/FrmDevLockPwd.h"
#include "maintenance/FrmPwd.h"
#include "maintenance/FrmSettings.h"
#include "maintenance/NamePages.h"
#include "maintenance/NetworkPages.h"
#include "maintenance/PasswordThrottle.h"

#include "controls/SkinCommon.h"
#include "devicelist/DeviceTiles.h"
#include "device/FactoryRecords.h"
#include "device/ProgramSettings.h"
#include "editor/FrmEditDevice.h"
#include "groups/GroupOperations.h"
#include "shell/ProcessorContext.h"
#include "support/FakeServices.h"
#include "support/ChannelAround.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::test {
namespace {

// Every test in this file works on device slot 3.
constexpr int kSlot = 3;

// The language table comes from the source tree named by OLVO_SOURCE_DIR. An empty array is
// returned when the file cannot be opened.
QByteArray LanguageFile()
{
    QFile file(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguages.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Renders the widget into a PNG inside a folder fixed at build time, creating the folder if
// needed. A failed save is reported as a non-fatal test failure.
void SavePicture(QWidget& w, const QString& name)
{
    const QString folder = QStringLiteral(OLVO_MAINTENANCE_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name));
}

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
    {
        // Routes the session's device requests to the fake, so tests can read back what was sent.
        Attach(fake, context.session);
        EXPECT_TRUE(context.language.table.LoadFromBytes(LanguageFile()));
        context.language.RefreshLanguage();
        DeviceRecord& d = Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.Active = true;
        d.ModelCode = 4;
        d.Link = LinkType::Usb;
        d.IpAddress = "USB";
        d.Name = "FOH LEFT";
        // Model 4's factory settings and parameters fill the device images, so every page has
        // values to show.
        Access(context.session).Images().Settings(kSlot) = *FactorySettings(4, ProgramSettings{});
        BuildFactoryParameters(4, Access(context.session).Images().Parameters(kSlot));
        // The address in use, as the device answers its LAN read.
        ReplyBuffer reply{};
        const uint8_t inUse[] = {192, 168, 0, 100, 255, 255, 255, 0, 192, 168, 0, 1};
        // The twelve bytes go in at offset 4, which leaves the reply's first four bytes zero.
        std::copy(std::begin(inUse), std::end(inUse), reply.begin() + 4);
        fake.replies[kSlot] = reply;
        // Every message box is answered yes unless a test changes this.
        messages.answer = kMessageYes;
    }

    FrmSettings& Open()
    {
        // The window is built only here, so state such as deviceUsageLocked must be set before
        // calling Open.
        window = std::make_unique<FrmSettings>(
            SettingsWindowSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle},
            kSlot);
        // Requests sent while the window was being built are discarded, so Writes reports only
        // what a test triggers.
        fake.requests.clear();
        return *window;
    }
    // The memory writes sent since the last call: address and first data byte.
    std::vector<std::pair<int, int>> Writes()
    {
        std::vector<std::pair<int, int>> out;
        for (const Request& r : fake.requests) {
            if (r.command == kCmdWriteMemory) {
                // The address is params[1] * 256 + params[2]. For example, 0 and 58 give 58, the
                // recall byte written in AnApplyRightAfterAnEditIsNotLost.
                out.emplace_back(r.params[1] * 256 + r.params[2], r.payload0);
            }
        }
        // Clearing here makes each call report only the writes sent since the previous call.
        fake.requests.clear();
        return out;
    }

    QTemporaryDir dir;
    FakeRequester fake;
    // Members are built in declaration order, so dir and fake already exist when the context takes
    // the temporary path and the requester.
    ProcessorContext context{dir.path(), &fake};
    FakeMessageSink messages;
    ScopedServices services{&context.language.table, &messages};
    int64_t now = 5000;
    // The throttle's clock reads now through this. Tests move time forward by raising now, with no
    // real waiting.
    PasswordThrottle throttle{[this] { return now; }};
    ShellAround shellParts;
    QMdiArea tileArea;
    ChannelAround channels{context};
    DeviceTiles tiles{context, shellParts, channels.handlers, &tileArea};
    DeviceUsageLock usageLock{context, tiles};
    GroupOperations groups{context.session, context.store};
    std::unique_ptr<FrmSettings> window;
};

TEST_F(SettingsWindowTest, OpensOnTheLabelsPageAndSwitchesPages)
{
    FrmSettings& w = Open();
    EXPECT_EQ(w.CurrentPage(), kLabelsPage);
    EXPECT_TRUE(w.Selector(kLabelsPage)->Lit());
    EXPECT_TRUE(w.PageFrame(kLabelsPage)->isVisibleTo(&w));
    EXPECT_EQ(w.Title(), GetLanguageText(QStringLiteral("StrSETTINGS")));
    EXPECT_EQ(w.windowTitle(), GetLanguageText(QStringLiteral("StrSettingsLC")));
    EXPECT_EQ(w.size(), QSize(TwipsToPixels(8175), TwipsToPixels(9555)));

    w.LblSetupClick(kRs485Page);
    EXPECT_EQ(w.CurrentPage(), kRs485Page);
    EXPECT_FALSE(w.Selector(kLabelsPage)->Lit());
    EXPECT_FALSE(w.PageFrame(kLabelsPage)->isVisibleTo(&w));
    EXPECT_TRUE(w.PageFrame(kRs485Page)->isVisibleTo(&w));
    // No usage lock on this device: no DEVICE LOCK page.
    EXPECT_FALSE(w.HasDeviceLockPage());
    EXPECT_FALSE(w.Selector(kDeviceLockPage)->isVisibleTo(&w));
    // With a 500 ms watcher, an apply button that toggles on every tick is lit once a second.
    EXPECT_EQ(w.Watcher()->interval(), 500);

    w.show();
    w.Selector(kExitSelector)->Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(SettingsWindowTest, TheDeviceLockPageIsThereForADeviceWithTheLock)
{
    // Set before Open so the window is built with the lock page.
    context.shell.deviceUsageLocked[kSlot] = true;
    FrmSettings& w = Open();
    EXPECT_TRUE(w.HasDeviceLockPage());
    EXPECT_TRUE(w.Selector(kDeviceLockPage)->isVisibleTo(&w));
}

TEST_F(SettingsWindowTest, ApplyBlinksWhileThePageHoldsEditsAndRestsWhenUndone)
{
    FrmSettings& w = Open();
    w.LblSetupClick(kRecallPage);
    w.WatcherTick();
    EXPECT_FALSE(w.PageChanged(kRecallPage));
    EXPECT_FALSE(w.ApplyButton(kRecallPage)->Lit());
    // Clicking a row is an edit. Clicking the same row again at 314 undoes it.
    w.Recall().RowClick(4);
    std::vector<bool> lit;
    for (int tick = 0; tick < 4; ++tick) {
        w.WatcherTick();
        lit.push_back(w.ApplyButton(kRecallPage)->Lit());
    }
    EXPECT_TRUE(w.PageChanged(kRecallPage));
    // Of four ticks, two are lit and the first two differ, so the button alternates rather than
    // staying lit.
    EXPECT_EQ(std::count(lit.begin(), lit.end(), true), 2);  // once a second
    EXPECT_NE(lit[0], lit[1]);
    w.Recall().RowClick(4);  // undone by hand
    w.WatcherTick();
    EXPECT_FALSE(w.PageChanged(kRecallPage));
    EXPECT_FALSE(w.ApplyButton(kRecallPage)->Lit());

    // The USER page's two sections blink by their own flags.
    Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    w.LblSetupClick(kUserPage);
    w.User().Password().NewBox()->setText(QStringLiteral("x"));
    w.WatcherTick();
    EXPECT_TRUE(w.PageChanged(kUserPage));
    EXPECT_FALSE(w.PageChanged(kUserLocksPair));
    // GROUP RESET has nothing to apply.
    w.LblSetupClick(kGroupResetPage);
    w.WatcherTick();
    // GROUP RESET has no apply button at all, so a null pointer is returned.
    EXPECT_EQ(w.ApplyButton(kGroupResetPage), nullptr);
}

TEST_F(SettingsWindowTest, AnApplyRightAfterAnEditIsNotLost)
{
    FrmSettings& w = Open();
    w.LblSetupClick(kRecallPage);
    w.Recall().RowClick(0);
    w.LabelApplyClick(kRecallPage);  // before any tick of the watcher
    // A single write, to address 58 with value 11. That is the value row 0 stands for, as the
    // recall page shows at 349.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{58, 11}}));
}

TEST_F(SettingsWindowTest, ChangesMadeElsewhereShowUnlessThePageHoldsEdits)
{
    FrmSettings& w = Open();
    w.Recall().RowClick(0);  // the user's edit, not yet applied
    // A poll brings the device's own changes into the image.
    context.session.SetSettingsByte(kSlot, SettingsFieldId::RecallMode, 0, 0x11, WriteMode::ImageOnly);
    context.session.SetSettingsByte(kSlot, SettingsFieldId::PreventClip, 0, 0, WriteMode::ImageOnly);
    context.session.SetSettingsByte(kSlot, SettingsFieldId::BusId, 0, 12, WriteMode::ImageOnly);
    // The recall page holding the edit keeps the user's 11. The output and RS485 pages hold no
    // edits, so they follow the image.
    EXPECT_EQ(w.Recall().Recall(), 11);
    EXPECT_FALSE(w.Output().Toggle()->Lit());
    EXPECT_EQ(w.Rs485().ChosenId(), 12);
    EXPECT_EQ(w.Rs485().CurrentId()->Caption(), QStringLiteral("12"));

    w.Labels().ChannelBox(0)->setText(QStringLiteral("Kick"));
    const uint8_t vox[] = {'V', 'o', 'x', ' ', ' ', ' '};
    // Row 0 of the output names appears in channel box 4. While box 0 holds an edit, the labels
    // page keeps showing its old text.
    context.session.SetParameterRow(kSlot, param::OutputNames, 0, vox, WriteMode::ImageOnly);
    EXPECT_EQ(w.Labels().ChannelBox(4)->text(), QStringLiteral("CH-1"));  // the page holds an edit
    // Restoring box 0's original text clears the edit, so the refresh that follows takes the
    // image's name without its padding spaces.
    w.Labels().ChannelBox(0)->setText(QStringLiteral("CH-A"));            // undone
    w.RefreshFormSettings(kSlot);
    EXPECT_EQ(w.Labels().ChannelBox(4)->text(), QStringLiteral("Vox"));

    // Cancel drops the edit and shows the device's value.
    w.LabelCancelClick(kRecallPage);
    EXPECT_EQ(w.Recall().Recall(), 0x11);
    EXPECT_TRUE(Writes().empty());
}

// The password prompt of the editor's three access buttons.
class PasswordPromptTest : public SettingsWindowTest {
protected:
    PasswordPromptTest()
    {
        DeviceSettings& s = Access(context.session).Images().Settings(kSlot);
        const std::string admin = "BOSS  ";
        const std::string user = "crew  ";
        // The admin password goes in at settings byte 40 and the user password at 49, each padded
        // with spaces to six characters. Typing the password without the padding matches.
        std::copy(admin.begin(), admin.end(), s.bytes.begin() + 40);
        std::copy(user.begin(), user.end(), s.bytes.begin() + 49);
    }
    std::unique_ptr<FrmPwd> Prompt(PasswordPromptMode mode)
    {
        return std::make_unique<FrmPwd>(PasswordPromptSetup{.session = &context.session, .throttle = &throttle}, kSlot, mode);
    }
};

TEST_F(PasswordPromptTest, ARightPasswordTogglesTheStateOfItsMode)
{
    // The cases run in order on one session, so each starts from the state the previous one left.
    // The second GUI case unlocks what the first locked, and the title names the action the
    // current state offers. GUI lock is byte 55, panel lock byte 57, and admin login writes
    // nothing to the device.
    const struct {
        PasswordPromptMode mode;
        const char* password;
        const char* title;
        std::vector<std::pair<int, int>> writes;
        int gui;
        int panel;
        int admin;
    } cases[] = {
        {PasswordPromptMode::GuiLock, "crew", "StrLockGUI", {{55, 1}}, 1, 0, 0},
        {PasswordPromptMode::GuiLock, "crew", "StrUnLockGUI", {{55, 0}}, 0, 0, 0},
        {PasswordPromptMode::PanelLock, "crew", "StrLockPanel", {{57, 1}}, 0, 1, 0},
        {PasswordPromptMode::AdminLogin, "BOSS", "StrAdminLogin", {}, 0, 1, 1},  // the device hears nothing of it
        {PasswordPromptMode::AdminLogin, "BOSS", "StrAdminLogout", {}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto prompt = Prompt(c.mode);
        EXPECT_EQ(prompt->StateTitle()->Caption(), GetLanguageText(QString::fromLatin1(c.title)));
        EXPECT_EQ(prompt->PasswordBox()->echoMode(), QLineEdit::Password);
        prompt->PasswordBox()->setText(QString::fromLatin1(c.password));
        prompt->CheckPassword();
        EXPECT_EQ(prompt->result(), QDialog::Accepted);
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(context.session.Settings(kSlot)[55], c.gui);
        EXPECT_EQ(context.session.Settings(kSlot)[57], c.panel);
        EXPECT_EQ(context.session.Work(kSlot).AdminFlag, c.admin);
    }
    // A lock byte of another value than 0 or 1 becomes 0.
    Access(context.session).Images().Settings(kSlot)[55] = 2;
    auto prompt = Prompt(PasswordPromptMode::GuiLock);
    prompt->PasswordBox()->setText(QStringLiteral("crew"));
    prompt->CheckPassword();
    EXPECT_EQ(context.session.Settings(kSlot)[55], 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PasswordPromptTest, AWrongPasswordChangesNothingAndThreeMakeTheNextWait)
{
    auto prompt = Prompt(PasswordPromptMode::AdminLogin);
    // Case and extra characters matter, so each of these is wrong. Each attempt clears the box and
    // shows one information box.
    for (const char* wrong : {"boss", "crew", "BOSS!"}) {
        prompt->PasswordBox()->setText(QString::fromLatin1(wrong));
        prompt->CheckPassword();
        EXPECT_TRUE(prompt->PasswordBox()->text().isEmpty());
    }
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrWrongPassword")));
    EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrInsertPassword")));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(context.session.Work(kSlot).AdminFlag, 0);
    // The right password now waits; the controls say so.
    EXPECT_FALSE(prompt->OkButton()->isEnabled());
    prompt->PasswordBox()->setText(QStringLiteral("BOSS"));
    prompt->CheckPassword();
    EXPECT_EQ(context.session.Work(kSlot).AdminFlag, 0);
    // Only after kWaitMs has passed on the fake clock is the same password accepted.
    now += PasswordThrottle::kWaitMs;
    prompt->CheckPassword();
    EXPECT_EQ(context.session.Work(kSlot).AdminFlag, 1);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(PasswordPromptTest, TheLoginButtonLogsOutWithoutAPrompt)
{
    // The parent and anchor callbacks return null, so no real window hierarchy is needed.
    AccessWindows access(AccessWindowsSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle,
                                       .parent = []() -> QWidget* { return nullptr; }, .promptAnchor = [](int) -> QWidget* { return nullptr; }});
    EditorAccess& editorAccess = access;
    Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    // With the admin already logged in, this call clears the flag directly, and no modal dialog is
    // left open.
    editorAccess.ShowPasswordPrompt(kSlot, 1);
    EXPECT_EQ(context.session.Work(kSlot).AdminFlag, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every page and the two prompts, in English and in Spanish.
class Pictures : public SettingsWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(Pictures, EveryPageInBothLanguages)
{
    const int language = GetParam();
    // Language 0 is the table's default; 1 is chosen explicitly as Spanish.
    if (language == 1) {
        ASSERT_TRUE(context.language.Choose(language));
    }
    const QString suffix = language == 1 ? QStringLiteral("_es.png") : QStringLiteral("_en.png");
    // The lock is set and the admin is logged in so that every page, including DEVICE LOCK, can be
    // drawn.
    context.shell.deviceUsageLocked[kSlot] = true;
    Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    FrmSettings& w = Open();
    // The names follow the page indices 0 to kSettingsPageCount - 1, so their order must match the
    // page numbering.
    const char* names[] = {"lan", "labels", "recall", "user", "admin", "rs485", "output", "group_reset", "device_lock"};
    // These edits make the pictures show pending changes. They also keep the lock page in its edit
    // view at 496.
    w.User().LockClick(7);
    w.User().LockClick(11);
    w.DeviceLock()->RowClick(1);
    w.DeviceLock()->SpinnerClick(1, 49);
    for (int page = 0; page < kSettingsPageCount; ++page) {
        w.LblSetupClick(page);
        // One tick brings the apply buttons up to date before the picture is taken.
        w.WatcherTick();
        SavePicture(w, QStringLiteral("settings_%1%2").arg(QString::fromLatin1(names[page]), suffix));
    }
    // With the flag cleared, the prompt opens in login mode.
    Access(context.session).Images().Work(kSlot).AdminFlag = 0;
    FrmPwd prompt(PasswordPromptSetup{.session = &context.session, .throttle = &throttle}, kSlot, PasswordPromptMode::AdminLogin);
    prompt.PasswordBox()->setText(QStringLiteral("abc"));
    SavePicture(prompt, QStringLiteral("password_prompt") + suffix);
    FrmDevLockPwd unlock(usageLock, throttle, kSlot);
    SavePicture(unlock, QStringLiteral("unlock_dialog") + suffix);

    // The unlock view of the lock page.
    fake.probeLength = 16;
    ReplyBuffer record{};
    const uint8_t bytes[] = {0xF0, 0x90, 1, 66, 0x10, 3, 0, 10, 0, 48, 0, 7, 0, 49, 5, 0xF7};
    std::copy(std::begin(bytes), std::end(bytes), record.begin());
    fake.replies[kSlot] = record;
    usageLock.ProbeDevice(kSlot);
    EXPECT_FALSE(w.DeviceLock()->UnlockView());  // the page holds the edits made above
    // Cancel drops the pending edits, and only then does the page switch to its unlock view.
    w.LabelCancelClick(kDeviceLockPage);
    ASSERT_TRUE(w.DeviceLock()->UnlockView());
    EXPECT_EQ(w.DeviceLock()->TimeOfUse()->Caption(), QStringLiteral("2 D: 1 H: 5 M"));
    SavePicture(w, QStringLiteral("settings_device_unlock") + suffix);
}

INSTANTIATE_TEST_SUITE_P(Languages, Pictures, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Spanish" : "English"; });

} // namespace
} // namespace olvo::test
