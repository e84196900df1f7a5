/*
 * Runs the AEQ wizard window. The constructor builds the form and three timers and ties the
 * engine's processing and result signals to the busy picture and the result plots. FormLoad loads
 * language, texts, menus and trace colours, then StartAEQ resets the work state and opens the
 * welcome page. SelectPage and LoadnPlot switch pages and plot views. The display timer polls the
 * listen page and the link's notify flags, and QueryUnload saves state once before the window
 * closes.
 */
#include "wizard/frame/FrmWizQuelta.h"

#include "common/AtomicFile.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/Cursors.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmAEQSettings.h"
#include "wizard/frame/KeyHandlers.h"
#include "wizard/frame/ResultPlotRefresh.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/formats/TraceColorFile.h"
#include "wizard/frame/UploadConfirm.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>

namespace olvo::wizard {

namespace {

// References to the shared skin colours, so every control set up here uses the same objects as the
// rest of the skin.
const QColor& kDark = kToolBarBack;
const QColor& kPanel = kPanelBack;
const QColor& kLight = kLightText;

// The display timer's first tick comes 1500 ms after StartAEQ; TimerMouseDisplayTick then sets the
// interval to 150 ms for every later tick.
constexpr int kDisplayFirstTickMs = 1500;
constexpr int kDisplayTickMs = 150;
constexpr int kScrollBusyMs = 1000;
constexpr int kProcessingTickMs = 150;

// Turns an int index into size_t for the std containers' at(); a negative index would wrap to a
// huge value and fail the bounds check.
size_t At(int i) { return static_cast<size_t>(i); }

// Call sites pass width before height, but Initialize takes height then width, so the helper swaps
// them; the text colour is always black.
void Button(UCButton* b, const QString& caption, const QString& tip, short status, const QColor& back, bool enabled,
            double width, double height, short font = 10)
{
    b->Initialize(caption, font, tip, status, back, Qt::black, enabled, height, width);
}

// Same width and height swap as Button, with light text; Center then applies the given lift to the
// caption.
void Combo(UCCombo* c, const QString& caption, const QString& tip, const QColor& back, bool enabled, double width,
           double height, short font, short lift)
{
    c->Initialize(caption, font, tip, back, kLight, enabled, height, width);
    c->Center(lift);
}

void StyleMenu(QMenu* menu)
{
    // Dark menu body with grey text; the hovered item is shown orange on black.
    menu->setStyleSheet(QStringLiteral("QMenu { background: rgb(32,32,32); color: rgb(192,192,192); "
                                       "border: 1px solid rgb(128,128,128); } "
                                       "QMenu::item:selected { background: rgb(250,160,28); color: black; }"));
}

// The menus the window shows under the mouse; none is in a menu bar.
QMenu* MakeMenu(QWidget* owner, const QStringList& captions)
{
    // The menu has the window as parent, so it is deleted with the window. Each action stores its
    // position as data, so a handler reads the clicked index from data().toInt() and not from the
    // caption.
    auto* menu = new QMenu(owner);
    StyleMenu(menu);
    for (int i = 0; i < captions.size(); ++i) {
        menu->addAction(captions.at(i))->setData(i);
    }
    return menu;
}

} // namespace

FrmWizQuelta::FrmWizQuelta(WizardContext& context, WizardPages& pages, WizardEngine& engine,
                           const PlotFactory& plots, const TableFactory& tables, QWidget* parent)
    : QWidget(parent), context_(context), pages_(pages), engine_(engine)
{
    setWindowTitle(QStringLiteral("AEQ"));
    setWindowIcon(WindowIcon());
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    BuildWizardForm(form_, this, plots, tables);
    // All three timers have the window as parent. The scroll timer is single-shot with a
    // one-second delay, and the processing timer steps the busy picture every 150 ms.
    timerMouseDisplay_ = new QTimer(this);
    timerCheckScroll_ = new QTimer(this);
    timerCheckScroll_->setSingleShot(true);
    timerCheckScroll_->setInterval(kScrollBusyMs);
    timerProcessing_ = new QTimer(this);
    timerProcessing_->setInterval(kProcessingTickMs);
    connect(timerMouseDisplay_, &QTimer::timeout, this, &FrmWizQuelta::TimerMouseDisplayTick);
    // While the engine computes, the busy picture turns; the engine's end
    // stops the timer and shows picture 0 again.
    connect(timerProcessing_, &QTimer::timeout, this, [this] {
        // Steps cycle through 1..8, because picture 0 is kept for the idle state. For example, 0
        // becomes 1, 3 becomes 4, and 8 wraps back to 1.
        busyStep_ = busyStep_ % 8 + 1;
        form_.ImageProcessing->SetPicture(BusyImage(busyStep_, form_.ImageProcessing->width()));
    });
    connect(&context_.aeqState, &AeqWorkStateOwner::ProcessingStarted, this, [this] {
        // A repeated start signal while the animation runs does not restart the timer's interval.
        if (!timerProcessing_->isActive()) {
            timerProcessing_->start();
        }
    });
    // Every result refresh adds its traces to the calculation and measurement plots.
    connect(&context_.aeqState, &AeqWorkStateOwner::ResultsChanged, this, [this](const AeqPlotFlags& flags) {
        // The colour of each trace is looked up by plot kind and trace number in the Calculation
        // family, for both the measurement and the calculation plots.
        const TraceColorTables& colours = context_.plotShared.colourTables;
        RefreshResultPlots(form_.UCPlotMis, form_.UCPlot1, flags, [&colours](int kind, int trace) {
            return colours.Colour(olvo::PlotFamily::Calculation, kind, trace);
        });
    });
    connect(&context_.aeqState, &AeqWorkStateOwner::ProcessingEnded, this, [this] {
        timerProcessing_->stop();
        busyStep_ = 0;
        form_.ImageProcessing->SetPicture(BusyImage(0, form_.ImageProcessing->width()));
    });
    // When the delay runs out, the wheel counts as idle again.
    connect(timerCheckScroll_, &QTimer::timeout, this, [this] {
        timerCheckScroll_->stop();
        wheelScrollBusy_ = false;
    });
    ConnectControls();
    // Losing the link closes the window, and the close goes through closeEvent and QueryUnload
    // like a user close.
    connect(&context_.linkClient, &LinkClient::LinkEnded, this, [this] { close(); });
}

// The wheel hook is also removed here, for the case where the window is destroyed without
// QueryUnload having run.
FrmWizQuelta::~FrmWizQuelta() { UnhookWheel(); }

// Returns false only when the language file cannot be loaded. The texts must be built before
// ApplyWindowTexts and InitWizAeqOcx read them.
bool FrmWizQuelta::FormLoad()
{
    form_.ImageProcessing->hide();
    // Cleared on every load, so the FIR-replace confirmation asks again in each new session of the
    // window.
    context_.upload.dontAskAgain = 0;
    // Numeric boxes take a decimal comma only when the system locale's decimal point is not '.'.
    InstallDecimalComma(QLocale::system().decimalPoint() != QLatin1Char('.'));
    // The branch is empty on purpose: loading failure leaves the ASIO selection as it is.
    if (!pages_.LoadAsioChoice()) {
        // No saved ASIO choice: the measurement keeps driver, input and output at none.
    }
    if (!LoadWizardLanguageFile(context_.language, context_.paths.base)) {
        return false;
    }
    context_.language.SetLanguageIndex(context_.link.language);
    BuildWindowTexts(context_.texts);
    BuildSharedTexts(context_.texts);
    ApplyWindowTexts();
    // The catalog is built once before the colours load and again, at 145, after the loaded or
    // default colours are in place.
    context_.traceColors.InitTraceCatalog();
    form_.ImageProcessing->SetPicture(BusyImage(0, TwipsToPixels(480)));
    BuildMenus();
    // If the saved trace-colour state cannot be loaded, the default colour set is used.
    if (!context_.traceColors.LoadAndApply(TraceColorStatePath(context_.paths.aeq))) {
        context_.traceColors.Set(DefaultTraceColors());
    }
    context_.traceColors.InitTraceCatalog();
    InitWizAeqOcx();
    // The toolbar sits at the top, 735 twips high. Every page frame starts 4 twips below it and
    // keeps its own width and height.
    SetTwips(form_.FrameToolBar, 0, 0, PixelsToTwips(form_.FrameToolBar->width()), 735);
    for (QWidget* page : form_.FramePages) {
        SetTwips(page, 0, 735 + 4, PixelsToTwips(page->width()), PixelsToTwips(page->height()));
    }
    // From here on, resizeEvent runs FormResize. Setting it before StartAEQ lets resizes during
    // start-up lay out the form.
    loaded_ = true;
    StartAEQ();
    return true;
}

// Copies the translated texts into labels and tooltips through fixed index maps. Each table must
// hold at least the highest index read here, for example nine infoPage entries and ten
// infoPageLabel entries.
void FrmWizQuelta::ApplyWindowTexts()
{
    const WizardTexts& t = context_.texts;
    form_.LabelTitle->SetCaption(t.infoPage.at(0));
    form_.LabelPage0[0]->SetCaption(t.infoPage.at(1));
    form_.LabelPage0[1]->SetCaption(t.infoPage.at(2));
    for (int k = 0; k < 3; ++k) {
        form_.LabelGeo[At(k)]->SetCaption(t.infoPage.at(3 + k));
    }
    form_.Label2[2]->SetCaption(t.infoPage.at(6));
    form_.Label2[1]->SetCaption(t.infoPage.at(7));
    form_.Label2[3]->SetCaption(t.infoPage.at(8));
    for (int k = 0; k < 10; ++k) {
        form_.Label9[At(k)]->SetCaption(t.infoPageLabel.at(k));
    }
    form_.Label4->SetCaption(t.session);
    form_.Label5[8]->SetCaption(t.session);
    // The two ASIO frames each have three labels, filled in the same order. For example, asioFrame
    // entry 0 goes to Label5[7] and Label5[13], and entry 2 goes to Label5[5] and Label5[11].
    const int asio[2][3] = {{7, 10, 5}, {13, 18, 11}};
    for (const auto& labels : asio) {
        for (int k = 0; k < 3; ++k) {
            form_.Label5[At(labels[k])]->SetCaption(t.asioFrame.at(k));
        }
    }
    form_.Label8[3]->SetCaption(t.infoHeading);
    form_.LabelErr->SetCaption(t.message.at(2));
    for (int k = 0; k < 7; ++k) {
        form_.LabelInfosFix[At(k)]->SetCaption(t.infoField.at(k));
    }
    const int device[3] = {6, 4, 9};
    for (int k = 0; k < 3; ++k) {
        form_.Label5[At(device[k])]->SetCaption(t.deviceLabel.at(k));
    }
    // The mapping runs backwards: irWindowLabel entry 0 goes to Label5[17], and entry 4 goes to
    // Label5[12].
    const int irWindow[5] = {17, 16, 15, 14, 12};
    for (int k = 0; k < 5; ++k) {
        form_.Label5[At(irWindow[k])]->SetCaption(t.irWindowLabel.at(k));
    }
    form_.Label1->SetCaption(t.magnUpper);
    form_.LabelOptionCorr[0]->SetCaption(t.magnUpper);
    form_.Label3->SetCaption(t.phase);
    form_.LabelOptionCorr[1]->SetCaption(t.phase);
    // The target labels are not in order: entry 0 goes to Label6[1], 1 to Label6[12], 2 to
    // Label6[14] and 3 to Label6[13].
    form_.Label6[1]->SetCaption(t.targetLabel.at(0));
    form_.Label6[14]->SetCaption(t.targetLabel.at(2));
    form_.Label6[12]->SetCaption(t.targetLabel.at(1));
    form_.Label6[13]->SetCaption(t.targetLabel.at(3));
    // The unit suffix is added after the translated text, so the units stay the same in every
    // language.
    form_.Label6[6]->SetCaption(t.magnLabel.at(0) + QStringLiteral(" [dB]"));
    for (int i : {4, 11}) {
        form_.Label6[At(i)]->SetCaption(t.magnLabel.at(1) + QStringLiteral(" [Hz]"));
    }
    for (int i : {5, 10}) {
        form_.Label6[At(i)]->SetCaption(t.magnLabel.at(2) + QStringLiteral(" [Hz]"));
    }
    form_.Label6[7]->SetCaption(t.magnLabel.at(3));
    form_.Label6[9]->SetCaption(t.magnLabel.at(3));
    form_.Label6[0]->SetCaption(t.firLabel.at(0));
    form_.LabelCheckMinPhase->SetCaption(t.firLabel.at(1));
    form_.LabelCheckLinearPhase->SetCaption(t.firLabel.at(2));
    form_.Label6[2]->SetCaption(t.firLabel.at(3) + QStringLiteral(" [ms]"));
    form_.Label6[3]->SetCaption(t.firLabel.at(4));
    form_.LabelCheckMinLatency->SetCaption(t.firLabel.at(5));
    form_.LabelCheckMinError->SetCaption(t.firLabel.at(6));
    form_.Label6[8]->SetCaption(t.iirLabel.at(0));
    form_.LabelOptionIIR->SetCaption(t.iirLabel.at(1));
    form_.Label6[17]->SetCaption(t.postEqLabel.at(0));
    form_.Label6[18]->SetCaption(t.postEqLabel.at(1));
    // The tooltip indices match the toolbar buttons that ConnectControls wires and ImageBtnClick
    // handles.
    form_.ImageBtn[6]->setToolTip(t.saveProjectTip);
    form_.ImageBtn[7]->setToolTip(t.message.at(8));
    form_.ImageBtn[4]->setToolTip(t.settings);
    form_.ImageBtn[3]->setToolTip(t.saveDialog.at(14));
    form_.ImageBtn[1]->setToolTip(t.saveInSessionTip);
    form_.ImageBtn[2]->setToolTip(t.uploadTip);
    const QString views[3] = {t.view1Tip, t.view2Tip, t.view3Tip};
    for (int k = 0; k < 3; ++k) {
        form_.ImagePlotView[At(k)]->setToolTip(views[k]);
    }
    form_.ImageBtnIr[0]->setToolTip(t.importIrTip);
    form_.ImageBtnIr[1]->setToolTip(t.exportIrTip);
}

// Gives every skin control its caption, tooltip, colour, enabled state and size in twips.
void FrmWizQuelta::InitWizAeqOcx()
{
    const WizardTexts& t = context_.texts;
    for (int k = 0; k < 4; ++k) {
        // Only the first page button starts in status 1, matching the welcome page that StartAEQ
        // opens.
        Button(form_.UCBtnSelPage[At(k)], t.pageButton.at(k), QString(), k == 0 ? 1 : 0, kDark, true, 1185, 465);
    }
    form_.UCComboLabelSession->Initialize(t.sessionListCaption, 10, QString(), kDark, kLight, true, 315, 2220);
    Combo(form_.UCComboAEQMode, t.correctionMode.at(0), QString(), Qt::black, true, 3735, 435, 11, 0);
    form_.UCUpDownBoost->Inizialize(0, 30, 0, true, 285, 255);
    form_.UCUpDownTargetLevel->Inizialize(0, 200, 0, true, 285, 255);
    form_.UCUpDownnFilterIIR->Inizialize(1, 50, 1, true, 285, 255);
    form_.UCUpDownTaper->Inizialize(0, 20, 0, true, 285, 255);
    // Two ASIO sets use combos 0 to 2 and 3 to 5. In each set, only the first combo starts
    // enabled, showing the no-card caption, and the other two start disabled.
    for (int set = 0; set < 2; ++set) {
        const int first = 3 * set;
        Combo(form_.UCComboAsio[At(first)], t.asioCardNone, t.irToolTip.at(1), kDark, true, 3285, 345, 10, 1);
        Combo(form_.UCComboAsio[At(first + 1)], QString(), t.irToolTip.at(2), kDark, false, 3285, 345, 10, 1);
        Combo(form_.UCComboAsio[At(first + 2)], QString(), t.irToolTip.at(3), kDark, false, 3285, 345, 10, 1);
        Button(form_.UCBtnCtrlPnl[At(set)], t.irButton.at(0), t.irToolTip.at(0), 0, kDark, true, 945, 285);
        // Controls that exist only once are set up only on the first pass.
        if (set == 0) {
            Button(form_.UCBtnAsio[0], t.panelTitle.at(1), t.irToolTip.at(5), 0, kDark, true, 1455, 315);
            Button(form_.UCBtnAsio[1], t.irButton.at(1), t.irToolTip.at(4), 0, kDark, true, 1455, 315);
            form_.LabelImportExportIR->SetCaption(QString());
            form_.LabelImportExportIR->setToolTip(QString());
            Button(form_.UCLabelAutotIrCutWin, t.enable, QString(), 0, kDark, true, 1095, 285, 8);
            Button(form_.UCLabelSaveTarget, t.save, QString(), 0, kPanel, true, 1095, 285, 8);
            Button(form_.UCLabelSavePost, t.save, QString(), 0, kPanel, true, 1095, 285, 8);
            for (int k = 0; k < 2; ++k) {
                Button(form_.UCLabelShow[At(k)], t.show, QString(), 0, kPanel, true, 1095, 285, 8);
                Button(form_.UCLabelAutoFreq[At(k)], t.enable, QString(), 0, kPanel, true, 1095, 285, 8);
            }
            Combo(form_.UCLabelFileListPPeq, QString(), QString(), kPanel, true, 3210, 315, 10, 0);
            Combo(form_.UCLabelFileList, QString(), QString(), kPanel, true, 3210, 315, 10, 0);
            // These placeholder captions are replaced by the channel's real limits when StartAEQ
            // calls ShowChannelLimits.
            form_.UCComboLabelChannel->Initialize(QStringLiteral("IN.A"), 10, QString(), kPanel, kLight, false, 315, 1920);
            form_.UCComboLabelIIRMax->Initialize(QStringLiteral("30 PEQ"), 10, QString(), kPanel, kLight, false, 315, 1920);
            form_.UCComboLabelFIRMax->Initialize(QStringLiteral("512 Taps"), 10, QString(), kPanel, kLight, false, 315, 1920);
        }
    }
    Button(form_.UCBtnAsio[2], t.pageButton.at(3), t.pageButton.at(3), 0, kDark, true, 1065, 315);
    // The show button starts disabled. TimerMouseDisplayTick later chooses its cursor from whether
    // it is enabled.
    Button(form_.UCBtnAsio[3], t.show, t.showTip, 0, kDark, false, 1065, 315);
    Combo(form_.UCComboSession, t.sessionListCaption, QString(), kDark, true, 2265, 345, 10, 1);
    // The six session buttons use the same two captions for two pairs, followed by store and edit.
    const QString sessionCaptions[6] = {t.sessionButton0, t.sessionButton1, t.sessionButton0,
                                        t.sessionButton1, t.store,          t.edit};
    for (int k = 0; k < 6; ++k) {
        Button(form_.UCBtnSession[At(k)], sessionCaptions[k], QString(), 0, kDark, true, 1065, 315);
    }
    Button(form_.UCBtnByp[0], QStringLiteral("IIR"), t.enableDisable + QStringLiteral(" IIR"), 0, kDark, true, 1065, 315);
    Button(form_.UCBtnByp[1], QStringLiteral("FIR"), t.enableDisable + QStringLiteral(" FIR"), 0, kDark, true, 1065, 315);
    // The session grid starts with one empty row.
    WizardTableFace* list = form_.tables[kGridTabSession];
    list->InitGrid(0, true);
    list->AddAllRowUsed(0, QString(), false, false, false);
    list->FinishAdd();
}

// Slot 0 holds the plot-kind menu and slots 1, 2 and 7 get handlers here. The other slots are left
// without handlers: slot 3 gets 33 blank items, slot 7 starts with a placeholder item, and 4 to 6
// and 8 start empty.
void FrmWizQuelta::BuildMenus()
{
    // A handler receives the item's position, so index 0 means OFF and index 3 means 1/3 octave.
    const QStringList smoothing{QStringLiteral("OFF"), QStringLiteral("1"),    QStringLiteral("1/2"),
                                QStringLiteral("1/3"), QStringLiteral("1/6"),  QStringLiteral("1/12"),
                                QStringLiteral("1/24"), QStringLiteral("1/48")};
    QStringList bandwidth;
    // Gives "1 Oct", "1/2 Oct", "1/3 Oct" and "1/6 Oct" at indices 0 to 3.
    for (const char* b : {"1", "1/2", "1/3", "1/6"}) {
        bandwidth << QString::fromLatin1(b) + QStringLiteral(" Oct");
    }
    // The plot-kind menu of every plot family; a pick goes back to the plot
    // that opened it (PopupOwner and its index).
    plotKindMenu_ = new PlotKindMenu(this);
    menus_[0] = plotKindMenu_->Menu();
    StyleMenu(menus_[0]);
    // Every owner from the calculation plots to the verify plots is sent to one handler. The owner
    // argument is ignored because MenuPopUpItemClick reads PopupOwner, which PopupPlotKindMenu
    // stores before showing the menu.
    for (int owner = kMenuOwnerCalculation; owner <= kMenuOwnerVerify; ++owner) {
        plotKindMenu_->SetRoute(owner, [this](int, int kind) { MenuPopUpItemClick(kind); });
    }
    menus_[1] = MakeMenu(this, smoothing);
    menus_[2] = MakeMenu(this, bandwidth);
    menus_[3] = MakeMenu(this, QStringList(33, QString()));
    menus_[4] = MakeMenu(this, {});
    menus_[5] = MakeMenu(this, {});
    menus_[6] = MakeMenu(this, {});
    menus_[7] = MakeMenu(this, {QStringLiteral("----")});
    menus_[8] = MakeMenu(this, {});
    // Wires a menu's triggered signal to a member handler, passing the action's stored index.
    const auto route = [this](QMenu* menu, void (FrmWizQuelta::*handler)(int)) {
        connect(menu, &QMenu::triggered, this, [this, handler](QAction* a) { (this->*handler)(a->data().toInt()); });
    };
    route(menus_[1], &FrmWizQuelta::SmothingOctMenuItemClick);
    route(menus_[2], &FrmWizQuelta::BWCorrMenuItemClick);
    // MenuOdmItemClick checks the index against MenuODM()'s current actions, which LoadAEQPrj
    // refills before each popup.
    route(menus_[7], &FrmWizQuelta::MenuOdmItemClick);
}

void FrmWizQuelta::ConnectControls()
{
    for (int k = 0; k < 4; ++k) {
        // k is captured by value, so each page button reports its own index.
        connect(form_.UCBtnSelPage[At(k)], &ButtonBase::Click, this, [this, k] { PageButtonClick(k); });
    }
    // Only these toolbar images get click handlers; ImageBtnClick handles exactly these indices.
    for (int index : {1, 2, 3, 4, 6, 7}) {
        connect(form_.ImageBtn[At(index)], &SkinLabel::Clicked, this, [this, index] { ImageBtnClick(index); });
    }
    for (int k = 0; k < 3; ++k) {
        connect(form_.ImagePlotView[At(k)], &SkinLabel::Clicked, this, [this, k] { ImagePlotViewClick(k); });
    }
    for (int c = 0; c < 3; ++c) {
        ParamColumn& column = form_.columns[At(c)];
        for (int i = 0; i < static_cast<int>(column.panel.size()); ++i) {
            // Clicking the open image and double-clicking the title both toggle the same panel.
            connect(column.openImage[At(i)], &SkinLabel::Clicked, this, [this, c, i] { TogglePanel(c, i); });
            connect(column.title[At(i)], &SkinLabel::DoubleClicked, this, [this, c, i] { TogglePanel(c, i); });
            // In the measure column a tab choice only reloads the tab pictures. The other columns
            // also scroll the panel into view and then load the pictures again for the new
            // position.
            connect(column.tabs[At(i)], &UCVerticalPic::SelectedPic, this, [this, c, i](bool) {
                LoadPictureVertical(c, i);
                if (c != kMeasureColumn) {
                    BringPanelIntoView(c, i);
                    LoadPictureVertical(c, i);
                }
            });
        }
        // A direct value change is copied into the control and into the column state before the
        // panels are laid out again.
        connect(column.scroll, &UCvScroll::ValueChanged, this, [this, c](int value) {
            ParamColumn& col = form_.columns[At(c)];
            col.scroll->SetUcmValue(value);
            col.state.scrollValue = value;
            LayoutParamFrames(c);
        });
        // During a scroll drag, the value is read back from the control rather than from a signal
        // argument.
        connect(column.scroll, &UCvScroll::ValueScrollChanged, this, [this, c] {
            ParamColumn& col = form_.columns[At(c)];
            col.state.scrollValue = col.scroll->ucmValue();
            LayoutParamFrames(c);
        });
    }
    // The numeric boxes of the panels: each key passes the filter with the
    // box's switches; the panels that own the boxes act on Enter.
    const struct {
        QLineEdit* box;
        bool decimal, numbers, minus;
    } boxes[] = {
        {form_.TextIrCutWin[0], true, true, true},  {form_.TextIrCutWin[1], true, true, true},
        {form_.TextTaper, false, true, false},      {form_.TextTargetLevel, true, true, true},
        {form_.TextBoost, false, true, false},      {form_.TextTaps, false, true, false},
        {form_.TextLatency, true, true, false},     {form_.TextFreqMinMax[0], false, true, false},
        {form_.TextFreqMinMax[1], false, true, false}, {form_.TextFreqMinMax[2], false, true, false},
        {form_.TextFreqMinMax[3], false, true, false}, {form_.TextnFilterIIR, false, true, false},
    };
    for (const auto& b : boxes) {
        InstallNumericKeyEx(b.box, b.decimal, b.numbers, b.minus);
    }
    connect(form_.ImageBypBtnLink, &SkinLabel::Clicked, this, [this] {
        // Flips the link picture's state; ShowEnableLinkState redraws the picture only when the
        // channel reports a FIR status.
        linkShown_ = !linkShown_;
        ShowEnableLinkState();
    });
}

// Gives every panel of the three parameter columns its title, tab caption and height, then lays
// each column out with no tab selected.
void FrmWizQuelta::RegisterPanels()
{
    const WizardTexts& t = context_.texts;
    // A panel's height is the lowest bottom edge among its visible direct children, skipping
    // border shapes, converted to twips plus a 180-twip margin.
    const auto contentHeight = [](QWidget* panel) {
        int bottom = 0;
        for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && dynamic_cast<BorderShape*>(child) == nullptr) {
                bottom = std::max(bottom, child->geometry().bottom() + 1);
            }
        }
        return static_cast<float>(PixelsToTwips(bottom) + 180);
    };
    // The title and tab lists must have at least as many entries as the column has panels, or
    // vector::at throws std::out_of_range: three for measure, six for AEQ and two for listen.
    const struct {
        int column;
        int16_t status;
        std::vector<QString> titles;
        std::vector<QString> tabs;
    } columns[] = {
        {kMeasureColumn, 1, {t.panelTitle.at(0), t.panelTitle.at(1), t.panelTitle.at(2)},
         {t.asioFrame.at(0), t.panelTitle.at(1), t.importIrTab}},
        {kAeqColumn, 0,
         {t.panelTitle.at(4), t.panelTitle.at(5), t.panelTitle.at(6), t.panelTitle.at(7), t.pageButton.at(2),
          t.panelTitle.at(9)},
         {t.deviceTab, t.irWindowTab, t.smoothingTab, t.panelTitle.at(7), t.pageButton.at(2), t.panelTitle.at(9)}},
        {kListenColumn, 1, {t.panelTitle.at(0), t.panelTitle.at(3)}, {t.asioFrame.at(0), t.panelTitle.at(3)}},
    };
    for (const auto& c : columns) {
        ParamColumn& column = form_.columns[At(c.column)];
        if (c.column == kAeqColumn) {
            column.state.scrollMode = true;  // as the reset leaves the AEQ column
        }
        for (size_t i = 0; i < column.panel.size(); ++i) {
            SetParamFrame(c.column, static_cast<int>(i), c.status, true, 3765, 240, contentHeight(column.panel[i]), 0,
                          c.titles.at(i));
            column.tabs[i]->InitPic(c.tabs.at(i), false);
        }
        // Columns start with no tab highlighted, and the layout is then computed from the heights
        // just set.
        LoadPictureVertical(c.column, kNoTabSelected);
        LayoutParamFrames(c.column);
    }
}

