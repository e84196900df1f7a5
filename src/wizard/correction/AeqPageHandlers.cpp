/*
 * Carries out the AEQ page's event handlers, its panel layouts, and its three pairs of twin
 * classes: PEQ, smoothing and correction. Each handler copies a row table or parameter object from
 * the work-state owner, edits the copy, and hands it back through a setter. The owner's signals
 * then redraw the boxes and grids, so the page keeps no parameter of its own. The plots' markers
 * get focus and show calls directly, through ForPlots. updateGuard and nrIirGuard are raised while
 * the page sets a spinner itself, so the spinner's own UpDownClick is not taken as a user step.
 * The shared menus are wired on the first ShowState, because the window makes them after the page.
 */
#include "wizard/correction/AeqPage.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/AtomicFile.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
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

namespace {

// Colours for checked captions, idle captions, disabled captions, and unselected type buttons.
const QColor kOrange = skin::kActive;
const QColor kLightGrey{160, 160, 160};
const QColor kGrey = skin::kGrey;
const QColor kDarkFill = skin::kIdleFace;

// Indices of the AEQ column's parameter panels, as passed to SetPanelOpenHeight and the window's
// frame calls.
constexpr int kSmoothPanel = 2;
constexpr int kTargetPanel = 3;
constexpr int kAeqPanel = 4;
constexpr int kPostEqPanel = 5;
// Smallest side, in pixels, of a check picture, used when the label is narrower.
constexpr int kCheckPixels = 15;

// Files are read and written with the decimal separator the number settings ask for, so a preset
// keeps the user's notation.
char Sep() { return DecimalCommaFlag() ? ',' : '.'; }

// A table's texts are numbers written by the grids or the files.
double Num(const std::string& text) { return ReadNumber(QString::fromStdString(text)).value_or(0.0); }
// Inverse of Num: numbers go back into table texts in the same format the grids read.
std::string Txt(double v) { return FormatNumber(v).toStdString(); }

// The grid that only follows the owner's tables (the procedures' own grid
// writes are replaced by the owner's RowsChanged).
class NoGrid final : public RowGrid {
public:
    // Both calls are dropped, so the row procedures change only the copied table; the real grid is
    // redrawn later when the owner emits RowsChanged.
    void AddRow(int, const QString&, const QString&, const QString&, int16_t, int16_t, int16_t) override {}
    void RemoveRowNotUsed(int) override {}
};

// The bands of a PEQ family while a removal shifts them: one hand-over at
// the end instead of one per band value.
class LocalBands final : public PeqBandList {
public:
    // Holds a reference to the caller's vector, so every SetX lands directly in the bands that
    // PeqTwin::Remove later sends.
    explicit LocalBands(std::vector<aeq::PeqBand>& b) : b_(b) {}
    int Count() const override { return static_cast<int>(b_.size()); }
    bool On(int i) const override { return b_[At(i)].BandOn; }
    void SetOn(int i, bool on) override { b_[At(i)].BandOn = on; }
    double Frequency(int i) const override { return b_[At(i)].BandFreq; }
    void SetFrequency(int i, double v) override { b_[At(i)].BandFreq = v; }
    double Gain(int i) const override { return b_[At(i)].BandGain; }
    void SetGain(int i, double v) override { b_[At(i)].BandGain = v; }
    double Q(int i) const override { return b_[At(i)].BandQ; }
    void SetQ(int i, double v) override { b_[At(i)].BandQ = v; }

private:
    static size_t At(int i) { return static_cast<size_t>(i); }
    std::vector<aeq::PeqBand>& b_;
};

aeq::GridRow* RowAt(aeq::GridRowTable& t, int i)
{
    // Returns null for a negative index or one past the table, so callers can treat a grid row
    // number they have not checked as "no row".
    return i >= 0 && static_cast<size_t>(i) < t.Rows.size() ? &t.Rows[static_cast<size_t>(i)] : nullptr;
}

// FindSelectedRow: the first row added and selected, -1 when none.
int FindSelectedRow(const aeq::GridRowTable& t)
{
    // A row must be both added and selected; a selected flag left on a removed row does not count.
    for (size_t i = 0; i < t.Rows.size(); ++i) {
        if (t.Rows[i].RowAdded && t.Rows[i].RowSelected) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every row goes back to a default GridRow, and LastItem -1 marks the table as holding no rows.
void ClearAll(aeq::GridRowTable& t)
{
    for (aeq::GridRow& r : t.Rows) {
        r = aeq::GridRow{};
    }
    t.LastItem = -1;
}

bool AskRemove(bool all)
{
    // The "remove all" and "remove selected" prompts share one Yes/No box; any answer other than
    // Yes cancels.
    return ShowMessage(GetLanguageText(all ? QStringLiteral("StrMsgBox_4") : QStringLiteral("StrMsgBox_5")),
                       GetLanguageText(QStringLiteral("StrRemoveuc")), MessageIcon::Question,
                       MessageButtons::YesNo) == kMessageYes;
}

void WrongValue(const char* titleKey, MessageIcon icon)
{
    // The title key names the field the bad value was typed into.
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QString::fromLatin1(titleKey)), icon);
}

void PutText(QLineEdit* box, const QString& text)
{
    // Writes only on a real change, so a box that already shows the value keeps its cursor
    // position and emits no textChanged.
    if (box != nullptr && box->text() != text) {
        box->setText(text);
    }
}

void Check(SkinLabel* picture, SkinLabel* caption, bool checked, bool enabled, const QColor& onColour,
           const QColor& offColour)
{
    if (picture != nullptr) {
        // The picture is drawn at least kCheckPixels wide, so a narrow or not yet laid out label
        // still gets a visible check.
        picture->SetPicture(CheckImage(checked, std::max(picture->width(), kCheckPixels)));
        picture->setEnabled(enabled);
    }
    if (caption != nullptr) {
        // A disabled caption is always grey, whatever its checked state.
        caption->SetTextColour(!enabled ? kGrey : checked ? onColour : offColour);
        caption->setEnabled(enabled);
    }
}

// The bandwidth names of the correction bands and their octave values.
constexpr std::array<std::pair<const char*, double>, 4> kBandwidths = {
    {{"1", 1.0}, {"1/2", 0.5}, {"1/3", 0.333}, {"1/6", 0.166}}};

// Only the four exact names match; any other text gives nothing, and the band keeps its previous
// width.
std::optional<double> BwValue(const std::string& text)
{
    for (const auto& [name, value] : kBandwidths) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

// Compares doubles exactly: only the table's own literals, such as 0.333, give a name back. Any
// other width leaves the row's text as it was.
std::optional<std::string> BwText(double value)
{
    for (const auto& [name, v] : kBandwidths) {
        if (v == value) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

// The smoothing widths' names and the values sent.
constexpr std::array<std::pair<const char*, double>, 8> kWidths = {{{"OFF", 0.0},
                                                                    {"1", 1.0},
                                                                    {"1/2", 0.5},
                                                                    {"1/3", 0.333},
                                                                    {"1/6", 0.166},
                                                                    {"1/12", 0.0833},
                                                                    {"1/24", 0.0416},
                                                                    {"1/48", 0.0208}}};

// An unknown name, "OFF" included, sends 0.
double WidthValue(const std::string& name)
{
    for (const auto& [n, v] : kWidths) {
        if (name == n) {
            return v;
        }
    }
    return 0.0;
}

// The arrangement drawings of the welcome page: a loudspeaker hung, on the
// ground or as a floor monitor, with the microphone and the distances.
QPixmap GeometryImage(int arrangement, QSize size)
{
    // Each call draws onto a fresh pixmap of the label's current size; nothing is cached.
    QPixmap pm(size);
    pm.fill(QColor(32, 32, 32));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    p.setPen(QPen(kLightGrey, 1.5));
    // The ground line sits at 85% of the height; boxes and the microphone stand are placed
    // relative to it.
    const double ground = h * 0.85;
    p.drawLine(QPointF(w * 0.05, ground), QPointF(w * 0.95, ground));
    // Arrangement 0 hangs the box near the top; the other arrangements stand it on the ground.
    QRectF box(w * 0.12, arrangement == 0 ? h * 0.15 : ground - h * 0.35, w * 0.18, h * 0.35);
    // Arrangement 2 is a wider, lower box on the ground.
    if (arrangement == 2) {
        box = QRectF(w * 0.12, ground - h * 0.2, w * 0.3, h * 0.2);
    }
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(box);
    // Only the hung arrangement gets a line from the top edge to the box.
    if (arrangement == 0) {
        p.drawLine(QPointF(box.center().x(), 0), QPointF(box.center().x(), box.top()));
    }
    // The microphone on its stand and the measuring distance.
    const QPointF mic(w * 0.75, arrangement == 2 ? ground - h * 0.45 : box.center().y());
    p.setBrush(kOrange);
    p.drawEllipse(mic, 4, 4);
    p.drawLine(mic, QPointF(mic.x(), ground));
    p.setPen(QPen(kOrange, 1, Qt::DashLine));
    p.drawLine(QPointF(box.right(), mic.y()), mic);
    p.setPen(kLightGrey);
    // Arrangement 2 is labelled "1 m"; arrangements 0 and 1 are labelled "2 m".
    p.drawText(QRectF(box.right(), mic.y() - 18, mic.x() - box.right(), 16), Qt::AlignCenter,
               arrangement == 2 ? QStringLiteral("1 m") : QStringLiteral("2 m"));
    return pm;
}

// `which` 0 labels both margins ">= 3 m"; any other value labels them ">= 1.5 m".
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
    // The dashed outline is the clearance area around the central box, with its labels above and
    // below.
    p.drawRect(QRectF(w * 0.1, h * 0.16, w * 0.8, h * 0.68));
    p.setPen(kLightGrey);
    const QString d = which == 0 ? QStringLiteral(">= 3 m") : QStringLiteral(">= 1.5 m");
    p.drawText(QRectF(0, 0, w, h * 0.15), Qt::AlignCenter, d);
    p.drawText(QRectF(0, h * 0.85, w, h * 0.15), Qt::AlignCenter, d);
    return pm;
}

// The panels' own layouts work in twips on the controls' present places;
// every write happens only when it changes something.
double BottomOf(const QWidget* w) { return PixelsToTwips(w->y() + w->height()); }

void PutTop(QWidget* w, double twips)
{
    // Twips become whole pixels before the compare, so sub-pixel differences cause no move.
    const int y = TwipsToPixels(twips);
    if (w->y() != y) {
        w->move(w->x(), y);
    }
}

void PutHeight(QWidget* w, double twips)
{
    const int h = TwipsToPixels(twips);
    if (w->height() != h) {
        w->resize(w->width(), h);
    }
}

void PutShown(QWidget* w, bool shown)
{
    // Compares against visibility relative to the parent, so a panel that is only hidden because
    // its page is hidden is not toggled again.
    if (w->isVisibleTo(w->parentWidget()) != shown) {
        w->setVisible(shown);
    }
}

// `controls` placed top to bottom, each `gap` twips below the bottom of the
// one before, from `top`; the bottom of the last.
double StackDown(double top, std::initializer_list<std::pair<QWidget*, double>> controls)
{
    // Example: top 1000 twips, one control with gap 100 and height 300: the control is placed at
    // 1100, and 1400 is returned.
    double y = top;
    for (const auto& [control, gap] : controls) {
        PutTop(control, y + gap);
        y = BottomOf(control);
    }
    return y;
}

} // namespace

// ======================================================================
// The page

AeqPage::AeqPage(FrmWizQuelta& window, WizardContext& context) : window_(window), context_(context)
{
    // The grids show the work state's row tables (before the page's own
    // state follows a reset or a change).
    AeqWorkStateOwner& o = Owner();
    // The slot order matters: Qt calls slots in connection order, and Connect() later hooks
    // ShowState to the same signal, so the grids are refreshed first.
    connect(&o, &AeqWorkStateOwner::WorkStateReset, this, &AeqPage::ShowAllRows);
    connect(&o, &AeqWorkStateOwner::RowsChanged, this, &AeqPage::ShowRows);
    connect(&o, &AeqWorkStateOwner::ParamChanged, this, [this](AeqGroup group) {
        // A correction grid follows a switch between the manual and the automatic points.
        const size_t family = group == AeqGroup::MagnCorr ? 0 : 1;
        // Only the two correction groups matter, and only when the owner's AutoRows flag differs
        // from what the grid now shows.
        if ((group != AeqGroup::MagnCorr && group != AeqGroup::PhaseCorr) ||
            shownAutoRows_[family] == context_.rows.AutoRows[family])
            return;
        // The flag is remembered first, so a later ParamChanged with no switch returns early.
        // ShowRows then picks the table that matches the new mode.
        shownAutoRows_[family] = context_.rows.AutoRows[family];
        ShowRows(family == 0 ? (shownAutoRows_[0] ? AeqRowTable::AutoCorrMagn : AeqRowTable::CorrMagn)
                             : (shownAutoRows_[1] ? AeqRowTable::AutoCorrPhase : AeqRowTable::CorrPhase));
    });
    connect(&window_, &FrmWizQuelta::PagesResetting, this, [this] {
        // Plots are reset before grids on a page reset.
        ResetPlots();
        ResetGrids();
    });
    connect(&window_, &FrmWizQuelta::WelcomeShown, this, [this] { ShowGeometry(0); });
    connect(&window_, &FrmWizQuelta::SmoothPanelToggled, this, &AeqPage::LayoutTargetPanel);
    // Every existing plot reports its markers' events to this page through CalcPlotHost.
    ForPlots([this](int, AeqPlot& p) { p.SetHost(*this); });
    for (int i = 0; i < 2; ++i) {
        // Index 0 and 1 pick the target/post EQ (PEQ) and magnitude/phase (smoothing, correction)
        // halves; the twins keep a reference to the page, so the page must outlive them.
        peq_[static_cast<size_t>(i)] = std::make_unique<PeqTwin>(*this, i);
        smooth_[static_cast<size_t>(i)] = std::make_unique<SmoothTwin>(*this, i);
        corr_[static_cast<size_t>(i)] = std::make_unique<CorrTwin>(*this, i);
    }
    // The welcome page's two pictures beside its arrangements.
    QWidget* welcome = window_.Form().FramePages[kPageWelcome];
    for (int k = 0; k < 2; ++k) {
        auto* image = new SkinLabel(welcome);
        // Two pictures side by side, 3300 twips apart, on the welcome page.
        SetTwips(image, 9600 + 3300.0 * k, 6000, 3000, 2100);
        imageGeo_[static_cast<size_t>(k)] = image;
    }
    // The save dialog writes and selects presets through these hooks, so the dialog needs no
    // access to the page.
    context_.hooks.saveTargetFile = [this](const QString& path) { return WritePresetFile(PresetKind::Target, path); };
    context_.hooks.savePostTargetFile = [this](const QString& path) { return WritePresetFile(PresetKind::PostEq, path); };
    context_.hooks.targetFileSaved = [this](const QString& name) { ChooseSavedPreset(PresetKind::Target, name); };
    context_.hooks.postTargetFileSaved = [this](const QString& name) { ChooseSavedPreset(PresetKind::PostEq, name); };
    Connect();
    // Made last, after the connections, because the IR window panel is built on the page object.
    irWindow_ = new IrWindowPanel(*this);
}

AeqPage::~AeqPage() = default;

AeqWorkStateOwner& AeqPage::Owner() { return context_.aeqState; }

QString AeqPage::Lang(const char* key) const { return context_.language.Text(QString::fromLatin1(key)); }

// Wires the owner's signals to the page's show calls, and every control on the form to its
// handler.
void AeqPage::Connect()
{
    WizardForm& f = window_.Form();
    AeqWorkStateOwner& o = Owner();
    connect(&o, &AeqWorkStateOwner::WorkStateReset, this, &AeqPage::ShowState);
    connect(&o, &AeqWorkStateOwner::ParamChanged, this, &AeqPage::ShowGroup);
    connect(&o, &AeqWorkStateOwner::PresetChanged, this, &AeqPage::ShowPresets);
    connect(&o, &AeqWorkStateOwner::ViewChanged, this, [this] { ShowTypeState(); });
    connect(&o, &AeqWorkStateOwner::ResultsTaken, this, [this](const aeq::HandlerActions& act) {
        // After the engine's results arrive, a correction family refills its automatic rows only
        // when the action asks for it.
        if (act.fillAutoCorrMagn) {
            Corr(0).FillAuto();
        }
        if (act.fillAutoCorrPhase) {
            Corr(1).FillAuto();
        }
        for (int k = 0; k < 2; ++k) {
            // A family whose range text changed shows the new limits and puts its range cursors
            // back in focus.
            if (act.rangeTexts[static_cast<size_t>(k)]) {
                Corr(k).ShowRange();
                Corr(k).FocusCorrCursors();
            }
        }
        // The engine's latency reaches the box only while Auto Latency is on; otherwise the user's
        // typed value stands.
        if (act.latencyText && Owner().Working().fir.AutoLatency) {
            PutText(window_.Form().TextLatency, FormatNumber(*act.latencyText));
        }
    });

    // Welcome page.
    for (int k = 0; k < 3; ++k) {
        // Each arrangement label selects its own arrangement, 0 to 2.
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
        // The auto-range and show buttons of each family go straight to that family's correction
        // twin.
        connect(f.UCLabelAutoFreq[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { Corr(k).ToggleAutoRange(); });
        connect(f.UCLabelShow[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { Corr(k).ToggleShow(); });
    }
    for (int box = 0; box < 4; ++box) {
        // Boxes 0-1 belong to magnitude and 2-3 to phase; box / 2 picks the twin, and RangeEntered
        // takes box % 2 as min or max.
        connect(f.TextFreqMinMax[static_cast<size_t>(box)], &QLineEdit::returnPressed, this,
                [this, box] { Corr(box / 2).RangeEntered(box); });
    }
    connect(f.LabelAutoLatency, &SkinLabel::Clicked, this,
            [this] { RunRule(&CorrectionTypeRules::ToggleAutoLatency); });
    // Each check caption, and its paired picture when one is stored in the "olvoCheckPicture"
    // property, runs the same rule step, so a click on either does the same thing.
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
    // Grid connections are made last; a grid that does not exist is skipped in ConnectGrids.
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
    // Each file menu item carries its list index in its data, as set by OpenPresetMenu.
    connect(window_.FileListMenu(), &QMenu::triggered, this, [this](QAction* a) { SetFileTarget(a->data().toInt()); });
    connect(window_.FileListMenuPost(), &QMenu::triggered, this,
            [this](QAction* a) { SetFileTargetPost(a->data().toInt()); });
    // The listen page's own choice answers when its combo opened the menu.
    connect(window_.SessionMenu(), &QMenu::triggered, this, [this](QAction* a) {
        // The session menu is taken the same way: only while sessionMenuOwner_ was set to 0 by
        // OpenSessionMenu.
        if (sessionMenuOwner_ == 0) {
            sessionMenuOwner_ = -1;
            SessionMenuItemSelect(a->data().toInt());
        }
    });
}

template <typename Twin>
GridTab* AeqPage::ConnectTwin(GridTab* g, Twin* t)
{
    // A grid that does not exist gets no connections, and the null return tells the caller to skip
    // its extra connections.
    if (g == nullptr) {
        return nullptr;
    }
    // The twin pointer is captured, not the page, so each lambda calls its own family's handler.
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
    // The target segment grid connects to the page's own handlers, because segments have no twin.
    const auto grid = [this](WheelTable t) { return Grid(t); };
    if (GridTab* g = grid(kGridTargetSeg)) {
        connect(g, &GridTab::CurveChanged, this, &AeqPage::TargetSegChanged);
        connect(g, &GridTab::SendItemSelect, this, &AeqPage::TargetSegSelect);
        connect(g, &GridTab::SendAddRow, this, &AeqPage::TargetSegAdd);
        connect(g, &GridTab::SendRemoveRow, this, &AeqPage::TargetSegRemove);
        connect(g, &GridTab::LostFocus, this, &AeqPage::TargetSegLostFocus);
    }
    const WheelTable peqGrids[2] = {kGridEQTarget, kGridEQpostTarget};
    const WheelTable smoothGrids[2] = {kGridSmoothMagn, kGridSmoothPhase};
    const WheelTable corrGrids[2] = {kGridAEQMagn, kGridAEQPhase};
    for (int k = 0; k < 2; ++k) {
        ConnectTwin(grid(peqGrids[k]), &Peq(k));
        ConnectTwin(grid(smoothGrids[k]), &Smooth(k));
        // Only the correction grids have an auto button; it toggles the family's automatic points.
        if (GridTab* g = ConnectTwin(grid(corrGrids[k]), &Corr(k))) {
            CorrTwin* t = &Corr(k);
            connect(g, &GridTab::SendAutoCorr, this, [t] { t->Auto(); });
        }
    }
}

// ---- the state on the page ----

void AeqPage::ShowState()
{
    // The first reset after the window's load is the first point where the shared menus exist.
    ConnectMenus();
    WizardForm& f = window_.Form();
    const aeq::Param& w = Owner().Working();
    f.UCComboAEQMode->cCaption(context_.texts.correctionMode.value(w.AeqMode));
    ShowAeqModeTexts();
    // The guard keeps the spinners' own click events, raised by SetValues, out of BoostStepped and
    // TargetLevelStepped.
    updateGuard = true;
    f.UCUpDownBoost->SetValues(static_cast<short>(RoundHalfEven(w.MaxBoost)));
    PutText(f.TextBoost, QString::number(f.UCUpDownBoost->UpDownVal()));
    // The level spinner counts half-dB steps from -50: -3 dB is 2*(-3)+100 = 94, and 94/2-50 gives
    // -3 back in the box.
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(RoundHalfEven(2 * w.target.TargetLevel + 100)));
    PutText(f.TextTargetLevel, FormatNumber(f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50));
    updateGuard = false;
    // Both PEQ twins start at band 0 after a reset.
    peq_[0]->currentBand = peq_[1]->currentBand = 0;
    ShowIrWindowBoxes();
    ShowFirBoxes();
    for (int k = 0; k < 2; ++k) {
        Corr(k).ShowRange();
    }
    ShowIirState();
    ShowTypeState();
    ShowPresets();
    // Layout comes last: it reads the type view and sizes that the calls above have just set.
    LayoutPanels();
}

void AeqPage::ShowGroup(AeqGroup group)
{
    const aeq::Param& w = Owner().Working();
    WizardForm& f = window_.Form();
    // Each group refreshes only its own controls. Groups not listed, such as smoothing and PEQ,
    // are shown by RowsChanged alone.
    switch (group) {
    case AeqGroup::Settings:
        f.UCComboAEQMode->cCaption(context_.texts.correctionMode.value(w.AeqMode));
        updateGuard = true;
        // Here the guard covers only SetValues; PutText fires no spinner event.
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
        // A range change can come from the engine or from a box. The type view and the panel
        // height are refreshed too, because the blocks depend on the correction switches.
        Corr(group == AeqGroup::MagnCorr ? 0 : 1).ShowRange();
        ShowTypeState();
        LayoutAeqPanel();
        break;
    default: break;
    }
}

void AeqPage::ShowIrWindowBoxes(bool automaticToo)
{
    const aeq::Param& w = Owner().Working();
    const aeq::IrWindow& ir = w.irWindow;
    // With the automatic window on, the boxes are left alone, except right after a mode change,
    // when the caller asks for them.
    if (ir.AutoWin && !automaticToo) {
        return;
    }
    WizardForm& f = window_.Form();
    const bool a = w.AeqMode == 0;
    // The mode's pair: the automatic one while the engine chooses the window.
    const double start = ir.AutoWin ? (a ? ir.AutoCutStartA : ir.AutoCutStartB) : (a ? ir.CutStartA : ir.CutStartB);
    const double stop = ir.AutoWin ? (a ? ir.AutoCutStopA : ir.AutoCutStopB) : (a ? ir.CutStopA : ir.CutStopB);
    const int taper = ir.AutoWin ? ir.AutoTaper : ir.Taper;
    // Start and stop are shown multiplied by 1000 to three decimals (0.0025 shows as 2.5), and the
    // label shows their difference the same way.
    PutText(f.TextIrCutWin[0], FormatNumber(aeq::RoundDecimals(start * 1000, 3)));
    PutText(f.TextIrCutWin[1], FormatNumber(aeq::RoundDecimals(stop * 1000, 3)));
    f.LabelIrCutWin->SetCaption(FormatNumber(aeq::RoundDecimals((stop - start) * 1000, 3)));
    updateGuard = true;
    // The taper spinner counts steps of 5: a taper of 25 sets index 5.
    f.UCUpDownTaper->SetValues(static_cast<short>(RoundHalfEven(taper / 5.0)));
    updateGuard = false;
    PutText(f.TextTaper, QString::number(taper));
    // The markers and the curve are moved only for a non-empty window.
    if (automaticToo && start < stop) {
        Owner().SetCutMarkers(start, stop);
        Owner().DrawCutWindow(start, stop);
    }
}

void AeqPage::ShowFirBoxes()
{
    WizardForm& f = window_.Form();
    const aeq::AeqFir& fir = Owner().Working().fir;
    PutText(f.TextTaps, QString::number(fir.Taps));
    // The engine's latency while it chooses it, the user's otherwise.
    PutText(f.TextLatency, FormatNumber(fir.AutoLatency ? Owner().LatencyText() : aeq::RoundDecimals(fir.Latency, 2)));
    ShowTypeState();
}

void AeqPage::ShowIirState()
{
    WizardForm& f = window_.Form();
    // This guard covers both writes, so IirStepped ignores the event raised by SetValues.
    nrIirGuard = true;
    const int count = Owner().Working().iir.IirCount;
    PutText(f.TextnFilterIIR, QString::number(count));
    f.UCUpDownnFilterIIR->SetValues(static_cast<short>(count));
    nrIirGuard = false;
    ShowResetUnusedOption();
}

void AeqPage::ShowResetUnusedOption()
{
    WizardForm& f = window_.Form();
    // The option counts as on only when the owner's value is exactly 1.
    const bool on = Owner().ResetUnusedFilters() == 1;
    f.ImgOptionIIR->SetPicture(CheckImage(on, std::max(f.ImgOptionIIR->width(), kCheckPixels)));
    f.LabelOptionIIR->SetTextColour(on ? kOrange : kLightGrey);
}

CorrectionTypeRules AeqPage::Rules() const
{
    // A fresh rules object is built from the working type, the two switches and the FIR options on
    // every call. Callers must read the result of their step from that same object.
    const aeq::Param& w = context_.aeqState.Working();
    return CorrectionTypeRules({w.CorrectionType, w.magnCorr.On, w.phaseCorr.On, w.fir});
}

void AeqPage::ShowTypeState()
{
    WizardForm& f = window_.Form();
    const CorrectionTypeView v = Rules().View();
    for (int k = 0; k < 3; ++k) {
        // The chosen type's label is filled orange, the others dark.
        f.LabelSelCorr[static_cast<size_t>(k)]->SetBackColour(k == v.chosenType ? kOrange : kDarkFill);
    }
    Check(f.ImgOptionCorr[0], f.LabelOptionCorr[0], v.magnChecked, true, kOrange, kLightGrey);
    // The phase switch can be disabled by the rules; the magnitude switch never is.
    Check(f.ImgOptionCorr[1], f.LabelOptionCorr[1], v.phaseChecked, v.phaseEnabled, kOrange, kLightGrey);
    const auto picture = [](SkinLabel* caption) { return caption->property("olvoCheckPicture").value<SkinLabel*>(); };
    Check(picture(f.LabelCheckMinPhase), f.LabelCheckMinPhase, v.minPhaseChecked, v.minPhaseEnabled, kOrange, kLightGrey);
    Check(picture(f.LabelCheckLinearPhase), f.LabelCheckLinearPhase, v.linearPhaseChecked, v.linearPhaseEnabled, kOrange,
          kLightGrey);
    f.LabelAutoLatency->SetBackColour(v.autoLatencyOn ? kOrange : kDarkFill);
    Check(picture(f.LabelCheckMinLatency), f.LabelCheckMinLatency, v.minLatencyChecked, v.goalsEnabled, kOrange,
          kLightGrey);
    Check(picture(f.LabelCheckMinError), f.LabelCheckMinError, v.minErrorChecked, v.goalsEnabled, kOrange, kLightGrey);
    // The show buttons follow the device view's band flags, not the correction switches.
    const aeq::DeviceViewRecord& view = Owner().DeviceView();
    const bool shown[2] = {view.showMagnBands, view.showPhaseBands};
    for (int k = 0; k < 2; ++k) {
        f.UCLabelShow[static_cast<size_t>(k)]->eStatus(shown[k] ? 1 : 0, context_.texts.show);
    }
}

void AeqPage::LayoutAeqPanel()
{
    WizardForm& f = window_.Form();
    const CorrectionTypeView v = Rules().View();
    // Every block is pinned at x = 30 twips, with only its top changing.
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
        // A block the rules hide is hidden and takes no room; the next block goes up into its
        // place.
        if (!shownBlock[k]) {
            PutShown(frame, false);
            continue;
        }
        // Each block is placed 100 twips below the previous one, and its show button goes just
        // below its grid.
        place(frame, y + 100);
        UCButton* showButton = f.UCLabelShow[static_cast<size_t>(k)];
        if (GridTab* g = Grid(grids[k])) {
            PutTop(showButton, BottomOf(g));
        }
        // The phase frame is 20 twips taller than the magnitude frame.
        PutHeight(frame, BottomOf(showButton) + (k == 1 ? 20 : 0));
        PutShown(frame, true);
        y = BottomOf(frame) + 100;
    }
    if (!v.showFirBlock) {
        PutShown(f.FrameFir, false);
    } else {
        place(f.FrameFir, y + 100);
        PutShown(f.FrameFir, true);
        y = BottomOf(f.FrameFir);
    }
    if (!v.showIirBlock) {
        PutShown(f.FrameIir, false);
    } else {
        place(f.FrameIir, y + 100);
        // At the channel's IIR maximum the reset-unused option is hidden, and the IIR grid moves
        // up under Label6[8].
        const bool atMaximum = Owner().Working().iir.IirCount >= Owner().ChannelMaxIir();
        PutShown(f.LabelOptionIIR, !atMaximum);
        PutShown(f.ImgOptionIIR, !atMaximum);
        if (GridTab* g = Grid(kGridIIRAeq)) {
            PutTop(g, (atMaximum ? BottomOf(f.Label6[8]) : BottomOf(f.LabelOptionIIR)) + 200);
            PutHeight(f.FrameIir, BottomOf(g) + 60);
        }
        PutShown(f.FrameIir, true);
        y = BottomOf(f.FrameIir);
    }
    // The open height ends 200 twips below the last shown block.
    SetPanelOpenHeight(kAeqPanel, y + 200, context_.texts.pageButton.value(2));
}

void AeqPage::LayoutTargetPanel()
{
    WizardForm& f = window_.Form();
    GridTab* segments = Grid(kGridTargetSeg);
    GridTab* bands = Grid(kGridEQTarget);
    // Without both grids the panel is left as it was.
    if (segments == nullptr || bands == nullptr) {
        return;
    }
    // Label, segment grid, label, band grid and save button are stacked under the file list, with
    // 100 or 40 twips between them.
    const double saveBottom = StackDown(BottomOf(f.UCLabelFileList), {{f.Label6[12], 100},
                                                                       {segments, 40},
                                                                       {f.Label6[13], 100},
                                                                       {bands, 40},
                                                                       {f.UCLabelSaveTarget, 100}});
    SetPanelOpenHeight(kTargetPanel, saveBottom + 100, context_.texts.panelTitle.value(7));
}

void AeqPage::LayoutSmoothPanel()
{
    WizardForm& f = window_.Form();
    GridTab* magnitude = Grid(kGridSmoothMagn);
    GridTab* phase = Grid(kGridSmoothPhase);
    if (magnitude == nullptr || phase == nullptr) {
        return;
    }
    // The first label is pinned at 330 twips, and the grids stack from its bottom.
    PutTop(f.Label1, 330);
    const double phaseBottom =
        StackDown(BottomOf(f.Label1), {{magnitude, 20}, {f.Label3, 150}, {phase, 20}});
    // The height is rounded up to a whole 240-twip step by SmoothPanelOpenHeight.
    SetPanelOpenHeight(kSmoothPanel, SmoothPanelOpenHeight(phaseBottom), context_.texts.panelTitle.value(6));
}

void AeqPage::LayoutPostEqPanel()
{
    WizardForm& f = window_.Form();
    GridTab* bands = Grid(kGridEQpostTarget);
    if (bands == nullptr) {
        return;
    }
    // The post-EQ column has one grid: label, bands and save button under the file list.
    const double saveBottom = StackDown(BottomOf(f.UCLabelFileListPPeq),
                                        {{f.Label6[18], 60}, {bands, 40}, {f.UCLabelSavePost, 100}});
    SetPanelOpenHeight(kPostEqPanel, saveBottom + 100, context_.texts.panelTitle.value(9));
}

void AeqPage::SetPanelOpenHeight(int panel, double openHeight, const QString& title)
{
    // The panel's open or closed status and its width are kept; only the open height and the title
    // are replaced, and then the whole column is laid out again.
    const ParamFrameState& s = window_.Column(kAeqColumn).panels.at(static_cast<size_t>(panel));
    window_.SetParamFrame(kAeqColumn, panel, s.status, true, s.width, 240, static_cast<float>(openHeight), 0, title);
    window_.LayoutParamFrames(kAeqColumn);
}

double SmoothPanelOpenHeight(double phaseGridBottom)
{
    // The next multiple of 240 above, an exact multiple going up too.
    return 240.0 * (std::floor((phaseGridBottom + 100) / 240.0) + 1);
}

// ---- welcome page ----

void AeqPage::ShowGeometry(int arrangement)
{
    // Arrangements outside 0-2 are ignored, and the stored one stays.
    if (arrangement < 0 || arrangement > 2) {
        return;
    }
    geometry_ = arrangement;
    WizardForm& f = window_.Form();
    for (int i = 0; i < 3; ++i) {
        f.LabelGeo[static_cast<size_t>(i)]->SetTextColour(i == arrangement ? kOrange : kGrey);
    }
    // The distance picture uses its first variant for arrangements 0 and 1, and its second for 2.
    imageGeo_[0]->SetPicture(GeometryImage(arrangement, imageGeo_[0]->size()));
    imageGeo_[1]->SetPicture(DistanceImage(arrangement < 2 ? 0 : 1, imageGeo_[1]->size()));
}

void AeqPage::OpenModeMenu()
{
    QMenu* menu = window_.GenericMenu();
    const QList<QAction*> items = menu->actions();
    const int mode = Owner().Working().AeqMode;
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items.at(i);
        // The generic menu may hold more items for other users; only the first two are shown here,
        // as the two correction modes, with the current one checked.
        a->setVisible(i < 2);
        if (i < 2) {
            a->setText(context_.texts.correctionMode.value(i));
            a->setCheckable(true);
            a->setChecked(i == mode);
        }
    }
    // Marks this page as the owner of the next pick from the shared menu.
    menuOwner_ = 14;
    UCCombo* combo = window_.Form().UCComboAEQMode;
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

void AeqPage::AEQModeItemSelected(int mode)
{
    // Out-of-range picks and the current mode change nothing.
    if (mode < 0 || mode > 1 || mode == Owner().Working().AeqMode) {
        return;
    }
    Owner().SetAeqMode(mode);
    window_.Form().UCComboAEQMode->cCaption(context_.texts.correctionMode.value(mode));
    ShowAeqModeTexts();
    // A new mode works from its own IR window pair, so the automatic window is applied again.
    irWindow_->ApplyAutoIrWindow();
}

void AeqPage::ShowAeqModeTexts()
{
    WizardForm& f = window_.Form();
    // The arrangement labels and both pictures show only while AeqMode is not 0; showing them
    // redraws the stored arrangement.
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

// ---- target ----

void AeqPage::MarkTargetModified()
{
    AeqPreset p = Owner().TargetPreset();
    // The preset is marked modified once; later edits hand nothing, and the caption's state stays
    // as it is.
    if (!p.modified) {
        p.modified = true;
        Owner().SetTargetPreset(p, Owner().TargetCurveKind());
    }
}

void AeqPage::SendTargetPoint()
{
    const aeq::GridRowTable& rows = Owner().Rows(AeqRowTable::TargetSeg);
    aeq::Target t = Owner().Working().target;
    std::vector<double> starts, stops, slopes;
    for (const aeq::GridRow& r : rows.Rows) {
        // Only added and enabled rows become segments, in table order.
        if (r.RowAdded && r.RowEnabled) {
            starts.push_back(Num(r.strCol1));
            stops.push_back(Num(r.strCol2));
            slopes.push_back(Num(r.strCol3));
        }
    }
    if (starts.empty()) {
        // With no segment the engine still gets one: start -1, stop 0, slope 0.
        starts = {-1.0};
        stops = {0.0};
        slopes = {0.0};
    }
    t.TargetOn = true;
    const int16_t preset = Owner().TargetPreset().index;
    // Presets 0 and 1 send their own index as the kind; a file preset sends the curve kind the
    // file declared.
    t.TargetKind = preset < 2 ? preset : Owner().TargetCurveKind();
    t.SetSegmentStarts(starts);
    t.SetSegmentStops(stops);
    t.SetSegmentSlopes(slopes);
    Owner().SetTarget(t);
}

void AeqPage::TargetLevelStepped(int step)
{
    // Ignores the event raised when the page itself sets the spinner.
    if (updateGuard) {
        return;
    }
    // The step is a half-dB index: step 94 writes -3.
    PutText(window_.Form().TextTargetLevel, FormatNumber(step / 2.0 - 50));
    LoadTargetLevel();
}

void AeqPage::TargetLevelEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextTargetLevel->text());
    // Unreadable text brings a message, and the box gets the stored level back; nothing is sent.
    if (!v) {
        WrongValue("StrTargetLevel", MessageIcon::Exclamation);
        PutText(f.TextTargetLevel, FormatNumber(Owner().Working().target.TargetLevel));
        return;
    }
    // Clamped to ±50 dB and snapped to the nearest half-dB step of the spinner; LoadTargetLevel
    // then sends the snapped value.
    const double level = std::clamp(*v, -50.0, 50.0);
    updateGuard = true;
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(NearestHalfDbIndex(level)));
    PutText(f.TextTargetLevel, FormatNumber(f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50));
    updateGuard = false;
    LoadTargetLevel();
}

