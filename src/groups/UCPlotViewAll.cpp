/*
 * Draws the overview traces of up to twelve channels as magnitude in dB (plot type 0) or phase in
 * degrees (plot type 1) over a logarithmic 10 Hz to 20 kHz axis. Each redraw composes grid and
 * traces into the RGB32 image composed_, which the inner PlotArea only copies to the screen. The
 * traces and shown flags are read through the setup's pointers at every redraw. LayoutPlot runs on
 * each resize, sizes the plot and calls RedrawPlot, which updates the scales, rewrites the labels
 * when labelsPending_ is set, then draws. Axis buttons zoom and shift the magnitude range with
 * timer-driven repeat, and a press in the plot shows the value under the mouse.
 */
#include "groups/UCPlotViewAll.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "groups/GroupPictures.h"
#include "groups/GroupWidgets.h"
#include "language/NameTables.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotPainter.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace olvo {

namespace {

// Offsets of the plot inside the widget; LayoutPlot leaves the same margins on the far sides.
constexpr int kPicLeft = 48;
constexpr int kPicTop = 30;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 200;
// Value divisions; labelY_ holds 13 labels per side, indices 0..12 on the left and 13..25 on the
// right.
constexpr int kDivisions = 12;
constexpr double kFMin = 10.0;
constexpr double kFMax = 20000.0;
// Default magnitude range in dB, restored by Inizialize and ToOriginal.
constexpr double kDefaultBottom = -30.0;
constexpr double kDefaultTop = 30.0;
// Largest magnitude span a zoom may reach, and the bound in dB that the shifted top and bottom may
// not pass.
constexpr double kLimit = 240.0;
// dB per shift step, multiplied by the repeat multiplier of 1 to 4.
constexpr double kShiftStep = 2.5;
// A held button repeats first after 300 ms, then every 100 ms.
constexpr int kFirstRepeatMs = 300;
constexpr int kRepeatMs = 100;
const QColor kGridColour(64, 64, 64);
const QColor kLabelColour(192, 192, 192);

// One colour per channel, indexed by channel number: inputs 0..3, then outputs.
constexpr std::array<std::array<uint8_t, 3>, kOverviewChannels> kTraceColours = {{
    {255, 0, 0}, {0, 0, 255}, {255, 0, 255}, {255, 255, 0}, {0, 192, 192}, {0, 255, 0},
    {0, 0, 192}, {255, 128, 0}, {255, 128, 128}, {255, 192, 128}, {0, 128, 0}, {192, 0, 192},
}};

struct FrequencyLabel {
    double hz;
    const char* text;
};
// Nine labels; labelX_ entries past the ninth stay hidden.
constexpr FrequencyLabel kFrequencyLabels[] = {{10, "10Hz"},   {20, "20Hz"},   {50, "50Hz"},
                                               {100, "100Hz"}, {500, "500Hz"}, {1000, "1kHz"},
                                               {5000, "5kHz"}, {10000, "10kHz"}, {20000, "20kHz"}};

// One decimal, halves to even, in the user's number format.
QString OneDecimal(double v) { return FormatNumber(plot::RoundHalfEven(v, 1)); }

SkinLabel* MakeLabel(QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    return TextLabel(parent, kLabelColour, 0, 0, 0, 0, align);
}

// Captions and positions are set only on change, since every layout and every zoom or shift step
// passes over all the labels again.
void SetCaptionIfDiffers(SkinLabel* label, const QString& text)
{
    if (label->Caption() != text) {
        label->SetCaption(text);
    }
}

void MoveIfDiffers(QWidget* w, int x, int y)
{
    if (w->pos() != QPoint(x, y)) {
        w->move(x, y);
    }
}

// A trace two pixels wide without antialiasing, written straight into the
// picture: each segment cut to the picture (Liang-Barsky), then stepped pixel
// by pixel (Bresenham), each pixel with the one below it. Twelve traces
// across a wide plot cost well under the redraw's budget.
void DrawSegment(QImage& image, double x0, double y0, double x1, double y1, QRgb colour)
{
    const double right = image.width() - 1;
    const double bottom = image.height() - 1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, right - x0, y0, bottom - y0};
    // Takes the left, right, top and bottom edges in turn. Where p < 0 the line enters across that
    // edge and t0 rises; where p > 0 it leaves and t1 falls. A segment parallel to an edge (p = 0)
    // with q < 0 lies wholly outside. Example: x0 = -10, x1 = 10 gives t0 = 0.5 at the left edge,
    // so drawing starts at x = 0.
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return;
        }
    }
    // The clipped ends rounded to pixels; t0 and t1 stay within 0..1, so an unclipped segment
    // keeps its own ends.
    int ax = static_cast<int>(std::lround(x0 + t0 * dx));
    int ay = static_cast<int>(std::lround(y0 + t0 * dy));
    const int bx = static_cast<int>(std::lround(x0 + t1 * dx));
    const int by = static_cast<int>(std::lround(y0 + t1 * dy));
    const int w = image.width();
    const int h = image.height();
    // Raw writes assume 32-bit pixels, as composed_'s RGB32 format has; stride counts pixels per
    // line, which may exceed the width.
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const int sx = ax < bx ? 1 : -1;
    const int sy = ay < by ? 1 : -1;
    const int ex = std::abs(bx - ax);
    const int ey = -std::abs(by - ay);
    // Bresenham with err = dx - |dy|: each pass steps x, y or both until the far end is reached.
    // The pixel below each one doubles the thickness, except on the bottom row.
    int err = ex + ey;
    for (;;) {
        if (ax >= 0 && ax < w && ay >= 0 && ay < h) {
            bits[ay * stride + ax] = colour;
            if (ay + 1 < h) {
                bits[(ay + 1) * stride + ax] = colour;
            }
        }
        if (ax == bx && ay == by) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= ey) {
            err += ey;
            ax += sx;
        }
        if (e2 <= ex) {
            err += ex;
            ay += sy;
        }
    }
}

