#include "EditorCalls.h"
#include "support/CurveSizing.h"
#include "plot/FrmImportFdt.h"
#include "plot/FrmPlotEdit.h"

#include "session/ChannelRecordCurves.h"
#include "platform/DspToolObject.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace olvo {
namespace {

constexpr int kSlot = 1;

// A device with a 31-band input A, docked in a stand-in for the editor's
// plot frame; the device answers from the emulator on loopback.
class PlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = emulator.StartTcp();
        ASSERT_NE(port, 0);
        context.settings.deviceTcpPort = port;
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        ASSERT_EQ(test::Access(context.session).Links().Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000), 0);
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = d.Active = true;
        d.Link = LinkType::Lan;
        d.Name = "FOH LEFT";
        d.IpAddress = "127.0.0.1";
        test::Access(context.session).Links().DeviceAddress[kSlot] = 1;
        view.currentDevice = kSlot;

        ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
        r[81] = 0;   // input A: one section of 31 bands
        r[48] = 0x02;   // input gain code 600: 0 dB
        r[52] = 0x58;
        for (int b = 0; b < 31; ++b) {
            const int freq = static_cast<int>(std::lround(25.0 * std::pow(2.0, b / 3.2)));
            r[86 + 4 * b] = 0;                         // bell
            r[210 + 4 * b] = static_cast<uint8_t>(freq >> 8);
            r[334 + 4 * b] = static_cast<uint8_t>(freq);
            r[458 + 4 * b] = 40;
            r[582 + 4 * b] = static_cast<uint8_t>(30 + ((b * 7) % 21) - 10);   // -5..+5 dB
        }
        test::Access(context.session).Images().Work(kSlot).ChannelCursorWords[0] = 1;
        test::SizeAllChannels(test::Access(context.session).Curves(), kSlot, true);
        for (int b = 0; b < 31; ++b)
            ComputePeqBandCurve(test::Access(context.session).Curves(), kSlot, r, 0, b);

        frame.resize(1000, 360);
        plot = std::make_unique<FrmPlotEdit>(context, view, editor, &fft, &mainWindow);
        plot->PlotInitialize(kSlot);
        plot->Dock(&frame);
        frame.show();
        plot->UpdatePlot(kSlot, 0);
        plot->RefreshTrakes(kSlot, 0);
        plot->PrintExtIR(kSlot, 0);
        plot->SetLabelCursor(1);
        plot->SetAllPosCursor(kSlot, 0);
    }

    QImage Save(QWidget& w, const char* name)
    {
        QApplication::processEvents();
        const QImage image = w.grab().toImage();
        // The build's own picture folder: nothing lands in the shared
        // temporary folder, where parallel runs would overwrite each other.
        const QString folder = QStringLiteral(OLVO_PLOT_PICTURES);
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
        return image;
    }

    // Pixels of the picture in a colour, counted.
    static int Count(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    ++n;
        return n;
    }

    QTemporaryDir dir;
    test::FakeServices services;
    test::DeviceEmulator emulator;
    uint16_t port = 0;
    ProcessorContext context{dir.path()};
    PlotEditorView view;
    test::EditorCalls editor;
    DspToolObject fft;
    QWidget mainWindow;
    QWidget frame;
    std::unique_ptr<FrmPlotEdit> plot;
};