// Brings the wizard to its starting state. PagesResetting is emitted before the engine resets its
// work state, and the plot view comes from the device view after the reset.
void FrmWizQuelta::StartAEQ()
{
    // Saves of the state files that a kill cut short left their temporary files here.
    RemoveSaveLeftovers(context_.paths.aeq + QStringLiteral("/Tmp"));
    RegisterPanels();
    emit PagesResetting();
    engine_.ResetWorkState();
    context_.hooks.resetPlots();
    ShowChannelLimits();
    LoadnPlot(context_.aeqState.DeviceView().plotView);
    context_.sessions.selected = 0;
    // Session 0 is chosen first, so an empty list or an unknown saved name leaves the first
    // session selected.
    ListSessions(context_.sessions, context_.paths.aeq);
    if (const std::optional<QString> saved = LoadSavedSessionName(context_.paths.aeq)) {
        // indexOf gives -1 when the saved name is no longer in the list, and the selection then
        // stays at 0.
        const int index = static_cast<int>(context_.sessions.names.indexOf(*saved));
        if (index >= 0) {
            context_.sessions.selected = index;
        }
    }
    // With no sessions, the combo shows the add-session caption instead of a name.
    form_.UCComboLabelSession->cCaption(context_.sessions.names.isEmpty() ? context_.texts.addSession
                                                                           : context_.sessions.Selected());
    pages_.InitAsioLists();
    ShowPageButtons();
    SelectPage(kPageWelcome);
    emit WelcomeShown();
    const auto give = [this](const IrResponse& ir) { engine_.GiveResponse(ir); };
    // A name comes back only when a last IR was found and passed to the engine through give; only
    // then are the IR label and tooltip set.
    if (const std::optional<QString> name = LoadLastIr(context_.paths.aeq, give)) {
        CurrentIrName = *name;
        form_.LabelImportExportIR->SetCaption(*name);
        form_.LabelImportExportIR->setToolTip(*name);
        ShowPageButtons();
    }
    // Starts the display polling with the longer first delay.
    timerMouseDisplay_->start(kDisplayFirstTickMs);
    setTitleCaption();
}