void DrawOverviewTrace(QImage& image, const std::vector<plot::PlotPoint>& points, const QColor& colour)
{
    const QRgb rgb = colour.rgb();
    // Joins consecutive points; fewer than two points draw nothing.
    for (size_t i = 1; i < points.size(); ++i) {
        DrawSegment(image, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, rgb);
    }
}

} // namespace

// Reduces a mapped trace, always keeping the first point. For each run of points with the same x
// it keeps the run's first point, then its smallest y if that is above it, then its largest y if
// that is below it, so the column's vertical extent is still drawn. Example: a run at x = 5 with y
// 40, 30, 55, 35 gives 40, 30, 55. Points with x below -20 or beyond rightBound + 10 are dropped
// one by one.
void ThinTracePoints(std::span<const plot::PlotPoint> points, double rightBound, std::vector<plot::PlotPoint>& out)
{
    out.clear();
    if (points.empty()) {
        return;
    }
    out.push_back(points[0]);
    size_t i = 1;
    while (i < points.size()) {
        const plot::PlotPoint first = points[i];
        if (first.x < -20 || first.x > rightBound + 10) {
            ++i;
            continue;
        }
        out.push_back(first);
        size_t lowest = i;   // smallest row: the highest value on the screen
        size_t highest = i;
        size_t j = i + 1;
        for (; j < points.size() && points[j].x == first.x; ++j) {
            if (points[j].y < points[lowest].y) {
                lowest = j;
            }
            if (points[j].y > points[highest].y) {
                highest = j;
            }
        }
        if (points[lowest].y < first.y) {
            out.push_back(points[lowest]);
        }
        if (points[highest].y > first.y) {
            out.push_back(points[highest]);
        }
        i = j;
    }
}

QColor OverviewTraceColour(int channel)
{
    // .at throws std::out_of_range for a channel outside 0..11.
    const auto& c = kTraceColours.at(static_cast<size_t>(channel));
    return QColor(c[0], c[1], c[2]);
}

