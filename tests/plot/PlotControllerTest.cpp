// The response plot's behaviour without a window: the value range under zoom
// and shift, the band handles placed from the image, and a band drag handed
// to the editor move by move.

#include "device/ProgramSettings.h"
#include "EditorCalls.h"
#include "plot/PlotController.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvo::test {
namespace {

// Device slot the fixture marks present and the plot shows.
constexpr int kSlot = 2;
constexpr int kChannel = 6;  // output 2
constexpr int kBand = 1;
// Handle index of kBand on this page; the editor receives the same value as the band index.
constexpr int kHandle = 31 + kBand;

class PlotControllerTest : public ::testing::Test {
protected:
    // The fixture stores band 1 of output 2 in the image at 1000 Hz with gain code 30, which the
    // tests read as 0 dB. It also toggles cursor mode on, so the handles can show.
    PlotControllerTest()
    {
        DeviceRecord& d = test::Access(session).Devices()[kSlot];
        d.Present = true;
        d.ModelCode = 4;
        editorView.currentDevice = kSlot;
        view.SetEditorPage(kSlot, kChannel);
        controller.SetPictureSize(943, 284);
        controller.Reset(kSlot);
        // The frequency is split into high and low bytes: 1000 >> 8 = 3 and 1000 & 0xFF = 232, and
        // 3 × 256 + 232 = 1000.
        SetBand(param::OutputPeqFreqHigh, 1000 >> 8);
        SetBand(param::OutputPeqFreqLow, 1000 & 0xFF);
        SetBand(param::OutputPeqGain, 30);
        controller.ToggleCursorMode();  // the band handles shown
    }

    void SetBand(const ParamField& field, uint8_t value)
    {
        // kChannel − 4 = 2 is the output index the parameter cells use; the write uses
        // WriteMode::ImageOnly.
        session.SetParameterCell(kSlot, field, kChannel - 4, kBand, value, WriteMode::ImageOnly);
    }
    uint8_t Band(const ParamField& field) const { return session.Parameters(kSlot).Cell(field, kChannel - 4, kBand); }
    QPointF Centre(int handle) const
    {
        const plot::HandleRect r = controller.Handle(handle).rect;
        return {r.CentreX(), r.CentreY()};
    }
    // YToValue takes the display offset back out.
    double GainAt(QPointF p) const { return controller.YToValue(p.y()); }

