// The overview's traces from a device's channel totals: shown channels, an
// input cascaded into an output, outputs summed, the phase fold, and the
// selection kept in the view record.

#include "groups/OverviewCurves.h"
#include "support/CurveSizing.h"

#include "dsp/ResponseCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo {
namespace {

// The one device slot every test reads.
constexpr int kSlot = 4;

// Fills all 12 channel totals of the device. Magnitude c is -3c dB plus a sine whose rate grows
// with c, and phase c is 10c - 60 plus 0.01 per point. This makes every channel differ from the
// others at every point.
class OverviewCurvesTest : public ::testing::Test {
protected:
    OverviewCurvesTest()
    {
        test::SizeAllChannels(curves, kSlot, true);
        for (int c = 0; c < 12; ++c) {
            Curve& m = Device().TotalMagnitude[static_cast<size_t>(c)];
            Curve& p = Device().TotalPhase[static_cast<size_t>(c)];
            for (size_t i = 0; i < m.size(); ++i) {
                m[i] = static_cast<float>(-3.0 * c + std::sin(0.001 * static_cast<double>(i) * (c + 1)));
                p[i] = static_cast<float>(10.0 * c - 60.0 + 0.01 * static_cast<double>(i));
            }
        }
        // Sizes every trace to PointCount points; rows never written keep the zeros checked below.
        traces.Reset(static_cast<size_t>(ResponseCurves::PointCount()));
    }
    DeviceCurves& Device() { return curves.Device(kSlot); }
    const Curve& M(int c) { return Device().TotalMagnitude[static_cast<size_t>(c)]; }
    const Curve& P(int c) { return Device().TotalPhase[static_cast<size_t>(c)]; }