// Builds a title of the form "AEQ: <device> - <link text> - CH-<channel>".
void FrmWizQuelta::setTitleCaption()
{
    const DeviceRecord& device = context_.Device();
    setWindowTitle(QStringLiteral("AEQ: ") + QString::fromStdString(device.Name) + QStringLiteral(" - ") +
                   QString::fromStdString(TitleLinkText(device)) + QStringLiteral(" - CH-") +
                   ChannelName(context_.link.channel));
}

void FrmWizQuelta::ShowPageButtons()
{
    for (UCButton* b : form_.UCBtnSelPage) {
        b->show();
    }
}

// Clicking the current page's button does nothing, so its plots and autosave are not reloaded.
void FrmWizQuelta::PageButtonClick(int index)
{
    if (index != currentPage_) {
        SelectPage(index);
    }
}

// Applies the page's toolbar and frames. currentPage_ is set first because LoadnPlot and the
// captions below read it.
void FrmWizQuelta::SelectPage(int page)
{
    currentPage_ = page;
    // The busy picture and the plot-view buttons show only on plot pages. The project button is
    // shown on every page.
    const auto toolBar = [this](bool plotTools) {
        form_.ImageProcessing->setVisible(plotTools);
        for (SkinLabel* view : form_.ImagePlotView) {
            view->setVisible(plotTools);
        }
        form_.ImageBtn[7]->show();
    };
    switch (page) {
    case kPageWelcome:
        toolBar(false);
        plotResize();
        form_.ImageBtn[2]->hide();
        form_.FrameSession->hide();
        break;
    case kPageMeasure:
        toolBar(true);
        LoadnPlot(plotViewIndex_);
        form_.ImageBtn[2]->hide();
        form_.FrameSession->hide();
        break;
    case kPageAeq:
        toolBar(true);
        LoadnPlot(plotViewIndex_);
        form_.ImageBtn[2]->show();
        form_.FrameSession->show();
        LoadInfoDevice();
        ShowPageButtons();
        break;
    case kPageListen:
        toolBar(true);
        LoadnPlot(plotViewIndex_);
        ShowEnableLinkState();
        // The new autosave item first; the older ones go only once it is written.
        RenewAutosave(context_.sessions, context_.paths.aeq,
                      [this](const QString& path) { return pages_.SaveAeqToSession(path); });
        form_.UCComboLabelSession->cCaption(context_.sessions.Selected());
        pages_.RefreshListenPage();
        form_.ImageBtn[2]->hide();
        form_.FrameSession->hide();
        form_.ImageBtn[7]->show();
        break;
    default:
        break;
    }
    // Once a page is chosen the fourth button names the listen page; its first
    // caption names the verify measurement.
    const WizardTexts& t = context_.texts;
    // value() gives an empty caption instead of failing when a table is short.
    const QString captions[4] = {t.pageButton.value(0), t.pageButton.value(1), t.pageButton.value(2),
                                 t.panelTitle.value(3)};
    for (int i = 0; i < 4; ++i) {
        form_.UCBtnSelPage[At(i)]->eStatus(i == currentPage_ ? 1 : 0, captions[i]);
    }
    // Only the frame whose index equals the page number is visible, so page numbers must run from
    // 0 to 3 to match FramePages.
    for (int i = 0; i < 4; ++i) {
        form_.FramePages[At(i)]->setVisible(i == currentPage_);
    }
}

