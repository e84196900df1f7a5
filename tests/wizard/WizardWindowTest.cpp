// The wizard window offscreen: its load and start, the pages and the tool
// bar, the geometry of the plots and side columns, the wheel, the device
// panel after a notification, the closing; and pictures of every page and
// of the upload's boxes in both languages.
#include "EventLoopWait.h"
#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "support/KilledSave.h"
#include "wizard/formats/IrStateFile.h"

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/Cursors.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/frame/KeyHandlers.h"
#include "wizard/frame/UploadConfirm.h"
#include "wizard/frame/WindowGeometry.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace olvo::wizard::test {
namespace {

// Drives the wizard's main window offscreen through the fixture's context, pages, engine, fake
// transport and message services. Every test opens the window through Open, which commits a
// hand-off for device 4 on channel kChannel with an FIR crossover on that output, builds the
// window and its AEQ page, loads the form and shows it. The window's state, geometry, timer ticks
// and link are then checked through its public accessors, and the fake services record what the
// window sends and shows. Pictures are written to the OLVO_WIZARD_PICTURES folder.
constexpr int kChannel = 5;  // output 2

// kChannel - 4 turns channel 5 into output index 1, the same cell the notification test later sets
// to 3.
void OutputFirCrossover(ParameterRecord& p) { p.Elem(param::OutputXoverMode, kChannel - 4) = 2; }

QString PictureFolder()
{
    // mkpath creates the folder and any missing parents each time the folder is asked for, so Save
    // never writes into a missing folder.
    const QString folder = QStringLiteral(OLVO_WIZARD_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// grab renders the widget into a pixmap; save picks the image format from the name's extension.
void Save(QWidget& w, const QString& name) { w.grab().save(PictureFolder() + QLatin1Char('/') + name); }

class WizardWindowTest : public WizardFixture {
protected:
    // Each call commits a fresh hand-off, so a second Open, as in Pictures, starts from the same
    // device image with the chosen language.
    FrmWizQuelta& Open(int language = 0)
    {
        HandOffContent c = MakeHandOff(4, kChannel, OutputFirCrossover);
        c.language = static_cast<int16_t>(language);
        context.CommitHandOff(c);
        // The page built on the previous window is dropped before the next line replaces that
        // window.
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, MakeWizardPlot, MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        window->resize(1600, 1000);
        EXPECT_TRUE(window->FormLoad());
        window->show();
        // Lets the events queued by show run, so visibility and geometry are settled before a test
        // starts asserting.
        QApplication::processEvents();
        return *window;
    }

    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
};

TEST_F(WizardWindowTest, StartsOnTheWelcomePageWithItsControlsSetUp)
{
    FrmWizQuelta& w = Open();
    const WizardForm& f = w.Form();
    EXPECT_EQ(w.CurrentPage(), kPageWelcome);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("AEQ: FOH LEFT - IP:192.168.1.20 - CH-2"));
    // Page button 0 has status 1 and the other three have status 0, marking the welcome page as
    // the active one.
    EXPECT_EQ(f.UCBtnSelPage[0]->myStatus(), 1);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(f.UCBtnSelPage[static_cast<size_t>(k)]->myStatus(), 0);
    }
    EXPECT_EQ(f.UCBtnSelPage[1]->MyCaption(), QStringLiteral("IR"));
    EXPECT_EQ(f.LabelTitle->Caption(), QStringLiteral("Welcome to Quelta Wizard"));
    EXPECT_EQ(f.UCComboAsio[0]->MyCaption(), QStringLiteral("Choose the ASIO card ..."));
    EXPECT_FALSE(f.UCComboAsio[1]->myEnable());
    EXPECT_FALSE(f.UCComboAsio[5]->myEnable());
    EXPECT_FALSE(f.UCBtnAsio[3]->myEnable()) << "the verify-show button starts disabled";
    EXPECT_TRUE(f.UCBtnAsio[2]->myEnable());
    // The device panel already shows the served channel (the reset's part).
    EXPECT_EQ(f.UCComboLabelChannel->MyCaption(), QStringLiteral("Out CH-2"));
    EXPECT_EQ(f.UCComboLabelIIRMax->MyCaption(), QStringLiteral("Max 8 PEQ"));
    EXPECT_EQ(f.UCComboLabelFIRMax->MyCaption(), QStringLiteral("Max 512 Taps"));
    // The processing image, upload button and session frame stay hidden here; the pages test shows
    // them on other pages.
    EXPECT_TRUE(f.ImageProcessing->isHidden());
    EXPECT_TRUE(f.ImageBtn[2]->isHidden());
    EXPECT_TRUE(f.FrameSession->isHidden());
    // No plot of any of the four families is shown on the welcome page.
    for (const auto* family : {&f.UCPlotMis, &f.UCPlot1, &f.UCPlotListen1, &f.UCPlotVerify1}) {
        for (WizardPlotFace* plot : *family) {
            EXPECT_TRUE(plot->Widget()->isHidden());
        }
    }
    // The first start with an empty folder stores the default response.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("AEQ/Tmp/Ir.tmp"))));
    // The entry counts of the popup and generic menus and the fourth bandwidth entry's text are
    // all fixed when the window loads.
    EXPECT_EQ(w.MenuPopUp()->actions().size(), 6);
    EXPECT_EQ(w.BWCorrMenu()->actions().at(3)->text(), QStringLiteral("1/6 Oct"));
    EXPECT_EQ(w.GenericMenu()->actions().size(), 33);
}

TEST_F(WizardWindowTest, TheTitleNamesTheDeviceItsLinkAndTheChannel)
{
    FrmWizQuelta& w = Open();
    // The expected titles show the channel label: 0 to 3 as letters A to D, and 4 upward numbered
    // from 1, so 11 gives CH-8. The Rs485 link shows the address without the IP prefix, and an
    // unknown link kind leaves an empty text between the separators.
    struct Case {
        LinkType link;
        int channel;
        const char* title;
    } cases[] = {
        {LinkType::Usb, 0, "AEQ: X - USB - CH-A"},
        {LinkType::Rs485, 3, "AEQ: X - 192.168.1.20 - CH-D"},
        {LinkType::Lan, 11, "AEQ: X - IP:192.168.1.20 - CH-8"},
        {static_cast<LinkType>(7), 4, "AEQ: X -  - CH-1"},
    };
    for (const Case& c : cases) {
        HandOffContent h = MakeHandOff(4, c.channel);
        h.record.Name = "X";
        h.record.Link = c.link;
        // The title is rebuilt explicitly after each commit and then read back.
        context.CommitHandOff(h);
        w.setTitleCaption();
        EXPECT_EQ(w.windowTitle(), QString::fromLatin1(c.title));
    }
}

TEST_F(WizardWindowTest, PagesShowTheirToolsAndPlotsAndTheStackFillsTheWindow)
{
    FrmWizQuelta& w = Open();
    const WizardForm& f = w.Form();
    // Each case holds a page, the plot family it shows, and whether the upload tools and session
    // frame appear with it.
    struct Case {
        int page;
        const std::array<WizardPlotFace*, 3>* family;
        bool upload;
    } cases[] = {{kPageMeasure, &f.UCPlotMis, false}, {kPageAeq, &f.UCPlot1, true}, {kPageListen, &f.UCPlotListen1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        w.PageButtonClick(c.page);
        EXPECT_EQ(w.CurrentPage(), c.page);
        EXPECT_FALSE(f.ImageProcessing->isHidden());
        EXPECT_EQ(f.ImageBtn[2]->isHidden(), !c.upload);
        EXPECT_EQ(f.FrameSession->isHidden(), !c.upload);
        // Only the current page's frame is visible.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.FramePages[static_cast<size_t>(i)]->isVisible(), i == c.page);
        }
        // Three plots of equal size, 60 twips apart, right of the page frame,
        // the column exactly as tall as the stack.
        const QWidget* first = (*c.family)[0]->Widget();
        const QWidget* last = (*c.family)[2]->Widget();
        const QWidget* page = f.FramePages[static_cast<size_t>(c.page)];
        EXPECT_TRUE(first->isVisible() && last->isVisible());
        // The plot column starts 60 twips right of the page frame; TwipsToPixels converts the gap
        // to pixels.
        EXPECT_EQ(first->x(), page->x() + page->width() + TwipsToPixels(60));
        EXPECT_EQ((*c.family)[1]->Widget()->y(), first->y() + first->height() + TwipsToPixels(60));
        // From the top of the first plot to the bottom of the third, the column is exactly the
        // page's height.
        EXPECT_EQ(page->height(), last->y() + last->height() - first->y());
        for (const auto* other : {&f.UCPlotMis, &f.UCPlot1, &f.UCPlotListen1, &f.UCPlotVerify1}) {
            // The other families stay hidden, but their middle plot sits at the same height as the
            // shown family's.
            if (other != c.family) {
                EXPECT_TRUE((*other)[0]->Widget()->isHidden());
                EXPECT_EQ((*other)[1]->Widget()->y(), (*c.family)[1]->Widget()->y()) << "tops follow the page";
            }
        }
    }
    // One plot: instances 1 and 2 hidden, the first as tall as the stack.
    w.ImagePlotViewClick(0);
    EXPECT_EQ(w.PlotViewIndex(), 0);
    EXPECT_TRUE(f.UCPlotListen1[1]->Widget()->isHidden());
    EXPECT_EQ(f.FramePages[3]->height(), f.UCPlotListen1[0]->Widget()->height());
    // The page already shown: nothing happens.
    w.PageButtonClick(kPageListen);
    EXPECT_EQ(w.CurrentPage(), kPageListen);
}

TEST_F(WizardWindowTest, TheAutosaveItemIsRenewedOnEveryEntryIntoTheListenPage)
{
    QStringList written;
    // Records each requested path and writes a three-byte file at that path plus ".aeq", returning
    // true only when all three bytes are written.
    pages.saveAeqToSession = [&written](const QString& path) {
        written << path;
        QFile file(path + QStringLiteral(".aeq"));
        return file.open(QIODevice::WriteOnly) && file.write("aeq") == 3;
    };
    FrmWizQuelta& w = Open();
    w.PageButtonClick(kPageListen);
    // Entering the listen page once saves once, into Session1 of the AEQ sessions folder, and the
    // session label names it.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], dir.filePath(QStringLiteral("AEQ/Sessions/Session1/0_AutoSavedAeq")));
    EXPECT_EQ(w.Form().UCComboLabelSession->MyCaption(), QStringLiteral("Session1"));
    // Leaving for the AEQ page must not delete the autosaved file.
    w.PageButtonClick(kPageAeq);
    EXPECT_TRUE(QFile::exists(written[0] + QStringLiteral(".aeq"))) << "leaving the page keeps it";
}

TEST_F(WizardWindowTest, ANotificationRefreshesTheChannelOnTheNextTickOfTheAeqOrListenPage)
{
    FrmWizQuelta& w = Open();
    // The device changed: the main program's new hand-off file (crossover mode 3).
    HandOffContent c = MakeHandOff(4, kChannel, [](ParameterRecord& p) { p.Elem(param::OutputXoverMode, 1) = 3; });
    ASSERT_TRUE(WriteFileAtomically(context.paths.handOff, EncodeHandOffFile(c)));
    ASSERT_TRUE(context.linkClient.ConnectToServer(50123));
    // A notification that finds a waiting hand-off file sets refreshPending and consumes the file
    // at once, before any tick.
    context.linkClient.ServerCommandReceived(1, QByteArray::fromHex("039023000000"));
    EXPECT_TRUE(context.linkClient.Notify().refreshPending);
    EXPECT_FALSE(QFile::exists(context.paths.handOff));

    w.TimerMouseDisplayTick();  // welcome page: nothing shows yet
    EXPECT_TRUE(messages.shown.isEmpty());
    // The welcome-page tick clears the pending flag without applying the new image, so the label
    // still reads 8 PEQ.
    EXPECT_FALSE(context.linkClient.Notify().refreshPending);
    EXPECT_EQ(w.Form().UCComboLabelIIRMax->MyCaption(), QStringLiteral("Max 8 PEQ"));

    w.PageButtonClick(kPageAeq);
    context.linkClient.ServerCommandReceived(2, QByteArray::fromHex("039023000000"));  // no new file: no refresh
    EXPECT_FALSE(context.linkClient.Notify().refreshPending);
    // A new file written while on the AEQ page lets the third notification set the flag again; the
    // next tick shows one message and applies the image.
    ASSERT_TRUE(WriteFileAtomically(context.paths.handOff, EncodeHandOffFile(c)));
    context.linkClient.ServerCommandReceived(3, QByteArray::fromHex("039023000000"));
    w.TimerMouseDisplayTick();
    ASSERT_EQ(messages.shown.size(), 1) << "state 0: the user is told first";
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("AEQ"));
    EXPECT_EQ(w.Form().UCComboLabelIIRMax->MyCaption(), QStringLiteral("Max 4 PEQ"));
    // All three notifications are answered, including the one that found no file.
    EXPECT_EQ(transport.answers.size(), 3u) << "every notification is echoed";
}