TEST_F(PlotWindowTest, DockedAndFreeInBothViews)
{
    EXPECT_EQ(plot->DockState(), 0);
    EXPECT_EQ(plot->size(), frame.size());
    // 1000 - 2 x 44 = 912 -> 911; 360 - 2 x 30 = 300.
    EXPECT_EQ(plot->PlotBitmapWidth(), 911);
    EXPECT_EQ(plot->PlotBitmapHeight(), 300);
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE(plot->HandleVisible(i)) << i;
    for (int i = 31; i < 39; ++i)
        EXPECT_FALSE(plot->HandleVisible(i)) << i;
    EXPECT_EQ(plot->HandleCaption(30), QStringLiteral("31"));
    EXPECT_FALSE(plot->TraceBoxVisible());   // EQ mode 0 has no trace buttons
    EXPECT_EQ(plot->ExtIrToolTip(), QStringLiteral("IR = Flat"));

    QImage magnitude = Save(frame, "plot_docked_magnitude.png");
    // The sum curve of input A is drawn in its colour (red).
    EXPECT_GT(Count(plot->Pic()->grab().toImage(), QColor(255, 0, 0)), 300);

    plot->PlotMenuItemSelected(1);
    EXPECT_EQ(plot->PlotType(), 1);
    const QImage phase = Save(frame, "plot_docked_phase.png");
    EXPECT_NE(phase, magnitude);

    plot->PlotMenuItemSelected(0);
    plot->Expander();   // free
    EXPECT_EQ(plot->DockState(), 2);
    EXPECT_TRUE(plot->isWindow());
    EXPECT_EQ(plot->windowTitle(), QStringLiteral("FOH LEFT - IP:127.0.0.1 - CH-A"));
    plot->resize(1200, 500);
    Save(*plot, "plot_free_magnitude.png");
    EXPECT_EQ(plot->PlotBitmapWidth(), 1111);
    plot->PlotMenuItemSelected(1);
    Save(*plot, "plot_free_phase.png");

    plot->close();   // closing the free window docks it again
    EXPECT_EQ(plot->DockState(), 0);
    EXPECT_EQ(plot->parentWidget(), &frame);
    // Free, it has a frame of its own; docked, none; however often.
    for (int round = 0; round < 2; ++round) {
        plot->Expander();
        EXPECT_TRUE(plot->isWindow()) << round;
        EXPECT_TRUE(plot->windowFlags() & Qt::WindowTitleHint) << round;
        EXPECT_TRUE(plot->windowFlags() & Qt::WindowMaximizeButtonHint) << round;
        plot->Expander();
        EXPECT_EQ(plot->DockState(), 0) << round;
        EXPECT_FALSE(plot->isWindow()) << round;
    }
}

TEST_F(PlotWindowTest, AReplacedImageRedrawsTheCurvesAndMovesTheHandles)
{
    const QImage before = Save(frame, "plot_before_reload.png");
    const double handleY = plot->HandleRect(10).CentreY();
    // A reload turns every band of input A into a +12 dB bell.
    ParameterRecord r = context.session.Parameters(kSlot);
    for (int b = 0; b < 31; ++b)
        r[582 + 4 * b] = 54;
    context.session.ReplaceImages(kSlot, kFromFile, ImageSet{.parameters = r});
    const QImage after = Save(frame, "plot_after_reload.png");
    EXPECT_NE(after, before);
    EXPECT_LT(plot->HandleRect(10).CentreY(), handleY);   // higher up: more gain
    // What is drawn is the new image's curve: a fresh computation changes nothing.
    for (int b = 0; b < 31; ++b)
        ComputePeqBandCurve(test::Access(context.session).Curves(), kSlot, context.session.Parameters(kSlot), 0, b);
    BuildPlotCurves(test::Access(context.session).Curves(), kSlot, 0, context.session.Parameters(kSlot), context.session.Locks(kSlot));
    plot->RefreshPlot(kSlot, 0);
    EXPECT_EQ(Save(frame, "plot_after_reload_fresh.png"), after);
    // The total of +12 dB bells stands well above 0 dB in the middle of the band.
    EXPECT_GT(context.session.Curves().Device(kSlot).TotalMagnitude[0][static_cast<size_t>(kCurvePoints / 16)], 10.0f);
}

TEST_F(PlotWindowTest, AnAllZeroDeviceDrawsItsLineBelowTheDefaultView)
{
    // An all-zero program is a real one: input gain code 0 is -60 dB and every
    // band a bell at 0 Hz, flat everywhere on the axis. Its total is a flat
    // line at -60 dB, under the default -30..30 dB view, and shows once the
    // view is shifted down to it.
    ParameterRecord zero;
    context.session.ReplaceImages(kSlot, kFromFile, ImageSet{.parameters = zero});
    const Curve& total = context.session.Curves().Device(kSlot).TotalMagnitude[0];
    for (size_t i = 1; i < kCurvePoints; ++i)
        ASSERT_NEAR(total[i], -60.0f, 1e-4) << i;
    const QColor red(255, 0, 0);
    EXPECT_EQ(Count(plot->Pic()->grab().toImage(), red), 0);
    Save(frame, "plot_all_zero.png");
    // Shifting the curves up brings lower levels into the picture.
    for (int step = 0; step < 40 && plot->ViewDbMin() - plot->DisplayOffsetDb() > -65.0; ++step)
        plot->ShiftView(true);
    ASSERT_LE(plot->ViewDbMin() - plot->DisplayOffsetDb(), -65.0);
    Save(frame, "plot_all_zero_shifted.png");
    EXPECT_GT(Count(plot->Pic()->grab().toImage(), red), 300);
}

