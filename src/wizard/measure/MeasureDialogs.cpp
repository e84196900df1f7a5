/*
 * Two measurement windows share one base. FrmMeasure records an impulse response, or a
 * verification, through the chosen sound card and saves it to the Tmp folder. FrmTestMic runs a
 * microphone test and shows the input level. Each start first uses a ProcessProtection to switch
 * off the device processes that the ticked options name, and only then starts the measure object.
 * A repeating timer polls the state every tickMs, while a single-shot timer ends a run that takes
 * too long. Every way out (failure, timeout, close, reject, destruction) passes through EndRun,
 * which stops the measurement and restores the processes once.
 */
#include "wizard/measure/MeasureDialogs.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/state/WizardContext.h"
#include "wizard/state/WizardEngine.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/frame/WizardImages.h"

#include <QCloseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include <cmath>
#include <exception>

namespace olvo::wizard {

namespace {

constexpr int kOptionRowStep = 20;
constexpr int kCheckSize = 13;
constexpr int kMeasureRate = 48000;
// The IR kept after its start (ms), as the measure call asks for it.
constexpr int kIrLengthMs = 1000;
const QColor kButtonBack{32, 32, 32};

// Looks up the current language's text for the key.
QString T(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

// Every caption in these windows uses the light text colour and is left-aligned and vertically
// centred unless its caller changes that.
SkinLabel* Label(QWidget* parent, const QRect& at, int points = 9, bool bold = false)
{
    auto* l = new SkinLabel(parent);
    l->setGeometry(at);
    l->SetTextColour(kLightText);
    l->SetFontPointSize(points);
    l->SetBold(bold);
    l->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A text of several lines, wrapped at the label's width.
SkinLabel* WrappedLabel(QWidget* parent, const QRect& at, const QString& text)
{
    SkinLabel* l = Label(parent, at);
    l->SetAlignment(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    l->SetCaption(text);
    return l;
}

// The range 0..100 matches the clamp in Progress; the bar starts hidden and each start shows it.
QProgressBar* ProgressBar(QWidget* parent, const QRect& at)
{
    auto* bar = new QProgressBar(parent);
    bar->setGeometry(at);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: 1px solid rgb(128,128,128); } "
                                      "QProgressBar::chunk { background: rgb(250,160,28); }"));
    bar->hide();
    return bar;
}

UCButton* Button(QWidget* parent, const QPoint& at, double widthTwips, double heightTwips, const QString& caption,
                 const QString& tip)
{
    auto* b = new UCButton(parent);
    b->move(at);
    b->Initialize(caption, 10, tip, 0, kButtonBack, Qt::black, true, heightTwips, widthTwips);
    return b;
}

// setVisible is called only when the state differs, so polling each tick does not show or hide
// again.
void Show(QWidget* w, bool shown)
{
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

// The measure object's progress is held to the bar's 0..100 range.
int Progress(AsioMeasureObject& m) { return std::clamp(m.Progress(), 0, 100); }

// The set-up the microphone test is about: microphone, sound card, the
// device and the loudspeaker, drawn in the window's look.
class SetupPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Every position is a fraction of the widget's size, so the picture scales with whatever
    // geometry it is given.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::black);
        const QColor line(192, 192, 192);
        const QColor accent = skin::kActive;
        const double w = width(), h = height();
        QFont f = font();
        f.setPointSizeF(8);
        p.setFont(f);
        const auto box = [&](double x, double y, const QString& text) {
            const QRectF r(x, y, w * 0.3, h * 0.14);
            p.setPen(QPen(line, 1.5));
            p.setBrush(QColor(40, 40, 40));
            p.drawRoundedRect(r, 4, 4);
            p.setPen(line);
            p.drawText(r, Qt::AlignCenter, text);
            return r;
        };
        const QRectF card = box(w * 0.08, h * 0.42, QStringLiteral("ASIO"));
        const QRectF dsp = box(w * 0.58, h * 0.42, QStringLiteral("DSP"));
        // The loudspeaker, above the device, and the microphone before it.
        QPolygonF speaker;
        speaker << QPointF(w * 0.66, h * 0.12) << QPointF(w * 0.72, h * 0.12) << QPointF(w * 0.80, h * 0.04)
                << QPointF(w * 0.80, h * 0.30) << QPointF(w * 0.72, h * 0.22) << QPointF(w * 0.66, h * 0.22);
        p.setPen(QPen(line, 1.5));
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(speaker);
        const QPointF mic(w * 0.23, h * 0.17);
        p.drawEllipse(mic, w * 0.03, w * 0.03);
        p.drawLine(mic + QPointF(0, w * 0.03), QPointF(mic.x(), card.top()));
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(card.right(), card.center().y()), QPointF(dsp.left(), dsp.center().y()));
        p.drawLine(QPointF(dsp.center().x(), dsp.top()), QPointF(dsp.center().x(), h * 0.26));
        p.setPen(QPen(line, 1, Qt::DotLine));
        // Three dotted arcs beside the loudspeaker; Qt takes arc angles in sixteenths of a degree,
        // so each one spans 135° to 225°.
        for (int k = 1; k <= 3; ++k)
            p.drawArc(QRectF(w * 0.30 + k * w * 0.05, h * 0.02, w * 0.3, h * 0.3), 135 * 16, 90 * 16);
        p.setPen(line);
        p.drawText(QRectF(card.left(), card.bottom() + 6, card.width() * 2.4, 20), Qt::AlignLeft,
                   QStringLiteral("MIC IN  \u2192  LINE OUT  \u2192  DSP IN"));
    }
};

