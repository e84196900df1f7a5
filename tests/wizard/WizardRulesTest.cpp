// The wizard frame's rules without a window: channel capabilities, the
// upload blocks, the accordion, the window geometry, the wheel.
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/state/CorrectionUpload.h"
#include "wizard/frame/PanelAccordion.h"
#include "wizard/frame/WheelRouting.h"
#include "wizard/frame/WindowGeometry.h"

#include "aeq/AeqParamObjects.h"
#include "aeq/DeviceBell.h"
#include "common/NumericText.h"
#include "wizard/correction/AeqPageShared.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::wizard {
namespace {

// Channels 0-3 are inputs and take their mode from InputEqMode. Channels 4 and up are outputs and
// take it from OutputXoverMode at channel - 4. The rest of the record stays default.
ParameterRecord WithMode(int channel, int mode)
{
    ParameterRecord p;
    if (channel < 4) {
        p.Elem(param::InputEqMode, channel) = static_cast<uint8_t>(mode);
    } else {
        p.Elem(param::OutputXoverMode, channel - 4) = static_cast<uint8_t>(mode);
    }
    return p;
}

// The PEQ count depends on both model and mode: input mode 2 gives 13 on model 2 but 17 on model
// 38. FIR taps are 512 in every case.
TEST(ChannelCapabilities, FollowTheDeviceTypeAndTheChannelsMode)
{
    struct Case {
        int model, channel, mode;
        int maxIir, capability;
        bool firCrossover;
        const char* channelCaption;
        const char* iirCaption;
        const char* firCaption;
    } cases[] = {
        {2, 1, 2, 13, 2, false, "Inp CH-B", "Max 13 PEQ", "Max 512 Taps"},
        {38, 1, 2, 17, 2, false, "Inp CH-B", "Max 17 PEQ", "Max 512 Taps"},
        {38, 1, 3, 10, 2, false, "Inp CH-B", "Max 10 PEQ", "Max 512 Taps"},
        {38, 1, 1, 24, 1, false, "Inp CH-B", "Max 24 PEQ", "n/a"},
        {0, 7, 3, 4, 2, false, "Out CH-4", "Max 4 PEQ", "Max 512 Taps"},
        {0, 7, 1, 8, 1, false, "Out CH-4", "Max 8 PEQ", "n/a"},
        {0, 7, 2, 8, 2, true, "Out CH-4", "Max 8 PEQ", "Max 512 Taps"},
        {4, 0, 0, 31, 1, false, "Inp CH-A", "Max 31 PEQ", "n/a"},
        {10, 7, 2, 50, 0, true, "Out CH-4", "Max 0 PEQ", "n/a"},  // unsupported type
        {4, 7, 9, 0, 0, false, "Out CH-4", "Max 0 PEQ", "n/a"},   // a mode byte beyond the tables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << "/" << c.channel << "/" << c.mode);
        const ParameterRecord p = WithMode(c.channel, c.mode);
        EXPECT_EQ(GetChannelMaxIir(c.model, c.channel, p), c.maxIir);
        EXPECT_EQ(GetChannelMaxFirTaps(c.model, c.channel, p), 512);
        EXPECT_EQ(GetChannelAeqCapability(c.model, c.channel, p), c.capability);
        // IsFirCrossoverOutput reads only the channel and record, so output mode 2 counts for
        // model 10 as well.
        EXPECT_EQ(IsFirCrossoverOutput(c.channel, p), c.firCrossover);
        const ChannelLimitsCaptions captions = ShowChannelLimits(c.model, c.channel, p, QStringLiteral("n/a"));
        EXPECT_EQ(captions.channel, QString::fromLatin1(c.channelCaption));
        EXPECT_EQ(captions.iir, QString::fromLatin1(c.iirCaption));
        EXPECT_EQ(captions.fir, QString::fromLatin1(c.firCaption));
    }
    // Only channels 0-11 belong to the wizard; 12 and -1 get capability 0.
    EXPECT_EQ(GetChannelAeqCapability(4, 12, ParameterRecord{}), 0) << "outside the wizard's channels";
    EXPECT_EQ(GetChannelAeqCapability(4, -1, ParameterRecord{}), 0);
}

// The fixed lists the wizard shows and hands on: the channel letters of its
// title and panels, the Q of a designed band's code in the IIR result grid,
// the PEQ bands' default frequencies, and the widths the smoothing and
// correction grids send to the engine for their names.
TEST(WizardFixedLists, LettersQsBandFrequenciesAndWidths)
{
    // Channels 0-3 are named A-D and 4-11 are named 1-8, the output's number being channel - 3.
    const char* letters[12] = {"A", "B", "C", "D", "1", "2", "3", "4", "5", "6", "7", "8"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(ChannelName(c), QString::fromLatin1(letters[c])) << c;

    // Spot checks of the Q table at codes 0 to 100; the loop below demands that each code gives a
    // higher Q than the one before it.
    const std::pair<int, double> qs[] = {{0, 0.4}, {1, 0.42}, {16, 1.0}, {21, 1.3}, {56, 10.1}, {99, 121.0}, {100, 128.0}};
    for (const auto& [code, q] : qs)
        EXPECT_EQ(aeq::PeqCodeQ(code), q) << code;
    for (int code = 1; code <= 100; ++code)
        EXPECT_GT(aeq::PeqCodeQ(code), aeq::PeqCodeQ(code - 1)) << code;

    // A fresh snapshot has ten target bands and ten post-EQ bands, at the octave frequencies from
    // 31 to 16000.
    const double octaves[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    const aeq::ParamSnapshot fresh = aeq::DefaultSnapshot();
    ASSERT_EQ(fresh.target.Bands.size(), 10u);
    ASSERT_EQ(fresh.postEq.Bands.size(), 10u);
    for (size_t b = 0; b < 10; ++b) {
        EXPECT_EQ(fresh.target.Bands[b].BandFreq, octaves[b]) << b;
        EXPECT_EQ(fresh.postEq.Bands[b].BandFreq, octaves[b]) << b;
    }

    // WidthValue takes the smoothing names including "OFF" (0). BwValue and BwText convert both
    // ways for four names only.
    const std::pair<const char*, double> smoothing[] = {{"OFF", 0},      {"1", 1},         {"1/2", 0.5},
                                                        {"1/3", 0.333},  {"1/6", 0.166},   {"1/12", 0.0833},
                                                        {"1/24", 0.0416}, {"1/48", 0.0208}};
    for (const auto& [name, value] : smoothing)
        EXPECT_EQ(aeqpage::WidthValue(name), value) << name;
    const std::pair<const char*, double> bands[] = {{"1", 1}, {"1/2", 0.5}, {"1/3", 0.333}, {"1/6", 0.166}};
    for (const auto& [name, value] : bands) {
        EXPECT_EQ(aeqpage::BwValue(name), value) << name;
        EXPECT_EQ(aeqpage::BwText(value), std::string(name)) << name;
    }
    // "1/12" is a smoothing width but not a band width, so BwValue gives nothing for it.
    EXPECT_FALSE(aeqpage::BwValue("1/12"));
}

TEST(ChannelCapabilities, CorrectionTypesFitOrAreSwitched)
{
    // capability 0 takes only FIR, 1 only IIR, 2 all three.
    const bool fits[3][3] = {{true, false, false}, {false, true, false}, {true, true, true}};
    // TypeForChannel keeps a type the capability takes and otherwise gives the one type it takes.
    // For example, type 2 on capability 0 becomes 0, and capability 2 passes all three unchanged.
    const int switched[3][3] = {{0, 0, 0}, {1, 1, 1}, {0, 1, 2}};
    for (int capability = 0; capability < 3; ++capability) {
        for (int type = 0; type < 3; ++type) {
            EXPECT_EQ(CorrectionTypeFits(type, capability), fits[capability][type]) << capability << type;
            EXPECT_EQ(TypeForChannel(type, capability), switched[capability][type]) << capability << type;
        }
    }
}

TEST(ChannelCapabilities, DeviceCountsAndTheEnableArea)
{
    // Input and output counts depend on the model; model 10 has no input count at all.
    EXPECT_EQ(GetDeviceInputCount(3), 3);
    EXPECT_EQ(GetDeviceOutputCount(8), 6);
    EXPECT_EQ(GetDeviceOutputCount(41), 8);
    EXPECT_FALSE(GetDeviceInputCount(10));

    // An input in mode 1 shows its IIR enable from bit ch + 4, in mode 2 from bit ch.
    ParameterRecord p = WithMode(1, 1);
    // Channel 1 in mode 1 reads its IIR enable from bit 1 + 4 = 5. That bit is set, so iirStatus
    // is 2, and mode 1 shows no FIR.
    p.Elem(param::InputEqOnMask, 0) = 1 << 5;
    std::optional<EnableLinkState> s = ShowEnableLinkState(1, p);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->iirStatus, 2);
    EXPECT_FALSE(s->firShown);
    EXPECT_FALSE(s->firStatus);
    // In mode 2 the IIR bit is bit 1 of InputEqOnMask, which is clear, so iirStatus is 1. The FIR
    // shows its status from bit 1 of InputFirOnMask.
    p.Elem(param::InputEqMode, 1) = 2;
    p.Elem(param::InputFirOnMask, 0) = 1 << 1;
    s = ShowEnableLinkState(1, p);
    EXPECT_EQ(s->iirStatus, 1);
    EXPECT_TRUE(s->firShown);
    EXPECT_EQ(s->firStatus, 2);
    // Channel 12 is outside the wizard's channels, so no state is given.
    EXPECT_FALSE(ShowEnableLinkState(12, p));
}

TEST(CorrectionUploadBlocks, FirTapsAreCodedScaledAndPadded)
{
    struct Case {
        const char* name;
        std::vector<double> taps;
        std::vector<uint8_t> first;  // the first taps' bytes
    } cases[] = {
        {"unscaled below the limit", {1.0, -1.0, 2.5}, {0x20, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x50, 0x00, 0x00}},
        {"all halved when the peak is 8", {-8.0, 2.0}, {0x80, 0x00, 0x00, 0x20, 0x00, 0x00}},
        {"a peak of exactly 4 keeps the largest code", {4.0, -4.0}, {0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> data = FirUploadData(c.taps);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->size(), 1536);
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(static_cast<uint8_t>(data->at(static_cast<qsizetype>(i))), c.first[i]) << i;
        }
    }
    const std::optional<QByteArray> short300 = FirUploadData(std::vector<double>(300, 0.25));
    ASSERT_TRUE(short300);
    // 300 taps fill bytes 0-899; the remaining 1536 - 900 = 636 bytes are zero.
    EXPECT_EQ(short300->mid(900), QByteArray(636, '\0')) << "taps 300..511 are zero bytes";
    EXPECT_FALSE(FirUploadData(std::vector<double>(513, 0.0))) << "more than the channel's 512 taps";

    // TapsFromCodes inverts the coding: 2097152 = 0x200000 gives 1.0, 0xE00000 gives -1.0, and
    // 0x7FFFFF gives just under 4.
    const std::vector<double> back = TapsFromCodes({2097152, 14680064, 8388607});
    EXPECT_DOUBLE_EQ(back[0], 1.0);
    EXPECT_DOUBLE_EQ(back[1], -1.0);
    EXPECT_NEAR(back[2], 4.0, 1e-6);
}

TEST(CorrectionUploadBlocks, PeqBandsStartAtTheModesFirstBandAndNeverPassItsLast)
{
    // Band i has frequency 1000 + i, gain 20 + i and Q 10 + i, so the first band's bytes are
    // known.
    const auto bands = [](int n) {
        IirBands b;
        for (int i = 0; i < n; ++i) {
            b.freq.push_back(1000 + i);
            b.gain.push_back(20 + i);
            b.q.push_back(10 + i);
        }
        return b;
    };
    struct Case {
        const char* name;
        int model, channel, mode, designed;
        bool reset;
        // In every case the plan covers the mode's whole band range from its first band, whatever
        // was designed. With the reset, bands past the designed ones carry gain bit 0x80; e.g. 6
        // bands for 3 designed gives 3 flagged. Extra designed bands are dropped (9 designed, 6
        // sent).
        int first, count, flagged;
    } cases[] = {
        {"group A input, mode 3, six bands", 2, 1, 3, 6, false, 7, 6, 0},
        {"the same with three bands and the reset", 2, 1, 3, 3, true, 7, 6, 3},
        {"output in mode 3, two bands and the reset", 0, 7, 3, 2, true, 0, 4, 2},
        {"group B input in mode 2, seventeen bands", 38, 0, 2, 17, false, 0, 17, 0},
        {"more bands than the mode has", 2, 1, 3, 9, false, 7, 6, 0},
        {"input in mode 0", 4, 2, 0, 31, false, 0, 31, 0},
        {"input in mode 1 with the reset", 4, 2, 1, 0, true, 7, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterRecord p = WithMode(c.channel, c.mode);
        const std::optional<PeqUploadPlan> plan = PlanPeqUpload(c.model, c.channel, p, bands(c.designed), c.reset);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->first, c.first);
        ASSERT_EQ(static_cast<int>(plan->bands.size()), c.count);
        // Each band takes five bytes in the block.
        EXPECT_EQ(plan->block.size(), 5 * c.count);
        int flagged = 0;
        for (const PeqBandRecord& b : plan->bands) {
            flagged += (b.gain & 0x80) != 0 ? 1 : 0;
        }
        EXPECT_EQ(flagged, c.flagged);
        if (c.designed > 0) {
            EXPECT_EQ(plan->block.left(5), QByteArray::fromHex("0003e80a14")) << "type 0, 1000 Hz, Q 10, gain 20";
        }
    }
    // A band value that does not fit its byte sends nothing.
    IirBands wrong = bands(1);
    // A gain of 300 does not fit a byte, so the plan is empty rather than clipped.
    wrong.gain[0] = 300;
    EXPECT_FALSE(PlanPeqUpload(0, 7, WithMode(7, 3), wrong, false));
}

// Three open panels of 1000, 2000 and 3000 stack with 30 between them, at tops 0, 1030 and 3060.
TEST(PanelAccordion, StacksPanelsAndScrollsInOneStep)
{
    AccordionColumn c;
    for (float open : {1000.f, 2000.f, 3000.f}) {
        ParamFrameState s;
        s.height[1] = open;
        s.status = 1;
        c.panels.push_back(s);
    }
    AccordionSizes sizes;
    sizes.mobileWidth = 3765;
    sizes.fixWidth = 3765;
    sizes.pageHeight = 9000;
    // Stack: 0 + 1000 + 30, + 2000 + 30, + 3000 + 30 = 6090.
    sizes.fixHeight = 6090;
    AccordionResult r = LayoutAccordion(c, sizes);
    EXPECT_EQ(r.panels[1].top, 1030);
    EXPECT_EQ(r.panels[2].top, 3060);
    EXPECT_EQ(r.mobileHeight, 6090);
    EXPECT_FALSE(c.scrollMode) << "exactly as tall as the viewport";
    EXPECT_EQ(r.fixLeft, 120);
    EXPECT_EQ(r.pageWidth, 3765 + 60 + 90);

    // One scroll step is 135. The maximum is overflow / 135 rounded up, e.g. 239 gives 2. The top
    // is -min(value x 135, overflow): value 1 gives -135, and 9 steps stop at -1200 instead of
    // -1215.
    struct Case {
        double overflow;
        int max;
        int value;
        double top;
    } cases[] = {
        {1200, 9, 9, -1200},  // the last step stops at the stack's end
        {1350, 10, 10, -1350},
        {100, 1, 1, -100},
        {239, 2, 1, -135},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.overflow);
        // 99 lies past every maximum; the first layout only switches to scroll mode and sets
        // scrollMax, and the value is then set within range.
        c.scrollValue = 99;
        sizes.fixHeight = 6090 - k.overflow;
        r = LayoutAccordion(c, sizes);
        EXPECT_TRUE(c.scrollMode);
        EXPECT_EQ(c.scrollMax, k.max);
        c.scrollValue = k.value;
        r = LayoutAccordion(c, sizes);
        EXPECT_DOUBLE_EQ(r.mobileTop, k.top);
        EXPECT_TRUE(r.stripVisible);
        EXPECT_EQ(r.fixLeft, 195 + 60);
    }
    // Closing panels until the stack fits leaves scroll mode at value 0.
    c.panels[2].status = 0;
    r = LayoutAccordion(c, sizes);
    EXPECT_TRUE(r.modeChanged);
    EXPECT_FALSE(c.scrollMode);
    EXPECT_EQ(c.scrollValue, 0);
    EXPECT_EQ(r.outlineLeft, 90);

    // A position is turned into whole 135 steps and held at the maximum: 1000 / 135 = 7.4 gives 7,
    // and with a maximum of 5 it gives 5.
    EXPECT_EQ(ScrollValueToShow(1000, 20), 7);
    EXPECT_EQ(ScrollValueToShow(1000, 5), 5);
    EXPECT_EQ(ScrollValueToShow(0, 5), 0);
}

TEST(PanelAccordion, TheTabOfTheFirstOpenPanelInViewIsSelected)
{
    // Panel 0 is closed and panels 1 and 2 are open, so the first open panel selects tab 1.
    AccordionColumn c;
    for (int16_t status : {0, 1, 1}) {
        ParamFrameState s;
        s.height[1] = 2000;
        s.status = status;
        c.panels.push_back(s);
    }
    AccordionSizes sizes;
    sizes.fixHeight = 1000;
    c.scrollValue = 0;
    AccordionResult r = LayoutAccordion(c, sizes);
    EXPECT_EQ(r.selectTab, 1);
    // Five steps move the column by 5 x 135 = 675, past panel 1's top at 270, so the selection
    // moves to panel 2.
    c.scrollValue = 5;  // panel 1 (top 270) out of view, panel 2 (top 2300) in
    r = LayoutAccordion(c, sizes);
    EXPECT_EQ(r.selectTab, 2);
    for (ParamFrameState& s : c.panels) {
        s.status = 0;
    }
    sizes.fixHeight = 100;
    r = LayoutAccordion(c, sizes);
    EXPECT_FALSE(r.selectTab) << "all closed: the strip keeps its selection";
}

TEST(WindowGeometry, ToolBarPlotStackAndWelcomeNote)
{
    // Buttons are placed leftwards from the processing button: three plot-view buttons of 495 with
    // 45 between them, 260 before processing, then upload (495) and session (4245).
    const ToolBarLefts l = PlaceToolBar(20000, 60, ToolBarWidths{});
    EXPECT_EQ(l.processing, 20000 - 480 - 240 - 60);
    EXPECT_EQ(l.plotView[2], l.processing - 495 - 260);
    EXPECT_EQ(l.plotView[1], l.plotView[2] - 495 - 45);
    EXPECT_EQ(l.plotView[0], l.plotView[1] - 495 - 45);
    EXPECT_EQ(l.upload, l.plotView[0] - 495 - 180);
    EXPECT_EQ(l.session, l.upload - 4245 - 60);

    struct Case {
        double height;
        int index;
        int shown;
        double plot;
        double secondTop;
        double stack;
    } cases[] = {
        {12000, 2, 3, 3760, 3820, 11400}, {12000, 1, 2, 5670, 5730, 11400}, {12000, 0, 1, 11400, 0, 11400},
        {9390, 2, 3, 2890, 2950, 8790},   {5000, 1, 2, 4365, 4425, 8790},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << "/" << c.index);
        // The plot area is the given height minus 810. Shown plots are index + 1, separated by 60.
        // The stack is that area minus 600, but never under 8790: 12000 gives 3 x 3760 + 2 x 60 =
        // 11400, while 5000 still gives 2 x 4365 + 60 = 8790.
        const PlotStack s = StackPlots(30000, 810 + c.height, 4330, 810, c.index);
        EXPECT_EQ(s.shown, c.shown);
        EXPECT_DOUBLE_EQ(s.height, c.plot);
        EXPECT_DOUBLE_EQ(s.stackHeight, c.stack);
        if (c.shown > 1) {
            EXPECT_DOUBLE_EQ(s.tops[1] - 810, c.secondTop);
        }
    }
    // A 10000-wide window still gets plots 13800 wide.
    EXPECT_DOUBLE_EQ(StackPlots(10000, 20000, 4330, 810, 0).width, 13800) << "never narrower than 14040";
    const ColumnFrame column = FrameColumn(11400);
    // The column's viewport is 75 shorter than its height, and its scroll area 60 shorter.
    EXPECT_EQ(column.viewportHeight, 11325);
    EXPECT_EQ(column.scrollHeight, 11340);
    // With the last argument 1 the welcome note sits 400 lower than with 0.
    EXPECT_EQ(WelcomeNoteTop(10000, 300, 1), 10400 - 300 - 600);
    EXPECT_EQ(WelcomeNoteTop(10000, 300, 0), 10000 - 300 - 600);
    EXPECT_EQ(WelcomeFrameHeight(8000, 810), 9390);
}

