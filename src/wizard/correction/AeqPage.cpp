// The AEQ page's plots and grids in the wizard window: their set-up at the
// reset of the correction state, the grids showing the work state's row
// tables, the stacking of the page's panels around grids that grow and
// shrink, and what the calculation plots ask of the page.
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

namespace {

// Converts an int index to size_t for the std::array members; a negative int would wrap to a huge
// index, so Plot and TextFreqMinMax range-check before calling it.
size_t At(int i) { return static_cast<size_t>(i); }

// The arrangement drawings of the welcome page: a loudspeaker hung, on the
// ground or as a floor monitor, with the microphone and the distances.
QPixmap GeometryImage(int arrangement, QSize size)
{
    // Every coordinate is a fraction of the pixmap size, so the drawing scales with the label. For
    // a 200x140 pixmap the ground line lies at y 119.
    QPixmap pm(size);
    pm.fill(QColor(32, 32, 32));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    p.setPen(QPen(kLightGrey, 1.5));
    const double ground = h * 0.85;
    p.drawLine(QPointF(w * 0.05, ground), QPointF(w * 0.95, ground));
    // Arrangement 0 puts the box's top at 15% of the height, clear of the ground. Any other
    // arrangement puts its top 35% of the height above the ground, so its bottom rests on the
    // ground line: for 200x140 the top is at 70 and the bottom at 119.
    QRectF box(w * 0.12, arrangement == 0 ? h * 0.15 : ground - h * 0.35, w * 0.18, h * 0.35);
    // Arrangement 2 replaces that box with a wider, flatter one, also resting on the ground.
    if (arrangement == 2) {
        box = QRectF(w * 0.12, ground - h * 0.2, w * 0.3, h * 0.2);
    }
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(box);
    if (arrangement == 0) {
        // The hung arrangement gets a line from the top edge of the picture down to the box.
        p.drawLine(QPointF(box.center().x(), 0), QPointF(box.center().x(), box.top()));
    }
    // The microphone on its stand and the measuring distance.
    const QPointF mic(w * 0.75, arrangement == 2 ? ground - h * 0.45 : box.center().y());
    p.setBrush(kOrange);
    p.drawEllipse(mic, 4, 4);
    p.drawLine(mic, QPointF(mic.x(), ground));
    p.setPen(QPen(kOrange, 1, Qt::DashLine));
    // The dashed line runs level from the box's right edge to the microphone, at the microphone's
    // height.
    p.drawLine(QPointF(box.right(), mic.y()), mic);
    p.setPen(kLightGrey);
    // The distance caption sits in a 16-pixel strip just above the dashed line, spanning the gap
    // between box and microphone. Arrangement 2 reads 1 m and the others 2 m.
    p.drawText(QRectF(box.right(), mic.y() - 18, mic.x() - box.right(), 16), Qt::AlignCenter,
               arrangement == 2 ? QStringLiteral("1 m") : QStringLiteral("2 m"));
    return pm;
}

// Only two pictures exist: which 0 labels the dashed clearance ">= 3 m", and any other value
// labels it ">= 1.5 m". The same caption is drawn above and below the outline.
QPixmap DistanceImage(int which, QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(32, 32, 32));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    p.setPen(QPen(kLightGrey, 1.5));
    // The obstacles around the loudspeaker with their least distances.
    p.drawRect(QRectF(w * 0.4, h * 0.35, w * 0.2, h * 0.3));
    p.setPen(QPen(kOrange, 1, Qt::DashLine));
    p.drawRect(QRectF(w * 0.1, h * 0.16, w * 0.8, h * 0.68));
    p.setPen(kLightGrey);
    const QString d = which == 0 ? QStringLiteral(">= 3 m") : QStringLiteral(">= 1.5 m");
    p.drawText(QRectF(0, 0, w, h * 0.15), Qt::AlignCenter, d);
    p.drawText(QRectF(0, h * 0.85, w, h * 0.15), Qt::AlignCenter, d);
    return pm;
}

} // namespace

// ======================================================================
// The page

