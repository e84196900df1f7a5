#pragma once
// The controls of the wizard window FrmWizQuelta, by the names the window's
// handlers use, and their design places (twips). BuildWizardForm makes them
// all; the window's behaviour lives in FrmWizQuelta.

#include "wizard/frame/PanelAccordion.h"
#include "wizard/frame/WizardSlots.h"

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <vector>

namespace olvo {
class SkinLabel;
class UCButton;
class UCCombo;
class UCComboLabel;
class UCUpDown;
class UCVerticalPic;
class UCvScroll;
} // namespace olvo

namespace olvo::wizard {

// The wizard's greys: the tool bar's back, the panels' back, the light text.
inline const QColor kToolBarBack{24, 24, 24};
inline const QColor kPanelBack{32, 32, 32};
inline const QColor kLightText{192, 192, 192};

// A frame drawn as a border of one colour (ShapeParam, ShapeExternal).
class BorderShape : public QWidget {
public:
    BorderShape(QWidget* parent, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// One page's side column of panels (the accordion).
struct ParamColumn {
    int page = 0;
    QWidget* fix = nullptr;       // FrameParamFix: the viewport
    QWidget* mobile = nullptr;    // FrameParamMobile: the moving frame
    std::vector<QWidget*> panel;  // FrameParam(i)
    std::vector<SkinLabel*> title;
    std::vector<SkinLabel*> openImage;
    std::vector<BorderShape*> shape;
    BorderShape* outline = nullptr;  // ShapeExternal
    UCvScroll* scroll = nullptr;
    QWidget* strip = nullptr;        // FrameVertical
    std::vector<UCVerticalPic*> tabs;
    AccordionColumn state;
};

struct WizardForm {
    // Tool bar.
    QWidget* FrameToolBar = nullptr;
    std::array<UCButton*, 4> UCBtnSelPage{};
    std::array<SkinLabel*, 8> ImageBtn{};  // indexes 1, 2, 3, 4, 6, 7
    QWidget* FrameSession = nullptr;
    SkinLabel* Label4 = nullptr;
    UCComboLabel* UCComboLabelSession = nullptr;
    std::array<SkinLabel*, 3> ImagePlotView{};
    SkinLabel* ImageProcessing = nullptr;

    // Pages.
    std::array<QWidget*, 4> FramePages{};
    std::array<ParamColumn, 3> columns;  // measure, AEQ, listen
    std::array<WizardPlotFace*, 3> UCPlotMis{};
    std::array<WizardPlotFace*, 3> UCPlot1{};
    std::array<WizardPlotFace*, 3> UCPlotListen1{};
    std::array<WizardPlotFace*, 3> UCPlotVerify1{};
    std::array<WizardTableFace*, kWheelTableCount> tables{};

    // Welcome page.
    SkinLabel* LabelTitle = nullptr;
    std::array<SkinLabel*, 2> LabelPage0{};
    std::array<SkinLabel*, 3> LabelGeo{};
    std::array<SkinLabel*, 4> Label2{};   // 1..3
    std::array<SkinLabel*, 13> Label9{};
    UCCombo* UCComboAEQMode = nullptr;

    // Measure and listen pages.
    std::array<UCCombo*, 6> UCComboAsio{};
    std::array<UCButton*, 2> UCBtnCtrlPnl{};
    std::array<UCButton*, 4> UCBtnAsio{};
    std::array<SkinLabel*, 2> ImageBtnIr{};
    SkinLabel* LabelImportExportIR = nullptr;
    std::array<SkinLabel*, 20> Label5{};
    UCCombo* UCComboSession = nullptr;
    std::array<UCButton*, 6> UCBtnSession{};
    std::array<UCButton*, 2> UCBtnByp{};
    SkinLabel* ImageBypBtnLink = nullptr;
    std::array<SkinLabel*, 7> LabelInfosFix{};
    std::array<SkinLabel*, 5> LabelInfos{};
    SkinLabel* LabelErr = nullptr;
    std::array<SkinLabel*, 4> Label8{};

    // AEQ page.
    UCComboLabel* UCComboLabelChannel = nullptr;
    UCComboLabel* UCComboLabelIIRMax = nullptr;
    UCComboLabel* UCComboLabelFIRMax = nullptr;
    UCButton* UCLabelAutotIrCutWin = nullptr;
    UCUpDown* UCUpDownTaper = nullptr;
    UCUpDown* UCUpDownTargetLevel = nullptr;
    UCUpDown* UCUpDownBoost = nullptr;
    UCUpDown* UCUpDownnFilterIIR = nullptr;
    UCCombo* UCLabelFileList = nullptr;
    UCCombo* UCLabelFileListPPeq = nullptr;
    UCButton* UCLabelSaveTarget = nullptr;
    UCButton* UCLabelSavePost = nullptr;
    std::array<UCButton*, 2> UCLabelAutoFreq{};
    std::array<UCButton*, 2> UCLabelShow{};
    std::array<QLineEdit*, 2> TextIrCutWin{};
    SkinLabel* LabelIrCutWin = nullptr;
    QLineEdit* TextTaper = nullptr;
    QLineEdit* TextTargetLevel = nullptr;
    QLineEdit* TextBoost = nullptr;
    QLineEdit* TextTaps = nullptr;
    QLineEdit* TextLatency = nullptr;
    std::array<QLineEdit*, 4> TextFreqMinMax{};
    QLineEdit* TextnFilterIIR = nullptr;
    SkinLabel* Label1 = nullptr;
    SkinLabel* Label3 = nullptr;
    std::array<SkinLabel*, 20> Label6{};
    std::array<SkinLabel*, 3> LabelSelCorr{};
    std::array<SkinLabel*, 2> LabelOptionCorr{};
    std::array<SkinLabel*, 2> ImgOptionCorr{};
    SkinLabel* LabelCheckMinPhase = nullptr;
    SkinLabel* LabelCheckLinearPhase = nullptr;
    SkinLabel* LabelCheckMinLatency = nullptr;
    SkinLabel* LabelCheckMinError = nullptr;
    SkinLabel* LabelAutoLatency = nullptr;
    SkinLabel* LabelOptionIIR = nullptr;
    SkinLabel* ImgOptionIIR = nullptr;
    QWidget* FrameMagn = nullptr;
    QWidget* FramePhase = nullptr;
    QWidget* FrameFir = nullptr;
    QWidget* FrameIir = nullptr;
};

// Makes every control of the window as its children, at its design place.
void BuildWizardForm(WizardForm& f, QWidget* window, const PlotFactory& plots, const TableFactory& tables);

// The fixed column order of WizardForm::columns.
constexpr int kMeasureColumn = 0;
constexpr int kAeqColumn = 1;
constexpr int kListenColumn = 2;

// Geometry in twips, the window's unit.
void SetTwips(QWidget* w, double left, double top, double width, double height);

} // namespace olvo::wizard
