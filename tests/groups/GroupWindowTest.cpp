// The group windows and the add-group dialog offscreen, on the fake request
// routine: strips in slot and input order, the scroll range, gain typed and
// moved, the mute button, collapsing, closing with and without deleting, the
// dialog's choices and refusals; and pictures of both in both languages.

#include "groups/FrmAddGroup.h"
#include "groups/GroupFixture.h"
#include "groups/GroupTestSupport.h"
#include "groups/GroupWindows.h"
#include "groups/GroupWidgets.h"

#include "controls/Buttons.h"
#include "controls/Faders.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "shell/MeterPollTimer.h"
#include "support/ChannelAround.h"
#include "support/ShellAround.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace olvo::test {
namespace {

// Runs the group windows and the add-group dialog offscreen on top of GroupFixture. The
// constructor loads the shipped language file and names the devices at indices 1 to 3. It also
// records each editor a strip opens and lets a test answer the add-group dialog while it is shown.
class GroupWindowTest : public GroupFixture {
protected:
    GroupWindowTest()
    {
        // GroupsLanguageFile gives empty bytes when the file cannot be opened, so LoadFromBytes is
        // what reports it; a non-fatal EXPECT is used because gtest's fatal assertions cannot sit
        // in a constructor.
        EXPECT_TRUE(context.language.table.LoadFromBytes(GroupsLanguageFile()));
        context.language.RefreshLanguage();
        AddDevice(3, 3, false);
        Access(context.session).Devices()[1].Name = "Front fill";
        Access(context.session).Devices()[2].Name = "Monitors";
        Access(context.session).Devices()[3].Name = "Delay tower";
        // Double-clicking a strip ends here instead of opening an editor, so a test reads the
        // chosen slots from editorsOpened.
        around.openEditor = [this](int slot) { editorsOpened.push_back(slot); };
        // The dialog is shown rather than run modally so the test keeps control; with no
        // answerDialog set it is simply left open and unanswered.
        windows.runDialog = [this](FrmAddGroup& dialog) {
            dialog.show();
            if (answerDialog) {
                answerDialog(dialog);
            }
        };
    }
    // Marks the test failed, without stopping it, when Show gives no window for the group.
    FrmGroupEdit& Window(int group)
    {
        FrmGroupEdit* w = windows.Show(group);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Each (slot, input) pair is marked Chosen at its MemberIndex, the group is added through ops
    // as "Stage <group>" and its window shown; group 0 thus becomes "Stage 0", the title the first
    // test checks. A pair listed twice just marks the same check again.
    FrmGroupEdit& MakeGroupWindow(const std::vector<std::pair<int, int>>& members, int group = 0)
    {
        ChannelChecks checks{};
        for (auto [slot, input] : members) {
            checks[static_cast<size_t>(MemberIndex(slot, input))] = ChannelCheck::Chosen;
        }
        EXPECT_EQ(ops.AddGroup(group, QStringLiteral("Stage %1").arg(group), checks), AddGroupRefusal::None);
        FrmGroupEdit& w = Window(group);
        w.InitFrmGroup();  // an edited group's window is built again, as after the dialog
        return w;
    }
    // Relabelling after the refresh makes windows that are already built take the new texts;
    // dialogs built afterwards read them on their own.
    void SetLanguage(int index)
    {
        context.language.table.SetLanguageIndex(index);
        context.language.RefreshLanguage();
        context.language.windows.RelabelAll();
    }
    // The expected sizes below are written in twips, as sums of margins and panes, and converted
    // the same way the windows convert them.
    static int Px(double twips) { return TwipsToPixels(twips); }

    FakeMessageSink messages;
    // Declared after messages, so the sink exists when it is handed over with the language table.
    ScopedServices languageServices{&context.language.table, &messages};
    // The device tiles the strips reach; the editor they open is watched.
    std::vector<int> editorsOpened;
    ShellAround around;
    QMdiArea tileArea;
    ChannelAround channels{context};
    DeviceTiles tiles{context, around, channels.handlers, &tileArea};
    PollMeters meters{context.session, context.view, around};
    // Declared after tiles and meters, which it takes by reference, because members are built in
    // declaration order.
    GroupWindows windows{GroupWindowsSetup{.context = &context, .ops = &ops}, tiles, meters};
    std::function<void(FrmAddGroup&)> answerDialog;
};

TEST_F(GroupWindowTest, StripsFollowSlotAndInputOrderWhateverTheOrderChosen)
{
    // Only device 2 gets a tile, so its strips show the tile's link text while device 1 falls back
    // to its address.
    tiles.OpenDeviceTile(2);
    ASSERT_NE(tiles.Tile(2), nullptr);
    tiles.Tile(2)->ShowAddress(QStringLiteral("IP:127.0.0.3"));
    // Members are given out of order and come out sorted by slot, then input: (1,1) in row 0,
    // (2,0) in row 1, (2,1) in row 2.
    FrmGroupEdit& w = MakeGroupWindow({{2, 0}, {1, 1}, {2, 1}});
    struct Row {
        int slot;
        int input;
        const char* name;
        const char* channel;
    };
    const Row rows[] = {{1, 1, "Front fill", "CH-B"}, {2, 0, "Monitors", "CH-A"}, {2, 1, "Monitors", "CH-B"}};
    int r = 0;
    for (const Row& row : rows) {
        const int m = MemberIndex(row.slot, row.input);
        EXPECT_EQ(w.StripRow(m), r++);
        EXPECT_EQ(w.StripName(m), QString::fromLatin1(row.name));
        EXPECT_EQ(w.StripChannel(m), QString::fromLatin1(row.channel));
        // The link text as the device's tile shows it; the address without a tile.
        EXPECT_EQ(w.StripLink(m), row.slot == 2 ? QStringLiteral("IP:127.0.0.3") : QStringLiteral("127.0.0.2"));
    }
    // The title label keeps the name's case; the window title is upper-cased.
    EXPECT_EQ(w.TitleLabel()->Caption(), QStringLiteral("Group: Stage 0"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("GROUP: Stage 0"));
    EXPECT_TRUE(w.ScrollBar()->isHidden());
    // Three strips need no scroll bar, so the width has no 300-twip bar term.
    EXPECT_EQ(w.width(), Px(120 + 885 + 120 + 4515 + 120));
    EXPECT_EQ(w.height(), Px(840 + 4275 + 120));
}

TEST_F(GroupWindowTest, TheScrollBarShowsFromSixteenStripsAndReachesTheLastOne)
{
    // Four devices of four inputs give the 16 strips that slots 4 to 7 supply below.
    for (int slot = 4; slot <= 7; ++slot) {
        AddDevice(slot, 4, true);
    }
    struct Case {
        int strips;
        bool scroll;
        int maximum;
    };
    // The range grows by one per strip past 15: 16 strips give a maximum of 1 and 20 give 5.
    for (const Case& c : {Case{15, false, 0}, Case{16, true, 1}, Case{20, true, 5}}) {
        SCOPED_TRACE(c.strips);
        // Strips 0..15 on slots 4..7, the rest on slot 1.
        std::vector<std::pair<int, int>> members;
        for (int k = 0; k < c.strips; ++k) {
            // k from 0 to 15 maps to slot 4 + k / 4 and input k % 4 (k = 5 is slot 5, input 1); k
            // from 16 up lands on slot 1, inputs 0 to 3.
            members.emplace_back(k < 16 ? 4 + k / 4 : 1, k % 4);
        }
        FrmGroupEdit& w = MakeGroupWindow(members, 1);
        EXPECT_EQ(!w.ScrollBar()->isHidden(), c.scroll);
        if (!c.scroll) {
            EXPECT_EQ(w.width(), Px(120 + 885 + 120 + 4515 + 120));
            continue;
        }
        EXPECT_EQ(w.ScrollBar()->ucmMax(), c.maximum);
        // The shown bar widens the window by 300 twips.
        EXPECT_EQ(w.width(), Px(120 + 885 + 120 + 4515 + 300 + 120));
        w.ScrollTo(1);
        // Each scroll step lifts the strip area by 285 twips.
        EXPECT_EQ(w.StripArea()->y(), -Px(285));
        w.ScrollTo(c.maximum);
        // The last strip lies wholly inside the viewport at the end of the range.
        const int lastBottom = w.StripArea()->y() + w.StripArea()->height();
        // Allowed one pixel short, as twips round to whole pixels.
        EXPECT_LE(lastBottom, w.Viewport()->height());
        EXPECT_GE(lastBottom, w.Viewport()->height() - 1);
        // Rebuilding the window returns the scroll bar and the strip area to the top.
        w.InitFrmGroup();
        EXPECT_EQ(w.ScrollBar()->ucmValue(), 0);
        EXPECT_EQ(w.StripArea()->y(), 0);
    }
}

TEST_F(GroupWindowTest, GainIsMovedOrTypedAndANumberIsRequired)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {2, 1}});
    // The fader reads in tenths of a decibel from -18 at position 0, and the gain code is the
    // position plus 420: position 0 gives code 420 and "-18".
    w.GainMoved(0);
    EXPECT_EQ(ops.GainCode(0), 420);
    EXPECT_EQ(w.GainFader()->valueText(), QStringLiteral("-18"));
    // A typed 15 puts the fader at 300, code 720, which shows "12".
    w.GainTyped(QStringLiteral("15"));
    EXPECT_EQ(ops.GainCode(0), 720);
    EXPECT_EQ(w.GainFader()->SlVal(), 300);
    EXPECT_EQ(w.GainFader()->valueText(), QStringLiteral("12"));
    // Text that is not a number leaves the gain as it was and shows exactly one message, the
    // wrong-value text under the gain title.
    w.GainTyped(QStringLiteral("-"));
    EXPECT_EQ(ops.GainCode(0), 720);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrWrongValue")));
    EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrGAIN")));
    // A gain set elsewhere (another window, a project) reaches the fader.
    ops.SetGroupGainStep(0, 175);
    EXPECT_EQ(w.GainFader()->valueText(), QStringLiteral("-0.5"));
}