void AeqPage::LoadTargetLevel()
{
    WizardForm& f = window_.Form();
    // Text that cannot be read falls back to the stored level, so the spinner still gets a valid
    // index.
    const double typed = ReadNumber(f.TextTargetLevel->text()).value_or(Owner().Working().target.TargetLevel);
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(NearestHalfDbIndex(typed)));
    // The level sent is taken from the spinner, so it is always on the half-dB grid: 2.3 becomes
    // 2.5 if that is the nearest step.
    const double level = f.UCUpDownTargetLevel->UpDownVal() / 2.0 - 50;
    PutText(f.TextTargetLevel, FormatNumber(level));
    aeq::Target t = Owner().Working().target;
    t.TargetLevel = level;
    Owner().SetTarget(t);
}

bool AeqPage::StoreSegment(int row, const QString& t1, const QString& t2, const QString& t3)
{
    // Works on a copy of the table, handed back whole so RowsChanged runs once.
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return false;
    }
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    // The first stored row sets LastItem to 0, so the table no longer counts as empty.
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    // The preset is marked modified before the rows are handed over.
    MarkTargetModified();
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    return true;
}

void AeqPage::TargetSegChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    if (!StoreSegment(row, t1, t2, t3)) {
        return;
    }
    // The grid shows whole hertz and a tenth of a dB; the table and the
    // engine keep what was typed.
    if (GridTab* g = Grid(kGridTargetSeg)) {
        // Example: "1234.6", "-3.27" show as 1235 and -3.3, while the table keeps the typed texts.
        g->RefreshRow(row, FormatNumber(RoundHalfEven(ReadNumber(t1).value_or(0))),
                      FormatNumber(RoundHalfEven(ReadNumber(t2).value_or(0))),
                      FormatNumber(aeq::RoundDecimals(ReadNumber(t3).value_or(0), 1)));
    }
    ShowTargetSegCursor(row);
    SendTargetPoint();
}

