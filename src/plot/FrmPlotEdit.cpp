/*
 * The plot window of the editor: a widget that can be docked into the editor's frame or float free
 * over the main window, showing the magnitude or phase curves of the current device's editor
 * channel with band handles on top. Axis, cursor, handle and zoom state live in controller_; the
 * window gives it callbacks for repainting, the read-out, the pointer shape and the cursor timer,
 * and PlotCanvas forwards the picture's mouse events to it. Session and view signals drive
 * recomputation and redraws. PlotInitialize must run before layout and painting take effect,
 * because resizeEvent and the grid both wait on plotReady_.
 */
#include "plot/FrmPlotEdit.h"

#include "controls/ScreenPlacement.h"
#include "device/CommonHelpers.h"
#include "device/DeviceTable.h"
#include "device/StepTables.h"
#include "device/ParameterRecord.h"
#include "session/DeviceSession.h"
#include "common/Services.h"
#include "editor/EditorParts.h"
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
    // Mouse tracking lets moves with no button held reach PicMouseMove, so hovering works as well
    // as dragging.
    PlotCanvas(FrmPlotEdit* owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setMouseTracking(true);
        // Opaque painting is allowed because PaintPicture always fills the whole picture black
        // before drawing anything.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        owner_->PaintPicture(painter);
    }
    void mousePressEvent(QMouseEvent* e) override { owner_->PicMousePress(e->position()); }
    // The second argument tells the window whether any button is held, which separates a drag from
    // a hover.
    void mouseMoveEvent(QMouseEvent* e) override { owner_->PicMouseMove(e->position(), e->buttons() != Qt::NoButton); }
    void mouseReleaseEvent(QMouseEvent* e) override { owner_->PicMouseRelease(e->position()); }

private:
    FrmPlotEdit* owner_;
};

namespace {

// Offset of the picture inside the window; the margins around it hold the value labels, the
// frequency labels and the top row of buttons, and LayoutPlotWindow subtracts each margin twice.
constexpr int kPicLeft = 44;
constexpr int kPicTop = 30;
// Layout computes the picture from at least these sizes, so a smaller window clips the picture
// rather than shrinking it.
constexpr int kMinWidth = 950;
constexpr int kMinHeight = 200;

QColor Bgr(uint32_t c) { return BgrColour(c); }
// Indexed by channel 0 to 11: the colour of each channel's total curve and of the SUM button's
// text.
constexpr std::array<uint32_t, 12> kTraceColors = {0xFF,     0xFF0000, 0xFF00FF, 0xFFFF, 0xC0C000, 0xFF00,
                                                   0xC00000, 0x80FF,   0x8080FF, 0x80C0FF, 0x8000,  0xC000C0};
constexpr uint32_t kActiveColour = 0x1CA0FA, kIdleFill = 0x646464, kIdleBorder = 0x836352;
// Fourteen letters, one per channel index; ShowFreeCaption clamps the channel into 0..13 before
// indexing.
const char* const kChannelLetters[] = {"A", "B", "C", "D", "1", "2", "3", "4", "5", "6", "7", "8", "R", "G"};

} // namespace

namespace {
// Free, the plot is a window of its own over the main window: captioned,
// sizable, with a maximize box.
constexpr Qt::WindowFlags kFreeWindow = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowMaximizeButtonHint;
} // namespace