// The level scale under the bar: a mark every 150 twips per dB from -40 dBFS,
// with room for the end marks' texts on both sides.
constexpr int kScaleMargin = 14;

class MeterScale : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Only the space between the margins is filled black; the margins give the -40 and 0
        // labels room to overhang.
        p.fillRect(rect().adjusted(kScaleMargin, 0, -kScaleMargin, 0), Qt::black);
        p.setPen(kLightText);
        QFont f = font();
        f.setPointSizeF(7.5);
        p.setFont(f);
        for (int db : {-40, -30, -20, -10, -5, -2, 0}) {
            // (db + 40)·150 twips from the left margin: -40 lands at 0, -10 at 4500 and 0 at 6000
            // twips.
            const double x = kScaleMargin + TwipsToPixels((db + 40) * 150.0);
            p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 5));
            p.drawText(QRectF(x - 14, 6, 28, height() - 6), Qt::AlignHCenter | Qt::AlignTop, QString::number(db));
        }
    }
};

} // namespace

// ---- shared pieces ------------------------------------------------------------------

std::optional<int> PeakLevelDb(float peak)
{
    // A zero, negative, NaN (which fails the > test) or infinite peak has no level. 8.686·ln(peak)
    // is 20·log10(peak) within rounding: 0.5 gives -6.02, which rounds to -6, and 1.0 gives 0.
    if (!(peak > 0.0f) || !std::isfinite(peak))
        return std::nullopt;
    return static_cast<int>(std::nearbyint(8.686 * std::log(static_cast<double>(peak))));
}

QString MeasureErrorText(MeasureError error)
{
    switch (error) {
    case MeasureError::NoSignal: return T("StrMeasErrNoSignal");
    case MeasureError::WeakSignal: return T("StrMeasErrWeak");
    case MeasureError::Clipping: return T("StrMeasErrClip");
    case MeasureError::Dropouts: return T("StrMeasErrDropouts");
    case MeasureError::Stalled: return T("StrMeasErrStalled");
    case MeasureError::StreamFailed: return T("StrMeasErrStream");
    case MeasureError::ProcessingFailed: return T("StrMeasErrProcessing");
    // Stopped and None have no sentence; the empty result sends MeasureFailureText back to the
    // measurement's own text.
    case MeasureError::Stopped:
    case MeasureError::None: break;
    }
    return QString();
}

