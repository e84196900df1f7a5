/*
 * Places widgets of the editor form, and shows or hides them, for a model's group: level strips,
 * bottom bar, page tab bar, link buttons, both routing matrices and the block diagram. Each
 * function reads the group's inputs, outputs and index, then sets lefts, tops, widths and
 * visibility from fixed coordinates and pitches; widgets beyond the group's counts are hidden or
 * parked at default spots. Many positions are derived from ones set just before, so the order of
 * steps matters, and RefreshEditorLayout runs the parts in one fixed order. Only
 * LayoutBlockDiagram writes outside the form, into the per-slot routing anchors.
 */
#include "editor/EditorLayout.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/LatencyLink.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"

#include <stdexcept>

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

} // namespace

void CentreToolbarCaptions(EditorForm& f)
{
    // Each of the four captions is centred on its image. For example, an image at 1000 that is 600
    // wide, with a caption 400 wide, gives 1000+300-200 = 1100.
    for (int k : {18, 17, 7, 8}) {
        QWidget* image = f.ImageBtn[At(k)];
        QWidget* caption = f.LblBtn[At(k)];
        SetLeft(caption, Left(image) + Width(image) / 2 - Width(caption) / 2);
    }
}

void LayoutLevelPage(EditorForm& f, int model)
{
    const auto group = ModelGroupOf(model);
    // Unknown models skip the strips, but the lines and bottom bar below are still laid out.
    if (group) {
        const int nIn = group->inputs;
        const int nOut = group->outputs;
        auto strip = [&f](int c, double left, bool visible) {
            QWidget* gain = f.FrameParGain[At(c)];
            SetLeft(gain, left);
            gain->setVisible(visible);
            SetLeft(f.FrameParMute[At(c)], Left(gain));
            f.FrameParMute[At(c)]->setVisible(visible);
            QWidget* meter = f.FrameMeter[At(c)];
            SetLeft(meter, Left(gain) + Width(gain) / 2 - Width(meter) / 2);
            meter->setVisible(visible);
            SetLeft(f.LabelMterTitle[At(c)], Left(gain));
            f.LabelMterTitle[At(c)]->setVisible(visible);
        };
        for (int i = 0; i < 4; ++i) {
            // Inputs start at 960 with a pitch of 1170, so input 2 lands at 3300.
            strip(i, 960 + 1170 * i, i < nIn);
        }
        for (int k = 0; k < 8; ++k) {
            // Outputs are right-aligned: the last used one always sits at 8310+1170·7 = 16500.
            // With 4 outputs, output 0 is at 12990. Hidden strips still get a position.
            strip(4 + k, 8310 + 1170 * (k + 8 - nOut), k < nOut);
        }
        QWidget* last = f.FrameParGain[At(nIn - 1)];
        QWidget* g4 = f.FrameParGain[4];
        QWidget* gap = f.FrameParEmpty[0];
        // The empty frame fills the gap between the last input strip and output 0, keeping 60 on
        // each side.
        SetLeft(gap, Left(last) + Width(last) + 60);
        SetWidth(gap, Left(g4) - 60 - Left(gap));
        SetLeft(f.Frame2[1], Left(gap));
        // Group 4 right-aligns Frame2[2] inside the gap; the other groups put its right edge at
        // output 0's left.
        if (group->index == 4) {
            SetLeft(f.Frame2[2], Left(gap) + Width(gap) - Width(f.Frame2[2]));
        } else {
            SetLeft(f.Frame2[2], Left(g4) - Width(f.Frame2[2]));
        }
        QWidget* inBar = f.FrameParEmpty[1];
        // The input bar runs from 0 to the right edge of the last input strip. Its link button
        // sits 60 from the bar's right end, with the label 120 further left.
        SetWidth(inBar, Left(last) + Width(last));
        SetLeft(f.UCBtnLinkGain[0], Width(inBar) - Width(f.UCBtnLinkGain[0]) - 60);
        SetLeft(f.Label6[0], Left(f.UCBtnLinkGain[0]) - Width(f.Label6[0]) - 120);
        QWidget* outBar = f.FrameParEmpty[2];
        SetLeft(outBar, Left(g4));
        // The output bar runs from output 0 to the right edge of FramePage[1].
        SetWidth(outBar, Width(f.FramePage[1]) - Left(g4));
        SetLeft(f.UCBtnLinkGain[1], Width(outBar) - Width(f.UCBtnLinkGain[1]) - 60);
        SetLeft(f.Label6[1], Left(f.UCBtnLinkGain[1]) - Width(f.Label6[1]) - 120);
    }

    auto inputLine = [&f](int k) {
        EditorLine* line = f.Line3[At(k)];
        line->SetX1(Left(f.Frame2[0]) + Width(f.Frame2[0]));
        line->SetX2(Left(f.Frame2[1]) - 120);
    };
    for (int k = 0; k <= 13; ++k) {
        inputLine(k);
    }
    inputLine(52);
    inputLine(53);
    const double g4Left = Left(f.FrameParGain[4]);
    for (int k = 22; k <= 35; ++k) {
        f.Line3[At(k)]->SetX2(Left(f.Frame2[3]) - 150);
        f.Line3[At(k)]->SetX1(g4Left);
    }
    f.Line3[54]->SetX2(Left(f.Frame2[3]) - 150);
    f.Line3[55]->SetX2(Left(f.Frame2[3]) - 150);
    f.Line3[54]->SetX1(g4Left);
    f.Line3[55]->SetX1(g4Left);

    // The bottom bar is laid out first because the latency control is then right-aligned inside
    // FrameParam[28]'s new width.
    LayoutBottomBar(f);
    SetLeft(f.UCLatencyShow, Width(f.FrameParam[28]) - Width(f.UCLatencyShow));
}

