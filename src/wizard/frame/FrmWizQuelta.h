#pragma once
// The wizard's one window: a tool bar over four pages (welcome, measure,
// AEQ, listen). Its load builds the texts and controls and starts the
// wizard on page 0; its tool bar switches pages, chooses one to three
// stacked plots, stores projects and sessions and uploads the correction;
// its side columns are accordions of parameter panels; its display timer
// routes the mouse wheel and brings notifications of the main program to
// the screen. Closing it, or losing the link, ends the program.
//
// Everything inside the plots, tables and panels belongs to the parts that
// fill them: they reach the window through the context's hooks and the
// window's slots (WizardSlots.h), menus, signals and public members. The
// assembly gives the window the correction engine (WizardEngine) and what
// fills its plot and table slots when it is made, and makes the pages on it
// afterwards.

#include "wizard/frame/WheelRouting.h"
#include "wizard/state/WizardContext.h"
#include "wizard/state/WizardEngine.h"
#include "wizard/state/WizardPages.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/plots/WizardPlotView.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QMenu;

namespace olvo {
class PlotKindMenu;
}

namespace olvo::wizard {

class FrmWizQuelta : public QWidget, public WizardPlotHost {
    Q_OBJECT
public:
    // `engine`: the correction engine of the AEQ page and the window's
    // uploads; it must outlive the window. `plots` and `tables` fill the
    // window's slots (the wizard's own: MakeWizardPlot, MakeWizardTable).
    // `pages`: the measure and listen pages, made after the window; it must
    // outlive the window.
    FrmWizQuelta(WizardContext& context, WizardPages& pages, WizardEngine& engine, const PlotFactory& plots,
                 const TableFactory& tables, QWidget* parent = nullptr);
    ~FrmWizQuelta() override;

    // Form_Load, then StartAEQ. False when the language file cannot be
    // used: the start ends without the window.
    bool FormLoad();
    void StartAEQ();
    void setTitleCaption();

    // Pages and tool bar.
    void SelectPage(int page);
    void ShowPageButtons();
    void LoadnPlot(int index);
    void PageButtonClick(int index);
    void ImageBtnClick(int index);
    void ImagePlotViewClick(int index);
    void LoadAEQPrj();
    void MenuOdmItemClick(int index);
    int CurrentPage() const { return currentPage_; }
    int PlotViewIndex() const { return plotViewIndex_; }

    // Geometry and the side columns.
    void plotResize();
    void SetParamFrame(int column, int index, int16_t status, bool visible, float width, float closedHeight,
                       float openHeight, float left, const QString& title);
    void LayoutParamFrames(int column);
    void LoadPictureVertical(int column, int index);
    void TogglePanel(int column, int index);
    void BringPanelIntoView(int column, int index);
    const AccordionColumn& Column(int column) const { return form_.columns[static_cast<size_t>(column)].state; }

    // The channel's capabilities on the screen.
    void ShowChannelLimits();
    void LoadInfoDevice();
    void ShowEnableLinkState();
    // The listen page's Link option (EnableLink): one click switches both blocks.
    bool EnableLink() const { return linkShown_; }
    void RefreshDeviceView();

    // The mouse wheel: the hit test of a display tick and one wheel step.
    void UpdateWheelTargets();
    void MouseWheel(int rotation);
    void HookWheel();
    void UnhookWheel();
    const WheelTargets& WheelTargetFlags() const { return wheelTargets_; }
    bool WheelScrollBusy() const { return wheelScrollBusy_; }

    // The pop-up menus and who opened them.
    void MenuPopUpItemClick(int index);
    void SmothingOctMenuItemClick(int index);
    void BWCorrMenuItemClick(int index);
    int PopupOwner = -1;        // 0 AEQ plot, 1 measure plot, 2 listen plot, 3 verify plot
    int PopupPlotIndex = 0;
    int PopupListenIndex = 0;
    int PopupVerifyIndex = 0;
    bool PopupPhaseGrid = false;
    QMenu* MenuPopUp() const { return menus_[0]; }
    QMenu* SmothingOctMenu() const { return menus_[1]; }
    QMenu* BWCorrMenu() const { return menus_[2]; }
    QMenu* GenericMenu() const { return menus_[3]; }
    QMenu* FileListMenu() const { return menus_[4]; }
    QMenu* FileListMenuPost() const { return menus_[5]; }
    QMenu* SessionMenu() const { return menus_[6]; }
    QMenu* MenuODM() const { return menus_[7]; }
    QMenu* MenuAsio() const { return menus_[8]; }

    // The upload of the tool bar (the AEQ page's design).
    void UploadFromToolBar();

    // Form_QueryUnload: the closing never refuses.
    void QueryUnload();

    // The timers, for the tick's owners and tests.
    QTimer* TimerMouseDisplay() const { return timerMouseDisplay_; }
    QTimer* TimerCheckScroll() const { return timerCheckScroll_; }
    QTimer* TimerProcessing() const { return timerProcessing_; }
    void TimerMouseDisplayTick();

    WizardForm& Form() { return form_; }
    const WizardForm& Form() const { return form_; }
    WizardContext& Context() { return context_; }
    WizardEngine& Engine() { return engine_; }
    WizardPages& Pages() { return pages_; }

    // ---- WizardPlotHost: what every plot asks of the window ----
    void PopupPlotKindMenu(int owner, int plotIndex, const QPoint& globalPosition) override;
    // The work state's fits of both plot families.
    void CheckMinMaxPlotUnWrap() override { context_.aeqState.CheckMinMaxPlotUnWrap(); }
    void CheckMinMaxPlotGroupDly() override { context_.aeqState.CheckMinMaxPlotGroupDly(); }

    bool VerifyCurvesShown = false;
    QString CurrentIrName;

signals:
    // The window closed: the program ends.
    void Ended();
    // The start (StartAEQ), for the pages: the correction state is about to
    // be reset (their plots and grids set up first), and the welcome page
    // was shown.
    void PagesResetting();
    void WelcomeShown();
    // The smoothing panel of the AEQ column was opened or closed: the AEQ
    // page lays its target panel out again, which stacks the column.
    void SmoothPanelToggled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectControls();
    void ApplyWindowTexts();
    void InitWizAeqOcx();
    void BuildMenus();
    void RegisterPanels();
    void ApplyAccordion(int column, const AccordionResult& r);
    void PlacePlotPage(int page);
    void HideFamily(const std::array<WizardPlotFace*, 3>& family);
    std::array<WizardPlotFace*, 3>& FamilyOfPage(int page);
    void ShowPlot(WizardPlotFace* plot, bool shown);
    void FormResize();
    double WindowWidthTwips() const;
    double WindowHeightTwips() const;
    TwipsRect ScreenRect(const QWidget* w) const;

    WizardContext& context_;
    WizardPages& pages_;
    WizardEngine& engine_;
    WizardForm form_;
    std::array<QMenu*, 9> menus_{};
    PlotKindMenu* plotKindMenu_ = nullptr;
    QTimer* timerMouseDisplay_ = nullptr;
    QTimer* timerCheckScroll_ = nullptr;
    QTimer* timerProcessing_ = nullptr;
    int currentPage_ = -1;
    int plotViewIndex_ = 2;
    int listenTicks_ = 0;
    bool loaded_ = false;
    bool closing_ = false;
    bool hooked_ = false;
    bool wheelScrollBusy_ = false;
    WheelTargets wheelTargets_;
    bool linkShown_ = false;  // the listen page's Link picture
    int busyStep_ = 0;
};

} // namespace olvo::wizard
