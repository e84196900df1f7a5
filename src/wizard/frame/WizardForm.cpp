/*
 * Builds every control of the wizard window into a WizardForm and places each at fixed twip
 * coordinates. BuildWizardForm makes four hidden black page frames, fills the welcome page, builds
 * the side columns of the measure, AEQ and listen pages, then fills those columns' panels by
 * index, creates three plots for each of four families, and builds the tool bar last. The small
 * helpers (Fill, Frame, Text, Picture, Box, Make) create child widgets in the wizard's colours and
 * fonts. The panel builders read ParamColumn::panel, so BuildColumn must run before them. Every
 * widget is a Qt child of the window or of one of its frames, which owns it.
 */
#include "wizard/frame/WizardForm.h"

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/Cursors.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardImages.h"

#include <QPainter>

namespace olvo::wizard {

namespace {

// Back colour of each panel's title label in BuildColumn.
const QColor kTitleBack(64, 64, 64);
// Default caption colour of Text, taken from the header's kLightText.
const QColor& kLight = kLightText;
// Used for dividers, check-row captions, the IIR option and the welcome page's notes.
const QColor kDim(160, 160, 160);
// Border colour of each panel's BorderShape and of the column outline.
const QColor kPanelBorder(128, 128, 128);

// The panels' design widths.
constexpr double kColumnWidth = 3765;
// kRowLabel is the left edge of a panel row's caption; kRowValue is the left edge of its value box
// or button.
constexpr double kRowLabel = 240;
constexpr double kRowValue = 2100;

// A plain QWidget paints no background of its own, so without setAutoFillBackground the palette
// colour set here would not show and the parent would show through.
void Fill(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

QWidget* Frame(QWidget* parent, const QColor& back)
{
    auto* w = new QWidget(parent);
    Fill(w, back);
    return w;
}

// Every label starts at 8 points; callers that need another size or bold change it after this
// returns.
SkinLabel* Text(QWidget* parent, const QString& caption, double left, double top, double width, double height,
                const QColor& colour = kLight, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new SkinLabel(parent);
    label->SetFontPointSize(8);
    label->SetTextColour(colour);
    label->SetAlignment(align);
    label->SetCaption(caption);
    SetTwips(label, left, top, width, height);
    return label;
}

// Gives a captionless label with a hand pointer; the caller sets its picture, and a few callers
// turn the pointer off.
SkinLabel* Picture(QWidget* parent, double left, double top, double width, double height)
{
    auto* label = new SkinLabel(parent);
    label->SetHandPointer(true);
    SetTwips(label, left, top, width, height);
    return label;
}

// The default 1095 width fills a value column; callers pass 735 where an UpDown sits at 2910, just
// right of the box's end at 2100 + 735 = 2835.
QLineEdit* Box(QWidget* parent, double left, double top, double width = 1095, double height = 285)
{
    auto* box = new QLineEdit(parent);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: rgb(192,192,192); "
                                      "border: 1px solid rgb(82,99,131); }"));
    QFont font = box->font();
    font.setPointSizeF(8);
    box->setFont(font);
    SetTwips(box, left, top, width, height);
    return box;
}

// Sets only the position, in pixels; the control's size is not touched here.
template <typename Control>
Control* Make(QWidget* parent, double left, double top)
{
    auto* c = new Control(parent);
    c->move(TwipsToPixels(left), TwipsToPixels(top));
    return c;
}

// A section divider of a panel, in the design's dashes.
SkinLabel* Divider(QWidget* parent, const QString& caption, double top)
{
    // Left 120 and width 3435 end the divider at 3555, inside the 3675-wide frames it is drawn in.
    return Text(parent, caption, 120, top, 3435, 240, kDim, Qt::AlignHCenter | Qt::AlignVCenter);
}

// A check row: the check picture and its caption.
SkinLabel* CheckRow(QWidget* parent, const QString& caption, double top, SkinLabel** picture = nullptr)
{
    // The 225-twip check sits 15 below the row top, so it is centred on the 255-high caption: (255
    // - 225) / 2 = 15. The caption starts at 240 + 330 = 570, past the check's right edge at 465.
    SkinLabel* check = Picture(parent, kRowLabel, top + 15, 225, 225);
    check->SetPicture(CheckImage(false, TwipsToPixels(225)));
    if (picture) {
        *picture = check;
    }
    SkinLabel* label = Text(parent, caption, kRowLabel + 330, top, 2760, 255, kDim);
    label->SetHandPointer(true);
    // The row's picture answers a click as its caption does.
    label->setProperty("olvoCheckPicture", QVariant::fromValue(check));
    return label;
}

// Every panel is created at 0,0 with only its 240-twip title height; nothing here stacks them.
// Index i of panel, shape, title, openImage and state.panels refers to the same panel, in the
// order of `titles`.
void BuildColumn(ParamColumn& c, QWidget* page, int pageIndex, const std::vector<QString>& titles)
{
    c.page = pageIndex;
    c.outline = new BorderShape(page, kPanelBorder);
    c.fix = new QWidget(page);
    // The mobile frame fills the fix viewport at 0,0. Qt clips a child to its parent, so moving
    // mobile inside fix shows only the part that falls within the viewport.
    SetTwips(c.fix, 120, 30, kColumnWidth, 8000);
    c.mobile = Frame(c.fix, Qt::black);
    SetTwips(c.mobile, 0, 0, kColumnWidth, 8000);
    for (const QString& title : titles) {
        QWidget* panel = Frame(c.mobile, kPanelBack);
        SetTwips(panel, 0, 0, kColumnWidth, 240);
        auto* shape = new BorderShape(panel, kPanelBorder);
        SetTwips(shape, 0, 0, kColumnWidth, 240);
        SkinLabel* label = Text(panel, title, 15, 15, kColumnWidth - 60, 210, kLight,
                                Qt::AlignHCenter | Qt::AlignVCenter);
        label->SetBackColour(kTitleBack);
        label->SetBold(true);
        // Left 3765 - 60 - 180 + 15 = 3540, so the picture ends at 3720, the same right edge as
        // the title label (15 + 3705); it lies over the title's right end and is raised above it
        // later.
        SkinLabel* image = Picture(panel, kColumnWidth - 60 - 180 + 15, 30, 180, 180);
        image->SetPicture(PanelImage(false, TwipsToPixels(180)));
        c.panel.push_back(panel);
        c.shape.push_back(shape);
        c.title.push_back(label);
        c.openImage.push_back(image);
        ParamFrameState state;
        state.width = static_cast<float>(kColumnWidth);
        state.title = title;
        c.state.panels.push_back(state);
    }
    c.strip = new QWidget(page);
    // The tab strip sits at the column's left edge and starts hidden; its tabs are 1455 twips
    // apart.
    SetTwips(c.strip, 0, 30, 195, 8000);
    c.strip->hide();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* tab = new UCVerticalPic(c.strip);
        SetTwips(tab, 0, 1455.0 * static_cast<double>(i), 195, 1455);
        c.tabs.push_back(tab);
    }
    c.scroll = new UCvScroll(page);
    // The scroll bar starts at 3765 + 150 = 3915, right of the viewport, and stays hidden until
    // something shows it.
    SetTwips(c.scroll, kColumnWidth + 150, 30, 165, 8000);
    c.scroll->InitUCvScroll(0, 0, 0, true, 10);
    c.scroll->hide();
}