AeqPage::AeqPage(FrmWizQuelta& window, WizardContext& context) : window_(window), context_(context)
{
    // The grids show the work state's row tables (before the page's own
    // state follows a reset or a change).
    AeqWorkStateOwner& o = Owner();
    connect(&o, &AeqWorkStateOwner::WorkStateReset, this, &AeqPage::ShowAllRows);
    connect(&o, &AeqWorkStateOwner::RowsChanged, this, &AeqPage::ShowRows);
    // Family 0 is magnitude and 1 is phase. The handler reshows a correction grid only when the
    // automatic flag differs from the one the grid last showed. For example, AutoRows[0] turning
    // true records the new flag and refills kGridAEQMagn from AutoCorrMagn. GridOfRows hands out a
    // correction grid only for the table matching the current flag, so the table named here must
    // follow the new flag.
    connect(&o, &AeqWorkStateOwner::ParamChanged, this, [this](AeqGroup group) {
        // A correction grid follows a switch between the manual and the automatic points.
        const size_t family = group == AeqGroup::MagnCorr ? 0 : 1;
        // Other groups are ignored, and so is an unchanged flag, since the grid already shows the
        // right table.
        if ((group != AeqGroup::MagnCorr && group != AeqGroup::PhaseCorr) ||
            shownAutoRows_[family] == context_.rows.AutoRows[family])
            return;
        shownAutoRows_[family] = context_.rows.AutoRows[family];
        ShowRows(family == 0 ? (shownAutoRows_[0] ? AeqRowTable::AutoCorrMagn : AeqRowTable::CorrMagn)
                             : (shownAutoRows_[1] ? AeqRowTable::AutoCorrPhase : AeqRowTable::CorrPhase));
    });
    connect(&window_, &FrmWizQuelta::PagesResetting, this, [this] {
        // Plots are re-initialised before grids. ResetGrids ends by restacking the panels.
        ResetPlots();
        ResetGrids();
    });
    connect(&window_, &FrmWizQuelta::WelcomeShown, this, [this] { ShowGeometry(0); });
    connect(&window_, &FrmWizQuelta::SmoothPanelToggled, this, &AeqPage::LayoutTargetPanel);
    // Each plot gets this page as its host, so the plot events arrive in the CalcPlotHost and Send
    // methods at the end of the file.
    ForPlots([this](int, AeqPlot& p) { p.SetHost(*this); });
    // Index 0 of each twin pair is the target PEQ, magnitude smoothing or magnitude correction;
    // index 1 is the post PEQ, phase smoothing or phase correction. They are made before Connect,
    // because ConnectGrids and the handlers take their addresses.
    for (int i = 0; i < 2; ++i) {
        peq_[static_cast<size_t>(i)] = std::make_unique<PeqTwin>(*this, i);
        smooth_[static_cast<size_t>(i)] = std::make_unique<SmoothTwin>(*this, i);
        corr_[static_cast<size_t>(i)] = std::make_unique<CorrTwin>(*this, i);
    }
    // The welcome page's two pictures beside its arrangements.
    QWidget* welcome = window_.Form().FramePages[kPageWelcome];
    for (int k = 0; k < 2; ++k) {
        auto* image = new SkinLabel(welcome);
        // Both pictures are 3000 by 2100 twips at the same height. They start at 9600 and 12900
        // twips, leaving 300 twips between them.
        SetTwips(image, 9600 + 3300.0 * k, 6000, 3000, 2100);
        imageGeo_[static_cast<size_t>(k)] = image;
    }
    Connect();
    // The IR window panel is made last. AEQModeItemSelected uses it through irWindow_.
    irWindow_ = new IrWindowPanel(*this);
}

AeqPage::~AeqPage() = default;

AeqWorkStateOwner& AeqPage::Owner() { return context_.aeqState; }

// Looks the key up, as Latin-1 text, in the context's language table.
QString AeqPage::Lang(const char* key) const { return context_.language.Text(QString::fromLatin1(key)); }

