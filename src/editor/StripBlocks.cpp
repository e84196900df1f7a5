/*
 * Lays out the input page's EQ area for the input's EQ mode, which is read from the program
 * record. Each mode places band columns at a fixed pitch, sizes one or two group rectangles and
 * right-aligns their header buttons. It also shows or hides the strip's sub-frames 11..13 and, in
 * modes 2 and 3, fills the FIR information labels. The helpers only move, show or hide controls;
 * RefreshStripBlocks chooses among them and then repaints the strip frames and the page. Group 0
 * is laid out in every mode; group 1 is shown only in modes 1 and 3.
 */
#include "editor/StripBlocks.h"

#include "channel/EqCommands.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "device/ParameterRecord.h"
#include "common/Services.h"

#include <cmath>

namespace olvo {

namespace {

// Converts an index for the form's control arrays; every caller here passes a constant or a loop
// counter starting at zero.
size_t At(int i) { return static_cast<size_t>(i); }

// A list shorter than k+1 gives an empty text, so the caption goes blank instead of reading past
// the list.
QString OffOn(const QStringList& offOn, int k) { return k < offOn.size() ? offOn.at(k) : QString(); }

// Right-aligns group g's header inside rect from its right edge r. Bypass sits `gap` in from the
// edge, flat 60 left of bypass, save 120 left of flat and load 120 left of save. Example: rect at
// 0 with width 9000, bypass width 300 and gap 270 put bypass at 8430. The title starts 60 into the
// rectangle.
void HeaderRow(EditorForm& f, int g, QWidget* rect, double gap)
{
    const double r = Left(rect) + Width(rect);
    QWidget* bypass = f.UCBtnInpEqByp[At(g)];
    QWidget* flat = f.UCBtnInpEqFlat[At(g)];
    QWidget* save = f.ImageSaveEQ[At(g)];
    QWidget* load = f.ImageLoadEQ[At(g)];
    SetLeft(bypass, r - Width(bypass) - gap);
    SetLeft(flat, Left(bypass) - Width(flat) - 60);
    SetLeft(save, Left(flat) - Width(save) - 120);
    SetLeft(load, Left(save) - Width(load) - 120);
    SetLabelBounds(f.LabelEqTitle[At(g)], true, 195, Left(rect) + 60, 540, 1725);
    // The rectangle is shown here too, so calling HeaderRow is what makes group 1 visible.
    for (QWidget* w : {bypass, flat, load, save, rect}) {
        w->show();
    }
}

// Used by the one-group modes 0 and 2: group 1's header, rectangle and its eight row captions
// 16..23 are hidden, and its title is set at titleTop.
void HideTargetGroup(EditorForm& f, double titleTop)
{
    SetLabelBounds(f.LabelEqTitle[1], false, 195, 0, titleTop, 1725);
    for (QWidget* w : {static_cast<QWidget*>(f.UCBtnInpEqByp[1]), static_cast<QWidget*>(f.UCBtnInpEqFlat[1]),
                       static_cast<QWidget*>(f.ShapeParEq[1]), static_cast<QWidget*>(f.ImageLoadEQ[1]),
                       static_cast<QWidget*>(f.ImageSaveEQ[1])}) {
        w->hide();
    }
    for (int k = 16; k < 24; ++k) {
        f.LabelPEQFix[At(k)]->hide();
    }
}

// Captions 16..23 take group 1's left edge and copy the tops of captions 8..15, so each row of
// group 1 lines up with its counterpart.
void TargetRowCaptions(EditorForm& f)
{
    for (int k = 0; k < 8; ++k) {
        SkinLabel* row = f.LabelPEQFix[At(16 + k)];
        SetLeft(row, Left(f.ShapeParEq[1]));
        SetTop(row, Top(f.LabelPEQFix[At(8 + k)]));
        row->show();
    }
}

// Band b goes to origin + pitch*(b - offset), so the first band placed sits at origin. Example,
// mode 1: bands 7..30 from 630 at pitch 555 put band 7 at 630 and band 30 at 630 + 23*555 = 13395.
void PlaceBands(EditorForm& f, int first, int last, double origin, double pitch, int offset)
{
    for (int b = first; b <= last; ++b) {
        SetLeft(f.Inp.Frame[At(b)], origin + pitch * (b - offset));
        f.Inp.Frame[At(b)]->show();
    }
}

void HideBands(EditorForm& f, int first, int last)
{
    for (int b = first; b <= last; ++b) {
        f.Inp.Frame[At(b)]->hide();
    }
}

// Shown flag, height and top of one FramePar sub-frame; Strip always gives it left 0 and width
// 4275.
struct StripFrames {
    bool shown;
    double height;
    double top;
};

void Strip(EditorForm& f, int item, StripFrames s)
{
    SetFrameBounds(f.FramePar[At(item)], s.shown, s.height, 0, s.top, 4275);
}

// The 16 name cells are cast to bytes, read as Latin-1 and trimmed of surrounding whitespace.
QString FirName(const ParameterRecord& params, int input)
{
    QByteArray bytes;
    for (int k = 0; k < 16; ++k) {
        bytes.append(static_cast<char>(params.Cell(param::InputFirNames, input, k)));
    }
    return QString::fromLatin1(bytes).trimmed();
}

// Bit `input` of InputFirOnMask drives both FIR bypass buttons (items 0 and 2): status 0 with the
// off text when set, 1 with the on text otherwise. Labels 0..2 and 3..5 are two copies of name,
// latency and taps. The latency shows "0" while the bit is set.
void FirInformation(EditorForm& f, const ParameterRecord& params, int input, const QStringList& offOn)
{
    const bool bypassed = (params[param::InputFirOnMask.record] >> input) & 1;
    for (int item : {0, 2}) {
        f.UCBtnFirByp[At(item)]->eStatus(static_cast<short>(bypassed ? 0 : 1), OffOn(offOn, bypassed ? 0 : 1));
    }
    const QString name = FirName(params, input);
    f.LabelinpFIrInfoIn[0]->SetCaption(name);
    f.LabelinpFIrInfoIn[3]->SetCaption(name);
    const int taps = params.Word(param::InputFirTapsHigh, param::InputFirTapsLow, 0, input);
    f.LabelinpFIrInfoIn[2]->SetCaption(QString::number(taps));
    f.LabelinpFIrInfoIn[5]->SetCaption(f.LabelinpFIrInfoIn[2]->Caption());
    const int samples = params.Word(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, input);
    f.LabelinpFIrInfoIn[1]->SetCaption(bypassed ? QStringLiteral("0") : FirLatencyNumber(samples));
    f.LabelinpFIrInfoIn[4]->SetCaption(f.LabelinpFIrInfoIn[1]->Caption());
}

} // namespace

void RefreshStripBlocks(EditorForm& f, const ParameterRecord& params, int input, const QStringList& offOn)
{
    const int mode = params.Elem(param::InputEqMode, input);
    QWidget* s0 = f.ShapeParEq[0];
    QWidget* s1 = f.ShapeParEq[1];
    QWidget* fir = f.FrameInpFIR;
    // The width available to the EQ area; in mode 0 group 0 takes all of it.
    const double a = Width(f.FramePageInOut[1]);
    switch (mode) {
    case 0:
        // Mode 0: one group holding all bands 0..30 at pitch 570, with only sub-frame 12 shown.
        HideTargetGroup(f, 480);
        PlaceBands(f, 0, 30, 630, 570, 0);
        SetLeft(s0, 0);
        SetWidth(s0, a);
        HeaderRow(f, 0, s0, 270);
        Strip(f, 13, {false, 615, 3630});
        Strip(f, 11, {false, 585, 2430});
        Strip(f, 12, {true, 585, 3630});
        fir->hide();
        break;
    case 1: {
        // Mode 1: bands 7..30 go in group 0 first, because group 0's width and then group 1's left
        // edge are derived from band 30's position.
        PlaceBands(f, 7, 30, 630, 555, 7);
        QWidget* band30 = f.Inp.Frame[30];
        SetLeft(s0, 0);
        SetWidth(s0, Left(band30) + Width(band30) + 30);
        HeaderRow(f, 0, s0, 60);
        SetLeft(s1, Left(s0) + Width(s0) + 30);
        SetWidth(s1, a - Left(s1));
        // Group 1 fills the rest of the width, and its bands 0..6 start 615 into it.
        PlaceBands(f, 0, 6, Left(s1) + 615, 555, 0);
        HeaderRow(f, 1, s1, 30);
        TargetRowCaptions(f);
        Strip(f, 13, {false, 615, 3630});
        Strip(f, 12, {true, 585, 3030});
        Strip(f, 11, {true, 585, 3630});
        // Raised after the layout so that group 1's load button is not covered by sibling widgets.
        f.ImageLoadEQ[1]->raise();
        fir->hide();
        break;
    }
    case 2:
        // Mode 2: bands 0..12 at pitch 690 sit in one group that ends 30 left of the FIR frame,
        // which is placed flush with the right edge. Bands 13..30 are hidden, and sub-frame 13
        // grows to 1695.
        HideTargetGroup(f, 540);
        PlaceBands(f, 0, 12, 630, 690, 0);
        HideBands(f, 13, 30);
        SetLeft(fir, a - Width(fir));
        SetLeft(s0, 0);
        SetWidth(s0, Left(fir) - 30);
        HeaderRow(f, 0, s0, 90);
        FirInformation(f, params, input, offOn);
        Strip(f, 11, {false, 585, 1320});
        Strip(f, 12, {true, 585, 1920});
        Strip(f, 13, {true, 1695, 2550});
        fir->show();
        break;
    case 3:
        // Mode 3: group 1 is 8130 wide and ends 30 left of the FIR frame (8160 - 8130). Group 0
        // then runs from 0 to 30 left of group 1 and holds bands 7..12.
        SetLeft(fir, a - Width(fir));
        FirInformation(f, params, input, offOn);
        SetLeft(s1, Left(fir) - 8160);
        SetWidth(s1, 8130);
        PlaceBands(f, 0, 6, Left(s1) + 660, 690, 0);
        HeaderRow(f, 1, s1, 90);
        TargetRowCaptions(f);
        PlaceBands(f, 7, 12, 630, 690, 7);
        HideBands(f, 13, 30);
        SetLeft(s0, 0);
        SetWidth(s0, Left(s1) - 30);
        HeaderRow(f, 0, s0, 90);
        Strip(f, 12, {true, 585, 1320});
        Strip(f, 11, {true, 585, 1920});
        Strip(f, 13, {true, 1695, 2550});
        f.ImageLoadEQ[1]->raise();
        fir->show();
        break;
    // Other mode values move nothing, but the repaint below still runs.
    default:
        break;
    }
    for (int item : {11, 12, 13}) {
        f.FramePar[At(item)]->update();
    }
    f.FramePage[0]->update();
}

} // namespace olvo