void LayoutBottomBar(EditorForm& f)
{
    static constexpr int kFrames[5] = {12, 17, 18, 28, 11};
    static constexpr double kWidths[5] = {1755, 2685, 4245, 7530, 2175};
    // Frames go left to right, 45 apart, starting at 60: frame 12 at 60, 17 at 1860, 18 at 4590,
    // 28 at 8880 and 11 at 16455.
    double left = 60;
    for (int k = 0; k < 5; ++k) {
        QWidget* frame = f.FrameParam[At(kFrames[k])];
        if (k > 0) {
            QWidget* before = f.FrameParam[At(kFrames[k - 1])];
            left = Left(before) + Width(before) + 45;
        }
        SetLeft(frame, left);
        SetWidth(frame, kWidths[k]);
    }
    QWidget* label = f.Label1Etichetta;
    // The label is centred on half of FrameParam[11]'s width just set: 2175/2 minus half the
    // label's width.
    SetLeft(label, Width(f.FrameParam[11]) / 2 - Width(label) / 2);
}

void LayoutLinkButtons(EditorForm& f, int inputs, int outputs)
{
    // Visibility follows the passed counts, not the model group. Inputs start at 1260 and outputs
    // at 1380, both with a pitch of 360.
    for (int i = 0; i < 4; ++i) {
        SetLeft(f.UCBtnLink[At(i)], 1260 + 360 * i);
        f.UCBtnLink[At(i)]->setVisible(i < inputs);
    }
    for (int k = 0; k < 8; ++k) {
        SetLeft(f.UCBtnLink[At(4 + k)], 1380 + 360 * k);
        f.UCBtnLink[At(4 + k)]->setVisible(k < outputs);
    }
}