void AeqPage::Connect()
{
    WizardForm& f = window_.Form();
    AeqWorkStateOwner& o = Owner();
    // These handlers are connected after the row connections in the constructor. The grids are
    // therefore already filled when ShowState lays out the panels after a reset.
    connect(&o, &AeqWorkStateOwner::WorkStateReset, this, &AeqPage::ShowState);
    connect(&o, &AeqWorkStateOwner::ParamChanged, this, &AeqPage::ShowGroup);
    connect(&o, &AeqWorkStateOwner::PresetChanged, this, &AeqPage::ShowPresets);
    connect(&o, &AeqWorkStateOwner::ViewChanged, this, [this] { ShowTypeState(); });
    // The engine's actions name what to refresh. Automatic correction points are filled per
    // family, and a family whose range text changed shows its range and moves its cursors there.
    connect(&o, &AeqWorkStateOwner::ResultsTaken, this, [this](const aeq::HandlerActions& act) {
        if (act.fillAutoCorrMagn) {
            Corr(0).FillAuto();
        }
        if (act.fillAutoCorrPhase) {
            Corr(1).FillAuto();
        }
        for (int k = 0; k < 2; ++k) {
            if (act.rangeTexts[static_cast<size_t>(k)]) {
                Corr(k).ShowRange();
                Corr(k).FocusCorrCursors();
            }
        }
        // The computed latency is written only while automatic latency is on; otherwise the user's
        // own entry stays in the box.
        if (act.latencyText && Owner().Working().fir.AutoLatency) {
            PutText(window_.Form().TextLatency, FormatNumber(*act.latencyText));
        }
    });

    // Welcome page.
    for (int k = 0; k < 3; ++k) {
        connect(f.LabelGeo[static_cast<size_t>(k)], &SkinLabel::Clicked, this, [this, k] { ShowGeometry(k); });
    }
    connect(f.UCComboAEQMode, &ComboBase::Click, this, &AeqPage::OpenModeMenu);

    // Target level, Max Boost, IIR count.
    connect(f.UCUpDownTargetLevel, &UpDownBase::UpDownClick, this,
            [this](short, short value) { TargetLevelStepped(value); });
    connect(f.TextTargetLevel, &QLineEdit::returnPressed, this, &AeqPage::TargetLevelEntered);
    connect(f.UCUpDownBoost, &UpDownBase::UpDownClick, this, [this](short, short value) { BoostStepped(value); });
    connect(f.TextBoost, &QLineEdit::returnPressed, this, &AeqPage::BoostEntered);
    connect(f.UCUpDownnFilterIIR, &UpDownBase::UpDownClick, this, [this](short, short value) { IirStepped(value); });
    connect(f.TextnFilterIIR, &QLineEdit::returnPressed, this, &AeqPage::IirEntered);
    // Both the option's picture and its caption toggle the same setting.
    connect(f.ImgOptionIIR, &SkinLabel::Clicked, this, &AeqPage::ToggleResetUnused);
    connect(f.LabelOptionIIR, &SkinLabel::Clicked, this, &AeqPage::ToggleResetUnused);

    // Type, switches and FIR.
    for (int k = 0; k < 3; ++k) {
        connect(f.LabelSelCorr[static_cast<size_t>(k)], &SkinLabel::Clicked, this, [this, k] { ChooseType(k); });
    }
    for (int k = 0; k < 2; ++k) {
        connect(f.ImgOptionCorr[static_cast<size_t>(k)], &SkinLabel::Clicked, this,
                [this, k] { ToggleCorrectionOption(k); });
        connect(f.LabelOptionCorr[static_cast<size_t>(k)], &SkinLabel::Clicked, this,
                [this, k] { ToggleCorrectionOption(k); });
        connect(f.UCLabelAutoFreq[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { Corr(k).ToggleAutoRange(); });
        connect(f.UCLabelShow[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { Corr(k).ToggleShow(); });
    }
    // Boxes 0 and 1 belong to magnitude and 2 and 3 to phase, via box / 2. The full box index is
    // still passed so the twin knows which bound changed; for example, box 3 goes to
    // Corr(1).RangeEntered(3).
    for (int box = 0; box < 4; ++box) {
        connect(f.TextFreqMinMax[static_cast<size_t>(box)], &QLineEdit::returnPressed, this,
                [this, box] { Corr(box / 2).RangeEntered(box); });
    }
    connect(f.LabelAutoLatency, &SkinLabel::Clicked, this,
            [this] { RunRule(&CorrectionTypeRules::ToggleAutoLatency); });
    // Both the caption and, when present, its picture run the same rule. A caption without the
    // property yields a null picture and gets only its own connection.
    const auto checkRow = [this](SkinLabel* caption, RuleStep (CorrectionTypeRules::*rule)()) {
        connect(caption, &SkinLabel::Clicked, this, [this, rule] { RunRule(rule); });
        // The check picture sits beside its caption, a sibling made with it.
        if (auto* picture = caption->property("olvoCheckPicture").value<SkinLabel*>()) {
            connect(picture, &SkinLabel::Clicked, this, [this, rule] { RunRule(rule); });
        }
    };
    checkRow(f.LabelCheckMinPhase, &CorrectionTypeRules::ToggleMinimumPhase);
    checkRow(f.LabelCheckLinearPhase, &CorrectionTypeRules::ToggleLinearPhase);
    checkRow(f.LabelCheckMinLatency, &CorrectionTypeRules::ToggleMinimizeLatency);
    checkRow(f.LabelCheckMinError, &CorrectionTypeRules::ToggleMinimizeError);
    connect(f.TextTaps, &QLineEdit::returnPressed, this, &AeqPage::TapsEntered);
    connect(f.TextLatency, &QLineEdit::returnPressed, this, &AeqPage::LatencyEntered);

    // Presets.
    connect(f.UCLabelFileList, &ComboBase::Click, this, [this] { OpenPresetMenu(PresetKind::Target); });
    connect(f.UCLabelFileListPPeq, &ComboBase::Click, this, [this] { OpenPresetMenu(PresetKind::PostEq); });
    connect(f.UCComboLabelSession, &ComboBase::Click, this, &AeqPage::OpenSessionMenu);
    connect(f.UCLabelSaveTarget, &ButtonBase::Click, this, [this] { SaveClicked(PresetKind::Target); });
    connect(f.UCLabelSavePost, &ButtonBase::Click, this, [this] { SaveClicked(PresetKind::PostEq); });
    ConnectGrids();
}

void AeqPage::ConnectMenus()
{
    // The window makes its menus at its load, after the page.
    if (menusConnected_ || window_.GenericMenu() == nullptr) {
        return;
    }
    menusConnected_ = true;
    connect(window_.GenericMenu(), &QMenu::triggered, this, [this](QAction* a) {
        // Another chooser that opens the shared menu owns its pick.
        if (menuOwner_ == 14) {
            menuOwner_ = -1;
            AEQModeItemSelected(a->data().toInt());
        }
    });
    // Each file-list action carries its list index as data.
    connect(window_.FileListMenu(), &QMenu::triggered, this, [this](QAction* a) { SetFileTarget(a->data().toInt()); });
    connect(window_.FileListMenuPost(), &QMenu::triggered, this,
            [this](QAction* a) { SetFileTargetPost(a->data().toInt()); });
    // The listen page's own choice answers when its combo opened the menu.
    connect(window_.SessionMenu(), &QMenu::triggered, this, [this](QAction* a) {
        // OpenSessionMenu sets this owner mark to 0 just before showing the menu; a pick clears it
        // again.
        if (sessionMenuOwner_ == 0) {
            sessionMenuOwner_ = -1;
            SessionMenuItemSelect(a->data().toInt());
        }
    });
}

template <typename Twin>
GridTab* AeqPage::ConnectTwin(GridTab* g, Twin* t)
{
    if (g == nullptr) {
        return nullptr;
    }
    connect(g, &GridTab::CurveChanged, this,
            [t](int r, const QString& a, const QString& b, const QString& c) { t->CurveChanged(r, a, b, c); });
    connect(g, &GridTab::SendItemSelect, this, [t](int r) { t->Select(r); });
    connect(g, &GridTab::SendAddRow, this, [t] { t->Add(); });
    connect(g, &GridTab::SendRemoveRow, this, [t] { t->Remove(); });
    connect(g, &GridTab::LostFocus, this, [t] { t->LostFocus(); });
    return g;
}

void AeqPage::ConnectGrids()
{
    const auto grid = [this](WheelTable t) { return Grid(t); };
    // The target segment grid has no twin; the page's own slots handle it.
    if (GridTab* g = grid(kGridTargetSeg)) {
        connect(g, &GridTab::CurveChanged, this, &AeqPage::TargetSegChanged);
        connect(g, &GridTab::SendItemSelect, this, &AeqPage::TargetSegSelect);
        connect(g, &GridTab::SendAddRow, this, &AeqPage::TargetSegAdd);
        connect(g, &GridTab::SendRemoveRow, this, &AeqPage::TargetSegRemove);
        connect(g, &GridTab::LostFocus, this, &AeqPage::TargetSegLostFocus);
    }
    // Entry k of each array pairs with twin k.
    const WheelTable peqGrids[2] = {kGridEQTarget, kGridEQpostTarget};
    const WheelTable smoothGrids[2] = {kGridSmoothMagn, kGridSmoothPhase};
    const WheelTable corrGrids[2] = {kGridAEQMagn, kGridAEQPhase};
    for (int k = 0; k < 2; ++k) {
        ConnectTwin(grid(peqGrids[k]), &Peq(k));
        ConnectTwin(grid(smoothGrids[k]), &Smooth(k));
        // Only the correction grids carry an automatic-points request, so only they get
        // SendAutoCorr.
        if (GridTab* g = ConnectTwin(grid(corrGrids[k]), &Corr(k))) {
            CorrTwin* t = &Corr(k);
            connect(g, &GridTab::SendAutoCorr, this, [t] { t->Auto(); });
        }
    }
}

// ---- the state on the page ----

void AeqPage::ShowState()
{
    // Menus are connected here rather than in the constructor, because they may not exist until
    // the window has loaded.
    ConnectMenus();
    WizardForm& f = window_.Form();
    const aeq::Param& w = Owner().Working();
    f.UCComboAEQMode->cCaption(context_.texts.correctionMode.value(w.AeqMode));
    ShowAeqModeTexts();
    updateGuard = true;
    // Max Boost is shown as a whole number, rounded half to even, so 6.5 shows as 6. The text box
    // copies the up-down's value, not the raw setting.
    f.UCUpDownBoost->SetValues(static_cast<short>(RoundHalfEven(w.MaxBoost)));
    PutText(f.TextBoost, QString::number(f.UCUpDownBoost->UpDownVal()));
    // The up-down counts half steps offset by 100: a level of -3.5 becomes 2 * -3.5 + 100 = 93.
    // The text box shows 93 / 2.0 - 50 = -3.5.
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(RoundHalfEven(2 * w.target.TargetLevel + 100)));
    PutText(f.TextTargetLevel, FormatNumber(f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50));
    updateGuard = false;
    // Both PEQ twins go back to band 0, since the bands from before the reset may no longer exist.
    peq_[0]->currentBand = peq_[1]->currentBand = 0;
    ShowIrWindowBoxes();
    ShowFirBoxes();
    for (int k = 0; k < 2; ++k) {
        Corr(k).ShowRange();
    }
    ShowIirState();
    ShowTypeState();
    ShowPresets();
    // Panels are restacked only after every box and option has been shown.
    LayoutPanels();
}

void AeqPage::ShowGroup(AeqGroup group)
{
    const aeq::Param& w = Owner().Working();
    WizardForm& f = window_.Form();
    // Only the controls of the changed group are refreshed; groups not listed do nothing.
    switch (group) {
    case AeqGroup::Settings:
        f.UCComboAEQMode->cCaption(context_.texts.correctionMode.value(w.AeqMode));
        updateGuard = true;
        f.UCUpDownBoost->SetValues(static_cast<short>(RoundHalfEven(w.MaxBoost)));
        updateGuard = false;
        PutText(f.TextBoost, QString::number(f.UCUpDownBoost->UpDownVal()));
        ShowTypeState();
        LayoutAeqPanel();
        break;
    case AeqGroup::Target: {
        updateGuard = true;
        f.UCUpDownTargetLevel->SetValues(static_cast<short>(RoundHalfEven(2 * w.target.TargetLevel + 100)));
        updateGuard = false;
        PutText(f.TextTargetLevel, FormatNumber(f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50));
        break;
    }
    case AeqGroup::Fir: ShowFirBoxes(); break;
    case AeqGroup::Iir:
        ShowIirState();
        // The reset-unused option's visibility follows the count.
        LayoutAeqPanel();
        break;
    case AeqGroup::MagnCorr:
    case AeqGroup::PhaseCorr:
        // Magnitude is family 0 and phase is family 1.
        Corr(group == AeqGroup::MagnCorr ? 0 : 1).ShowRange();
        ShowTypeState();
        LayoutAeqPanel();
        break;
    default: break;
    }
}

// While the engine picks the window, the boxes are left alone unless automaticToo asks for the
// automatic values.
void AeqPage::ShowIrWindowBoxes(bool automaticToo)
{
    const aeq::Param& w = Owner().Working();
    const aeq::IrWindow& ir = w.irWindow;
    if (ir.AutoWin && !automaticToo) {
        return;
    }
    WizardForm& f = window_.Form();
    // Mode 0 uses the A pair of cut times; any other mode uses the B pair.
    const bool a = w.AeqMode == 0;
    // The mode's pair: the automatic one while the engine chooses the window.
    const double start = ir.AutoWin ? (a ? ir.AutoCutStartA : ir.AutoCutStartB) : (a ? ir.CutStartA : ir.CutStartB);
    const double stop = ir.AutoWin ? (a ? ir.AutoCutStopA : ir.AutoCutStopB) : (a ? ir.CutStopA : ir.CutStopB);
    const int taper = ir.AutoWin ? ir.AutoTaper : ir.Taper;
    // Times are held in seconds and shown in milliseconds to three decimals. A start of -0.002 and
    // a stop of 0.05 show as -2 and 50, and the length label shows 52.
    PutText(f.TextIrCutWin[0], FormatNumber(aeq::RoundDecimals(start * 1000, 3)));
    PutText(f.TextIrCutWin[1], FormatNumber(aeq::RoundDecimals(stop * 1000, 3)));
    f.LabelIrCutWin->SetCaption(FormatNumber(aeq::RoundDecimals((stop - start) * 1000, 3)));
    updateGuard = true;
    // The taper up-down counts steps of 5, so a taper of 20 sets it to 4. The text box shows the
    // taper itself.
    f.UCUpDownTaper->SetValues(static_cast<short>(RoundHalfEven(taper / 5.0)));
    updateGuard = false;
    PutText(f.TextTaper, QString::number(taper));
    // Markers and window are redrawn only on the automatic refresh and only for a window of
    // positive length; an empty or inverted window is not drawn.
    if (automaticToo && start < stop) {
        Owner().SetCutMarkers(start, stop);
        Owner().DrawCutWindow(start, stop);
    }
}

// ---- welcome page ----

void AeqPage::ShowGeometry(int arrangement)
{
    // Indices other than 0 to 2 are ignored. The valid one is kept in geometry_ so
    // ShowAeqModeTexts can redraw it.
    if (arrangement < 0 || arrangement > 2) {
        return;
    }
    geometry_ = arrangement;
    WizardForm& f = window_.Form();
    for (int i = 0; i < 3; ++i) {
        // The chosen arrangement's label turns orange and the rest grey.
        f.LabelGeo[static_cast<size_t>(i)]->SetTextColour(i == arrangement ? kOrange : kGrey);
    }
    imageGeo_[0]->SetPicture(GeometryImage(arrangement, imageGeo_[0]->size()));
    // Arrangements 0 and 1 share the 3 m clearance picture; arrangement 2 gets the 1.5 m one.
    imageGeo_[1]->SetPicture(DistanceImage(arrangement < 2 ? 0 : 1, imageGeo_[1]->size()));
}

// The shared generic menu is reused. Only its first two actions stay visible, relabelled with the
// two mode names, and the current mode is checked. The menu pops up just below the combo.
void AeqPage::OpenModeMenu()
{
    QMenu* menu = window_.GenericMenu();
    const QList<QAction*> items = menu->actions();
    const int mode = Owner().Working().AeqMode;
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items.at(i);
        a->setVisible(i < 2);
        if (i < 2) {
            a->setText(context_.texts.correctionMode.value(i));
            a->setCheckable(true);
            a->setChecked(i == mode);
        }
    }
    // This mark tells the generic menu's handler in ConnectMenus that the pick belongs to the mode
    // choice.
    menuOwner_ = 14;
    UCCombo* combo = window_.Form().UCComboAEQMode;
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

void AeqPage::AEQModeItemSelected(int mode)
{
    // A pick outside modes 0 and 1, or of the mode already set, changes nothing.
    if (mode < 0 || mode > 1 || mode == Owner().Working().AeqMode) {
        return;
    }
    Owner().SetAeqMode(mode);
    window_.Form().UCComboAEQMode->cCaption(context_.texts.correctionMode.value(mode));
    ShowAeqModeTexts();
    // The automatic IR window is applied again, since each mode has its own pair of cut times.
    irWindow_->ApplyAutoIrWindow();
}

void AeqPage::ShowAeqModeTexts()
{
    WizardForm& f = window_.Form();
    // Mode 0 hides the welcome page's arrangement captions, labels and pictures; any other mode
    // shows them and redraws the remembered arrangement.
    const bool shown = Owner().Working().AeqMode != 0;
    std::vector<QWidget*> items{f.LabelPage0[1], f.Label2[1], f.Label2[2], imageGeo_[0], imageGeo_[1]};
    for (SkinLabel* g : f.LabelGeo) {
        items.push_back(g);
    }
    for (QWidget* w : items) {
        w->setVisible(shown);
    }
    if (shown) {
        ShowGeometry(geometry_);
    }
}

// ---- the tool bar's session choice ----

void AeqPage::OpenSessionMenu()
{
    const SessionList& sessions = context_.sessions;
    // Without session names no menu opens.
    if (sessions.names.isEmpty()) {
        return;
    }
    QMenu* menu = window_.SessionMenu();
    // The menu is rebuilt on every opening: one checkable action per session name, with its index
    // as data and the selected one checked.
    menu->clear();
    for (int i = 0; i < sessions.names.size(); ++i) {
        QAction* a = menu->addAction(sessions.names.at(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(i == sessions.selected);
    }
    sessionMenuOwner_ = 0;
    UCComboLabel* combo = window_.Form().UCComboLabelSession;
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

void AeqPage::SessionMenuItemSelect(int index)
{
    SessionList& sessions = context_.sessions;
    // Indices outside the name list are ignored.
    if (index < 0 || index >= sessions.names.size()) {
        return;
    }
    const QString name = sessions.names.at(index);
    WizardForm& f = window_.Form();
    f.UCComboLabelSession->cCaption(name);
    // Picking the session already selected only sets the tool bar caption. A different one also
    // sets the listen page's combo and reloads its file list.
    if (index != sessions.selected) {
        f.UCComboSession->cCaption(name);
        // Lists the files with the AEQ extension in the session's folder, sorted by name.
        const QStringList items =
            QDir(context_.paths.aeq + QStringLiteral("/Sessions/") + name)
                .entryList({QStringLiteral("*") + QString::fromLatin1(kAeqExtension)}, QDir::Files, QDir::Name);
        // An empty session leaves the listen page's list as it was.
        if (!items.isEmpty()) {
            if (GridTabFile* list = SessionGrid(window_.Form())) {
                list->RemoveAllRow();
                for (int k = 0; k < items.size(); ++k) {
                    // Each row shows the file name less its last four characters.
                    list->AddAllRowUsed(k, items.at(k).left(items.at(k).size() - 4), false, true, false);
                }
                list->FinishAdd();
            }
        }
    }
    // The selection is stored even when the list was left unchanged.
    sessions.selected = index;
}

// ---- the plots and grids ----

AeqPlot* AeqPage::Plot(int index) const
{
    // Only plots 0 to 2 exist. dynamic_cast gives null when the form's plot control is not an
    // AeqPlot, and callers skip null plots.
    if (index < 0 || index > 2)
        return nullptr;
    return dynamic_cast<AeqPlot*>(window_.Form().UCPlot1[At(index)]);
}

GridTab* AeqPage::Grid(WheelTable table) const { return GridOf(window_.Form(), table); }

void AeqPage::ResetPlots()
{
    CalcPlotShared& shared = context_.plotShared;
    for (PlotRangeRecord& r : shared.ranges.magnitude) {
        // Magnitude plots span 10 to 22000 on x and -15 to 15 on y, and the y defaults are set to
        // the same values.
        r.XMin = 10.0;
        r.XMax = 22000.0;
        r.YMin = r.YMinDefault = -15.0;
        r.YMax = r.YMaxDefault = 15.0;
    }
    for (PlotRangeRecord& r : shared.ranges.time) {
        // Time plots span -0.005 to 0.1 on x; their y range is left as it was.
        r.XMin = -0.005;
        r.XMax = 0.1;
    }
    for (PlotRangeRecord& r : shared.ranges.unwrappedPhase) {
        r.YMin = r.YMinDefault = -180.0;
        r.YMax = r.YMaxDefault = 180.0;
    }
    for (PlotRangeRecord& r : shared.ranges.groupDelay) {
        r.YMin = r.YMinDefault = -10.0;
        r.YMax = r.YMaxDefault = 10.0;
    }
    // Both correction-amount displays start hidden.
    shared.showCorrectionAmount = {false, false};
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i)) {
            // Each plot is first initialised with type 3. Only after all three are initialised
            // does each take its own type, 0 to 2, in the second loop.
            p->SetUcPlotIdx(i);
            p->InitCurve(kCalcCurveCounts[0], kCalcCurveCounts[1], kCalcCurveCounts[2], kCalcCurveCounts[3],
                        kCalcCurveCounts[4]);
            p->SetUcPlotType(3);
            p->InitPlot(i, 0, false);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i))
            p->SetUcPlotType(i);
    }
}