// Measure page: ASIO settings, measure, import and export.
void BuildAsioPanel(WizardForm& f, QWidget* panel, int first, int labelBase)
{
    // labelBase 7 (measure page) gives Label5 7, 10 and 5; 13 (listen page) gives 13, 18 and 11.
    // `first` 0 or 3 picks combos 0..2 or 3..5, and first / 3 picks control-panel button 0 or 1.
    const int labels[3] = {labelBase, labelBase == 7 ? 10 : 18, labelBase == 7 ? 5 : 11};
    const char* designs[3] = {"ASIO CARD", "MIC INPUT", "LINE OUTPUT"};
    for (int k = 0; k < 3; ++k) {
        // Rows 720 apart (330, 1050, 1770), each with its combo 255 below the caption.
        const double top = 330 + 720.0 * k;
        f.Label5[static_cast<size_t>(labels[k])] = Text(panel, QString::fromLatin1(designs[k]), kRowLabel, top, 3285, 240);
        f.UCComboAsio[static_cast<size_t>(first + k)] = Make<UCCombo>(panel, kRowLabel, top + 255);
    }
    f.UCBtnCtrlPnl[static_cast<size_t>(first / 3)] = Make<UCButton>(panel, 2580, 2460);
}

void BuildMeasurePanels(WizardForm& f)
{
    // Uses panels 0..2, so the measure column must have been built with three titles.
    ParamColumn& c = f.columns[kMeasureColumn];
    BuildAsioPanel(f, c.panel[0], 0, 7);
    f.UCBtnAsio[0] = Make<UCButton>(c.panel[1], kRowLabel, 480);
    f.UCBtnAsio[1] = Make<UCButton>(c.panel[1], 2070, 480);
    for (int k = 0; k < 2; ++k) {
        // Two 375-square pictures at 240 and 720; the IR name label at 1260 starts past the second
        // one's right edge at 1095.
        f.ImageBtnIr[static_cast<size_t>(k)] = Picture(c.panel[2], kRowLabel + 480.0 * k, 420, 375, 375);
        f.ImageBtnIr[static_cast<size_t>(k)]->SetPicture(ToolImage(k == 0 ? 7 : 6, TwipsToPixels(375)));
    }
    // Its design text is cleared at the set-up; the IR's name shows there.
    f.LabelImportExportIR = Text(c.panel[2], QString(), 1260, 480, 2400, 255, skin::kActive);
}

