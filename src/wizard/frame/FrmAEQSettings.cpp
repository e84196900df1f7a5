/*
 * Builds and runs the settings dialog. The constructor lays out the menu column and the PLOT page
 * in twips, wires every click, and fills the working copy from the colours in use before it starts
 * the one-second blink timer. A colour pick changes only work_ and its swatch. BlinkTick compares
 * work_ with the colours in use and sets pending_, which Apply and Cancel check first. Apply hands
 * work_ to the TraceColorState, which applies and saves it. The layout reset goes straight to the
 * context's plot hooks.
 */
#include "wizard/frame/FrmAEQSettings.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "wizard/plots/WizardPlotView.h"
#include "wizard/formats/TraceColorFile.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardForm.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace olvo::wizard {

namespace {

const QColor kPanel(32, 32, 32);
const QColor kHeading(128, 128, 128);
// The colour rows: swatch and caption, one row every 420 twips from 2460
// down, so that all eleven stand inside the page above the reset button.
constexpr double kRowTop = 2460;
constexpr double kRowPitch = 420;

// Packs a QColor into the file's 0x00BBGGRR layout with the top byte 0, as DecodeTraceColors
// demands. For example, red 255, green 128 and blue 0 give 0x000080FF.
uint32_t ToBgr(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// With a width, the caption is centred in a fixed box 360 twips high; without one, it sizes itself
// and only its top-left corner is placed.
SkinLabel* Heading(QWidget* parent, const QString& caption, double points, double left, double top, double width = 0)
{
    auto* l = new SkinLabel(parent);
    l->SetFontPointSize(points);
    l->SetBold(true);
    l->SetTextColour(kHeading);
    l->SetCaption(caption);
    if (width > 0) {
        l->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
        SetTwips(l, left, top, width, 360);
    } else {
        l->SetAutoSize(true);
        l->move(TwipsToPixels(left), TwipsToPixels(top));
    }
    return l;
}

// Every button of the window is built here: placed in twips, then initialised with kPanel and the
// given starting status.
UCButton* Button(QWidget* parent, const QString& caption, const QString& tip, short status, double left, double top,
                 double width)
{
    auto* b = new UCButton(parent);
    b->move(TwipsToPixels(left), TwipsToPixels(top));
    b->Initialize(caption, 10, tip, status, kPanel, Qt::black, true, 420, width);
    return b;
}

} // namespace

const std::array<const char*, kTraceColorSlots>& TraceColorRowCaptions()
{
    static const std::array<const char*, kTraceColorSlots> kCaptions = {
        "IR", "IR-C", "IR-C WIN", "AEQ", "IR-C Equalized", "IR-CS Equalized", "IR-S", "IR-CS", "Target", "PostEQ",
        "Target + PostEQ"};
    return kCaptions;
}

FrmAEQSettings::FrmAEQSettings(SettingsWindowSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(Text("StrAeqSet_3"));
    setFixedSize(TwipsToPixels(8850), TwipsToPixels(8700));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setModal(true);
    // The dialog is centred on the primary screen's free area; with no screen it keeps the place
    // Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The menu column.
    auto* shape = new QWidget(this);
    shape->setAutoFillBackground(true);
    QPalette sp = shape->palette();
    sp.setColor(QPalette::Window, kPanel);
    shape->setPalette(sp);
    SetTwips(shape, 90, 90, 2025, 8415);
    Heading(this, Text("StrAeqSet_0"), 13.5, 90, 150, 2025);
    settingsPage_ = Button(this, Text("StrPLOT"), Text("StrAeqSet_4"), 1, 180, 840, 1845);
    exit_ = Button(this, Text("StrCLOSE"), Text("StrAeqSet_5"), 0, 180, 7860, 1845);
    // Closing is a plain reject, so a pending working copy is dropped without a question.
    connect(exit_, &ButtonBase::Click, this, &QDialog::reject);

    // The PLOT page.
    frame_ = new QWidget(this);
    frame_->setAutoFillBackground(true);
    frame_->setPalette(sp);
    SetTwips(frame_, 2250, 90, 6465, 8415);
    Heading(frame_, Text("StrPLOT"), 13.5, 0, 150, 6465);
    Heading(frame_, Text("StrAeqSet_1"), 9.75, 300, 690);
    resetTraces_ = Button(frame_, Text("StrRESET"), Text("StrAeqSet_7"), 0, 300, 1050, 1605);
    Heading(frame_, Text("StrAeqSet_2"), 9.75, 300, 1980);
    // Row i stands kRowTop + kRowPitch·i twips down, so slot 10 sits at 2460 + 4200 = 6660, above
    // the colour reset button at 6990.
    for (int i = 0; i < kTraceColorSlots; ++i) {
        const double top = kRowTop + kRowPitch * i;
        auto* swatch = new SkinLabel(frame_);
        SetTwips(swatch, 300, top, 465, 240);
        swatch->SetHandPointer(true);
        auto* caption = new SkinLabel(frame_);
        caption->SetFontPointSize(9.75);
        caption->SetBold(true);
        caption->SetTextColour(QColor(192, 192, 192));
        caption->SetAutoSize(true);
        caption->SetCaption(QString::fromLatin1(TraceColorRowCaptions()[static_cast<size_t>(i)]));
        caption->move(TwipsToPixels(960), TwipsToPixels(top + 15));
        caption->SetHandPointer(true);
        // The swatch and the caption both open the chooser for the same slot, with the index
        // captured by value.
        connect(swatch, &SkinLabel::Clicked, this, [this, i] { ChooseTraceColor(i); });
        connect(caption, &SkinLabel::Clicked, this, [this, i] { ChooseTraceColor(i); });
        swatches_[static_cast<size_t>(i)] = swatch;
        captions_[static_cast<size_t>(i)] = caption;
    }
    resetColor_ = Button(frame_, Text("StrRESET"), Text("StrAeqSet_6"), 0, 270, 6990, 1605);
    cancel_ = Button(frame_, Text("StrCANCEL"), QString(), 0, 2940, 7860 - 90, 1605);
    apply_ = Button(frame_, Text("StrAPPLY"), QString(), 0, 4710, 7860 - 90, 1605);
    connect(resetTraces_, &ButtonBase::Click, this, &FrmAEQSettings::ClickResetTraces);
    connect(resetColor_, &ButtonBase::Click, this, &FrmAEQSettings::ClickResetColor);
    connect(cancel_, &ButtonBase::Click, this, &FrmAEQSettings::ClickCancel);
    connect(apply_, &ButtonBase::Click, this, &FrmAEQSettings::ClickApply);

    // The working copy is filled before the timer starts, so the first tick finds it equal to the
    // colours in use and nothing blinks.
    ShowTraceColors();
    timerBlink_ = new QTimer(this);
    timerBlink_->setInterval(1000);
    connect(timerBlink_, &QTimer::timeout, this, &FrmAEQSettings::BlinkTick);
    timerBlink_->start();
}

FrmAEQSettings::~FrmAEQSettings() = default;

void FrmAEQSettings::ShowTraceColors()
{
    // Without a TraceColorState the copy holds the defaults and BlinkTick never sets pending_, so
    // Apply and Cancel do nothing.
    work_ = setup_.colours != nullptr ? setup_.colours->Colors() : DefaultTraceColors();
    for (int i = 0; i < kTraceColorSlots; ++i)
        PaintSwatch(i);
}

void FrmAEQSettings::PaintSwatch(int slot)
{
    swatches_[static_cast<size_t>(slot)]->SetBackColour(BgrColour(work_[static_cast<size_t>(slot)]));
}

bool FrmAEQSettings::Confirm(const QString& title) const
{
    return ShowMessage(Text("StrAreyuoSure"), title, MessageIcon::None, MessageButtons::YesNo) == kMessageYes;
}

void FrmAEQSettings::ChooseTraceColor(int slot)
{
    // A chooser that is not set, or a cancelled or invalid colour, leaves the copy and its swatch
    // unchanged.
    if (slot < 0 || slot >= kTraceColorSlots)
        return;
    std::optional<QColor> chosen;
    if (setup_.chooseColor)
        chosen = setup_.chooseColor(this);
    if (!chosen || !chosen->isValid())
        return;   // cancelled: nothing changes
    work_[static_cast<size_t>(slot)] = ToBgr(*chosen);
    PaintSwatch(slot);
}

void FrmAEQSettings::BlinkTick()
{
    // Recomputed from scratch every tick, so a copy set back to the colours in use by hand also
    // stops the blinking.
    pending_ = setup_.colours != nullptr && work_ != setup_.colours->Colors();
    if (pending_) {
        // Status 1 and 0 alternate each tick while the copy differs; once it matches, a button
        // left at 1 is set back to 0.
        blinkPhase_ = !blinkPhase_;
        apply_->eStatus(blinkPhase_ ? 1 : 0, Text("StrAPPLY"));
    } else if (apply_->myStatus() == 1) {
        apply_->eStatus(0, Text("StrAPPLY"));
    }
}

void FrmAEQSettings::ClickApply()
{
    if (!pending_ || setup_.colours == nullptr)
        return;
    // The button stays lit while the question is open and returns to 0 whatever the answer.
    apply_->eStatus(1, Text("StrAPPLY"));
    if (Confirm(Text("StrAeqSet_2"))) {
        // The colours are set first, then ApplyTraceColors updates the plots, then the file is
        // saved. A failed save leaves the new colours in use and only reports the file's name. The
        // next tick finds no difference and the blinking stops.
        setup_.colours->Set(work_);
        setup_.colours->ApplyTraceColors();
        if (!setup_.colours->Save(setup_.colourFile))
            ShowMessage(Text("StrCantstorefLC") + QLatin1Char(' ') + QFileInfo(setup_.colourFile).fileName(),
                        Text("StrERROR"), MessageIcon::Exclamation);
    }
    apply_->eStatus(0, Text("StrAPPLY"));
}

void FrmAEQSettings::ClickCancel()
{
    if (!pending_)
        return;
    cancel_->eStatus(1, Text("StrCANCEL"));
    // Yes reloads the copy and every swatch from the colours in use; No keeps the pending copy.
    if (Confirm(Text("StrCANCEL")))
        ShowTraceColors();
    cancel_->eStatus(0, Text("StrCANCEL"));
}

void FrmAEQSettings::ClickResetColor()
{
    // Fills only the working copy, without a question. The colours in use change only through
    // Apply, and the next tick starts blinking if the defaults differ from them.
    work_ = DefaultTraceColors();
    for (int i = 0; i < kTraceColorSlots; ++i)
        PaintSwatch(i);
}

void FrmAEQSettings::ClickResetTraces()
{
    if (!Confirm(Text("StrAeqSet_7")))
        return;
    // The layout is reset before saving, so the trace files receive the default layout.
    setup_.resetTraceLayout();
    setup_.saveAllPlotTraces();
}

std::optional<QColor> ChooseColorFromSystem(QWidget* parent)
{
    // The dialog starts from an invalid QColor. getColor gives an invalid colour on cancel, which
    // becomes nothing here.
    const QColor c = QColorDialog::getColor(QColor(), parent, QString());
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

void ShowSettingsWindow(WizardContext& context, QWidget* parent)
{
    SettingsWindowSetup s;
    // The hooks hold the context by reference, and the window is a local run modally by exec, so
    // they are only called while this call is active.
    s.colours = &context.traceColors;
    s.colourFile = TraceColorStatePath(context.paths.aeq);
    s.resetTraceLayout = [&context] { context.hooks.resetPlotTraceLayout(); };
    s.saveAllPlotTraces = [&context] { context.hooks.saveAllPlotTraces(); };
    FrmAEQSettings window(std::move(s), parent);
    window.exec();
}

} // namespace olvo::wizard
