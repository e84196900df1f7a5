/*
 * A modal dialog that shows one channel's FIR, either read from the session's work image or loaded
 * from a file, and can write a loaded FIR to the device. The view controls build FirViewOptions
 * and pass them to a FirPlotView. Loading a file sets edited_, which stops image updates from
 * replacing the shown FIR, and sets firNotStored_, which makes the store button blink and the
 * close ask for confirmation. Storing writes this channel, copies the FIR to its linked channels,
 * marks each one, and closes the dialog with accept. suppressControlEvents_ is raised while
 * controls are set from code, so their handlers do nothing.
 */
#include "fir/FirWindow.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "language/FrmWarning.h"
#include "language/NameTables.h"
#include "platform/DspToolObject.h"
#include "session/DeviceSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace olvo {

namespace {

constexpr int kBlinkMs = 1000;
constexpr int kStartSliderPosition = 30;   // kFirStartThresholdDb
const QColor kSelected(255, 128, 0);
const QColor kUnselected(192, 192, 192);

const char* const kStyle =
    "QWidget { font-size: 12px; }"
    "QDialog { background: rgb(32,32,32); }"
    "QLabel, QCheckBox { color: rgb(192,192,192); }"
    "QComboBox { background: rgb(48,48,48); color: rgb(192,192,192); border: 1px solid rgb(82,99,131);"
    "  padding: 1px 6px; }"
    "QComboBox:disabled { color: rgb(110,110,110); }"
    "QComboBox QAbstractItemView { background: rgb(48,48,48); color: rgb(192,192,192);"
    "  selection-background-color: rgb(250,160,28); selection-color: black; }"
    "QLineEdit { background: black; color: rgb(192,192,192); border: 1px solid rgb(82,99,131); padding: 0 3px; }"
    "QProgressBar { background: rgb(48,48,48); border: 1px solid rgb(82,99,131); color: transparent; }"
    "QProgressBar::chunk { background: rgb(250,160,28); }";

// The step of a failed store in the user's words, with the linked channel it
// failed on; the language file has no keys for these, so both languages are here.
QString FailedStepText(const FirStoreResult& result, int windowChannel)
{
    // Language index 1 gives the Spanish texts; any other index gives English.
    const bool spanish = GetLanguageIndex() == 1;
    QString text;
    switch (result.failed) {
    case FirStoreStep::Name: text = spanish ? "No se escribió el nombre del FIR." : "The FIR name was not written."; break;
    case FirStoreStep::TapCount:
        text = spanish ? "No se escribió el número de taps." : "The tap count was not written.";
        break;
    case FirStoreStep::Design:
        text = spanish ? "No se escribieron los ajustes del FIR." : "The FIR settings were not written.";
        break;
    case FirStoreStep::Latency:
        text = spanish ? "No se escribió la latencia del FIR." : "The FIR latency was not written.";
        break;
    case FirStoreStep::Coefficients:
        text = spanish ? "No se escribieron los coeficientes del FIR." : "The FIR coefficients were not written.";
        break;
    case FirStoreStep::Apply: text = spanish ? "El equipo no tomó el nuevo FIR." : "The device did not take the new FIR."; break;
    case FirStoreStep::None: break;
    }
    // The channel is named only when the failure hit a linked channel, not this window's own, and
    // only for channels 0 .. 11, by the first character of its label.
    if (result.channel != windowChannel && result.channel >= 0 && result.channel < 12) {
        text += (spanish ? QStringLiteral(" (canal ") : QStringLiteral(" (channel ")) +
                QString::fromLatin1(kChannelLabels[static_cast<size_t>(result.channel)].data(), 1) + QLatin1Char(')');
    }
    return text;
}

QPixmap ButtonFace(const QColor& fill, const QColor& border)
{
    QPixmap pixmap(44, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, 42, 30), 5, 5);
    return pixmap;
}

} // namespace

