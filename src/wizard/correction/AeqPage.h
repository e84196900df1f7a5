#pragma once
// The AEQ page's correction parameters as the user edits them: the target
// (level, segments, PEQ bands), the post EQ, the magnitude and phase
// smoothing, the correction type and FIR options, Max Boost and the
// correction ranges, the correction bands with their amount points, the IIR
// options, the target and post-EQ presets, and the welcome page's AEQ mode
// and arrangements.
//
// Every handler changes the work state through its owner, which hands the
// changed object to the engine once and announces it; the page's boxes,
// buttons and panel layout follow the owner's signals, the grids follow
// RowsChanged (the window's ShowRows), and the markers read the owner's
// tables. Nothing here keeps a second copy of a parameter.
//
// The magnitude and phase twins (smoothing, correction bands, amount points,
// ranges) and the target and post-EQ PEQ twins are one handler class each,
// made twice with its own policy (AeqTwins.h).

#include "wizard/correction/AeqTwins.h"
#include "wizard/correction/PresetFiles.h"
#include "wizard/formats/CorrectionTypeRules.h"
#include "wizard/formats/TargetFiles.h"
#include "wizard/frame/WheelRouting.h"
#include "wizard/plots/CalcPlotHost.h"
#include "wizard/state/AeqWorkStateOwner.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class QMenu;

namespace olvo {
class SkinLabel;
class UCPlotCalcolate;
}

namespace olvo::wizard {

class AeqPlot;
class FrmWizQuelta;
class GridTab;
class IrWindowPanel;
class WizardContext;

// The AEQ page on the window that shows it: made after the window, it takes
// the events of the window's calculation plots.
class AeqPage : public QObject, public CalcPlotHost, public PresetFiles {
    Q_OBJECT
public:
    AeqPage(FrmWizQuelta& window, WizardContext& context);
    ~AeqPage() override;

    // ---- its plots and grids ----
    // A calculation plot, a grid of the page (none where a slot holds a stand-in).
    AeqPlot* Plot(int index) const;
    GridTab* Grid(WheelTable table) const;
    // The grids' and the calculation plots' set-up: the start runs them once,
    // before the work state's reset.
    void ResetGrids();
    void ResetPlots();
    // Every panel of the AEQ column laid out anew.
    void LayoutPanels();
    // What a grid's change of height lays out: its own panel.
    void LayoutPanelOfGrid(WheelTable table);
    // The grid that shows a master row table now (none: an automatic table
    // while its manual one is in force, or the other way round), and the
    // table shown there; the work state's reset and RowsChanged run them.
    GridTab* GridOfRows(AeqRowTable table) const;
    void ShowRows(AeqRowTable table);
    void ShowAllRows();

    // ---- CalcPlotHost: the calculation plots' and their markers' events ----
    void CheckMinMaxPlotUnWrap() override { Owner().CheckMinMaxPlotUnWrap(); }
    void CheckMinMaxPlotGroupDly() override { Owner().CheckMinMaxPlotGroupDly(); }
    QString TextFreqMinMax(int box) const override;
    bool PeqRowsReady(int mode) const override;
    void SaveAllPlotTraces() override;
    void UpdateIrCutWindow(int index, float xstart, float xstop) override;
    void SendPEQ(int index, int band, double f, double g) override;
    void SendPEQSelected(int index, int band) override;
    void SendPEQPost(int index, int band, double f, double g) override;
    void SendPEQSelectedPost(int index, int band) override;
    void SendFocusToTargetPEQ(int index, int item) override;
    void SendFocusToTargetPEQPost(int index, int item) override;
    void SendSmoothVal(int index, int ntype, double start, double stop) override;
    void SendSmoothPhaseVal(int index, int ntype, double start, double stop) override;
    void SendFocusToGridSmoothMagn(int index, int item) override;
    void SendFocusToGridSmoothPhase(int index, int item) override;
    void SendFocusToGridAEQMagn(int index, int item) override;
    void SendFocusToGridAEQPhase(int index, int item) override;
    void SendCorrMagnVal(int index, int ntype, double low, double high) override;
    void SendCorrPhaseVal(int index, int ntype, double low, double high) override;
    void SendAeqCorrCurSelected(int index, int row) override;
    void SendAeqCorrCurPhaseSelected(int index, int row) override;
    void SendAeqCorrCurVal(int index, int row, double f, double a) override;
    void SendAeqCorrCurPhaseVal(int index, int row, double f, double a) override;
    void SendFocusToGridSeg(int index, int item) override;

    // ---- the state on the page (the set-up after a reset, and each change) ----
    void ShowState();
    void ShowGroup(AeqGroup group);
    // The panels' own layouts: each places its controls under one another,
    // takes the panel's open height from the last and stacks the column.
    void LayoutAeqPanel();
    void LayoutTargetPanel();
    void LayoutSmoothPanel();
    void LayoutPostEqPanel();

    // ---- welcome page ----
    void ShowGeometry(int arrangement);
    void OpenModeMenu();
    void AEQModeItemSelected(int mode);
    void ShowAeqModeTexts();
    int Geometry() const { return geometry_; }
    int PopupMenuOwner() const { return menuOwner_; }

