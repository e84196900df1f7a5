/*
 * Tests the splash form. Loading it fills the shell's paths under the context's root folder,
 * creates the program folders, removes temporary files left by killed saves, and starts a
 * single-shot 2-second timer. A tick of that timer shows the main window, then opens tiles and
 * restored group windows, or ends the program when the start failed. The fixture routes every hook
 * into one log so tests can compare the order of calls. A last test checks that each popup menu
 * choice reaches the right callback.
 */
#include "shell/FrmSplash.h"

#include "common/AtomicFile.h"
#include "shell/PopupMenus.h"
#include "support/FakeServices.h"
#include "support/KilledSave.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

TEST(FrmSplash, KeepsItsPixelSizeOnEveryScreen)
{
    // Both sizes are 585 × 333 pixels: 8775 × 96 / 1440 = 585 at 96 dpi, and 7020 × 120 / 1440 =
    // 585 at 120 dpi.
    EXPECT_EQ(FrmSplash::SizeInTwips(96), QSize(8775, 4995));
    EXPECT_EQ(FrmSplash::SizeInTwips(120), QSize(7020, 3996));
}

class FrmSplashTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::FakeServices services;
    // The context is rooted in the temporary folder, so every path and folder the load creates
    // lands there.
    ProcessorContext context{dir.path()};
    test::ShellAround hooks;
    std::vector<std::string> log;
    FrmSplash splash{context, hooks.Parts()};

    void SetUp() override
    {
        hooks.openDeviceTile = [this](int slot) { log.push_back("tile " + std::to_string(slot)); };
        // The group's used value is logged at the moment of the call, to show that it is set again
        // when the window opens.
        hooks.showGroupWindow = [this](int g, int32_t top, int32_t left) {
            // Group windows open after every tile, with their enable flag set again.
            log.push_back("group " + std::to_string(g) + " at " + std::to_string(top) + "," +
                          std::to_string(left) + " used " + std::to_string(context.store.groups[g].used));
        };
        hooks.showMainWindow = [this] {
            log.push_back("main");
            return true;
        };
        hooks.endProgram = [this] { log.push_back("end"); };
    }
};

TEST_F(FrmSplashTest, LoadBuildsPathsAndFoldersAndStartsTheTimer)
{
    splash.FormLoad();
    const ShellState& s = context.shell;
    EXPECT_EQ(s.versionText, QStringLiteral("0.1.7"));
    EXPECT_EQ(s.buildText, QStringLiteral("?"));
    EXPECT_EQ(s.aeqFolder, dir.path() + QStringLiteral("/AEQ"));
    EXPECT_EQ(s.handOffPath, dir.path() + QStringLiteral("/Bin/bin.ini"));
    EXPECT_EQ(s.wizardProgramPath, dir.path() + QStringLiteral("/Bin/Tiralo"));
    // The load must have created every one of these folders under the root.
    for (const char* folder : {"AEQ/Sessions", "AEQ/Tmp", "AEQ/Target", "AEQ/Post Target", "AEQ/IR", "AEQ/Project",
                               "FIR", "Preset", "Project", "Backup"}) {
        EXPECT_TRUE(QDir(dir.filePath(QString::fromLatin1(folder))).exists()) << folder;
    }
    // The decimal comma flag follows the locale, so this holds on any test machine.
    EXPECT_EQ(DecimalCommaFlag(), LocaleUsesDecimalComma());
    EXPECT_TRUE(splash.Timer1()->isActive());
    EXPECT_EQ(splash.Timer1()->interval(), 2000);
    EXPECT_TRUE(splash.Timer1()->isSingleShot());
}

// A save killed in the program's folders (a preset, the hand-off file)
// leaves its temporary file; the next start takes it once no save can still
// be under way, and nothing of the user's.
TEST_F(FrmSplashTest, LoadRemovesTheLeftoversOfKilledSaves)
{
    QStringList leftovers;
    for (const char* file : {"Preset/Main.prs", "Bin/bin.ini"}) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(WriteFileAtomically(path, QByteArray("kept")));
        bool killed = false;
        // Each save is killed part way through and must leave exactly one temporary file beside
        // the kept one.
        const QStringList left = test::KillInsideSave(path, QByteArray(64 * 1024, 'x'), &killed);
        ASSERT_TRUE(killed);
        ASSERT_EQ(left.size(), 1);
        const QString leftover = QFileInfo(path).absolutePath() + QLatin1Char('/') + left.front();
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Dating the leftover an hour back makes it old enough for the load to remove.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        leftovers.push_back(leftover);
    }
    splash.FormLoad();
    for (const QString& leftover : leftovers) {
        EXPECT_FALSE(QFile::exists(leftover)) << leftover.toStdString();
    }
    // Hidden files are listed too, so a dot-named leftover would also fail this check.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Preset"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Main.prs")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Bin"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("bin.ini")});
}

