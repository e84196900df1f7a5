// The signal generator window on emulated devices, opened the way the
// editor's generator button opens it: what each control sends and what the
// device's memory holds then, a device's own settings shown without being
// changed, the switch to another device, the stop when it closes, the meter;
// the editor's group gain labels and generator caption; pictures.

#include "groups/EmulatedGroupFixture.h"

#include "controls/BarMeter.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "editor/EditorHost.h"
#include "groups/GeneratorWindow.h"
#include "groups/GroupWidgets.h"
#include "shell/PopupMenus.h"
#include "support/LeftOutWindows.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <cstdlib>

namespace olvo::test {
namespace {

// Emulated memory addresses of the five generator bytes, in the order the command carries them, so
// that DeviceBytes can be compared with a step's five parameters.
constexpr uint32_t kGeneratorBytes[] = {64, 65, 66, 93, 94};

class GeneratorWindowTest : public EmulatedGroupFixture {
protected:
    GeneratorWindowTest()
    {
        for (int slot : {1, 2}) {
            DeviceSettings& s = Access(context.session).Images().Settings(slot);
            s.At(SettingsFieldId::GeneratorType) = 1;
            s.At(SettingsFieldId::GeneratorOutputMask) = slot == 1 ? 15 : 3;
        }
        // Fills the borrowed generic menu. The mode test reads the visibility and check mark of
        // its first two entries.
        for (int k = 0; k < 40; ++k) {
            menu.addAction(QString::number(k));
        }
    }
    std::vector<uint8_t> DeviceBytes(int device)
    {
        std::vector<uint8_t> out;
        for (uint32_t a : kGeneratorBytes) {
            out.push_back(Memory(device, a));
        }
        return out;
    }
    FrmNoiseGenerator& Open(int slot)
    {
        // Open creates the window for the slot, or reuses the one already open. The reference
        // returned below assumes the window exists.
        generator.Open(slot);
        EXPECT_NE(generator.Window(), nullptr);
        return *generator.Window();
    }

    QMenu menu;
    MenuTargets targets;
    // The window borrows the fixture's menu through genericMenu, and popup choices are routed
    // through targets.
    GeneratorWindow generator{GeneratorOpenerSetup{.context = &context,
                                                   .genericMenu = [this] { return &menu; },
                                                   .targets = &targets}};
};

TEST_F(GeneratorWindowTest, EveryControlSendsTheFiveBytesAndTheDeviceKeepsThem)
{
    FrmNoiseGenerator& w = Open(1);
    // The caption is the language's generator title, followed by the slot's name and IP address
    // from its device record.
    EXPECT_EQ(w.windowTitle(),
              GetLanguageText(QStringLiteral("StrSIGNALGENERATOR")) + QStringLiteral(": Front fill - IP:127.0.0.1"));
    // Starts the frame count at zero so that each step must add exactly one frame.
    emulator.ClearFrames();
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<uint8_t> device;  // bytes 64, 65, 66, 93, 94 in the device's memory
    };
    // Each step's bytes follow from the one before: clearing input C takes the mask from 15 to 11
    // (bit 0x04), fader 25 sets level 25, and a typed 15 dBu is held at level 40.
    const Step steps[] = {
        {"enable", [&] { emit w.EnableButton()->Click(); }, {1, 1, 0, 15, 0}},
        {"white noise", [&] { emit w.TypeButton(0)->Click(); }, {1, 0, 0, 15, 0}},
        {"input C off", [&] { emit w.ChannelButton(2)->Click(); }, {1, 0, 0, 11, 0}},
        {"fader to -5 dBu", [&] { emit w.LevelFader()->SliderValueChanged(25); }, {1, 0, 25, 11, 0}},
        {"typed 15 dBu", [&] { emit w.LevelFader()->TextKeyPress(QStringLiteral("15")); }, {1, 0, 40, 11, 0}},
    };
    size_t frames = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(FramesOf(0).size(), ++frames);
        // Each frame is a generator command to address 5 carrying all five bytes, not only the one
        // that changed.
        EXPECT_EQ(FramesOf(0).back(), CommandFrame(5, kCmdGenerator, {s.device[0], s.device[1], s.device[2],
                                                                      s.device[3], s.device[4]}));
        EXPECT_EQ(DeviceBytes(0), s.device);
    }
    EXPECT_EQ(w.EnableButton()->myStatus(), 1);
    EXPECT_EQ(w.ChannelButton(2)->myStatus(), 0);
    // The fader shows the level minus 30, in dBu, so level 40 reads 10.
    EXPECT_EQ(w.LevelFader()->valueText(), QStringLiteral("10"));
    // Nothing is sent for the type or mode already set, nor for a typed word.
    emit w.TypeButton(0)->Click();
    // Mode 0 is the mode already set.
    w.GenModeItemSelected(0);
    emit w.LevelFader()->TextKeyPress(QStringLiteral("loud"));
    EXPECT_EQ(FramesOf(0).size(), frames);
    // The refused word brings up a wrong-value message captioned with the generator title.
    EXPECT_EQ(messages.shown.back().text, GetLanguageText(QStringLiteral("StrWrongValue")));
    EXPECT_EQ(messages.shown.back().title, GetLanguageText(QStringLiteral("StrNOISEGENERATOR")));
    SavePicture(w, QStringLiteral("generator_en.png"));
}