TEST_F(GroupWindowTest, TheMuteButtonShowsAndSetsTheMembersMute)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {2, 1}});
    EXPECT_EQ(w.MuteShape()->Fill(), QColor(100, 100, 100));
    // One of the two members muted gives yellow once the parameter change is signalled.
    SetMuted(1, 0, true);
    ops.AlignMuteFlag(0);
    emit context.session.ParameterFieldChanged(1, 3, 0, 0, 1);
    EXPECT_EQ(w.MuteShape()->Fill(), QColor(255, 255, 0));
    // From the mixed state a click mutes every member (red); the next click unmutes them all
    // (grey).
    w.MuteClick();
    EXPECT_TRUE(Muted(1, 0) && Muted(2, 1));
    EXPECT_EQ(w.MuteShape()->Fill(), QColor(255, 0, 0));
    w.MuteClick();
    EXPECT_FALSE(Muted(1, 0) || Muted(2, 1));
    EXPECT_EQ(w.MuteShape()->Fill(), QColor(100, 100, 100));
}

TEST_F(GroupWindowTest, CollapsedTheWindowIsItsTitleBarWithTheMuteButton)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {2, 1}});
    const int fullHeight = w.height();
    // Collapsed, the window is 435 twips high and its own mute button still mutes every member.
    w.CollapseClick();
    EXPECT_EQ(w.height(), Px(435));
    EXPECT_FALSE(w.CollapsedMute()->isHidden());
    emit w.CollapsedMute()->Clicked();
    EXPECT_TRUE(Muted(1, 0) && Muted(2, 1));
    w.CollapseClick();
    EXPECT_EQ(w.height(), fullHeight);
    EXPECT_TRUE(w.CollapsedMute()->isHidden());
}

