/*
 * A modal dialog that shows one channel's imported magnitude and phase response in two plots,
 * loads a SMAART impulse-response text file, offers smoothing, and stores the result on confirm.
 * The constructor builds the widgets and shows the channel's stored curves in cyan.
 * ImportMeasuredResponse passes the file bytes to ResponseImportState and shows its processed
 * curves in red. A smoothing choice re-reads the processed data, and the timer, started after a
 * load, blinks the confirm button once an import has succeeded. Confirm writes the flag, name and
 * curves to the store and session and emits Confirmed.
 */
#include "plot/FrmImportFdt.h"

#include "dsp/ResponseCurves.h"
#include "common/Services.h"
#include "platform/FileDialogs.h"
#include "plotcore/PlotAxes.h"
#include "plot/PlotButton.h"
#include "plotcore/PlotPainter.h"
#include "plotcore/PlotTrace.h"
#include "shell/ProcessorContext.h"
#include "shell/SessionService.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <array>
#include <cmath>

namespace olvo {

namespace {

constexpr int kPictureWidth = 882;
constexpr int kPictureHeight = 320;
constexpr int kPictureLeft = 40;
// Indexed by the smoothing state's index, 0 meaning off.
const char* const kSmoothingTexts[] = {"OFF", "1", "1/2", "1/3", "1/6", "1/12"};
// 180 / pi, turning radians into degrees.
constexpr double kDegreesPerRadian = 57.2957795130823;

} // namespace

// Delegates its painting to the dialog with its index: 0 magnitude, 1 phase.
class ImportPlotCanvas : public QWidget {
public:
    ImportPlotCanvas(FrmImportFdt* owner, int index, QWidget* parent) : QWidget(parent), owner_(owner), index_(index)
    {
        resize(kPictureWidth, kPictureHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        owner_->PaintPicture(p, index_, width(), height());
    }

private:
    FrmImportFdt* owner_;
    int index_;
};

QString FrmImportFdt::SmoothingMenuText(int index)
{
    // Out-of-range indexes give an empty text.
    return index >= 0 && index < 6 ? QString::fromLatin1(kSmoothingTexts[index]) : QString();
}

FrmImportFdt::FrmImportFdt(ProcessorContext& context, ResponseImportState& state, int device, int channel,
                           DspToolObject& fft, QWidget* parent)
    : QDialog(parent), context_(context), state_(state), device_(device), channel_(channel), fft_(fft)
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 32, 32));
    setPalette(pal);
    // With these constants: 40 * 2 + 882 + 20 = 982 wide, 2 * (320 + 50) + 40 = 780 high.
    resize(kPictureLeft * 2 + kPictureWidth + 20, 2 * (kPictureHeight + 50) + 40);

    const char* const captions[] = {"StrMAGNITUDE", "StrPHASE"};
    for (int i = 0; i < 2; ++i) {
        const QString text = GetLanguageText(QString::fromLatin1(captions[i]));
        // Without a translation, skipping the three-character "Str" prefix gives MAGNITUDE or
        // PHASE.
        auto* caption = new QLabel(text.isEmpty() ? QString::fromLatin1(captions[i] + 3) : text, this);
        caption->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
        caption->move(kPictureLeft, 40 + i * (kPictureHeight + 50) - 18);
        pictures_[static_cast<size_t>(i)] = new ImportPlotCanvas(this, i, this);
        // Pictures sit at y 40 and 410, each caption 18 pixels above its picture.
        pictures_[static_cast<size_t>(i)]->move(kPictureLeft, 40 + i * (kPictureHeight + 50));
    }
    loadButton_ = new PlotButton(this);
    const QString loadText = GetLanguageText(QStringLiteral("StrLOAD"));
    loadButton_->SetCaption(loadText.isEmpty() ? QStringLiteral("LOAD") : loadText);
    loadButton_->setToolTip(QStringLiteral("Load External IR"));
    loadButton_->setGeometry(kPictureLeft, 4, 60, 18);
    connect(loadButton_, &PlotButton::Clicked, this, [this] {
        setCursor(Qt::WaitCursor);
        ImportMeasuredResponse();
        unsetCursor();
        // Started after every load attempt, failed ones included; the first tick comes after 100
        // ms, then BlinkTick moves it to 500 ms.
        timer1_->start(100);
    });

    frameSmoothing_ = new QWidget(this);
    frameSmoothing_->setGeometry(kPictureLeft + 70, 4, 200, 18);
    const QString smoothing = GetLanguageText(QStringLiteral("StrSMOOTHING"));
    auto* label3 = new QLabel(smoothing.isEmpty() ? QStringLiteral("SMOOTHING") : smoothing, frameSmoothing_);
    label3->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
    label3->setGeometry(0, 0, 80, 18);
    smoothingButton_ = new PlotButton(frameSmoothing_);
    smoothingButton_->setGeometry(82, 0, 20, 18);
    smoothingButton_->SetCaption(QStringLiteral("v"));
    smoothingFix_ = new QLabel(frameSmoothing_);
    smoothingFix_->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
    smoothingFix_->setGeometry(106, 0, 60, 18);
    smoothingMenu_ = new QMenu(this);
    for (int i = 0; i < 6; ++i) {
        QAction* a = smoothingMenu_->addAction(SmoothingMenuText(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { SmoothingMenuItemSelected(i); });
    }
    connect(smoothingButton_, &PlotButton::Clicked, this, [this] {
        // The checks mirror the current smoothing, since the menu is shared and reopened each
        // time.
        for (int i = 0; i < 6; ++i)
            smoothingMenu_->actions().at(i)->setChecked(i == state_.Smoothing());
        smoothingMenu_->popup(mapToGlobal(QPoint(frameSmoothing_->x() + smoothingButton_->x(),
                                                 frameSmoothing_->y() + smoothingButton_->height())));
    });

    confirm_ = new PlotButton(this);
    const QString confirmText = GetLanguageText(QStringLiteral("StrCONFIRM"));
    confirm_->SetCaption(confirmText.isEmpty() ? QStringLiteral("CONFIRM") : confirmText);
    confirm_->setGeometry(kPictureLeft + kPictureWidth - 80, 4, 80, 18);
    connect(confirm_, &PlotButton::Clicked, this, [this] { Confirm(); });

    timer1_ = new QTimer(this);
    connect(timer1_, &QTimer::timeout, this, [this] { BlinkTick(); });

    // Load: the channel's stored response, and the window's start state.
    ShowChannelExtIr();
    importDone_ = false;
    confirm_->hide();
    smoothingFix_->setText(SmoothingMenuText(state_.Smoothing()));
    // Until a file is imported, smoothing changes update only the label, not the curves.
    state_.ResetPresent();
    frameSmoothing_->hide();
    QString title = GetLanguageText(QStringLiteral("StrExternalIR"));
    if (title.isEmpty())
        title = QStringLiteral("External IR");
    // Slot 12 + channel of values flags a channel holding an imported response, as
    // ApplyImportedExtIr sets it; the title then carries its stored name.
    if (context_.store.external[static_cast<size_t>(device_)].values[static_cast<size_t>(12 + channel_)] == 1)
        title += QStringLiteral(": ") + QString::fromStdString(context_.store.external[static_cast<size_t>(device_)].names[static_cast<size_t>(channel_)]);
    setWindowTitle(title);
}