void LayoutPageTabBar(EditorForm& f, int model)
{
    // Shape3 is sized first because the about button is right-aligned 300 inside it, and the page
    // bar is then placed from the about button.
    SetWidth(f.Shape3, Width(f.FramePage[0]) + 210);
    f.LabelDspApp->setVisible(false);
    f.ImageDspApp->setVisible(false);
    SetLeft(f.FrameBtnIcon1, 5190);
    CentreToolbarCaptions(f);
    QWidget* about = f.ImageBtn[6];
    SetLeft(about, Width(f.Shape3) - Width(about) - 300);
    SetLeft(f.LblBtn[6], Left(about) + Width(about) / 2 - Width(f.LblBtn[6]) / 2);

    const auto group = ModelGroupOf(model);
    // Unknown models keep the common header but leave the page buttons as they were.
    if (!group) {
        return;
    }
    auto& page = f.UCBtnPage;
    auto L = [&page](int k) { return Left(page[At(k)]); };
    auto W = [&page](int k) { return Width(page[At(k)]); };
    SetLeft(page[13], 660);
    SetLeft(f.LblNameTab[16], L(13) + W(13) / 2 - Width(f.LblNameTab[16]) / 2);
    QWidget* bar = f.FramePar[7];
    const int nIn = group->inputs;
    const int nOut = group->outputs;
    if (group->index != 4) {
        for (int i = 0; i < 4; ++i) {
            SetLeft(page[At(i)], 1260 + 390 * i);
            page[At(i)]->setVisible(i < nIn);
        }
        for (int o = 0; o < 8; ++o) {
            // Outputs follow the last visible input, 270 on. For example, with 2 inputs 300 wide,
            // input 1 at 1650 puts output 0 at 1650+300+270 = 2220.
            SetLeft(page[At(4 + o)], L(nIn - 1) + W(nIn - 1) + 270 + 390 * o);
            page[At(4 + o)]->setVisible(o < nOut);
        }
        // m = 3+nOut is the index of the last visible output page button (4+nOut-1). The bar
        // reaches 30 past it and is then placed 240 before the about button.
        const int m = 3 + nOut;
        SetWidth(bar, L(m) + W(m) + 30);
        SetLeft(bar, Left(about) - Width(bar) - 240);
        // The two name tabs span the visible input buttons and the visible output buttons.
        SetLeft(f.LblNameTab[2], L(0));
        SetWidth(f.LblNameTab[2], L(nIn - 1) + W(nIn - 1) - L(0));
        SetLeft(f.LblNameTab[3], L(4));
        SetWidth(f.LblNameTab[3], L(m) + W(m) - L(4));
    } else {
        // Group 4 shows all twelve page buttons: inputs follow page 13, outputs follow input 3,
        // each 90 on and 390 apart, and the tab labels are centred over each group.
        for (int i = 0; i < 4; ++i) {
            SetLeft(page[At(i)], L(13) + W(13) + 90 + 390 * i);
            page[At(i)]->setVisible(true);
        }
        for (int o = 0; o < 8; ++o) {
            SetLeft(page[At(4 + o)], L(3) + W(3) + 90 + 390 * o);
            page[At(4 + o)]->setVisible(true);
        }
        SetWidth(bar, L(11) + W(11));
        SetLeft(bar, Left(about) - Width(bar) - 120);
        double span = L(3) + W(3) - L(0);
        SetLeft(f.LblNameTab[2], L(0) + span / 2 - Width(f.LblNameTab[2]) / 2);
        span = L(11) + W(11) - L(4);
        SetLeft(f.LblNameTab[3], L(4) + span / 2 - Width(f.LblNameTab[3]) / 2);
    }
}

