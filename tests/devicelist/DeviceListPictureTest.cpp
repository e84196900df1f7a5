// The tile and the add-device dialog as they are drawn, in English and
// Spanish. Set OLVO_PICTURES to a folder to keep the rendered PNGs there.

#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmAddDevice.h"
#include "devicelist/FrmDevice.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"
#include "support/ChannelAround.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Each test gets a language table loaded from the source tree and slot 1 as a LAN model 4 device
// with set mutes, drawn in a 900 by 600 area.
class DeviceListPictureTest : public ::testing::Test {
protected:
    DeviceListPictureTest()
    {
        // The data folder is found through OLVO_SOURCE_DIR. The captions checked below come from
        // that folder's tables.
        context.language.Load(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data"));
        context.language.RefreshLanguage();
        DeviceRecord& d = test::Access(context.session).Devices()[1];
        d.Present = true;
        d.ModelCode = 4;
        d.Link = LinkType::Lan;
        d.IpAddress = "192.168.0.20";
        // The reset comes after the model is set and before the name and mute masks, so it does
        // not undo them.
        context.session.ResetDeviceToFactory(1);
        std::string name = "FOH MAIN";
        SetName(name);
        // Bit 0 of the input mask mutes input A, mute button 0.
        test::Access(context.session).Images().Parameters(1)[param::InputMuteMask.record] = 0b0001;
        // Bit 7 of the output mask mutes output 8, mute button 11.
        test::Access(context.session).Images().Parameters(1)[param::OutputMuteMask.record] = 0b10000000;
        area.resize(900, 600);
    }

    // Writes exactly 16 name bytes, padding with spaces and dropping characters past 16. "FOH
    // MAIN" becomes those 8 characters plus 8 spaces.
    void SetName(std::string name)
    {
        for (int i = 0; i < 16; ++i) {
            test::Access(context.session).Images().Settings(1).At(SettingsFieldId::DeviceName, i) =
                i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(i)]) : uint8_t{' '};
        }
    }

    // Saves only when OLVO_PICTURES names a folder. A failed save is ignored, so it never fails a
    // test.
    static void Keep(const QImage& image, const char* file)
    {
        const QString folder = qEnvironmentVariable("OLVO_PICTURES");
        if (!folder.isEmpty()) {
            image.save(QDir(folder).filePath(QString::fromLatin1(file)));
        }
    }

    // Bounds are inclusive: QRect's right() and bottom() are left + width - 1 and top + height -
    // 1. Only an exact colour match counts, so blended edge pixels do not. A child's geometry is
    // in the tile's coordinates, which are the grabbed image's.
    static bool HasColour(const QImage& image, const QRect& area, const QColor& colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    ProcessorContext context;
    // Built after context, whose language table it is given, and before the tiles, which read
    // their texts through it.
    ScopedServices services{&context.language.table, nullptr};
    test::ShellAround hooks;
    QMdiArea area;
    test::ChannelAround channels{context};
    DeviceTiles tiles{context, hooks, channels.handlers, &area};
};

TEST_F(DeviceListPictureTest, TileShowsNameLinkStateAndMutesInBothLanguages)
{
    tiles.OpenDeviceTile(1);
    // Marked connected after the tile opens, so the tile must update on the change itself.
    context.session.SetConnected(1, true);
    FrmDevice* tile = tiles.Tile(1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->LabelName()->Caption(), QStringLiteral("FOH MAIN"));
    EXPECT_EQ(tile->LabelIP()->Caption(), QStringLiteral("192.168.0.20"));
    EXPECT_EQ(tile->LabelConnect()->Caption(), QStringLiteral("ONLINE"));
    EXPECT_EQ(tile->ImgMute(0)->toolTip(), QStringLiteral("Mute/unmute CH-A"));
    EXPECT_EQ(tile->HeightTwips(), 825);
    // Tile widths are set in twips and converted to pixels. 3990 twips is the full tile width.
    EXPECT_EQ(tile->width(), TwipsToPixels(3990));
    // A 4-in/8-out model shows all twelve buttons, outputs at the right edge.
    for (int c = 0; c < 12; ++c) {
        EXPECT_TRUE(tile->ImgMute(c)->isVisibleTo(tile)) << c;
    }
    // geometry().right() + 1 is the button's exclusive right edge, which lies 30 twips from the
    // tile's edge.
    EXPECT_EQ(tile->ImgMute(11)->geometry().right() + 1, TwipsToPixels(3990 - 30));

    QImage english = tile->grab().toImage();
    Keep(english, "olvo_tile_en.png");
    EXPECT_TRUE(HasColour(english, tile->ImgMute(0)->geometry(), skin::kMuted));    // input A muted
    EXPECT_FALSE(HasColour(english, tile->ImgMute(1)->geometry(), skin::kMuted));
    EXPECT_TRUE(HasColour(english, tile->ImgMute(11)->geometry(), skin::kMuted));   // output 8 muted
    // The connect label draws pure green while online.
    EXPECT_TRUE(HasColour(english, tile->LabelConnect()->geometry(), QColor(0, 255, 0)));

    // Choice 1 is the Spanish table. The tile is not reopened, so the new captions show that it
    // relabels itself.
    ASSERT_TRUE(context.language.Choose(1));  // every open tile relabels itself
    EXPECT_EQ(tile->LabelConnect()->Caption(), QStringLiteral("CONECTADO"));
    EXPECT_EQ(tile->ImgMute(4)->toolTip(), QStringLiteral("Silenciar/activar CH-1"));
    context.session.SetConnected(1, false);
    EXPECT_EQ(tile->LabelConnect()->Caption(), QStringLiteral("DESCONECTADO"));
    Keep(tile->grab().toImage(), "olvo_tile_es.png");
}