// Stores the view and tells the work state about it, then redraws the three view buttons with the
// chosen one highlighted. Only the plot pages reload their traces.
void FrmWizQuelta::LoadnPlot(int index)
{
    plotViewIndex_ = index;
    context_.aeqState.SetPlotView(index);
    for (int j = 0; j < 3; ++j) {
        SkinLabel* view = form_.ImagePlotView[At(j)];
        view->SetPicture(PlotViewImage(j, j == index, view->width()));
    }
    switch (currentPage_) {
    case kPageMeasure:
        plotResize();
        break;
    case kPageAeq:
        ShowPlot(form_.UCPlot1[0], true);
        plotResize();
        context_.hooks.loadAllPlotTraces();
        // Each calculation plot has its cursors placed on both the magnitude and the phase
        // correction curves.
        for (WizardPlotFace* plot : form_.UCPlot1) {
            plot->SetFocusCorrMagn();
            plot->ShowCursorAeqCorrCur();
            plot->SetFocusCorrPhase();
            plot->ShowCursorAeqCorrCurPhase();
        }
        break;
    case kPageListen:
        plotResize();
        context_.hooks.loadAllPlotTraces();
        break;
    default:
        break;
    }
}

// Choosing the view already shown does nothing. Otherwise the current traces are saved before
// switching, so the view being left keeps its trace choices.
void FrmWizQuelta::ImagePlotViewClick(int index)
{
    if (index == plotViewIndex_) {
        return;
    }
    context_.hooks.saveAllPlotTraces();
    LoadnPlot(index);
}