void LayoutBlockDiagram(EditorForm& f, RoutAnchors& anchors, int slot, int model)
{
    const auto group = ModelGroupOf(model);
    if (group) {
        const int nIn = group->inputs;
        const int nOut = group->outputs;
        static constexpr double kInTops[5][4] = {{1605, 2790, 2790, 3990},
                                                 {420, 1605, 2790, 3990},
                                                 {1605, 2790, 2790, 3990},
                                                 {1400, 2090, 2780, 3470},
                                                 {420, 1605, 2790, 3990}};
        for (int i = 0; i < 4; ++i) {
            // The row is the group index, so the index must be 0..4. For example, group 1 puts
            // input 0 at 420.
            SetTop(f.UCBlockInp[At(i)], kInTops[group->index][i]);
            f.UCBlockInp[At(i)]->setVisible(i < nIn);
        }
        const bool fourOutputs = nOut == 4;
        if (fourOutputs) {
            static constexpr double kOutTops[4] = {420, 1605, 2790, 3990};
            for (int o = 0; o < 4; ++o) {
                SetTop(f.UCBlockOut[At(o)], kOutTops[o]);
            }
        }
        // Four outputs take fixed tops. Other counts step from 420 by 510 (group 4) or 690, so
        // output 3 at 690 lands at 2490.
        const double pitch = group->index == 4 ? 510 : 690;
        for (int o = 0; o < 8; ++o) {
            QWidget* block = f.UCBlockOut[At(o)];
            if (!fourOutputs) {
                SetTop(block, 420 + pitch * o);
            }
            block->setVisible(o < nOut);
            // Every output block is right-aligned to PicRoutInOut[2]'s left.
            SetLeft(block, Left(f.PicRoutInOut[2]) - Width(f.UCBlockOut[0]));
        }
        QWidget* pic = f.PicRoutInOut[1];
        // PicRoutInOut[1] spans from the right of input 0 to output 0's left.
        SetLeft(pic, Left(f.UCBlockInp[0]) + Width(f.UCBlockInp[0]));
        SetWidth(pic, Left(f.UCBlockOut[0]) - Left(pic));
        // The anchors are per slot, and at() throws std::out_of_range for a slot outside them.
        // Each anchor is the block top minus the picture top plus 180, so a block 600 below the
        // picture gives 780.
        auto& inY = anchors.RoutInY.at(static_cast<size_t>(slot));
        auto& outY = anchors.RoutOutY.at(static_cast<size_t>(slot));
        for (int i = 0; i < 4; ++i) {
            inY[At(i)] = static_cast<float>(Top(f.UCBlockInp[At(i)]) - Top(pic) + 180);
        }
        for (int o = 0; o < 8; ++o) {
            outY[At(o)] = static_cast<float>(Top(f.UCBlockOut[At(o)]) - Top(pic) + 180);
        }
        for (int i = 0; i < 4; ++i) {
            SkinLabel* label = f.Label200[At(i)];
            QWidget* block = f.UCBlockInp[At(i)];
            SetTop(label, Top(block) + Height(block) / 2 - Height(label) / 2);
            label->SetTextColour(ChannelColour(i));
            label->setVisible(i < nIn);
        }
        const double x = Left(f.Label200[4]);
        for (int o = 0; o < 8; ++o) {
            SkinLabel* label = f.Label200[At(4 + o)];
            const double h = Height(label);
            // Output labels are placed from their anchor minus half their height, and shown only
            // for used outputs.
            SetLabelBounds(label, o < nOut, 255, x, outY[At(o)] - h / 2, 675);
            label->SetTextColour(ChannelColour(4 + o));
        }
    }

    const double inTop = Top(f.UCBlockInp[0]);
    const double inLeft = Left(f.UCBlockInp[0]);
    // Three marks sit 390 above input 0, at 0, 5615 and 6460 from its left. Each line starts 210
    // below its label, is 240 long and runs vertically through the label's centre.
    static constexpr double kInMarks[3] = {0, 5615, 6460};
    for (int k = 0; k < 3; ++k) {
        SetTop(f.Label17[At(k)], inTop - 390);
        f.Line17[At(k)]->SetY1(Top(f.Label17[At(k)]) + 210);
        f.Line17[At(k)]->SetY2(f.Line17[At(k)]->Y1() + 240);
    }
    for (int k = 0; k < 3; ++k) {
        SetLeft(f.Label17[At(k)], inLeft + kInMarks[k]);
    }
    for (int k = 0; k < 3; ++k) {
        f.Line17[At(k)]->SetX1(Left(f.Label17[At(k)]) + Width(f.Label17[At(k)]) / 2);
        f.Line17[At(k)]->SetX2(f.Line17[At(k)]->X1());
    }
    const double outTop = Top(f.UCBlockOut[0]);
    const double outLeft = Left(f.UCBlockOut[0]);
    // The output marks repeat this from output 0, at -60, 3155 and 6330.
    static constexpr double kOutMarks[3] = {-60, 3155, 6330};
    for (int k = 3; k < 6; ++k) {
        SetTop(f.Label17[At(k)], outTop - 390);
        f.Line17[At(k)]->SetY1(Top(f.Label17[At(k)]) + 210);
        f.Line17[At(k)]->SetY2(f.Line17[At(k)]->Y1() + 240);
    }
    for (int k = 3; k < 6; ++k) {
        SetLeft(f.Label17[At(k)], outLeft + kOutMarks[k - 3]);
    }
    for (int k = 3; k < 6; ++k) {
        f.Line17[At(k)]->SetX1(Left(f.Label17[At(k)]) + Width(f.Label17[At(k)]) / 2);
        f.Line17[At(k)]->SetX2(f.Line17[At(k)]->X1());
    }
    // Both pictures are raised above their sibling widgets once placed.
    f.PicRoutInOut[1]->raise();
    f.PicRoutInOut[2]->raise();
}