TEST(WheelRouting, OneTargetAtATimeAndOneStepPerTurn)
{
    // The two tables share one rectangle; the hit test gives the wheel to the first,
    // kGridAEQPhase, and never to both.
    HitTestInput in;
    in.page = kPageAeq;
    in.plotsReady = true;
    in.column = ColumnRect({1000, 1000, 4000, 9000});
    in.tables[kGridAEQPhase] = TableRect({1100, 2000, 3800, 4000}, false);
    in.tables[kGridIIRAeq] = TableRect({1100, 2000, 3800, 4000}, false);
    WheelTargets t;
    struct Case {
        const char* name;
        double x, y;
        bool busy;
        bool column;
        int table;  // -1: none
    } cases[] = {
        {"on the first of two tables", 2000, 2500, false, false, kGridAEQPhase},
        {"on the column's edge", 1000, 9000, false, true, -1},
        {"over the scroll bar beside the column", 4300, 5000, false, true, -1},
        {"in a table's inset top", 2000, 2300, false, true, -1},
        {"on a table while the column scrolls", 2000, 2500, true, true, -1},
        {"outside", 500, 500, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.x = c.x;
        in.y = c.y;
        in.scrollBusy = c.busy;
        UpdateWheelTargets(t, in);
        EXPECT_EQ(t.column, c.column);
        for (int i = 0; i < kWheelTableCount; ++i) {
            EXPECT_EQ(t.tables[static_cast<size_t>(i)], i == c.table) << i;
        }
    }
    // Before the first plot refresh nothing changes.
    in.plotsReady = false;
    in.x = 500;
    WheelTargets before = t;
    before.column = true;
    UpdateWheelTargets(before, in);
    EXPECT_TRUE(before.column);

    WheelTargets column;
    column.column = true;
    // Upward rotation stops at 0, downward at the maximum (9 goes to 10), and a zero rotation
    // counts as up (5 goes to 3).
    EXPECT_EQ(MouseWheel(kPageAeq, 120, column, true, 1, 10).scrollValue, 0);
    EXPECT_EQ(MouseWheel(kPageAeq, 0, column, true, 5, 10).scrollValue, 3) << "no rotation counts as up";
    // At value 0 an upward turn gives no new value, but the column still takes the wheel.
    const WheelStep still = MouseWheel(kPageAeq, 240, column, true, 0, 10);
    EXPECT_TRUE(still.columnTakes) << "the busy period restarts";
    EXPECT_FALSE(still.scrollValue);
    EXPECT_EQ(MouseWheel(kPageAeq, -120, column, true, 9, 10).scrollValue, 10);
    // The column takes nothing without a scroll bar, or on the measure page.
    EXPECT_FALSE(MouseWheel(kPageAeq, -120, column, false, 0, 10).columnTakes) << "no scroll bar";
    EXPECT_FALSE(MouseWheel(kPageMeasure, -120, column, true, 0, 10).columnTakes);
    WheelTargets table;
    table.tables[kGridTabSession] = true;
    // On the listen page an upward turn over the session table moves that table by -1.
    const WheelStep row = MouseWheel(kPageListen, 120, table, true, 0, 10);
    EXPECT_EQ(row.table, kGridTabSession);
    EXPECT_EQ(row.tableDirection, -1);
}

} // namespace
} // namespace olvo::wizard