TEST_F(PlotWindowTest, MappingOfThePicture)
{
    const double h = plot->Pic()->height();   // 300
    const double w = plot->Pic()->width();
    EXPECT_DOUBLE_EQ(plot->ValueToY(30), 0);
    EXPECT_DOUBLE_EQ(plot->ValueToY(-30), h);
    EXPECT_DOUBLE_EQ(plot->YToValue(h / 2), 0);
    EXPECT_NEAR(plot->FreqToX(1000), 2 / std::log10(2000.0) * w, 1e-9);
    EXPECT_DOUBLE_EQ(plot->XToFreq(0), 10);
    plot->ShiftView(true);   // +2.5 dB
    EXPECT_DOUBLE_EQ(plot->YToValue(0), 27.5);
    for (int i = 0; i < 200; ++i)
        plot->ShiftView(true);
    EXPECT_DOUBLE_EQ(plot->DisplayOffsetDb(), 210.0);   // the top may not pass 240 dB
    plot->ToOriginal();
    EXPECT_DOUBLE_EQ(plot->DisplayOffsetDb(), 0.0);
    plot->ZoomView(true);
    plot->ZoomView(true);
    EXPECT_DOUBLE_EQ(plot->ViewDbMin(), -7.5);
    plot->ZoomView(true);   // span 7.5 dB: refused
    EXPECT_DOUBLE_EQ(plot->ViewDbMin(), -7.5);
    plot->PlotMenuItemSelected(1);
    EXPECT_DOUBLE_EQ(plot->ValueToY(0), h / 2);
    EXPECT_DOUBLE_EQ(plot->YToValue(0), 30);
}

TEST_F(PlotWindowTest, CursorButtonAndTraceSwitches)
{
    plot->ClickCursorButton();
    EXPECT_EQ(test::Access(context.session).Images().Work(kSlot).ChannelCursorWords[0], 0);
    for (int i = 0; i < 39; ++i)
        ASSERT_FALSE(plot->HandleVisible(i));
    plot->ClickCursorButton();
    EXPECT_TRUE(plot->HandleVisible(0));

    test::Access(context.session).Images().Parameters(kSlot)[81] = 3;   // two sections and the FIR
    plot->RefreshTrakes(kSlot, 0);
    EXPECT_EQ(plot->TraceButtonsShown(), (std::vector<int>{0, 1, 2, 3}));
    test::Access(context.session).Images().Parameters(kSlot)[81] = 2;
    plot->RefreshTrakes(kSlot, 0);
    EXPECT_EQ(plot->TraceButtonsShown(), (std::vector<int>{0, 2, 3}));
    // A trace button goes to the editor, which toggles the trace on the plot.
    plot->ClickTrace(3);
    EXPECT_EQ(editor.traces, (std::vector<test::EditorCalls::Trace>{{kSlot, 3}}));
    EXPECT_EQ(context.view.Trace(kSlot, 3, 0), 1) << "the plot toggles nothing itself";
    plot->ToggleTrace(kSlot, 0, 3);   // SUM off: mode 2 shows no handles without PEQ or SUM
    EXPECT_EQ(context.view.Trace(kSlot, 3, 0), 0);
    EXPECT_FALSE(plot->HandleVisible(0));
    plot->ToggleTrace(kSlot, 0, 0);
    EXPECT_TRUE(plot->HandleVisible(0));
    EXPECT_FALSE(plot->HandleVisible(13));   // mode 2 has 13 bands
}

TEST_F(PlotWindowTest, HandlesFollowTheEqLayout)
{
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    // Input in mode 1, only the PEQ trace: section B (bands 8..31 shown as
    // "1".."24") has handles, the seven TARGET bands do not.
    r[81] = 1;
    context.view.SetTrace(kSlot, 3, 0, 0);
    context.view.SetTrace(kSlot, 0, 0, 1);
    plot->SetAllPosCursor(kSlot, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(plot->HandleVisible(i)) << i;
    EXPECT_TRUE(plot->HandleVisible(7));
    EXPECT_EQ(plot->HandleCaption(7), QStringLiteral("1"));
    EXPECT_EQ(plot->HandleCaption(30), QStringLiteral("24"));
    // A switched-off band hides its handle.
    r[582 + 4 * 9] |= 0x80;
    plot->SetAllPosCursor(kSlot, 0);
    EXPECT_FALSE(plot->HandleVisible(9));

    // Output 3 in crossover mode 3 has four bands.
    context.view.SetEditorChannel(kSlot, 6);
    test::Access(context.session).Images().Work(kSlot).ChannelCursorWords[6] = 1;
    r[954 + 2] = 3;
    plot->SetAllPosCursor(kSlot, 6);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(plot->HandleVisible(i), i >= 31 && i <= 34) << i;
}

TEST_F(PlotWindowTest, DraggingAHandleHandsEveryMoveToTheEditor)
{
    const int band = 15;
    const plot::HandleRect before = plot->HandleRect(band);
    ASSERT_TRUE(before.visible);
    const QPoint start(static_cast<int>(before.CentreX()), static_cast<int>(before.CentreY()));
    QWidget* pic = plot->Pic();
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(editor.bands.empty());   // a press hands nothing over
    const QPoint end = start + QPoint(60, -30);
    for (int step = 1; step <= 3; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + (end - start) * step / 3), pic->mapToGlobal(QPointF(start)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pic, &move);
    }
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, end);

    // Three moves and the release, each for the plot's device and band 15.
    ASSERT_EQ(editor.bands.size(), 4u);
    for (const test::EditorCalls::Band& b : editor.bands) {
        EXPECT_EQ(b.slot, kSlot);
        EXPECT_EQ(b.index, band);
    }
    // The last values are where the pointer let go.
    const test::EditorCalls::Band last = editor.bands.back();
    EXPECT_NEAR(plot->FreqToX(last.frequency), end.x(), 1.0);
    EXPECT_NEAR(plot->ValueToY(last.gainCode * 0.5 - 15), end.y(), 0.5 * 300 / 60 + 1);
    // Storing and sending are the editor's: the plot sends nothing itself.
    QTest::qWait(50);
    EXPECT_TRUE(emulator.Frames().empty());
}