TEST_F(GroupWindowTest, ClosingAsksAndOnYesDeletesTheGroup)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}});
    QPointer<FrmGroupEdit> window(&w);
    // Answering No keeps both the group and its window.
    messages.answer = kMessageNo;
    emit w.CloseButton()->Clicked();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrRemoveGrouplc")));
    EXPECT_TRUE(ops.InUse(0));
    EXPECT_TRUE(window && window->isVisible());

    messages.answer = kMessageYes;
    // Yes removes the group and clears device 1's group bits straight away.
    emit w.CloseButton()->Clicked();
    EXPECT_FALSE(ops.InUse(0));
    EXPECT_EQ(GroupBits(1), 0);
    // The window goes by deferred deletion, so the guarded pointer clears only once those events
    // are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(windows.Window(0), nullptr);
}

TEST_F(GroupWindowTest, InTheMainWindowsAreaTheCloseButtonAsksTooAndThePlaceIsKept)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    // A second GroupWindows that hosts its windows as subwindows of the area.
    GroupWindows inArea(GroupWindowsSetup{.context = &context, .ops = &ops, .area = &area}, tiles, meters);
    ChannelChecks checks{};
    checks[static_cast<size_t>(MemberIndex(1, 0))] = ChannelCheck::Chosen;
    ASSERT_EQ(ops.AddGroup(5, QStringLiteral("Balcony"), checks), AddGroupRefusal::None);
    FrmGroupEdit* w = inArea.Show(5);
    ASSERT_NE(w, nullptr);
    // Place takes top, then left, in twips; the subwindow moves to (left, top) in pixels and the
    // store keeps both values for group 5.
    inArea.Place(5, 1500, 3000);
    EXPECT_EQ(w->parentWidget()->pos(), QPoint(Px(3000), Px(1500)));
    EXPECT_EQ(context.store.groupWindowTop[5], 1500);
    EXPECT_EQ(context.store.groupWindowLeft[5], 3000);

    messages.answer = kMessageNo;
    emit w->CloseButton()->Clicked();
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(ops.InUse(5));
    messages.answer = kMessageYes;
    emit w->CloseButton()->Clicked();
    // With Yes, the subwindow goes once deferred deletes are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(ops.InUse(5));
}

