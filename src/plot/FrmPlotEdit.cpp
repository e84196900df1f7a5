#include "plot/FrmPlotEdit.h"

#include "device/CommonHelpers.h"
#include "device/StepTables.h"
#include "device/ParameterRecord.h"
#include "session/DeviceSession.h"
#include "common/Services.h"
#include "plot/FrmImportFdt.h"
#include "plot/PlotButton.h"
#include "shell/ProcessorContext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace olvo {

// The plot picture: paints through the window and hands it the mouse.
class PlotCanvas : public QWidget {
public:
    PlotCanvas(FrmPlotEdit* owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        owner_->PaintPicture(painter);
    }
    void mousePressEvent(QMouseEvent* e) override { owner_->PicMousePress(e->position()); }
    void mouseMoveEvent(QMouseEvent* e) override { owner_->PicMouseMove(e->position(), e->buttons() != Qt::NoButton); }
    void mouseReleaseEvent(QMouseEvent* e) override { owner_->PicMouseRelease(e->position()); }

private:
    FrmPlotEdit* owner_;
};

namespace {

constexpr int kPicLeft = 44;
constexpr int kPicTop = 30;
constexpr int kMinWidth = 950;
constexpr int kMinHeight = 200;

// 0x00BBGGRR colours.
QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
constexpr std::array<uint32_t, 12> kTraceColors = {0xFF,     0xFF0000, 0xFF00FF, 0xFFFF, 0xC0C000, 0xFF00,
                                                   0xC00000, 0x80FF,   0x8080FF, 0x80C0FF, 0x8000,  0xC000C0};
constexpr uint32_t kOrange = 0x80FF, kGreen = 0xFF00, kActiveColour = 0x1CA0FA, kIdleFill = 0x646464,
                   kIdleBorder = 0x836352;
const char* const kChannelLetters[] = {"A", "B", "C", "D", "1", "2", "3", "4", "5", "6", "7", "8", "R", "G"};

// Record offsets of a band's fields; in = input 0..3, out = output 0..7.
int InputField(int base, int band, int in) { return base + 4 * band + in; }
int OutputField(int base, int band, int out) { return base + 8 * band + out; }

struct BandFields {
    int type, freqHigh, freqLow, q, gain;
};

std::optional<BandFields> FieldsOf(int idx, int ch)
{
    if (idx >= 0 && idx <= 30 && ch >= 0 && ch <= 3)
        return BandFields{InputField(86, idx, ch), InputField(210, idx, ch), InputField(334, idx, ch),
                          InputField(458, idx, ch), InputField(582, idx, ch)};
    if (idx >= 31 && idx <= 38 && ch >= 4 && ch <= 11) {
        const int b = idx - 31, o = ch - 4;
        return BandFields{OutputField(963, b, o), OutputField(1027, b, o), OutputField(1091, b, o),
                          OutputField(1155, b, o), OutputField(1219, b, o)};
    }
    return std::nullopt;
}

bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

// Shortest decimal form with the user's separator.
QString Number(double v, int significant)
{
    QString s = QString::number(v, 'g', significant);
    if (DecimalCommaFlag())
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

FrmPlotEdit::FrmPlotEdit(ProcessorContext& context, PlotEditorView& view,
                         DspToolObject* fft, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), context_(context), view_(view), fft_(fft),
      mainWindow_(mainWindow)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 32, 32));
    setPalette(pal);
    resize(1000, 360);

    pic_ = new PlotCanvas(this, this);
    pic_->move(kPicLeft, kPicTop);

    auto button = [this](QWidget* parent, const QString& caption, int width) {
        auto* b = new PlotButton(parent);
        b->SetCaption(caption);
        b->resize(width, 18);
        return b;
    };
    extIrFrame_ = new QWidget(this);
    extIrFrame_->setGeometry(kPicLeft, 6, 150, 18);
    auto* extIrFix = new QLabel(QStringLiteral("EXT IR"), extIrFrame_);
    extIrFix->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
    extIrFix->setGeometry(0, 0, 44, 18);
    extIrSwitch_ = button(extIrFrame_, QStringLiteral("OFF"), 44);
    extIrSwitch_->move(46, 0);
    extIrSwitch_->setToolTip(QStringLiteral("Enable/Disable External IR"));
    extIrImport_ = button(extIrFrame_, QStringLiteral("..."), 40);
    extIrImport_->move(94, 0);
    extIrImport_->setToolTip(QStringLiteral("Import External IR"));
    connect(extIrSwitch_, &PlotButton::Clicked, this, [this] { ClickExtIr(0); });
    connect(extIrImport_, &PlotButton::Clicked, this, [this] { ClickExtIr(1); });

    viewButton_ = button(this, QStringLiteral("VIEW"), 50);
    connect(viewButton_, &PlotButton::Clicked, this, [this] { ClickView(); });
    cursorButton_ = button(this, QStringLiteral("CURSOR"), 60);
    connect(cursorButton_, &PlotButton::Clicked, this, [this] { ClickCursorButton(); });
    plotTypeButton_ = button(this, QStringLiteral("MAGNITUDE"), 90);
    connect(plotTypeButton_, &PlotButton::Clicked, this, [this] { ShowPlotTypeMenu(); });
    unitLabel_ = new QLabel(QStringLiteral("[dB/Hz]"), this);
    unitLabel_->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
    unitLabel_->resize(70, 18);

    const char* const imageCaptions[] = {"0", "-", "+", "v", "^"};
    const char* const imageTips[] = {"Y to Original", "X Zoom -", "X Zoom +", "Y Shift", "Y Shift"};
    for (int i = 0; i < 5; ++i) {
        viewImages_[static_cast<size_t>(i)] = button(this, QString::fromLatin1(imageCaptions[i]), 20);
        viewImages_[static_cast<size_t>(i)]->setToolTip(QString::fromLatin1(imageTips[i]));
    }
    connect(viewImages_[0], &PlotButton::Clicked, this, [this] { ToOriginal(); });
    for (int n = 0; n < 2; ++n) {
        PlotButton* zoom = viewImages_[static_cast<size_t>(1 + n)];
        connect(zoom, &PlotButton::Pressed, this, [this, n] {
            ResetCursorBig();
            ZoomView(n == 1);
            repeatButtonIndex_ = n;
            timerIncrDecr_->start(300);
            zoomRepeating_ = true;
        });
        connect(zoom, &PlotButton::Released, this, [this] {
            timerIncrDecr_->stop();
            zoomRepeating_ = false;
        });
        PlotButton* shift = viewImages_[static_cast<size_t>(3 + n)];
        connect(shift, &PlotButton::Pressed, this, [this, n] {
            ResetCursorBig();
            shiftStepCount_ = 1;
            ShiftView(n == 1);
            repeatTickCount_ = 0;
            shiftStepCount_ = 1;
            repeatButtonIndex_ = n;
            timerIncrDecr_->start(300);
            shiftRepeating_ = true;
        });
        connect(shift, &PlotButton::Released, this, [this] {
            timerIncrDecr_->stop();
            shiftRepeating_ = false;
        });
    }
    expander_ = button(this, QStringLiteral("[]"), 20);
    connect(expander_, &PlotButton::Clicked, this, [this] { Expander(); });

    showAxis_ = new QLabel(this);
    showAxis_->setStyleSheet(QStringLiteral("color: rgb(192,192,192)"));
    showAxis_->hide();

    frameTraces_ = new QWidget(pic_);
    frameTraces_->setAutoFillBackground(true);
    QPalette tp = frameTraces_->palette();
    tp.setColor(QPalette::Window, QColor(40, 40, 40));
    frameTraces_->setPalette(tp);
    const char* const traceCaptions[] = {" PEQ", " TARGET", " FIR", " SUM", " FIE EXT BW"};
    for (int k = 0; k < 5; ++k) {
        traceButtons_[static_cast<size_t>(k)] = button(frameTraces_, QString::fromLatin1(traceCaptions[k]), 60);
        traceButtons_[static_cast<size_t>(k)]->SetCheckBox(true);
        traceButtons_[static_cast<size_t>(k)]->hide();
        connect(traceButtons_[static_cast<size_t>(k)], &PlotButton::Clicked, this, [this, k] { ClickTrace(k); });
    }
    frameTraces_->hide();

    cover_ = new QWidget(this);
    cover_->setAutoFillBackground(true);
    cover_->hide();

    plotMenu_ = new QMenu(this);
    for (int i = 0; i < 2; ++i) {
        QAction* a = plotMenu_->addAction(i == 0 ? QStringLiteral("MAGNITUDE") : QStringLiteral("PHASE"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { PlotMenuItemSelected(i); });
    }

    timerCursor_ = new QTimer(this);
    connect(timerCursor_, &QTimer::timeout, this, [this] { TimerCursorTick(); });
    timerIncrDecr_ = new QTimer(this);
    connect(timerIncrDecr_, &QTimer::timeout, this, [this] { RepeatTick(); });

    for (int i = 0; i < kPlotHandles; ++i) {
        Handle& h = handles_[static_cast<size_t>(i)];
        h.caption = QString::number(i <= 30 ? i + 1 : i - 30);
        h.rect.visible = true;
    }
    bandSender_ = std::make_unique<plot::LatestValueSender<PlotBandEdit>>([this](const PlotBandEdit& e) {
        if (hooks_.receivePeq)
            hooks_.receivePeq(e.index, e.freq, e.gainCode);
        else
            DefaultReceivePeq(e.index, e.freq, e.gainCode);
    });
    qSender_ = std::make_unique<plot::LatestValueSender<std::pair<int, int>>>([this](const std::pair<int, int>& e) {
        if (hooks_.receivePeqQ)
            hooks_.receivePeqQ(e.first, e.second);
        else
            DefaultReceivePeqQ(e.first, e.second);
    });
    // New curves of the channel on show redraw the plot; any change of its
    // bands moves their handles.
    DeviceSession& session = context_.session;
    connect(&session, &DeviceSession::ChannelCurvesChanged, this, [this](int slot, int channel) {
        if (slot == view_.currentDevice && channel == EditorChannelOf(slot))
            RefreshPlot(slot, channel);
    });
    // The words of the plot's own channel: its cursors shown, an input's PEQ
    // editor open. The handles follow; the curves stay as they are.
    const auto handlesFollow = [this](int slot, int) {
        if (slot != plotDevice_)
            return;
        SetAllPosCursor(slot, EditorChannelOf(slot));
        DrawPlot();
    };
    connect(&context_.view, &ViewState::CursorModeChanged, this, handlesFollow);
    connect(&context_.view, &ViewState::InputEqOpenChanged, this, handlesFollow);
    // An imported response switched or replaced: every plot of the channel
    // shows its switch (the session has built the channel's curves anew).
    connect(&session, &DeviceSession::ImportedResponseChanged, this, [this](int slot, int channel) {
        if (slot == plotDevice_ && channel == EditorChannelOf(slot))
            PrintExtIR(slot, channel);
    });
    // A reconnect or a reload replaces the bands under the plot: the handles
    // move and the curves on show are recomputed and drawn anew.
    connect(&session, &DeviceSession::ImageReplaced, this, [this](int slot, int, int) {
        if (slot != plotDevice_)
            return;
        const int channel = EditorChannelOf(slot);
        SetAllPosCursor(slot, channel);
        UpdatePlot(slot, channel);
        DrawPlot();
    });
}