QString FormatMagnitudeReadout(double value, double frequency)
{
    return OneDecimal(value) + QStringLiteral("dB; ") + FormatNumber(plot::RoundHalfEven(frequency)) + QStringLiteral("Hz");
}

QString FormatPhaseReadout(double value, double frequency)
{
    return OneDecimal(value) + QStringLiteral("Deg; ") + FormatNumber(plot::RoundHalfEven(frequency)) + QStringLiteral("Hz");
}

// The plot area: shows the composed picture and reports the mouse.
class UCPlotViewAll::PlotArea : public QWidget {
public:
    // Opaque because every paint covers the whole area, with the composed picture or with black
    // before the first redraw.
    explicit PlotArea(UCPlotViewAll& owner) : QWidget(&owner), owner_(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (owner_.composed_.isNull()) {
            p.fillRect(rect(), Qt::black);
        } else {
            p.drawImage(0, 0, owner_.composed_);
        }
    }
    // A press starts the readout; moves update it only while readout_ is set, and a release ends
    // it.
    void mousePressEvent(QMouseEvent* e) override { owner_.ShowReadout(e->position(), true); }
    void mouseMoveEvent(QMouseEvent* e) override { owner_.ShowReadout(e->position(), false); }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        owner_.readout_ = false;
        unsetCursor();
        owner_.labelShowAxis_->hide();
    }

private:
    UCPlotViewAll& owner_;
};

UCPlotViewAll::UCPlotViewAll(const PlotViewSetup& setup, QWidget* parent)
    : QWidget(parent), setup_(setup), timer_(new QTimer(this))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(24, 24, 24));
    setPalette(pal);
    setAutoFillBackground(true);

    pic_ = new PlotArea(*this);
    pic_->setGeometry(kPicLeft, kPicTop, plotWidth_, plotHeight_);
    // Left-column labels (0..12) are right-aligned toward the plot and right-column labels
    // (13..25) left-aligned; each is as wide as the left margin less 4.
    for (size_t i = 0; i < labelY_.size(); ++i) {
        labelY_[i] = MakeLabel(this, i < 13 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        labelY_[i]->resize(kPicLeft - 4, 14);
    }
    for (SkinLabel*& label : labelX_) {
        label = MakeLabel(this);
        label->SetAutoSize(true);
        label->hide();
    }
    for (int k = 0; k < 2; ++k) {
        imageZoomX_[static_cast<size_t>(k)] = MakeLabel(this);
        imageShiftY_[static_cast<size_t>(k)] = MakeLabel(this);
    }
    imageToOriginal_ = MakeLabel(this);
    const std::array<SkinLabel*, 5> buttons = {imageZoomX_[0], imageZoomX_[1], imageShiftY_[0], imageShiftY_[1],
                                               imageToOriginal_};
    for (SkinLabel* b : buttons) {
        b->resize(21, 21);
        b->SetHandPointer(true);
    }
    // The plot-type selector. labelPlotType_ is made last, so it lies on top of the caption and
    // arrow across all 150 pixels and takes the clicks.
    framePlotType_ = new QWidget(this);
    framePlotType_->resize(150, 22);
    labelPlotTypeFix_ = MakeLabel(framePlotType_, Qt::AlignHCenter | Qt::AlignVCenter);
    labelPlotTypeFix_->setGeometry(0, 0, 130, 22);
    labelPlotTypeFix_->SetTextColour(QColor(250, 160, 28));
    labelPlotTypeFix_->SetBold(true);
    labelPlotTypeFix_->SetCaption(QStringLiteral("MAGNITUDE"));
    auto* arrow = MakeLabel(framePlotType_, Qt::AlignHCenter | Qt::AlignVCenter);
    arrow->setGeometry(130, 0, 20, 22);
    arrow->SetCaption(QStringLiteral("\u25BE"));
    labelPlotType_ = MakeLabel(framePlotType_);
    labelPlotType_->setGeometry(0, 0, 150, 22);
    labelPlotType_->SetHandPointer(true);
    labelPlotTypeFix11_ = MakeLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    labelPlotTypeFix11_->resize(70, 22);
    labelShowAxis_ = MakeLabel(this, Qt::AlignRight | Qt::AlignVCenter);
    labelShowAxis_->resize(180, 16);
    labelShowAxis_->SetTextColour(Qt::white);
    labelShowAxis_->hide();

    // Zoom and shift act on MouseDown and stop repeating on MouseUp; the reset button acts on a
    // full click.
    connect(imageZoomX_[0], &SkinLabel::MouseDown, this, [this] { ZoomPress(0); });
    connect(imageZoomX_[1], &SkinLabel::MouseDown, this, [this] { ZoomPress(1); });
    connect(imageShiftY_[0], &SkinLabel::MouseDown, this, [this] { ShiftPress(0); });
    connect(imageShiftY_[1], &SkinLabel::MouseDown, this, [this] { ShiftPress(1); });
    for (SkinLabel* b : {imageZoomX_[0], imageZoomX_[1], imageShiftY_[0], imageShiftY_[1]}) {
        connect(b, &SkinLabel::MouseUp, this, &UCPlotViewAll::AxisRelease);
    }
    connect(imageToOriginal_, &SkinLabel::Clicked, this, &UCPlotViewAll::ToOriginal);
    connect(labelPlotType_, &SkinLabel::Clicked, this, &UCPlotViewAll::PlotTypeClick);
    connect(timer_, &QTimer::timeout, this, &UCPlotViewAll::RepeatTick);
    // Pictures and visibility of the axis buttons for the starting plot type.
    SetAxisButtons();
}