// The language's sentence, once, with the figure the measurement names in
// place of its %1 (the peak, the blocks lost, the reason the recording gave
// no response, in the language's own words). Without a language text, the measurement's own.
QString MeasureFailureText(const AsioMeasureObject& m)
{
    const QString sentence = MeasureErrorText(m.Error());
    if (sentence.isEmpty())
        return QString::fromStdString(m.ErrorText()).trimmed();
    const MeasureFailureFigures& f = m.Figures();
    QString figure;
    switch (m.Error()) {
    case MeasureError::Clipping:
    // The peak is rounded to one decimal before formatting: -3.27 becomes -32.7, then -33, then
    // -3.3.
    case MeasureError::WeakSignal: figure = FormatNumber(std::round(f.peakDbfs * 10.0) / 10.0); break;
    case MeasureError::Dropouts: figure = QString::number(f.dropouts); break;
    case MeasureError::ProcessingFailed:
        figure = GetLanguageText(f.processing == ProcessingFailure::NoSamples    ? QStringLiteral("StrMeasErrNoSamples")
                                 : f.processing == ProcessingFailure::NotNumbers ? QStringLiteral("StrMeasErrNotNumbers")
                                                                                 : QStringLiteral("StrMeasErrFailed"));
        break;
    default: break;
    }
    // arg is applied only when the sentence has a %1, so a sentence without one comes back
    // unchanged.
    return sentence.contains(QLatin1String("%1")) ? sentence.arg(figure) : sentence;
}

bool SendCheckedCommand(WizardContext& context, const ProcessCommand& c)
{
    // Without a link, nothing is sent and the command counts as failed.
    if (!context.linkClient.Connected())
        return false;
    // A nonzero return from forwarding counts as not taken.
    if (context.ForwardDeviceCommand(c.command, c.params, c.payload) != 0)
        return false;
    // Byte 5 of the main program's answer: its device is still on line,
    // which it is not once the command failed there.
    const QByteArray& answer = context.linkClient.LinkReply();
    return answer.size() > 5 && answer[5] != 0;
}

ProtectionSetup MeasureProtectionSetup(WizardContext& context, const QString& title)
{
    ProtectionSetup s;
    // Every callback captures the context by reference, so the setup must not outlive the context;
    // the title is captured by value in the report.
    s.send = [&context](const ProcessCommand& c) { return SendCheckedCommand(context, c); };
    s.recordPath = CrashRecordPath(context.paths.aeq);
    s.identity.slot = context.link.device;
    s.identity.uniqueId = context.Device().UniqueId;
    s.identity.deviceName = context.Device().Name;
    s.identity.channel = context.link.channel;
    s.canRetry = [&context] { return context.linkClient.Connected(); };
    s.reportRestoreFailure = [title](const QString& failed, bool offerRetry) {
        const QString text = T("StrMeasRestoreFail") + QStringLiteral("\n\n") + failed + QStringLiteral("\n\n") +
                             (offerRetry ? T("StrMeasRetry") : T("StrMeasRestoreLater"));
        const int answer = ShowMessage(text, title, MessageIcon::Exclamation,
                                       offerRetry ? MessageButtons::YesNo : MessageButtons::Ok);
        // Retry happens only when it was offered and Yes was chosen; with an Ok box the answer is
        // always false.
        return offerRetry && answer == kMessageYes;
    };
    return s;
}

QString SaveMeasuredIr(WizardContext& context, const WizardEngine& engine, const QString& fileName,
                       const QString& name, const std::vector<double>& samples)
{
    // Any exception from IrToSpectrum counts as no spectrum.
    std::optional<IrResponse> ir;
    try {
        ir = engine.IrToSpectrum(samples);
    } catch (const std::exception&) {
        ir.reset();
    }
    // The spectrum must be non-empty, with frequency, magnitude and phase of equal length;
    // otherwise, or when saving fails, the result is an empty string. Callers compare the result
    // with name to detect failure.
    if (!ir || ir->frequency.empty() || ir->frequency.size() != ir->magnitude.size() ||
        ir->frequency.size() != ir->phase.size())
        return QString();
    ir->name = name;
    if (!SaveIrFile(context.paths.aeq + QStringLiteral("/Tmp/") + fileName, *ir))
        return QString();
    return name;
}