QPixmap FirStorePicture(bool on)
{
    // Lit: orange face with a light border; unlit: dark face with the skin's idle border.
    QPixmap pixmap = ButtonFace(on ? QColor(250, 160, 28) : QColor(60, 60, 60), on ? QColor(255, 200, 120) : skin::kIdleBorder);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on ? QColor(20, 20, 20) : skin::kText;
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An arrow down onto the device.
    p.drawLine(QPointF(22, 6), QPointF(22, 19));
    p.drawPolyline(QPolygonF({QPointF(16, 14), QPointF(22, 20), QPointF(28, 14)}));
    p.drawLine(QPointF(12, 25), QPointF(32, 25));
    return pixmap;
}

QPixmap FirLoadPicture()
{
    QPixmap pixmap = ButtonFace(QColor(60, 60, 60), skin::kIdleBorder);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(skin::kText, 1.5));
    p.setBrush(Qt::NoBrush);
    // A folder with an arrow out of it.
    QPainterPath folder;
    folder.moveTo(9, 24);
    folder.lineTo(9, 11);
    folder.lineTo(16, 11);
    folder.lineTo(18, 13);
    folder.lineTo(35, 13);
    folder.lineTo(35, 24);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(QPen(QColor(250, 160, 28), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(22, 22), QPointF(22, 6));
    p.drawPolyline(QPolygonF({QPointF(17, 11), QPointF(22, 6), QPointF(27, 11)}));
    return pixmap;
}

// Types 0 .. 2 draw a low, high or band pass curve; any other type draws a small box marked "FIR".
QPixmap FirTypePicture(int type, bool on)
{
    QPixmap pixmap = ButtonFace(Qt::black, on ? QColor(250, 160, 28) : skin::kIdleBorder);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(255, 128, 0) : skin::kGrey, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath curve;
    switch (type) {
    case 0:   // low pass
        curve.moveTo(6, 11);
        curve.lineTo(22, 11);
        curve.cubicTo(28, 11, 30, 18, 36, 26);
        break;
    case 1:   // high pass
        curve.moveTo(8, 26);
        curve.cubicTo(14, 18, 16, 11, 22, 11);
        curve.lineTo(38, 11);
        break;
    case 2:   // band pass
        curve.moveTo(6, 26);
        curve.cubicTo(11, 18, 13, 11, 17, 11);
        curve.lineTo(27, 11);
        curve.cubicTo(31, 11, 33, 18, 38, 26);
        break;
    default: {   // a file of coefficients
        p.drawRect(QRectF(14, 6, 16, 20));
        p.setFont(QFont(p.font().family(), 6));
        p.drawText(QRectF(14, 6, 16, 20), Qt::AlignCenter, QStringLiteral("FIR"));
        return pixmap;
    }
    }
    p.drawPath(curve);
    return pixmap;
}

FirWindow::FirWindow(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent)
    : QDialog(parent), setup_(setup), eqChanges_(eqChanges), session_(*setup.session), slot_(setup.slot), channel_(setup.channel),
      import_(setup.chooseFile, setup.programFolder + QStringLiteral("/FIR"), setup.names ? setup.names->firTapLimitMessage : QString())
{
    setModal(true);
    // The layout is made for this size whatever the desktop's font.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    setStyleSheet(QString::fromLatin1(kStyle));
    setFixedSize(1050, 566);
    plot_ = new FirPlotView(this);
    plot_->move(6, 4);
    plot_->SetPictureSize(kPictureSize);
    plot_->setPalette(QPalette(QColor(32, 32, 32)));
    BuildViewControls();
    BuildStoreControls();

    // The load's common part: magnitude view, phase options at their start,
    // no option frame, the threshold at its start, nothing to store.
    FirViewOptions view;
    // Channels 0 .. 3 start their group delay lines at 20 Hz, all others at 10 Hz.
    view.groupDelayFromHz = channel_ < 4 ? 20.0 : 10.0;
    // The slider's setValue emits valueChanged, and this flag makes SliderThrPhaseChanged ignore
    // it while the controls are set to their start values.
    suppressControlEvents_ = true;
    comboScaleX_->setCurrentIndex(view.scaleXMode);
    comboZoomY_->setCurrentIndex(view.zoomYIndex);
    comboModePhase_->setCurrentIndex(view.phaseMode);
    checkModeLatency_->setChecked(false);
    sliderThrPhase_->setValue(kStartSliderPosition);
    view.thresholdDb = FirThresholdOfSlider(kStartSliderPosition);
    textThrPhase_->setText(QString::number(view.thresholdDb));
    optionGraph_[0]->setChecked(true);
    suppressControlEvents_ = false;
    ApplyView(view);
    ShowGraphKind(kFirMagnitude);
    progressBar1_->hide();
    // Nothing is waiting to be stored yet, so the blink timer keeps the store button dark.
    firNotStored_ = false;

    timer1_ = new QTimer(this);
    connect(timer1_, &QTimer::timeout, this, &FirWindow::BlinkTick);
    timer1_->start(kBlinkMs);

    connect(&session_, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int) {
        // The shown FIR is reloaded only for this window's slot, only while no file has been
        // loaded, and only when parameters or work data were replaced.
        if (slot == slot_ && !edited_ && (kinds & (kImageParameters | kImageWork)) != 0) {
            LoadChannelFir();
        }
    });
}

