// The editor arranged for each model group: a table of chosen controls'
// places, sizes and visibility, the same for codes n and n + 32; and the
// input EQ area for each EQ mode.
#include "EditorFixture.h"

#include "channel/EqCommands.h"
#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/LatencyLink.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "device/ParameterRecord.h"
#include "editor/StripBlocks.h"
#include "support/SessionTestAccess.h"

namespace olvo {
namespace {

// One row of expected layout values per model group. The trailing comments name the control each
// value is read from.
struct GroupGeometry {
    int code;
    double firstOutputStrip;   // FrameParGain(4).Left
    double gapLeft, gapWidth;  // FrameParEmpty(0)
    double scaleLeft;          // Frame2(2).Left
    double tabBarWidth;        // FramePar(7).Width
    double tabBarLeft;
    double firstInputTab;      // UCBtnPage(0).Left
    double firstOutputTab;     // UCBtnPage(4).Left
    double cell0Left, cell0Top;  // UCRoutOut(0)
    int routingCells;          // visible routing cells
    int sumCells;              // visible output-sum cells
    // Compared as floats against the host's anchors for slot 3, the slot the parameterized test
    // opens.
    float routInY0, routOutY1;
    double inputBlock0Top;
    int linkButtons;           // visible channel link buttons
    int inputs, outputs;
};

// Rows follow the field order. In each row the last two numbers are the input and output counts;
// group 3, for example, has 3 inputs and 6 outputs. The link-button count equals their sum in
// every row.
const GroupGeometry kGroups[] = {
    {0, 12990, 3315, 9615, 12360, 3810, 14055, 1260, 2265, 2700, 2040, 8, 8, 1365, 1365, 1605, 6, 2, 4},
    {1, 12990, 5655, 7275, 12360, 4590, 13275, 1260, 3045, 2700, 1620, 16, 8, 180, 1365, 420, 8, 4, 4},
    {2, 10650, 3315, 7275, 10020, 4590, 13275, 1260, 2265, 1800, 2040, 12, 12, 1365, 870, 1605, 8, 2, 6},
    {3, 10650, 4485, 6105, 10020, 4980, 12885, 1260, 2655, 1710, 2040, 18, 12, 1160, 870, 1400, 9, 3, 6},
    {4, 8310, 5655, 2595, 7620, 5775, 12210, 1095, 2700, 900, 1620, 32, 16, 180, 690, 420, 12, 4, 8},
};

// Counts the visible controls in any iterable of widget pointers.
template <typename Array>
int CountVisible(const Array& items)
{
    int n = 0;
    for (auto* w : items) {
        n += Visible(w) ? 1 : 0;
    }
    return n;
}

// Each case pairs a group row with an offset of 0 or 32. This checks that codes n and n + 32 lay
// out alike.
class ModelLayout : public test::EditorFixture, public ::testing::WithParamInterface<std::tuple<GroupGeometry, int>> {};

TEST_P(ModelLayout, ChosenControlsStandWhereTheGroupPutsThem)
{
    const GroupGeometry g = std::get<0>(GetParam());
    // For example, group 3 with offset 32 opens model code 35.
    const int code = g.code + std::get<1>(GetParam());
    FrmEditDevice& e = Open(3, code);

    EXPECT_DOUBLE_EQ(Left(e.FrameParGain[4]), g.firstOutputStrip);
    EXPECT_DOUBLE_EQ(Left(e.FrameParEmpty[0]), g.gapLeft);
    EXPECT_DOUBLE_EQ(Width(e.FrameParEmpty[0]), g.gapWidth);
    EXPECT_DOUBLE_EQ(Left(e.Frame2[2]), g.scaleLeft);
    // The last output strip moves right by 1170 for each output fewer than eight. Group 0, with 4
    // outputs, expects 16500 + 1170 × 4 = 21180.
    EXPECT_DOUBLE_EQ(Left(e.FrameParGain[11]), 16500 + 1170.0 * (8 - g.outputs));
    for (int c = 0; c < 12; ++c) {
        // Indices 0–3 are inputs and 4–11 outputs. A control is shown when its index falls within
        // that side's count. Group 3 shows 0–2 and 4–9.
        const bool shown = c < 4 ? c < g.inputs : c - 4 < g.outputs;
        EXPECT_EQ(Visible(e.FrameParGain[static_cast<size_t>(c)]), shown) << "strip " << c;
        EXPECT_EQ(Visible(e.UCBtnPage[static_cast<size_t>(c)]), shown) << "tab " << c;
        EXPECT_EQ(Visible(e.UCBtnLink[static_cast<size_t>(c)]), shown) << "link " << c;
    }
    // Meter grid lines span the input meters and the output meters.
    EXPECT_DOUBLE_EQ(e.Line3[0]->X1(), 915);
    EXPECT_DOUBLE_EQ(e.Line3[0]->X2(), g.gapLeft - 120);
    EXPECT_DOUBLE_EQ(e.Line3[22]->X1(), g.firstOutputStrip);
    EXPECT_DOUBLE_EQ(e.Line3[55]->X2(), 17670);

    EXPECT_DOUBLE_EQ(Width(e.FramePar[7]), g.tabBarWidth);
    EXPECT_DOUBLE_EQ(Left(e.FramePar[7]), g.tabBarLeft);
    EXPECT_DOUBLE_EQ(Left(e.UCBtnPage[0]), g.firstInputTab);
    EXPECT_DOUBLE_EQ(Left(e.UCBtnPage[4]), g.firstOutputTab);
    // The values from here to the hidden app picture are the same for every group. The last tool
    // bar button ends 300 inside `Shape3`.
    EXPECT_DOUBLE_EQ(Left(e.UCBtnPage[13]), 660);
    EXPECT_DOUBLE_EQ(Width(e.UCBtnPage[0]), 345);
    EXPECT_DOUBLE_EQ(Left(e.ImageBtn[6]) + Width(e.ImageBtn[6]), Width(e.Shape3) - 300);
    EXPECT_FALSE(Visible(e.ImageDspApp));

    EXPECT_DOUBLE_EQ(Left(e.UCRoutOut[0]), g.cell0Left);
    EXPECT_DOUBLE_EQ(Top(e.UCRoutOut[0]), g.cell0Top);
    EXPECT_DOUBLE_EQ(Width(e.UCRoutOut[0]), 675);
    EXPECT_EQ(CountVisible(e.UCRoutOut), g.routingCells);
    EXPECT_EQ(CountVisible(e.UCRoutOutOut), g.sumCells);
    EXPECT_EQ(CountVisible(e.LineInsOut), g.inputs + g.outputs);
    EXPECT_EQ(CountVisible(e.LabelOutOut), 2 * g.outputs);

    // Anchors are stored per slot, and row 3 belongs to the slot opened above.
    const auto& anchors = host.State().anchors;
    EXPECT_FLOAT_EQ(anchors.RoutInY[3][0], g.routInY0);
    EXPECT_FLOAT_EQ(anchors.RoutOutY[3][1], g.routOutY1);
    EXPECT_DOUBLE_EQ(Top(e.UCBlockInp[0]), g.inputBlock0Top);
    EXPECT_DOUBLE_EQ(Left(e.UCBlockOut[0]), 9255);
    EXPECT_DOUBLE_EQ(Left(e.PicRoutInOut[1]), 7665);
    EXPECT_DOUBLE_EQ(Width(e.PicRoutInOut[1]), 1590);
    // This label sits 127.5 above the output anchor. Group 0 expects 1365 − 127.5 = 1237.5.
    EXPECT_DOUBLE_EQ(Top(e.Label200[5]), g.routOutY1 - 127.5);
    EXPECT_DOUBLE_EQ(Width(e.Label200[5]), 675);
    EXPECT_EQ(CountVisible(e.UCBlockOut), g.outputs);
    EXPECT_EQ(CountVisible(e.UCBlockInp), g.inputs);
    EXPECT_DOUBLE_EQ(Left(e.FrameParam[11]), 16455);
}

// Five groups times two offsets give ten cases, named by the model code opened, such as "code4"
// and "code36".
INSTANTIATE_TEST_SUITE_P(CodesNAndNPlus32, ModelLayout,
                         ::testing::Combine(::testing::ValuesIn(kGroups), ::testing::Values(0, 32)),
                         [](const auto& info) {
                             return "code" + std::to_string(std::get<0>(info.param).code + std::get<1>(info.param));
                         });

using EditorLayout = test::EditorFixture;

TEST_F(EditorLayout, OutputSumMatrixOffersOnlyTheDiagonalPairs)
{
    // Model 36 is group 4 plus 32, with eight outputs. Cell 8c + r is shown only for outputs in
    // the same pair: (2,3) is shown and (2,4) is hidden.
    FrmEditDevice& e = Open(1, 36);
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(Visible(e.UCRoutOutOut[static_cast<size_t>(8 * c + r)]), c / 2 == r / 2) << c << "," << r;
        }
    }
    // Eight outputs: the column lines end at fixed heights.
    EXPECT_DOUBLE_EQ(e.LineOutOut[8]->Y2(), 1100);
    EXPECT_DOUBLE_EQ(e.LineOutOut[15]->Y2(), 3960);
    EXPECT_DOUBLE_EQ(e.LineOutOut[1]->X2(), 1710);
}