UCPlotViewAll::~UCPlotViewAll() = default;

QWidget* UCPlotViewAll::Pic() const { return pic_; }

// Resets the plot for opening: magnitude type, default range, readout hidden; shift_ is not
// touched here. After this call initialised_ lets RedrawPlot draw the grid, and before it redraws
// show traces on black only.
void UCPlotViewAll::Inizialize(int tidx)
{
    initialised_ = false;
    tidx_ = tidx;
    bottom_ = kDefaultBottom;
    top_ = kDefaultTop;
    labelShowAxis_->hide();
    plotType_ = 0;
    initialised_ = true;
    labelsPending_ = true;
    LayoutPlot();
    SetAxisButtons();
}

void UCPlotViewAll::resizeEvent(QResizeEvent*) { LayoutPlot(); }

void UCPlotViewAll::LayoutPlot()
{
    // Below 400 by 200 pixels the plot is laid out as if at that size and reaches past the widget.
    const int w = std::max(width(), kMinWidth);
    const int h = std::max(height(), kMinHeight);
    // Height made even and width one less than a multiple of 4. Example: 600 by 300 gives a 503 by
    // 240 plot.
    plotHeight_ = 2 * ((h - 2 * kPicTop) / 2);
    plotWidth_ = 4 * ((w - 2 * kPicLeft) / 4) - 1;
    pic_->setGeometry(kPicLeft, kPicTop, plotWidth_, plotHeight_);
    MoveIfDiffers(framePlotType_, kPicLeft + plotWidth_ / 2 - framePlotType_->width() / 2, 4);
    MoveIfDiffers(labelPlotTypeFix11_, framePlotType_->x() + framePlotType_->width() + 4, 4);
    MoveIfDiffers(labelShowAxis_, kPicLeft + plotWidth_ - labelShowAxis_->width(), kPicTop + 2);
    // The axis buttons above the plot's right end, clear of the value labels.
    const std::array<SkinLabel*, 5> buttons = {imageZoomX_[0], imageZoomX_[1], imageShiftY_[0], imageShiftY_[1],
                                               imageToOriginal_};
    // Five buttons at a 24-pixel pitch; the last, 21 wide, ends flush with the plot's right edge.
    for (size_t k = 0; k < buttons.size(); ++k) {
        MoveIfDiffers(buttons[k], kPicLeft + plotWidth_ - 24 * static_cast<int>(buttons.size() - k) + 3, 3);
    }
    // A new size moves every label, so the labels are rebuilt in the redraw.
    labelsPending_ = true;
    RedrawPlot();
}

