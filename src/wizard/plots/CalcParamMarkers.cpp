/*
 * Creates and wires every draggable marker of one calculation plot: a two-handle segment with a
 * dotted line, ten PEQ grips per mode, the smoothing and correction line pairs, ten correction
 * amount points per family, and the two IR window edges. Each marker's mouse signals go through
 * Connect and Wire to Down, Move and a release lambda. Down picks the frontmost marker under the
 * pointer and records it in held_; Move converts the pointer to twips relative to that marker and
 * records it on the shared drag. The drag then calls the step handler registered for that drag
 * kind with SetHandler. An event filter on the picture keeps line heights and the segment line's
 * geometry in step with resizes, and handles amount points losing focus.
 */
#include "wizard/plots/CalcParamMarkers.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Cursors.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "wizard/plots/UCPlotCalcolate.h"
#include "wizard/plots/UCSelTrace.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace olvo {

using plot::DragMove;

namespace {

// The outline colour of the grips and of the dotted segment line.
const QColor kMarkerYellow(255, 255, 0);

int Buttons(Qt::MouseButtons b)
{
    // Bits: 1 left, 2 right, 4 middle, so left plus middle gives 5.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int Modifiers(Qt::KeyboardModifiers m)
{
    // Bits: 1 Shift, 2 Control, 4 Alt.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

void markers::SetShown(QWidget* w, bool shown)
{
    // setVisible runs only when the hidden state differs from the one wanted.
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

// ---- MarkerGrip, MarkerLine ------------------------------------------------

MarkerGrip::MarkerGrip(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape)
{
    // A square of TwipsToPixels(120) with a translucent background, so only the painted shape
    // shows; it stays hidden until shown.
    const int side = TwipsToPixels(120);
    resize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeAllCursor);
    hide();
}

void MarkerGrip::SetFill(const QColor& colour)
{
    // Repaints only when the colour actually changes.
    if (fill_ == colour)
        return;
    fill_ = colour;
    update();
}

void MarkerGrip::Place(double left, double top)
{
    // left_ and top_ keep unrounded values, which GripInFront reads through Left() and Top().
    left_ = left;
    top_ = top;
    const QPoint at(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
    if (pos() != at)
        move(at);
}

void MarkerGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kMarkerYellow, 1));
    p.setBrush(fill_);
    // The half-pixel inset keeps the 1-pixel outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape_ == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 2, 2);
}

void MarkerGrip::mousePressEvent(QMouseEvent* e)
{
    // held_ limits move reports to the span between press and release. Press reports the pressed
    // button ORed with those already down.
    held_ = true;
    emit mMouseDown(Buttons(e->buttons() | e->button()), Modifiers(e->modifiers()), e->position().x(),
                    e->position().y());
}

void MarkerGrip::mouseMoveEvent(QMouseEvent* e)
{
    if (held_)
        emit mMouseMove(Buttons(e->buttons()), Modifiers(e->modifiers()), e->position().x(), e->position().y());
}

void MarkerGrip::mouseReleaseEvent(QMouseEvent* e)
{
    held_ = false;
    // Release reports only the button that was released.
    emit mMouseUp(Buttons(e->button()), Modifiers(e->modifiers()), e->position().x(), e->position().y());
}

MarkerLine::MarkerLine(QWidget* parent) : QWidget(parent)
{
    // The line lets mouse events through to the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void MarkerLine::SetEnds(QPointF a, QPointF b)
{
    // Repaints only when an end changes.
    if (a == a_ && b == b_)
        return;
    a_ = a;
    b_ = b;
    update();
}

void MarkerLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(kMarkerYellow, 1, Qt::DotLine));
    p.drawLine(a_, b_);
}

// ---- set-up and shared pieces --------------------------------------------------