FrmPlotEdit::~FrmPlotEdit() = default;

QWidget* FrmPlotEdit::Pic() const { return pic_; }
QString FrmPlotEdit::ReadoutText() const { return showAxis_->text(); }
bool FrmPlotEdit::ReadoutVisible() const { return showAxis_->isVisible(); }
QString FrmPlotEdit::ExtIrCaption() const { return extIrSwitch_->Caption(); }
QString FrmPlotEdit::ExtIrToolTip() const { return extIrImport_->toolTip(); }
bool FrmPlotEdit::TraceBoxVisible() const { return !frameTraces_->isHidden(); }

std::vector<int> FrmPlotEdit::TraceButtonsShown() const
{
    std::vector<int> shown;
    for (int k = 0; k < 5; ++k)
        if (!traceButtons_[static_cast<size_t>(k)]->isHidden())
            shown.push_back(k);
    std::sort(shown.begin(), shown.end(), [this](int a, int b) {
        return traceButtons_[static_cast<size_t>(a)]->x() < traceButtons_[static_cast<size_t>(b)]->x();
    });
    return shown;
}

int FrmPlotEdit::EditorChannelOf(int dev) const
{
    // A device whose channel page was never shown draws its first channel.
    const int shown = dev >= 0 && dev < kPlotSlots ? context_.view.EditorChannel(dev) : 0;
    return shown == kNoEditorChannel ? 0 : shown;
}

// ---- set-up, docking and layout ----

void FrmPlotEdit::PlotInitialize(int dev)
{
    plotDevice_ = dev;
    plotReady_ = false;
    viewDbMin_ = -30.0;
    viewDbMax_ = 30.0;
    viewButton_->SetColours(Bgr(kIdleFill), Bgr(kIdleBorder));
    viewButton_->SetCaption(GetLanguageText(QStringLiteral("StrVIEW")).isEmpty()
                                ? QStringLiteral("VIEW")
                                : GetLanguageText(QStringLiteral("StrVIEW")));
    viewButton_->setToolTip(GetLanguageText(QStringLiteral("StrViewAlllc")));
    freqAxis_.SetRange(10.0, 20000.0);
    showAxis_->hide();
    plotReady_ = true;
    axisLabelsDirty_ = true;
    plotType_ = 0;
    LayoutPlotWindow();
    PlaceHandle(0, 10.0, 1000.0);
    ShowViewButtons();
    frameTraces_->hide();
    for (int k = 0; k < 4; ++k)
        traceButtons_[static_cast<size_t>(k)]->hide();
    cover_->move(0, 0);
    cover_->hide();
    timerCursor_->start(3000);
}