FirWindow::~FirWindow() = default;

QLabel* FirWindow::Label(const QString& text, const QRect& geometry, QWidget* parent)
{
    // Without a parent the label goes straight on the dialog.
    auto* label = new QLabel(text, parent ? parent : this);
    label->setGeometry(geometry);
    return label;
}

SkinLabel* FirWindow::ImageButton(const QPixmap& picture, const QString& tip, const QRect& geometry)
{
    auto* button = new SkinLabel(this);
    button->setGeometry(geometry);
    button->SetPicture(picture);
    button->SetHandPointer(true);
    button->setToolTip(tip);
    return button;
}

void FirWindow::BuildViewControls()
{
    frameModeView_ = new QWidget(this);
    frameModeView_->setGeometry(652, kControlsTop, 186, 90);
    const char* const options[] = {"StrMagnlc", "StrPhaselc", "StrGroupdelaylc"};
    const char* const units[] = {"dB/Hz", "Deg/Hz", "ms/Hz"};
    for (int i = 0; i < 3; ++i) {
        optionGraph_[i] = new QRadioButton(Text(options[i]), frameModeView_);
        optionGraph_[i]->setGeometry(0, 4 + 28 * i, 132, 22);
        labelUnit_[i] = Label(QString::fromLatin1(units[i]), QRect(134, 4 + 28 * i, 52, 22), frameModeView_);
        // Each radio button passes its own index, which is also its FirGraphKind value.
        connect(optionGraph_[i], &QRadioButton::clicked, this, [this, i] { OptionGraphClick(i); });
    }

    auto frame = [this](int top, const char* caption, QComboBox*& combo, const QStringList& items) {
        auto* f = new QWidget(this);
        f->setGeometry(842, top, 200, 26);
        Label(Text(caption), QRect(0, 2, 66, 22), f);
        combo = new QComboBox(f);
        combo->setGeometry(66, 1, 130, 22);
        combo->addItems(items);
        return f;
    };
    frameScaleX_ = frame(kControlsTop, "StrScaleX", comboScaleX_, {QStringLiteral("Linear"), QStringLiteral("Logarthm")});
    frameModePhase_ = frame(kControlsTop + 30, "StrPhaselc", comboModePhase_,
                            {QStringLiteral("Wrapped"), QStringLiteral("Unwrapped")});
    frameZoomY_ = frame(kControlsTop + 60, "StrScaleY", comboZoomY_,
                        {QStringLiteral("-500 to 100"), QStringLiteral("-5K  to  1K"), QStringLiteral("-50k  to 10K")});
    // activated fires only for a user's choice, so setting the index from code does not come back
    // into these handlers.
    connect(comboScaleX_, &QComboBox::activated, this, &FirWindow::ScaleXClick);
    connect(comboModePhase_, &QComboBox::activated, this, &FirWindow::ModePhaseClick);
    connect(comboZoomY_, &QComboBox::activated, this, &FirWindow::ZoomYClick);

    frameModeLatency_ = new QWidget(this);
    frameModeLatency_->setGeometry(842, kControlsTop + 92, 200, 24);
    checkModeLatency_ = new QCheckBox(Text("StrRemoveFIRLatency"), frameModeLatency_);
    checkModeLatency_->setGeometry(0, 0, 200, 24);
    connect(checkModeLatency_, &QCheckBox::clicked, this, &FirWindow::LatencyClick);

    // The threshold's box only shows what the slider sets; its frame stays hidden.
    frameThrPhase_ = new QWidget(this);
    frameThrPhase_->setGeometry(652, kControlsTop + 96, 150, 24);
    Label(Text("StrThrlc") + QStringLiteral(" [dBfs]"), QRect(0, 2, 90, 20), frameThrPhase_);
    textThrPhase_ = new QLineEdit(frameThrPhase_);
    textThrPhase_->setGeometry(92, 0, 50, 22);
    textThrPhase_->setReadOnly(true);
    // The slider is the only way the threshold is changed.
    frameThrPhase_->hide();
    sliderThrPhase_ = new QSlider(Qt::Vertical, this);
    sliderThrPhase_->setGeometry(990, 12, 20, kPictureSize.height());
    sliderThrPhase_->setRange(0, kFirThresholdSteps);
    // Position 0 (-40 dBfs) at the top; one step is 1 dB and a page step is 5 dB.
    sliderThrPhase_->setInvertedAppearance(true);   // position 0 (-40 dBfs) at the top
    sliderThrPhase_->setSingleStep(1);
    sliderThrPhase_->setPageStep(5);
    sliderThrPhase_->setToolTip(Text("StrThrlc") + QStringLiteral(" [dBfs]"));
    connect(sliderThrPhase_, &QSlider::valueChanged, this, &FirWindow::SliderThrPhaseChanged);
}