CalcParamMarkers::CalcParamMarkers(UCPlotCalcolate& plot, CalcPlotShared& shared, CalcPlotHost& host)
    : QObject(&plot), plot_(plot), shared_(shared), host_(&host), drag_(plot.Drag())
{
    QWidget* pic = plot_.Pic();
    // The filter catches the picture's resizes for eventFilter.
    pic->installEventFilter(this);

    // The segment: its line under its two handles; the stop handle is in front.
    segLine_ = new MarkerLine(pic);
    for (int i = 0; i < 2; ++i) {
        segHandle_[static_cast<size_t>(i)] = new MarkerGrip(MarkerGrip::Shape::Circle, pic);
        segHandle_[static_cast<size_t>(i)]->SetFill(kMarkerYellow);
    }
    const auto segWidget = [this](int i) -> QWidget* { return segHandle_[static_cast<size_t>(i)]; };
    const auto segChoose = [this](QPointF at) {
        // Handle 1 is listed first, so it is the front grip where the handles overlap. A miss
        // returns -1, and Down then falls back to the widget that sent the press.
        return GripInFront({segHandle_[1], segHandle_[0]}, {1, 0}, -1, at);
    };
    for (int i = 0; i < 2; ++i) {
        Connect(segHandle_[static_cast<size_t>(i)], segHandle_[static_cast<size_t>(i)], i, plot::kDragSegment, segChoose, segWidget,
                [this](int index, QPointF t) { SegmentDown(index, t); }, [this](int) { SegmentUp(); });
    }
    drag_.SetHandler(plot::kDragSegment, [this](const DragMove& m) { SegmentStep(m); });

    // The PEQ grips: target circles, post-EQ rounded squares.
    for (int mode = 0; mode < 2; ++mode) {
        PeqFamily& f = peq_[static_cast<size_t>(mode)];
        // Each mode's highlight colour comes from its shared trace colour slot.
        f.highlight = BgrColour(shared_.traceColors[static_cast<size_t>(mode == 0 ? kTargetColorSlot : kPostEqColorSlot)]);
        for (int i = 0; i < 10; ++i) {
            f.grip[static_cast<size_t>(i)] =
                new MarkerGrip(mode == 0 ? MarkerGrip::Shape::Circle : MarkerGrip::Shape::RoundedSquare, pic);
        }
        const auto widgetOf = [this, mode](int i) -> QWidget* { return PeqGrip(mode, i); };
        const auto choose = [this, mode](QPointF at) {
            const PeqFamily& fam = peq_[static_cast<size_t>(mode)];
            return GripInFront({fam.grip.begin(), fam.grip.end()}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1, at);
        };
        const int kind = mode == 0 ? plot::kDragTargetPeq : plot::kDragPostPeq;
        for (int i = 0; i < 10; ++i) {
            Connect(f.grip[static_cast<size_t>(i)], f.grip[static_cast<size_t>(i)], i, kind, choose, widgetOf,
                    [this, mode](int index, QPointF t) { PeqDown(mode, index, t); },
                    [this, mode](int index) { PeqUp(mode, index); });
        }
        drag_.SetHandler(kind, [this, mode](const DragMove& m) { PeqStep(mode, m); });
    }

    // Smoothing bands and correction ranges: one pair helper, four uses.
    for (int family = 0; family < 2; ++family) {
        // The pairs live in smooth_ and corr_ for this object's lifetime, so the lambdas below can
        // hold a reference to them.
        smooth_[static_cast<size_t>(family)] = std::make_unique<VerticalPairMarker>(
            plot_, VerticalPairOptions{false, family == 0});
        corr_[static_cast<size_t>(family)] =
            std::make_unique<VerticalPairMarker>(plot_, VerticalPairOptions{true, true});
        for (const bool correction : {false, true}) {
            VerticalPairMarker& pair = correction ? CorrPair(family) : SmoothPair(family);
            const auto widgetOf = [&pair](int i) -> QWidget* { return pair.Line(i); };
            const auto choose = [this, &pair](QPointF at) { return LineInFront(pair, -1, at); };
            const int kind = correction ? (family == 0 ? plot::kDragCorrMagn : plot::kDragCorrPhase)
                                        : (family == 0 ? plot::kDragSmoothMagn : plot::kDragSmoothPhase);
            for (int i = 0; i < 2; ++i) {
                // A line is the sender and its Image1 the coordinate source. Connect wires a
                // sender only when it is a MarkerGrip or DragReporter.
                Connect(pair.Line(i), pair.Line(i)->Image1(), i, kind, choose, widgetOf,
                        [this, correction, family](int index, QPointF t) { PairDown(correction, family, index, t); },
                        [this, correction, family](int) { PairUp(correction, family); });
            }
            drag_.SetHandler(kind,
                             [this, correction, family](const DragMove& m) { PairStep(correction, family, m); });
        }
    }

    // The amount points.
    for (int family = 0; family < 2; ++family) {
        const auto widgetOf = [this, family](int i) -> QWidget* { return AmountPoint(family, i); };
        // Hit-tests the stored unrounded positions, using each point's width and visibility; no
        // hit gives -1.
        const auto choose = [this, family](QPointF at) {
            std::vector<int> indexes;
            std::vector<plot::HandleRect> rects;
            for (int i = 0; i < 10; ++i) {
                const UCCursor* p = AmountPoint(family, i);
                const markers::GripPosition& at0 = amountPos_[static_cast<size_t>(family)][static_cast<size_t>(i)];
                rects.push_back({at0.left, at0.top, static_cast<double>(p->width()), p->isVisible()});
                indexes.push_back(i);
            }
            const std::optional<int> hit = plot::HitTestHandles(rects, at.x(), at.y());
            return hit ? indexes[static_cast<size_t>(*hit)] : -1;
        };
        const int kind = family == 0 ? plot::kDragCorrPoint : plot::kDragCorrPointPhase;
        for (int i = 0; i < 10; ++i) {
            auto* point = new UCCursor(pic);
            // ClickFocus lets a click focus the point, so leaving it reaches the FocusOut branch
            // of eventFilter.
            point->setFocusPolicy(Qt::ClickFocus);
            point->FillColor(0);
            point->hide();
            point->installEventFilter(this);
            amount_[static_cast<size_t>(family)][static_cast<size_t>(i)] = point;
            Connect(point, point->Image1(), i, kind, choose, widgetOf,
                    [this, family](int index, QPointF t) { AmountDown(family, index, t); },
                    [this, family](int index) { AmountUp(family, index); });
        }
        drag_.SetHandler(kind, [this, family](const DragMove& m) { AmountStep(family, m); });
    }

    // The IR window's edges.
    for (int i = 0; i < 2; ++i) {
        auto* line = new UCverticalLine(pic);
        line->resize(TwipsToPixels(240), std::max(1, pic->height()));
        line->move(0, 1);
        line->hide();
        irLine_[static_cast<size_t>(i)] = line;
    }
    const auto irWidget = [this](int i) -> QWidget* { return irLine_[static_cast<size_t>(i)]; };
    // The IR edges are hit-tested by x only: each visible line's centre column, within kLineHalf.
    const auto irChoose = [this](QPointF at) {
        std::array<plot::VerticalCursor, 2> lines;
        for (int i = 0; i < 2; ++i)
            lines[static_cast<size_t>(i)] = {irLeft_[static_cast<size_t>(i)] + kLineHalf,
                                             irLine_[static_cast<size_t>(i)]->isVisible()};
        return plot::HitTestCursors(lines, at.x(), kLineHalf).value_or(-1);
    };
    for (int i = 0; i < 2; ++i) {
        Connect(irLine_[static_cast<size_t>(i)], irLine_[static_cast<size_t>(i)]->Image1(), i, plot::kDragIrWindow, irChoose, irWidget,
                [this](int index, QPointF t) { IrDown(index, t); }, [this](int) { IrUp(); });
    }
    drag_.SetHandler(plot::kDragIrWindow, [this](const DragMove& m) { IrStep(m); });

    // The segment line covers the whole picture, so it can join the handles anywhere.
    segLine_->setGeometry(pic->rect());
    KeepSelectorInFront();
}