void BuildDevicePanel(WizardForm& f, QWidget* panel)
{
    // Each row pairs a Label5 index and its caption with the field that receives the row's combo;
    // rows are 450 apart from 420, and each combo sits 30 above its caption.
    const struct {
        int label;
        const char* design;
        UCComboLabel** combo;
    } rows[] = {{6, "Channel", &f.UCComboLabelChannel}, {4, "IIR", &f.UCComboLabelIIRMax}, {9, "FIR", &f.UCComboLabelFIRMax}};
    for (int k = 0; k < 3; ++k) {
        const double top = 420 + 450.0 * k;
        f.Label5[static_cast<size_t>(rows[k].label)] = Text(panel, QString::fromLatin1(rows[k].design), kRowLabel, top, 1200, 255);
        *rows[k].combo = Make<UCComboLabel>(panel, 1560, top - 30);
    }
}

void BuildIrWindowPanel(WizardForm& f, QWidget* panel)
{
    // Rows are 360 apart from 420 to 1860, and each box sits 15 above its caption. Label5 indexes
    // run downward: 17, 16, 15, 14, 12.
    f.Label5[17] = Text(panel, QStringLiteral("Cut Start [ms]"), kRowLabel, 420, 1800, 255);
    f.TextIrCutWin[0] = Box(panel, kRowValue, 405);
    f.Label5[16] = Text(panel, QStringLiteral("Cut Stop [ms]"), kRowLabel, 780, 1800, 255);
    f.TextIrCutWin[1] = Box(panel, kRowValue, 765);
    f.Label5[15] = Text(panel, QStringLiteral("Length [ms]"), kRowLabel, 1140, 1800, 255);
    // The length has no box; it is an empty centred label in the value column.
    f.LabelIrCutWin = Text(panel, QString(), kRowValue, 1140, 1095, 255, kLight, Qt::AlignHCenter | Qt::AlignVCenter);
    f.Label5[14] = Text(panel, QStringLiteral("Taper [%]"), kRowLabel, 1500, 1800, 255);
    f.TextTaper = Box(panel, kRowValue, 1485, 735);
    f.UCUpDownTaper = Make<UCUpDown>(panel, 2910, 1500);
    f.Label5[12] = Text(panel, QStringLiteral("Auto Win"), kRowLabel, 1860, 1800, 255);
    f.UCLabelAutotIrCutWin = Make<UCButton>(panel, kRowValue, 1845);
}

void BuildSmoothingPanel(WizardForm& f, QWidget* panel, const TableFactory& tables)
{
    f.Label1 = Text(panel, QStringLiteral("MAGN"), kRowLabel, 360, 1800, 240, skin::kActive);
    // The factory makes each table as a child of the panel; only its Widget() is placed here.
    f.tables[kGridSmoothMagn] = tables(kGridSmoothMagn, panel);
    SetTwips(f.tables[kGridSmoothMagn]->Widget(), kRowLabel, 630, 3195, 1050);
    f.Label3 = Text(panel, QStringLiteral("PHASE"), kRowLabel, 1830, 1800, 240, skin::kActive);
    f.tables[kGridSmoothPhase] = tables(kGridSmoothPhase, panel);
    SetTwips(f.tables[kGridSmoothPhase]->Widget(), kRowLabel, 2100, 3195, 1050);
}

void BuildTargetPanel(WizardForm& f, QWidget* panel, const TableFactory& tables)
{
    f.Label6[1] = Text(panel, QStringLiteral("Level [dB]"), kRowLabel, 420, 1800, 255);
    // Same 735-wide box and 2910 UpDown layout as the taper row.
    f.TextTargetLevel = Box(panel, kRowValue, 405, 735);
    f.UCUpDownTargetLevel = Make<UCUpDown>(panel, 2910, 420);
    f.Label6[14] = Text(panel, QStringLiteral("PRESET"), kRowLabel, 840, 1800, 240, skin::kActive);
    f.UCLabelFileList = Make<UCCombo>(panel, kRowLabel, 1110);
    f.UCLabelSaveTarget = Make<UCButton>(panel, 2355, 1530);
    f.Label6[12] = Text(panel, QStringLiteral("SEGMENTS"), kRowLabel, 1950, 1800, 240, skin::kActive);
    f.tables[kGridTargetSeg] = tables(kGridTargetSeg, panel);
    SetTwips(f.tables[kGridTargetSeg]->Widget(), kRowLabel, 2220, 3195, 1050);
    f.Label6[13] = Text(panel, QStringLiteral("PEQ"), kRowLabel, 3390, 1800, 240, skin::kActive);
    f.tables[kGridEQTarget] = tables(kGridEQTarget, panel);
    SetTwips(f.tables[kGridEQTarget]->Widget(), kRowLabel, 3660, 3195, 1050);
}

