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

const QColor kMarkerYellow(255, 255, 0);

QColor Bgr(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int Buttons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int Modifiers(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

void SetShown(QWidget* w, bool shown)
{
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

} // namespace

// ---- MarkerGrip, MarkerLine ------------------------------------------------

MarkerGrip::MarkerGrip(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape)
{
    const int side = TwipsToPixels(120);
    resize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeAllCursor);
    hide();
}

void MarkerGrip::SetFill(const QColor& colour)
{
    if (fill_ == colour)
        return;
    fill_ = colour;
    update();
}

void MarkerGrip::Place(double left, double top)
{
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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape_ == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 2, 2);
}

void MarkerGrip::mousePressEvent(QMouseEvent* e)
{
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
    emit mMouseUp(Buttons(e->button()), Modifiers(e->modifiers()), e->position().x(), e->position().y());
}

MarkerLine::MarkerLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void MarkerLine::SetEnds(QPointF a, QPointF b)
{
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
    pic->installEventFilter(this);

    // The segment: its line under its two handles; the stop handle is in front.
    segLine_ = new MarkerLine(pic);
    for (int i = 0; i < 2; ++i) {
        segHandle_[static_cast<size_t>(i)] = new MarkerGrip(MarkerGrip::Shape::Circle, pic);
        segHandle_[static_cast<size_t>(i)]->SetFill(kMarkerYellow);
    }
    const auto segWidget = [this](int i) -> QWidget* { return segHandle_[static_cast<size_t>(i)]; };
    const auto segChoose = [this](QPointF at) {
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
        f.highlight = Bgr(shared_.traceColors[static_cast<size_t>(mode == 0 ? kTargetColorSlot : kPostEqColorSlot)]);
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
    const int mode = plot_.XScaleMode(Kind());
    if (mode != 0 && mode != 1)
        return std::nullopt;
    return plot_.Span().FromX(column, mode == 1, plot_.Pic()->width());
}

QPointF CalcParamMarkers::HeldTwips(QWidget* source, QPointF local) const
{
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
    const int index = chosen >= 0 ? chosen : pressed;
    held_ = {widgetOf(index), index};
    down(index, HeldTwips(source, local));
}

void CalcParamMarkers::Move(QWidget* source, QPointF local, int dragKind, int button, int shift)
{
    if (!drag_.MouseHeld() || held_.widget == nullptr)
        return;
    const QPointF t = HeldTwips(source, local);
    drag_.RecordMove(dragKind, held_.index, button, shift, t.x(), t.y());
}

namespace {

// The three mouse events of a marker of either kind to the markers' handlers.
template <typename Sender, typename Signal>
void Wire(QObject* context, Sender* sender, Signal down, Signal move, Signal up,
          const std::function<void(QPointF)>& onDown, const std::function<void(int, int, QPointF)>& onMove,
          const std::function<void()>& onUp)
{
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
    const auto onUp = [=, this] {
        if (held_.widget == nullptr)
            return;
        const int heldIndex = held_.index;
        held_ = {};
        up(heldIndex);
    };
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
    SetShown(plot_.LabelShowAxis(), true);
    plot_.LabelShowAxis()->raise();
}

void CalcParamMarkers::HideReadout()
{
    plot_.hideLabelShowAxis();
}

int CalcParamMarkers::GripInFront(const std::vector<MarkerGrip*>& inFrontOrder, const std::vector<int>& indexes,
                                  int pressed, QPointF at) const
{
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
    return QObject::eventFilter(watched, event);
}

// ---- target segment ----------------------------------------------------------

bool CalcParamMarkers::SegmentShown() const { return segHandle_[0]->isVisible(); }

void CalcParamMarkers::HideCursorSeg()
{
    for (MarkerGrip* h : segHandle_)
        SetShown(h, false);
    SetShown(segLine_, false);
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
}

void CalcParamMarkers::UpdateSegLine()
{
    const double h = kGripHalf;
    segLine_->SetEnds(QPointF(segHandle_[0]->Left() + h, segHandle_[0]->Top() + h),
                      QPointF(segHandle_[1]->Left() + h, segHandle_[1]->Top() + h));
}

void CalcParamMarkers::SetCursorSeg(int indexSeg)
{
    if (Rows() == nullptr)
        return;
    const aeq::GridRow* row = TableRow(Rows()->TargetSeg(), indexSeg);
    if (row == nullptr)
        return;
    const std::optional<double> start = ReadLocaleNumber(ColumnText(row->strCol1));
    const std::optional<double> stop = ReadLocaleNumber(ColumnText(row->strCol2));
    const std::optional<double> slope = ReadLocaleNumber(ColumnText(row->strCol3));
    if (!start || !stop || !slope)
        return;  // the window passes committed rows only
    segIndex_ = indexSeg;
    segStartFreq_ = *start == 0.0 ? 0.1 : *start;
    segStopFreq_ = *stop;
    segOctaves_ = plot::PlotLog2(segStopFreq_ / segStartFreq_);
    const double h = kGripHalf;
    const double reference = plot_.AxisReference(plot::kKindMagnitude);
    segHandle_[0]->Place(plot_.FrequencyToX(segStartFreq_) - h, plot_.ValueToY(reference) - h);
    segRise_ = (*slope == 0.0 || segOctaves_ == 0.0) ? 0.0 : plot::RoundHalfEven(*slope * segOctaves_, 1);
    segHandle_[1]->Place(plot_.FrequencyToX(segStopFreq_) - h, plot_.ValueToY(reference + segRise_) - h);
    UpdateSegLine();
    if (Kind() == plot::kKindMagnitude) {
        SetShown(segLine_, true);
        for (MarkerGrip* handle : segHandle_) {
            SetShown(handle, true);
            handle->raise();
        }
        KeepSelectorInFront();
    }
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
}

double CalcParamMarkers::SegLevelAt(double row) const
{
    return (segYZeroRow_ - row - plot_.AxisReference(plot::kKindMagnitude) * segYScale_) / segYScale_;
}

double CalcParamMarkers::SegFrequencyAt(double column) const
{
    const std::optional<double> f = FrequencyAt(column);
    const double whole = f ? static_cast<float>(plot::RoundHalfEven(*f)) : 0.0;
    return whole == 0.0 ? static_cast<double>(0.1F) : whole;
}

void CalcParamMarkers::SegmentDown(int /*index*/, QPointF t)
{
    PressAt(t);
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindMagnitude, Index());
    const double span = rec != nullptr ? rec->YMax - rec->YMin : 0.0;
    segYScale_ = span != 0.0 ? plot_.Pic()->height() / span : 1.0;
    segYZeroRow_ = plot_.ValueToY(0.0);
    rowPlus100_ = plot_.ValueToY(100.0);
    rowMinus100_ = plot_.ValueToY(-100.0);
    shared_.segDragActive[static_cast<size_t>(Index())] = true;
    drag_.Press();
}

void CalcParamMarkers::SegmentStep(const DragMove& move)
{
    const double h = kGripHalf;
    const plot::DragOrigin& o = drag_.Origin();
    const double reference = plot_.AxisReference(plot::kKindMagnitude);
    const double column10 = plot_.FrequencyToX(10.0);
    const double column22000 = plot_.FrequencyToX(22000.0);
    MarkerGrip* startHandle = segHandle_[0];
    MarkerGrip* stopHandle = segHandle_[1];
    // Levels and frequencies of the line as it stands.
    const auto measure = [this](double& y1, double& y2, double& start, double& stop, double& octaves) {
        y1 = plot::RoundHalfEven(SegLevelAt(segLine_->End(0).y()), 2);
        y2 = plot::RoundHalfEven(SegLevelAt(segLine_->End(1).y()), 2);
        start = SegFrequencyAt(segLine_->End(0).x());
        stop = SegFrequencyAt(segLine_->End(1).x());
        octaves = plot::PlotLog2(stop / start);
    };
    double y1 = 0, y2 = 0, start = 0, stop = 0, octaves = 0;
    if (move.index == 1) {
        double left = stopHandle->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX();
        left = markers::ClampSegmentLeft(left, h, column10, column22000);
        left = std::max(left, startHandle->Left());
        double top = stopHandle->Top() + (move.y - o.downY) * plot_.PixelsPerTwipY();
        top = markers::ClampSegmentStopTop(top, h, rowPlus100_, rowMinus100_, plot_.Pic()->height());
        stopHandle->Place(left, top);
        UpdateSegLine();
        measure(y1, y2, start, stop, octaves);
        double slope = 0.0;
        if (octaves == 0.0) {
            stopHandle->Place(stopHandle->Left(), plot_.ValueToY(reference) - h);
            UpdateSegLine();
        } else {
            slope = plot::RoundHalfEven((y2 - y1) / octaves, 1);
        }
        const markers::SegmentLimit limit = markers::LimitSegmentSlope(true, slope, y2 - y1, start, stop);
        if (limit.limited) {
            segOctaves_ = plot::PlotLog2(limit.frequency / start);
            segRise_ = std::trunc(limit.slope * segOctaves_);
            stopHandle->Place(plot_.FrequencyToX(limit.frequency) - h, plot_.ValueToY(segRise_ + reference) - h);
            UpdateSegLine();
        }
    } else if (move.index == 0) {
        double left = startHandle->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX();
        left = markers::ClampSegmentLeft(left, h, column10, column22000);
        left = std::min(left, stopHandle->Left());
        startHandle->Place(left, startHandle->Top());
        UpdateSegLine();
        measure(y1, y2, start, stop, octaves);
        const double slope = octaves == 0.0 ? 0.0 : plot::RoundHalfEven((y2 - y1) / octaves, 1);
        const markers::SegmentLimit limit = markers::LimitSegmentSlope(false, slope, y2 - y1, start, stop);
        if (limit.limited) {
            startHandle->Place(plot_.FrequencyToX(limit.frequency) - h, plot_.ValueToY(reference) - h);
            UpdateSegLine();
        }
    }

    // The report: from the line as it now stands.
    measure(y1, y2, start, stop, octaves);
    segOctaves_ = octaves;
    const double slope = octaves == 0.0 ? 0.0 : plot::RoundHalfEven((y2 - y1) / octaves, 1);
    const float fStart = static_cast<float>(start), fStop = static_cast<float>(stop);
    const float fSlope = static_cast<float>(slope);
    const QString startText = Number(fStart, 7), stopText = Number(fStop, 7), slopeText = Number(fSlope, 7);
    plot_.SetShowAxis(QStringLiteral("Start:") + startText + QStringLiteral("Hz; Stop:") + stopText +
                      QStringLiteral("Hz; ") + slopeText + QStringLiteral("dB/Oct"));
    const aeq::GridRow* row = Rows() != nullptr ? TableRow(Rows()->TargetSeg(), segIndex_) : nullptr;
    const std::optional<double> rowSlope = row != nullptr ? ReadLocaleNumber(ColumnText(row->strCol3)) : std::nullopt;
    if (fStart == static_cast<float>(segStartFreq_) && fStop == static_cast<float>(segStopFreq_) && rowSlope &&
        fSlope == static_cast<float>(*rowSlope))
        return;
    segStopFreq_ = fStop;
    segStartFreq_ = fStart;
    host_->CursorSegChanged(Index(), segIndex_, startText, stopText, slopeText);
}

void CalcParamMarkers::SegmentUp()
{
    drag_.Release();
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
    HideReadout();
    host_->SendFocusToGridSeg(Index(), segIndex_);
}

// ---- target and post-EQ PEQ bands ------------------------------------------------

void CalcParamMarkers::ShowCursor(bool fmode) { ShowPeq(0, fmode); }

void CalcParamMarkers::ShowCursorPost(bool fmode) { ShowPeq(1, fmode); }

void CalcParamMarkers::SetCursor(int n, double f, double g) { SetPeqCursor(0, n, f, g); }

void CalcParamMarkers::SetCursorPost(int n, double f, double g) { SetPeqCursor(1, n, f, g); }

void CalcParamMarkers::SetFocusPEQ(int index) { SetFocusPeq(0, index); }

void CalcParamMarkers::LostFocusPEQ() { LostFocusPeq(0); }

void CalcParamMarkers::SetFocusPEQPost(int index) { SetFocusPeq(1, index); }

void CalcParamMarkers::LostFocusPEQPost() { LostFocusPeq(1); }

bool CalcParamMarkers::IsPEQSelected() const { return PeqSelected(0); }

bool CalcParamMarkers::IsPEQPostSelected() const { return PeqSelected(1); }

bool CalcParamMarkers::PeqSelected(int mode) const
{
    if (Rows() == nullptr)
        return false;
    const aeq::GridRowTable& t = Rows()->PeqRows(mode);
    for (int i = 0; i <= 9; ++i) {
        if (const aeq::GridRow* row = TableRow(t, i); row != nullptr && row->RowSelected)
            return true;
    }
    return false;
}

bool CalcParamMarkers::PeqTraceOn(int mode) const
{
    return plot_.TraceVisible(plot::kKindMagnitude, mode == 0 ? 4 : 7);
}

bool CalcParamMarkers::PeqShowFlag(int mode) const
{
    return mode == 0 ? plot_.ucShowCursor() : plot_.ucShowCursorPost();
}

void CalcParamMarkers::RecolourPeqMarks(int mode, uint32_t colour)
{
    if (mode != 0 && mode != 1)
        return;
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    const QColor c = Bgr(colour);
    for (MarkerGrip* g : f.grip) {
        if (g->Fill() == f.highlight)
            g->SetFill(c);
    }
    f.highlight = c;
}

void CalcParamMarkers::ShowPeq(int mode, bool fmode)
{
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    const auto hideAll = [&f] {
        for (MarkerGrip* g : f.grip)
            SetShown(g, false);
    };
    if (Kind() != plot::kKindMagnitude) {
        hideAll();
        return;
    }
    if (!PeqTraceOn(mode) || !PeqSelected(mode)) {
        hideAll();
        plot_.RedrawMagnitudeOverlay();
        return;
    }
    plot_.RedrawMagnitudeOverlay();
    const aeq::GridRowTable& t = Rows()->PeqRows(mode);
    const PeqBandList* bands = Rows()->PeqBands(mode);
    for (int i = 0; i < 10; ++i) {
        MarkerGrip* g = f.grip[static_cast<size_t>(i)];
        const aeq::GridRow* row = TableRow(t, i);
        if (fmode && row != nullptr && InForce(*row) && bands != nullptr && i < bands->Count()) {
            SetPeqCursor(mode, i, bands->Frequency(i), bands->Gain(i));
            if (g->isHidden()) {
                g->show();
                g->raise();
            }
        } else {
            SetShown(g, false);
        }
        g->SetFill(row != nullptr && row->RowSelected ? f.highlight : QColor(Qt::black));
    }
    KeepSelectorInFront();
}

void CalcParamMarkers::SetPeqCursor(int mode, int n, double f, double g)
{
    if (n < 0 || n > 9)
        return;
    MarkerGrip* grip = PeqGrip(mode, n);
    grip->Place(plot_.FrequencyToX(f) - kGripHalf, plot_.PeqGainToY(g) - kGripHalf);
    grip->raise();
    KeepSelectorInFront();
}

void CalcParamMarkers::SetFocusPeq(int mode, int index)
{
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    for (int i = 0; i < 10; ++i)
        f.grip[static_cast<size_t>(i)]->SetFill(i == index ? f.highlight : QColor(Qt::black));
    ShowPeq(mode, PeqTraceOn(mode) ? PeqShowFlag(mode) : false);
}

void CalcParamMarkers::LostFocusPeq(int mode)
{
    for (MarkerGrip* g : peq_[static_cast<size_t>(mode)].grip)
        g->SetFill(Qt::black);
    if (PeqTraceOn(mode))
        ShowPeq(mode, PeqShowFlag(mode));
}

void CalcParamMarkers::PeqDown(int mode, int index, QPointF t)
{
    PressAt(t);
    LostFocusPeq(mode);
    PeqGrip(mode, index)->SetFill(peq_[static_cast<size_t>(mode)].highlight);
    if (mode == 0)
        host_->SendPEQSelected(Index(), index);
    else
        host_->SendPEQSelectedPost(Index(), index);
    drag_.Press();
}

void CalcParamMarkers::PeqStep(int mode, const DragMove& move)
{
    const int i = move.index;
    if (i < 0 || i > 9)
        return;
    MarkerGrip* grip = PeqGrip(mode, i);
    plot::DragOrigin& o = drag_.Origin();
    const double h = kGripHalf;
    const markers::GripPosition p = markers::ClampPeqGrip(
        {grip->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX(),
         grip->Top() + (move.y - o.downY) * plot_.PixelsPerTwipY()},
        h, plot_.FrequencyToX(20.0), plot_.FrequencyToX(20000.0), plot_.PeqGainToY(15.0), plot_.PeqGainToY(-15.0));
    grip->Place(p.left, p.top);
    if (const std::optional<double> f = FrequencyAt(p.left + h))
        o.readoutValue1 = plot::RoundHalfEven(*f, 1);
    const CalcAxisState& a = plot_.Axis();
    o.readoutValue2 = a.PeqGainScale != 0.0
                          ? plot::RoundHalfEven((a.PeqZeroRow - (p.top + h)) / a.PeqGainScale * 0.1, 1) + 0.0
                          : 0.0;
    plot_.SetShowAxis(Number(plot::RoundHalfEven(o.readoutValue1)) + QStringLiteral("Hz; ") +
                      Number(plot::RoundHalfEven(o.readoutValue2, 1)) + QStringLiteral("dB"));
    if (mode == 0)
        host_->SendPEQ(Index(), i, o.readoutValue1, o.readoutValue2);
    else
        host_->SendPEQPost(Index(), i, o.readoutValue1, o.readoutValue2);
}

void CalcParamMarkers::PeqUp(int mode, int index)
{
    drag_.Release();
    HideReadout();
    if (mode == 0)
        host_->SendFocusToTargetPEQ(Index(), index);
    else
        host_->SendFocusToTargetPEQPost(Index(), index);
}

// ---- IR window ---------------------------------------------------------------------

void CalcParamMarkers::SetIrWindowMarkersVisible(bool visible)
{
    for (UCverticalLine* line : irLine_)
        SetShown(line, visible);
}

void CalcParamMarkers::PlaceIrLine(int i, double left)
{
    irLeft_[static_cast<size_t>(i)] = left;
    UCverticalLine* line = irLine_[static_cast<size_t>(i)];
    const QPoint at(static_cast<int>(std::lround(left)), 1);
    if (line->pos() != at)
        line->move(at);
}

void CalcParamMarkers::PlaceIrWindowMarkers(double startColumn, double stopColumn)
{
    PlaceIrLine(0, startColumn - kLineHalf);
    PlaceIrLine(1, stopColumn - kLineHalf);
}

double CalcParamMarkers::IrColumnOf(double seconds) const
{
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    const double xMin = rec != nullptr ? rec->XMin : 0.0;
    return (seconds - xMin + plot_.AxisReference(plot::kKindTime) * 0.001) * windowTimeScale_;
}

double CalcParamMarkers::IrTimeOf(double column) const
{
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    const double xMin = rec != nullptr ? rec->XMin : 0.0;
    return (xMin - plot_.AxisReference(plot::kKindTime) * 0.001) +
           (windowTimeScale_ != 0.0 ? column / windowTimeScale_ : 0.0);
}

void CalcParamMarkers::ShowIrReadout()
{
    const plot::DragOrigin& o = drag_.Origin();
    plot_.SetShowAxis(QStringLiteral("x0=") + Number(o.readoutValue1 * 1000.0) + QStringLiteral("ms; x1=") +
                      Number(o.readoutValue2 * 1000.0) + QStringLiteral("ms; Lenght=") +
                      Number((o.readoutValue2 - o.readoutValue1) * 1000.0) + QStringLiteral("ms"));
}

void CalcParamMarkers::IrDown(int index, QPointF t)
{
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    if (Kind() != plot::kKindTime || rec == nullptr || !(rec->XMax > rec->XMin))
        return;
    irHeld_ = true;
    drag_.Press();
    windowTimeScale_ = plot_.Pic()->width() / (rec->XMax - rec->XMin);
    plot::DragOrigin& o = drag_.Origin();
    o.downX = t.x();
    o.lastX = t.x();
    const double c = irLeft_[static_cast<size_t>(index)] + kLineHalf;
    const double time = IrTimeOf(c);
    if (index == 0) {
        o.readoutValue1 = plot::RoundHalfEven(time, 6);
        o.readoutValue2 = plot::RoundHalfEven(shared_.irWindowStop, 6);
    } else {
        o.readoutValue2 = plot::RoundHalfEven(time, 6);
        o.readoutValue1 = plot::RoundHalfEven(shared_.irWindowStart, 6);
    }
    o.dragLeft = c;
    ShowIrReadout();
}

void CalcParamMarkers::IrStep(const DragMove& move)
{
    if (!irHeld_ || !drag_.TakeNewX(move.x))
        return;
    plot::DragOrigin& o = drag_.Origin();
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    if (rec == nullptr)
        return;
    o.dragLeft += (move.x - o.downX) * plot_.PixelsPerTwipX();
    const markers::IrWindowLimits limits{shared_.irWindowReference, shared_.irTimeSpan[0], shared_.irTimeSpan[1]};
    const double reference = plot_.AxisReference(plot::kKindTime) * 0.001;
    double v = 0.0;
    if (move.index == 1) {
        v = plot::RoundHalfEven(markers::ClampIrWindowStop(IrTimeOf(o.dragLeft), limits), 6);
        v = std::min(v, rec->XMax - reference);
        o.readoutValue2 = v;
        shared_.irWindowStop = v;
    } else {
        v = plot::RoundHalfEven(markers::ClampIrWindowStart(IrTimeOf(o.dragLeft), limits), 6);
        v = std::max(v, rec->XMin - reference);
        o.readoutValue1 = v;
        shared_.irWindowStart = v;
    }
    o.dragLeft = static_cast<float>(IrColumnOf(v));
    PlaceIrLine(move.index == 1 ? 1 : 0, o.dragLeft - kLineHalf);
    ShowIrReadout();
    host_->UpdateIrCutWindow(Index(), static_cast<float>(o.readoutValue1), static_cast<float>(o.readoutValue2));
}

void CalcParamMarkers::IrUp()
{
    HideReadout();
    drag_.Release();
    if (!irHeld_)
        return;
    irHeld_ = false;
    const plot::DragOrigin& o = drag_.Origin();
    host_->UpdateIrCutWindow(Index(), static_cast<float>(o.readoutValue1), static_cast<float>(o.readoutValue2));
}

} // namespace olvo