FrmImportFdt::~FrmImportFdt() = default;

bool FrmImportFdt::ConfirmVisible() const { return !confirm_->isHidden(); }
bool FrmImportFdt::SmoothingVisible() const { return !frameSmoothing_->isHidden(); }
QString FrmImportFdt::SmoothingText() const { return smoothingFix_->text(); }

void FrmImportFdt::ShowChannelExtIr()
{
    const ResponseCurves& rc = context_.session.Curves();
    // A channel with nothing imported shows zeros.
    const Curve& mag = rc.ImportedMagnitude(device_, channel_);
    const Curve& ph = rc.ImportedPhase(device_, channel_);
    // Both curves are cut to the shorter one so each magnitude point has its phase.
    const size_t n = std::min(mag.size(), ph.size());
    frequencies_.assign(rc.FreqAxis().begin(), rc.FreqAxis().begin() + static_cast<std::ptrdiff_t>(std::min(n, rc.FreqAxis().size())));
    std::vector<double> wrapped(ph.begin(), ph.begin() + static_cast<std::ptrdiff_t>(n));
    magnitude_.assign(mag.begin(), mag.begin() + static_cast<std::ptrdiff_t>(n));
    phase_.resize(n);
    for (size_t i = 0; i < n; ++i)
        phase_[i] = static_cast<float>(std::remainder(wrapped[i], 2 * M_PI) * kDegreesPerRadian);
    // Selects the cyan colour for the stored curve.
    showsImport_ = false;
    state_.SetName(context_.store.external[static_cast<size_t>(device_)].names[static_cast<size_t>(channel_)]);
    for (auto* p : pictures_)
        p->update();
}