// The magnitude (0) or phase (1) correction's range rows, its band table
// and its Show button, from `top` on.
void BuildRangeBlock(WizardForm& f, QWidget* frame, int k, double top, const TableFactory& tables)
{
    // Magnitude (k 0) uses Label6 4, 5 and 7 and TextFreqMinMax 0 and 1; phase (k 1) uses 11, 10
    // and 9 and TextFreqMinMax 2 and 3. With top 390, the rows sit at 390, 750 and 1110, the table
    // at 1470 to 2310 and the Show button at 2400, inside the 2745-high phase frame.
    const size_t i = static_cast<size_t>(k);
    const int labels[2][3] = {{4, 5, 7}, {11, 10, 9}};
    const char* designs[3] = {"Min Freq [Hz]", "Max Freq [Hz]", "Auto Range"};
    for (int row = 0; row < 3; ++row) {
        f.Label6[static_cast<size_t>(labels[k][row])] =
            Text(frame, QString::fromLatin1(designs[row]), kRowLabel, top + 360.0 * row, 1800, 255);
    }
    f.TextFreqMinMax[2 * i] = Box(frame, kRowValue, top - 15);
    f.TextFreqMinMax[2 * i + 1] = Box(frame, kRowValue, top + 345);
    f.UCLabelAutoFreq[i] = Make<UCButton>(frame, kRowValue, top + 705);
    const WheelTable grid = k == 0 ? kGridAEQMagn : kGridAEQPhase;
    f.tables[grid] = tables(grid, frame);
    SetTwips(f.tables[grid]->Widget(), kRowLabel, top + 1080, 3195, 840);
    f.UCLabelShow[i] = Make<UCButton>(frame, 2355, top + 2010);
}