TEST_F(GeneratorWindowTest, TheModeListOffersInputBeforeProcessingThroughTheMainWindowsMenu)
{
    FrmNoiseGenerator& w = Open(1);
    // ModeClick takes the main window's generic menu with owner 10, shows entry 0 checked for mode
    // 0, and hides entry 1.
    w.ModeClick();
    EXPECT_EQ(context.shell.menuOwner, 10);
    EXPECT_TRUE(menu.actions()[0]->isVisible());
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_FALSE(menu.actions()[1]->isVisible());
    menu.hide();
    // Routing choice 0 back as that owner selects mode 0 again, which sends nothing.
    RoutePopupChoice(PopupMenu::Generic, context.shell.menuOwner, 0, targets);
    EXPECT_TRUE(FramesOf(0).empty()) << "the mode already set";
}

TEST_F(GeneratorWindowTest, ADevicesOwnTypeAndModeAreShownAndKeptUntilTheUserChanges)
{
    // Type 4 and injection 2 are set in slot 2's image before the window opens, so opening shows
    // them.
    Access(context.session).Images().Settings(2).At(SettingsFieldId::GeneratorType) = 4;        // sine
    Access(context.session).Images().Settings(2).At(SettingsFieldId::GeneratorInjection) = 2;   // output
    FrmNoiseGenerator& w = Open(2);
    EXPECT_EQ(w.TypeButton(4)->myStatus(), 1);
    EXPECT_FALSE(w.TypeButton(4)->isHidden());
    EXPECT_TRUE(w.TypeButton(5)->isHidden());
    EXPECT_EQ(w.ModeBox()->MyCaption(), context.language.names.generatorPointNames.at(2));
    EXPECT_FALSE(w.ChannelButton(1)->isHidden());
    EXPECT_TRUE(w.ChannelButton(2)->isHidden()) << "a 2-input device";
    EXPECT_EQ(context.session.Settings(2).At(SettingsFieldId::GeneratorType), 4) << "the refresh changes no byte";
    // Level 5 goes out with the device's own type 4, mode 2 and mask 3 untouched.
    emit w.LevelFader()->SliderValueChanged(5);
    EXPECT_EQ(DeviceBytes(1), (std::vector<uint8_t>{0, 4, 5, 3, 2}));
    SavePicture(w, QStringLiteral("generator_sine_en.png"));
}

TEST_F(GeneratorWindowTest, TheWindowFollowsTheEditorsDeviceAndStopsWhatItStartedWhenItCloses)
{
    FrmNoiseGenerator& w = Open(1);
    emit w.EnableButton()->Click();
    EXPECT_EQ(Memory(0, 64), 1);
    generator.Open(2);  // the editor now shows device 2: the same window serves it
    EXPECT_EQ(generator.Window(), &w);
    EXPECT_EQ(generator.Device(), 2);
    EXPECT_EQ(Memory(0, 64), 1) << "device 1 keeps sounding meanwhile";
    // The caption now names slot 2, not slot 1.
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("Front fill")) == false);

    // A poll that brings new bytes from the device shows them.
    context.session.SetSettingsByte(2, SettingsFieldId::GeneratorLevel, 0, 33, WriteMode::ImageOnly);
    EXPECT_EQ(w.LevelFader()->valueText(), QStringLiteral("3"));

    emulator.ClearFrames();
    generator.EditorLeft(2);  // the editor let device 2 go
    EXPECT_EQ(generator.Window(), nullptr);
    // Closing stops slot 1 with one frame that clears only enable; type 1, level 0 and mask 15 go
    // out as held.
    EXPECT_EQ(FramesOf(0), (std::vector<Bytes>{CommandFrame(5, kCmdGenerator, {0, 1, 0, 15, 0})}));
    EXPECT_EQ(Memory(0, 64), 0);
    EXPECT_TRUE(FramesOf(1).empty()) << "device 2 was not switched on by the window";
}