void FrmPlotEdit::LayoutPlotWindow()
{
    const int scaleWidth = width();
    const int w = std::max(scaleWidth, kMinWidth);
    const int h = std::max(height(), kMinHeight);
    cover_->resize(w * 15, h * 15);
    bitmapHeight_ = static_cast<int>(std::floor((h - 2.0 * kPicTop) / 2.0)) * 2;
    bitmapWidth_ = static_cast<int>(std::floor((w - 2.0 * kPicLeft) / 4.0)) * 4 - 1;
    pic_->resize(bitmapWidth_, bitmapHeight_);
    if (scaleWidth > kMinWidth) {
        plotTypeButton_->move(kPicLeft + bitmapWidth_ / 2 - plotTypeButton_->width() / 2, 6);
        unitLabel_->move(plotTypeButton_->x() + plotTypeButton_->width() + 4, 6);
        viewButton_->move(extIrFrame_->x() + extIrFrame_->width() + 4, 6);
        cursorButton_->move(viewButton_->x() + viewButton_->width() + 4, 6);
        int x = cursorButton_->x() + cursorButton_->width() + 8;
        for (PlotButton* b : viewImages_) {
            b->move(x, 6);
            x += b->width() + 2;
        }
        expander_->move(kPicLeft + bitmapWidth_ - expander_->width(), 1);
        PlaceShowAxisLabel();
        frameTraces_->move(pic_->width() - frameTraces_->width() - 2, 2);
    }
    axisLabelsDirty_ = true;
    DrawPlot();
    SetAllPosCursor(plotDevice_, EditorChannelOf(plotDevice_));
}

void FrmPlotEdit::PlaceShowAxisLabel()
{
    showAxis_->adjustSize();
    int left = dockState_ == 0 ? expander_->x() - showAxis_->width() - 2 : kPicLeft + bitmapWidth_ - showAxis_->width();
    // The read-out stands in the top row, left of the dock button.
    showAxis_->move(left, 26 - showAxis_->height());
}

void FrmPlotEdit::Dock(QWidget* frame)
{
    dockFrame_ = frame;
    dockState_ = 0;
    setParent(frame, Qt::Widget);
    resize(frame->size());
    move(0, 0);
    expander_->show();
    setVisible(true);
}

void FrmPlotEdit::Expander()
{
    if (dockState_ != 0) {
        if (!dockFrame_)
            return;   // never docked: nowhere to go
        Dock(dockFrame_);
        return;
    }
    dockState_ = 2;
    const QSize size = this->size();
    setParent(mainWindow_, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(size);
    expander_->hide();
    const int ch = EditorChannelOf(plotDevice_);
    const QString name = plotDevice_ >= 1 && plotDevice_ <= 32
                             ? QString::fromStdString(context_.session.Device(plotDevice_).Name).trimmed()
                             : QString();
    setWindowTitle(name + QStringLiteral(" - ") + view_.linkText[static_cast<size_t>(std::clamp(plotDevice_, 0, 32))] +
                   QStringLiteral(" - CH-") + QString::fromLatin1(kChannelLetters[std::clamp(ch, 0, 13)]));
    show();
    raise();
}

void FrmPlotEdit::closeEvent(QCloseEvent* event)
{
    if (!view_.unloadAllowed) {
        Expander();
        event->ignore();
        return;
    }
    event->accept();
}

void FrmPlotEdit::resizeEvent(QResizeEvent*)
{
    if (plotReady_)
        LayoutPlotWindow();
}

// ---- mapping, grid, labels and redraw ----

double FrmPlotEdit::ValueToY(double v) const
{
    const double h = pic_->height();
    if (plotType_ == 0)
        return (1.0 - (v - viewDbMin_) / (viewDbMax_ - viewDbMin_)) * h;
    return (1.0 - (v + 30.0) / 60.0) * h;
}

double FrmPlotEdit::YToValue(double y) const
{
    const double h = pic_->height();
    if (plotType_ == 0) {
        const double span = viewDbMax_ - viewDbMin_;
        return (viewDbMin_ - displayOffsetDb_ + span) - plot::RoundHalfEven(y / h * span, 1);
    }
    return 30.0 - plot::RoundHalfEven(y / h * 60.0, 1);
}

void FrmPlotEdit::LayoutAxisLabels()
{
    const double h = pic_->height();
    double step = 0.0, first = 0.0;
    if (plotType_ == 0) {
        valueSpan_ = viewDbMax_ - viewDbMin_;
        pixelsPerUnit_ = h / valueSpan_;
        zeroLevelY_ = ValueToY(0.0);
        step = valueSpan_ / 12.0;
        first = viewDbMin_;
    } else if (plotType_ == 1) {
        valueSpan_ = 360.0;
        pixelsPerUnit_ = h / 360.0;
        zeroLevelY_ = h * 0.5;
        step = 30.0;
        first = -180.0;
    } else {
        return;
    }
    if (axisLabelsDirty_) {
        for (int i = 0; i <= 12; ++i) {
            double value = first + i * step;
            if (plotType_ == 0)
                value -= displayOffsetDb_;
            const double r = plot::RoundHalfEven(value, 1);
            QString text = Number(r, 15);
            if (plotType_ == 0 && r == std::trunc(r))
                text += DecimalCommaFlag() ? QStringLiteral(",0") : QStringLiteral(".0");
            yLabels_[static_cast<size_t>(i)] = text;
        }
    }
    freqAxis_.SetWidth(pic_->width());
    axisLabelsDirty_ = false;
    update();
}

void FrmPlotEdit::DrawPlot()
{
    if (plotType_ != 0 && plotType_ != 1)
        return;
    LayoutAxisLabels();
    unitLabel_->setText(plotType_ == 0 ? QStringLiteral("[dB/Hz]") : QStringLiteral("[Deg/Hz]"));
    pic_->update();
}

void FrmPlotEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(192, 192, 192));
    QFont f = p.font();
    f.setPointSizeF(7.5);
    p.setFont(f);
    const int w = pic_->width(), h = pic_->height();
    for (int i = 0; i <= 12; i += 2) {
        const int y = kPicTop + static_cast<int>(h * (12 - i) / 12.0);
        p.drawText(QRect(0, y - 8, kPicLeft - 3, 16), Qt::AlignRight | Qt::AlignVCenter, yLabels_[static_cast<size_t>(i)]);
        p.drawText(QRect(kPicLeft + w + 2, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, yLabels_[static_cast<size_t>(i)]);
    }
    for (const plot::AxisLabel& l : plot::FrequencyAxisLabels()) {
        const int x = kPicLeft + static_cast<int>(freqAxis_.FreqToX(l.frequency));
        p.drawText(QRect(x - 25, kPicTop + h + 2, 50, 14), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(l.text));
    }
}