void LayoutRoutingMatrix(EditorForm& f, int model)
{
    const auto group = ModelGroupOf(model);
    if (!group) {
        return;
    }
    const int nIn = group->inputs;
    const int nOut = group->outputs;
    // Groups 3 and 4 use a column pitch of 810, the others 900.
    const double pitch = group->index == 3 || group->index == 4 ? 810 : 900;
    // Columns are centred within eight slots: 4 outputs at pitch 900 start at 900+900·4/2 = 2700.
    const double c0 = 900 + pitch * (8 - nOut) / 2;
    const double r0 = nIn == 4 ? 1620 : 2040;
    for (int o = 0; o < nOut; ++o) {
        for (int i = 0; i < nIn; ++i) {
            // Cell 4·o+i is input i of output o, so each output owns four consecutive cells.
            UCRout* cell = f.UCRoutOut[At(4 * o + i)];
            SetLeft(cell, c0 + pitch * o);
            SetTop(cell, r0 + 420 * i);
            cell->setVisible(true);
        }
    }
    // Unused output columns and unused input rows are hidden.
    for (int o = nOut; o < 8; ++o) {
        for (int i = 0; i < nIn; ++i) {
            f.UCRoutOut[At(4 * o + i)]->setVisible(false);
        }
    }
    for (int i = nIn; i < 4; ++i) {
        for (int o = 0; o < 8; ++o) {
            f.UCRoutOut[At(4 * o + i)]->setVisible(false);
        }
    }
    // xEnd is the left of the last column's first cell, and yEnd is the top of the last row in
    // column 0; the lines below end there.
    const double xEnd = Left(f.UCRoutOut[At(4 * (nOut - 1))]);
    const double yEnd = Top(f.UCRoutOut[At(nIn - 1)]);
    for (int i = 0; i < nIn; ++i) {
        // Input lines run horizontally at the row centre r0+420i+165. Unused ones are hidden at
        // default heights.
        SetLineBounds(f.LineInsOut[At(i)], true, ChannelColour(i), 780, xEnd, r0 + 420 * i + 165, r0 + 420 * i + 165);
        SetLabelBounds(f.LabelRoutIn[At(i)], true, 195, 0, r0 + 420 * i + 60, 705);
        f.LabelRoutIn[At(i)]->SetTextColour(ChannelColour(i));
    }
    for (int i = nIn; i < 4; ++i) {
        SetLineBounds(f.LineInsOut[At(i)], false, ChannelColour(i), 780, 7420, 1785 + 420 * i, 1785 + 420 * i);
        SetLabelBounds(f.LabelRoutIn[At(i)], false, 195, 0, 840 + 420 * i, 705);
    }
    for (int o = 0; o < nOut; ++o) {
        const double x = c0 + pitch * o;
        // Output lines drop vertically from 600 to yEnd, 330 right of their column's left.
        SetLineBounds(f.LineInsOut[At(4 + o)], true, ChannelColour(4 + o), x + 330, x + 330, 600, yEnd);
        SetLabelBounds(f.LabelRoutIn[At(4 + o)], true, 195, x, 360, 705);
        f.LabelRoutIn[At(4 + o)]->SetTextColour(ChannelColour(4 + o));
    }
    for (int o = nOut; o < 8; ++o) {
        SetLineBounds(f.LineInsOut[At(4 + o)], false, ChannelColour(4 + o), 1230 + 810 * o, 1230 + 810 * o, 600, 3960);
        SetLabelBounds(f.LabelRoutIn[At(4 + o)], false, 195, 900 + 810 * o, 360, 705);
    }
}