TEST_F(EditorLayout, ASmallerModelAfterALargerOneHidesWithoutMoving)
{
    // The second `Open` reuses the same window, so group 0's layout is applied over the
    // eight-output one.
    FrmEditDevice& e = Open(1, 4);
    AddDevice(2, 0);
    host.Open(2);
    ASSERT_EQ(host.Window(), &e);
    // Hidden cells keep the places of the eight-output layout.
    EXPECT_FALSE(Visible(e.UCRoutOutOut[8 * 6 + 6]));
    // Hidden cells keep their old places: cell (6,6) stays at 900 + 810 × 6 = 5760.
    EXPECT_DOUBLE_EQ(Left(e.UCRoutOutOut[8 * 6 + 6]), 900 + 810 * 6);
    EXPECT_DOUBLE_EQ(Left(e.UCBtnPage[0]), 1260);
    EXPECT_DOUBLE_EQ(Left(e.UCBtnPage[1]), 1650);
    EXPECT_FALSE(Visible(e.UCBtnPage[2]));
    EXPECT_DOUBLE_EQ(Left(e.FrameParGain[2]), 3300);
    EXPECT_DOUBLE_EQ(Left(e.FrameParGain[8]), 17670);
    EXPECT_FALSE(Visible(e.FrameParGain[8]));
}