bool FrmImportFdt::ImportMeasuredResponse()
{
    const QString path = chooseFile(this, context_.PathInProgram(QStringLiteral("/IR")),
                                    QStringLiteral("SMAART IR(*.Txt)|*.txt"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // No file we read is larger than the longest impulse response we take.
    constexpr qint64 kMaxFileBytes = qint64(kMaxImportLines) * 64;
    if (file.size() > kMaxFileBytes) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFileFormat")), GetLanguageText(QStringLiteral("StrERROR")),
                    MessageIcon::Exclamation);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    const QString title = QFileInfo(path).fileName();
    // The last four characters, the ".txt" extension, are dropped before the name is checked.
    if (!CheckFileNameChars(title.left(title.size() - 4))) {
        ShowMessage(QStringLiteral("Didn\u2019t support the character of the file name.\nPlease change the file name."),
                    QStringLiteral("Can't load the file."), MessageIcon::Exclamation);
        return false;
    }
    const ResponseImportResult result = state_.Import(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                                      path.toStdString(), title.toStdString(), fft_);
    if (result == ResponseImportResult::Empty)
        return false;
    if (result == ResponseImportResult::WrongFormat) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFileFormat")), GetLanguageText(QStringLiteral("StrERROR")),
                    MessageIcon::Exclamation);
        return false;
    }
    // The smoothing control appears only once something has been imported.
    frameSmoothing_->show();
    const ProcessedResponse& p = state_.Processed();
    // The imported curve uses the import frequency grid, not the session's axis used for the
    // stored curve.
    frequencies_.resize(kImportPoints);
    for (int i = 0; i < kImportPoints; ++i)
        frequencies_[static_cast<size_t>(i)] = ImportFrequency(i);
    magnitude_ = p.displayMagnitudeDb;
    phase_ = p.displayPhaseDeg;
    showsImport_ = true;
    for (auto* pic : pictures_)
        pic->update();
    setWindowTitle(QStringLiteral("External IR: ") + title);
    importDone_ = true;
    return true;
}

void FrmImportFdt::SmoothingMenuItemSelected(int index)
{
    // Indexes 0..5 match the six menu texts; choosing the current one does nothing.
    if (index == state_.Smoothing() || index < 0 || index > 5)
        return;
    state_.SelectSmoothing(index);
    smoothingFix_->setText(SmoothingMenuText(index));
    // Without an import, only the label changes.
    if (!state_.Present())
        return;
    magnitude_ = state_.Processed().displayMagnitudeDb;
    phase_ = state_.Processed().displayPhaseDeg;
    for (auto* pic : pictures_)
        pic->update();
}

void FrmImportFdt::BlinkTick()
{
    if (importDone_) {
        // Each 500 ms tick toggles between orange and grey; the first tick after a successful load
        // reveals the button.
        blink_ = !blink_;
        confirm_->SetColours(blink_ ? QColor(250, 160, 28) : QColor(100, 100, 100),
                             blink_ ? QColor(250, 160, 28) : QColor(82, 99, 131));
        confirm_->show();
    } else {
        confirm_->SetColours(QColor(100, 100, 100), QColor(82, 99, 131));
    }
    timer1_->setInterval(500);
}

void FrmImportFdt::ApplyImportedExtIr()
{
    const ProcessedResponse& p = state_.Processed();
    ExternalResponseData& record = context_.store.external[static_cast<size_t>(device_)];
    // Sets the flag the constructor reads to show the name in the title.
    record.values[static_cast<size_t>(12 + channel_)] = 1;
    record.names[static_cast<size_t>(channel_)] = state_.Name();
    // The session builds the channel with it and tells every plot.
    context_.session.SetImportedResponse(device_, channel_, p.channelMagnitudeDb, p.channelPhase);
    emit Confirmed(device_, channel_);
}