void LayoutOutputSumMatrix(EditorForm& f, int model)
{
    const auto group = ModelGroupOf(model);
    if (!group) {
        return;
    }
    const int n = group->outputs;
    // s shifts a smaller matrix to the centre of eight slots: 4 outputs start at slot 2 and 6
    // outputs at slot 1. p is 810 for 8 outputs and 900 otherwise.
    const int s = n == 4 ? 2 : n == 6 ? 1 : 0;
    const double p = n == 8 ? 810 : 900;
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            // Cell 8·c+r: all n×n cells are placed and shown here, then off-pair cells are hidden
            // below.
            UCRout* cell = f.UCRoutOutOut[At(8 * c + r)];
            SetLeft(cell, 900 + p * (c + s));
            SetTop(cell, 780 + 420 * (r + s));
            cell->setVisible(true);
        }
    }
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            // Only cells whose column and row fall in the same pair stay visible. For example,
            // c=3,r=2 stays and c=3,r=4 is hidden.
            if (c >= n || r >= n || c / 2 != r / 2) {
                f.UCRoutOutOut[At(8 * c + r)]->setVisible(false);
            }
        }
    }
    for (int k = 0; k < n / 2; ++k) {
        // 18k+9 = 8(2k+1)+(2k+1) is the lower-right cell of pair k, and its left ends both row
        // lines of that pair.
        const double xEnd = Left(f.UCRoutOutOut[At(18 * k + 9)]);
        for (int r = 2 * k; r <= 2 * k + 1; ++r) {
            const double y = 945 + 420 * (r + s);
            SetLineBounds(f.LineOutOut[At(r)], true, ChannelColour(4 + r), 780, xEnd, y, y);
            SetLabelBounds(f.LabelOutOut[At(r)], true, 195, 0, 840 + 420 * (r + s), 705);
            f.LabelOutOut[At(r)]->SetTextColour(ChannelColour(4 + r));
        }
    }
    for (int r = n; r < 8; ++r) {
        SetLineBounds(f.LineOutOut[At(r)], false, ChannelColour(4 + r), 780, 7420, 945 + 420 * r, 945 + 420 * r);
        SetLabelBounds(f.LabelOutOut[At(r)], false, 195, 0, 840 + 420 * r, 705);
    }
    // The eight-output matrix ends its column lines at fixed heights.
    static constexpr double kFixedEnds[4] = {1100, 2200, 2960, 3960};
    for (int k = 0; k < n / 2; ++k) {
        // Other sizes end their column lines at the top of that same lower-right cell.
        const double yEnd = n == 8 ? kFixedEnds[k] : Top(f.UCRoutOutOut[At(18 * k + 9)]);
        for (int c = 2 * k; c <= 2 * k + 1; ++c) {
            const double x = 1230 + p * (c + s);
            SetLineBounds(f.LineOutOut[At(8 + c)], true, ChannelColour(4 + c), x, x, 600, yEnd);
            SetLabelBounds(f.LabelOutOut[At(8 + c)], true, 195, 900 + p * (c + s), 360, 705);
            f.LabelOutOut[At(8 + c)]->SetTextColour(ChannelColour(4 + c));
        }
    }
    for (int c = n; c < 8; ++c) {
        SetLineBounds(f.LineOutOut[At(8 + c)], false, ChannelColour(4 + c), 1230 + 810 * c, 1230 + 810 * c, 600, 3960);
        SetLabelBounds(f.LabelOutOut[At(8 + c)], false, 195, 900 + 810 * c, 360, 705);
    }
}

void LayoutRoutingAndBlocks(EditorForm& f, RoutAnchors& anchors, int slot, int model)
{
    LayoutOutputSumMatrix(f, model);
    LayoutRoutingMatrix(f, model);
    LayoutBlockDiagram(f, anchors, slot, model);
}

void RefreshEditorLayout(EditorForm& f, RoutAnchors& anchors, int slot, int model, int inputs, int outputs)
{
    LayoutLevelPage(f, model);
    LayoutPageTabBar(f, model);
    LayoutLinkButtons(f, inputs, outputs);
    LayoutRoutingAndBlocks(f, anchors, slot, model);
}

} // namespace olvo