void AeqPage::ResetGrids()
{
    for (const GridInstance& instance : GridInstances()) {
        GridTab* grid = Grid(instance.table);
        // Grids that are absent or already set up (nItemMax at 0 or above) are skipped. This keeps
        // a repeated reset from stacking another AutoSizeGrid connection on the same grid.
        if (grid == nullptr || grid->nItemMax() >= 0)
            continue;
        // A grid's menu request records on the window whether it came from a phase grid (any
        // non-zero grid type). It then pops up the bandwidth menu or, for any other request, the
        // smoothing octave menu.
        grid->popupMenu = [this](GridMenu menu, int gridType, QPoint global) {
            window_.PopupPhaseGrid = gridType != 0;
            (menu == GridMenu::Bandwidth ? window_.BWCorrMenu() : window_.SmothingOctMenu())->popup(global);
        };
        // A grid that resizes itself restacks only the panel holding it.
        connect(grid, &GridTab::AutoSizeGrid, this, [this, table = instance.table] { LayoutPanelOfGrid(table); });
        grid->InitGrid(GridSetupFor(instance));
    }
    LayoutPanels();
}

GridTab* AeqPage::GridOfRows(AeqRowTable table) const
{
    // A correction grid shows its automatic table while the engine's points
    // are in force.
    const std::array<bool, 2>& automatic = context_.rows.AutoRows;
    switch (table) {
    case AeqRowTable::TargetSeg: return Grid(kGridTargetSeg);
    case AeqRowTable::TargetPeq: return Grid(kGridEQTarget);
    case AeqRowTable::PostPeq: return Grid(kGridEQpostTarget);
    case AeqRowTable::SmoothMagn: return Grid(kGridSmoothMagn);
    case AeqRowTable::SmoothPhase: return Grid(kGridSmoothPhase);
    case AeqRowTable::CorrMagn: return automatic[0] ? nullptr : Grid(kGridAEQMagn);
    case AeqRowTable::AutoCorrMagn: return automatic[0] ? Grid(kGridAEQMagn) : nullptr;
    case AeqRowTable::CorrPhase: return automatic[1] ? nullptr : Grid(kGridAEQPhase);
    case AeqRowTable::AutoCorrPhase: return automatic[1] ? Grid(kGridAEQPhase) : nullptr;
    case AeqRowTable::Iir: return Grid(kGridIIRAeq);
    }
    // Reached only for a value outside the enumerators handled by the switch.
    return nullptr;
}