CalcParamMarkers::~CalcParamMarkers() = default;

int CalcParamMarkers::Index() const { return plot_.ucPlotIdx(); }

int CalcParamMarkers::Kind() const { return plot_.ucPlotType(); }

QChar CalcParamMarkers::Separator() const { return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.'); }

QString CalcParamMarkers::Number(double value, int digits) const
{
    return plot::ShortNumberText(value, Separator(), digits);
}

std::optional<double> CalcParamMarkers::FrequencyAt(double column) const
{
    // Only x scale modes 0 and 1 give a frequency. Otherwise the result is nullopt, and AmountStep
    // keeps its previous read-out.
    const int mode = plot_.XScaleMode(Kind());
    if (mode != 0 && mode != 1)
        return std::nullopt;
    return plot_.Span().FromX(column, mode == 1, plot_.Pic()->width());
}

QPointF CalcParamMarkers::HeldTwips(QWidget* source, QPointF local) const
{
    // The pointer in picture pixels, taken relative to the held widget's top-left and scaled by
    // kTwipsPerPixel. With nothing held, the origin is the picture's corner.
    const QPointF inPic = QPointF(source->mapTo(plot_.Pic(), QPoint(0, 0))) + local;
    const QPointF origin = held_.widget != nullptr ? QPointF(held_.widget->pos()) : QPointF();
    return (inPic - origin) * kTwipsPerPixel;
}

void CalcParamMarkers::Down(QWidget* source, QPointF local, int pressed, const std::function<int(QPointF)>& choose,
                            const std::function<QWidget*(int)>& widgetOf, const std::function<void(int, QPointF)>& down)
{
    // Where a family's markers overlap, the core's hit test says which one
    // the press takes; the pointer is then measured from that one.
    const QPointF inPic = QPointF(source->mapTo(plot_.Pic(), QPoint(0, 0))) + local;
    const int chosen = choose(inPic);
    // A hit from the hit test wins; otherwise the index of the widget that sent the press is used.
    const int index = chosen >= 0 ? chosen : pressed;
    held_ = {widgetOf(index), index};
    down(index, HeldTwips(source, local));
}

void CalcParamMarkers::Move(QWidget* source, QPointF local, int dragKind, int button, int shift)
{
    // Ignores moves unless the drag reports the mouse held and a marker is held.
    if (!drag_.MouseHeld() || held_.widget == nullptr)
        return;
    const QPointF t = HeldTwips(source, local);
    // Passes the drag kind, held index, button bits and modifier bits with the twips position.
    drag_.RecordMove(dragKind, held_.index, button, shift, t.x(), t.y());
}

namespace {

// The three mouse events of a marker of either kind to the markers' handlers.
template <typename Sender, typename Signal>
void Wire(QObject* context, Sender* sender, Signal down, Signal move, Signal up,
          const std::function<void(QPointF)>& onDown, const std::function<void(int, int, QPointF)>& onMove,
          const std::function<void()>& onUp)
{
    // Press and release drop their button and modifier values; only moves pass them on.
    QObject::connect(sender, down, context, [onDown](auto, auto, double x, double y) { onDown(QPointF(x, y)); });
    QObject::connect(sender, move, context,
                     [onMove](auto b, auto s, double x, double y) { onMove(b, s, QPointF(x, y)); });
    QObject::connect(sender, up, context, [onUp](auto, auto, double, double) { onUp(); });
}

} // namespace

void CalcParamMarkers::Connect(QWidget* sender, QWidget* source, int index, int dragKind,
                               const std::function<int(QPointF)>& choose, const std::function<QWidget*(int)>& widgetOf,
                               const std::function<void(int, QPointF)>& down, const std::function<void(int)>& up)
{
    const auto onDown = [=, this](QPointF at) { Down(source, at, index, choose, widgetOf, down); };
    const auto onMove = [=, this](int b, int s, QPointF at) { Move(source, at, dragKind, b, s); };
    // A release with nothing held is ignored. held_ is cleared before up runs.
    const auto onUp = [=, this] {
        if (held_.widget == nullptr)
            return;
        const int heldIndex = held_.index;
        held_ = {};
        up(heldIndex);
    };
    // qobject_cast picks the matching signal set; any other sender stays unconnected.
    if (auto* grip = qobject_cast<MarkerGrip*>(sender))
        Wire(this, grip, &MarkerGrip::mMouseDown, &MarkerGrip::mMouseMove, &MarkerGrip::mMouseUp, onDown, onMove, onUp);
    else if (auto* reporter = qobject_cast<DragReporter*>(sender))
        Wire(this, reporter, &DragReporter::mMouseDown, &DragReporter::mMouseMove, &DragReporter::mMouseUp, onDown,
             onMove, onUp);
}

void CalcParamMarkers::KeepSelectorInFront()
{
    // The trace selector stays readable over the markers.
    if (UCSelTrace* selector = plot_.Selector())
        selector->raise();
}

void CalcParamMarkers::PressAt(QPointF twips)
{
    // The read-out shows with its last caption until the first step.
    drag_.Origin().downX = twips.x();
    drag_.Origin().downY = twips.y();
    markers::SetShown(plot_.LabelShowAxis(), true);
    plot_.LabelShowAxis()->raise();
}

void CalcParamMarkers::HideReadout()
{
    plot_.hideLabelShowAxis();
}

int CalcParamMarkers::GripInFront(const std::vector<MarkerGrip*>& inFrontOrder, const std::vector<int>& indexes,
                                  int pressed, QPointF at) const
{
    // inFrontOrder lists the grips front first, and indexes maps list positions back to the
    // caller's indices. When nothing is hit, pressed is returned.
    std::vector<plot::HandleRect> rects;
    rects.reserve(inFrontOrder.size());
    for (const MarkerGrip* g : inFrontOrder)
        rects.push_back({g->Left(), g->Top(), static_cast<double>(g->width()), g->isVisible()});
    const std::optional<int> hit = plot::HitTestHandles(rects, at.x(), at.y());
    return hit ? indexes[static_cast<size_t>(*hit)] : pressed;
}

int CalcParamMarkers::LineInFront(const VerticalPairMarker& pair, int pressed, QPointF at) const
{
    // Lines that coincide: the one that can move away from the other is in
    // front (the low line in the right half of the picture, else the high one).
    const bool rightHalf = at.x() > plot_.Pic()->width() / 2.0;
    const int first = rightHalf ? 0 : 1;
    const int second = 1 - first;
    const std::array<plot::VerticalCursor, 2> lines = {
        plot::VerticalCursor{pair.LineColumn(first), pair.Line(first)->isVisible()},
        plot::VerticalCursor{pair.LineColumn(second), pair.Line(second)->isVisible()}};
    const std::optional<int> hit = plot::HitTestCursors(lines, at.x(), kLineHalf);
    if (!hit)
        return pressed;
    return *hit == 0 ? first : second;
}

bool CalcParamMarkers::eventFilter(QObject* watched, QEvent* event)
{
    // On resize, the segment line refills the picture and every pair and IR line takes the new
    // height, at least 1.
    if (watched == plot_.Pic() && event->type() == QEvent::Resize) {
        QWidget* pic = plot_.Pic();
        segLine_->setGeometry(pic->rect());
        const int h = std::max(1, pic->height());
        for (int family = 0; family < 2; ++family) {
            CorrPair(family).SetHeight(h);
            SmoothPair(family).SetHeight(h);
        }
        for (UCverticalLine* line : irLine_) {
            if (line->height() != h)
                line->resize(line->width(), h);
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or a menu taking the focus for a moment is no loss.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int family = 0; family < 2; ++family) {
                for (int i = 0; i < 10; ++i) {
                    if (watched == AmountPoint(family, i)) {
                        AmountPoint(family, i)->FillColor(0);
                        if (family == 0)
                            host_->SendFocusToGridAEQMagn(Index(), i);
                        else
                            host_->SendFocusToGridAEQPhase(Index(), i);
                    }
                }
            }
        }
    }
    // Every event is passed on; the filter never consumes one.
    return QObject::eventFilter(watched, event);
}

} // namespace olvo