void FirWindow::BuildStoreControls()
{
    imageBtnStore_ = ImageButton(FirStorePicture(false), Text("StrUpdateFIRtoDevice"), QRect(240, kControlsTop + 2, 44, 32));
    labelBtnStore_ = Label(Text("StrStorelc"), QRect(226, kControlsTop + 36, 72, 18));
    labelBtnStore_->setAlignment(Qt::AlignHCenter);
    connect(imageBtnStore_, &SkinLabel::Clicked, this, &FirWindow::StoreClick);
    // The store button and its caption stay hidden until a file has been loaded.
    imageBtnStore_->hide();
    labelBtnStore_->hide();
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setGeometry(16, kControlsTop + 126, 280, 12);
    labelTaps_ = Label(QString(), QRect(16, kControlsTop + 100, 280, 18));
    labelNameFir_ = Label(QString(), QRect(16, kControlsTop + 82, 280, 18));
    labelTaps_->hide();
    labelNameFir_->hide();
}

bool FirWindow::StoreShown() const { return !imageBtnStore_->isHidden(); }

bool FirWindow::FrameShown(const QString& name) const
{
    // Maps a frame's name to its widget; an unknown name finds none and reads as not shown.
    const QWidget* frame = name == QLatin1String("FrameScaleX")        ? frameScaleX_
                           : name == QLatin1String("FrameModePhase")   ? frameModePhase_
                           : name == QLatin1String("FrameZoomY")       ? frameZoomY_
                           : name == QLatin1String("FrameModeLatency") ? frameModeLatency_
                           : name == QLatin1String("FrameThrPhase")    ? frameThrPhase_
                           : name == QLatin1String("FrameModeView")    ? frameModeView_
                                                                       : nullptr;
    return frame && !frame->isHidden();
}

QString FirWindow::ThresholdText() const { return textThrPhase_->text(); }

void FirWindow::ApplyView(const FirViewOptions& view)
{
    setCursor(Qt::BusyCursor);
    plot_->SetView(view);
    // The forced repaint rebuilds the picture at once, so the busy cursor covers that build.
    plot_->repaint();
    unsetCursor();
}