TEST_F(GroupWindowTest, TheProgramClosesWindowsQuietlyAtProjectClose)
{
    MakeGroupWindow({{1, 0}});
    // Deleting the group first and then closing its window asks no question, unlike the close
    // button.
    windows.DeleteGroup(0);
    windows.CloseGroupWindow(0);
    EXPECT_TRUE(messages.shown.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows.Window(0), nullptr);
}

TEST_F(GroupWindowTest, StripsOfADeviceFollowItsConnectionAndAnInputGroupedElsewhereIsHatched)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {2, 1}});
    // The hatching and the new name reach the window only through the connection signal.
    GroupedElsewhere(2, 1);
    Access(context.session).Devices()[2].Name = "Side fill";
    emit context.session.ConnectionChanged(2, true);
    EXPECT_TRUE(w.StripHatched(MemberIndex(2, 1)));
    EXPECT_FALSE(w.StripHatched(MemberIndex(1, 0)));
    EXPECT_EQ(w.StripName(MemberIndex(2, 1)), QStringLiteral("Side fill"));
    // Going off line clears the hatching.
    context.session.SetConnected(2, false);
    EXPECT_FALSE(w.StripHatched(MemberIndex(2, 1))) << "off line: the group drives it again";
}

TEST_F(GroupWindowTest, AStripOpensItsDevicesEditorAndMarksItsTileWhileHeld)
{
    tiles.OpenDeviceTile(2);
    ASSERT_NE(tiles.Tile(2), nullptr);
    const QWidget* mark = tiles.Tile(2)->ShapeDevPresence();
    FrmGroupEdit& w = MakeGroupWindow({{2, 1}});
    // Holding a strip raises identifyHeld and shows the presence mark on its device's tile;
    // releasing clears both.
    w.StripPressed(MemberIndex(2, 1), true);
    EXPECT_TRUE(context.shell.identifyHeld);
    EXPECT_TRUE(mark->isVisibleTo(tiles.Tile(2)));
    w.StripPressed(MemberIndex(2, 1), false);
    EXPECT_FALSE(context.shell.identifyHeld);
    EXPECT_FALSE(mark->isVisibleTo(tiles.Tile(2)));
    // A double-click passes the strip's slot to openEditor.
    w.StripDoubleClicked(MemberIndex(2, 1));
    EXPECT_EQ(editorsOpened, std::vector<int>{2});
}

TEST_F(GroupWindowTest, PicturesOfAGroupWithMembersOnTwoDevices)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {1, 1}, {1, 3}, {2, 0}, {2, 1}, {3, 2}});
    // By the tenths rule above, step 215 shows "3.5".
    ops.SetGroupGainStep(0, 215);
    SetMuted(1, 1, true);
    emit context.session.ParameterFieldChanged(1, 3, 0, 0, 1);
    GroupedElsewhere(2, 0);
    emit context.session.ConnectionChanged(2, true);
    w.SetMeter(MemberIndex(1, 0), LedPicture::Off, 300.0);
    w.SetMeter(MemberIndex(1, 1), LedPicture::Clip, 465.0);
    w.SetMeter(MemberIndex(2, 1), LedPicture::Dynamics, 120.0);
    // A strip given a meter value shows its bar even with the LED off; one never metered shows
    // none.
    EXPECT_TRUE(w.StripBarVisible(MemberIndex(1, 0)));
    EXPECT_FALSE(w.StripBarVisible(MemberIndex(1, 3)));
    SavePicture(w, QStringLiteral("group_window_en.png"));
    SetLanguage(1);
    // The gain text keeps its decimal point in language 1.
    EXPECT_EQ(w.GainFader()->valueText(), QStringLiteral("3.5"));
    SavePicture(w, QStringLiteral("group_window_es.png"));
    w.CollapseClick();
    SavePicture(w, QStringLiteral("group_window_collapsed.png"));
}