void UCPlotViewAll::UpdateScalesAndLabels()
{
    // Magnitude: pixels per dB and the row of 0 dB. Example: -30..30 dB over 240 rows gives 4
    // pixels per dB and 0 dB at row 120. Phase always spans 360 degrees with 0 in the middle row.
    if (plotType_ == 0) {
        span_ = top_ - bottom_;
        pixelsPerUnit_ = plotHeight_ / span_;
        zeroRow_ = plotHeight_ * (1.0 - (0.0 - bottom_) / span_);
    } else {
        span_ = 360.0;
        pixelsPerUnit_ = plotHeight_ / 360.0;
        zeroRow_ = plotHeight_ / 2.0;
    }
    pixelsPerDecade_ = plotWidth_ / (plot::Log10Plot(kFMax) - plot::Log10Plot(kFMin));
    // Scales are refreshed on every redraw; label texts and places only when labelsPending_ is
    // set.
    if (!labelsPending_) {
        return;
    }
    const int halfHeight = labelY_[0]->height() / 2;
    for (int i = 0; i <= kDivisions; ++i) {
        QString text;
        if (plotType_ == 0) {
            // Label i shows bottom + i * span / 12 less the shift, to one decimal, with ",0" or
            // ".0" appended to whole values. Only even i are visible, so the defaults show -30.0,
            // -20.0 up to 30.0. Phase labels run from -180 to 180 in 30-degree steps, with every
            // 60 degrees visible.
            const double value = plot::RoundHalfEven(bottom_ + i * span_ / kDivisions - shift_, 1);
            text = FormatNumber(value);
            if (value == std::trunc(value)) {
                text += DecimalCommaFlag() ? QStringLiteral(",0") : QStringLiteral(".0");
            }
        } else {
            text = FormatNumber(-180 + 30 * i);
        }
        // Label i is centred on row height * (12 - i) / 12, so i = 0 sits at the bottom edge.
        const int top = kPicTop + plotHeight_ * (kDivisions - i) / kDivisions - halfHeight;
        SkinLabel* left = labelY_[static_cast<size_t>(i)];
        SkinLabel* right = labelY_[static_cast<size_t>(i + 13)];
        SetCaptionIfDiffers(left, text);
        SetCaptionIfDiffers(right, text);
        MoveIfDiffers(left, 0, top);
        MoveIfDiffers(right, kPicLeft + plotWidth_ + 2, top);
        left->setVisible(i % 2 == 0);
        right->setVisible(i % 2 == 0);
    }
    for (size_t k = 0; k < labelX_.size(); ++k) {
        SkinLabel* label = labelX_[k];
        if (k >= std::size(kFrequencyLabels)) {
            label->hide();
            continue;
        }
        SetCaptionIfDiffers(label, QString::fromLatin1(kFrequencyLabels[k].text));
        // Each frequency is placed log10(hz / 10) decades from the left edge and centred there; 1
        // kHz lies two decades in.
        const int x = kPicLeft + static_cast<int>(std::log10(kFrequencyLabels[k].hz / kFMin) * pixelsPerDecade_) -
                      label->width() / 2;
        MoveIfDiffers(label, x, kPicTop + plotHeight_ + 3);
        label->show();
    }
    labelsPending_ = false;
}