void FirWindow::ShowGraphKind(int index)
{
    for (int i = 0; i < 3; ++i) {
        const QColor colour = i == index ? kSelected : kUnselected;
        const QString style = QStringLiteral("color: %1").arg(colour.name());
        optionGraph_[i]->setStyleSheet(style);
        labelUnit_[i]->setStyleSheet(style);
    }
    const bool phase = index == kFirPhase;
    frameThrPhase_->hide();
    frameScaleX_->setVisible(phase);
    frameModePhase_->setVisible(phase);
    frameModeLatency_->setVisible(phase);
    // The zoom frame shows only in the unwrapped phase view.
    frameZoomY_->setVisible(phase && View().phaseMode != 0);
}

void FirWindow::OptionGraphClick(int index)
{
    // Indices outside 0 .. 2 are ignored.
    if (suppressControlEvents_ || index < 0 || index > 2) {
        return;
    }
    optionGraph_[index]->setChecked(true);
    FirViewOptions view = View();
    view.graphKind = index;
    // The frames follow the new kind before the plot is drawn again.
    plot_->SetView(view);
    ShowGraphKind(index);
    ApplyView(view);
}

// Sets one option through a member pointer and redraws. It returns false while controls are being
// set from code, so the caller then leaves its control as it is.
bool FirWindow::ChangeOption(int index, int FirViewOptions::*option)
{
    if (suppressControlEvents_) {
        return false;
    }
    FirViewOptions view = View();
    view.*option = index;
    ApplyView(view);
    return true;
}

void FirWindow::ScaleXClick(int index)
{
    if (ChangeOption(index, &FirViewOptions::scaleXMode)) {
        comboScaleX_->setCurrentIndex(index);
    }
}

void FirWindow::ModePhaseClick(int index)
{
    if (ChangeOption(index, &FirViewOptions::phaseMode)) {
        comboModePhase_->setCurrentIndex(index);
        // The zoom choice makes sense only for the unwrapped phase.
        frameZoomY_->setVisible(View().graphKind == kFirPhase && index != 0);
    }
}

void FirWindow::ZoomYClick(int index)
{
    if (ChangeOption(index, &FirViewOptions::zoomYIndex)) {
        comboZoomY_->setCurrentIndex(index);
    }
}

void FirWindow::LatencyClick(bool checked)
{
    if (ChangeOption(checked ? 1 : 0, &FirViewOptions::removeLatency)) {
        checkModeLatency_->setChecked(checked);
    }
}

void FirWindow::SliderThrPhaseChanged(int position)
{
    if (suppressControlEvents_) {
        return;
    }
    // The position differs from the slider's value: setValue emits valueChanged again with the
    // slider's own value, and that call does the work.
    if (sliderThrPhase_->value() != position) {
        sliderThrPhase_->setValue(position);   // comes back here
        return;
    }
    FirViewOptions view = View();
    view.thresholdDb = FirThresholdOfSlider(position);
    textThrPhase_->setText(QString::number(view.thresholdDb));
    // The threshold change redraws through SetView only, without the busy cursor of ApplyView.
    plot_->SetView(view);
}

bool FirWindow::ShowFir(const FirTapSet& fir)
{
    // An empty tap set, a missing FFT or a failed analysis leave the FIR and response shown before
    // unchanged.
    if (fir.count < 1 || !setup_.fft) {
        return false;
    }
    FirResponse response;
    if (!AnalyseFir(fir.Coefficients(), *setup_.fft, response)) {
        return false;
    }
    fir_ = fir;
    // The response is kept in the window, so the pointer given to the plot stays valid as long as
    // the window lives.
    response_ = std::move(response);
    plot_->SetResponse(&response_);
    return true;
}

ChannelFir FirWindow::ShownFir() const
{
    ChannelFir fir;
    fir.name = firName_.toLatin1().toStdString();
    fir.codes = fir_.codes;
    fir.tapCount = fir_.count;
    // The latency stored with the FIR is the response's peak index.
    fir.latency = response_.peakIndex;
    return fir;
}

void FirWindow::ShowChannelFirFromImage()
{
    const DeviceWorkRecord& work = session_.Work(slot_);
    std::array<int32_t, kFirTapsPerChannel> codes{};
    // Every tap of this channel is read from the work record.
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        codes[static_cast<size_t>(t)] = work.FirTap(t, channel_);
    }
    firName_ = QString::fromLatin1(work.FirNames.at(static_cast<size_t>(channel_)));
    setWindowTitle(QStringLiteral("Current FIR - ") + firName_);
    // The result of ShowFir is not checked; if it fails, the previous FIR stays shown under the
    // new title.
    ShowFir(FirTapSetOf(codes));
}

