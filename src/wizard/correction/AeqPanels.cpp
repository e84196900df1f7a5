// The AEQ column's panels laid out around grids that grow and shrink.
#include "wizard/correction/AeqPage.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/AtomicFile.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/correction/AeqPageShared.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/correction/IrWindowPanel.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/plots/TraceCatalog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

using namespace aeqpage;

// Stacks the magnitude and phase frames, then the FIR and IIR frames, downward from the second
// option label. `y` carries the running bottom in twips. A hidden block is skipped and takes no
// space. The column's open height is the last bottom plus 200.
void AeqPage::LayoutAeqPanel()
{
    WizardForm& f = window_.Form();
    const CorrectionTypeView v = Rules().View();
    // Fixes the left edge at 30 twips converted to pixels, moves the widget only when its x
    // differs, and then sets its top.
    const auto place = [](QWidget* w, double topTwips) {
        const int x = TwipsToPixels(30);
        if (w->x() != x) {
            w->move(x, w->y());
        }
        PutTop(w, topTwips);
    };
    // Below the lower of the two switches.
    double y = BottomOf(f.LabelOptionCorr[1]);
    QWidget* frames[2] = {f.FrameMagn, f.FramePhase};
    const WheelTable grids[2] = {kGridAEQMagn, kGridAEQPhase};
    const bool shownBlock[2] = {v.showMagnBlock, v.showPhaseBlock};
    for (int k = 0; k < 2; ++k) {
        QWidget* frame = frames[k];
        if (!shownBlock[k]) {
            PutShown(frame, false);
            continue;
        }
        // `y` already holds the previous frame's bottom plus 100, and 100 more is added here, so
        // two shown correction frames sit 200 twips apart. The first frame sits 100 below the
        // label.
        place(frame, y + 100);
        UCButton* showButton = f.UCLabelShow[static_cast<size_t>(k)];
        // The Show button follows the bottom of its grid, so the frame grows and shrinks with the
        // grid's rows. With no grid, the button keeps its place.
        if (GridTab* g = Grid(grids[k])) {
            PutTop(showButton, BottomOf(g));
        }
        // Only the phase frame (k == 1) gets 20 extra twips under its button.
        PutHeight(frame, BottomOf(showButton) + (k == 1 ? 20 : 0));
        PutShown(frame, true);
        y = BottomOf(frame) + 100;
    }
    if (!v.showFirBlock) {
        PutShown(f.FrameFir, false);
    } else {
        place(f.FrameFir, y + 100);
        PutShown(f.FrameFir, true);
        // Unlike the correction frames, no extra 100 is added here, so the next frame sits only
        // the 100 that `place` adds below this one.
        y = BottomOf(f.FrameFir);
    }
    if (!v.showIirBlock) {
        PutShown(f.FrameIir, false);
    } else {
        place(f.FrameIir, y + 100);
        // Once the working IIR count reaches the channel's maximum, the IIR option label and image
        // are hidden. The grid then moves up to sit 200 below Label6[8] instead of below the
        // option label.
        const bool atMaximum = Owner().Working().iir.IirCount >= Owner().ChannelMaxIir();
        PutShown(f.LabelOptionIIR, !atMaximum);
        PutShown(f.ImgOptionIIR, !atMaximum);
        if (GridTab* g = Grid(kGridIIRAeq)) {
            PutTop(g, (atMaximum ? BottomOf(f.Label6[8]) : BottomOf(f.LabelOptionIIR)) + 200);
            // The frame's height follows the grid's bottom plus 60. Without a grid, the frame
            // keeps its height.
            PutHeight(f.FrameIir, BottomOf(g) + 60);
        }
        PutShown(f.FrameIir, true);
        y = BottomOf(f.FrameIir);
    }
    SetPanelOpenHeight(kAeqPanel, y + 200, context_.texts.pageButton.value(2));
}