// ---- the windows' common part ----------------------------------------------------------

MeasureDialogBase::MeasureDialogBase(const MeasureDialogSetup& setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      setup_(setup)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanelBack);
    setPalette(pal);
    measureTimer_ = new QTimer(this);
    measureTimer_->setInterval(setup_.tickMs);
    timeOut_ = new QTimer(this);
    timeOut_->setSingleShot(true);

    const WizardContext& c = *setup_.context;
    // The options that start ticked, and the ones shown at all, follow from the measure mode, the
    // linked channel and the device parameters.
    const MeasureOptions o = DefaultMeasureOptions(setup_.measureMode, c.link.channel, c.Parameters());
    options_ = o.ticked;
    labelInfo_ = Label(this, QRect(0, 0, 300, 30));
    labelInfo_->SetAlignment(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    labelInfo_->SetCaption(T("strMisWin_2"));
    for (int i = 0; i < 3; ++i) {
        SkinLabel* image = new SkinLabel(this);
        SkinLabel* label = Label(this, QRect(0, 0, 300, 17));
        label->SetCaption(T(i == 0 ? "strMisWin_7" : i == 1 ? "strMisWin_8" : "strMisWin_9"));
        // The check image and its label both toggle the same option, and both are hidden when the
        // mode does not show that option.
        for (SkinLabel* l : {image, label}) {
            l->SetHandPointer(true);
            l->setVisible(o.shown[static_cast<size_t>(i)]);
            connect(l, &SkinLabel::Clicked, this, [this, i] { OptionClick(i); });
        }
        optionImages_[static_cast<size_t>(i)] = image;
        optionLabels_[static_cast<size_t>(i)] = label;
    }
}

MeasureDialogBase::~MeasureDialogBase()
{
    // The last way out: whatever ran stops, whatever is off comes back.
    EndRun();
}

void MeasureDialogBase::PlaceOptions(int left, int top, int width)
{
    // Rows start 34 px below the info text and lie kOptionRowStep apart; a ticked row is drawn in
    // the active colour, any other in grey.
    labelInfo_->setGeometry(left, top, width, 30);
    for (size_t i = 0; i < 3; ++i) {
        const int y = top + 34 + static_cast<int>(i) * kOptionRowStep;
        optionImages_[i]->setGeometry(left + 12, y + 2, kCheckSize, kCheckSize);
        optionImages_[i]->SetPicture(CheckImage(options_[i], kCheckSize));
        optionLabels_[i]->setGeometry(left + 32, y, width - 32, 17);
        optionLabels_[i]->SetTextColour(options_[i] ? skin::kActive : QColor(160, 160, 160));
    }
}

void MeasureDialogBase::OptionClick(int index)
{
    // The options are frozen while a run is on, because the processes switched off were chosen
    // from them.
    if (index < 0 || index > 2 || running_)
        return;
    const size_t i = static_cast<size_t>(index);
    options_[i] = !options_[i];
    optionImages_[i]->SetPicture(CheckImage(options_[i], kCheckSize));
    optionLabels_[i]->SetTextColour(options_[i] ? skin::kActive : QColor(160, 160, 160));
}