void FrmImportFdt::Confirm()
{
    // The button is hidden until an import succeeds, but this guard also covers calls made without
    // it.
    if (!importDone_)
        return;
    ApplyImportedExtIr();
    // Closes the dialog as accepted only after the store and session have been updated.
    accept();
}

void FrmImportFdt::PaintPicture(QPainter& painter, int index, int w, int h)
{
    painter.fillRect(0, 0, w, h, Qt::black);
    // A log axis from 10 Hz to 20 kHz spans the whole width.
    const plot::LogFrequencyAxis x(10.0, 20000.0, w);
    // Magnitude spans -80..+40 dB and phase -180..+180 degrees, the same ranges that paintEvent
    // labels.
    const plot::ValueAxis y = index == 0 ? plot::ValueAxis(-80.0, 40.0, h) : plot::ValueAxis(-180.0, 180.0, h);
    // Horizontal lines every 10 dB or 30 degrees, the bottom one just inside.
    painter.setPen(QColor(80, 80, 80));
    painter.drawLine(QPointF(0, y.ValueToY(index == 0 ? -79.6 : -179.0)), QPointF(w, y.ValueToY(index == 0 ? -79.6 : -179.0)));
    // Twelve lines: magnitude -70..+40 dB in 10 dB steps, phase -150..+180 degrees in 30-degree
    // steps.
    for (int i = 1; i <= 12; ++i) {
        const double v = index == 0 ? -80.0 + 10.0 * i : -180.0 + 30.0 * i;
        painter.drawLine(QPointF(0, y.ValueToY(v)), QPointF(w, y.ValueToY(v)));
    }
    const std::vector<double>& grid = plot::DecadeGridFrequencies();
    for (size_t i = 0; i + 1 < grid.size(); ++i)
        painter.drawLine(QPointF(x.FreqToX(grid[i]), 0), QPointF(x.FreqToX(grid[i]), h));
    painter.drawLine(QPointF(w - 15, 0), QPointF(w - 15, h));

    std::vector<plot::PlotPoint> points;
    plot::MapTraceHz(frequencies_, index == 0 ? magnitude_ : phase_, x, y, points);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Red marks an imported curve, cyan the channel's stored one.
    painter.setPen(QPen(showsImport_ ? QColor(255, 0, 0) : QColor(0, 255, 255), 1));
    std::vector<plot::PlotPoint> thin;
    // The mapped points are thinned before drawing.
    plot::ThinPolyline(points, thin);
    plot::DrawTrace(painter, thin, showsImport_ ? QColor(255, 0, 0) : QColor(0, 255, 255), 1.0);
}

void FrmImportFdt::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(192, 192, 192));
    QFont f = p.font();
    f.setPointSizeF(7.5);
    p.setFont(f);
    const char* const magnitudeRows[] = {"+40", "+20", "0", "-20", "-40", "-60", "-80"};
    const char* const phaseRows[] = {"+180", "+120", "+60", "0", "-60", "-120", "-180"};
    for (int i = 0; i < 2; ++i) {
        const QWidget* pic = pictures_[static_cast<size_t>(i)];
        for (int r = 0; r <= 6; ++r) {
            // Seven labels at sixths of the height: 120 dB / 6 = 20 dB and 360 / 6 = 60 degrees
            // per step, matching the row texts; with 320 pixels the steps fall every 53 pixels
            // after integer division.
            const int y = pic->y() + r * pic->height() / 6;
            const QString text = QString::fromLatin1(i == 0 ? magnitudeRows[r] : phaseRows[r]);
            // Each value is drawn twice, right-aligned left of the picture and left-aligned right
            // of it.
            p.drawText(QRect(0, y - 8, pic->x() - 2, 16), Qt::AlignRight | Qt::AlignVCenter, text);
            p.drawText(QRect(pic->x() + pic->width() + 2, y - 8, 40, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        // Uses the same axis as PaintPicture so the labels line up with the grid lines.
        const plot::LogFrequencyAxis x(10.0, 20000.0, pic->width());
        for (const plot::AxisLabel& l : plot::FrequencyAxisLabels()) {
            const int lx = pic->x() + static_cast<int>(x.FreqToX(l.frequency));
            p.drawText(QRect(lx - 25, pic->y() + pic->height() + 2, 50, 14), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromLatin1(l.text));
        }
    }
}

} // namespace olvo