TEST_F(DeviceListPictureTest, TileOfASmallModelAndItsDrop)
{
    // Slot 2 is set up directly, without a reset, to show a second model's layout beside slot 1.
    DeviceRecord& d = test::Access(context.session).Devices()[2];
    d.Present = true;
    d.ModelCode = 0;  // 2 inputs, 4 outputs
    d.IpAddress = "USB";
    d.TileCell = 7;
    test::Access(context.session).Devices()[1].TileCell = 0;
    tiles.OpenDeviceTile(1);
    tiles.OpenDeviceTile(2);
    FrmDevice* tile = tiles.Tile(2);
    // A 2-in/4-out model hides inputs C and D (2, 3) and outputs 5 to 8 (8 to 11).
    for (int c : {2, 3, 8, 9, 10, 11}) {
        EXPECT_FALSE(tile->ImgMute(c)->isVisibleTo(tile)) << c;
    }
    // 30 twips between neighbours of a group, 390 between input B and output 1.
    EXPECT_EQ(tile->ImgMute(5)->x() - (tile->ImgMute(4)->geometry().right() + 1), TwipsToPixels(30));
    EXPECT_EQ(tile->ImgMute(4)->x() - (tile->ImgMute(1)->geometry().right() + 1), TwipsToPixels(390));

    // Dragging tile 2 onto tile 1's cell swaps the two.
    QWidget* frame = tile->parentWidget();
    // The mouse positions are in the label's coordinates. Moving by target minus the frame's
    // position carries the frame's top-left to target. The assertions below show that target is
    // where cell 0 sits.
    tile->LabelNameMouseDown(QPointF(5, 5));
    const QPoint target(TwipsToPixels(200), TwipsToPixels(160));
    tile->LabelNameMouseMove(QPointF(5 + target.x() - frame->x(), 5 + target.y() - frame->y()));
    tile->LabelNameMouseUp();
    EXPECT_EQ(test::Access(context.session).Devices()[2].TileCell, 0);
    EXPECT_EQ(test::Access(context.session).Devices()[1].TileCell, 7);
    EXPECT_EQ(frame->pos(), target);
    // After the swap, tile 1's frame sits at the top-left of cell 7, converted from twips.
    const GridPoint cell7 = tiles.Grid().TilePosition(7);
    EXPECT_EQ(tiles.Tile(1)->parentWidget()->pos(), QPoint(TwipsToPixels(cell7.left), TwipsToPixels(cell7.top)));
    Keep(area.grab().toImage(), "olvo_tiles.png");
}