    ResponseCurves curves;
    OverviewTraces traces;
    OverviewSelection s;
};

TEST_F(OverviewCurvesTest, ShownChannelsCopyTheirTotalsAndHiddenOnesKeepWhatTheyHad)
{
    s.shown[1] = 1;
    s.shown[6] = 1;
    traces.magnitude[2].assign(traces.magnitude[2].size(), 7.0f);
    // The 4 and 8 are the input and output counts: outputs take rows from 4 up, so shown row 6 is
    // output 2.
    ComputeOverviewCurves(Device(), 4, 8, s, traces);
    EXPECT_EQ(traces.magnitude[1], M(1));
    EXPECT_EQ(traces.phase[1], P(1));
    for (size_t i = 0; i < M(6).size(); i += 97) {
        EXPECT_NEAR(traces.magnitude[6][i], M(6)[i], 1e-4) << i;
        EXPECT_EQ(traces.phase[6][i], P(6)[i]) << "no addition: no fold";
    }
    // Row 2, not shown, keeps the 7 written before; row 0 keeps the reset's zero.
    EXPECT_EQ(traces.magnitude[2][10], 7.0f);
    EXPECT_EQ(traces.magnitude[0][10], 0.0f);
}

TEST_F(OverviewCurvesTest, AnInputIsCascadedAndOutputsAreSummedInLinearScale)
{
    struct Case {
        const char* name;
        int input;          // cascaded into output row 1, -1 none
        std::vector<int> outputs;  // output rows summed into row 1
    };
    // Output row 1 is total 5, so each case builds on M(5). The input's dB is added straight to
    // it, then each summed output is taken to linear amplitude, added, and the total brought back
    // to dB. All phases involved are added.
    const Case cases[] = {{"input A cascaded", 0, {}}, {"outputs 1 and 8 summed", -1, {0, 7}},
                          {"input D and output 3", 3, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = OverviewSelection{};
        s.shown[5] = 1;
        if (c.input >= 0) {
            s.inputAdd[1][static_cast<size_t>(c.input)] = 1;
        }
        for (int k : c.outputs) {
            s.outputAdd[1][static_cast<size_t>(k)] = 1;
        }
        ComputeOverviewCurves(Device(), 4, 8, s, traces);
        float x0 = 0, y0 = 0;
        for (size_t i = 0; i < M(5).size(); ++i) {
            double m = M(5)[i];
            double f = P(5)[i];
            if (c.input >= 0) {
                m += M(c.input)[i];
                f += P(c.input)[i];
            }
            double a = std::pow(10.0, m / 20.0);
            for (int k : c.outputs) {
                a += std::pow(10.0, M(4 + k)[i] / 20.0);
                f += P(4 + k)[i];
            }
            // The fold, written out.
            float y = static_cast<float>(f);
            if (i > 0) {
                y = static_cast<float>(f) - x0 + y0;
                y = y > 180 ? y - 360 : (y < -180 ? y + 360 : y);
            }
            x0 = static_cast<float>(f);
            y0 = y;
            ASSERT_NEAR(traces.magnitude[5][i], 20.0 * std::log10(a), 1e-3) << i;
            ASSERT_NEAR(traces.phase[5][i], y, 1e-3) << i;
        }
    }
}

TEST_F(OverviewCurvesTest, TwoIdenticalOutputsSumSixDecibelsAbove)
{
    // Output 3 (total 7) becomes a copy of output 0 (total 4); equal amplitudes double in linear
    // scale, 20 log10 2 ≈ 6.02 dB.
    Device().TotalMagnitude[7] = M(4);
    Device().TotalPhase[7] = P(4);
    s.shown[4] = 1;
    s.outputAdd[0][3] = 1;
    ComputeOverviewCurves(Device(), 4, 8, s, traces);
    EXPECT_NEAR(traces.magnitude[4][100] - M(4)[100], 20.0 * std::log10(2.0), 1e-4);
}

TEST_F(OverviewCurvesTest, ThePhaseFoldKeepsTheFirstPointAndFoldsOneTurnAtATime)
{
    struct Step {
        float x;
        float y;
    };
    // Follows the point-to-point change of its input, one turn at most per
    // point: 560 after 100 stays above 180.
    const Step steps[] = {{190, 190}, {200, -160}, {-170, -170}, {100, 100}, {560, 200}, {-100, -100}};
    // Traced: 200 after 190 gives 200, folded to -160; -170 gives -170 - 200 - 160 = -530, plus
    // 360 is -170; -100 after 560 gives -100 - 560 + 200 = -460, plus 360 is -100.
    PhaseFold fold;
    int point = 0;
    for (const Step& st : steps) {
        EXPECT_EQ(fold.Step(st.x, point), st.y) << point;
        ++point;
    }
}

TEST_F(OverviewCurvesTest, ModelsWithFewerChannelsLeaveTheOthersAtZero)
{
    s.shown.fill(1);
    // Two inputs and four outputs fill rows 0-1 and 4-7; rows 2-3 and 8-11 stay zero even though
    // shown.
    ComputeOverviewCurves(Device(), 2, 4, s, traces);
    EXPECT_EQ(traces.magnitude[1], M(1));
    EXPECT_EQ(traces.magnitude[2][50], 0.0f);
    EXPECT_NE(traces.magnitude[7][50], 0.0f);
    EXPECT_EQ(traces.magnitude[8][50], 0.0f);
}

TEST(OverviewSelectionTest, TheViewRecordHoldsTheSelectionAndAnEmptyOneShowsTheEditorsChannel)
{
    OverviewViewState view{};
    // An all-zero record shows only the channel passed in, here 6.
    OverviewSelection first = SelectionFromView(view, 6);
    OverviewSelection expected;
    expected.shown[6] = 1;
    EXPECT_EQ(first, expected);

    OverviewSelection s;
    s.shown[0] = 1;
    s.shown[11] = 1;
    s.inputAdd[2][3] = 1;
    s.outputAdd[7][1] = 1;
    StoreSelection(s, view);
    EXPECT_EQ(view[0], 1);
    EXPECT_EQ(view[11], 1);
    // inputAdd[output][input] sits at word 12 + output + 8 × input, so [2][3] is word 38;
    // outputAdd starts at 44, after those 32 words, so [7][1] is word 59.
    EXPECT_EQ(view[12 + 2 + 8 * 3], 1);
    EXPECT_EQ(view[44 + 7 + 8 * 1], 1);
    // Exactly the four set words are 1, and reading them back gives the same selection.
    EXPECT_EQ(std::count(view.begin(), view.end(), 1), 4);
    EXPECT_EQ(SelectionFromView(view, 6), s);

    // Additions stored without any shown channel: the editor's channel
    // comes back, the additions with it.
    view.fill(0);
    // ViewInputAddWord gives the word for input-add row 1, input 0, in the layout checked above.
    view[ViewInputAddWord(1, 0)] = 1;
    const OverviewSelection back = SelectionFromView(view, 3);
    EXPECT_EQ(back.shown[3], 1);
    EXPECT_EQ(back.inputAdd[1][0], 1);
}

} // namespace
} // namespace olvo
