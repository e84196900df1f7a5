// The response plot as the user reaches it from the editor: docked in the
// plot panel for the channel page on show, following the page buttons, and
// gone with the editor.

#include "EditorFixture.h"

#include "controls/Buttons.h"
#include "platform/DspToolObject.h"
#include "plot/PlotButton.h"
#include "plot/PlotWindowHost.h"
#include "support/FreshCurves.h"

#include <QDir>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace olvo::test {
namespace {

class EditorPlot : public EditorFixture {
protected:
    EditorPlot() { around.plot = &plots; }
    ~EditorPlot() override { if (host.Window()) host.Window()->close(); }

    DspToolObject fft;
    QWidget mainWindow;
    // Declared after the editor host: goes first, the editor's close unloads it.
    PlotWindowHost plots{context, &fft, &mainWindow, host};
};

TEST_F(EditorPlot, PageButtonShowsThatChannelDockedInThePanel)
{
    FrmEditDevice& e = Open(3, 4);
    emit e.UCBtnPage[2]->Click();
    ASSERT_TRUE(plots.Exists());
    EXPECT_EQ(plots.view.currentDevice, 3);
    EXPECT_EQ(context.view.EditorChannel(3), 2);
    EXPECT_EQ(plots.Window().parentWidget(), e.FrameParPlot);
    EXPECT_EQ(plots.Window().DockState(), 0);

    QDir().mkpath(QStringLiteral(OLVO_EDITOR_PICTURES));
    EXPECT_TRUE(e.grab().toImage().save(QStringLiteral(OLVO_EDITOR_PICTURES "/editor_plot_docked.png")));

    emit e.UCBtnPage[0]->Click();
    EXPECT_EQ(context.view.EditorChannel(3), 0);
}

TEST_F(EditorPlot, ClosingTheEditorUnloadsThePlot)
{
    FrmEditDevice& e = Open(3, 4);
    emit e.UCBtnPage[1]->Click();
    ASSERT_TRUE(plots.Exists());
    if (host.Window()) host.Window()->close();
    EXPECT_FALSE(plots.Exists());
    // Opened again, the page button brings it back.
    FrmEditDevice& again = Open(3, 4);
    emit again.UCBtnPage[1]->Click();
    EXPECT_TRUE(plots.Exists());
}

TEST_F(EditorPlot, ViewChangesBuildNoDeviceCurves)
{
    FrmEditDevice& e = Open(3, 4);
    emit e.UCBtnPage[2]->Click();
    ASSERT_TRUE(plots.Exists());
    std::vector<int> rebuilt;
    QObject::connect(&context.session, &DeviceSession::ChannelCurvesChanged,
                     [&rebuilt](int, int channel) { rebuilt.push_back(channel); });
    QSignalSpy images(&context.session, &DeviceSession::ImageReplaced);

    // The plot's cursors and the input's PEQ editor are view state: nothing is built.
    plots.Window().ClickCursorButton();
    EXPECT_EQ(context.view.CursorMode(3, 2), 1);
    emit e.UCBtnOpenInpEQ[0]->Click();
    EXPECT_TRUE(context.view.InputEqOpen(3, 2));
    EXPECT_TRUE(rebuilt.empty());

    // Another page builds at most the channel it shows, never the device.
    emit e.UCBtnPage[13]->Click();
    EXPECT_TRUE(rebuilt.empty());
    emit e.UCBtnPage[1]->Click();
    EXPECT_LE(rebuilt.size(), 1u);
    for (int channel : rebuilt) {
        EXPECT_EQ(channel, 1);
    }
    EXPECT_EQ(images.count(), 0);
}

// The session keeps the curves of the channel the plot shows, and no others,
// equal to a whole computation; a page change moves them and the editor's
// close lets them go.
TEST_F(EditorPlot, ThePlotKeepsOnlyTheCurvesOfTheChannelOnShow)
{
    FrmEditDevice& e = Open(3, 4);
    context.session.ResetDeviceToFactory(3);
    const ResponseCurves& curves = context.session.Curves();
    EXPECT_EQ(curves.StorageBytes(), 0u) << "the editor alone shows no curves";
    for (int page : {2, 6}) {
        SCOPED_TRACE(page);
        emit e.UCBtnPage[page]->Click();
        for (int c = 0; c < kMaxChannels; ++c) {
            EXPECT_EQ(context.session.CurvesKept(3, c), c == page) << c;
        }
        const std::unique_ptr<ResponseCurves> fresh = FreshDeviceCurves(context.session, 3, nullptr);
        const auto c = static_cast<size_t>(page);
        EXPECT_EQ(curves.Device(3).TotalMagnitude[c], fresh->Device(3).TotalMagnitude[c]);
        EXPECT_EQ(curves.Device(3).TotalPhase[c], fresh->Device(3).TotalPhase[c]);
    }
    // Edits of the channel on show reach the plot's curves: its EQ switched
    // in (a mask of every output) and a band raised.
    context.session.SetParameterCell(3, param::OutputEqOnMask, 0, 0, 0xFB);
    context.session.SetParameterCell(3, param::OutputPeqGain, 2, 0, 50);
    const Curve& total = curves.Device(3).TotalMagnitude[6];
    EXPECT_EQ(total, FreshTotalMagnitude(context.session, 3, 6));
    EXPECT_GT(*std::max_element(total.begin(), total.end()), 5.0f);
    QDir().mkpath(QStringLiteral(OLVO_EDITOR_PICTURES));
    EXPECT_TRUE(e.grab().toImage().save(QStringLiteral(OLVO_EDITOR_PICTURES "/editor_plot_held_channel.png")));
    if (host.Window()) host.Window()->close();
    EXPECT_EQ(curves.StorageBytes(), 0u);
}

// The editor and the free plot open where the user can reach all of them;
// the free plot is a framed window named after its device and channel.
TEST_F(EditorPlot, TheEditorAndTheFreePlotOpenInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    FrmEditDevice& e = Open(3, 4);
    const QRect editor = e.frameGeometry();
    EXPECT_TRUE(area.contains(editor.topLeft())) << "the title bar is reachable";
    if (editor.width() <= area.width() && editor.height() <= area.height()) {
        EXPECT_TRUE(area.contains(editor));
    }
    emit e.UCBtnPage[2]->Click();
    ASSERT_TRUE(plots.Exists());
    FrmPlotEdit& plot = plots.Window();
    plot.Expander();
    ASSERT_EQ(plot.DockState(), 2);
    EXPECT_TRUE(plot.isWindow());
    EXPECT_TRUE(plot.isVisible());
    EXPECT_FALSE(plot.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(plot.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(plot.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(plot.windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - CH-C"));
    EXPECT_TRUE(area.contains(plot.frameGeometry())) << plot.frameGeometry().x() << "," << plot.frameGeometry().y();
    QDir().mkpath(QStringLiteral(OLVO_EDITOR_PICTURES));
    EXPECT_TRUE(e.grab().toImage().save(QStringLiteral(OLVO_EDITOR_PICTURES "/editor_plot_free.png")));
    // The editor's plot panel names the window the plot went to, until it comes back.
    const QList<QLabel*> notice = e.FrameParPlot->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice.front()->isVisible());
    EXPECT_EQ(notice.front()->text(), plot.windowTitle());
    plot.Expander();
    EXPECT_EQ(plot.DockState(), 0);
    EXPECT_FALSE(notice.front()->isVisible());
    plot.Expander();

    // A bigger plot than the screen shrinks to it when it is freed again.
    plot.Expander();
    ASSERT_EQ(plot.DockState(), 0);
    EXPECT_EQ(plot.parentWidget(), e.FrameParPlot);
    e.FrameParPlot->resize(area.width() + 300, e.FrameParPlot->height());
    plot.Dock(e.FrameParPlot);
    plot.Expander();
    EXPECT_TRUE(area.contains(plot.frameGeometry()));
    plot.Expander();
}

// Opened from a device tile, with no editor, the plot is free from the start.
TEST_F(EditorPlot, APlotOpenedFreeIsAFramedWindowOnTheScreen)
{
    AddDevice(3, 4);
    plots.Open(3, 6);
    FrmPlotEdit& plot = plots.Window();
    ASSERT_TRUE(plot.isVisible());
    EXPECT_TRUE(plot.isWindow());
    EXPECT_FALSE(plot.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE((plot.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
    EXPECT_EQ(plot.windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - CH-3"));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(plot.frameGeometry()));
}

} // namespace
} // namespace olvo::test