void FrmPlotEdit::PaintPicture(QPainter& painter)
{
    const int w = pic_->width(), h = pic_->height();
    painter.fillRect(0, 0, w, h, Qt::black);
    if (plotReady_) {
        plot::DrawGrid(painter, plot::BuildGrid(freqAxis_, h, 12, plot::DecadeGridFrequencies()), w, h,
                       QColor(64, 64, 64));
    }
    const int dev = plotDevice_;
    const int ch = EditorChannelOf(dev);
    const ResponseCurves& rc = context_.session.Curves();
    if (dev >= 0 && dev < kCurveDevices && ch >= 0 && ch <= 11 && rc.IsChannelSized(dev, ch) && (plotType_ == 0 || plotType_ == 1)) {
        const DeviceCurves& dc = rc.Device(dev);
        const Curve& axis = rc.LogFreqAxis();
        std::vector<plot::PlotPoint> points, thin;
        auto draw = [&](const Curve& values, const QColor& colour) {
            if (values.size() < axis.size())
                return;
            const double offset = plotType_ == 0 ? displayOffsetDb_ : 0.0;
            plot::MapTrace(axis, values, freqAxis_.PixelsPerDecade(), zeroLevelY_, offset, pixelsPerUnit_, points);
            plot::ThinPolyline(points, thin);
            plot::ClipToWidth(thin, w);
            plot::DrawTrace(painter, thin, colour, 2.0);
        };
        const bool mag = plotType_ == 0;
        if (dc.ExtIrOn[static_cast<size_t>(ch)] == 1)
            draw(mag ? rc.ImportedMagnitude(dev, ch) : rc.ExtIrPlotPhase, QColor(192, 192, 192));
        if (ch <= 3) {
            const int m = context_.session.Parameters(dev)[81 + ch];
            auto on = [&](int t) { return context_.view.Trace(dev, t, ch) != 0; };
            if (m != 0 && on(0))
                draw(mag ? dc.InEqMagnitude[static_cast<size_t>(ch)] : dc.InEqPhase[static_cast<size_t>(ch)], Bgr(kOrange));
            if ((m == 1 || m == 3) && on(1))
                draw(mag ? dc.InEq7Magnitude[static_cast<size_t>(ch)] : dc.InEq7Phase[static_cast<size_t>(ch)], Bgr(kGreen));
            if ((m == 2 || m == 3) && on(2))
                draw(mag ? rc.InFirMagnitude : rc.InFirPhase, Bgr(0xFFFF00));
            if (m == 0 || on(3))
                draw(mag ? dc.TotalMagnitude[static_cast<size_t>(ch)] : dc.TotalPhase[static_cast<size_t>(ch)],
                     Bgr(kTraceColors[static_cast<size_t>(ch)]));
        } else {
            draw(mag ? dc.TotalMagnitude[static_cast<size_t>(ch)] : dc.TotalPhase[static_cast<size_t>(ch)],
                 Bgr(kTraceColors[static_cast<size_t>(ch)]));
        }
    }
    // Handles over the curves; lower numbers in front.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (qVisible_) {
        painter.setPen(QPen(qColour_, 1));
        painter.drawLine(QPointF(line1X1_, lineY_), QPointF(line1X2_, lineY_));
        painter.drawLine(QPointF(line2X1_, lineY_), QPointF(line2X2_, lineY_));
        for (const plot::HandleRect& q : {qRight_, qLeft_})
            painter.fillRect(QRectF(q.left, q.top, q.size, q.size), qColour_);
    }
    for (int i = kPlotHandles - 1; i >= 0; --i) {
        const Handle& hd = handles_[static_cast<size_t>(i)];
        if (!hd.rect.visible)
            continue;
        const double ms = hd.markerSize;
        const QRectF marker(hd.rect.CentreX() - ms / 2 + 1, hd.rect.CentreY() - ms / 2 - 1, ms, ms);
        painter.setPen(QPen(hd.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(marker);
        const QRectF label(hd.rect.left, hd.rect.top, hd.rect.size, hd.rect.size);
        painter.fillRect(label, QColor(220, 220, 220));
        QFont f = painter.font();
        f.setPixelSize(hd.enlarged ? 12 : 7);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(label, Qt::AlignCenter, hd.caption);
    }
}

void FrmPlotEdit::RefreshPlot(int tidx, int)
{
    plotDevice_ = tidx;
    plotTypeButton_->SetCaption(plotMenu_->actions().at(plotType_ == 1 ? 1 : 0)->text());
    const QString cursor = GetLanguageText(QStringLiteral("StrCURSOR"));
    if (!cursor.isEmpty())
        cursorButton_->SetCaption(cursor);
    const char* const tips[] = {"StrYtooriginal", "StrYZoomMeno", "StrYZoomPiu", "StrYShiftdown", "StrYShiftUp"};
    for (int i = 0; i < 5; ++i) {
        const QString tip = GetLanguageText(QString::fromLatin1(tips[i]));
        if (!tip.isEmpty())
            viewImages_[static_cast<size_t>(i)]->setToolTip(tip);
    }
    const QString viewText = GetLanguageText(QStringLiteral("StrVIEW"));
    if (!viewText.isEmpty() && viewButton_->Caption() != viewText) {
        viewButton_->SetCaption(viewText);
        viewButton_->setToolTip(GetLanguageText(QStringLiteral("StrViewAlllc")));
    }
    DrawPlot();
}

void FrmPlotEdit::UpdatePlot(int dev, int ch)
{
    if (dev < 0 || dev >= kCurveDevices || ch < 0 || ch > 11)
        return;
    // The session emits ChannelCurvesChanged, which redraws.
    context_.session.RecomputeChannelCurves(dev, ch);
}

void FrmPlotEdit::HidePlot(int, bool tvisible)
{
    cover_->setVisible(tvisible);
    cover_->raise();
}

void FrmPlotEdit::ShowPlotTypeMenu()
{
    ResetCursorBig();
    plotMenu_->actions().at(plotType_)->setChecked(true);
    plotMenu_->actions().at(1 - plotType_)->setChecked(false);
    plotMenu_->popup(mapToGlobal(QPoint(plotTypeButton_->x(), plotTypeButton_->y() + plotTypeButton_->height())));
}

void FrmPlotEdit::PlotMenuItemSelected(int index)
{
    if (index == plotType_ || index < 0 || index > 1)
        return;
    plotType_ = index;
    plotTypeButton_->SetCaption(plotMenu_->actions().at(index)->text());
    ShowViewButtons();
    axisLabelsDirty_ = true;
    DrawPlot();
    PlacePageHandles();
}

void FrmPlotEdit::ClickView()
{
    ResetCursorBig();
    viewButton_->SetColours(Bgr(kActiveColour), Bgr(kActiveColour));
    if (hooks_.plotClickView)
        hooks_.plotClickView();
    else
        UpdatePlot(view_.currentDevice, EditorChannelOf(view_.currentDevice));
    viewButton_->SetColours(Bgr(kIdleFill), Bgr(kIdleBorder));
}

// ---- zoom and shift ----

void FrmPlotEdit::ShowViewButtons()
{
    const bool magnitude = plotType_ == 0;
    if (plotType_ != 0 && plotType_ != 1)
        return;
    for (PlotButton* b : viewImages_) {
        b->setEnabled(magnitude);
        b->setVisible(magnitude);
    }
}

void FrmPlotEdit::ZoomView(bool zoomIn)
{
    const double factor = zoomIn ? 0.5 : 2.0;
    const double lo = viewDbMin_ * factor, hi = viewDbMax_ * factor;
    const double span = std::fabs(lo - hi);
    if (span > 240.0 || span < 15.0)
        return;
    viewDbMin_ = lo;
    viewDbMax_ = hi;
    axisLabelsDirty_ = true;
    DrawPlot();
    PlacePageHandles();
}

void FrmPlotEdit::ShiftView(bool up)
{
    const double step = shiftStepCount_ * 2.5;
    if ((up && viewDbMax_ + displayOffsetDb_ + step > 240.0) || (!up && viewDbMin_ + displayOffsetDb_ - step < -240.0)) {
        repeatTickCount_ = 0;
        shiftStepCount_ = 1;
        return;
    }
    displayOffsetDb_ += up ? step : -step;
    axisLabelsDirty_ = true;
    DrawPlot();
    PlacePageHandles();
    SetAllPosCursor(plotDevice_, EditorChannelOf(plotDevice_));
}

void FrmPlotEdit::RepeatTick()
{
    if (shiftRepeating_) {
        if (repeatTickCount_ >= 0 && repeatTickCount_ <= 5) {
            ++repeatTickCount_;
            if (repeatTickCount_ >= 3 && repeatTickCount_ <= 5)
                ++shiftStepCount_;
        }
        ShiftView(repeatButtonIndex_ == 1);
    } else if (zoomRepeating_) {
        ZoomView(repeatButtonIndex_ == 1);
    }
    timerIncrDecr_->setInterval(100);
}

void FrmPlotEdit::ToOriginal()
{
    ResetCursorBig();
    viewDbMin_ = -30.0;
    viewDbMax_ = 30.0;
    displayOffsetDb_ = 0.0;
    axisLabelsDirty_ = true;
    DrawPlot();
    PlacePageHandles();
}

// ---- handles: placement and visibility ----

void FrmPlotEdit::PlaceHandle(int idx, double value, double freq)
{
    Handle& h = handles_[static_cast<size_t>(idx)];
    const double half = h.rect.size * 0.5;
    h.rect.top = (plotType_ == 0 ? ValueToY(value + displayOffsetDb_) : ValueToY(value)) - half;
    h.rect.left = FreqToX(freq) - half;
    pic_->update();
}

void FrmPlotEdit::SetLabelCursor(int value)
{
    cursorMode_ = value;
    cursorButton_->SetColours(value == 0 ? Bgr(kIdleFill) : Bgr(kActiveColour),
                              value == 0 ? Bgr(kIdleBorder) : Bgr(kActiveColour));
}

void FrmPlotEdit::ClickCursorButton()
{
    ResetCursorBig();
    cursorMode_ = 1 - cursorMode_;
    SetLabelCursor(cursorMode_);
    const int ch = EditorChannelOf(plotDevice_);
    if (plotDevice_ >= 0 && plotDevice_ < kPlotSlots && ch >= 0 && ch <= 11) {
        context_.view.SetCursorMode(plotDevice_, ch, cursorMode_);
    }
    SetAllPosCursor(plotDevice_, ch);
}

void FrmPlotEdit::SetAllPosCursor(int dev, int ch)
{
    if (dev < 0 || dev >= kPlotSlots || ch < 0 || ch > 11)
        return;
    const ParameterRecord& r = context_.session.Parameters(dev);
    const bool cursorOn = context_.view.CursorMode(dev, ch) != 0;
    auto hide = [this](int from, int to) {
        for (int i = from; i <= to; ++i)
            handles_[static_cast<size_t>(i)].rect.visible = false;
    };
    auto placeBand = [&](int index) {
        const BandFields f = *FieldsOf(index, ch);
        Handle& h = handles_[static_cast<size_t>(index)];
        if (Bit(r[f.gain], 7)) {
            h.rect.visible = false;
        } else {
            PlaceHandle(index, (r[f.gain] & 127) * 0.5 - 15.0, r[f.freqHigh] * 256 + r[f.freqLow]);
            h.rect.visible = true;
        }
    };
    if (ch <= 3) {
        const int mode = r[81 + ch];
        const uint8_t bypass = r[85];
        const int last = (mode == 0 || mode == 1) ? 30 : 12;
        if (!cursorOn) {
            hide(0, 38);
            pic_->update();
            return;
        }
        auto on = [&](int t) { return context_.view.Trace(dev, t, ch) != 0; };
        if (mode == 1 || mode == 3) {
            for (int i = 0; i <= 6; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i + 1);
                handles_[static_cast<size_t>(i)].border = Bgr(kGreen);
            }
            for (int i = 7; i <= 30; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i - 6);
                handles_[static_cast<size_t>(i)].border = Bgr(kOrange);
            }
            if (Bit(bypass, ch + 4) || !(on(0) || on(3)))
                hide(7, last);
            else
                for (int i = last; i >= 7; --i)
                    placeBand(i);
            if (Bit(bypass, ch) || !(on(1) || on(3)))
                hide(0, 6);
            else
                for (int i = 6; i >= 0; --i)
                    placeBand(i);
        } else {
            for (int i = 0; i <= 30; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i + 1);
                handles_[static_cast<size_t>(i)].border = Bgr(kOrange);
            }
            if (Bit(bypass, ch) || !(on(0) || on(3)))
                hide(0, 30);
            else
                for (int i = last; i >= 0; --i)
                    placeBand(i);
        }
        hide(last + 1, 30);
        hide(31, 38);
    } else {
        const int out = ch - 4;
        for (int i = 31; i <= 38; ++i)
            handles_[static_cast<size_t>(i)].border = Bgr(kOrange);
        if (!cursorOn || Bit(r[962], out)) {
            hide(0, 38);
        } else {
            for (int i = 38; i >= 31; --i) {
                placeBand(i);
                if (r[954 + out] == 3 && i > 34)
                    handles_[static_cast<size_t>(i)].rect.visible = false;
            }
            hide(0, 30);
        }
    }
    pic_->update();
}