// The window opens wholly on the screen, centred on the available area of
// the screen of the window the user works in, as the editor does, even when
// that window sits at the screen's bottom edge.
TEST_F(GeneratorWindowTest, OpensCentredInsideTheScreen)
{
    // The main window sits 130 pixels above the bottom of the available area, and the generator
    // window opened with it as parent must still fit inside that area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.resize(area.width() / 2, 120);
    main.move(area.left() + 10, area.bottom() - 130);
    main.show();
    QApplication::setActiveWindow(&main);
    GeneratorWindow opener{GeneratorOpenerSetup{.context = &context,
                                                .parent = &main,
                                                .genericMenu = [this] { return &menu; }}};
    opener.Open(1);
    ASSERT_NE(opener.Window(), nullptr);
    const QRect frame = opener.Window()->frameGeometry();
    // Prints the frame's position and size when it falls outside the area.
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    // Centred, but for the frame allowed for before a window manager draws one.
    constexpr int kFrameAllowance = 40;
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), kFrameAllowance);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), kFrameAllowance);
    opener.Close();
}

TEST_F(GeneratorWindowTest, TheMeterShowsTheGeneratorLevelAndClip)
{
    FrmNoiseGenerator& w = Open(1);
    // SetMeter takes a level and a clip flag. Clip lights the clip lamp red, and no clip returns
    // it to dark grey.
    generator.SetMeter(-20.0, true);
    EXPECT_EQ(w.ClipLight()->Fill(), QColor(255, 0, 0));
    generator.SetMeter(-20.0, false);
    EXPECT_EQ(w.ClipLight()->Fill(), QColor(64, 64, 64));
    generator.SetMeter(-6.0, false);
    // Language 1 is loaded and the window refreshed, so that the saved picture shows that
    // language's texts.
    context.language.table.SetLanguageIndex(1);
    context.language.RefreshLanguage();
    w.Refresh();
    SavePicture(w, QStringLiteral("generator_es.png"));
}

TEST_F(GeneratorWindowTest, TheEditorShowsGroupGainsAndTheGeneratorCaption)
{
    EditorAround around;
    EditorHost editors(context, around.Parts());
    // Opens the editor for slot 1 with page tab (1, 0) selected, where label 12 is visible.
    editors.Open(1);
    FrmEditDevice& e = *editors.Window();
    e.SetPageTab(1, 0);
    // Inputs 0 and 2 of slot 1 join group 0. Step 215 gives code 635, 35 tenths above 600, which
    // shows as +3.5dB on their labels and on label 12.
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Stage"), Checks({{1, 0}, {1, 2}})), AddGroupRefusal::None);
    ops.SetGroupGainStep(0, 215);
    EXPECT_EQ(e.LabelGainGroup[0]->Caption(), QStringLiteral("+3.5dB"));
    // Input 1 is not a member and stays at 0 dB, which shows as an empty caption.
    EXPECT_EQ(e.LabelGainGroup[1]->Caption(), QString());
    EXPECT_EQ(e.LabelGainGroup[2]->Caption(), QStringLiteral("+3.5dB"));
    EXPECT_EQ(e.LabelGainGroup[12]->Caption(), QStringLiteral("+3.5dB"));
    EXPECT_FALSE(e.LabelGainGroup[12]->isHidden());
    // Step 120 gives code 540, 60 tenths below 600, which shows as -6dB.
    ops.SetGroupGainStep(0, 120);
    EXPECT_EQ(e.LabelGainGroup[0]->Caption(), QStringLiteral("-6dB"));
    e.SetPageTab(1, 5);
    EXPECT_TRUE(e.LabelGainGroup[12]->isHidden());
    ops.DeleteGroup(0);
    EXPECT_EQ(e.LabelGainGroup[0]->Caption(), QString()) << "back to 0 dB";

    FrmNoiseGenerator& w = Open(1);
    emit w.EnableButton()->Click();
    // Switching the generator on turns the text of editor button 7 orange; switching it off turns
    // it back to grey.
    EXPECT_EQ(e.LblBtn[7]->TextColour(), QColor(255, 128, 0));
    emit w.EnableButton()->Click();
    EXPECT_EQ(e.LblBtn[7]->TextColour(), QColor(192, 192, 192));
    e.close();
}

} // namespace
} // namespace olvo::test