    ProgramSettings settings;
    DeviceSession session{DeviceSessionSetup{&settings}};
    ViewState view{session};
    PlotEditorView editorView;
    EditorCalls editor;
    PlotController controller{session, view, editorView, editor};
};

TEST_F(PlotControllerTest, ZoomAndShiftKeepTheRangeWithinItsLimits)
{
    struct Case {
        const char* name;
        std::function<void(PlotController&)> act;
        double min, max, offset;
    };
    // After ToOriginal the range is ±30 dB. Each zoom in halves it and each zoom out doubles it.
    // Three zoom-ins stop at ±7.5 dB, a 15 dB span, and four zoom-outs stop at ±120 dB.
    const Case cases[] = {
        {"zoom in", [](PlotController& c) { c.ZoomView(true); }, -15, 15, 0},
        {"zoom in stops at a 15 dB span",
         [](PlotController& c) { for (int k = 0; k < 3; ++k) c.ZoomView(true); }, -7.5, 7.5, 0},
        {"zoom out", [](PlotController& c) { c.ZoomView(false); }, -60, 60, 0},
        {"zoom out stops at 240 dB", [](PlotController& c) { for (int k = 0; k < 4; ++k) c.ZoomView(false); },
         -120, 120, 0},
        {"a shift moves 2.5 dB", [](PlotController& c) { c.BeginShift(true); }, -30, 30, 2.5},
        {"a held shift speeds up", [](PlotController& c) {
             c.BeginShift(false);
             for (int k = 0; k < 4; ++k) c.RepeatShift(false);
         }, -30, 30, -2.5 * (1 + 1 + 1 + 2 + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ToOriginal resets zoom and shift before each case, so the cases do not add up.
        controller.ToOriginal();
        c.act(controller);
        EXPECT_DOUBLE_EQ(controller.ViewDbMin(), c.min);
        EXPECT_DOUBLE_EQ(controller.ViewDbMax(), c.max);
        EXPECT_DOUBLE_EQ(controller.DisplayOffsetDb(), c.offset);
        // The band's handle stays on the band whatever the range.
        EXPECT_NEAR(GainAt(Centre(kHandle)), 0.0, 0.1);
    }
    controller.ToOriginal();
    EXPECT_DOUBLE_EQ(controller.DisplayOffsetDb(), 0.0);
}

TEST_F(PlotControllerTest, HandlesStandWhereTheImageSaysAndHideWhenTheBandDoes)
{
    // The tests read code 40 as +5 dB, 30 as 0 dB and 18 as −6 dB: 0.5 dB per code step.
    SetBand(param::OutputPeqGain, 40);  // +5 dB
    controller.SetAllPosCursor(kSlot, kChannel);
    ASSERT_TRUE(controller.Handle(kHandle).rect.visible);
    EXPECT_NEAR(GainAt(Centre(kHandle)), 5.0, 0.1);
    EXPECT_NEAR(controller.XToFreq(Centre(kHandle).x()) / 1000.0, 1.0, 0.01);
    EXPECT_FALSE(controller.Handle(3).rect.visible) << "input bands on an output page";

    SetBand(param::OutputPeqGain, 0x80 | 40);  // the band off
    controller.SetAllPosCursor(kSlot, kChannel);
    EXPECT_FALSE(controller.Handle(kHandle).rect.visible);

    SetBand(param::OutputPeqGain, 40);
    controller.ToggleCursorMode();  // cursors off: every handle hidden
    EXPECT_EQ(view.CursorMode(kSlot, kChannel), 0);
    EXPECT_FALSE(controller.Handle(kHandle).rect.visible);
}

TEST_F(PlotControllerTest, ADragHandsEveryMoveToTheEditorAndWritesNothingItself)
{
    controller.SetAllPosCursor(kSlot, kChannel);
    std::vector<QString> readouts;
    // Records each read-out, with an empty string when it is hidden.
    controller.readout = [&](const QString& text, bool visible) { readouts.push_back(visible ? text : QString()); };
    const QPointF from = Centre(kHandle);
    // Target of 2000 Hz at −6 dB, placed through the controller's own mappings.
    const QPointF to(controller.FreqToX(2000), controller.ValueToY(-6));
    controller.Press(from);
    EXPECT_TRUE(editor.bands.empty()) << "a press hands nothing over";
    controller.Move((from + to) / 2, true);
    controller.Move(to, true);
    controller.Release();

    // Two moves and the release, each for the plot's device and the band's handle.
    ASSERT_EQ(editor.bands.size(), 3u);
    for (const EditorCalls::Band& b : editor.bands) {
        EXPECT_EQ(b.slot, kSlot);
        EXPECT_EQ(b.index, kHandle);
    }
    EXPECT_NEAR(editor.bands.back().frequency / 2000.0, 1.0, 0.02);
    EXPECT_EQ(editor.bands.back().gainCode, 18) << "-6 dB";
    EXPECT_EQ(editor.bands.back(), editor.bands[1]) << "the release hands over where the last move ended";
    // The band is the editor's to store: the plot leaves the image alone.
    EXPECT_EQ(Band(param::OutputPeqGain), 30);
    EXPECT_EQ(Band(param::OutputPeqFreqHigh) * 256 + Band(param::OutputPeqFreqLow), 1000);
    ASSERT_FALSE(readouts.empty());
    // The first read-out shows the band as stored, 1000 Hz and 0 dB, before any move lands.
    EXPECT_TRUE(readouts.front().startsWith(QStringLiteral("Freq=1000Hz; Gain=0dB")));
    EXPECT_TRUE(readouts.back().isEmpty()) << "the read-out goes with the release";
    EXPECT_NEAR(GainAt(Centre(kHandle)), 0.0, 0.1) << "the handle rests on the stored band";
}

TEST_F(PlotControllerTest, ALockedPlotMovesNoBand)
{
    controller.SetAllPosCursor(kSlot, kChannel);
    // With userLocked set, a press and drag must hand neither a band nor a Q to the editor.
    editorView.userLocked = true;
    const QPointF from = Centre(kHandle);
    controller.Press(from);
    controller.Move(from + QPointF(50, 30), true);
    controller.Release();
    EXPECT_TRUE(editor.bands.empty());
    EXPECT_TRUE(editor.qs.empty());
}

} // namespace
} // namespace olvo::test