void FrmPlotEdit::SetPosCursor(int dev, int idx)
{
    if (handleDragging_ || dev < 0 || dev >= kPlotSlots)
        return;
    const int ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(idx, ch);
    if (!f)
        return;
    const ParameterRecord& r = context_.session.Parameters(dev);
    const bool cursorOn = context_.view.CursorMode(dev, ch) != 0;
    const double freq = r[f->freqHigh] * 256 + r[f->freqLow];
    const double gain = (r[f->gain] & 127) * 0.5 - 15.0;
    Handle& h = handles_[static_cast<size_t>(idx)];
    if (ch <= 3) {
        const int mode = r[81 + ch];
        const int bit = (mode == 1 || mode == 3) && idx >= 7 ? ch + 4 : ch;
        const int trace = (mode == 1 || mode == 3) && idx < 7 ? 1 : 0;
        const bool shown = context_.view.Trace(dev, trace, ch) != 0 || context_.view.Trace(dev, 3, ch) != 0;
        if (Bit(r[85], bit) || !shown) {
            PlaceHandle(idx, 0.0, freq);
            h.rect.visible = false;
        } else {
            PlaceHandle(idx, gain, freq);
            h.rect.visible = cursorOn && !Bit(r[f->gain], 7);
        }
    } else {
        const bool bypass = Bit(r[962], ch - 4);
        PlaceHandle(idx, bypass ? 0.0 : gain, freq);
        h.rect.visible = cursorOn && !bypass && !Bit(r[f->gain], 7);
    }
    pic_->update();
}

void FrmPlotEdit::PlacePageHandles()
{
    const int dev = plotDevice_;
    if (dev < 0 || dev >= kPlotSlots)
        return;
    const int ch = EditorChannelOf(dev);
    const ParameterRecord& r = context_.session.Parameters(dev);
    if (ch >= 0 && ch <= 3) {
        const int mode = r[81 + ch];
        for (int b = 30; b >= 0; --b) {
            const BandFields f = *FieldsOf(b, ch);
            const int bit = (mode == 1 || mode == 3) && b >= 7 ? ch + 4 : ch;
            PlaceHandle(b, Bit(r[85], bit) ? 0.0 : (r[f.gain] & 127) * 0.5 - 15.0, r[f.freqHigh] * 256 + r[f.freqLow]);
        }
    } else if (ch >= 4 && ch <= 11) {
        for (int b = 7; b >= 0; --b) {
            const BandFields f = *FieldsOf(b + 31, ch);
            PlaceHandle(b + 31, Bit(r[962], ch - 4) ? 0.0 : (r[f.gain] & 127) * 0.5 - 15.0,
                        r[f.freqHigh] * 256 + r[f.freqLow]);
        }
    }
}