TEST_F(WizardWindowTest, TheWheelMovesTheColumnUnderTheCursorByTwoUnits)
{
    FrmWizQuelta& w = Open();
    // The wheel waits for the engine's first result on the plots.
    ASSERT_TRUE(SpinUntil([this] { return engine.PlotsReady(); }));
    // With this lower height and every panel of the AEQ column opened below, the asserts expect
    // the column to scroll with a range above 4.
    w.resize(1600, 700);
    // The window is made active, and its activation awaited, before any pointer work.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.PageButtonClick(kPageAeq);
    // Opens each of the six panels that is closed (status 0) and leaves the open ones alone, since
    // toggling an open panel would close it.
    for (int i = 0; i < 6; ++i) {
        if (w.Column(kAeqColumn).panels[static_cast<size_t>(i)].status == 0) {
            w.TogglePanel(kAeqColumn, i);
        }
    }
    ASSERT_TRUE(w.Column(kAeqColumn).scrollMode);
    ASSERT_GT(w.Column(kAeqColumn).scrollMax, 4);
    QWidget* viewport = w.Form().columns[kAeqColumn].fix;
    // The cursor goes over the column's fixed viewport; the next tick samples the cursor and marks
    // the column as the wheel target.
    QCursor::setPos(viewport->mapToGlobal(QPoint(20, 20)));
    w.TimerMouseDisplayTick();
    ASSERT_TRUE(w.WheelTargetFlags().column);
    // The turn goes to the innermost widget under the cursor, as the window system delivers it.
    QWidget* target = viewport->childAt(QPoint(20, 20));
    ASSERT_NE(target, nullptr);
    const QPoint global = viewport->mapToGlobal(QPoint(20, 20));
    const QPoint at = target->mapFromGlobal(global);
    // A downward notch of -120 moves the column two units of 135 twips each, so the movable part
    // sits 270 twips up.
    QWheelEvent down(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &down);
    EXPECT_EQ(w.Column(kAeqColumn).scrollValue, 2);
    EXPECT_EQ(w.Form().columns[kAeqColumn].mobile->y(), -TwipsToPixels(2 * 135));
    EXPECT_TRUE(w.WheelScrollBusy());
    // An upward turn of 240, two notches, still moves a single step back, to 0.
    QWheelEvent up(at, global, QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &up);
    EXPECT_EQ(w.Column(kAeqColumn).scrollValue, 0) << "one step per turn";
    // Away from the column nothing moves.
    QCursor::setPos(w.mapToGlobal(QPoint(1200, 500)));
    w.TimerMouseDisplayTick();
    EXPECT_FALSE(w.WheelTargetFlags().column);
    w.MouseWheel(-120);
    EXPECT_EQ(w.Column(kAeqColumn).scrollValue, 0);
}