void BuildAeqPanel(WizardForm& f, QWidget* panel, const TableFactory& tables)
{
    // Three type labels 1035 wide and 1110 apart (240, 1350, 2460); only the first starts in the
    // active colour.
    const char* types[3] = {"FIR", "IIR", "FIR+IIR"};
    for (int k = 0; k < 3; ++k) {
        SkinLabel* type = Text(panel, QString::fromLatin1(types[k]), kRowLabel + 1110.0 * k, 390, 1035, 285,
                               Qt::black, Qt::AlignHCenter | Qt::AlignVCenter);
        type->SetBackColour(k == 0 ? skin::kActive : skin::kIdleFace);
        type->SetHandPointer(true);
        f.LabelSelCorr[static_cast<size_t>(k)] = type;
    }
    // CheckRow gives each check an unchecked picture; the loops below recolour both captions and
    // switch both checks to the checked picture.
    f.LabelOptionCorr[0] = CheckRow(panel, QStringLiteral("MAGN"), 870, &f.ImgOptionCorr[0]);
    f.LabelOptionCorr[1] = CheckRow(panel, QStringLiteral("PHASE"), 1170, &f.ImgOptionCorr[1]);
    for (auto* option : f.LabelOptionCorr) {
        option->SetTextColour(skin::kActive);
    }
    for (auto* check : f.ImgOptionCorr) {
        check->SetPicture(CheckImage(true, TwipsToPixels(225)));
    }

    f.FrameMagn = Frame(panel, kPanelBack);
    // The magnitude frame spans 1500 to 4605, phase 4650 to 7395 and FIR 7440 to 10065. The IIR
    // frame also starts at 1500, on top of the magnitude frame.
    SetTwips(f.FrameMagn, 30, 1500, 3675, 3105);
    Divider(f.FrameMagn, QStringLiteral("--------------------- MAGN ---------------------"), 30);
    f.Label6[6] = Text(f.FrameMagn, QStringLiteral("Max Boost [dB]"), kRowLabel, 390, 1800, 255);
    f.TextBoost = Box(f.FrameMagn, kRowValue, 375, 735);
    f.UCUpDownBoost = Make<UCUpDown>(f.FrameMagn, 2910, 390);
    // With top 750, the magnitude rows sit at 750, 1110 and 1470, the table at 1830 to 2670 and
    // Show at 2760, within the frame's 3105 height.
    BuildRangeBlock(f, f.FrameMagn, 0, 750, tables);

    f.FramePhase = Frame(panel, kPanelBack);
    SetTwips(f.FramePhase, 30, 4650, 3675, 2745);
    Divider(f.FramePhase, QStringLiteral("--------------------- PHASE --------------------"), 30);
    BuildRangeBlock(f, f.FramePhase, 1, 390, tables);

    f.FrameFir = Frame(panel, kPanelBack);
    Divider(f.FrameFir, QStringLiteral("----------------------- FIR -----------------------"), 30);
    f.Label6[0] = Text(f.FrameFir, QStringLiteral("Taps"), kRowLabel, 360, 1800, 255);
    f.TextTaps = Box(f.FrameFir, kRowValue, 345);
    f.LabelCheckMinPhase = CheckRow(f.FrameFir, QStringLiteral("Minimum Phase"), 690);
    f.LabelCheckLinearPhase = CheckRow(f.FrameFir, QStringLiteral("Linear Phase"), 990);
    f.Label6[2] = Text(f.FrameFir, QStringLiteral("Latency [ms]"), kRowLabel, 1320, 1800, 255);
    f.TextLatency = Box(f.FrameFir, kRowValue, 1305);
    f.Label6[3] = Text(f.FrameFir, QStringLiteral("Auto Latency"), kRowLabel, 1680, 1800, 255);
    f.LabelAutoLatency = Text(f.FrameFir, QStringLiteral("ENABLE"), kRowValue, 1665, 1095, 285, Qt::black,
                              Qt::AlignHCenter | Qt::AlignVCenter);
    f.LabelAutoLatency->SetBackColour(skin::kIdleFace);
    f.LabelAutoLatency->SetHandPointer(true);
    // The two rows of the automatic latency follow it when it is on.
    f.LabelCheckMinLatency = CheckRow(f.FrameFir, QStringLiteral("Minimize Latency"), 2010);
    f.LabelCheckMinError = CheckRow(f.FrameFir, QStringLiteral("Minimize Error"), 2310);
    SetTwips(f.FrameFir, 30, 7440, 3675, 2625);

    f.FrameIir = Frame(panel, kPanelBack);
    SetTwips(f.FrameIir, 30, 1500, 3675, 2925);
    Divider(f.FrameIir, QStringLiteral("------------------------ IIR ------------------------"), 30);
    f.Label6[8] = Text(f.FrameIir, QStringLiteral("Nr. Filters"), kRowLabel, 390, 1725, 255);
    f.TextnFilterIIR = Box(f.FrameIir, kRowValue, 375, 735);
    f.UCUpDownnFilterIIR = Make<UCUpDown>(f.FrameIir, 2910, 390);
    f.LabelOptionIIR = Text(f.FrameIir, QStringLiteral("Reset unused filters"), kRowLabel, 810, 2985, 255, kDim);
    f.LabelOptionIIR->SetHandPointer(true);
    // Unlike CheckRow, the IIR option's check sits right of its caption, at 3240.
    f.ImgOptionIIR = Picture(f.FrameIir, 3240, 825, 225, 225);
    f.ImgOptionIIR->SetPicture(CheckImage(false, TwipsToPixels(225)));
    f.tables[kGridIIRAeq] = tables(kGridIIRAeq, f.FrameIir);
    SetTwips(f.tables[kGridIIRAeq]->Widget(), kRowLabel, 1110, 3195, 1680);
    f.FrameIir->hide();  // shown by the correction types that carry IIR bands
}

void BuildPostEqPanel(WizardForm& f, QWidget* panel, const TableFactory& tables)
{
    f.Label6[17] = Text(panel, QStringLiteral("PRESET"), kRowLabel, 420, 1800, 240, skin::kActive);
    f.UCLabelFileListPPeq = Make<UCCombo>(panel, kRowLabel, 690);
    f.UCLabelSavePost = Make<UCButton>(panel, 2355, 1110);
    f.Label6[18] = Text(panel, QStringLiteral("PEQ"), kRowLabel, 1530, 1800, 240, skin::kActive);
    f.tables[kGridEQpostTarget] = tables(kGridEQpostTarget, panel);
    SetTwips(f.tables[kGridEQpostTarget]->Widget(), kRowLabel, 1800, 3195, 840);
}