int FrmPlotEdit::BandTypeCode(int idx) const
{
    const std::optional<BandFields> f = FieldsOf(idx, EditorChannelOf(plotDevice_));
    return f ? context_.session.Parameters(plotDevice_)[f->type] : 0;
}

void FrmPlotEdit::PlaceQHandles(int idx)
{
    const std::optional<BandFields> f = FieldsOf(idx, EditorChannelOf(plotDevice_));
    if (!f)
        return;
    dragQCode_ = context_.session.Parameters(plotDevice_)[f->q];
    const double length = (100 - dragQCode_) + 10;
    const Handle& h = handles_[static_cast<size_t>(idx)];
    const double ms = h.markerSize;
    const double markerLeft = h.rect.CentreX() - ms / 2 + 1;
    lineY_ = h.rect.CentreY() - 1;
    line1X1_ = markerLeft + ms;
    line1X2_ = line1X1_ + length;
    line2X2_ = markerLeft;
    line2X1_ = line2X2_ - length;
    qRight_.top = qLeft_.top = lineY_ - std::floor(qRight_.size * 0.5);
    qRight_.left = line1X2_;
    qLeft_.left = line2X1_ - qLeft_.size;
    pic_->update();
}

void FrmPlotEdit::SetQHandlesVisible(bool visible)
{
    qVisible_ = visible;
    qRight_.visible = qLeft_.visible = visible;
    pic_->update();
}

QString FrmPlotEdit::BandQText(int idx, int qCode) const
{
    const int type = BandTypeCode(idx);
    const int code = std::clamp(qCode, 0, 100);
    switch (type) {
    case 0: return Number(kPeqBellQTable[static_cast<size_t>(code)], 15);
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 11: return QStringLiteral("--");
    case 13: case 14: return QString::number(qCode + 4);
    case 15: case 16: return Number(kPeqAllPassQTable[static_cast<size_t>(code)], 15);
    default: return Number(0.1 + 0.05 * qCode, 15);
    }
}

QString FrmPlotEdit::DragCaption(double freq, double gain, const QString& qText) const
{
    QString s = QStringLiteral("Freq=") + Number(freq, 7) + QStringLiteral("Hz; Gain=") + Number(gain, 7) + QStringLiteral("dB");
    if (qText != QStringLiteral("--"))
        s += QStringLiteral("; Q=") + qText;
    return s;
}

void FrmPlotEdit::SetReadout(const QString& text, bool visible)
{
    showAxis_->setText(text);
    PlaceShowAxisLabel();
    showAxis_->setVisible(visible);
}

QString FrmPlotEdit::FormatReadout(double x, double y) const
{
    const double w = pic_->width(), h = pic_->height();
    y = std::clamp(y, 0.0, h);
    x = std::clamp(x, 0.0, w);
    if (x == 0.0 || x == w || y <= 0.0 || y >= h)
        return QString();
    const double f = plot::RoundHalfEven(XToFreq(x));
    if (plotType_ == 1) {
        const double v = plot::RoundHalfEven(180.0 - y / pixelsPerUnit_, 1);
        return Number(v, 15) + QStringLiteral("Deg; ") + Number(f, 15) + QStringLiteral("Hz");
    }
    const double v = plot::RoundHalfEven((1.0 - y / h) * valueSpan_ + viewDbMin_ - displayOffsetDb_, 1);
    return Number(v, 15) + QStringLiteral("dB; ") + Number(f, 15) + QStringLiteral("Hz");
}

void FrmPlotEdit::ShrinkOrEnlarge(int i, bool enlarge)
{
    Handle& h = handles_[static_cast<size_t>(i)];
    h.rect.size = enlarge ? 16 : 8;
    h.markerSize = enlarge ? 18 : 12;
    h.enlarged = enlarge;
    const int dev = plotDevice_, ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(i, ch);
    if (hooks_.setPeqBandState)
        hooks_.setPeqBandState(dev, ch, i, enlarge);
    if (!f)
        return;
    const ParameterRecord& r = context_.session.Parameters(dev);
    const double g = (r[f->gain] & 127) * 0.5 - 15.0;
    const double hh = enlarge ? 8 : 4;
    h.rect.top = (plotType_ == 0 ? ValueToY(g + displayOffsetDb_) : ValueToY(g)) - hh;
    h.rect.left = FreqToX(r[f->freqHigh] * 256 + r[f->freqLow]) - hh;
    pic_->update();
}

void FrmPlotEdit::ResetCursorBig()
{
    bool any = false;
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            any = true;
        }
    }
    if (any && qVisible_)
        SetQHandlesVisible(false);
    timerCursor_->start();
}

void FrmPlotEdit::TimerCursorTick()
{
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            if (qVisible_)
                SetQHandlesVisible(false);
        }
    }
    timerCursor_->setInterval(5000);
}

// ---- dragging ----

void FrmPlotEdit::PicMousePress(QPointF p)
{
    const int dev = plotDevice_;
    // Q handles first: they sit beside the pressed band's marker.
    if (qVisible_ && (qRight_.Contains(p.x(), p.y()) || qLeft_.Contains(p.x(), p.y()))) {
        if (Locked())
            return;
        timerCursor_->stop();
        const std::optional<BandFields> f = FieldsOf(activeBand_, EditorChannelOf(dev));
        if (!f)
            return;
        const ParameterRecord& r = context_.session.Parameters(dev);
        qDragFreq_ = r[f->freqHigh] * 256 + r[f->freqLow];
        qDragGain_ = (r[f->gain] & 127) * 0.5 - 15.0;
        SetReadout(DragCaption(qDragFreq_, qDragGain_, BandQText(activeBand_, r[f->q])), true);
        qHandleDragging_ = true;
        qHandleSide_ = qRight_.Contains(p.x(), p.y()) ? 2 : 3;
        qGrabX_ = p.x() - (qHandleSide_ == 2 ? qRight_.left : qLeft_.left);
        return;
    }
    std::array<plot::HandleRect, kPlotHandles> rects;
    for (int i = 0; i < kPlotHandles; ++i)
        rects[static_cast<size_t>(i)] = handles_[static_cast<size_t>(i)].rect;
    if (const std::optional<int> hit = plot::HitTestHandles(rects, p.x(), p.y())) {
        if (Locked())
            return;
        const int i = *hit;
        activeBandType_ = BandTypeCode(i);
        ShrinkOrEnlarge(i, true);
        timerCursor_->stop();
        activeBand_ = i;
        PlaceQHandles(i);
        const int t = activeBandType_;
        const bool noQ = t == 1 || t == 2 || t == 4 || t == 5 || t == 7 || t == 8 || t == 10 || t == 11;
        SetQHandlesVisible(!noQ);
        if (!noQ) {
            if (i <= 30) {
                const int mode = context_.session.Parameters(dev)[81 + std::clamp(EditorChannelOf(dev), 0, 3)];
                if (mode == 0 || mode == 2)
                    qColour_ = Bgr(kOrange);
                else if (mode == 1 || mode == 3)
                    qColour_ = Bgr(i <= 6 ? kGreen : kOrange);
            } else {
                qColour_ = Bgr(kOrange);
            }
        }
        pointerHeld_ = true;
        heldHandle_ = i;
        const Handle& h = handles_[static_cast<size_t>(i)];
        const double top = plotType_ == 0 ? ValueToY(15 + displayOffsetDb_) : ValueToY(15);
        const double bottom = plotType_ == 0 ? ValueToY(-15 + displayOffsetDb_) : ValueToY(-15);
        const plot::DragBounds bounds{std::max(0.0, FreqToX(20)), std::min<double>(pic_->width(), FreqToX(20000)),
                                      std::max(0.0, top), std::min<double>(pic_->height(), bottom)};
        const bool both = t <= 6 || t == 13;
        drag_.Begin(h.rect, p.x(), p.y(), bounds, !both);
        const double half = h.rect.size * 0.5;
        dragFreq_ = plot::RoundHalfEven(XToFreq(h.rect.left + half));
        dragGain_ = plot::RoundHalfEven(std::floor(2.0 * YToValue(h.rect.top + half)) / 2.0, 1);
        SetReadout(DragCaption(dragFreq_, dragGain_, BandQText(i, dragQCode_)), true);
        return;
    }
    // The plot surface: the value under the pointer.
    ResetCursorBig();
    SetReadout(FormatReadout(p.x(), p.y()), true);
    pic_->setCursor(Qt::CrossCursor);
    picHeld_ = true;
}