void AeqPage::ShowRows(AeqRowTable table)
{
    GridTab* grid = GridOfRows(table);
    // A grid that is absent, not yet set up (nItemMax below 0), or showing the other correction
    // table is not touched.
    if (grid == nullptr || grid->nItemMax() < 0)
        return;
    const aeq::GridRowTable& rows = context_.aeqState.Rows(table);
    // A segment or band grid keeps its blank first row while the table's
    // row 0 is free: the user types the first row there, and an add counts
    // it as row 0. Hiding it would leave a free row under the added one that
    // the next start restores as an empty row in use.
    const bool blankFirstRow =
        table == AeqRowTable::TargetSeg || table == AeqRowTable::TargetPeq || table == AeqRowTable::PostPeq;
    // Every grid row up to nItemMax is rewritten; grid rows beyond the table get no row from
    // TableRow and are blanked.
    for (int i = 0; i <= grid->nItemMax(); ++i) {
        const aeq::GridRow* row = TableRow(rows, i);
        // An existing row shows its texts and flags, except row 0 of a segment or band grid not
        // yet added. That row is shown blank but flagged as added, while blank rows elsewhere have
        // all flags off. For example, row 3 of a two-row table is blank with every flag off.
        if (row != nullptr && (row->RowAdded || i != 0 || !blankFirstRow))
            grid->ShowRow(i, ColumnText(row->strCol1), ColumnText(row->strCol2), ColumnText(row->strCol3),
                          RowFlag(row->RowAdded), RowFlag(row->RowEnabled), RowFlag(row->RowSelected));
        else
            grid->ShowRow(i, QString(), QString(), QString(), RowFlag(i == 0 && blankFirstRow), kRowFlagOff,
                          kRowFlagOff);
    }
    grid->refreshGrid();
}