std::optional<ImportedFirFile> FirWindow::ImportFirFile()
{
    std::optional<ImportedFirFile> file = import_.Import();
    // A cancel, a refused file or a FIR that cannot be analysed changes nothing in the window.
    if (!file || !ShowFir(QuantiseFirTaps(file->taps))) {
        return std::nullopt;
    }
    firName_ = FirDisplayName(file->fileTitle);
    // The tap count is the file's count, taken before quantising.
    labelTaps_->setText(QStringLiteral("Filter FIR with %1 taps.").arg(file->taps.size()));
    labelNameFir_->setText(firName_);
    ShowStoreControls();
    firNotStored_ = true;
    return file;
}

void FirWindow::PlaceStoreButton(int left)
{
    imageBtnStore_->move(left, imageBtnStore_->y());
    // The caption is 72 wide and the button 44, so 14 pixels to the left keeps the caption centred
    // under it.
    labelBtnStore_->move(left - 14, labelBtnStore_->y());
}

void FirWindow::ShowStoreControls()
{
    // From now on image replacements no longer reload the channel's FIR over the loaded one.
    edited_ = true;
    imageBtnStore_->show();
    labelBtnStore_->show();
    frameModeView_->show();
}

void FirWindow::BlinkTick()
{
    // Once stored, the button goes dark at the next tick if it was lit.
    if (!firNotStored_) {
        if (storeLit_) {
            imageBtnStore_->SetPicture(FirStorePicture(false));
            storeLit_ = false;
        }
    } else if (storeBlinkOn_) {
        storeBlinkOn_ = false;
        imageBtnStore_->SetPicture(FirStorePicture(false));
        storeLit_ = false;
    } else {
        imageBtnStore_->SetPicture(FirStorePicture(true));
        storeLit_ = true;
        storeBlinkOn_ = true;
    }
}

void FirWindow::MarkStored(int channel)
{
    // Channels from 4 on also set their output mark in the work image, at index channel - 4.
    if (channel >= 4) {
        session_.SetWorkWord(slot_, WorkWord::OutputMark, channel - 4, 1);
    }
    eqChanges_.FirStored(slot_, channel);
}

void FirWindow::StoreClick()
{
    if (!ConfirmStore()) {
        return;
    }
    imageBtnStore_->setCursor(Qt::BusyCursor);
    progressBar1_->setValue(0);
    progressBar1_->show();
    // Each step of the store sets the bar's maximum and value.
    const auto progress = [this](int value, int maximum) {
        progressBar1_->setMaximum(maximum);
        progressBar1_->setValue(value);
    };
    FirStoreResult result = StoreChannelFir(session_, slot_, channel_, FirToStore(), progress);
    // The linked channels are written only after this channel's own store succeeded, and each one
    // is marked as it is done.
    if (result.Ok()) {
        MarkStored(channel_);
        result = CopyChannelFirToLinked(session_, slot_, channel_, progress, [this](int c) { MarkStored(c); });
    }
    imageBtnStore_->SetHandPointer(true);
    // On a failure the dialog stays open with the FIR still marked unstored, and the message names
    // the failed step.
    if (!result.Ok()) {
        progressBar1_->hide();
        ShowMessage(Text("StrFIRnotupdated") + QLatin1Char('\n') + FailedStepText(result, channel_), Text("StrStoreFIR"),
                    MessageIcon::Exclamation);
        return;
    }
    firNotStored_ = false;
    // accept rather than reject, so the unstored question in reject is not asked.
    accept();
}

void FirWindow::reject()
{
    // With a loaded FIR still unstored, closing asks first; any answer but Yes keeps the dialog
    // open.
    if (firNotStored_ &&
        ShowMessage(Text("StrAreyuoSure"), Text("StrExitFIRnotimported"), MessageIcon::None, MessageButtons::YesNo) !=
            kMessageYes) {
        return;
    }
    QDialog::reject();
}

} // namespace olvo