TEST_F(FrmSplashTest, ShowsNameAndVersionDarkAndCentred)
{
    splash.FormLoad();
    splash.show();
    QStringList texts;
    for (const QLabel* label : splash.findChildren<QLabel*>()) {
        texts.push_back(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("OlvoProcessor")));
    EXPECT_TRUE(texts.contains(QStringLiteral("v0.1.7")));
    const QRect screen = splash.screen()->availableGeometry();
    // The centre may be off by up to 2 pixels on either axis.
    EXPECT_LE(std::abs(splash.geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(splash.geometry().center().y() - screen.center().y()), 2);
    const QImage picture = splash.grab().toImage();
    EXPECT_LT(picture.pixelColor(5, 5).lightness(), 40) << "dark, as the controls";
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Counts the light pixels; the text must supply more than 200 of them.
            light += picture.pixelColor(x, y).lightness() > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 200) << "light text on the dark ground";
    // When the variable is set, the rendered picture is saved there for inspection.
    const QString folder = qEnvironmentVariable("OLVO_PICTURE_DIR");
    if (!folder.isEmpty()) {
        picture.save(folder + QStringLiteral("/Splash.png"));
    }
    // Stops the timer so its tick cannot fire after the test.
    splash.Timer1()->stop();
}

TEST_F(FrmSplashTest, TickOpensTilesThenRestoredGroupWindows)
{
    test::Access(context.session).Devices()[2].Present = true;
    test::Access(context.session).Devices()[9].Present = true;
    // Group 1 has a saved position and a nonzero window state; group 4 has neither, so it opens at
    // 0,0.
    context.store.groups[1].used = -1;
    context.store.groups[1].windowState = 5;
    context.store.groupWindowTop[1] = 300;
    context.store.groupWindowLeft[1] = 450;
    context.store.groups[4].used = -1;
    splash.Timer1Tick();
    // The main window comes first, then tiles in slot order, then group windows. The window state
    // of group 1 is reset to 0 afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"main", "tile 2", "tile 9", "group 1 at 300,450 used -1",
                                             "group 4 at 0,0 used -1"}));
    EXPECT_EQ(context.store.groups[1].windowState, 0);
}

TEST_F(FrmSplashTest, AFailedStartEndsTheProgramBeforeAnyTile)
{
    test::Access(context.session).Devices()[2].Present = true;
    // The hook reports success but marks a fatal start, which must end the program before any tile
    // opens.
    hooks.showMainWindow = [this] {
        log.push_back("main");
        context.shell.fatalStart = true;  // the system data did not load
        return true;
    };
    splash.Timer1Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"main", "end"}));
    log.clear();
    // A main window that fails to show ends the program. This hook logs nothing itself, so the log
    // holds only "end".
    hooks.showMainWindow = [] { return false; };
    splash.Timer1Tick();
    EXPECT_EQ(log, std::vector<std::string>{"end"});
}

TEST(PopupMenus, ChoicesReachTheWindowThatOpenedTheMenu)
{
    std::vector<std::string> calls;
    // Builds a callback that logs its name and the index it received.
    const auto target = [&calls](const char* name) {
        return [&calls, name](int i) { calls.push_back(std::string(name) + " " + std::to_string(i)); };
    };
    MenuTargets t;
    t.deviceListItemSelected = target("type");
    t.deviceListItemId = target("id");
    t.eqModeSelectedItem = target("eqmode");
    t.outXoverModeItemSelected = target("xmode");
    t.hpLpItemSelected = target("hplp");
    t.genModeItemSelected = target("gen");
    t.peqMenuItemSelected = target("peq in");
    t.peqOutMenuItemSelected = target("peq out");
    t.plotViewAllSelected = target("overview");
    t.presetMenuItemSelected = target("preset");
    struct Case {
        PopupMenu menu;
        int16_t owner;
        int index;
        const char* call;  // "" for none
    };
    // Generic owners 2 and 7 reach no target, while owners 5 and 6 both reach hplp. For Peq, owner
    // 0 goes to the input menu and owner 1 to the output menu. For Plot, only owner 2 is routed.
    // Presets are offset by the menu: Preset2 adds 10 (0 → 10) and Preset3 adds 20 (11 → 31).
    const Case cases[] = {
        {PopupMenu::Generic, 0, 4, "type 4"},     {PopupMenu::Generic, 1, 31, "id 31"},
        {PopupMenu::Generic, 2, 1, ""},           {PopupMenu::Generic, 3, 2, "eqmode 2"},
        {PopupMenu::Generic, 4, 3, "xmode 3"},    {PopupMenu::Generic, 5, 7, "hplp 7"},
        {PopupMenu::Generic, 6, 8, "hplp 8"},     {PopupMenu::Generic, 10, 1, "gen 1"},
        {PopupMenu::Generic, 7, 1, ""},           {PopupMenu::Peq, 0, 16, "peq in 16"},
        {PopupMenu::Peq, 1, 0, "peq out 0"},      {PopupMenu::Peq, 3, 0, ""},
        {PopupMenu::Plot, 0, 1, ""},              {PopupMenu::Plot, 2, 0, "overview 0"},
        {PopupMenu::Plot, 1, 0, ""},              {PopupMenu::Preset1, 0, 9, "preset 9"},
        {PopupMenu::Preset2, 0, 0, "preset 10"},  {PopupMenu::Preset3, 0, 11, "preset 31"},
    };
    for (const Case& c : cases) {
        calls.clear();
        RoutePopupChoice(c.menu, c.owner, c.index, t);
        // An empty call string marks a choice that must reach no callback.
        if (*c.call) {
            EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.call;
        } else {
            EXPECT_TRUE(calls.empty()) << int(c.owner);
        }
    }
    // With every target empty, the choice must simply do nothing.
    RoutePopupChoice(PopupMenu::Generic, 0, 1, MenuTargets{});  // a target not there yet: nothing
}

} // namespace
} // namespace olvo