// Kills during saves of the state files ("Ir.tmp", "IrCutParam.tmp") leave
// their temporary files in AEQ/Tmp; the next start takes every one of them
// too old to be a save under way, and nothing of the user's.
TEST_F(WizardWindowTest, TheStartTakesTheLeftoversOfKilledSavesInTheStateFolder)
{
    const QString tmp = context.paths.aeq + QStringLiteral("/Tmp");
    IrResponse kept = DefaultIr();
    kept.name = QStringLiteral("Kept");
    // The real state file holds a response named Kept; none of the leftovers may replace it.
    ASSERT_TRUE(SaveIrFile(IrStatePath(context.paths.aeq), kept));
    // Backdates files by an hour.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // The file is opened ReadWrite because setFileTime needs an open file; an ASSERT here leaves
    // only the lambda.
    const auto age = [&](const QString& name) {
        QFile f(tmp + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    QStringList leftovers;
    // Four saves are killed part-way: three of Ir.tmp and one of IrCutParam.tmp. Each leaves one
    // temporary file, whose name KillInsideSave returns.
    for (const char* file : {"Ir.tmp", "Ir.tmp", "IrCutParam.tmp", "Ir.tmp"}) {
        bool killed = false;
        leftovers << olvo::test::KillInsideSave(tmp + QLatin1Char('/') + QLatin1String(file),
                                                WriteIrFile(DefaultIr()), &killed);
        ASSERT_TRUE(killed) << file;
    }
    ASSERT_EQ(leftovers.size(), 4);
    // The last leftover is not backdated, so the start must leave it in place.
    const QString fresh = leftovers.takeLast();  // another wizard's save under way
    // Names close to the state files that belong to the user; they are backdated too, and all
    // three must survive.
    const QStringList users = {QStringLiteral("Ir.tmp.backup"), QStringLiteral("Ir.tmp.Ab12Cd"),
                               QStringLiteral("IrCutParam.tmp.old")};
    for (const QString& name : users) {
        QFile f(tmp + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
    }
    // Backdates the three killed leftovers and the three user files, but not the fresh one.
    for (const QString& name : leftovers + users)
        age(name);

    FrmWizQuelta& w = Open();
    EXPECT_EQ(w.CurrentIrName, QStringLiteral("Kept")) << "the kills left the state file whole";
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(tmp + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(tmp + QLatin1Char('/') + fresh));
    for (const QString& name : users)
        EXPECT_TRUE(QFile::exists(tmp + QLatin1Char('/') + name)) << name.toStdString();
}

TEST_F(WizardWindowTest, ClosingSavesTheStateDisconnectsAndEndsTheProgram)
{
    int saved = 0;
    // The hook counts the calls to saveAllState.
    context.hooks.saveAllState = [&saved] { ++saved; };
    FrmWizQuelta& w = Open();
    ASSERT_TRUE(context.linkClient.ConnectToServer(50123));
    QSignalSpy ended(&w, &FrmWizQuelta::Ended);
    // Closing saves the state once, disconnects once and emits Ended once.
    w.close();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(transport.disconnects, 1);
    EXPECT_EQ(ended.count(), 1);
    // Losing the link ends the program without a disconnect call.
    FrmWizQuelta other(context, pages, engine, MakeWizardPlot, MakeWizardTable);
    AeqPage otherAeq(other, context);
    QSignalSpy otherEnded(&other, &FrmWizQuelta::Ended);
    ASSERT_TRUE(context.linkClient.ConnectToServer(50123));
    context.linkClient.ServerDisconnected();
    EXPECT_EQ(otherEnded.count(), 1);
    EXPECT_EQ(transport.disconnects, 1);
}

TEST(WizardKeyFilters, StandInFrontOfTheBoxOwnKeys)
{
    // A decimal comma is in force for this scope, so a typed point appears as a comma.
    olvo::test::DecimalCommaScope comma(true);
    olvo::test::FakeServices services;
    QLineEdit latency;
    InstallNumericKeyEx(&latency, true, true, false);
    QSignalSpy entered(&latency, &QLineEdit::returnPressed);
    // Of "1.5.x-" only "1,5" remains: the first point becomes a comma, and the second point, the
    // letter and the minus are dropped.
    QTest::keyClicks(&latency, QStringLiteral("1.5.x-"));
    EXPECT_EQ(latency.text(), QStringLiteral("1,5"));
    // setText goes around the key filter; Return then turns "1:4" into "4" and the edit still
    // emits returnPressed once.
    latency.setText(QStringLiteral("1:4"));
    QTest::keyClick(&latency, Qt::Key_Return);
    EXPECT_EQ(latency.text(), QStringLiteral("4"));
    EXPECT_EQ(entered.count(), 1);
}

// Pictures of every page and of the upload's boxes, in both languages.
TEST_F(WizardWindowTest, Pictures)
{
    for (int language : {0, 1}) {
        // Language 0 saves "_en" pictures and language 1 "_es" ones.
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        FrmWizQuelta& w = Open(language);
        const char* names[4] = {"page0_welcome", "page1_measure", "page2_aeq", "page3_listen"};
        for (int page = 0; page < 4; ++page) {
            w.PageButtonClick(page);
            // On the AEQ page the first panel is brought into view and panel 4 toggled before the
            // picture is taken.
            if (page == kPageAeq) {
                w.BringPanelIntoView(kAeqColumn, 0);
                w.TogglePanel(kAeqColumn, 4);
            }
            QApplication::processEvents();
            Save(w, QString::fromLatin1(names[page]) + suffix);
        }
        // The confirmation box is built with its flag at 0 and must show a non-empty first line.
        int16_t dontAsk = 0;
        FrmWarning confirm(dontAsk);
        confirm.show();
        QApplication::processEvents();
        Save(confirm, QStringLiteral("upload_confirm") + suffix);
        EXPECT_FALSE(confirm.Line(0)->Caption().isEmpty());

        // The boxes an upload shows: locked, stored, and a part not stored.
        messages.shown.clear();
        // Fake answers echo each frame's first six bytes, with byte 5 set to 1 for frames whose
        // byte 2 is 36 and to 0 for every other frame.
        transport.answer = [](const QByteArray& f) {
            QByteArray a = f.left(6);
            a[5] = static_cast<char>(f[2] == 36 ? 1 : 0);
            return a;
        };
        ASSERT_TRUE(context.linkClient.ConnectToServer(50123));
        UploadAeqToDevice(context.Upload([] { return true; }), kCorrectionIir, CorrectionSource{}, false, false);
        // The second upload runs with the transport's default answer.
        transport.answer = nullptr;
        UploadAeqToDevice(context.Upload([] { return true; }), kCorrectionIir, CorrectionSource{}, false, false);
        // The PEQ request answered without its echo.
        transport.answer = [](const QByteArray& f) {
            QByteArray a = f.left(6);
            // For frames whose byte 2 is 33, the answer's byte 2 becomes 0, so that answer no
            // longer echoes its request.
            if (f[2] == 33) {
                a[2] = 0;
            }
            return a;
        };
        UploadAeqToDevice(context.Upload([] { return true; }), kCorrectionIir, CorrectionSource{}, false, false);
        transport.answer = nullptr;
        // One message per upload, kept in the order of the box names below.
        ASSERT_EQ(messages.shown.size(), 3);
        const char* boxes[3] = {"upload_locked", "upload_stored", "upload_not_stored"};
        for (int k = 0; k < 3; ++k) {
            const MessageRequest& m = messages.shown[k];
            // Each recorded request is redrawn as a real QMessageBox, Information or Warning by
            // its icon, with the OK text in the current language.
            QMessageBox box(m.icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning,
                            m.title, m.text, QMessageBox::Ok);
            box.button(QMessageBox::Ok)->setText(GetLanguageText(QStringLiteral("StrOK")));
            box.show();
            QApplication::processEvents();
            Save(box, QString::fromLatin1(boxes[k]) + suffix);
        }
        // The page goes before the window, and the link is closed so the next language's Open can
        // connect again.
        aeqPage.reset();
        window.reset();
        context.linkClient.Disconnect();
    }
}

} // namespace
} // namespace olvo::wizard::test