void BuildListenPanels(WizardForm& f, const TableFactory& tables)
{
    ParamColumn& c = f.columns[kListenColumn];
    // The listen column's first panel reuses the ASIO layout with combos 3..5, Label5 13, 18 and
    // 11, and control-panel button 1.
    BuildAsioPanel(f, c.panel[0], 3, 13);
    QWidget* panel = c.panel[1];
    f.Label5[8] = Text(panel, QStringLiteral("SESSION"), kRowLabel, 540, 885, 240, skin::kActive);
    f.UCComboSession = Make<UCCombo>(panel, 1260, 480);
    // Each pair is {left, top}: three rows of two buttons at tops 960, 3000 and 5760, even indexes
    // at 2460 and odd at 1230.
    const double sessionButtons[6][2] = {{2460, 960}, {1230, 960}, {2460, 3000}, {1230, 3000}, {2460, 5760}, {1230, 5760}};
    for (int k = 0; k < 6; ++k) {
        f.UCBtnSession[static_cast<size_t>(k)] = Make<UCButton>(panel, sessionButtons[k][0], sessionButtons[k][1]);
    }
    f.tables[kGridTabSession] = tables(kGridTabSession, panel);
    SetTwips(f.tables[kGridTabSession]->Widget(), 300, 1410, 3225, 1395);

    // The INFO AEQ panel.
    QWidget* info = Frame(panel, kPanelBack);
    // The INFO AEQ frame is a child of the listen panel, so it moves with that panel.
    SetTwips(info, 30, 3690, 3675, 1845);
    f.Label8[3] = Text(info, QStringLiteral("INFO AEQ"), kRowLabel, 0, 960, 240, skin::kActive);
    f.LabelErr = Text(info, QStringLiteral("AEQ/Device mismatch"), 1200, 0, 2400, 240, QColor(255, 128, 128));
    f.LabelErr->hide();
    // Maps the on-screen row order to the LabelInfos index: the date row, first at top 330, is
    // index 4, and the type, mode, taps and filters rows are 0..3.
    const int rows[5] = {4, 0, 1, 2, 3};
    const char* designs[5] = {"Date:", "AEQ Type:", "AEQ Mode:", "FIR Taps:", "IIR Nr. Filters"};
    for (int k = 0; k < 5; ++k) {
        const double top = 330 + 300.0 * k;
        f.LabelInfosFix[static_cast<size_t>(rows[k])] = Text(info, QString::fromLatin1(designs[k]), kRowLabel, top, 1500, 225);
        // The value labels start empty and are right-aligned so their text ends at 3465.
        f.LabelInfos[static_cast<size_t>(rows[k])] = Text(info, QString(), 1740, top, 1725, 225, kLight, Qt::AlignRight | Qt::AlignVCenter);
    }

    f.UCBtnByp[0] = Make<UCButton>(panel, 2460, 6210);
    f.UCBtnByp[1] = Make<UCButton>(panel, 1230, 6210);
    f.LabelInfosFix[6] = Text(panel, QStringLiteral("Enable"), 270, 6270, 900, 195);
    f.ImageBypBtnLink = Picture(panel, 2160, 6570, 420, 195);
    f.ImageBypBtnLink->setToolTip(QStringLiteral("Link/Unlink "));
    f.ImageBypBtnLink->SetPicture(LinkImage(false, TwipsToPixels(420)));
    f.LabelInfosFix[5] = Text(panel, QStringLiteral("Link"), 270, 6540, 900, 195);
    f.Label6[19] = Text(panel, QStringLiteral("--------------------- VERIFY ---------------------"), 180, 6720, 3345, 240,
                        kDim, Qt::AlignHCenter | Qt::AlignVCenter);
    f.UCBtnAsio[2] = Make<UCButton>(panel, 2460, 7080);
    f.UCBtnAsio[3] = Make<UCButton>(panel, 1230, 7080);
}