void FrmPlotEdit::PicMouseMove(QPointF p, bool buttonDown)
{
    if (qHandleDragging_) {
        if (Locked())
            return;
        int q = 0;
        if (qHandleSide_ == 2) {
            const double left = std::clamp(p.x() - qGrabX_, line1X1_ + 10, line1X1_ + 110);
            qRight_.left = left;
            line1X2_ = left;
            q = static_cast<int>(plot::RoundHalfEven(100 - (line1X2_ - line1X1_ - 10)));
            line2X1_ = line2X2_ - (110 - q);
            qLeft_.left = line2X1_ - qLeft_.size;
        } else {
            const double left = std::clamp(p.x() - qGrabX_, line2X2_ - 110 - qLeft_.size, line2X2_ - 10 - qLeft_.size);
            qLeft_.left = left;
            line2X1_ = left + qLeft_.size;
            q = static_cast<int>(plot::RoundHalfEven(100 - (line2X2_ - line2X1_ - 10)));
            line1X2_ = line1X1_ + (100 - q) + 10;
            qRight_.left = line1X2_;
        }
        qSender_->Offer({activeBand_, q});
        SetReadout(DragCaption(qDragFreq_, qDragGain_, BandQText(activeBand_, q)), true);
        pic_->update();
        return;
    }
    if (pointerHeld_ && heldHandle_ >= 0) {
        if (Locked())
            return;
        const int i = heldHandle_;
        Handle& h = handles_[static_cast<size_t>(i)];
        h.rect = drag_.Move(p.x(), p.y());
        PlaceQHandles(i);
        const double half = h.rect.size * 0.5;
        dragFreq_ = plot::RoundHalfEven(XToFreq(h.rect.left + half));
        dragGain_ = plot::RoundHalfEven(std::floor(2.0 * YToValue(h.rect.top + half)) / 2.0, 1);
        dragGain_ = std::clamp(dragGain_, -15.0, 15.0);
        SetReadout(DragCaption(dragFreq_, dragGain_, BandQText(i, dragQCode_)), true);
        handleDragging_ = true;
        bandSender_->Offer({i, static_cast<int>(std::clamp(dragFreq_, 20.0, 20000.0)), static_cast<int>(2 * dragGain_ + 30)});
        handleMoved_ = true;
        pic_->update();
        return;
    }
    if (picHeld_ && buttonDown) {
        SetReadout(FormatReadout(p.x(), p.y()), true);
        return;
    }
    // A hover over a handle enlarges it and highlights its band.
    std::array<plot::HandleRect, kPlotHandles> rects;
    for (int k = 0; k < kPlotHandles; ++k)
        rects[static_cast<size_t>(k)] = handles_[static_cast<size_t>(k)].rect;
    const std::optional<int> hit = plot::HitTestHandles(rects, p.x(), p.y());
    if (!hit || Locked())
        return;
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            if (activeBand_ != *hit && qVisible_)
                SetQHandlesVisible(false);
        }
    }
    ShrinkOrEnlarge(*hit, true);
    timerCursor_->setInterval(5000);
}

void FrmPlotEdit::PicMouseRelease(QPointF)
{
    if (qHandleDragging_) {
        ReleaseQHandle();
        return;
    }
    if (pointerHeld_ && heldHandle_ >= 0) {
        ReleaseHandle();
        return;
    }
    picHeld_ = false;
    pic_->unsetCursor();
    showAxis_->hide();
}

void FrmPlotEdit::ReleaseHandle()
{
    const int i = heldHandle_;
    pointerHeld_ = false;
    heldHandle_ = -1;
    drag_.End();
    showAxis_->hide();
    if (handleMoved_) {
        handleMoved_ = false;
        handleDragging_ = false;
        bandSender_->Offer({i, static_cast<int>(std::clamp(dragFreq_, 20.0, 20000.0)), static_cast<int>(2 * dragGain_ + 30)});
        SetPosCursor(plotDevice_, i);
    }
    timerCursor_->start(5000);
}

void FrmPlotEdit::ReleaseQHandle()
{
    qHandleDragging_ = false;
    showAxis_->hide();
    const double length = qHandleSide_ == 2 ? line1X2_ - line1X1_ : line2X2_ - line2X1_;
    const int q = std::clamp(static_cast<int>(plot::RoundHalfEven(100 - (length - 10))), 0, 100);
    qSender_->Offer({activeBand_, q});
    timerCursor_->start(5000);
}

void FrmPlotEdit::SendBand(const PlotBandEdit& edit)
{
    bandSender_->Offer(edit);
}

// Without the editor's band handlers: the band's fields into the image
// through the session (which recomputes the curves and so redraws), then the
// band to the device (command 9). Linked channels are the editor's business.
void FrmPlotEdit::DefaultReceivePeq(int index, int freq, int gainCode)
{
    const int dev = view_.currentDevice;
    const int ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(index, ch);
    if (!f)
        return;
    const ParameterRecord& r = context_.session.Parameters(dev);
    StoreBandByte(dev, ch, index, f->freqHigh, static_cast<uint8_t>(freq >> 8));
    StoreBandByte(dev, ch, index, f->freqLow, static_cast<uint8_t>(freq));
    StoreBandByte(dev, ch, index, f->gain, static_cast<uint8_t>((r[f->gain] & 0x80) | (gainCode & 127)));
    SendBandCommand(dev, ch, index);
}

void FrmPlotEdit::DefaultReceivePeqQ(int index, int qCode)
{
    const int dev = view_.currentDevice;
    const int ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(index, ch);
    if (!f)
        return;
    StoreBandByte(dev, ch, index, f->q, static_cast<uint8_t>(std::clamp(qCode, 0, 255)));
    SendBandCommand(dev, ch, index);
}