bool MeasureDialogBase::SwitchProcessesOff(const QString& title)
{
    WizardContext& c = *setup_.context;
    // A model whose input or output count is unknown counts as having 0.
    const ProcessScope scope{options_, setup_.measureMode, c.link.channel,
                             GetDeviceInputCount(c.ModelCode()).value_or(0),
                             GetDeviceOutputCount(c.ModelCode()).value_or(0)};
    // protection_ lives until RestoreProcesses, which undoes what this switch-off did.
    protection_ = std::make_unique<ProcessProtection>(MeasureProtectionSetup(c, title));
    // The protection receives the command lists built for the same scope with false and with true.
    const ProcessProtection::SwitchOffResult r = protection_->SwitchOff(
        SwitchMeasureProcesses(scope, false, c.Parameters()), SwitchMeasureProcesses(scope, true, c.Parameters()));
    switch (r) {
    case ProcessProtection::SwitchOffResult::Done: return true;
    case ProcessProtection::SwitchOffResult::RecordNotWritten:
        ShowMessage(T("StrMeasRecordFail"), title, MessageIcon::Exclamation);
        return false;
    case ProcessProtection::SwitchOffResult::Refused:
        // The message names the one command the device refused.
        ShowMessage(T("StrMeasSwitchFail").arg(DescribeProcesses({*protection_->FailedCommand()})), title,
                    MessageIcon::Exclamation);
        return false;
    }
    return false;
}

bool MeasureDialogBase::StartRun(const QString& title, const std::function<std::string()>& start)
{
    std::string error;
    if (SwitchProcessesOff(title)) {
        try {
            // start returns an error text, empty meaning success; the message of a thrown
            // exception counts as that text.
            error = start();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty())
            return true;
        ShowMessage(QString::fromStdString(error), title, MessageIcon::Exclamation);
    }
    // On any failure the processes come back and the window closes, so callers only need to return
    // on false.
    RestoreProcesses();
    close();
    return false;
}

void MeasureDialogBase::RestoreProcesses()
{
    // One restore a run: what the user gave up on is left to the next start.
    if (protection_) {
        // After Restore and Abandon the protection is dropped, so a second call finds none and
        // does nothing.
        protection_->Restore();
        protection_->Abandon();
        protection_.reset();
    }
}

void MeasureDialogBase::StartTimers()
{
    // running_ is set first so that ticks act from now on; timeOutMs bounds the whole run, not a
    // single tick.
    running_ = true;
    timeOut_->start(setup_.timeOutMs);
    measureTimer_->start();
}

void MeasureDialogBase::EndRun()
{
    // Calling this again does nothing more: the timers are already stopped, running_ is false and
    // protection_ is empty.
    measureTimer_->stop();
    timeOut_->stop();
    // Stop reaches the measure object only while a run is on; a finished run has already cleared
    // running_.
    if (running_)
        setup_.measure->Stop();
    running_ = false;
    RestoreProcesses();
}

void MeasureDialogBase::reject()
{
    // Escape (reject) and the close button both end the run before the dialog goes away.
    EndRun();
    QDialog::reject();
}

void MeasureDialogBase::closeEvent(QCloseEvent* event)
{
    EndRun();
    QDialog::closeEvent(event);
}

// ---- FrmMeasure ---------------------------------------------------------------------------

FrmMeasure::FrmMeasure(const MeasureDialogSetup& setup, QWidget* parent) : MeasureDialogBase(setup, parent)
{
    setWindowTitle(T("strMisWin_1"));
    // The fixed size is given in twips and converted to pixels, as are the button sizes below.
    setFixedSize(TwipsToPixels(5670), TwipsToPixels(2760));
    PlaceOptions(12, 8, width() - 24);
    peak_ = Label(this, QRect(12, 112, 220, 17), 9, true);
    peak_->SetCaption(QStringLiteral("Peak Level = -99 dB"));
    message_ = Label(this, QRect(12, 130, 240, 17));
    message_->SetCaption(T("strMisWin_4"));
    progress_ = ProgressBar(this, QRect(12, 152, 240, 12));
    start_ = Button(this, QPoint(width() - TwipsToPixels(1455) - 12, 146), 1455, 315, T("StrSTART"),
                    T("strMisWin_0"));
    connect(start_, &UCButton::Click, this, &FrmMeasure::StartClick);
    peak_->hide();
    message_->hide();
    connect(measureTimer_, &QTimer::timeout, this, &FrmMeasure::MeasureTimerTick);
    connect(timeOut_, &QTimer::timeout, this, &FrmMeasure::TimeOutTick);
}