void AeqPage::CursorSegChanged(int plot, int row, const QString& t1, const QString& t2, const QString& t3)
{
    if (!StoreSegment(row, t1, t2, t3)) {
        return;
    }
    if (GridTab* g = Grid(kGridTargetSeg)) {
        // Cursor texts are shown as they come; the other plots move their segment cursor to this
        // row, and the dragging plot already has it.
        g->RefreshRow(row, t1, t2, t3);
    }
    ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            p.Markers().SetCursorSeg(row);
        }
    });
    SendTargetPoint();
}

void AeqPage::TargetSegSelect(int row)
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // All rows' flags are cleared first, so at most one row is selected; an invalid row leaves
    // none selected.
    ClearGridRowFlags(rows);
    if (aeq::GridRow* r = RowAt(rows, row)) {
        rows.SelectedItem = static_cast<int16_t>(row);
        r->RowSelected = true;
    }
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    ShowTargetSegCursor(row);
}

void AeqPage::TargetSegAdd()
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // AddTargetSegRow needs a non-negative LastItem; a refused add (such as a full table) changes
    // nothing.
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    NoGrid none;
    if (!AddTargetSegRow(rows, none)) {
        return;
    }
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    if (GridTab* g = Grid(kGridTargetSeg)) {
        // After an add no row is selected, and the segment cursors are hidden to match.
        g->setSelection(-1);
    }
    HideTargetSegCursors();
}