void BuildWelcomePage(WizardForm& f, QWidget* page)
{
    f.LabelTitle = Text(page, QStringLiteral("Welcome to Quelta Wizard"), 0, 420, 18000, 480, skin::kActive,
                        Qt::AlignHCenter | Qt::AlignVCenter);
    f.LabelTitle->SetFontPointSize(16);
    f.LabelTitle->SetBold(true);
    const char* lines[10] = {
        "Quelta is a tool for correcting the impulse response of a loudspeaker or a room by means of FIR/IIR filtering.",
        "The Wizard will guide you through all the procedure from the IR measurement to FIR/IIR calcutation, providing a set of three main views:",
        "in this page the impulse response can be measured by means of an ASIO sound card and a measurement microphone.",
        "Please be sure to set output HP/LP filters and delays before proceeding witht the measurement.",
        "It is also possible to import an existing impulse response file and skip the measurement process.",
        "in this view the FIR/IIR filters (i.e. the AEQ), which correct the impulse response function, ",
        "are computed and can be directly loaded in the processor or saved in a tuning \"session\".",
        "The tool provides a rich set of parameters (IR cut window, magnitude and phase smoothing, target curve, etc.) to customize the AEQ generation. ",
        "the LISTEN view allows to quickly load and compare a set of AEQ in a session, while an audio track is playing.",
        "Here it is also possible to \"verify\" the impulse response correction by measuring again the audio system with the AEQ activated.",
    };
    // The views' lead-ins keep their text in every language.
    const char* leadIns[3] = {"- \"IR\":", "- \"AEQ\":", "- \"LISTEN\":"};
    const int groups[3][2] = {{2, 4}, {5, 7}, {8, 9}};
    double top = 1320;
    // The loop adds 330 after each intro line, so `top` leaves it at 1980.
    for (int k = 0; k < 2; ++k, top += 330) {
        f.Label9[static_cast<size_t>(k)] = Text(page, QString::fromLatin1(lines[k]), 900, top, 19500, 270);
    }
    top += 240;
    for (int g = 0; g < 3; ++g) {
        SkinLabel* lead = Text(page, QString::fromLatin1(leadIns[g]), 900, top, 1500, 270, skin::kActive);
        lead->SetBold(true);
        f.Label9[static_cast<size_t>(10 + g)] = lead;
        for (int k = groups[g][0]; k <= groups[g][1]; ++k, top += 300) {
            f.Label9[static_cast<size_t>(k)] = Text(page, QString::fromLatin1(lines[k]), 2400, top, 18000, 270);
        }
        top += 210;
    }
    top += 300;
    // The caption sits 60 below the combo's top.
    f.LabelPage0[0] = Text(page, QStringLiteral("MODE"), 900, top + 60, 1500, 300, skin::kActive);
    f.LabelPage0[0]->SetBold(true);
    f.UCComboAEQMode = Make<UCCombo>(page, 2400, top);
    top += 780;
    f.LabelPage0[1] = Text(page, QStringLiteral("GEOMETRY:"), 900, top, 1500, 300, skin::kActive);
    f.LabelPage0[1]->SetBold(true);
    const char* geometries[3] = {"P.A. suspended loudspeaker", "P.A. loudspeaker on ground", "Ground monitor loudspeaker"};
    for (int k = 0; k < 3; ++k) {
        f.LabelGeo[static_cast<size_t>(k)] = Text(page, QString::fromLatin1(geometries[k]), 2400, top + 360.0 * k, 4500, 300);
        f.LabelGeo[static_cast<size_t>(k)]->SetHandPointer(true);
    }
    top += 1260;
    f.Label2[2] = Text(page, QStringLiteral("Cabinet-microphone distance should be the one indicated."), 900, top, 19500, 270, kDim);
    f.Label2[1] = Text(page, QStringLiteral("Obstancles distance must be equal or greater than the values in the pictures"),
                       900, top + 300, 19500, 270, kDim);
    // This note uses a fixed top of 9000, not the running `top`.
    f.Label2[3] = Text(page, QStringLiteral("Note: every change to the selected channel parameters will be applied to the linked channels too"),
                       900, 9000, 19500, 300, skin::kActive);
}

void BuildToolBar(WizardForm& f, QWidget* window)
{
    f.FrameToolBar = Frame(window, kToolBarBack);
    SetTwips(f.FrameToolBar, 0, 0, kToolBarMinWidth, 735);
    for (int k = 0; k < 4; ++k) {
        // The four page buttons sit 1230 apart: 90, 1320, 2550 and 3780.
        f.UCBtnSelPage[static_cast<size_t>(k)] = Make<UCButton>(f.FrameToolBar, 90 + 1230.0 * k, 135);
    }
    const struct {
        int index;
        double left;
        double width;
    } left[] = {{7, 5220, 510}, {6, 5865, 495}, {4, 6495, 495}};
    for (const auto& b : left) {
        f.ImageBtn[static_cast<size_t>(b.index)] = Picture(f.FrameToolBar, b.left, 120, b.width, 495);
    }
    f.FrameSession = Frame(f.FrameToolBar, kToolBarBack);
    // The session frame, ImageBtn 2, the three plot-view pictures and the processing picture all
    // start at left 0. Their widths (4245, 495, 495, 480) match the ToolBarWidths defaults of the
    // right-hand group that PlaceToolBar places from the tool bar's right edge.
    SetTwips(f.FrameSession, 0, 120, 4245, 495);
    f.Label4 = Text(f.FrameSession, QStringLiteral("SESSION"), 0, 120, 780, 255, skin::kActive);
    f.UCComboLabelSession = Make<UCComboLabel>(f.FrameSession, 840, 90);
    f.ImageBtn[1] = Picture(f.FrameSession, 3165, 75, 345, 345);
    f.ImageBtn[3] = Picture(f.FrameSession, 3660, 75, 375, 345);
    f.ImageBtn[2] = Picture(f.FrameToolBar, 0, 120, 495, 495);
    for (size_t k = 0; k < 3; ++k) {
        f.ImagePlotView[k] = Picture(f.FrameToolBar, 0, 120, 495, 495);
    }
    f.ImageProcessing = Picture(f.FrameToolBar, 0, 128, 480, 480);
    f.ImageProcessing->SetHandPointer(false);
    // ImageBtn 0 and 5 are not made here and stay null.
    for (int index : {1, 2, 3, 4, 6, 7}) {
        SkinLabel* b = f.ImageBtn[static_cast<size_t>(index)];
        // width() is already in pixels because Picture set the geometry through SetTwips.
        b->SetPicture(ToolImage(index, b->width()));
    }
}

} // namespace