void AeqPage::ShowAllRows()
{
    // The flags are recorded so the ParamChanged handler can tell a later switch. Of each
    // correction pair, only the table in force finds its grid; the other is skipped.
    shownAutoRows_ = context_.rows.AutoRows;
    for (AeqRowTable t : {AeqRowTable::TargetSeg, AeqRowTable::TargetPeq, AeqRowTable::PostPeq, AeqRowTable::SmoothMagn,
                          AeqRowTable::SmoothPhase, AeqRowTable::CorrMagn, AeqRowTable::AutoCorrMagn,
                          AeqRowTable::CorrPhase, AeqRowTable::AutoCorrPhase, AeqRowTable::Iir})
        ShowRows(t);
    // The PEQ marks come on where the restored tables have rows.
    const bool target = context_.aeqState.Rows(AeqRowTable::TargetPeq).LastItem >= 0;
    const bool post = context_.aeqState.Rows(AeqRowTable::PostPeq).LastItem >= 0;
    for (int i = 0; i < 3; ++i) {
        if (AeqPlot* p = Plot(i)) {
            if (target)
                p->SetUcShowCursor(true);
            if (post)
                p->SetUcShowCursorPost(true);
        }
    }
}

void AeqPage::LayoutPanels()
{
    LayoutSmoothPanel();
    LayoutTargetPanel();
    LayoutAeqPanel();
    LayoutPostEqPanel();
}