void FrmMeasure::StartClick()
{
    // A click is ignored while a run is on or while the button is disabled.
    if (running_ || !start_->myEnable())
        return;
    // The choice is copied, and the lambda reads this copy by reference while StartRun calls it.
    const AsioChoice a = setup_.choice;
    const bool started = StartRun(T("StrIRTitleFrame_1"), [&] {
        return setup_.measure->StartMeasure(a.driver, a.input, a.output, kMeasureRate, kIrLengthMs,
                                            setup_.sweepPath.toStdString(), setup_.inverseSweepPath.toStdString());
    });
    if (!started)
        return;
    // Status 1 marks the button as pressed for the length of the run.
    start_->eStatus(1, T("StrSTART"));
    message_->SetCaption(T("strMisWin_5"));
    message_->show();
    progress_->setValue(0);
    progress_->show();
    peak_->SetCaption(T("strMisWin_3") + QStringLiteral(" = --"));
    peak_->show();
    start_->eEnabled(false);
    StartTimers();
}

void FrmMeasure::Fail(const QString& text)
{
    // The run ends and Start is made usable again; succeeded_ false tells the opener the outcome
    // once the window has closed.
    EndRun();
    start_->eEnabled(true);
    start_->eStatus(0, T("StrSTART"));
    succeeded_ = false;
    ShowMessage(text, T("StrIRTitleFrame_1"), MessageIcon::Exclamation);
    close();
}

void FrmMeasure::MeasureTimerTick()
{
    if (!running_)
        return;
    // A failure inside a tick ends the run with the step it reached.
    int step = 0;
    try {
        Tick(step);
    } catch (const std::exception&) {
        // step shows how far Tick got before the exception: 0 is a measuring tick or reading the
        // state, 1..2 is processing and 3..6 are the finish stages.
        Fail(QStringLiteral("timeout, error:%1").arg(step));
    }
}

void FrmMeasure::Tick(int& step)
{
    AsioMeasureObject& m = *setup_.measure;
    switch (m.State()) {
    case MeasureState::Measuring: {
        // Before the sweep comes back the input may still be silent: its
        // level shows as not known yet.
        const std::optional<int> level = PeakLevelDb(m.InputPeak());
        const QString text = T("strMisWin_3") + QStringLiteral(" = ") +
                             (level ? QString::number(*level) + QStringLiteral(" dB") : QStringLiteral("--"));
        // The caption is set only when its text changes, to keep each tick's redraw small.
        if (peak_->Caption() != text)
            peak_->SetCaption(text);
        progress_->setValue(Progress(m));
        break;
    }
    case MeasureState::Processing:
        // The peak level means nothing once the recording is being processed, so it is hidden.
        Show(peak_, false);
        step = 1;
        if (message_->Caption() != T("strMisWin_6"))
            message_->SetCaption(T("strMisWin_6"));
        step = 2;
        progress_->setValue(Progress(m));
        break;
    case MeasureState::Finished: {
        // The timers stop and running_ clears before RestoreProcesses, so the EndRun that close
        // later runs neither stops the measurement again nor restores twice.
        measureTimer_->stop();
        timeOut_->stop();
        running_ = false;
        peak_->hide();
        message_->hide();
        step = 3;
        RestoreProcesses();
        step = 4;
        // The samples are read after the processes are back.
        const std::vector<double> ir = m.MeasuredIr();
        step = 5;
        WizardContext& c = *setup_.context;
        // Any mode other than measure is a verification: it saves IrVerify.tmp named tmpIRVerify
        // and keeps its samples in verifiedIr_. A measurement saves Ir.tmp named tmpIRMis.
        const bool verify = setup_.measureMode != kMeasureModeMeasure;
        const QString name = verify ? QStringLiteral("tmpIRVerify") : QStringLiteral("tmpIRMis");
        const QString stored = SaveMeasuredIr(
            c, setup_.engine, verify ? QStringLiteral("IrVerify.tmp") : QStringLiteral("Ir.tmp"), name, ir);
        // SaveMeasuredIr returns the name only on success, so any other string is a failure.
        if (stored != name) {
            start_->eEnabled(true);
            start_->eStatus(0, T("StrSTART"));
            succeeded_ = false;
            ShowMessage(QStringLiteral("Error"), T(verify ? "StrMainBtn_1" : "StrIRTitleFrame_1"),
                        MessageIcon::Exclamation);
            close();
            return;
        }
        step = 6;
        // Only a verification keeps its raw samples for the caller; a measurement is left in its
        // file.
        if (verify)
            verifiedIr_ = ir;
        start_->eEnabled(true);
        start_->eStatus(0, T("StrSTART"));
        succeeded_ = true;
        close();
        break;
    }
    case MeasureState::Failed:
        Fail(MeasureFailureText(m));
        break;
    case MeasureState::Idle: break;
    }
}