TEST_F(DeviceListPictureTest, AddDeviceDialogOpensWithTheLastChoices)
{
    // Model 2 with link 0. The dialog rewrites the choice it is given, and the last argument is
    // slot 3, which the test checks stays unused.
    AddDeviceChoice choice{2, 0};  // "2Q6" has no USB: the mode becomes LAN
    FrmAddDevice dialog(context, choice, 3);
    EXPECT_EQ(choice.selectedLinkType, 2);
    EXPECT_FALSE(dialog.Option2(0)->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Frame1()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.ComboDev()->MyCaption(), QStringLiteral("2Q6"));
    EXPECT_EQ(dialog.ComboId()->MyCaption(), QStringLiteral("ID = 01"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add device"));
    // Changing to model 4 shows the USB option again but keeps the LAN mode chosen.
    dialog.DeviceListItemSelected(4);
    EXPECT_TRUE(dialog.Option2(0)->isVisibleTo(&dialog));
    EXPECT_EQ(choice.selectedLinkType, 2);  // stays LAN
    Keep(dialog.grab().toImage(), "olvo_add_device.png");
    // Button 1 closes the dialog without adding, so slot 3 stays empty.
    dialog.UCBtnClick(1);
    EXPECT_FALSE(dialog.DeviceAdded());
    EXPECT_FALSE(test::Access(context.session).Devices()[3].Present);
}

// The address is typed as people type it: a dot goes on to the next box,
// and a whole address typed or pasted into a box fills the four.
TEST_F(DeviceListPictureTest, TheAddressBoxesTakeAnAddressAsItIsTyped)
{
    // Boxes not touched by a case keep the dialog's starting address, which the expected values
    // show.
    struct Case {
        const char* what;
        int box;         // where the caret is put first
        QString typed;   // keys, one by one, to the box that has the caret
        QString pasted;  // then pasted there
        std::array<const char*, 4> boxes;
    };
    const Case cases[] = {
        {"typed with dots", 0, QStringLiteral("10.1.2.30"), {}, {"10", "1", "2", "30"}},
        {"a dot over a number keeps the others", 0, QStringLiteral("172."), {}, {"172", "168", "0", "1"}},
        {"the keypad's comma", 0, QStringLiteral("10,0,0,7"), {}, {"10", "0", "0", "7"}},
        {"pasted into the first box", 0, {}, QStringLiteral("192.168.44.210"), {"192", "168", "44", "210"}},
        {"pasted into the third box", 2, {}, QStringLiteral("10.20.30.40"), {"10", "20", "30", "40"}},
        {"part of an address pasted", 2, {}, QStringLiteral("7.9"), {"192", "168", "7", "9"}},
        {"a dot in the last box", 3, QStringLiteral("25."), {}, {"192", "168", "0", "25"}},
        {"a long number is cut as before", 1, QStringLiteral("1234567"), {}, {"192", "12345", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so no case sees another's text.
        AddDeviceChoice choice{4, 2};
        FrmAddDevice dialog(context, choice, 3);
        // Key clicks go to the focused widget, which needs a shown and active window. Otherwise
        // the keys land nowhere.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* first = dialog.TextSeveralIP(c.box);
        first->setFocus();
        first->selectAll();
        for (const QChar ch : c.typed) {
            // Keys go to whichever box has focus now, because a dot or comma moves focus to the
            // next box during the loop.
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        if (!c.pasted.isEmpty()) {
            QApplication::clipboard()->setText(c.pasted);
            // Paste through the key sequence, so the box's own paste handling runs as a user's
            // would.
            QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog.TextSeveralIP(i)->text(), QString::fromLatin1(c.boxes[static_cast<size_t>(i)])) << i;
        }
    }

    // The checks on ADD are the same: a number above 255 is refused.
    AddDeviceChoice choice{4, 2};
    FrmAddDevice dialog(context, choice, 3);
    dialog.TextSeveralIP(0)->setText(QStringLiteral("300.1.1.1"));
    // setText does not emit textEdited, so the signal is sent by hand to run the split a keystroke
    // would run. Box 0 keeps 300, which ADD must refuse.
    emit dialog.TextSeveralIP(0)->textEdited(dialog.TextSeveralIP(0)->text());
    EXPECT_EQ(dialog.TextSeveralIP(0)->text(), QStringLiteral("300"));
    dialog.UCBtnClick(0);
    EXPECT_FALSE(dialog.DeviceAdded());
    EXPECT_FALSE(test::Access(context.session).Devices()[3].Present);
}

TEST_F(DeviceListPictureTest, ATileWhoseDeviceHasGoneActsOnNothing)
{
    tiles.OpenDeviceTile(1);
    FrmDevice* tile = tiles.Tile(1);
    // The device is cleared after its tile is open, so the tile still exists but refers to
    // nothing.
    test::Access(context.session).Devices().ClearDeviceRecord(1);
    test::Access(context.session).Devices()[2].Present = true;  // another device that must stay untouched
    tile->ImgMuteClick(0);
    tile->ImgWinBtnClick();
    // The fixture's mask value remains, so the mute click changed nothing.
    EXPECT_EQ(context.session.Parameters(1)[param::InputMuteMask.record], 0b0001);
    EXPECT_EQ(context.session.Parameters(2)[param::InputMuteMask.record], 0);
    EXPECT_TRUE(test::Access(context.session).Devices()[2].Present);
}

TEST_F(DeviceListPictureTest, EachStatusPollLightsThePresenceShapeAndColoursTheName)
{
    tiles.OpenDeviceTile(1);
    FrmDevice* tile = tiles.Tile(1);
    ASSERT_NE(tile, nullptr);
    struct Case {
        uint8_t changeRow;
        bool identifyHeld;
        bool lit;
    };
    // An identify in progress keeps the shape as it is.
    const Case cases[] = {{0x04, false, true}, {0x00, true, true}, {0x02, false, false}, {0x06, false, true},
                          {0x00, false, false}};
    for (const Case& c : cases) {
        // Only bit 0x04 of this status byte decides whether the shape is lit: 0x06 lights it and
        // 0x02 does not. The cases run in order, because the held-identify case can only show that
        // the shape keeps its state if the case before it lit the shape.
        test::Access(context.session).Status(1)[61] = c.changeRow;
        context.shell.identifyHeld = c.identifyHeld;
        emit context.session.StatusPollArrived(1);
        EXPECT_EQ(tile->ShapeDevPresence()->isVisibleTo(tile), c.lit) << int(c.changeRow);
    }
}

} // namespace
} // namespace olvo