void FrmWizQuelta::ImageBtnClick(int index)
{
    switch (index) {
    case 1:
        // Saving into a session opens only when at least one session exists.
        if (context_.sessions.UpperIndex() >= 0) {
            pages_.ShowSaveDialog(3);
        }
        break;
    case 2:
        UploadFromToolBar();
        break;
    case 3:
        pages_.ShowSaveDialog(2);
        break;
    case 4:
        ShowSettingsWindow(context_, this);
        break;
    case 6:
        pages_.ShowSaveDialog(6);
        break;
    case 7:
        LoadAEQPrj();
        break;
    default:
        break;
    }
}

void FrmWizQuelta::UploadFromToolBar()
{
    // Uploading is refused while the processing timer runs, because the design may still change.
    if (timerProcessing_->isActive()) {
        return;  // the engine is computing
    }
    const int type = static_cast<int16_t>(engine_.CorrectionType());
    // The confirmation callback receives the shared don't-ask-again setting, so a choice made once
    // holds for the rest of the load.
    UploadAeqToDevice(context_.Upload([this] { return ConfirmFirReplace(context_.upload.dontAskAgain, this); }),
                      type, engine_.LastDesign(), false, false);
    // A cancelled upload clears its flag and leaves aeqUploaded unchanged.
    if (context_.upload.uploadCancelled) {
        context_.upload.uploadCancelled = false;
        return;
    }
    context_.upload.aeqUploaded = true;
}