TEST_F(EditorLayout, AnUnknownModelKeepsTheModelPlacementsAndHidesTheLinkButtons)
{
    FrmEditDevice& e = Open(1, 4);
    // Code 20 is in no group. `InitGUI` rerun directly keeps model 4's placements, as the expected
    // 8310, 5775 and 32 cells show.
    test::Access(context.session).Devices()[1].ModelCode = 20;
    int slot = 1;
    e.InitGUI(slot);
    EXPECT_DOUBLE_EQ(Left(e.FrameParGain[4]), 8310);
    EXPECT_DOUBLE_EQ(Width(e.FramePar[7]), 5775);
    EXPECT_EQ(CountVisible(e.UCRoutOut), 32);
    EXPECT_EQ(CountVisible(e.UCBtnLink), 0);
    // The model-independent statements still run.
    EXPECT_DOUBLE_EQ(Left(e.FrameParam[28]), 8880);
    EXPECT_DOUBLE_EQ(Left(e.UCLatencyShow) + Width(e.UCLatencyShow), 7530);
}

TEST_F(EditorLayout, PrimitivesSetSizesEvenWhenHiding)
{
    FrmEditDevice& e = Open(1, 4);
    // The bounds are applied even with visibility false: the left of 123.5 and the top of 456
    // stick.
    SetLabelBounds(e.Label17[0], false, 195, 123.5, 456, 705);
    EXPECT_FALSE(Visible(e.Label17[0]));
    EXPECT_DOUBLE_EQ(Left(e.Label17[0]), 123.5);
    EXPECT_DOUBLE_EQ(Top(e.Label17[0]), 456);
    SetLineBounds(e.Line17[0], false, QColor(1, 2, 3), 10, 20, 30, 40);
    EXPECT_FALSE(Visible(e.Line17[0]));
    // The expected X2 of 20 is the second coordinate passed.
    EXPECT_DOUBLE_EQ(e.Line17[0]->X2(), 20);
    EXPECT_EQ(e.Line17[0]->BorderColor(), QColor(1, 2, 3));
}