void AeqPage::TargetSegRemove()
{
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    // The selection is read from the row flags, not from the stored SelectedItem.
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    GridTab* g = Grid(kGridTargetSeg);
    if (rows.SelectedItem < 0) {
        if (!AskRemove(true)) {
            return;
        }
        // No selection asks to remove all; on Yes the table is emptied, and the grid's rows go
        // with it.
        ClearAll(rows);
        if (g != nullptr) {
            g->RemoveRow(true, 0);
        }
    } else {
        if (!AskRemove(false)) {
            return;
        }
        // The row is cleared and the rows below it are shifted up by RemoveTargetSegRow.
        rows.Rows[static_cast<size_t>(rows.SelectedItem)] = aeq::GridRow{};
        NoGrid none;
        RemoveTargetSegRow(rows, rows.SelectedItem, none);
    }
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    HideTargetSegCursors();
    SendTargetPoint();
    if (g != nullptr) {
        g->setSelection(-1);
    }
    // The engine gets the new segments before the preset is marked modified.
    MarkTargetModified();
}

void AeqPage::TargetSegLostFocus()
{
    // A segment drag on a plot takes focus from the grid; while it runs, the selection and cursors
    // are kept.
    if (context_.plotShared.SegDragActive()) {
        return;
    }
    HideTargetSegCursors();
    aeq::GridRowTable rows = Owner().Rows(AeqRowTable::TargetSeg);
    ClearGridRowFlags(rows);
    Owner().SetRows(AeqRowTable::TargetSeg, rows);
    if (GridTab* g = Grid(kGridTargetSeg)) {
        g->setSelection(-1);
    }
}

void AeqPage::ShowTargetSegCursor(int row)
{
    const aeq::GridRowTable& rows = Owner().Rows(AeqRowTable::TargetSeg);
    if (row < 0 || static_cast<size_t>(row) >= rows.Rows.size()) {
        return;
    }
    const aeq::GridRow& r = rows.Rows[static_cast<size_t>(row)];
    // A cursor is shown only for a row that is added, enabled and selected.
    if (!(r.RowAdded && r.RowEnabled && r.RowSelected)) {
        return;
    }
    ForPlots([row](int, AeqPlot& p) { p.Markers().SetCursorSeg(row); });
}

void AeqPage::HideTargetSegCursors()
{
    ForPlots([](int, AeqPlot& p) { p.Markers().HideCursorSeg(); });
}

// ---- type, switches and FIR ----

void AeqPage::ApplyStep(const RuleStep& step, const CorrectionTypeRules& rules)
{
    // A refused step shows its prompt and title, and leaves everything as it was.
    if (step.refused) {
        ShowMessage(context_.language.Text(QString::fromStdString(step.refused->promptKey)),
                    QString::fromStdString(step.refused->title), MessageIcon::Exclamation);
        return;
    }
    // The rules object has already applied the step, so Current() holds the new switches, FIR
    // options and type.
    const CorrectionTypeRules::State& s = rules.Current();
    AeqWorkStateOwner& o = Owner();
    // Each part is handed over only when the step changed it, in the order magnitude, phase, FIR,
    // type.
    if (step.magnChanged) {
        aeq::Correction c = o.Working().magnCorr;
        c.On = s.magnOn;
        o.SetMagnCorr(c);
    }
    if (step.phaseChanged) {
        aeq::Correction c = o.Working().phaseCorr;
        c.On = s.phaseOn;
        o.SetPhaseCorr(c);
    }
    // The engine holds what the panel shows: a FIR option the step changed
    // goes with it.
    if (step.firChanged) {
        o.SetFir(s.fir);
    }
    if (step.typeChanged) {
        o.SelectCorrectionType(s.type);
    }
    // Cursors are hidden only where they are on, and then the plots are enabled again.
    if (step.hideMagnCursors && o.DeviceView().showMagnBands) {
        o.SetShowCorrCursors(0, false);
    }
    if (step.hidePhaseCursors && o.DeviceView().showPhaseBands) {
        o.SetShowCorrCursors(1, false);
    }
    if (step.hideMagnCursors || step.hidePhaseCursors) {
        ForPlots([](int, AeqPlot& p) { p.SetUcPlotEnabled(true); });
    }
    ShowTypeState();
    LayoutAeqPanel();
}

void AeqPage::ChooseType(int index)
{
    CorrectionTypeRules rules = Rules();
    // The channel's AEQ capability, read for this model, channel and parameters, decides which
    // types the rules accept.
    const auto capability = static_cast<ChannelCapability>(
        GetChannelAeqCapability(context_.ModelCode(), context_.link.channel, context_.Parameters()));
    const RuleStep step = rules.ChooseType(index, capability);
    ApplyStep(step, rules);
}

void AeqPage::ToggleCorrectionOption(int index)
{
    CorrectionTypeRules rules = Rules();
    const aeq::DeviceViewRecord& view = Owner().DeviceView();
    // The current show state of that family's bands goes into the rules with the toggle.
    const RuleStep step = rules.ToggleCorrection(index, index == 0 ? view.showMagnBands : view.showPhaseBands);
    ApplyStep(step, rules);
}

void AeqPage::RunRule(RuleStep (CorrectionTypeRules::*rule)())
{
    CorrectionTypeRules rules = Rules();
    // The member pointer runs on the local rules object, whose new state ApplyStep reads.
    ApplyStep((rules.*rule)(), rules);
}

void AeqPage::TapsEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextTaps->text());
    // Unreadable text restores the stored tap count and shows a message with no icon.
    if (!v) {
        WrongValue("StrTapslc", MessageIcon::None);
        PutText(f.TextTaps, QString::number(Owner().Working().fir.Taps));
        return;
    }
    const int maxTaps = GetChannelMaxFirTaps(context_.ModelCode(), context_.link.channel, context_.Parameters());
    CorrectionTypeRules rules = Rules();
    // The latency box value goes along so the rules can keep latency and taps consistent;
    // unreadable text falls back to the stored latency.
    const double latencyBox = ReadNumber(f.TextLatency->text()).value_or(Owner().Working().fir.Latency);
    rules.LimitTaps(*v, maxTaps, latencyBox);
    // Whatever LimitTaps leaves, possibly fewer taps than typed, is handed over and shown again.
    Owner().SetFir(rules.Current().fir);
    ShowFirBoxes();
}

void AeqPage::LatencyEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextLatency->text());
    if (!v) {
        WrongValue("StrLatencylc", MessageIcon::None);
        PutText(f.TextLatency, FormatNumber(aeq::RoundDecimals(Owner().Working().fir.Latency, 2)));
        return;
    }
    CorrectionTypeRules rules = Rules();
    // The step may change the FIR options; the boxes are rewritten afterwards either way, so a
    // refused value is replaced.
    ApplyStep(rules.EnterLatency(*v), rules);
    ShowFirBoxes();
}