// Offers the project folders in a popup under the project button. A list holding only the
// no-folder marker shows a message instead.
void FrmWizQuelta::LoadAEQPrj()
{
    const QStringList projects = ListSubFolders(context_.paths.aeq + QStringLiteral("/Project"));
    const QString title = GetLanguageText(QStringLiteral("StrMsgBox_7"));
    if (projects == QStringList{QLatin1String(kNoSubFolder)}) {
        ShowMessage(GetLanguageText(QStringLiteral("StrMsgBox_6")), title, MessageIcon::Exclamation);
        return;
    }
    QMenu* menu = MenuODM();
    menu->clear();
    for (int i = 0; i < projects.size(); ++i) {
        menu->addAction(projects.at(i))->setData(i);
    }
    // The button's corner is in toolbar coordinates, so the toolbar offset is added before mapping
    // to screen coordinates.
    const QPoint corner = form_.ImageBtn[7]->geometry().bottomLeft() + form_.FrameToolBar->pos();
    menu->popup(mapToGlobal(corner));
}

// An index outside the menu's current actions is ignored. The clicked caption names both the
// folder and the files in it, as in Project/<name>/<name>.aeq.
void FrmWizQuelta::MenuOdmItemClick(int index)
{
    const QList<QAction*> items = MenuODM()->actions();
    if (index < 0 || index >= items.size()) {
        return;
    }
    const QString name = items.at(index)->text();
    const QString folder = context_.paths.aeq + QStringLiteral("/Project/") + name + QLatin1Char('/') + name;
    if (pages_.LoadProject(folder + QStringLiteral(".aeq"))) {
        // The project's caption: the served device beside the project's name.
        setWindowTitle(QStringLiteral("AEQ: ") + QString::fromStdString(context_.Device().Name) +
                       QStringLiteral(" - ") + name);
    }
    // The project's trace colours are loaded whether or not the project itself loaded.
    context_.traceColors.LoadAndApply(folder + QStringLiteral(".clr"));
}