// ---- The add-group dialog ----

TEST_F(GroupWindowTest, ANewGroupOffersFreeInputsOfEveryDeviceInTheProject)
{
    // Settings bit k marks input k as grouped on the device, so 0x02 makes slot 1, input 1
    // unavailable.
    Access(context.session).Images().Settings(1).At(SettingsFieldId::GroupBits) = 0x02;  // B grouped on the device
    // Group 3 takes slot 2, input 0, making it unavailable too.
    MakeGroupWindow({{2, 0}}, 3);
    FrmAddGroup dialog(ops, context.session, GroupDialogMode::NewGroup, -1);
    // One row per device present; slot 4 has none.
    EXPECT_TRUE(dialog.RowShown(1) && dialog.RowShown(2) && dialog.RowShown(3));
    EXPECT_FALSE(dialog.RowShown(4));
    struct Check {
        int slot;
        int input;
        bool shown;
        ChannelCheck state;
    };
    // Checks past a device's inputs are hidden and left Free; a check is enabled exactly when it
    // is not Unavailable.
    for (const Check& c : {Check{1, 0, true, ChannelCheck::Free}, Check{1, 1, true, ChannelCheck::Unavailable},
                           Check{2, 0, true, ChannelCheck::Unavailable}, Check{2, 2, false, ChannelCheck::Free},
                           Check{3, 2, true, ChannelCheck::Free}, Check{3, 3, false, ChannelCheck::Free}}) {
        const int m = MemberIndex(c.slot, c.input);
        EXPECT_EQ(dialog.CheckShown(m), c.shown) << m;
        EXPECT_EQ(dialog.State(m), c.state) << m;
        EXPECT_EQ(dialog.CheckEnabled(m), c.state != ChannelCheck::Unavailable) << m;
    }
    dialog.CheckClick(MemberIndex(1, 1));
    EXPECT_EQ(dialog.State(MemberIndex(1, 1)), ChannelCheck::Unavailable) << "a disabled check takes no click";
    EXPECT_EQ(dialog.NameBox()->text(), QStringLiteral("Default"));
    EXPECT_EQ(dialog.TitleLabel()->Caption(), GetLanguageText(QStringLiteral("StrAddGroup")));
    EXPECT_TRUE(dialog.ScrollBar()->isHidden());
}

TEST_F(GroupWindowTest, TheNewGroupButtonRefusesUntilAChannelIsChosenThenShowsTheWindow)
{
    answerDialog = [this](FrmAddGroup& dialog) {
        // OK with nothing chosen is refused with the select-a-channel message, and the dialog
        // stays.
        dialog.OkClick();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrCantcreateanewGroupselectchannel")));
        EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrAddGroup")));
        dialog.CheckClick(MemberIndex(2, 1));
        dialog.CheckClick(MemberIndex(1, 3));
        SavePicture(dialog, QStringLiteral("add_group_en.png"));
        dialog.OkClick();
    };
    windows.ShowAddGroupDialog();
    EXPECT_TRUE(ops.InUse(0));
    // Members come back in slot and input order, not in the order they were clicked.
    EXPECT_EQ(ops.Members(0), (std::vector<int>{MemberIndex(1, 3), MemberIndex(2, 1)}));
    ASSERT_NE(windows.Window(0), nullptr);
    EXPECT_TRUE(windows.Window(0)->isVisible());
    // Bit 3 set on device 1 for its input 3, by the same bit-per-input rule as 0x02 above.
    EXPECT_EQ(GroupBits(1), 0x08);
    EXPECT_FALSE(Access(context.session).Links().PollHoldFlag) << "the busy flags end with the dialog";

    // A second group named the same is refused with its own message.
    answerDialog = [this](FrmAddGroup& dialog) {
        // The name differs from "Default" only in case and is still refused; the dialog stays open
        // and group 1 is not made.
        dialog.NameBox()->setText(QStringLiteral("default"));
        dialog.CheckClick(MemberIndex(1, 0));
        dialog.OkClick();
        EXPECT_EQ(messages.shown.back().text, GetLanguageText(QStringLiteral("StrGroupnamealreadyused")));
        EXPECT_TRUE(dialog.isVisible());
    };
    windows.ShowAddGroupDialog();
    EXPECT_FALSE(ops.InUse(1));
}