// ---- Max Boost ----

void AeqPage::BoostStepped(int value)
{
    // A step the page raised itself while setting the spinner is ignored.
    if (!updateGuard) {
        SetMaxBoost(value);
    }
}

void AeqPage::BoostEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextBoost->text());
    if (!v) {
        WrongValue("StrMaxBoostlc", MessageIcon::Exclamation);
        // Unreadable text gets the spinner's value back.
        PutText(f.TextBoost, QString::number(f.UCUpDownBoost->UpDownVal()));
        return;
    }
    // Clamped to 0-30 and rounded to an integer: 42 becomes 30, and 12.4 becomes 12.
    const int value = static_cast<int>(RoundHalfEven(std::clamp(*v, 0.0, 30.0)));
    updateGuard = true;
    f.UCUpDownBoost->SetValues(static_cast<short>(value));
    updateGuard = false;
    SetMaxBoost(value);
}

void AeqPage::SetMaxBoost(int value)
{
    PutText(window_.Form().TextBoost, QString::number(value));
    Owner().SetMaxBoost(value);
}

// ---- IIR ----

void AeqPage::ToggleResetUnused()
{
    // Flips between 0 and 1; any other stored value flips to 1 minus itself.
    Owner().SetResetUnusedFilters(static_cast<int16_t>(1 - Owner().ResetUnusedFilters()));
    ShowResetUnusedOption();
}

void AeqPage::IirStepped(int value)
{
    if (nrIirGuard) {
        return;
    }
    WizardForm& f = window_.Form();
    // The channel maximum is read fresh on every step, for the present model, channel and
    // parameters.
    const int m = GetChannelMaxIir(context_.ModelCode(), context_.link.channel, context_.Parameters());
    // A step past the maximum puts the spinner back to it, and the count then taken from the
    // spinner never exceeds it.
    if (m < value) {
        nrIirGuard = true;
        f.UCUpDownnFilterIIR->SetValues(static_cast<short>(m));
        nrIirGuard = false;
    }
    aeq::AeqIir iir = Owner().Working().iir;
    iir.IirCount = f.UCUpDownnFilterIIR->UpDownVal();
    // The maximum goes to the owner before the IIR object, so the layout's at-maximum test sees
    // both.
    Owner().SetChannelMaxIir(m);
    Owner().SetIir(iir);
}

void AeqPage::IirEntered()
{
    WizardForm& f = window_.Form();
    // Only readability is checked here; SetLimitNrIIR does the range.
    if (!ReadNumber(f.TextnFilterIIR->text())) {
        WrongValue("StrNumberFilters", MessageIcon::Exclamation);
        PutText(f.TextnFilterIIR, QString::number(Owner().Working().iir.IirCount));
        return;
    }
    SetLimitNrIIR();
}

void AeqPage::SetLimitNrIIR()
{
    WizardForm& f = window_.Form();
    const int m = GetChannelMaxIir(context_.ModelCode(), context_.link.channel, context_.Parameters());
    double n = ReadNumber(f.TextnFilterIIR->text()).value_or(Owner().Working().iir.IirCount);
    // Clamped to 1..maximum, then rounded: with a maximum of 8, typing 12 gives 8, and typing 0
    // gives 1.
    n = std::max(std::min(n, static_cast<double>(m)), 1.0);
    aeq::AeqIir iir = Owner().Working().iir;
    iir.IirCount = static_cast<int32_t>(RoundHalfEven(n));
    Owner().SetChannelMaxIir(m);
    Owner().SetIir(iir);
}

// ---- presets ----

void AeqPage::ShowPresets()
{
    WizardForm& f = window_.Form();
    // Captions come from the owner's presets, so they show a modified mark only as the preset's
    // Caption() builds it.
    f.UCLabelFileList->cCaption(QString::fromStdString(Owner().TargetPreset().Caption()));
    f.UCLabelFileListPPeq->cCaption(QString::fromStdString(Owner().PostPreset().Caption()));
}

void AeqPage::OpenPresetMenu(PresetKind kind)
{
    const bool target = kind == PresetKind::Target;
    QMenu* menu = target ? window_.FileListMenu() : window_.FileListMenuPost();
    const std::vector<std::string>& names = PresetNames(kind);
    const int chosen = target ? Owner().TargetPreset().index : Owner().PostPreset().index;
    // The menu is rebuilt on every open from the owner's list; each item's data is its index, and
    // the current preset is checked.
    menu->clear();
    for (size_t i = 0; i < names.size(); ++i) {
        QAction* a = menu->addAction(QString::fromStdString(names[i]));
        a->setData(static_cast<int>(i));
        a->setCheckable(true);
        a->setChecked(static_cast<int>(i) == chosen);
    }
    UCCombo* combo = target ? window_.Form().UCLabelFileList : window_.Form().UCLabelFileListPPeq;
    // Pops up just below its combo.
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

namespace {

// The whole file, nothing when it cannot be read.
std::optional<std::string> ReadWhole(const QString& path)
{
    QFile file(path);
    // An open failure and a read error both give nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

} // namespace

std::optional<PresetFileContent> AeqPage::ReadPreset(PresetKind kind, const std::string& name)
{
    const QString path = PresetPath(context_.paths.aeq, kind, QString::fromStdString(name));
    const std::optional<std::string> bytes = ReadWhole(path);
    // A missing file and a content that ReadPresetFile refuses both end in the same wrong-file
    // message.
    std::optional<PresetFileContent> content = bytes ? ReadPresetFile(*bytes, kind, Sep()) : std::nullopt;
    if (!content) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFile")), GetLanguageText(QStringLiteral("StrERROR")),
                    MessageIcon::Exclamation);
    }
    return content;
}

const std::vector<std::string>& AeqPage::PresetNames(PresetKind kind)
{
    return kind == PresetKind::Target ? Owner().TargetPresetNames() : Owner().PostPresetNames();
}

std::optional<std::string> AeqPage::PresetNameAt(PresetKind kind, int index)
{
    const std::vector<std::string>& names = PresetNames(kind);
    // Indices outside the list give nothing, so a stale menu pick is ignored.
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        return std::nullopt;
    }
    return names[static_cast<size_t>(index)];
}

bool AeqPage::SetFileTarget(int index)
{
    AeqWorkStateOwner& o = Owner();
    const std::optional<std::string> listed = PresetNameAt(PresetKind::Target, index);
    if (!listed) {
        return false;
    }
    const std::string name = *listed;
    aeq::Target t = o.Working().target;
    int16_t kind = static_cast<int16_t>(index);
    aeq::GridRowTable seg, peq;
    // Entries from index 2 up come from files; 0 and 1 are built-in choices that reset the target.
    if (index >= 2) {
        // The choice takes effect only once its file was read whole.
        const std::optional<PresetFileContent> content = ReadPreset(PresetKind::Target, name);
        if (!content) {
            return false;
        }
        AppliedTarget a = ApplyTargetFile(*content, t.Bands, Sep());
        // The curve kind the file declares, or 2 when it declares none.
        kind = content->kind.value_or(2);
        seg = a.segRows;
        peq = a.peqRows;
        t.SetSegmentStarts(a.starts);
        t.SetSegmentStops(a.stops);
        t.SetSegmentSlopes(a.slopes);
        t.Bands = a.bands;
    } else {
        // A built-in choice clears both row tables, sets one flat segment (-1, 0, 0), and sets
        // every band to gain 0, switched on.
        seg = aeq::GridRowTable::Empty(aeq::kTargetSegMaxItem);
        peq = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
        std::vector<double> starts{-1.0}, stops{0.0}, slopes{0.0};
        t.SetSegmentStarts(starts);
        t.SetSegmentStops(stops);
        t.SetSegmentSlopes(slopes);
        t.Bands.resize(aeq::kPeqBandCount);
        for (aeq::PeqBand& b : t.Bands) {
            b.BandGain = 0.0;
            b.BandOn = true;
        }
    }
    HideTargetSegCursors();
    // The new preset starts unmodified; its rows go before the target, so the grids and the engine
    // agree.
    o.SetTargetPreset({static_cast<int16_t>(index), name, false}, kind);
    o.SetRows(AeqRowTable::TargetSeg, seg);
    o.SetRows(AeqRowTable::TargetPeq, peq);
    t.TargetOn = true;
    t.TargetKind = index < 2 ? index : kind;
    o.SetTarget(t);
    // No row stays selected in either target grid.
    for (WheelTable g : {kGridTargetSeg, kGridEQTarget}) {
        if (GridTab* grid = Grid(g)) {
            grid->setSelection(-1);
        }
    }
    LayoutTargetPanel();
    // The target cursors are switched on in every plot.
    ForPlots([](int, AeqPlot& p) { p.SetUcShowCursor(true); });
    return true;
}

bool AeqPage::SetFileTargetPost(int index)
{
    AeqWorkStateOwner& o = Owner();
    const std::optional<std::string> listed = PresetNameAt(PresetKind::PostEq, index);
    if (!listed) {
        return false;
    }
    const std::string name = *listed;
    aeq::PostEq post = o.Working().postEq;
    aeq::GridRowTable peq;
    // Index 0 is the built-in post EQ, and file entries start at 1.
    if (index >= 1) {
        const std::optional<PresetFileContent> content = ReadPreset(PresetKind::PostEq, name);
        if (!content) {
            return false;
        }
        AppliedPostEq a = ApplyPostEqFile(*content, post.Bands, Sep());
        peq = a.peqRows;
        post.Bands = a.bands;
    } else {
        peq = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
        post.Bands.resize(aeq::kPeqBandCount);
        for (size_t b = 0; b < post.Bands.size(); ++b) {
            // The built-in resets every band to the default frequency of its index.
            post.Bands[b] = aeq::PeqBand{true, 0, aeq::kDefaultBandFrequencies[b], 0.0, 1.0};
        }
    }
    // The post-EQ preset, its rows and its bands are handed over in that order.
    o.SetPostPreset({static_cast<int16_t>(index), name, false});
    o.SetRows(AeqRowTable::PostPeq, peq);
    o.SetPostEq(post);
    if (GridTab* grid = Grid(kGridEQpostTarget)) {
        grid->setSelection(-1);
    }
    LayoutPostEqPanel();
    ForPlots([](int, AeqPlot& p) { p.SetUcShowCursorPost(true); });
    return true;
}

bool AeqPage::SavePreset(PresetKind kind, const QString& typed)
{
    // Surrounding spaces are dropped, and an empty name saves nothing.
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        return false;
    }
    // Checked before any path is made from it.
    if (!IsSafeName(name)) {
        ShowMessage(Lang("StrWrongValue") + QStringLiteral(": \"") + name + QLatin1Char('"'), Lang("StrERROR"),
                    MessageIcon::Exclamation);
        return false;
    }
    const std::vector<std::string>& names = PresetNames(kind);
    // An existing name asks before it is overwritten; any answer but Yes cancels.
    if (std::find(names.begin(), names.end(), name.toStdString()) != names.end()) {
        const QString question =
            name + QLatin1Char(' ') + Lang("StrCaptionSave_5") + QStringLiteral("\r\n") + Lang("StrCaptionSave_6");
        if (ShowMessage(question, name, MessageIcon::Question, MessageButtons::YesNo) != kMessageYes) {
            return false;
        }
    }
    // The preset folder is made if it is missing, and the file is written as <name>.txt in it.
    QDir().mkpath(PresetFolder(context_.paths.aeq, kind));
    if (!WritePresetFile(kind, PresetFolder(context_.paths.aeq, kind) + QLatin1Char('/') + name + QStringLiteral(".txt"))) {
        return false;
    }
    // A written preset is listed again and becomes the current one.
    ChooseSavedPreset(kind, name);
    return true;
}