TEST_F(EditorLayout, ToolbarCaptionsCentreUnderTheirPictures)
{
    FrmEditDevice& e = Open(1, 2);
    // For tool bar buttons 18, 17 and 7, the caption's centre matches its picture's centre.
    for (int k : {18, 17, 7}) {
        const auto i = static_cast<size_t>(k);
        EXPECT_DOUBLE_EQ(Left(e.LblBtn[i]) + Width(e.LblBtn[i]) / 2, Left(e.ImageBtn[i]) + Width(e.ImageBtn[i]) / 2);
    }
}

// ---------------------------------------------------------------------------
// The input EQ area for each EQ mode.

struct ModeCase {
    int mode;
    // Band frames 0 to this index are shown, and the rest are hidden.
    int lastShownBand;       // bands above are hidden
    double band0Left;
    double band7Left;
    // Checked only when all 31 bands show. Rows with 12 carry 0 here.
    double band30Left;       // when shown
    bool targetGroup;
    bool firFrame;
    double mainStripTop;     // FramePar(12)
};

class StripModes : public test::EditorFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StripModes, BandsGroupsAndStripFramesFollowTheMode)
{
    const ModeCase m = GetParam();
    FrmEditDevice& e = Open(1, 4);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.Elem(param::InputEqMode, 2) = static_cast<uint8_t>(m.mode);
    // Only input 2's mode changes, and only that strip is refreshed.
    RefreshStripBlocks(e, p, 2, context.language.names.offOnNames);

    for (int b = 0; b < 31; ++b) {
        EXPECT_EQ(Visible(e.Inp.Frame[static_cast<size_t>(b)]), b <= m.lastShownBand) << "band " << b;
    }
    EXPECT_DOUBLE_EQ(Left(e.Inp.Frame[0]), m.band0Left);
    EXPECT_DOUBLE_EQ(Left(e.Inp.Frame[7]), m.band7Left);
    if (m.lastShownBand == 30) {
        EXPECT_DOUBLE_EQ(Left(e.Inp.Frame[30]), m.band30Left);
    }
    EXPECT_EQ(Visible(e.ShapeParEq[1]), m.targetGroup);
    EXPECT_EQ(Visible(e.LabelPEQFix[16]), m.targetGroup);
    EXPECT_EQ(Visible(e.FramePar[11]), m.targetGroup);
    EXPECT_EQ(Visible(e.FrameInpFIR), m.firFrame);
    EXPECT_EQ(Visible(e.FramePar[13]), m.firFrame);
    EXPECT_DOUBLE_EQ(Top(e.FramePar[12]), m.mainStripTop);
    // The main group's header ends at its rectangle's right edge.
    EXPECT_LT(Left(e.UCBtnInpEqByp[0]) + Width(e.UCBtnInpEqByp[0]), Left(e.ShapeParEq[0]) + Width(e.ShapeParEq[0]));
    if (m.targetGroup) {
        // The target group's rectangle starts 30 past the main rectangle's right edge.
        EXPECT_DOUBLE_EQ(Left(e.ShapeParEq[1]) - 30, Left(e.ShapeParEq[0]) + Width(e.ShapeParEq[0]));
    }
}