void FrmMeasure::TimeOutTick()
{
    // A timeout that arrives after the run has ended is ignored.
    if (!running_)
        return;
    Fail(QStringLiteral("timeout"));
}

// ---- FrmTestMic ----------------------------------------------------------------------------

FrmTestMic::FrmTestMic(const MeasureDialogSetup& setup, QWidget* parent) : MeasureDialogBase(setup, parent)
{
    setWindowTitle(T("strMicWin_1"));
    setFixedSize(TwipsToPixels(13380), TwipsToPixels(6015));
    auto* picture = new SetupPicture(this);
    // The picture fills the left half and the texts, options and meter the right half.
    picture->setGeometry(10, 10, width() / 2 - 20, height() - 20);
    const int left = width() / 2 + 4;
    const int w = width() - left - 12;
    WrappedLabel(this, QRect(left, 10, w, 64), T("strMicWin_4"));
    WrappedLabel(this, QRect(left + 10, 76, w - 10, 34), QStringLiteral("- ") + T("strMicWin_5"));
    WrappedLabel(this, QRect(left + 10, 112, w - 10, 34), QStringLiteral("- ") + T("strMicWin_6"));
    PlaceOptions(left, 150, w);
    const int meterLeft = left + 8;
    meter_ = new QWidget(this);
    meter_->setAutoFillBackground(true);
    QPalette mp = meter_->palette();
    mp.setColor(QPalette::Window, QColor(0, 192, 0));
    meter_->setPalette(mp);
    // The meter bar starts with zero width; DrawMicMeter sets its width from the level.
    meter_->setGeometry(meterLeft, 266, 0, TwipsToPixels(120));
    auto* scale = new MeterScale(this);
    // The scale is wider by both margins, so its 0 mark, 6000 twips in, meets the bar's full
    // width; it is lowered beneath the other widgets.
    scale->setGeometry(meterLeft - kScaleMargin, 276, TwipsToPixels(5985) + 1 + 2 * kScaleMargin, 22);
    scale->lower();
    peakValue_ = Label(this, QRect(meterLeft, 302, 200, 17), 10, true);
    peakValue_->SetCaption(QStringLiteral("<-40dBfs"));
    status_ = Label(this, QRect(meterLeft, 322, 240, 17));
    status_->SetCaption(T("strMicWin_2"));
    progress_ = ProgressBar(this, QRect(meterLeft, 344, 240, 12));
    buttons_[0] = Button(this, QPoint(width() - 2 * TwipsToPixels(1155) - 24, height() - 36), 1155, 345,
                         T("strMicWin_0"), QString());
    buttons_[1] = Button(this, QPoint(width() - TwipsToPixels(1155) - 12, height() - 36), 1155, 345, T("StrSTART"),
                         QString());
    for (int i = 0; i < 2; ++i)
        connect(buttons_[static_cast<size_t>(i)], &UCButton::Click, this, [this, i] { BtnClick(i); });
    peakValue_->hide();
    status_->hide();
    meter_->hide();
    connect(measureTimer_, &QTimer::timeout, this, &FrmTestMic::MeasureTimerTick);
    connect(timeOut_, &QTimer::timeout, this, &FrmTestMic::TimeOutTick);
}