    // ---- target ----
    void SendTargetPoint();
    void TargetLevelStepped(int step);
    void TargetLevelEntered();
    void LoadTargetLevel();
    void TargetSegChanged(int row, const QString& t1, const QString& t2, const QString& t3);
    void CursorSegChanged(int plot, int row, const QString& t1, const QString& t2, const QString& t3) override;
    void TargetSegSelect(int row);
    void TargetSegAdd();
    void TargetSegRemove();
    void TargetSegLostFocus();
    void ShowTargetSegCursor(int row);
    void HideTargetSegCursors();

    // ---- type, switches and FIR ----
    void ChooseType(int index);
    void ToggleCorrectionOption(int index);
    // Auto Latency, the phase options and the goals: one step of the rules.
    void RunRule(RuleStep (CorrectionTypeRules::*rule)());
    void TapsEntered();
    void LatencyEntered();

    // ---- Max Boost ----
    void BoostStepped(int value);
    void BoostEntered();
    void SetMaxBoost(int value);

    // ---- IIR ----
    void ToggleResetUnused();
    void IirStepped(int value);
    void IirEntered();
    void SetLimitNrIIR();

    // ---- presets ----
    void OpenPresetMenu(PresetKind kind);
    // SetFileTarget / SetFileTargetPost: false when the file was refused
    // (nothing changed).
    bool SetFileTarget(int index);
    bool SetFileTargetPost(int index);
    // The current target or post EQ written at `path`; false, with a
    // message, when the write failed.
    bool WritePresetFile(PresetKind kind, const QString& path) override;
    // The lists read again and the preset of `name` made the current one.
    void ChooseSavedPreset(PresetKind kind, const QString& name) override;
    // The save buttons: the name dialog in its target or post-EQ mode.
    void SaveClicked(PresetKind kind);

    // ---- the tool bar's session choice ----
    void OpenSessionMenu();
    // SessionMenuItemSelect: the session the AEQ page stores into; the
    // listen page's combo and item list follow.
    void SessionMenuItemSelect(int index);
    int SessionMenuOwner() const { return sessionMenuOwner_; }

    PeqTwin& Peq(int mode) { return *peq_[static_cast<size_t>(mode)]; }
    SmoothTwin& Smooth(int family) { return *smooth_[static_cast<size_t>(family)]; }
    CorrTwin& Corr(int family) { return *corr_[static_cast<size_t>(family)]; }
    IrWindowPanel& IrWindow() { return *irWindow_; }

    // ---- what the twins share ----
    FrmWizQuelta& Window() { return window_; }
    WizardContext& Context() { return context_; }
    AeqWorkStateOwner& Owner();
    // Each calculation plot (none where a slot holds a stand-in).
    template <typename Fn>
    void ForPlots(Fn fn);
    QString Lang(const char* key) const;
    // The guard that keeps the spinners' events out while the page sets them.
    bool updateGuard = false;
    bool nrIirGuard = false;

private:
    void Connect();
    void FocusRow(WheelTable table, int item);
    void ConnectMenus();
    void ConnectGrids();
    // A grid's five row events to a twin's handlers; the grid (none: none).
    template <typename Twin>
    GridTab* ConnectTwin(GridTab* grid, Twin* twin);
    CorrectionTypeRules Rules() const;
    void ApplyStep(const RuleStep& step, const CorrectionTypeRules& rules);
    void ShowTypeState();
    void ShowFirBoxes();
    void ShowIirState();
    void ShowResetUnusedOption();
    void ShowPresets();
    void MarkTargetModified();
    // A preset file read whole; nothing, after the wrong-file message, when
    // it is missing, unreadable or refused.
    std::optional<PresetFileContent> ReadPreset(PresetKind kind, const std::string& name);
    // The preset list of a kind, and the name listed at `index` (nothing
    // outside the list).
    const std::vector<std::string>& PresetNames(PresetKind kind);
    std::optional<std::string> PresetNameAt(PresetKind kind, int index);
    // A segment row stored whole and marked modified; false outside the table.
    bool StoreSegment(int row, const QString& t1, const QString& t2, const QString& t3);
    // The IR window boxes of the AEQ mode's pair (also the automatic pair and
    // the window curve when `automaticToo`, after a mode change).
    void ShowIrWindowBoxes(bool automaticToo = false);
    // A panel's entry set anew (its open state kept), then the column stacked.
    void SetPanelOpenHeight(int panel, double openHeight, const QString& title);
    // The smoothing, target or post-EQ panel: its controls stacked below
    // their anchor.
    void LayoutStackedPanel(int panel);

    FrmWizQuelta& window_;
    WizardContext& context_;
    std::array<std::unique_ptr<PeqTwin>, 2> peq_;
    std::array<std::unique_ptr<SmoothTwin>, 2> smooth_;
    std::array<std::unique_ptr<CorrTwin>, 2> corr_;
    IrWindowPanel* irWindow_ = nullptr;  // a child of the page
    std::array<SkinLabel*, 2> imageGeo_{};
    int geometry_ = 0;
    int menuOwner_ = -1;
    bool menusConnected_ = false;
    int sessionMenuOwner_ = -1;
    std::array<bool, 2> shownAutoRows_{false, false};  // the correction grids show their automatic tables
};

// The smoothing panel's open height for the bottom of its phase grid
// (twips): it keeps to whole steps of 240.
double SmoothPanelOpenHeight(double phaseGridBottom);

template <typename Fn>
void AeqPage::ForPlots(Fn fn)
{
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i)) {
            fn(i, *p);
        }
    }
}

} // namespace olvo::wizard