void FrmWizQuelta::ShowChannelLimits()
{
    const ChannelLimitsCaptions c = wizard::ShowChannelLimits(context_.ModelCode(), context_.link.channel,
                                                              context_.Parameters(), context_.texts.notAvailable);
    form_.UCComboLabelChannel->cCaption(c.channel);
    form_.UCComboLabelIIRMax->cCaption(c.iir);
    form_.UCComboLabelFIRMax->cCaption(c.fir);
}

// If the channel cannot take the current correction type, the engine switches to the type that
// fits it. FIR taps and IIR bands are then limited to what the channel allows.
void FrmWizQuelta::LoadInfoDevice()
{
    const int model = context_.ModelCode();
    const int channel = context_.link.channel;
    const ParameterRecord& p = context_.Parameters();
    const int type = engine_.CorrectionType();
    const int fitting = TypeForChannel(type, GetChannelAeqCapability(model, channel, p));
    if (fitting != type) {
        engine_.SelectCorrectionType(fitting);
    }
    engine_.LimitFirTaps(GetChannelMaxFirTaps(model, channel, p));
    engine_.SetIirLimits(96000, 15.0, -15.0);
    engine_.LimitIirBands(GetChannelMaxIir(model, channel, p));
}

void FrmWizQuelta::ShowEnableLinkState()
{
    // When no state is available for the channel, every bypass control is left as it is.
    const std::optional<EnableLinkState> s = wizard::ShowEnableLinkState(context_.link.channel, context_.Parameters());
    if (!s) {
        return;
    }
    form_.UCBtnByp[1]->setVisible(s->firShown);
    form_.ImageBypBtnLink->setVisible(s->firShown);
    form_.LabelInfosFix[5]->setVisible(s->firShown);
    // Each status is optional, and a button changes only when its status is present.
    if (s->iirStatus) {
        form_.UCBtnByp[0]->eStatus(*s->iirStatus, QStringLiteral("IIR"));
    }
    if (s->firStatus) {
        form_.UCBtnByp[1]->eStatus(*s->firStatus, QStringLiteral("FIR"));
        form_.ImageBypBtnLink->SetPicture(LinkImage(linkShown_, form_.ImageBypBtnLink->width()));
    }
}