bool AeqPage::WritePresetFile(PresetKind kind, const QString& path)
{
    AeqWorkStateOwner& o = Owner();
    std::string bytes;
    if (kind == PresetKind::Target) {
        const AeqPreset p = o.TargetPreset();
        // The kind the engine receives now.
        const int kindLine = p.index < 2 ? p.index : o.TargetCurveKind();
        // The target file takes its bands from the target and its rows from the target PEQ table;
        // the post-EQ file does the same from its own pair.
        bytes = WriteTargetFile(o.Working().target, o.Rows(AeqRowTable::TargetPeq), kindLine, Sep());
    } else {
        bytes = WritePostEqFile(o.Working().postEq, o.Rows(AeqRowTable::PostPeq), Sep());
    }
    // Written through WriteFileAtomically; a failure shows the path and returns false, with
    // nothing chosen.
    if (!WriteFileAtomically(path, QByteArray::fromStdString(bytes))) {
        ShowMessage(GetLanguageText(QStringLiteral("StrMsgBox_0")) + QStringLiteral("\r\n") + path, Lang("StrERROR"),
                    MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void AeqPage::ChooseSavedPreset(PresetKind kind, const QString& name)
{
    AeqWorkStateOwner& o = Owner();
    // The lists are read from disk again first, so the new name can be found.
    o.RelistPresets();
    const std::string n = name.toStdString();
    const std::vector<std::string>& fresh = PresetNames(kind);
    const auto it = std::find(fresh.begin(), fresh.end(), n);
    // A name not found in the fresh list falls back to index 0.
    const auto index = static_cast<int16_t>(it == fresh.end() ? 0 : it - fresh.begin());
    if (kind == PresetKind::Target) {
        // A saved target keeps the present curve kind and starts unmodified.
        o.SetTargetPreset({index, n, false}, o.TargetCurveKind());
    } else {
        o.SetPostPreset({index, n, false});
    }
}

// The name dialog asks the name and the question, then writes through the
// hooks this page fills.
void AeqPage::SaveClicked(PresetKind kind) { context_.hooks.showSaveDialog(kind == PresetKind::Target ? 0 : 1); }

// ---- the tool bar's session choice ----

void AeqPage::OpenSessionMenu()
{
    const SessionList& sessions = context_.sessions;
    // With no sessions the menu does not open, and no owner is set.
    if (sessions.names.isEmpty()) {
        return;
    }
    QMenu* menu = window_.SessionMenu();
    menu->clear();
    for (int i = 0; i < sessions.names.size(); ++i) {
        QAction* a = menu->addAction(sessions.names.at(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(i == sessions.selected);
    }
    // Marks the page as owner of the next session pick.
    sessionMenuOwner_ = 0;
    UCComboLabel* combo = window_.Form().UCComboLabelSession;
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

void AeqPage::SessionMenuItemSelect(int index)
{
    SessionList& sessions = context_.sessions;
    // Out-of-range indices are ignored, and the selection is unchanged.
    if (index < 0 || index >= sessions.names.size()) {
        return;
    }
    const QString name = sessions.names.at(index);
    WizardForm& f = window_.Form();
    f.UCComboLabelSession->cCaption(name);
    // Picking the session already selected only rewrites the tool bar caption.
    if (index != sessions.selected) {
        f.UCComboSession->cCaption(name);
        const QStringList items =
            QDir(context_.paths.aeq + QStringLiteral("/Sessions/") + name)
                .entryList({QStringLiteral("*") + QString::fromLatin1(kAeqExtension)}, QDir::Files, QDir::Name);
        // An empty session leaves the listen page's list as it was.
        if (!items.isEmpty()) {
            if (GridTabFile* list = SessionGrid(window_.Form())) {
                list->RemoveAllRow();
                for (int k = 0; k < items.size(); ++k) {
                    // Each file name is added with its last four characters cut off, in the name
                    // order QDir returns.
                    list->AddAllRowUsed(k, items.at(k).left(items.at(k).size() - 4), false, true, false);
                }
                list->FinishAdd();
            }
        }
    }
    // The selection is stored even when the session's list was empty.
    sessions.selected = index;
}

// ======================================================================
// PEQ twins

GridTab* PeqTwin::Grid() const { return page_.Grid(mode_ == 0 ? kGridEQTarget : kGridEQpostTarget); }

std::vector<aeq::PeqBand> PeqTwin::Bands() const
{
    const aeq::Param& w = page_.Owner().Working();
    // The bands are padded or cut to kPeqBandCount, so any row index below it has a band.
    std::vector<aeq::PeqBand> b = mode_ == 0 ? w.target.Bands : w.postEq.Bands;
    b.resize(aeq::kPeqBandCount);
    return b;
}

// Hands the whole band list to the target or the post EQ, depending on the twin's mode.
void PeqTwin::Send(const std::vector<aeq::PeqBand>& bands)
{
    AeqWorkStateOwner& o = page_.Owner();
    if (mode_ == 0) {
        aeq::Target t = o.Working().target;
        t.Bands = bands;
        o.SetTarget(t);
    } else {
        aeq::PostEq p = o.Working().postEq;
        p.Bands = bands;
        o.SetPostEq(p);
    }
}

// Plot -1 matches no plot, so every plot shows the cursors.
void PeqTwin::ShowCursorsExcept(int plot)
{
    page_.ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            mode_ == 0 ? p.SetUcShowCursor(true) : p.SetUcShowCursorPost(true);
        }
    });
}

void PeqTwin::Apply(int plot, const std::vector<aeq::PeqBand>& bands, int band)
{
    // An invalid or switched-off band is neither sent nor shown.
    if (band < 0 || static_cast<size_t>(band) >= bands.size() || !bands[static_cast<size_t>(band)].BandOn) {
        return;
    }
    // The target places its cursors first, the post EQ sends first.
    if (mode_ == 0) {
        ShowCursorsExcept(plot);
        Send(bands);
    } else {
        Send(bands);
        ShowCursorsExcept(plot);
    }
}

void PeqTwin::SendAndShow(const std::vector<aeq::PeqBand>& bands)
{
    Send(bands);
    ShowCursorsExcept(-1);
}

void PeqTwin::Marked()
{
    AeqWorkStateOwner& o = page_.Owner();
    // Same once-only marking as MarkTargetModified, for either preset.
    AeqPreset p = mode_ == 0 ? o.TargetPreset() : o.PostPreset();
    if (p.modified) {
        return;
    }
    p.modified = true;
    mode_ == 0 ? o.SetTargetPreset(p, o.TargetCurveKind()) : o.SetPostPreset(p);
}

void PeqTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, row);
    std::vector<aeq::PeqBand> bands = Bands();
    // A row past the band list is ignored as well as one past the table.
    if (r == nullptr || static_cast<size_t>(row) >= bands.size()) {
        return;
    }
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    currentBand = row;
    aeq::PeqBand& b = bands[static_cast<size_t>(row)];
    // The band takes all three typed values and is switched on; unreadable text becomes 0.
    b.BandGain = Num(r->strCol2);
    b.BandQ = Num(r->strCol3);
    b.BandFreq = Num(r->strCol1);
    b.BandOn = true;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, t1, t2, t3);
    }
    // Plot 0 is passed as the source, so plot 0 does not show the cursors again.
    Apply(0, bands, row);
    Marked();
}

void PeqTwin::Dragged(int plot, int band, double frequency, double gain)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, band);
    std::vector<aeq::PeqBand> bands = Bands();
    if (r == nullptr || static_cast<size_t>(band) >= bands.size()) {
        return;
    }
    // The row texts show whole hertz and a tenth of a dB, while the band keeps the exact dragged
    // values: 1234.6 Hz and -3.27 dB send those values and show 1235 and -3.3.
    const std::string f = Txt(RoundHalfEven(frequency));
    const std::string g = Txt(aeq::RoundDecimals(gain, 1));
    // A drag that changes neither text hands nothing, but the grid still selects the band.
    if (f != r->strCol1 || g != r->strCol2) {
        aeq::PeqBand& b = bands[static_cast<size_t>(band)];
        r->strCol1 = f;
        r->strCol2 = g;
        // Q is not dragged; its text is rewritten from the band.
        r->strCol3 = Txt(b.BandQ);
        r->RowEnabled = true;
        currentBand = band;
        b.BandGain = gain;
        b.BandFreq = frequency;
        b.BandOn = true;
        page_.Owner().SetRows(Table(), rows);
        if (GridTab* grid = Grid()) {
            grid->RefreshRow(band, QString::fromStdString(f), QString::fromStdString(g), QString::fromStdString(r->strCol3));
        }
        Apply(plot, bands, currentBand);
        Marked();
    }
    if (GridTab* grid = Grid()) {
        grid->setSelection(currentBand);
    }
}

void PeqTwin::Picked(int plot, int band)
{
    currentBand = band;
    // A pick only moves the current band and shows the cursors on the other plots; nothing is
    // sent.
    ShowCursorsExcept(plot);
}

void PeqTwin::Select(int row)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    ClearGridRowFlags(rows);
    aeq::GridRow* r = RowAt(rows, row);
    if (r != nullptr) {
        rows.SelectedItem = static_cast<int16_t>(row);
        r->RowSelected = true;
    }
    page_.Owner().SetRows(Table(), rows);
    // Every plot loses its PEQ focus, and only an enabled row gets it back.
    const bool enabled = r != nullptr && r->RowEnabled;
    page_.ForPlots([&](int, AeqPlot& p) {
        CalcParamMarkers& m = p.Markers();
        mode_ == 0 ? m.LostFocusPEQ() : m.LostFocusPEQPost();
        if (enabled) {
            mode_ == 0 ? m.SetFocusPEQ(row) : m.SetFocusPEQPost(row);
        }
    });
}

void PeqTwin::Add()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    NoGrid none;
    // A refused add changes nothing; afterwards no row is selected and the plots lose PEQ focus.
    if (!AddGridRow(rows, none)) {
        return;
    }
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) { mode_ == 0 ? p.Markers().LostFocusPEQ() : p.Markers().LostFocusPEQPost(); });
}

void PeqTwin::Remove()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    std::vector<aeq::PeqBand> bands = Bands();
    GridTab* g = Grid();
    if (rows.SelectedItem < 0) {
        if (!AskRemove(true)) {
            return;
        }
        // Remove-all clears the rows and sets every band to gain 0, switched on.
        ClearAll(rows);
        for (aeq::PeqBand& b : bands) {
            b.BandGain = 0.0;
            b.BandOn = true;
        }
        if (g != nullptr) {
            g->RemoveRow(true, 0);
        }
    } else {
        if (!AskRemove(false)) {
            return;
        }
        const int r = rows.SelectedItem;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        // The removed band's gain is zeroed before RemoveGridRow shifts the following bands up
        // through LocalBands.
        bands[static_cast<size_t>(r)].BandGain = 0.0;
        NoGrid none;
        LocalBands local(bands);
        RemoveGridRow(rows, r, none, RowTableKind::Peq, &local, QString());
    }
    page_.Owner().SetRows(Table(), rows);
    // The bands are sent and shown on every plot, and then the preset is marked modified.
    SendAndShow(bands);
    if (g != nullptr) {
        g->setSelection(-1);
    }
    Marked();
}

void PeqTwin::LostFocus()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    ClearGridRowFlags(rows);
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) { mode_ == 0 ? p.Markers().LostFocusPEQ() : p.Markers().LostFocusPEQPost(); });
}

// ======================================================================
// Smoothing twins

GridTab* SmoothTwin::Grid() const { return page_.Grid(family_ == 0 ? kGridSmoothMagn : kGridSmoothPhase); }

void SmoothTwin::Focus(int row)
{
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusSmoothMagn(row) : p.Markers().SetFocusSmoothPhase(row);
    });
}

void SmoothTwin::LostFocusAll()
{
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().LostFocusSmoothMagn() : p.Markers().LostFocusSmoothPhase();
    });
}