namespace {

// A panel whose controls stand under one another below an anchor, each a
// gap (twips) below the one before; its open height follows from the last
// one's bottom.
struct PanelStack {
    // Index of the panel in the AEQ column, handed on to SetPanelOpenHeight.
    int panel = 0;
    QWidget* anchor = nullptr;
    // Holds a value only for the smoothing panel, which pins its anchor at 330 twips.
    std::optional<double> anchorTop;  // twips; none: where it stands
    // Each pair is a control and its gap in twips above it. A null control stops the layout.
    std::vector<std::pair<QWidget*, double>> controls;
    // Maps the bottom that StackDown returns to the panel's open height.
    double (*openHeight)(double lastBottom) = nullptr;
    QString title;
};

// Leaves a 100-twip margin under the last control. The target and post-EQ panels use it.
double BelowLast(double lastBottom) { return lastBottom + 100; }

} // namespace

void AeqPage::LayoutTargetPanel() { LayoutStackedPanel(kTargetPanel); }
void AeqPage::LayoutSmoothPanel() { LayoutStackedPanel(kSmoothPanel); }
void AeqPage::LayoutPostEqPanel() { LayoutStackedPanel(kPostEqPanel); }

// Only the smoothing, target and post-EQ panels have a stack. Any other id returns before anything
// moves.
void AeqPage::LayoutStackedPanel(int panel)
{
    WizardForm& f = window_.Form();
    const WizardTexts& t = context_.texts;
    PanelStack s;
    switch (panel) {
    case kSmoothPanel:
        s = {kSmoothPanel, f.Label1, 330, {{Grid(kGridSmoothMagn), 20}, {f.Label3, 150}, {Grid(kGridSmoothPhase), 20}},
             SmoothPanelOpenHeight, t.panelTitle.value(6)};
        break;
    case kTargetPanel:
        s = {kTargetPanel,
             f.UCLabelFileList,
             std::nullopt,
             {{f.Label6[12], 100}, {Grid(kGridTargetSeg), 40}, {f.Label6[13], 100}, {Grid(kGridEQTarget), 40},
              {f.UCLabelSaveTarget, 100}},
             BelowLast,
             t.panelTitle.value(7)};
        break;
    case kPostEqPanel:
        s = {kPostEqPanel,
             f.UCLabelFileListPPeq,
             std::nullopt,
             {{f.Label6[18], 60}, {Grid(kGridEQpostTarget), 40}, {f.UCLabelSavePost, 100}},
             BelowLast,
             t.panelTitle.value(9)};
        break;
    default: return;
    }
    // A grid slot that holds a stand-in leaves the panel as it is.
    for (const auto& [control, gap] : s.controls) {
        if (control == nullptr) {
            return;
        }
    }
    if (s.anchorTop) {
        PutTop(s.anchor, *s.anchorTop);
    }
    SetPanelOpenHeight(s.panel, s.openHeight(StackDown(BottomOf(s.anchor), s.controls)), s.title);
}

void AeqPage::SetPanelOpenHeight(int panel, double openHeight, const QString& title)
{
    // at() throws for a panel index outside the column. The stored status and width are passed
    // back as they are.
    const ParamFrameState& s = window_.Column(kAeqColumn).panels.at(static_cast<size_t>(panel));
    window_.SetParamFrame(kAeqColumn, panel, s.status, true, s.width, 240, static_cast<float>(openHeight), 0, title);
    // Reflows the whole column so that panels under this one follow its new height.
    window_.LayoutParamFrames(kAeqColumn);
}

// Example: a bottom of 500 gives (600 / 240) = 2.5, floored to 2, plus 1, so 720. A bottom of 380
// gives exactly 2, so it also becomes 720.
double SmoothPanelOpenHeight(double phaseGridBottom)
{
    // The next multiple of 240 above, an exact multiple going up too.
    return 240.0 * (std::floor((phaseGridBottom + 100) / 240.0) + 1);
}

} // namespace olvo::wizard