TEST_F(PlotWindowTest, DraggingAQHandleHandsTheQCodeToTheEditor)
{
    const int band = 10;
    const plot::HandleRect h = plot->HandleRect(band);
    QWidget* pic = plot->Pic();
    const QPoint centre(static_cast<int>(h.CentreX()), static_cast<int>(h.CentreY()));
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(editor.bands.empty());   // a release without a move hands nothing over
    const plot::HandleRect q = plot->QHandle(true);
    ASSERT_TRUE(q.visible);
    // Q code 40: lines of 70 pixels; 30 pixels shorter gives code 70.
    const QPoint grab(static_cast<int>(q.CentreX()), static_cast<int>(q.CentreY()));
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab - QPoint(30, 0)), pic->mapToGlobal(QPointF(grab)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &move);
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, grab - QPoint(30, 0));
    // The move and the release.
    EXPECT_EQ(editor.qs, (std::vector<test::EditorCalls::Q>{{kSlot, band, 70}, {kSlot, band, 70}}));
    EXPECT_TRUE(editor.bands.empty());
}

TEST_F(PlotWindowTest, LockedHandlesDoNotMove)
{
    view.userLocked = true;
    const plot::HandleRect before = plot->HandleRect(3);
    const QPoint start(static_cast<int>(before.CentreX()), static_cast<int>(before.CentreY()));
    QTest::mousePress(plot->Pic(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(plot->Pic(), start + QPoint(30, 10));
    QTest::mouseRelease(plot->Pic(), Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 10));
    EXPECT_TRUE(editor.bands.empty());
    EXPECT_DOUBLE_EQ(plot->HandleRect(3).left, before.left);
}

TEST_F(PlotWindowTest, ImportWindowStoresAConfirmedMeasurement)
{
    const QString path = dir.filePath(QStringLiteral("room.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Measured\r\nFreq\tMag\tPhase\r\n20\t-6\t0\r\n20000\t-6\t0\r\n");
    file.close();

    FrmImportFdt import(context, plot->ImportState(), kSlot, 0, fft);
    import.chooseFile = [&](QWidget*, const QString&, const QString&) { return path; };
    EXPECT_FALSE(import.ConfirmVisible());
    ASSERT_TRUE(import.ImportMeasuredResponse());
    EXPECT_TRUE(import.SmoothingVisible());
    EXPECT_EQ(import.SmoothingText(), QStringLiteral("1/2"));
    import.show();
    Save(import, "plot_import.png");
    import.Confirm();
    EXPECT_EQ(context.store.external[kSlot].names[0], "room.txt");
    EXPECT_NEAR(test::Access(context.session).Curves().Device(kSlot).ExtIrMagnitude[0][1000], -6.0, 1e-4);
    EXPECT_EQ(test::Access(context.session).Curves().Device(kSlot).ExtIrOn[0], 0);   // the shown flag stays

    plot->PrintExtIR(kSlot, 0);
    EXPECT_EQ(plot->ExtIrToolTip(), QStringLiteral("IR = room.txt"));
    plot->ClickExtIr(0);   // on: the measured response joins the curves
    EXPECT_EQ(plot->ExtIrCaption(), QStringLiteral("ON"));
    Save(frame, "plot_docked_extir.png");
}

} // namespace
} // namespace olvo
