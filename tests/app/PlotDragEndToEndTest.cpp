// A band dragged with the mouse on the editor's docked response plot, in the
// main program as main() builds it (WireProcessor), on an emulated device:
// the drag goes through the editor, so the band reaches both linked outputs
// on the device, is marked changed and has its frequency kept in range.
//
// The device's bytes are read at the addresses of the device's own memory
// map, worked out here: the current program starts at 192; output o's PEQ
// band b lies at program offset base + 8·o + b, with the bases 957 (type),
// 1021 and 1085 (frequency high and low bytes, big-endian), 1149 (Q code)
// and 1213 (gain code: dB = code / 2 − 15; bit 7 switches the band off).
#include "ProcessorUnderTest.h"
#include "support/UserClicks.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "plot/FrmPlotEdit.h"
#include "plot/PlotWindowHost.h"
#include "support/AddDeviceDialogs.h"
#include "support/WaitFor.h"

#include <QMouseEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace olvo {
namespace {

using ::testing::IsEmpty;

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kOut2 = 1;                 // output index of output 2
constexpr int kOut3 = 2;                 // output index of output 3
constexpr int kOut2Channel = 4 + kOut2;  // the editor's channel of output 2
constexpr int kOut3Channel = 4 + kOut3;
constexpr int kBand = 0;                 // band 1
constexpr int kHandle = 31 + kBand;      // the plot's handle of output band 1

// The emulator's bytes of one output band, decoded here.
struct DeviceBand {
    int type, frequency, qCode, gainCode;
};

constexpr uint32_t kCurrentProgramStart = 192;
constexpr uint32_t BandAddress(uint32_t base, int output, int band)
{
    return kCurrentProgramStart + base + 8u * static_cast<uint32_t>(output) + static_cast<uint32_t>(band);
}

class PlotDragEndToEnd : public ::testing::Test {
protected:
    PlotDragEndToEnd()
    {
        device.FillFactoryImage(0);
        // Outputs 2 and 3: band 1 a bell at 1 kHz, 0 dB, Q code 40, in use.
        for (int o : {kOut2, kOut3}) {
            SetBand(o, {0, 1000, 40, 30});
        }
        // The plot shows the handles of an output whose bit of the output EQ
        // mask (program offset 956) is clear.
        const std::array<uint8_t, 1> mask{static_cast<uint8_t>(0xFF & ~((1 << kOut2) | (1 << kOut3)))};
        device.SetMemory(0, kCurrentProgramStart + 956, mask);
        // Both carry a preset name (output o's label row at program offset
        // 1784 + 17·o: flags, bit 0 = named, then 16 characters), so that the
        // editor shows their changed mark beside the name.
        for (int o : {kOut2, kOut3}) {
            std::array<uint8_t, 17> label{};
            label.fill(' ');  // names are padded with blanks
            label[0] = 0x01;
            const char name[] = "Main L";
            std::copy(std::begin(name), std::end(name) - 1, label.begin() + 1);
            device.SetMemory(0, kCurrentProgramStart + 1784 + 17u * static_cast<uint32_t>(o), label);
        }
    }

    void SetBand(int output, DeviceBand b)
    {
        const auto put = [&](uint32_t base, uint8_t value) {
            const std::array<uint8_t, 1> bytes{value};
            device.SetMemory(0, BandAddress(base, output, kBand), bytes);
        };
        put(957, static_cast<uint8_t>(b.type));
        put(1021, static_cast<uint8_t>(b.frequency >> 8));
        put(1085, static_cast<uint8_t>(b.frequency & 0xFF));
        put(1149, static_cast<uint8_t>(b.qCode));
        put(1213, static_cast<uint8_t>(b.gainCode));
    }
    DeviceBand Band(int output) const
    {
        const auto at = [&](uint32_t base) { return device.Memory(0, BandAddress(base, output, kBand), 1).at(0); };
        return {at(957), at(1021) * 256 + at(1085), at(1149), at(1213) & 0x7F};
    }

    // The program started, the device added and connected from the tool bar,
    // outputs 2 and 3 linked with their link buttons and output 2 on show,
    // its plot docked in the editor with the band handles on.
    FrmPlotEdit& OpenOutput2Linked()
    {
        run.Start();
        test::AddAndConnectLanDevice(program().Devices(), program().MainWindow(), kFourInEightOut);
        EXPECT_TRUE(run.context->session.Device(kSlot).Active);
        FrmEditDevice* editor = run.OpenEditorFromTile(kSlot);
        EXPECT_NE(editor, nullptr);
        test::Click(editor->UCBtnLink[kOut2Channel]);
        test::Click(editor->UCBtnLink[kOut3Channel]);
        test::Click(editor->UCBtnPage[kOut2Channel]);
        QCoreApplication::processEvents();
        FrmPlotEdit& plot = program().Plots().Window();
        EXPECT_TRUE(plot.isVisible());
        if (!plot.HandleVisible(kHandle)) {
            plot.ClickCursorButton();
        }
        EXPECT_TRUE(plot.HandleVisible(kHandle));
        return plot;
    }