void UCPlotViewAll::RedrawPlot()
{
    // Any other plot type leaves the picture as it is.
    if (plotType_ != 0 && plotType_ != 1) {
        return;
    }
    UpdateScalesAndLabels();
    // The image is made again only when the plot's size has changed.
    if (composed_.size() != QSize(plotWidth_, plotHeight_)) {
        composed_ = QImage(plotWidth_, plotHeight_, QImage::Format_RGB32);
    }
    composed_.fill(Qt::black);
    QPainter p(&composed_);
    // The grid waits for Inizialize; the traces do not.
    if (initialised_) {
        const plot::LogFrequencyAxis axis(kFMin, kFMax, plotWidth_);
        plot::DrawGrid(p, plot::BuildGrid(axis, plotHeight_, kDivisions, plot::DecadeGridFrequencies()), plotWidth_,
                       plotHeight_, kGridColour);
    }
    p.end();
    const OverviewTraces& traces = *setup_.traces;
    const auto& shown = *setup_.shown;
    // Magnitude traces hang from the 0 dB row and move with the shift; phase is centred and
    // unshifted.
    const double base = plotType_ == 0 ? zeroRow_ : plotHeight_ / 2.0;
    const double offset = plotType_ == 0 ? shift_ : 0.0;
    // Channels are drawn in order, so a higher channel covers a lower one where they cross.
    for (int c = 0; c < kOverviewChannels; ++c) {
        if (shown[static_cast<size_t>(c)] == 0) {
            continue;
        }
        const Curve& values = plotType_ == 0 ? traces.magnitude[static_cast<size_t>(c)] : traces.phase[static_cast<size_t>(c)];
        if (values.empty()) {
            break;  // a flagged channel without a curve ends the drawing
        }
        plot::MapTrace(*setup_.logAxis, values, pixelsPerDecade_, base, offset, pixelsPerUnit_, mapped_);
        ThinTracePoints(mapped_, pixelsPerDecade_ * plotWidth_, thinned_);
        DrawOverviewTrace(composed_, thinned_, OverviewTraceColour(c));
    }
    SetCaptionIfDiffers(labelPlotTypeFix11_, plotType_ == 0 ? QStringLiteral("[dB/Hz]") : QStringLiteral("[Deg/Hz]"));
    pic_->update();
}

void UCPlotViewAll::SetTooltips(bool always)
{
    const std::pair<SkinLabel*, const char*> tips[] = {{imageToOriginal_, "StrYtooriginal"},
                                                       {imageZoomX_[0], "StrYZoomMeno"},
                                                       {imageZoomX_[1], "StrYZoomPiu"},
                                                       {imageShiftY_[0], "StrYShiftdown"},
                                                       {imageShiftY_[1], "StrYShiftUp"}};
    for (const auto& [button, key] : tips) {
        const QString tip = KeyText(key);
        // always sets every tooltip; otherwise only the tooltips whose KeyText differs from the
        // current one are set.
        if (always || button->toolTip() != tip) {
            button->setToolTip(tip);
        }
    }
}

void UCPlotViewAll::SetAxisButtons()
{
    const bool magnitude = plotType_ == 0;
    // Picture state 0 for magnitude and 2 otherwise; 1 is the pressed state ZoomPress and
    // ShiftPress set. The buttons act only on the magnitude range, so the phase plot hides and
    // disables them.
    const int state = magnitude ? 0 : 2;
    imageZoomX_[0]->SetPicture(pictures::AxisButtonPicture(pictures::AxisButton::ZoomOut, state));
    imageZoomX_[1]->SetPicture(pictures::AxisButtonPicture(pictures::AxisButton::ZoomIn, state));
    imageShiftY_[0]->SetPicture(pictures::AxisButtonPicture(pictures::AxisButton::ShiftDown, state));
    imageShiftY_[1]->SetPicture(pictures::AxisButtonPicture(pictures::AxisButton::ShiftUp, state));
    imageToOriginal_->SetPicture(pictures::AxisButtonPicture(pictures::AxisButton::ToOriginal, state));
    for (SkinLabel* b : {imageZoomX_[0], imageZoomX_[1], imageShiftY_[0], imageShiftY_[1], imageToOriginal_}) {
        b->setEnabled(magnitude);
        b->setVisible(magnitude);
    }
    SetTooltips(true);
}