// Mode 0 shows 31 bands alone. Mode 1 adds the target group, with band 0 at 13995 + 615 = 14610.
// Mode 2 shows 13 bands and the FIR frame. Mode 3 shows both, with band 0 at 16170 − 8160 + 660 =
// 8670.
INSTANTIATE_TEST_SUITE_P(EqModes, StripModes,
                         ::testing::Values(ModeCase{0, 30, 630, 4620, 17730, false, false, 3630},
                                           ModeCase{1, 30, 13995 + 615, 630, 13395, true, false, 3030},
                                           ModeCase{2, 12, 630, 5460, 0, false, true, 1920},
                                           ModeCase{3, 12, 16170 - 8160 + 660, 630, 0, true, true, 1320}));

TEST_F(EditorLayout, AnUnknownEqModeMovesNothing)
{
    FrmEditDevice& e = Open(1, 4);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.Elem(param::InputEqMode, 0) = 2;
    RefreshStripBlocks(e, p, 0, context.language.names.offOnNames);
    // Mode 4 matches no case. The layout from mode 2 stays: band 13 hidden, band 12 at 8910.
    p.Elem(param::InputEqMode, 0) = 4;
    RefreshStripBlocks(e, p, 0, context.language.names.offOnNames);
    EXPECT_FALSE(Visible(e.Inp.Frame[13]));
    EXPECT_DOUBLE_EQ(Left(e.Inp.Frame[12]), 8910);
}

TEST_F(EditorLayout, FirInformationShowsTapsAndLatency)
{
    FrmEditDevice& e = Open(1, 4);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.Elem(param::InputEqMode, 1) = 2;
    // `SetWord` splits the value over the high and low parameters of input 1.
    p.SetWord(param::InputFirTapsHigh, param::InputFirTapsLow, 0, 1, 512);
    p.SetWord(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, 1, 492);
    RefreshStripBlocks(e, p, 1, context.language.names.offOnNames);
    EXPECT_EQ(e.LabelinpFIrInfoIn[2]->Caption(), QStringLiteral("512"));
    // A tap count of 512 and a latency word of 492 show as "512" and "10.23".
    EXPECT_EQ(e.LabelinpFIrInfoIn[4]->Caption(), QStringLiteral("10.23"));
    EXPECT_EQ(e.UCBtnFirByp[0]->myStatus(), 1);

    // With the bypass bit set, the first shown figure becomes "0" and 512 moves to another
    // caption. Button 2 shows off.
    p[param::InputFirOnMask.record] = 0x02;  // bypassed
    RefreshStripBlocks(e, p, 1, context.language.names.offOnNames);
    EXPECT_EQ(e.LabelinpFIrInfoIn[1]->Caption(), QStringLiteral("0"));
    EXPECT_EQ(e.LabelinpFIrInfoIn[5]->Caption(), QStringLiteral("512"));
    EXPECT_EQ(e.UCBtnFirByp[2]->myStatus(), 0);
    EXPECT_EQ(e.UCBtnFirByp[2]->MyCaption(), context.language.names.offOnNames.at(0));

    // Further traced values: 480 formats as "9.98", and 0 as a bare "0".
    EXPECT_EQ(FirLatencyNumber(480), QStringLiteral("9.98"));
    EXPECT_EQ(FirLatencyNumber(0), QStringLiteral("0"));
}


TEST_F(EditorLayout, OpensForEveryModelCode)
{
    // Codes −1 to 40 include values outside every group. Each must open, with as many link buttons
    // shown as the device list's input and output counts.
    for (int code = -1; code <= 40; ++code) {
        AddDevice(1, code);
        host.Open(1);
        ASSERT_NE(host.Window(), nullptr) << code;
        FrmEditDevice& e = *host.Window();
        int links = 0;
        for (auto* b : e.UCBtnLink) {
            links += Visible(b) ? 1 : 0;
        }
        EXPECT_EQ(links, test::Access(context.session).Devices().GetInputCount(1) + test::Access(context.session).Devices().GetOutputCount(1)) << code;
        if (host.Window()) host.Window()->close();
        // Flushes deferred deletes, so the closed window is deleted before the next code opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace olvo