void FrmTestMic::BtnClick(int index)
{
    // Button 0 closes the window; button 1 starts a test only while none is running.
    if (index == 0) {
        close();
    } else if (index == 1 && !running_) {
        StartTest();
    }
}

void FrmTestMic::StartTest()
{
    const QString title = T("strMicWin_3");
    buttons_[1]->eStatus(1, title);
    const AsioChoice a = setup_.choice;
    const bool started = StartRun(title, [&] {
        return setup_.measure->StartMicTest(a.driver, a.input, a.output, kMeasureRate, setup_.sweepPath.toStdString());
    });
    // When the start fails, StartRun has already closed the window, so only the button's status is
    // put back.
    if (!started) {
        buttons_[1]->eStatus(0, title);
        return;
    }
    peakValue_->show();
    buttons_[0]->eEnabled(false);
    buttons_[1]->eEnabled(false);
    status_->show();
    progress_->setValue(0);
    progress_->show();
    StartTimers();
}

void FrmTestMic::EndTest()
{
    // The run ends but the window stays open, so another test can follow.
    EndRun();
    peakValue_->hide();
    status_->hide();
    progress_->hide();
    buttons_[0]->eEnabled(true);
    buttons_[1]->eEnabled(true);
    buttons_[1]->eStatus(0, T("strMicWin_3"));
}

void FrmTestMic::MeasureTimerTick()
{
    if (!running_)
        return;
    try {
        Tick();
    } catch (const std::exception&) {
        // The test ends; the window stays for another.
        EndTest();
        // An exception counts as a failed test.
        succeeded_ = false;
        ShowMessage(QStringLiteral("timeout"), T("StrIRBtn_1"), MessageIcon::Exclamation);
    }
}

void FrmTestMic::Tick()
{
    AsioMeasureObject& m = *setup_.measure;
    // No signal yet has no level: it reads as the bottom of the scale.
    const std::optional<int> level = PeakLevelDb(m.InputPeak());
    const QString text = level ? QString::number(*level) + QStringLiteral(" dBfs") : QStringLiteral("<-40 dBfs");
    // The meter is redrawn only when its text would change; -200 stands for no level and lies
    // below -40, which hides the bar.
    if (peakValue_->Caption() != text)
        DrawMicMeter(level ? *level : -200.0);
    progress_->setValue(Progress(m));
    // Nothing more happens while the test runs. Once it stops, the failure text is read before
    // EndTest stops the measurement.
    if (m.MicTestRunning())
        return;
    const bool failed = m.State() == MeasureState::Failed;
    const QString failure = failed ? MeasureFailureText(m) : QString();
    EndTest();
    succeeded_ = !failed;
    if (failed)
        ShowMessage(failure, T("StrIRBtn_1"), MessageIcon::Exclamation);
}

void FrmTestMic::TimeOutTick()
{
    if (!running_)
        return;
    // Unlike a failure inside a tick, a timeout also closes the window.
    EndTest();
    succeeded_ = false;
    ShowMessage(QStringLiteral("timeout"), T("StrIRBtn_1"), MessageIcon::Exclamation);
    close();
}

void FrmTestMic::DrawMicMeter(double level)
{
    // The level is rounded to 0.1 dB; -40 and below hides the bar and shows the bottom-of-scale
    // text.
    const double v = std::round(level * 10.0) / 10.0;
    if (v <= -40.0) {
        Show(meter_, false);
        peakValue_->SetCaption(QStringLiteral("<-40 dBfs"));
        return;
    }
    // 150 twips per dB from the -40 mark; nothing beyond full scale.
    const double twips = (std::min(v, 0.0) * 10.0 + 400.0) * 15.0;
    meter_->resize(TwipsToPixels(twips), meter_->height());
    Show(meter_, true);
    meter_->update();
    peakValue_->SetCaption(QString::number(v) + QStringLiteral(" dBfs"));
}

} // namespace olvo::wizard