BorderShape::BorderShape(QWidget* parent, const QColor& colour) : QWidget(parent), colour_(colour)
{
    // Clicks pass through the border to the panel, title and pictures beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BorderShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(colour_);
    // Shrinking the rectangle by one on the right and bottom keeps a 1-pixel pen's lines inside
    // the widget; rect() itself would put them one pixel outside, where they would be clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SetTwips(QWidget* w, double left, double top, double width, double height)
{
    // Each of the four values is converted on its own, so a left plus width may round differently
    // from the pixel right edge.
    const QRect r(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    // setGeometry is skipped when nothing changed, so repeated layout passes send no needless move
    // or resize events.
    if (w->geometry() != r) {
        w->setGeometry(r);
    }
}

void BuildWizardForm(WizardForm& f, QWidget* window, const PlotFactory& plots, const TableFactory& tables)
{
    Fill(window, Qt::black);
    for (size_t i = 0; i < f.FramePages.size(); ++i) {
        f.FramePages[i] = Frame(window, Qt::black);
        // Pages start at 810, below the 735-high tool bar, with the 9390 minimum plot-area height.
        SetTwips(f.FramePages[i], 0, 810, 4000, 9390);
        f.FramePages[i]->hide();
    }
    BuildWelcomePage(f, f.FramePages[0]);
    BuildColumn(f.columns[kMeasureColumn], f.FramePages[1], 1,
                {QStringLiteral("ASIO CARD SETTINGS"), QStringLiteral("MEASURE"), QStringLiteral("IMPORT/EXPORT IR")});
    BuildColumn(f.columns[kAeqColumn], f.FramePages[2], 2,
                {QStringLiteral("DEVICE"), QStringLiteral("IR WINDOW"), QStringLiteral("SMOOTHING"),
                 QStringLiteral("TARGET"), QStringLiteral("AEQ"), QStringLiteral("Post EQ")});
    BuildColumn(f.columns[kListenColumn], f.FramePages[3], 3,
                {QStringLiteral("ASIO CARD SETTINGS"), QStringLiteral("LISTEN")});
    BuildMeasurePanels(f);
    // Index order matches the titles given to the AEQ column: device, IR window, smoothing,
    // target, AEQ, Post EQ.
    const std::vector<QWidget*>& aeq = f.columns[kAeqColumn].panel;
    BuildDevicePanel(f, aeq[0]);
    BuildIrWindowPanel(f, aeq[1]);
    BuildSmoothingPanel(f, aeq[2], tables);
    BuildTargetPanel(f, aeq[3], tables);
    BuildAeqPanel(f, aeq[4], tables);
    BuildPostEqPanel(f, aeq[5], tables);
    BuildListenPanels(f, tables);
    // Each border goes to the bottom of its panel, and the title and open picture go to the top,
    // so the picture draws over the title label's right end.
    for (ParamColumn& c : f.columns) {
        for (size_t i = 0; i < c.panel.size(); ++i) {
            c.shape[i]->lower();
            c.title[i]->raise();
            c.openImage[i]->raise();
        }
    }

    const std::pair<std::array<WizardPlotFace*, 3>*, PlotFamily> families[] = {
        {&f.UCPlotMis, PlotFamily::Measure},
        {&f.UCPlot1, PlotFamily::Calculation},
        {&f.UCPlotListen1, PlotFamily::Listen},
        {&f.UCPlotVerify1, PlotFamily::Verify},
    };
    // The factory makes each plot with the window as parent; each family's array receives plots
    // 0..2.
    for (const auto& [family, kind] : families) {
        for (int i = 0; i < 3; ++i) {
            WizardPlotFace* plot = plots(kind, i, window);
            // Plot i sits at 810 + 3900 * i (810, 4710, 8610) with height 3855, leaving 45 twips
            // between plots; left 4380 is past the column's scroll bar, which ends at 4080.
            SetTwips(plot->Widget(), 4380, 810 + 3900.0 * i, 13095, 3855);
            plot->Widget()->hide();
            (*family)[static_cast<size_t>(i)] = plot;
        }
    }
    // The tool bar is built last, so as the window's latest child it stacks above the page frames
    // and plots.
    BuildToolBar(f, window);
}

} // namespace olvo::wizard