// Takes the table by value, so it can put the default row into its copy when the table is empty.
void SmoothTwin::Send(aeq::GridRowTable rows)
{
    const auto walk = [](const aeq::GridRowTable& t, aeq::Smoothing& s) {
        std::vector<double> starts, stops, widths;
        for (const aeq::GridRow& r : t.Rows) {
            // Only added and enabled rows with both frequency texts filled become segments; the
            // width name is looked up in kWidths.
            if (r.RowAdded && r.RowEnabled && !r.strCol1.empty() && !r.strCol2.empty()) {
                starts.push_back(Num(r.strCol1));
                stops.push_back(Num(r.strCol2));
                widths.push_back(WidthValue(r.strCol3));
            }
        }
        s.SetSegmentStarts(starts);
        s.SetSegmentStops(stops);
        s.SetSegmentWidths(widths);
        return !starts.empty();
    };
    AeqWorkStateOwner& o = page_.Owner();
    aeq::Smoothing s = family_ == 0 ? o.Working().smoothMagn : o.Working().smoothPhase;
    if (!walk(rows, s)) {
        // Never sent empty: the default row first.
        const std::string off = page_.Context().texts.onOff.value(0, QStringLiteral("OFF")).toStdString();
        ClearAll(rows);
        rows.Rows[0] = aeq::GridRow{"0", "24000", off, true, true, true};
        rows.LastItem = 0;
        if (GridTab* g = Grid()) {
            g->RemoveRow(true, 0);
        }
        walk(rows, s);
    }
    // The rows are handed over before the smoothing object, so the grid shows the row that was
    // sent.
    o.SetRows(Table(), rows);
    family_ == 0 ? o.SetSmoothMagn(s) : o.SetSmoothPhase(s);
    page_.ForPlots([](int, AeqPlot& p) { p.SetUcShowCursorSmooth(true); });
}

void SmoothTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return;
    }
    const bool selected = r->RowSelected;
    *r = aeq::GridRow{t1.toStdString(), t2.toStdString(), t3.toStdString(), true, true, true};
    (void)selected;
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, t1, t2, t3);
    }
    // Focus follows only when the stored selected row is enabled; the focus goes to the edited
    // row.
    Send(rows);
    const aeq::GridRowTable& now = page_.Owner().Rows(Table());
    const int s = now.SelectedItem;
    if (s >= 0 && static_cast<size_t>(s) < now.Rows.size() && now.Rows[static_cast<size_t>(s)].RowEnabled) {
        Focus(row);
    }
}

void SmoothTwin::Dragged(double start, double stop)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    const int s = rows.SelectedItem;
    // The markers stand for the stored selected row; without a valid one the drag changes nothing.
    aeq::GridRow* r = RowAt(rows, s);
    // The markers stand for the selected row; with none there is nothing to move.
    if (r == nullptr) {
        return;
    }
    // Both ends are rounded to whole hertz; the table is sent only when a text changes.
    const std::string a = Txt(RoundHalfEven(start));
    const std::string b = Txt(RoundHalfEven(stop));
    if (b != r->strCol2 || a != r->strCol1) {
        r->strCol1 = a;
        r->strCol2 = b;
        if (GridTab* g = Grid()) {
            g->RefreshRow(s, QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(r->strCol3));
        }
        Send(rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(s);
    }
}

void SmoothTwin::Select(int row)
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    ClearGridRowFlags(rows);
    aeq::GridRow* r = RowAt(rows, row);
    if (r != nullptr) {
        rows.SelectedItem = static_cast<int16_t>(row);
        r->RowSelected = true;
    }
    page_.Owner().SetRows(Table(), rows);
    // Only an enabled row gets marker focus.
    if (r != nullptr && r->RowEnabled) {
        Focus(row);
    }
}

void SmoothTwin::Add()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    if (rows.LastItem < 0) {
        rows.LastItem = 0;
    }
    NoGrid none;
    if (!AddGridRow(rows, none)) {
        return;
    }
    // After an add no row is selected, and every plot loses smoothing focus.
    rows.SelectedItem = -1;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    LostFocusAll();
}

void SmoothTwin::Remove()
{
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    rows.SelectedItem = static_cast<int16_t>(FindSelectedRow(rows));
    if (rows.SelectedItem < 0) {
        if (!AskRemove(true)) {
            return;
        }
        // Send puts the default row in.
        ClearAll(rows);
    } else {
        if (!AskRemove(false)) {
            return;
        }
        const int r = rows.SelectedItem;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        NoGrid none;
        const QString off = page_.Context().texts.onOff.value(0, QStringLiteral("OFF"));
        // The removed row's place is closed up by RemoveGridRow, which uses the OFF text for the
        // width it fills in.
        RemoveGridRow(rows, r, none, RowTableKind::Smoothing, nullptr, off);
    }
    rows.SelectedItem = -1;
    // Send then applies the edited table, or the default row when nothing is left.
    Send(rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
}

void SmoothTwin::LostFocus()
{
    const CalcPlotShared& shared = page_.Context().plotShared;
    // A smoothing marker drag takes focus from the grid; while it runs the selection is kept.
    if (family_ == 0 ? shared.smoothMagnDragActive : shared.smoothPhaseDragActive) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Table());
    ClearGridRowFlags(rows);
    rows.SelectedItem = -1;
    page_.Owner().SetRows(Table(), rows);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    LostFocusAll();
}

// ======================================================================
// Correction twins

GridTab* CorrTwin::Grid() const { return page_.Grid(family_ == 0 ? kGridAEQMagn : kGridAEQPhase); }

const aeq::Correction& CorrTwin::Object() const
{
    const aeq::Param& w = page_.Owner().Working();
    return family_ == 0 ? w.magnCorr : w.phaseCorr;
}

void CorrTwin::Hand(const aeq::Correction& c)
{
    family_ == 0 ? page_.Owner().SetMagnCorr(c) : page_.Owner().SetPhaseCorr(c);
}

// Boxes 0-1 are the magnitude pair and 2-3 the phase pair; k 0 is the minimum and k 1 the maximum.
QLineEdit* CorrTwin::Box(int k) const { return page_.Window().Form().TextFreqMinMax[static_cast<size_t>(2 * family_ + k)]; }

void CorrTwin::LeaveAuto(aeq::Correction& c, aeq::GridRowTable& manual)
{
    // Only leaves the automatic points when they are in force; then the grid's auto button goes
    // off, and the manual copy is replaced by the automatic rows, so editing starts from the
    // proposal.
    if (!c.AutoPoints) {
        return;
    }
    c.AutoPoints = false;
    if (GridTab* g = Grid()) {
        g->BtnAutoCorr(false);
    }
    manual = page_.Owner().Rows(Automatic());
}

void CorrTwin::SendBands(aeq::Correction& c, const aeq::GridRowTable& rows)
{
    // Resizes the band list to kCorrBandCount first; only rows that exist in both are written.
    c.Bands.resize(aeq::kCorrBandCount);
    for (size_t i = 0; i < c.Bands.size() && i < rows.Rows.size(); ++i) {
        const aeq::GridRow& r = rows.Rows[i];
        aeq::CorrBand& b = c.Bands[i];
        if (r.RowAdded && r.RowEnabled) {
            b.CorrFreq = Num(r.strCol1);
            if (const std::optional<double> bw = BwValue(r.strCol2)) {
                b.CorrBw = *bw;
            }
            // The amount text is a percentage: "80" gives 0.8.
            b.CorrAmount = Num(r.strCol3) * 0.01;
        } else {
            // An unused band gets amount 1.0, and keeps its frequency and width.
            b.CorrAmount = 1.0;
        }
    }
}

void CorrTwin::PlotsLostFocusAndShow()
{
    page_.ForPlots([&](int, AeqPlot& p) {
        CalcParamMarkers& m = p.Markers();
        if (family_ == 0) {
            m.LostFocusAeqCorrCur();
            m.ShowCursorAeqCorrCur();
        } else {
            m.LostFocusAeqCorrCurPhase();
            m.ShowCursorAeqCorrCurPhase();
        }
    });
}

void CorrTwin::Add()
{
    aeq::Correction c = Object();
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    // Adding a row also leaves automatic mode, so the row goes into the proposal's copy.
    LeaveAuto(c, rows);
    NoGrid none;
    if (!AddGridRow(rows, none)) {
        return;
    }
    rows.SelectedItem = -1;
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    // The automatic table loses its selection too, so neither table holds one.
    aeq::GridRowTable automatic = page_.Owner().Rows(Automatic());
    automatic.SelectedItem = -1;
    page_.Owner().SetRows(Automatic(), automatic);
    Hand(c);
    // The grid may have grown, so the panel is laid out again.
    page_.LayoutAeqPanel();
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
}

void CorrTwin::Remove()
{
    aeq::Correction c = Object();
    const bool automatic = c.AutoPoints;
    aeq::GridRowTable shown = page_.Owner().Rows(automatic ? Automatic() : Manual());
    // The selection is read from the table on show, which is the automatic one while it is in
    // force.
    const int r = FindSelectedRow(shown);
    if (!AskRemove(r < 0)) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    if (r < 0) {
        // Remove-all keeps one row: row 0 with 1000, 1/3, 100 and its first two flags set; the
        // rest is cleared.
        for (size_t i = 1; i < rows.Rows.size(); ++i) {
            rows.Rows[i] = aeq::GridRow{};
        }
        rows.Rows[0] = aeq::GridRow{"1000", "1/3", "100", true, true, false};
        rows.LastItem = 0;
    } else {
        // Counted before the removal, so the last remaining row can be recognised.
        const bool onlyRow = std::count_if(rows.Rows.begin(), rows.Rows.end(),
                                           [](const aeq::GridRow& x) { return x.RowAdded; }) == 1;
        rows.Rows[static_cast<size_t>(r)] = aeq::GridRow{};
        NoGrid none;
        RemoveAeqMagnRow(rows, r, none);
        // The last row gone: row 0 keeps its default texts but stays hidden.
        if (onlyRow) {
            rows.Rows[0] = aeq::GridRow{"1000", "1/3", "100", false, false, false};
            rows.LastItem = -1;
        }
    }
    rows.SelectedItem = -1;
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    aeq::GridRowTable autoRows = page_.Owner().Rows(Automatic());
    autoRows.SelectedItem = -1;
    page_.Owner().SetRows(Automatic(), autoRows);
    Hand(c);
    page_.LayoutAeqPanel();
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    PlotsLostFocusAndShow();
}

void CorrTwin::Auto()
{
    aeq::Correction c = Object();
    // Toggles the automatic points, and the grid's auto button follows at once.
    c.AutoPoints = !c.AutoPoints;
    if (GridTab* g = Grid()) {
        g->BtnAutoCorr(c.AutoPoints);
    }
    aeq::GridRowTable manual = page_.Owner().Rows(Manual());
    if (!c.AutoPoints) {
        // The user's bands as the band objects hold them.
        for (size_t i = 0; i < manual.Rows.size() && i < c.Bands.size(); ++i) {
            aeq::GridRow& r = manual.Rows[i];
            const aeq::CorrBand& b = c.Bands[i];
            r.strCol1 = Txt(b.CorrFreq);
            if (const std::optional<std::string> t = BwText(b.CorrBw)) {
                r.strCol2 = *t;
            }
            r.strCol3 = Txt(b.CorrAmount * 100);
        }
    }
    // Both tables lose their flags and selection, so no stale focus survives the switch.
    ClearGridRowFlags(manual);
    manual.SelectedItem = -1;
    aeq::GridRowTable automatic = page_.Owner().Rows(Automatic());
    ClearGridRowFlags(automatic);
    automatic.SelectedItem = -1;
    page_.Owner().SetRows(Manual(), manual);
    page_.Owner().SetRows(Automatic(), automatic);
    if (c.AutoPoints) {
        // Entering automatic mode fills the proposal from the engine's last curves before the
        // object is handed over.
        FillAuto();
    }
    Hand(c);
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    PlotsLostFocusAndShow();
}

void CorrTwin::FillAuto()
{
    const aeq::AeqResultCurves& curves = page_.Owner().Store().curves;
    const aeq::Curve& f = family_ == 0 ? curves.MagnCorrSugFreq : curves.PhaseCorrSugFreq;
    const aeq::Curve& a = family_ == 0 ? curves.MagnCorrSugAmount : curves.PhaseCorrSugAmount;
    const aeq::Curve& bw = family_ == 0 ? curves.MagnCorrSugBw : curves.PhaseCorrSugBw;
    aeq::GridRowTable rows = page_.Owner().Rows(Automatic());
    // Before the engine's first proposal the lists hold one 0: no rows.
    const bool none = f.empty() || (f.size() == 1 && f[0] == 0.0);
    // n is the shortest of the three curves and the table, so rows are filled only where all
    // values exist.
    const size_t n = none ? 0 : std::min({f.size(), a.size(), bw.size(), rows.Rows.size()});
    rows.LastItem = -1;
    rows.SelectedItem = -1;
    for (size_t j = 0; j < rows.Rows.size(); ++j) {
        aeq::GridRow& r = rows.Rows[j];
        if (j < n) {
            r.RowAdded = r.RowEnabled = true;
            r.RowSelected = false;
            r.strCol1 = Txt(f[j]);
            if (const std::optional<std::string> t = BwText(bw[j])) {
                r.strCol2 = *t;
            }
            r.strCol3 = Txt(a[j] * 100);
            rows.LastItem = static_cast<int16_t>(j);
        } else {
            // Rows past the proposal go back to the hidden default 1000, 1/3, 100.
            r = aeq::GridRow{"1000", "1/3", "100", false, false, false};
        }
    }
    page_.Owner().SetRows(Automatic(), rows);
}