// Tables without a panel of their own are ignored.
void AeqPage::LayoutPanelOfGrid(WheelTable table)
{
    switch (table) {
    case kGridTargetSeg:
    case kGridEQTarget: LayoutTargetPanel(); break;
    case kGridSmoothMagn:
    case kGridSmoothPhase: LayoutSmoothPanel(); break;
    case kGridEQpostTarget: LayoutPostEqPanel(); break;
    case kGridAEQMagn:
    case kGridAEQPhase:
    case kGridIIRAeq: LayoutAeqPanel(); break;
    default: break;
    }
}

// ---- CalcPlotHost ----------------------------------------------------------------------

QString AeqPage::TextFreqMinMax(int box) const
{
    // Boxes outside 0 to 3 give an empty string.
    return box >= 0 && box < 4 ? window_.Form().TextFreqMinMax[At(box)]->text() : QString();
}

bool AeqPage::PeqRowsReady(int mode) const { return context_.rows.PeqRowsReady(mode); }

void AeqPage::SaveAllPlotTraces() { context_.hooks.saveAllPlotTraces(); }

// The plot index is not used; the row is focused in the one magnitude correction grid.
void AeqPage::SendFocusToGridAEQMagn(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQMagn))
        grid->setRemoveFocus(item);
}

void AeqPage::SendFocusToGridAEQPhase(int /*index*/, int item)
{
    if (GridTab* grid = Grid(kGridAEQPhase))
        grid->setRemoveFocus(item);
}