// Runs only on the AEQ and listen pages. A warning appears unless stateBit0 is set and stateBit1
// is clear; for example, both bits set gives the warning.
void FrmWizQuelta::RefreshDeviceView()
{
    if (currentPage_ != kPageAeq && currentPage_ != kPageListen) {
        return;
    }
    const NotifyFlags& n = context_.linkClient.Notify();
    if (!(n.stateBit0 && !n.stateBit1)) {
        ShowMessage(context_.texts.message.at(23) + QStringLiteral("\r\n") + context_.texts.message.at(24),
                    context_.texts.pageButton.at(2), MessageIcon::Exclamation);
    }
    ShowChannelLimits();
    LoadInfoDevice();
    ShowEnableLinkState();
}

// Each tick updates the wheel targets, polls the listen page and handles a pending device refresh.
void FrmWizQuelta::TimerMouseDisplayTick()
{
    UpdateWheelTargets();
    if (currentPage_ == kPageListen) {
        // The counter passes 4 on the fifth tick, so the info panel refreshes on every fifth tick,
        // about every 750 ms at 150 ms ticks.
        if (++listenTicks_ > 4) {
            listenTicks_ = 0;
            pages_.RefreshAeqInfoPanel();
        }
        if (pages_.VerifyMeasured()) {
            UCButton* show = form_.UCBtnAsio[3];
            // The show button gets cursor 99 when enabled and 0 otherwise, once a verify
            // measurement exists.
            show->MousePointer(show->myEnable() ? 99 : 0);
        }
    }
    NotifyFlags& n = context_.linkClient.Notify();
    if (n.refreshPending) {
        RefreshDeviceView();
        // After a refresh, every notify flag is reset to its default, not just refreshPending.
        n = NotifyFlags{};
    }
    // Switches from the first 1500 ms delay to the normal 150 ms interval.
    timerMouseDisplay_->setInterval(kDisplayTickMs);
}

// index is the chosen plot kind. The plot that gets it comes from the owner and plot index stored
// by PopupPlotKindMenu, and an index outside 0 to 2 is ignored.
void FrmWizQuelta::MenuPopUpItemClick(int index)
{
    const auto pick = [index](const std::array<WizardPlotFace*, 3>& family, int i) {
        if (i >= 0 && i < 3) {
            family[At(i)]->MenuPlotType(index);
        }
    };
    switch (PopupOwner) {
    case 0: pick(form_.UCPlot1, PopupPlotIndex); break;
    case 1: pick(form_.UCPlotMis, PopupPlotIndex); break;
    case 2: pick(form_.UCPlotListen1, PopupListenIndex); break;
    case 3: pick(form_.UCPlotVerify1, PopupVerifyIndex); break;
    default: break;
    }
}

void FrmWizQuelta::SmothingOctMenuItemClick(int index)
{
    // PopupPhaseGrid selects the phase smoothing grid instead of the magnitude grid.
    form_.tables[PopupPhaseGrid ? kGridSmoothPhase : kGridSmoothMagn]->SmothingOctMenuItemSelected(index);
}

void FrmWizQuelta::BWCorrMenuItemClick(int index)
{
    form_.tables[PopupPhaseGrid ? kGridAEQPhase : kGridAEQMagn]->BWCorrMenuItemSelected(index);
}

// closing_ makes the shutdown run only once, so any later call, such as the close that LinkEnded
// triggers, returns at once. The wheel hook and polling stop before state is saved.
void FrmWizQuelta::QueryUnload()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    UnhookWheel();
    timerMouseDisplay_->stop();
    // The plots' trace choices with every other state file.
    if (context_.aeqState.ResetDone()) {
        context_.hooks.saveAllPlotTraces();
    }
    context_.hooks.saveAllState();
    context_.linkClient.Disconnect();
    engine_.Close();
    emit Ended();
}

// The close is always accepted once QueryUnload has run.
void FrmWizQuelta::closeEvent(QCloseEvent* event)
{
    QueryUnload();
    event->accept();
}

void FrmWizQuelta::changeEvent(QEvent* event)
{
    // The wheel hook is always removed on an activation change and put back only while the window
    // is active and not closing.
    if (event->type() == QEvent::ActivationChange) {
        UnhookWheel();
        if (isActiveWindow() && !closing_) {
            HookWheel();
        }
    }
    QWidget::changeEvent(event);
}

void FrmWizQuelta::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first. The form is laid out only after FormLoad has finished.
    QWidget::resizeEvent(event);
    if (loaded_) {
        FormResize();
    }
}

// Stores the owner and plot index for MenuPopUpItemClick. Listen and verify plots have their own
// index fields, and every other owner shares PopupPlotIndex.
void FrmWizQuelta::PopupPlotKindMenu(int owner, int plotIndex, const QPoint& globalPosition)
{
    PopupOwner = owner;
    switch (owner) {
    case kMenuOwnerListen: PopupListenIndex = plotIndex; break;
    case kMenuOwnerVerify: PopupVerifyIndex = plotIndex; break;
    default: PopupPlotIndex = plotIndex; break;
    }
    plotKindMenu_->Popup(owner, plotIndex, globalPosition);
}

} // namespace olvo::wizard