// The controller is built from the same session, view state, view and editor link the window
// holds, so both see one set of state.
FrmPlotEdit::FrmPlotEdit(ProcessorContext& context, PlotEditorView& view, PlotEditorLink& editor,
                         DspToolObject* fft, QWidget* mainWindow)
    : QWidget(mainWindow, kFreeWindow), context_(context), view_(view), editor_(editor), fft_(fft),
      mainWindow_(mainWindow), controller_(context.session, context.view, view, editor)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 32, 32));
    setPalette(pal);
    // A starting size only; the picture is laid out when PlotInitialize sets plotReady_.
    resize(1000, 360);

    pic_ = new PlotCanvas(this, this);
    pic_->move(kPicLeft, kPicTop);

    // Every button here is an 18 px high PlotButton with a caption and a width.
    auto button = [this](QWidget* parent, const QString& caption, int width) {
        auto* b = new PlotButton(parent);
        b->SetCaption(caption);
        b->resize(width, 18);
        return b;
    };
    // The external IR frame holds a label and two buttons, the switch (index 0) and the import
    // (index 1), both routed through ClickExtIr.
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

    // Five view buttons, captions and tips paired by index: 0 resets Y, 1 and 2 zoom, 3 and 4
    // shift.
    const char* const imageCaptions[] = {"0", "-", "+", "v", "^"};
    const char* const imageTips[] = {"Y to Original", "X Zoom -", "X Zoom +", "Y Shift", "Y Shift"};
    for (int i = 0; i < 5; ++i) {
        viewImages_[static_cast<size_t>(i)] = button(this, QString::fromLatin1(imageCaptions[i]), 20);
        viewImages_[static_cast<size_t>(i)]->setToolTip(QString::fromLatin1(imageTips[i]));
    }
    connect(viewImages_[0], &PlotButton::Clicked, this, [this] { ToOriginal(); });
    // Press-and-hold: a press acts once at once and starts the repeat timer at 300 ms; RepeatTick
    // repeats the action and a release stops it. n selects the second button of each pair.
    for (int n = 0; n < 2; ++n) {
        PlotButton* zoom = viewImages_[static_cast<size_t>(1 + n)];
        connect(zoom, &PlotButton::Pressed, this, [this, n] {
            ResetCursorBig();
            ZoomView(n == 1);
            // repeatButtonIndex_ is shared by zoom and shift; the two flags tell RepeatTick which
            // one is held.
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
            controller_.BeginShift(n == 1);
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

    // The trace box is a child of the picture so it floats over the curves; RefreshTrakes decides
    // which of the five buttons show and in what order.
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

    // The menu's action index equals the plot type: 0 magnitude, 1 phase; other code indexes the
    // actions by the type directly.
    plotMenu_ = new QMenu(this);
    for (int i = 0; i < 2; ++i) {
        QAction* a = plotMenu_->addAction(i == 0 ? QStringLiteral("MAGNITUDE") : QStringLiteral("PHASE"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { PlotMenuItemSelected(i); });
    }

    // The controller starts, stops and re-times this timer through the cursorTimer callback; each
    // timeout runs its CursorTick.
    timerCursor_ = new QTimer(this);
    connect(timerCursor_, &QTimer::timeout, this, [this] { controller_.CursorTick(); });
    timerIncrDecr_ = new QTimer(this);
    connect(timerIncrDecr_, &QTimer::timeout, this, [this] { RepeatTick(); });

    // These callbacks must be set here, before the controller is used, since it reports repaints,
    // the read-out, the pointer shape and timer requests only through them.
    controller_.repaint = [this] {
        update();
        pic_->update();
    };
    controller_.readout = [this](const QString& text, bool visible) { SetReadout(text, visible); };
    controller_.crossPointer = [this](bool cross) { cross ? pic_->setCursor(Qt::CrossCursor) : pic_->unsetCursor(); };
    controller_.cursorTimer = [this](CursorTimer what) { TimerCursor(what); };
    // New curves of the channel on show redraw the plot; any change of its
    // bands moves their handles.
    DeviceSession& session = context_.session;
    // Only the current device's editor channel is redrawn; curves of other channels change nothing
    // on screen.
    connect(&session, &DeviceSession::ChannelCurvesChanged, this, [this](int slot, int channel) {
        if (slot == view_.currentDevice && channel == EditorChannelOf(slot))
            RefreshPlot(slot, channel);
    });
    // The words of the plot's own channel: its cursors shown, an input's PEQ
    // editor open. The handles follow; the curves stay as they are.
    const auto handlesFollow = [this](int slot, int) {
        // handlesFollow ignores the channel it is given and always uses the editor channel of the
        // slot.
        if (slot != PlotDevice())
            return;
        SetAllPosCursor(slot, EditorChannelOf(slot));
        DrawPlot();
    };
    connect(&context_.view, &ViewState::CursorModeChanged, this, handlesFollow);
    // The bands of the plot's channel changed, by the editor, a poll or a
    // file: the handles go where the image says (not under the hand's drag).
    connect(&session, &DeviceSession::ChannelEqChanged, this, [this, handlesFollow](int slot, int channel) {
        // While a handle is being dragged the controller moves it itself, so band changes then do
        // not reposition the handles.
        if (!controller_.HandleDragging() && channel == EditorChannelOf(slot))
            handlesFollow(slot, channel);
    });
    connect(&context_.view, &ViewState::InputEqOpenChanged, this, handlesFollow);
    // An imported response switched or replaced: every plot of the channel
    // shows its switch (the session has built the channel's curves anew).
    connect(&session, &DeviceSession::ImportedResponseChanged, this, [this](int slot, int channel) {
        if (slot == PlotDevice() && channel == EditorChannelOf(slot))
            PrintExtIR(slot, channel);
    });
    // A reconnect or a reload replaces the bands under the plot: the handles
    // move and the curves on show are recomputed and drawn anew.
    connect(&session, &DeviceSession::ImageReplaced, this, [this](int slot, int, int) {
        if (slot != PlotDevice())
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
    // Indices of the trace buttons not hidden, sorted by x so they read left to right; isHidden is
    // used so the answer holds even while the trace box itself is hidden.
    std::vector<int> shown;
    for (int k = 0; k < 5; ++k)
        if (!traceButtons_[static_cast<size_t>(k)]->isHidden())
            shown.push_back(k);
    std::sort(shown.begin(), shown.end(), [this](int a, int b) {
        return traceButtons_[static_cast<size_t>(a)]->x() < traceButtons_[static_cast<size_t>(b)]->x();
    });
    return shown;
}

// ---- set-up, docking and layout ----

void FrmPlotEdit::PlotInitialize(int dev)
{
    // plotReady_ is false during the reset so a resize meanwhile does not lay out, and the grid is
    // not drawn, until the controller is reset.
    plotReady_ = false;
    controller_.Reset(dev);
    viewButton_->SetColours(Bgr(kIdleFill), Bgr(kIdleBorder));
    // The caption falls back to "VIEW" when no language text exists; the tooltip has no fallback.
    viewButton_->SetCaption(GetLanguageText(QStringLiteral("StrVIEW")).isEmpty()
                                ? QStringLiteral("VIEW")
                                : GetLanguageText(QStringLiteral("StrVIEW")));
    viewButton_->setToolTip(GetLanguageText(QStringLiteral("StrViewAlllc")));
    plotReady_ = true;
    LayoutPlotWindow();
    ShowViewButtons();
    // Hides the box and the four EQ trace buttons; RefreshTrakes shows them again for an input
    // channel.
    frameTraces_->hide();
    for (int k = 0; k < 4; ++k)
        traceButtons_[static_cast<size_t>(k)]->hide();
    timerCursor_->start(3000);
}

void FrmPlotEdit::LayoutPlotWindow()
{
    // The picture size comes from the window size clamped to the minimums. Example, 1000×360:
    // height floor((360−60)/2)·2 = 300, width floor((1000−88)/4)·4 − 1 = 911; at the minimum width
    // 950 it is 859.
    const int scaleWidth = width();
    const int w = std::max(scaleWidth, kMinWidth);
    const int h = std::max(height(), kMinHeight);
    bitmapHeight_ = static_cast<int>(std::floor((h - 2.0 * kPicTop) / 2.0)) * 2;
    bitmapWidth_ = static_cast<int>(std::floor((w - 2.0 * kPicLeft) / 4.0)) * 4 - 1;
    pic_->resize(bitmapWidth_, bitmapHeight_);
    controller_.SetPictureSize(bitmapWidth_, bitmapHeight_);
    // The top-row buttons are moved only when the window is wider than the minimum; otherwise they
    // keep their last positions.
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
    DrawPlot();
    // Handle pixel positions depend on the picture size, so they are placed again after every
    // layout.
    SetAllPosCursor(PlotDevice(), EditorChannelOf(PlotDevice()));
}

void FrmPlotEdit::PlaceShowAxisLabel()
{
    showAxis_->adjustSize();
    // Docked (state 0) the read-out sits left of the dock button; free, the button is hidden and
    // the read-out ends at the picture's right edge.
    int left = dockState_ == 0 ? expander_->x() - showAxis_->width() - 2 : kPicLeft + bitmapWidth_ - showAxis_->width();
    // The read-out stands in the top row, left of the dock button.
    showAxis_->move(left, 26 - showAxis_->height());
}

void FrmPlotEdit::Dock(QWidget* frame)
{
    // Docking makes the plot a plain child filling the frame at its origin, with state 0 and the
    // dock-back label hidden.
    dockFrame_ = frame;
    dockState_ = 0;
    setParent(frame, Qt::Widget);
    resize(frame->size());
    move(0, 0);
    expander_->show();
    if (dockBack_) {
        dockBack_->hide();
    }
    setVisible(true);
}

void FrmPlotEdit::Expander()
{
    // Any nonzero state means free, so the button docks the plot back into the last frame; from
    // docked it goes free with state 2.
    if (dockState_ != 0) {
        if (!dockFrame_)
            return;   // never docked: nowhere to go
        Dock(dockFrame_);
        return;
    }
    dockState_ = 2;
    const QSize size = this->size();
    // Free, the plot stays where the user saw it, as far as the screen allows.
    const QPoint at = isVisible() ? mapToGlobal(QPoint(0, 0)) : QPoint();
    setParent(mainWindow_, kFreeWindow);
    resize(size);
    PlaceInsideScreen(this, at);
    expander_->hide();
    ShowFreeCaption();
    ShowDockBack();
    show();
    raise();
}

void FrmPlotEdit::ShowFreeCaption()
{
    // Name and link are read only for devices 1 to 32; otherwise both stay empty and the title
    // keeps only its separators and the channel letter.
    const int device = PlotDevice();
    const int ch = EditorChannelOf(device);
    QString name, link;
    if (device >= 1 && device <= 32) {
        const DeviceRecord& record = context_.session.Device(device);
        name = QString::fromStdString(record.Name).trimmed();
        link = QString::fromStdString(TitleLinkText(record));
    }
    setWindowTitle(name + QStringLiteral(" - ") + link + QStringLiteral(" - CH-") +
                   QString::fromLatin1(kChannelLetters[std::clamp(ch, 0, 13)]));
}

void FrmPlotEdit::ShowDockBack()
{
    // Without a frame the plot was never docked, so there is no panel to label.
    if (!dockFrame_) {
        return;
    }
    // The editor's plot panel names the window the plot went to, rather
    // than staying an empty hole until it comes back.
    if (!dockBack_) {
        // Created once as a child of the frame and reused on every later undock.
        dockBack_ = new QLabel(dockFrame_);
        dockBack_->setAlignment(Qt::AlignCenter);
        QPalette pal = dockBack_->palette();
        pal.setColor(QPalette::WindowText, QColor(160, 160, 160));
        dockBack_->setPalette(pal);
    }
    // The label copies the window title, so ShowFreeCaption must run before this, as Expander
    // does.
    dockBack_->setText(windowTitle());
    dockBack_->setGeometry(0, 0, dockFrame_->width(), dockFrame_->height());
    dockBack_->show();
    dockBack_->raise();
}

void FrmPlotEdit::closeEvent(QCloseEvent* event)
{
    // While unloading is not allowed a close becomes a dock toggle through Expander, so a free
    // plot returns to its frame and the window is never closed.
    if (!view_.unloadAllowed) {
        Expander();
        event->ignore();
        return;
    }
    event->accept();
}

void FrmPlotEdit::resizeEvent(QResizeEvent*)
{
    // Before PlotInitialize there is no controller state to lay out from.
    if (plotReady_)
        LayoutPlotWindow();
}

// ---- mapping, grid, labels and redraw ----

void FrmPlotEdit::DrawPlot()
{
    // Only types 0 and 1 are drawn; both this widget (the axis labels) and the picture are
    // repainted.
    const int type = PlotType();
    if (type != 0 && type != 1)
        return;
    controller_.LayoutValueAxis();
    unitLabel_->setText(type == 0 ? QStringLiteral("[dB/Hz]") : QStringLiteral("[Deg/Hz]"));
    update();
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
    const std::array<QString, 13>& labels = controller_.ValueLabels();
    // Value labels at every second of the 13 positions, on both sides of the picture; y = kPicTop
    // + h·(12−i)/12 puts i = 0 at the bottom. Example, h = 300: i = 2 gives 30 + 250 = 280.
    for (int i = 0; i <= 12; i += 2) {
        const int y = kPicTop + static_cast<int>(h * (12 - i) / 12.0);
        p.drawText(QRect(0, y - 8, kPicLeft - 3, 16), Qt::AlignRight | Qt::AlignVCenter, labels[static_cast<size_t>(i)]);
        p.drawText(QRect(kPicLeft + w + 2, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, labels[static_cast<size_t>(i)]);
    }
    for (const plot::AxisLabel& l : plot::FrequencyAxisLabels()) {
        // Frequency labels are centred under the x of their frequency, in the band below the
        // picture.
        const int x = kPicLeft + static_cast<int>(controller_.FreqToX(l.frequency));
        p.drawText(QRect(x - 25, kPicTop + h + 2, 50, 14), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(l.text));
    }
}

void FrmPlotEdit::PaintPicture(QPainter& painter)
{
    const int w = pic_->width(), h = pic_->height();
    const PlotController& c = controller_;
    painter.fillRect(0, 0, w, h, Qt::black);
    // The grid waits for plotReady_ because it uses the controller's frequency axis and picture
    // size.
    if (plotReady_) {
        plot::DrawGrid(painter, plot::BuildGrid(c.FreqAxis(), h, 12, plot::DecadeGridFrequencies()), w, h,
                       QColor(64, 64, 64));
    }
    const int plotType = c.PlotType();
    const int dev = c.PlotDevice();
    const int ch = EditorChannelOf(dev);
    const ResponseCurves& rc = context_.session.Curves();
    // Every bound is checked, and IsChannelSized confirms the curve arrays exist, before any curve
    // is indexed.
    if (dev >= 0 && dev < kCurveDevices && ch >= 0 && ch <= 11 && rc.IsChannelSized(dev, ch) && (plotType == 0 || plotType == 1)) {
        const DeviceCurves& dc = rc.Device(dev);
        const Curve& axis = rc.LogFreqAxis();
        std::vector<plot::PlotPoint> points, thin;
        auto draw = [&](const Curve& values, const QColor& colour) {
            // A curve shorter than the frequency axis has no value for each point and is skipped.
            if (values.size() < axis.size())
                return;
            // Only magnitude takes the display offset; phase is drawn as computed.
            const double offset = plotType == 0 ? c.DisplayOffsetDb() : 0.0;
            plot::MapTrace(axis, values, c.FreqAxis().PixelsPerDecade(), c.ZeroLevelY(), offset, c.PixelsPerUnit(), points);
            // Points are thinned, then clipped to the picture's width, before the polyline is
            // drawn.
            plot::ThinPolyline(points, thin);
            plot::ClipToWidth(thin, w);
            plot::DrawTrace(painter, thin, colour, 2.0);
        };
        const bool mag = plotType == 0;
        // The imported response is drawn first, in grey, so every other curve lies over it.
        if (dc.ExtIrOn[static_cast<size_t>(ch)] == 1)
            draw(mag ? rc.ImportedMagnitude(dev, ch) : rc.ExtIrPlotPhase, QColor(192, 192, 192));
        if (ch <= 3) {
            // On inputs 0 to 3 the input EQ mode picks the curves: mode 1 adds PEQ and target,
            // mode 2 PEQ and FIR, mode 3 all three, each only when its trace is on; the total is
            // drawn whenever mode is 0 or the SUM trace is on.
            const int m = context_.session.Parameters(dev).Elem(param::InputEqMode, ch);
            auto on = [&](int t) { return context_.view.Trace(dev, t, ch) != 0; };
            if (m != 0 && on(0))
                draw(mag ? dc.InEqMagnitude[static_cast<size_t>(ch)] : dc.InEqPhase[static_cast<size_t>(ch)], Bgr(kPlotOrange));
            if ((m == 1 || m == 3) && on(1))
                draw(mag ? dc.InEq7Magnitude[static_cast<size_t>(ch)] : dc.InEq7Phase[static_cast<size_t>(ch)], Bgr(kPlotGreen));
            if ((m == 2 || m == 3) && on(2))
                draw(mag ? rc.InFirMagnitude : rc.InFirPhase, Bgr(0xFFFF00));
            if (m == 0 || on(3))
                draw(mag ? dc.TotalMagnitude[static_cast<size_t>(ch)] : dc.TotalPhase[static_cast<size_t>(ch)],
                     Bgr(kTraceColors[static_cast<size_t>(ch)]));
        } else {
            // Outputs 4 to 11 have no input EQ and show their total curve only.
            draw(mag ? dc.TotalMagnitude[static_cast<size_t>(ch)] : dc.TotalPhase[static_cast<size_t>(ch)],
                 Bgr(kTraceColors[static_cast<size_t>(ch)]));
        }
    }
    // Handles over the curves; lower numbers in front.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (c.QVisible()) {
        const PlotController::QLines l = c.QHandleLines();
        painter.setPen(QPen(c.QColour(), 1));
        painter.drawLine(QPointF(l.x1a, l.y), QPointF(l.x2a, l.y));
        painter.drawLine(QPointF(l.x1b, l.y), QPointF(l.x2b, l.y));
        for (const plot::HandleRect& q : {c.QHandle(true), c.QHandle(false)})
            painter.fillRect(QRectF(q.left, q.top, q.size, q.size), c.QColour());
    }
    // Drawn from the highest number down so lower numbers end up in front.
    for (int i = kPlotHandles - 1; i >= 0; --i) {
        const PlotHandle& hd = c.Handle(i);
        if (!hd.rect.visible)
            continue;
        const double ms = hd.markerSize;
        // The marker is a square of markerSize centred on the handle, nudged 1 px right and 1 px
        // up.
        const QRectF marker(hd.rect.CentreX() - ms / 2 + 1, hd.rect.CentreY() - ms / 2 - 1, ms, ms);
        painter.setPen(QPen(hd.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(marker);
        const QRectF label(hd.rect.left, hd.rect.top, hd.rect.size, hd.rect.size);
        painter.fillRect(label, QColor(220, 220, 220));
        QFont f = painter.font();
        // An enlarged handle shows its caption at 12 px, others at 7 px.
        f.setPixelSize(hd.enlarged ? 12 : 7);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(label, Qt::AlignCenter, hd.caption);
    }
}

void FrmPlotEdit::RefreshPlot(int tidx, int)
{
    // The second argument is unused; the plot always follows its device's editor channel.
    controller_.SetPlotDevice(tidx);
    // Phase picks action 1 and any other type action 0 for the caption.
    plotTypeButton_->SetCaption(plotMenu_->actions().at(PlotType() == 1 ? 1 : 0)->text());
    const QString cursor = GetLanguageText(QStringLiteral("StrCURSOR"));
    if (!cursor.isEmpty())
        cursorButton_->SetCaption(cursor);
    const char* const tips[] = {"StrYtooriginal", "StrYZoomMeno", "StrYZoomPiu", "StrYShiftdown", "StrYShiftUp"};
    for (int i = 0; i < 5; ++i) {
        // Tooltips change only where a language text exists, so the built-in tips stay otherwise.
        const QString tip = GetLanguageText(QString::fromLatin1(tips[i]));
        if (!tip.isEmpty())
            viewImages_[static_cast<size_t>(i)]->setToolTip(tip);
    }
    const QString viewText = GetLanguageText(QStringLiteral("StrVIEW"));
    // The caption and tooltip are rewritten only when the language text differs from the caption
    // shown.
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

void FrmPlotEdit::ShowPlotTypeMenu()
{
    ResetCursorBig();
    // PlotType must be 0 or 1 here, since it and 1 − PlotType index the menu's two actions.
    plotMenu_->actions().at(PlotType())->setChecked(true);
    plotMenu_->actions().at(1 - PlotType())->setChecked(false);
    plotMenu_->popup(mapToGlobal(QPoint(plotTypeButton_->x(), plotTypeButton_->y() + plotTypeButton_->height())));
}

void FrmPlotEdit::PlotMenuItemSelected(int index)
{
    // The controller refuses a type it cannot take, and then neither the caption nor the view
    // buttons change.
    if (!controller_.SetPlotType(index))
        return;
    plotTypeButton_->SetCaption(plotMenu_->actions().at(index)->text());
    ShowViewButtons();
    DrawPlot();
}

void FrmPlotEdit::ClickView()
{
    ResetCursorBig();
    // The active colours last only for the length of the editor's call, then the idle colours
    // return.
    viewButton_->SetColours(Bgr(kActiveColour), Bgr(kActiveColour));
    editor_.PlotClickView(view_.currentDevice);
    viewButton_->SetColours(Bgr(kIdleFill), Bgr(kIdleBorder));
}

// ---- zoom and shift ----

void FrmPlotEdit::ShowViewButtons()
{
    // The zoom and shift buttons exist only for magnitude; phase disables and hides all five, and
    // any other type leaves them unchanged.
    const bool magnitude = PlotType() == 0;
    if (PlotType() != 0 && PlotType() != 1)
        return;
    for (PlotButton* b : viewImages_) {
        b->setEnabled(magnitude);
        b->setVisible(magnitude);
    }
}

void FrmPlotEdit::RepeatTick()
{
    // Shift is checked first, so a held shift wins; after the first repeat the interval drops from
    // 300 ms to 100 ms, so repeats run at 300 ms and then every 100 ms.
    if (shiftRepeating_) {
        controller_.RepeatShift(repeatButtonIndex_ == 1);
    } else if (zoomRepeating_) {
        ZoomView(repeatButtonIndex_ == 1);
    }
    timerIncrDecr_->setInterval(100);
}

// ---- handles: placement and visibility ----

void FrmPlotEdit::ClickCursorButton()
{
    // The new mode is passed back through SetLabelCursor, which stores it again and recolours the
    // button.
    controller_.ToggleCursorMode();
    SetLabelCursor(controller_.CursorMode());
}

void FrmPlotEdit::TimerCursor(CursorTimer what)
{
    switch (what) {
    case CursorTimer::Stop: timerCursor_->stop(); break;
    // A plain start keeps the timer's last interval: 3000 ms from PlotInitialize, or 5000 ms once
    // the controller has asked for it.
    case CursorTimer::Start: timerCursor_->start(); break;
    case CursorTimer::Start5s: timerCursor_->start(5000); break;
    case CursorTimer::Interval5s: timerCursor_->setInterval(5000); break;
    }
}

void FrmPlotEdit::SetLabelCursor(int value)
{
    controller_.SetCursorMode(value);
    cursorButton_->SetColours(value == 0 ? Bgr(kIdleFill) : Bgr(kActiveColour),
                              value == 0 ? Bgr(kIdleBorder) : Bgr(kActiveColour));
}

void FrmPlotEdit::SetReadout(const QString& text, bool visible)
{
    // The text is set before placing, since the label's position comes from its adjusted width.
    showAxis_->setText(text);
    PlaceShowAxisLabel();
    showAxis_->setVisible(visible);
}

// ---- traces and the imported response ----

void FrmPlotEdit::RefreshTrakes(int dev, int ch)
{
    // Slots outside the plot range are ignored; outputs 4 to 11 have no traces and only hide the
    // box; other channels are ignored.
    if (dev < 0 || dev >= kPlotSlots)
        return;
    if (ch >= 4 && ch <= 11) {
        frameTraces_->hide();
        return;
    }
    if (ch < 0 || ch > 3)
        return;
    const int m = context_.session.Parameters(dev).Elem(param::InputEqMode, ch);
    std::vector<int> shown;
    // Mode 1 shows PEQ, TARGET and SUM, mode 2 PEQ, FIR and SUM, mode 3 all four; mode 0 shows
    // none, so the box is hidden below.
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
    // For modes 1 to 3 the fifth button is hidden; mode 0 leaves it as it was.
    if (m >= 1 && m <= 3)
        traceButtons_[4]->hide();
    // Shown buttons are packed left to right 2 px apart. Example, three 60 px buttons: lefts 0,
    // 62, 124, box width 186, right-aligned 2 px inside the picture.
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
    // Check states mirror the view's trace flags for all five buttons, shown or not.
    for (int k = 0; k < 5; ++k)
        traceButtons_[static_cast<size_t>(k)]->SetChecked(context_.view.Trace(dev, k, ch) == 1);
    // Function locks: the input EQ group (7), the plug-in group (10), and
    // group 11 hiding what is locked.
    const bool admin = HasAdminAccess(context_.session.Images(), context_.passwords, dev) == 1;
    // Admin access lifts the EQ and plug-in locks but not the hide lock; a lock hides its buttons
    // only when the hide lock is also set.
    const bool eqLocked = IsFunctionLocked(context_.session.Images(), dev, 7) != 0 && !admin;
    const bool plugLocked = IsFunctionLocked(context_.session.Images(), dev, 10) != 0 && !admin;
    const bool hideLocked = IsFunctionLocked(context_.session.Images(), dev, 11) == 1;
    if (eqLocked && hideLocked)
        for (int k = 0; k < 3; ++k)
            traceButtons_[static_cast<size_t>(k)]->hide();
    if (plugLocked && hideLocked)
        traceButtons_[4]->hide();
    // With both groups locked the whole box is hidden, whatever the hide lock says.
    if (eqLocked && plugLocked)
        frameTraces_->hide();
    frameTraces_->update();
}

void FrmPlotEdit::ClickTrace(int index)
{
    ResetCursorBig();
    // Only the editor is told; the state changes when it calls ToggleTrace.
    editor_.PlotClickTrakes(view_.currentDevice, index);
}

void FrmPlotEdit::ToggleTrace(int dev, int ch, int index)
{
    // Only inputs 0 to 3 have traces, and only indices 0 to 4 exist.
    if (ch < 0 || ch > 3 || index < 0 || index > 4)
        return;
    context_.view.ToggleTrace(dev, index, ch);
    RefreshTrakes(dev, ch);
    SetAllPosCursor(dev, ch);
    // After the flag flips, the buttons and handles are refreshed and the curves recomputed; the
    // session's signal then redraws.
    UpdatePlot(dev, ch);
}

void FrmPlotEdit::PrintExtIR(int idx, int)
{
    if (idx < 0 || idx >= kPlotSlots)
        return;
    // The channel is the slot's editor channel; the second argument is unused.
    const int c = EditorChannelOf(idx);
    const bool on = context_.session.Curves().Device(idx).ExtIrOn[static_cast<size_t>(c)] == 1;
    extIrSwitch_->SetColours(on ? Bgr(kActiveColour) : Bgr(kIdleFill), on ? Bgr(kActiveColour) : Bgr(kIdleBorder));
    const QString onText = GetLanguageText(on ? QStringLiteral("StrON") : QStringLiteral("StrOFF"));
    extIrSwitch_->SetCaption(onText.isEmpty() ? (on ? QStringLiteral("ON") : QStringLiteral("OFF")) : onText);
    const QString name = QString::fromStdString(context_.store.external[static_cast<size_t>(idx)].names[static_cast<size_t>(c)]);
    // The tooltip names the stored file for the channel, or "Flat" when no name is stored.
    extIrImport_->setToolTip(QStringLiteral("IR = ") + (name.isEmpty() ? QStringLiteral("Flat") : name));
    extIrFrame_->show();
}

void FrmPlotEdit::ClickExtIr(int index)
{
    const int d = PlotDevice();
    const int c = EditorChannelOf(d);
    ResetCursorBig();
    // Both actions need a valid slot and channel; an invalid one does nothing beyond resetting the
    // big cursor.
    if (d < 0 || d >= kPlotSlots || c < 0 || c > 11)
        return;
    if (index == 0) {
        // The session builds the channel with or without it and tells every plot.
        const ResponseCurves& curves = context_.session.Curves();
        const bool shown = curves.Device(d).ExtIrOn[static_cast<size_t>(c)] == 1;
        context_.session.SetImportedResponseShown(d, c, !shown);
    } else if (index == 1) {
        // Polling stays paused while the modal import dialog runs and resumes after it closes.
        view_.pollingPaused = true;
        if (fft_) {
            // The dialog is modal and lives on the stack; it stores a confirmed import itself,
            // using this window's file chooser in place of its own.
            FrmImportFdt import(context_, controller_.ImportState(), d, c, *fft_, this);
            import.chooseFile = chooseImportFile;
            import.exec();
        }
        // The switch caption and tooltip are refreshed however the dialog ended, and also when no
        // DSP tool was given and no dialog opened.
        PrintExtIR(d, c);
        view_.pollingPaused = false;
    }
}

} // namespace olvo
