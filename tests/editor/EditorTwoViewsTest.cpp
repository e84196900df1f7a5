// Two windows open on one channel, the editor and its plot, show the same
// band as the device image holds it: after an edit in the editor, after a
// drag in the plot, after a poll that brings a change made on the device's
// front panel, and after a preset file load. Each hears of the change from
// the session alone.

#include "EditorEmulatorFixture.h"

#include "channel/ChannelFiles.h"
#include "controls/Buttons.h"
#include "controls/TextBoxes.h"
#include "device/MemoryMap.h"
#include "platform/DspToolObject.h"
#include "plot/PlotWindowHost.h"

#include <QCoreApplication>
#include <QDir>

namespace olvo::test {
namespace {

constexpr int kChannel = 5;  // output 1
constexpr int kOutput = kChannel - 4;
constexpr int kBand = 2;
constexpr int kHandle = 31 + kBand;

class TwoViews : public EditorEmulatorFixture {
protected:
    TwoViews()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Preset"));
        host.chooseChannelFile = [this](ChannelFileKind, bool, const QString&, const QString&) { return answer; };
        around.plot = &plots;
    }
    ~TwoViews() override { if (host.Window()) host.Window()->close(); }

    FrmEditDevice& OpenOnTheChannel()
    {
        AddDevice(kSlot, 4);
        SetBand(param::OutputPeqType, 0);
        SetBand(param::OutputPeqFreqHigh, 1000 >> 8);
        SetBand(param::OutputPeqFreqLow, 1000 & 0xFF);
        SetBand(param::OutputPeqQ, 20);
        SetBand(param::OutputPeqGain, 30);  // 0 dB
        host.Open(kSlot);
        FrmEditDevice& e = *host.Window();
        emit e.UCBtnPage[kChannel]->Click();
        EXPECT_TRUE(plots.Exists());
        plots.Window().ClickCursorButton();  // the plot shows the band handles
        return e;
    }

    void SetBand(const ParamField& field, uint8_t value)
    {
        context.session.SetParameterCell(kSlot, field, kOutput, kBand, value, WriteMode::ImageOnly);
    }

    // The band as the image holds it, as the editor shows it and where the
    // plot's handle stands agree.
    void ExpectAgree(const char* when)
    {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        const ParameterRecord& r = context.session.Parameters(kSlot);
        const double gain = (r.Cell(param::OutputPeqGain, kOutput, kBand) & 127) * 0.5 - 15.0;
        const int freq = r.Word(param::OutputPeqFreqHigh, param::OutputPeqFreqLow, kOutput, kBand);
        FrmEditDevice& e = *host.Window();
        EXPECT_DOUBLE_EQ(e.Out.TextPeqGain[kBand]->text().toDouble(), gain);
        EXPECT_EQ(e.Out.TextPeqFreq[kBand]->text().toInt(), freq);
        const FrmPlotEdit& plot = plots.Window();
        ASSERT_TRUE(plot.HandleVisible(kHandle));
        const plot::HandleRect handle = plot.HandleRect(kHandle);
        const double half = handle.size * 0.5;
        EXPECT_NEAR(plot.YToValue(handle.top + half), gain, 0.05);
        EXPECT_NEAR(plot.XToFreq(handle.left + half) / freq, 1.0, 0.01);
    }

    // The device's front panel changes a byte of the band.
    void FrontPanel(const ParamField& field, uint8_t value)
    {
        const uint8_t b[] = {value};
        emulator.SetMemory(0, kProgramAddress + static_cast<uint32_t>(field.ImageIndex(kOutput, kBand)), b);
    }

    DspToolObject fft;
    QWidget mainWindow;
    PlotWindowHost plots{context, &fft, &mainWindow, host};
    QString answer;
};

TEST_F(TwoViews, TheEditorAndThePlotShowTheSameBandWhateverChangedIt)
{
    FrmEditDevice& e = OpenOnTheChannel();
    ExpectAgree("opened");

    // An edit in the editor.
    e.Out.TextPeqGain[kBand]->setText(QStringLiteral("4"));
    emit e.Out.TextPeqGain[kBand]->EnterPressed();
    EXPECT_EQ(context.session.Parameters(kSlot).Cell(param::OutputPeqGain, kOutput, kBand), 38);
    ExpectAgree("typed in the editor");

    // A drag in the plot: the handle taken down and to the right.
    FrmPlotEdit& plot = plots.Window();
    const plot::HandleRect handle = plot.HandleRect(kHandle);
    const QPointF from(handle.left + handle.size * 0.5, handle.top + handle.size * 0.5);
    const QPointF to(plot.FreqToX(2000), plot.ValueToY(-6 + plot.DisplayOffsetDb()));
    plot.PicMousePress(from);
    plot.PicMouseMove((from + to) / 2, true);
    plot.PicMouseMove(to, true);
    plot.PicMouseRelease(to);
    QCoreApplication::processEvents();
    const ParameterRecord& r = context.session.Parameters(kSlot);
    EXPECT_NE(r.Cell(param::OutputPeqGain, kOutput, kBand), 38) << "the drag reached the image";
    ExpectAgree("dragged in the plot");

    // A change on the device's front panel, brought in by the status poll.
    std::vector<uint8_t> image(kParameterImageSize);
    PackParameterImage(context.session.Parameters(kSlot), image.data());
    emulator.SetMemory(0, kProgramAddress, image);
    emulator.SetMemory(0, 0, context.session.Settings(kSlot).bytes);
    FrontPanel(param::OutputPeqGain, 10);  // -10 dB
    FrontPanel(param::OutputPeqFreqHigh, 500 >> 8);
    FrontPanel(param::OutputPeqFreqLow, 500 & 0xFF);
    std::array<uint8_t, 64> status{};
    status[61] = 0x02;  // the program changed on the device
    emulator.SetStatus(0, status);
    context.session.PollStatus(kSlot);
    EXPECT_EQ(r.Cell(param::OutputPeqGain, kOutput, kBand), 10);
    ExpectAgree("changed on the front panel");

    // A preset saved now and loaded after another edit.
    answer = dir.path() + QStringLiteral("/Preset/Fill.chn");
    ASSERT_TRUE(host.Files().SaveChannelPreset(kSlot, kChannel));
    e.Out.TextPeqGain[kBand]->setText(QStringLiteral("6"));
    emit e.Out.TextPeqGain[kBand]->EnterPressed();
    ExpectAgree("typed again");
    answer = dir.path() + QStringLiteral("/Preset/Fill_(XOVER-IIR+8PEQ).chn");
    ASSERT_TRUE(host.Files().LoadChannelPreset(kSlot, kChannel));
    EXPECT_EQ(r.Cell(param::OutputPeqGain, kOutput, kBand), 10);
    ExpectAgree("loaded from a preset");
}

} // namespace
} // namespace olvo::test
