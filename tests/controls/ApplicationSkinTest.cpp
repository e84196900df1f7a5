// What the program shows beyond its own controls, once the application's
// look is set as main() sets it: a pop-up menu, a message box, a file dialog
// and a tool tip in the controls' dark colours, and a message box wide enough
// for its title. The pictures are kept under pictures/skin.

#include "controls/ApplicationSkin.h"
#include "controls/SkinCommon.h"
#include "language/QtMessageSink.h"
#include "platform/FileDialogs.h"
#include "support/FakeServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace olvo {
namespace {

class ApplicationSkin : public ::testing::Test {
protected:
    // The look is applied once for the whole suite, and every widget created afterwards picks it
    // up.
    static void SetUpTestSuite() { ApplyApplicationSkin(*qApp); }

    static QImage Keep(QWidget& widget, const char* name)
    {
        // Lets pending paint and layout events run before grabbing, so the picture shows the
        // finished widget. Each picture is saved under the build's OLVO_SKIN_PICTURES folder, and
        // a failed save fails the test without stopping it.
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        const QString folder = QStringLiteral(OLVO_SKIN_PICTURES);
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
        return image;
    }

    // The share of the picture's pixels that are dark (each channel below 60).
    static double DarkShare(const QImage& image)
    {
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                dark += c.red() < 60 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        }
        // Counts a pixel as dark only when red, green and blue are all below 60. An empty image
        // divides zero by zero, and the NaN fails any EXPECT_GT against it.
        return static_cast<double>(dark) / (static_cast<double>(image.width()) * image.height());
    }

    static bool HasColour(const QImage& image, const QColor& colour)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    test::FakeServices services;
};

TEST_F(ApplicationSkin, APopUpMenuLikeTheAddDeviceModelListIsDark)
{
    QMenu menu;
    for (const char* model : {"2Q6", "4Q8", "Disconnect all"}) {
        QAction* item = menu.addAction(QString::fromLatin1(model));
        item->setCheckable(true);
    }
    // Checks the second model so that a check mark appears in the picture.
    menu.actions().at(1)->setChecked(true);
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Lighting the first item gives the picture a highlighted row, which HasColour then looks for
    // in exactly skin::kActive.
    menu.setActiveAction(menu.actions().at(0));
    const QImage image = Keep(menu, "menu.png");
    EXPECT_GT(DarkShare(image), 0.6);
    EXPECT_TRUE(HasColour(image, skin::kActive)) << "the item under the pointer is lit in the controls' orange";
    // The menu's own palette, not just its pixels, must carry the background colour.
    EXPECT_EQ(menu.palette().color(QPalette::Window), skin::kBackground);
}

TEST_F(ApplicationSkin, AMessageBoxIsDarkAndWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("No se puede agregar el dispositivo a la lista del proyecto");
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(
        MessageRequest{.text = QStringLiteral("Ya hay 32 dispositivos."), .title = title,
                       .icon = MessageIcon::Exclamation, .buttons = MessageButtons::YesNo});
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QImage image = Keep(*box, "message-box.png");
    EXPECT_GT(DarkShare(image), 0.6);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Measures the title in the application font made bold, and requires the box to be at least
    // that wide.
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(title)) << "the title bar would cut the title";
    box->hide();
}

TEST_F(ApplicationSkin, TheFileDialogIsQtsOwnAndDark)
{
    QTemporaryDir folder;
    for (const char* name : {"Room A.chn", "Room B.chn", "Main PA.chn"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(nullptr, false, folder.path(), QStringLiteral("Channel preset (*.chn)|*.chn"));
    // The dialog must be Qt's own widget dialog rather than the platform's native one, because
    // only then do the palette and the grab below apply to it.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    dialog->resize(640, 400);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::qWait(100);  // the folder's list fills in the background
    const QImage image = Keep(*dialog, "file-dialog.png");
    EXPECT_GT(DarkShare(image), 0.6);
    // Only the item views on screen are checked, and each one's Base colour must have a lightness
    // below 60.
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (view->isVisible()) {
            EXPECT_LT(view->palette().color(QPalette::Base).lightness(), 60);
        }
    }
    dialog->hide();
}

TEST_F(ApplicationSkin, ToolTipsAreDarkToo)
{
    const QPalette tips = QToolTip::palette();
    // Reads the tool-tip palette directly, with no tool tip on screen, so no picture is grabbed.
    EXPECT_LT(tips.color(QPalette::ToolTipBase).lightness(), 60);
    EXPECT_EQ(tips.color(QPalette::ToolTipText), skin::kText);
}

} // namespace
} // namespace olvo