    // Press at `from`, three moves, release at `to`: a user's drag.
    static void Drag(QWidget* pic, QPoint from, QPoint to)
    {
        QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 3; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * step / 3), pic->mapToGlobal(QPointF(from)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pic, &move);
        }
        QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, to);
    }
    static QPoint Centre(const plot::HandleRect& r)
    {
        return {static_cast<int>(r.CentreX()), static_cast<int>(r.CentreY())};
    }

    ProcessorProgram& program() { return *run.program; }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device};
};

TEST_F(PlotDragEndToEnd, ADraggedBandReachesBothLinkedOutputsOnTheDevice)
{
    FrmPlotEdit& plot = OpenOutput2Linked();
    ASSERT_FALSE(program().Editors().Window()->Label9->isVisible()) << "marked before any edit";
    QWidget* pic = plot.Pic();
    // To 2 kHz and +6 dB (gain code 42).
    Drag(pic, Centre(plot.HandleRect(kHandle)), QPoint(static_cast<int>(plot.FreqToX(2000)),
                                                        static_cast<int>(plot.ValueToY(6))));
    EXPECT_TRUE(test::WaitFor([this] { return Band(kOut3).frequency != 1000; }, 3000)) << "output 3 did not follow";
    for (int o : {kOut2, kOut3}) {
        SCOPED_TRACE(o);
        const DeviceBand b = Band(o);
        EXPECT_EQ(b.type, 0);
        EXPECT_NEAR(b.frequency, 2000, 40);
        EXPECT_NEAR(b.gainCode, 42, 1);
        EXPECT_EQ(b.qCode, 40);
    }
    EXPECT_EQ(Band(kOut2).gainCode, Band(kOut3).gainCode);

    // Its Q: a click on the band's handle shows its Q handles; the right one
    // 30 pixels nearer the band (lines of 100 − code + 10 pixels): code 40
    // becomes 70.
    const QPoint handle = Centre(plot.HandleRect(kHandle));
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, handle);
    const plot::HandleRect q = plot.QHandle(true);
    ASSERT_TRUE(q.visible);
    Drag(pic, Centre(q), Centre(q) - QPoint(30, 0));
    EXPECT_TRUE(test::WaitFor([this] { return Band(kOut3).qCode == 70; }, 3000));
    EXPECT_EQ(Band(kOut2).qCode, 70);

    // Both outputs show the changed mark beside their preset's name on the
    // editor's page (set from the edit at the next status poll).
    FrmEditDevice* editor = program().Editors().Window();
    ASSERT_NE(editor, nullptr);
    for (int channel : {kOut2Channel, kOut3Channel}) {
        SCOPED_TRACE(channel);
        test::Click(editor->UCBtnPage[channel]);
        EXPECT_TRUE(test::WaitFor([&] { return editor->Label9->isVisible(); }, 5000)) << "no changed mark";
        EXPECT_EQ(editor->LabelNameOutChn->toolTip(), QStringLiteral("Main L"));
    }
    EXPECT_THAT(program().UnwiredHooks(), IsEmpty());
}

TEST_F(PlotDragEndToEnd, ADragPastTheEndsStoresTheFrequencyATypedOneWouldGet)
{
    FrmPlotEdit& plot = OpenOutput2Linked();
    QWidget* pic = plot.Pic();
    // A frequency is kept within 20 Hz .. 20 kHz, as a typed one is.
    struct Case {
        const char* name;
        int x;
        int frequency;
    } const cases[] = {
        {"past the right end", pic->width() + 200, 20000},
        {"past the left end", -200, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint from = Centre(plot.HandleRect(kHandle));
        Drag(pic, from, QPoint(c.x, from.y()));
        EXPECT_TRUE(test::WaitFor([&] { return Band(kOut3).frequency == c.frequency; }, 3000));
        EXPECT_EQ(Band(kOut2).frequency, c.frequency);
        EXPECT_EQ(Band(kOut2).gainCode, 30) << "a sideways drag keeps the gain";
    }
}

} // namespace
} // namespace olvo