// .at throws for an index outside the label arrays; value label indices 0..12 are the left column
// and 13..25 the right.
QString UCPlotViewAll::ValueLabel(int index) const { return labelY_.at(static_cast<size_t>(index))->Caption(); }
bool UCPlotViewAll::ValueLabelShown(int index) const { return !labelY_.at(static_cast<size_t>(index))->isHidden(); }
QString UCPlotViewAll::FrequencyLabel(int index) const { return labelX_.at(static_cast<size_t>(index))->Caption(); }
QString UCPlotViewAll::UnitLabel() const { return labelPlotTypeFix11_->Caption(); }
bool UCPlotViewAll::AxisButtonsShown() const { return !imageZoomX_[0]->isHidden(); }

QString UCPlotViewAll::PlotTypeName(int index) const
{
    // Empty without a name table or for an index outside it.
    return setup_.names && index >= 0 && index < setup_.names->plotMenuNames.size() ? setup_.names->plotMenuNames.at(index)
                                                                                    : QString();
}

// Redraws with the current data; labels are rebuilt only if already pending, since the range is
// unchanged.
void UCPlotViewAll::RefreshPlot(int tidx)
{
    tidx_ = tidx;
    SetCaptionIfDiffers(labelPlotTypeFix_, PlotTypeName(plotType_));
    SetTooltips(false);
    RedrawPlot();
}

void UCPlotViewAll::PlotMenuItemSelected(int index)
{
    // Only a change to 0 or 1 acts; the scale, labels and unit change with the type.
    if (index == plotType_ || (index != 0 && index != 1)) {
        return;
    }
    plotType_ = index;
    SetCaptionIfDiffers(labelPlotTypeFix_, PlotTypeName(index));
    SetAxisButtons();
    labelsPending_ = true;
    RedrawPlot();
}

void UCPlotViewAll::StepMagnitudeZoom(bool in)
{
    // Scales both ends about 0 dB, so a shifted view keeps its shift, and a span outside 15..240
    // dB is refused. Example: from -30..30 zooming in gives -15..15, then -7.5..7.5 (span 15,
    // allowed), and the next step is refused. Zooming out stops at -120..120.
    const double factor = in ? 0.5 : 2.0;
    const double bottom = bottom_ * factor;
    const double top = top_ * factor;
    const double span = std::fabs(top - bottom);
    if (span < 15.0 || span > kLimit) {
        return;
    }
    bottom_ = bottom;
    top_ = top;
    labelsPending_ = true;
    RedrawPlot();
}

void UCPlotViewAll::StepMagnitudeShift(bool up)
{
    const double step = multiplier_ * kShiftStep;
    // Refused when the shifted top would pass 240 or the shifted bottom -240. Example: top 30 at
    // shift 207.5 reaches exactly 240 and is allowed, and the next 2.5 step is refused. A refusal
    // resets the repeat, so later steps start again at 2.5 dB.
    const bool refused = up ? top_ + shift_ + step > kLimit : bottom_ + shift_ - step < -kLimit;
    if (refused) {
        repeatCounter_ = 0;
        multiplier_ = 1;
        return;
    }
    shift_ += up ? step : -step;
    labelsPending_ = true;
    RedrawPlot();
}

void UCPlotViewAll::ZoomPress(int index)
{
    imageZoomX_[static_cast<size_t>(index)]->SetPicture(
        pictures::AxisButtonPicture(index == 0 ? pictures::AxisButton::ZoomOut : pictures::AxisButton::ZoomIn, 1));
    // One step at once; RepeatTick steps again while the button is held.
    StepMagnitudeZoom(index == 1);
    pressedIndex_ = index;
    zoomHeld_ = true;
    timer_->start(kFirstRepeatMs);
}

void UCPlotViewAll::ShiftPress(int index)
{
    // Reset before the first step so that step is 2.5 dB, and again after it, since a refused step
    // also resets the counter and multiplier.
    multiplier_ = 1;
    imageShiftY_[static_cast<size_t>(index)]->SetPicture(
        pictures::AxisButtonPicture(index == 0 ? pictures::AxisButton::ShiftDown : pictures::AxisButton::ShiftUp, 1));
    StepMagnitudeShift(index == 1);
    repeatCounter_ = 0;
    multiplier_ = 1;
    pressedIndex_ = index;
    shiftHeld_ = true;
    timer_->start(kFirstRepeatMs);
}