// ---- the calculation plots' events ----

void AeqPage::UpdateIrCutWindow(int, float xstart, float xstop) { IrWindow().MarkersDragged(xstart, xstop); }
// Target PEQ events go to twin 0 and post PEQ events to twin 1. The smoothing handlers drop the
// plot index, while the correction handlers pass it on.
void AeqPage::SendPEQ(int index, int band, double f, double g) { Peq(0).Dragged(index, band, f, g); }
void AeqPage::SendPEQSelected(int index, int band) { Peq(0).Picked(index, band); }
void AeqPage::SendPEQPost(int index, int band, double f, double g) { Peq(1).Dragged(index, band, f, g); }
void AeqPage::SendPEQSelectedPost(int index, int band) { Peq(1).Picked(index, band); }
void AeqPage::SendSmoothVal(int, int, double start, double stop) { Smooth(0).Dragged(start, stop); }
void AeqPage::SendSmoothPhaseVal(int, int, double start, double stop) { Smooth(1).Dragged(start, stop); }
void AeqPage::SendCorrMagnVal(int index, int, double low, double high) { Corr(0).RangeDropped(index, low, high); }
void AeqPage::SendCorrPhaseVal(int index, int, double low, double high) { Corr(1).RangeDropped(index, low, high); }
void AeqPage::SendAeqCorrCurSelected(int index, int row) { Corr(0).PointPressed(index, row); }
void AeqPage::SendAeqCorrCurPhaseSelected(int index, int row) { Corr(1).PointPressed(index, row); }
void AeqPage::SendAeqCorrCurVal(int index, int row, double f, double a) { Corr(0).PointDragged(index, row, f, a); }
void AeqPage::SendAeqCorrCurPhaseVal(int index, int row, double f, double a) { Corr(1).PointDragged(index, row, f, a); }

// A marker's pick puts the focus on its row in the family's grid.
void AeqPage::FocusRow(WheelTable table, int item)
{
    // An absent grid is ignored.
    if (GridTab* g = Grid(table)) {
        g->SettaFocus(item);
    }
}

// The plot index is dropped; each request names the grid whose row takes the focus.
void AeqPage::SendFocusToTargetPEQ(int, int item) { FocusRow(kGridEQTarget, item); }
void AeqPage::SendFocusToTargetPEQPost(int, int item) { FocusRow(kGridEQpostTarget, item); }
void AeqPage::SendFocusToGridSmoothMagn(int, int item) { FocusRow(kGridSmoothMagn, item); }
void AeqPage::SendFocusToGridSmoothPhase(int, int item) { FocusRow(kGridSmoothPhase, item); }
void AeqPage::SendFocusToGridSeg(int, int item) { FocusRow(kGridTargetSeg, item); }

} // namespace olvo::wizard