void CorrTwin::CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3)
{
    aeq::Correction c = Object();
    // The mode is read before LeaveAuto, which switches it off.
    const bool automatic = c.AutoPoints;
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    aeq::GridRow* r = RowAt(rows, row);
    if (r == nullptr) {
        return;
    }
    r->strCol1 = t1.toStdString();
    r->strCol2 = t2.toStdString();
    r->strCol3 = t3.toStdString();
    // In automatic mode the flags copied from the proposal stand; in manual mode the edited row is
    // always made active.
    if (!automatic) {
        r->RowAdded = r->RowEnabled = true;
    }
    rows.SelectedItem = static_cast<int16_t>(row);
    SendBands(c, rows);
    page_.Owner().SetRows(Manual(), rows);
    Hand(c);
    page_.ForPlots([&](int, AeqPlot& p) {
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const aeq::GridRow& x = rows.Rows[i];
            // After leaving automatic mode every active row's cursor is redrawn, since all of them
            // came from the proposal; in manual mode only the edited row's cursor is.
            if ((automatic || static_cast<int>(i) == row) && x.RowAdded && x.RowEnabled) {
                family_ == 0 ? p.Markers().SetCursorAeqCorrCur(static_cast<int>(i), Num(x.strCol1), Num(x.strCol3))
                             : p.Markers().SetCursorAeqCorrCurPhase(static_cast<int>(i), Num(x.strCol1), Num(x.strCol3));
            }
        }
    });
    page_.LayoutAeqPanel();
    if (r->RowAdded && r->RowEnabled) {
        page_.ForPlots([&](int, AeqPlot& p) {
            family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
        });
    }
}

void CorrTwin::Select(int row)
{
    // Selects in whichever table the grid shows now.
    const AeqRowTable table = Object().AutoPoints ? Automatic() : Manual();
    aeq::GridRowTable rows = page_.Owner().Rows(table);
    ClearGridRowFlags(rows);
    if (aeq::GridRow* r = RowAt(rows, row)) {
        rows.SelectedItem = static_cast<int16_t>(row);
        r->RowSelected = true;
    }
    page_.Owner().SetRows(table, rows);
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
    });
}

void CorrTwin::LostFocus()
{
    const CalcPlotShared& shared = page_.Context().plotShared;
    // During an amount drag the selection and focus are kept.
    if (family_ == 0 ? shared.amountMagnDragActive : shared.amountPhaseDragActive) {
        return;
    }
    for (AeqRowTable t : {Manual(), Automatic()}) {
        aeq::GridRowTable rows = page_.Owner().Rows(t);
        ClearGridRowFlags(rows);
        rows.SelectedItem = -1;
        page_.Owner().SetRows(t, rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(-1);
    }
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().LostFocusAeqCorrCur() : p.Markers().LostFocusAeqCorrCurPhase();
    });
}

void CorrTwin::PointPressed(int /*plot*/, int row)
{
    // Both tables take the row as selected; only the flags are left as they were.
    for (AeqRowTable t : {Manual(), Automatic()}) {
        aeq::GridRowTable rows = page_.Owner().Rows(t);
        rows.SelectedItem = static_cast<int16_t>(row);
        page_.Owner().SetRows(t, rows);
    }
    if (GridTab* g = Grid()) {
        g->setSelection(row);
    }
    const aeq::GridRowTable& shown = page_.Owner().Rows(Object().AutoPoints ? Automatic() : Manual());
    // Focus only for a row that exists and is enabled in the table on show.
    if (row < 0 || static_cast<size_t>(row) >= shown.Rows.size() || !shown.Rows[static_cast<size_t>(row)].RowEnabled) {
        return;
    }
    page_.ForPlots([&](int, AeqPlot& p) {
        family_ == 0 ? p.Markers().SetFocusAeqCorrCur(row) : p.Markers().SetFocusAeqCorrCurPhase(row);
    });
}

void CorrTwin::PointDragged(int plot, int row, double frequency, double amount)
{
    aeq::Correction c = Object();
    const bool automatic = c.AutoPoints;
    const std::string f = Txt(frequency);
    const std::string a = Txt(amount);
    // Compared with the row on show: the proposal's while it is in force.
    const aeq::GridRowTable& shown = page_.Owner().Rows(automatic ? Automatic() : Manual());
    // An index outside the table on show is ignored.
    if (row < 0 || static_cast<size_t>(row) >= shown.Rows.size()) {
        return;
    }
    const aeq::GridRow& was = shown.Rows[static_cast<size_t>(row)];
    // A drag that changes neither the frequency nor the amount text hands nothing.
    if (was.strCol1 == f && was.strCol3 == a) {
        return;
    }
    aeq::GridRowTable rows = page_.Owner().Rows(Manual());
    LeaveAuto(c, rows);
    aeq::GridRow& r = rows.Rows[static_cast<size_t>(row)];
    r.strCol1 = f;
    r.strCol3 = a;
    // A drag in automatic mode sends every band of the copied proposal. In manual mode only the
    // dragged band changes, its amount being the percentage sent times 0.01.
    if (automatic) {
        SendBands(c, rows);
    } else {
        r.RowAdded = r.RowEnabled = true;
        c.Bands.resize(aeq::kCorrBandCount);
        aeq::CorrBand& b = c.Bands[static_cast<size_t>(row)];
        b.CorrFreq = Num(f);
        if (const std::optional<double> bw = BwValue(r.strCol2)) {
            b.CorrBw = *bw;
        }
        b.CorrAmount = amount * 0.01;
    }
    rows.SelectedItem = static_cast<int16_t>(row);
    page_.Owner().SetRows(Manual(), rows);
    if (GridTab* g = Grid()) {
        g->RefreshRow(row, QString::fromStdString(r.strCol1), QString::fromStdString(r.strCol2),
                      QString::fromStdString(r.strCol3));
    }
    Hand(c);
    page_.LayoutAeqPanel();
    // The other plots get focus and cursors only for an active row; the dragging plot is skipped.
    if (!(r.RowAdded && r.RowEnabled)) {
        return;
    }
    page_.ForPlots([&](int j, AeqPlot& p) {
        if (j == plot) {
            return;
        }
        CalcParamMarkers& m = p.Markers();
        if (family_ == 0) {
            m.SetFocusAeqCorrCur(row);
            m.ShowCursorAeqCorrCur();
        } else {
            m.SetFocusAeqCorrCurPhase(row);
            m.ShowCursorAeqCorrCurPhase();
        }
    });
}

void CorrTwin::ShowRange()
{
    const aeq::Correction& c = Object();
    // The engine's proposal once there is one; the user's limits before.
    if (c.AutoRange && (c.AutoMinFreq != 0.0 || c.AutoMaxFreq != 0.0)) {
        PutText(Box(0), FormatNumber(RoundHalfEven(c.AutoMinFreq)));
        PutText(Box(1), FormatNumber(RoundHalfEven(c.AutoMaxFreq)));
    } else {
        PutText(Box(0), FormatNumber(c.MinFreq));
        PutText(Box(1), FormatNumber(c.MaxFreq));
    }
    page_.Window().Form().UCLabelAutoFreq[static_cast<size_t>(family_)]->eStatus(c.AutoRange ? 1 : 0,
                                                                                  page_.Context().texts.enable);
}

void CorrTwin::RangeEntered(int box)
{
    // The family was chosen by box / 2 at connection; box % 2 says min (0) or max (1).
    const int k = box % 2;
    QLineEdit* own = Box(k);
    QLineEdit* other = Box(1 - k);
    const std::optional<double> v = ReadNumber(own->text());
    aeq::Correction c = Object();
    if (!v) {
        WrongValue("StrFrequencylc", MessageIcon::Exclamation);
        PutText(own, FormatNumber(k == 0 ? c.MinFreq : c.MaxFreq));
        return;
    }
    const std::optional<double> pair = ReadNumber(other->text());
    if (k == 0) {
        // A minimum above the maximum takes the maximum's text, then at least 20: typing 500 with
        // a max of 300 gives 300, and typing 10 gives 20.
        if (pair && *pair < *v) {
            own->setText(other->text());
        }
        if (ReadNumber(own->text()).value_or(0) < 20) {
            own->setText(QStringLiteral("20"));
        }
    } else {
        // A maximum below the minimum takes the minimum's text, then at most 20000.
        if (pair && *pair > *v) {
            own->setText(other->text());
        }
        if (ReadNumber(own->text()).value_or(0) > 20000) {
            own->setText(QStringLiteral("20000"));
        }
    }
    c.MinFreq = ReadNumber(Box(0)->text()).value_or(c.MinFreq);
    c.MaxFreq = ReadNumber(Box(1)->text()).value_or(c.MaxFreq);
    // Entering a limit by hand turns auto range off.
    c.AutoRange = false;
    Hand(c);
    FocusCorrCursors();
}

void CorrTwin::ToggleAutoRange()
{
    aeq::Correction c = Object();
    c.AutoRange = !c.AutoRange;
    // Handing the object over is enough; only the cursors are refocused here.
    Hand(c);  // the boxes and the button follow the owner's signal
    FocusCorrCursors();
}

void CorrTwin::RangeDropped(int plot, double low, double high)
{
    PutText(Box(0), FormatNumber(low));
    PutText(Box(1), FormatNumber(high));
    // An inverted drop makes the minimum equal the maximum.
    if (high < low) {
        Box(0)->setText(Box(1)->text());
    }
    aeq::Correction c = Object();
    c.MinFreq = ReadNumber(Box(0)->text()).value_or(low);
    c.MaxFreq = ReadNumber(Box(1)->text()).value_or(high);
    // A dropped range is a user range, so auto range goes off; the other plots refocus.
    c.AutoRange = false;
    Hand(c);
    page_.ForPlots([&](int i, AeqPlot& p) {
        if (i != plot) {
            family_ == 0 ? p.SetFocusCorrMagn() : p.SetFocusCorrPhase();
        }
    });
}

void CorrTwin::FocusCorrCursors()
{
    page_.ForPlots([&](int, AeqPlot& p) { family_ == 0 ? p.SetFocusCorrMagn() : p.SetFocusCorrPhase(); });
}

void CorrTwin::ToggleShow()
{
    const aeq::DeviceViewRecord& v = page_.Owner().DeviceView();
    const bool on = family_ == 0 ? v.showMagnBands : v.showPhaseBands;
    page_.Owner().SetShowCorrCursors(family_, !on);
    ApplyShowCorrCursors();
}

void CorrTwin::ApplyShowCorrCursors()
{
    const aeq::DeviceViewRecord& v = page_.Owner().DeviceView();
    const bool on = family_ == 0 ? v.showMagnBands : v.showPhaseBands;
    page_.Window().Form().UCLabelShow[static_cast<size_t>(family_)]->eStatus(on ? 1 : 0, page_.Context().texts.show);
    page_.ForPlots([&](int, AeqPlot& p) {
        // The magnitude family hides the plot cursors only when the target and post-EQ cursors are
        // not both on; the phase family follows its flag directly.
        p.SetUcPlotEnabled(true);
        if (family_ == 0) {
            if (on) {
                p.ShowCursor(true);
            } else if (!(p.ucShowCursor() && p.ucShowCursorPost())) {
                p.ShowCursor(false);
            }
        } else {
            p.ShowCursor(on);
        }
    });
    // Turning the bands on refocuses the range cursors, and every plot then redraws the family's
    // amount cursors.
    if (on) {
        FocusCorrCursors();
    }
    page_.ForPlots([&](int, AeqPlot& p) { family_ == 0 ? p.ShowCursorAeqCorrCur() : p.ShowCursorAeqCorrCurPhase(); });
}

} // namespace olvo::wizard