void FrmPlotEdit::StoreBandByte(int dev, int ch, int index, int offset, uint8_t value)
{
    if (context_.session.Parameters(dev)[offset] == value)
        return;
    const bool input = ch <= 3;
    const int band = input ? index : index - 31;
    const int row = input ? ch : ch - 4;
    // The record offset names the field: its first byte is the field's base.
    const std::optional<BandFields> f = FieldsOf(index, ch);
    const ParamField* field = nullptr;
    if (offset == f->freqHigh)
        field = input ? &param::InputPeqFreqHigh : &param::OutputPeqFreqHigh;
    else if (offset == f->freqLow)
        field = input ? &param::InputPeqFreqLow : &param::OutputPeqFreqLow;
    else if (offset == f->q)
        field = input ? &param::InputPeqQ : &param::OutputPeqQ;
    else if (offset == f->gain)
        field = input ? &param::InputPeqGain : &param::OutputPeqGain;
    if (field)
        context_.session.SetParameterCell(dev, *field, row, band, value, WriteMode::ImageOnly);
}

void FrmPlotEdit::SendBandCommand(int dev, int ch, int index)
{
    const std::optional<BandFields> f = FieldsOf(index, ch);
    const ParameterRecord& r = context_.session.Parameters(dev);
    const bool input = ch <= 3;
    const DeviceParams params = {static_cast<uint8_t>(input ? 0 : 1), static_cast<uint8_t>(input ? ch : ch - 4),
                                 static_cast<uint8_t>(input ? index : index - 31), r[f->type], r[f->freqHigh],
                                 r[f->freqLow], r[f->q], r[f->gain]};
    context_.session.SendCommand(dev, kCmdPeqBand, params);
    SetPosCursor(dev, index);
}

// ---- traces and the imported response ----

void FrmPlotEdit::RefreshTrakes(int dev, int ch)
{
    if (dev < 0 || dev >= kPlotSlots)
        return;
    if (ch >= 4 && ch <= 11) {
        frameTraces_->hide();
        return;
    }
    if (ch < 0 || ch > 3)
        return;
    const int m = context_.session.Parameters(dev)[81 + ch];
    std::vector<int> shown;
    switch (m) {
    case 1: shown = {0, 1, 3}; break;
    case 2: shown = {0, 2, 3}; break;
    case 3: shown = {0, 1, 2, 3}; break;
    default: break;
    }
    for (int k = 0; k < 4; ++k) {
        const bool visible = std::find(shown.begin(), shown.end(), k) != shown.end();
        traceButtons_[static_cast<size_t>(k)]->setVisible(visible);
    }
    if (m >= 1 && m <= 3)
        traceButtons_[4]->hide();
    int left = 0, boxWidth = 2;
    for (int k : shown) {
        PlotButton* b = traceButtons_[static_cast<size_t>(k)];
        b->move(left, 2);
        left += b->width() + 2;
        boxWidth = left;
    }
    const QString target = GetLanguageText(QStringLiteral("StrTARGET"));
    if (!target.isEmpty())
        traceButtons_[1]->SetCaption(QStringLiteral(" ") + target);
    traceButtons_[3]->SetTextColour(Bgr(kTraceColors[static_cast<size_t>(ch)]));
    frameTraces_->resize(boxWidth, 22);
    frameTraces_->move(pic_->width() - boxWidth - 2, 2);
    frameTraces_->setVisible(!shown.empty());
    for (int k = 0; k < 5; ++k)
        traceButtons_[static_cast<size_t>(k)]->SetChecked(context_.view.Trace(dev, k, ch) == 1);
    // Function locks: the input EQ group (7), the plug-in group (10), and
    // group 11 hiding what is locked.
    const bool admin = HasAdminAccess(context_.session.Images(), context_.passwords, dev) == 1;
    const bool eqLocked = IsFunctionLocked(context_.session.Images(), dev, 7) != 0 && !admin;
    const bool plugLocked = IsFunctionLocked(context_.session.Images(), dev, 10) != 0 && !admin;
    const bool hideLocked = IsFunctionLocked(context_.session.Images(), dev, 11) == 1;
    if (eqLocked && hideLocked)
        for (int k = 0; k < 3; ++k)
            traceButtons_[static_cast<size_t>(k)]->hide();
    if (plugLocked && hideLocked)
        traceButtons_[4]->hide();
    if (eqLocked && plugLocked)
        frameTraces_->hide();
    frameTraces_->update();
}

void FrmPlotEdit::ClickTrace(int index)
{
    ResetCursorBig();
    if (hooks_.plotClickTrakes) {
        hooks_.plotClickTrakes(index);
        return;
    }
    DefaultClickTrace(index);
}

void FrmPlotEdit::DefaultClickTrace(int index)
{
    const int dev = view_.currentDevice;
    ToggleTrace(dev, EditorChannelOf(dev), index);
}

void FrmPlotEdit::ToggleTrace(int dev, int ch, int index)
{
    if (ch < 0 || ch > 3 || index < 0 || index > 4)
        return;
    context_.view.ToggleTrace(dev, index, ch);
    RefreshTrakes(dev, ch);
    SetAllPosCursor(dev, ch);
    UpdatePlot(dev, ch);
}

void FrmPlotEdit::PrintExtIR(int idx, int)
{
    if (idx < 0 || idx >= kPlotSlots)
        return;
    const int c = EditorChannelOf(idx);
    const bool on = context_.session.Curves().Device(idx).ExtIrOn[static_cast<size_t>(c)] == 1;
    extIrSwitch_->SetColours(on ? Bgr(kActiveColour) : Bgr(kIdleFill), on ? Bgr(kActiveColour) : Bgr(kIdleBorder));
    const QString onText = GetLanguageText(on ? QStringLiteral("StrON") : QStringLiteral("StrOFF"));
    extIrSwitch_->SetCaption(onText.isEmpty() ? (on ? QStringLiteral("ON") : QStringLiteral("OFF")) : onText);
    const QString name = QString::fromStdString(context_.store.external[static_cast<size_t>(idx)].names[static_cast<size_t>(c)]);
    extIrImport_->setToolTip(QStringLiteral("IR = ") + (name.isEmpty() ? QStringLiteral("Flat") : name));
    extIrFrame_->show();
}

void FrmPlotEdit::ClickExtIr(int index)
{
    const int d = plotDevice_;
    const int c = EditorChannelOf(d);
    ResetCursorBig();
    if (d < 0 || d >= kPlotSlots || c < 0 || c > 11)
        return;
    if (index == 0) {
        // The session builds the channel with or without it and tells every plot.
        const ResponseCurves& curves = context_.session.Curves();
        const bool shown = curves.Device(d).ExtIrOn[static_cast<size_t>(c)] == 1;
        context_.session.SetImportedResponseShown(d, c, !shown);
    } else if (index == 1) {
        view_.pollingPaused = true;
        if (fft_) {
            FrmImportFdt import(context_, importState_, d, c, *fft_, this);
            if (chooseImportFile)
                import.chooseFile = chooseImportFile;
            import.exec();
        }
        PrintExtIR(d, c);
        view_.pollingPaused = false;
    }
}

} // namespace olvo