TEST_F(GroupWindowTest, EditingAGroupMarksItsInputsAndAsksBeforeDroppingTheChanges)
{
    MakeGroupWindow({{1, 0}, {2, 1}}, 2);
    MakeGroupWindow({{1, 1}}, 4);
    // A bit set on device 3 with no group of ours behind it does not block the input: slot 3,
    // input 0 stays Free.
    Access(context.session).Images().Settings(3).At(SettingsFieldId::GroupBits) = 0x01;  // no group of ours
    FrmAddGroup dialog(ops, context.session, GroupDialogMode::EditGroup, 2);
    dialog.show();
    struct Check {
        int slot;
        int input;
        ChannelCheck state;
        int picture;
    };
    // Picture 4 marks this group's inputs, 2 another group's and 0 a free one; unticking one of
    // ours turns it to 3.
    for (const Check& c : {Check{1, 0, ChannelCheck::Chosen, 4}, Check{2, 1, ChannelCheck::Chosen, 4},
                           Check{1, 1, ChannelCheck::Unavailable, 2}, Check{3, 0, ChannelCheck::Free, 0}}) {
        EXPECT_EQ(dialog.State(MemberIndex(c.slot, c.input)), c.state);
        EXPECT_EQ(dialog.CheckPicture(MemberIndex(c.slot, c.input)), c.picture);
    }
    dialog.CheckClick(MemberIndex(1, 0));
    EXPECT_EQ(dialog.CheckPicture(MemberIndex(1, 0)), 3);
    EXPECT_EQ(dialog.Button(0)->MyCaption(), QStringLiteral("OK"));
    // In edit mode the title is the group's name followed by the settings text.
    EXPECT_EQ(dialog.TitleLabel()->Caption(), QStringLiteral("Stage 2: ") + GetLanguageText(QStringLiteral("StrSettingsLC")));
    SavePicture(dialog, QStringLiteral("group_settings_en.png"));

    messages.answer = kMessageNo;
    // Rejecting after a change asks first: No keeps the dialog open, Yes closes it and the group
    // keeps all its members, the unticked input included.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.shown.back().title, GetLanguageText(QStringLiteral("StrGroup")));
    messages.answer = kMessageYes;
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ops.Members(2), (std::vector<int>{MemberIndex(1, 0), MemberIndex(2, 1)}));
}

TEST_F(GroupWindowTest, ASettingsEditRebuildsTheGroupsWindow)
{
    FrmGroupEdit& w = MakeGroupWindow({{1, 0}, {2, 1}});
    answerDialog = [](FrmAddGroup& dialog) {
        dialog.CheckClick(MemberIndex(2, 0));
        dialog.NameBox()->setText(QStringLiteral("Choir"));
        dialog.OkClick();
    };
    // The settings dialog goes through runDialog; after OK the window is rebuilt with the new name
    // and (2,0) sorted in between the old members.
    w.SettingsClick();
    EXPECT_EQ(w.TitleLabel()->Caption(), QStringLiteral("Group: Choir"));
    EXPECT_EQ(w.StripRow(MemberIndex(2, 0)), 1);
    EXPECT_EQ(w.StripRow(MemberIndex(2, 1)), 2);
}

TEST_F(GroupWindowTest, TheDialogScrollsFromSixteenDevices)
{
    // Twelve more devices make 15 with the three named in the fixture, still without a scroll bar.
    for (int slot = 4; slot <= 15; ++slot) {
        AddDevice(slot, 1, true);
    }
    {
        FrmAddGroup dialog(ops, context.session, GroupDialogMode::NewGroup, -1);
        EXPECT_TRUE(dialog.ScrollBar()->isHidden()) << "15 devices";
    }
    // A sixteenth device shows the bar with a maximum of 1, and each step moves the rows by 300
    // twips.
    AddDevice(16, 1, true);
    FrmAddGroup dialog(ops, context.session, GroupDialogMode::NewGroup, -1);
    EXPECT_FALSE(dialog.ScrollBar()->isHidden());
    EXPECT_EQ(dialog.ScrollBar()->ucmMax(), 1);
    dialog.ScrollTo(1);
    EXPECT_EQ(dialog.RowArea()->y(), -Px(300));
    EXPECT_EQ(dialog.Viewport()->height(), Px(14 * 300 + 315));
    SetLanguage(1);
    // Built after the switch, so its texts come from language 1.
    FrmAddGroup spanish(ops, context.session, GroupDialogMode::NewGroup, -1);
    SavePicture(spanish, QStringLiteral("add_group_es.png"));
}

} // namespace
} // namespace olvo::test