void UCPlotViewAll::RepeatTick()
{
    if (shiftHeld_) {
        // The counter runs 1..6 and then stays; the multiplier rises on counts 3, 4 and 5. The
        // ticks' steps are therefore 2.5, 2.5, 5, 7.5 and 10 dB, then 10 dB from there on, until a
        // refusal restarts them.
        if (repeatCounter_ >= 0 && repeatCounter_ < 6) {
            ++repeatCounter_;
            if (repeatCounter_ >= 3 && repeatCounter_ <= 5) {
                ++multiplier_;
            }
        }
        // Shift takes precedence if both held flags are set.
        StepMagnitudeShift(pressedIndex_ == 1);
    } else if (zoomHeld_) {
        StepMagnitudeZoom(pressedIndex_ == 1);
    }
    // The first tick comes after 300 ms; each tick then sets the 100 ms interval.
    timer_->setInterval(kRepeatMs);
}

void UCPlotViewAll::AxisRelease()
{
    timer_->stop();
    zoomHeld_ = false;
    shiftHeld_ = false;
    // Restores the unpressed pictures; the phase plot hides these buttons anyway.
    if (plotType_ == 0) {
        SetAxisButtons();
    }
}

void UCPlotViewAll::ToOriginal()
{
    // Resets the range and shift but not the plot type.
    bottom_ = kDefaultBottom;
    top_ = kDefaultTop;
    shift_ = 0;
    labelsPending_ = true;
    RedrawPlot();
}

void UCPlotViewAll::PlotTypeClick()
{
    QMenu* menu = setup_.plotMenu();
    if (menu == nullptr) {
        return;
    }
    if (setup_.menuOwner != nullptr) {
        *setup_.menuOwner = 2;
    }
    // The first two menu items are made checkable and checked to match this plot's type. popup
    // does not block: the chosen item reaches PlotMenuItemSelected through the menu target that
    // OverviewOpener routes.
    const QList<QAction*> items = menu->actions();
    for (int k = 0; k < items.size() && k < 2; ++k) {
        items[k]->setCheckable(true);
        items[k]->setChecked(k == plotType_);
    }
    menu->popup(mapToGlobal(QPoint(framePlotType_->x(), framePlotType_->y() + framePlotType_->height())));
}

QString UCPlotViewAll::Readout(double x, double y) const
{
    // The point is clamped into the plot, and a point on any edge gives an empty readout.
    y = std::clamp(y, 0.0, static_cast<double>(plotHeight_));
    x = std::clamp(x, 0.0, static_cast<double>(plotWidth_));
    if (x == 0.0 || x == plotWidth_ || y <= 0.0 || y >= plotHeight_) {
        return QString();
    }
    // x pixels from the left lie x / pixelsPerDecade_ decades above 10 Hz, so two decades in is 1
    // kHz.
    const double frequency = std::pow(10.0, x / pixelsPerDecade_ + std::log10(kFMin));
    if (plotType_ == 0) {
        // Example: a 240-row plot at -30..30 dB with no shift reads 0.75 * 60 - 30 = 15 dB at y =
        // 60. In the phase plot the middle row reads 0 degrees.
        return FormatMagnitudeReadout((1.0 - y / plotHeight_) * span_ + bottom_ - shift_, frequency);
    }
    return FormatPhaseReadout(180.0 - y / pixelsPerUnit_, frequency);
}

void UCPlotViewAll::ShowReadout(QPointF at, bool start)
{
    if (start) {
        readout_ = true;
        pic_->setCursor(Qt::CrossCursor);
        labelShowAxis_->show();
        // Raised above the plot area it overlaps.
        labelShowAxis_->raise();
    }
    if (!readout_) {
        return;
    }
    labelShowAxis_->SetCaption(Readout(at.x(), at.y()));
    // Placed again on every update so it follows a change of plot width.
    MoveIfDiffers(labelShowAxis_, kPicLeft + plotWidth_ - labelShowAxis_->width(), kPicTop + 2);
}

} // namespace olvo
