/*
 * Builds the channel strips. The base constructor turns a table of eight title placements, in
 * twips, into clickable labels with matching shape rectangles, then adds the mute square, its
 * click label and the name label, and sizes the widget. Geometry stays in twips and is converted
 * to pixels both when labels are placed and in paintEvent, which draws the signal line, the grey
 * rounded title shapes and the mute square in its current colours. The host's Initialize runs
 * InitializeCommon for the line colour, mute state and name. The input strip can then re-lay its
 * titles for two device kinds, and the output strip can hide titles.
 */
#include "controls/ChannelBlocks.h"

#include <QPainter>

namespace olvo {

namespace {

constexpr double kTitleTop = 90;
// Every title label is 195 twips high and every shape 375, whatever the design table holds.
constexpr double kTitleHeight = 195;
constexpr double kShapeHeight = 375;

// caption, left, width, label top, shape left, shape top
constexpr ChannelBlockBase::Title kInputTitles[] = {
    {"GATE", 510, 675, 90, 510, 0},      {"GAIN", 1230, 675, 90, 1230, 0},
    {"DELAY", 1950, 705, 90, 1950, 0},   {"POLARITY", 2700, 1035, 90, 2700, 0},
    {"EQ", 4350, 525, 90, 4350, 0},      {"CMP", 5880, 675, 90, 5880, 0},
    {"L.F", 3780, 525, 90, 3780, 0},     {"DSP APP", 4950, 915, 90, 4950, 0},
};

constexpr ChannelBlockBase::Title kOutputTitles[] = {
    {"HP/LP", 60, 855, 90, 60, 0},       {"PEQ", 960, 765, 90, 960, 0},
    {"DELAY", 1770, 795, 90, 1770, 0},   {"POLARITY", 2610, 1065, 90, 2610, 0},
    {"CMP", 4500, 735, 90, 4500, 0},     {"GAIN", 3720, 735, 90, 3720, 0},
    {"LIM", 5310, 735, 90, 5280, 0},     {"H LIM", 0, 735, 1680, 0, 1590},
};

// One re-layout step: a title index and its new left and width in twips, passed to PlaceTitle.
struct Placement {
    int index;
    double left;
    double width;
};

// Layout for ntipodev 1: L.F (index 6) comes before EQ (index 4), and DSP APP (index 7) moves to
// 4920 with width 855.
constexpr Placement kInputLayout1[] = {{0, 510, 675}, {1, 1230, 675}, {2, 1950, 705},
                                       {3, 2700, 1035}, {6, 3780, 525}, {4, 4350, 525},
                                       {7, 4920, 855}, {5, 5820, 735}};
// Layout for ntipodev 0 has seven entries and none for index 7, which LayoutTitles moves out of
// view separately.
constexpr Placement kInputLayout0[] = {{0, 510, 795}, {1, 1350, 795}, {2, 2190, 795},
                                       {3, 3030, 1035}, {6, 4110, 795}, {4, 4950, 765},
                                       {5, 5760, 795}};

} // namespace

ChannelBlockBase::ChannelBlockBase(QWidget* parent, const Title (&design)[kTitles], QRectF line,
                                   QRectF muteShape, QRectF muteClick, QRectF muteCaption,
                                   QString name, QSizeF surface)
    : QWidget(parent), line_(line), muteRect_(muteShape)
{
    // For each title, the shape and the label share the table width; the shape takes shapeLeft,
    // shapeTop and kShapeHeight, and the label takes left, top and kTitleHeight.
    for (int i = 0; i < kTitles; ++i) {
        const Title& t = design[i];
        shapeRects_[i] = QRectF(t.shapeLeft, t.shapeTop, t.width, kShapeHeight);
        titleRects_[i] = QRectF(t.left, t.top, t.width, kTitleHeight);
        titles_[i] = new SkinLabel(this);
        titles_[i]->SetCaption(QString::fromLatin1(t.caption));
        titles_[i]->SetAlignment(Qt::AlignCenter);
        titles_[i]->SetHandPointer(true);
        Place(titles_[i], titleRects_[i]);
        // The lambda captures the table index, so TitleClick keeps reporting it after LayoutTitles
        // moves titles around; EQ stays index 4 wherever it is placed.
        connect(titles_[i], &SkinLabel::Clicked, this,
                [this, i] { emit TitleClick(static_cast<short>(i)); });
    }
    muteCaption_ = new SkinLabel(this);
    muteCaption_->SetCaption(QStringLiteral("M"));
    muteCaption_->SetAlignment(Qt::AlignCenter);
    Place(muteCaption_, muteCaption);
    // This is a separate label without a caption that takes the mute clicks. InitializeCommon
    // raises it above the caption label.
    muteClick_ = new SkinLabel(this);
    muteClick_->SetHandPointer(true);
    Place(muteClick_, muteClick);
    connect(muteClick_, &SkinLabel::Clicked, this, &ChannelBlockBase::MuteClick);
    name_ = new SkinLabel(this);
    // At this point lineColour_ still holds its default, skin::kText; InitializeCommon recolours
    // the name later.
    name_->SetTextColour(lineColour_);
    Place(name_, QRectF(6630, 0, 630, 195));
    name_->SetCaption(name);
    // The widget size comes from the surface in twips, for example 7275 by 390 for the input
    // strip.
    resize(TwipsToPixels(surface.width()), TwipsToPixels(surface.height()));
}

void ChannelBlockBase::Place(SkinLabel* label, const QRectF& twips)
{
    label->setGeometry(TwipsToPixels(twips.left()), TwipsToPixels(twips.top()),
                       TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
}

void ChannelBlockBase::InitializeCommon(const QString& tCaption, short tStatus,
                                        const QColor& tLineColor, const QString& tNameCaption)
{
    lineColour_ = tLineColor;
    muteCaption_->SetCaption(tCaption);
    ApplyMuteLook(tStatus);
    // Raised after the caption is set, so the click label stays on top of the mute caption and
    // receives the clicks.
    muteClick_->raise();
    SetName(tNameCaption, tLineColor);
    update();
}

void ChannelBlockBase::cCaption(short tStatus, const QString& tCaption)
{
    ApplyMuteLook(tStatus);
    muteCaption_->SetCaption(tCaption);
}

void ChannelBlockBase::ApplyMuteLook(short status)
{
    // Status 1 paints both the fill and the border in skin::kMuted; any other value gives the idle
    // face and the grey frame.
    muteFill_ = status == 1 ? skin::kMuted : skin::kIdleFace;
    muteBorder_ = status == 1 ? skin::kMuted : skin::kFrameGrey;
    update();
}

void ChannelBlockBase::SetName(const QString& caption, const QColor& colour)
{
    name_->SetTextColour(colour);
    name_->SetCaption(caption);
}

void ChannelBlockBase::RefreshCaptions(const QStringList& titles)
{
    // Stops at the smaller of eight and the list size, so a short list leaves the remaining titles
    // as they were and extra entries are ignored.
    for (int i = 0; i < kTitles && i < titles.size(); ++i) {
        titles_[i]->SetCaption(titles[i]);
    }
}

// The index is not checked, so callers must pass 0 to 7. Tops and heights are kept and only the
// left and width change.
void ChannelBlockBase::PlaceTitle(int index, double left, double width)
{
    // The shape and the label move together, so the painted shape stays under its title.
    shapeRects_[index].moveLeft(left);
    shapeRects_[index].setWidth(width);
    titleRects_[index].moveLeft(left);
    titleRects_[index].setWidth(width);
    Place(titles_[index], titleRects_[index]);
}

void ChannelBlockBase::PlaceMute(double left)
{
    muteRect_.moveLeft(left);
    // Both mute labels keep their current tops and move only horizontally, in step with the
    // painted rectangle.
    muteClick_->move(TwipsToPixels(left), muteClick_->y());
    muteCaption_->move(TwipsToPixels(left), muteCaption_->y());
}

void ChannelBlockBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    // Converts a twips rectangle to pixels by plain division and keeps the fractions for
    // antialiased drawing.
    const auto px = [](const QRectF& r) {
        return QRectF(r.left() / kTwipsPerPixel, r.top() / kTwipsPerPixel,
                      r.width() / kTwipsPerPixel, r.height() / kTwipsPerPixel);
    };
    painter.setPen(lineColour_);
    const QRectF line = px(line_);
    // line_ has zero height, so only its top y is used, as a horizontal line (at 180 twips for
    // both strips).
    painter.drawLine(QPointF(line.left(), line.top()), QPointF(line.right(), line.top()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kFrameGrey);
    painter.setBrush(skin::kIdleFace);
    for (const QRectF& r : shapeRects_) {
        // The half-pixel inset puts the one-pixel pen inside the shape's bounds.
        painter.drawRoundedRect(px(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.setPen(muteBorder_);
    painter.setBrush(muteFill_);
    // The mute square is drawn after the title shapes, in its status colours.
    painter.drawRoundedRect(px(muteRect_).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// On the input strip the mute shape and its click area are the same 375-twip square at left 90.
UCBlockInput::UCBlockInput(QWidget* parent)
    : ChannelBlockBase(parent, kInputTitles, QRectF(30, 180, 7230, 0), QRectF(90, 0, 375, 375),
                       QRectF(90, 0, 375, 375), QRectF(90, 90, 405, 195), QStringLiteral("In A"),
                       QSizeF(7275, 390))
{
}

void UCBlockInput::Initialize(const QString& tCaption, short tStatus, const QColor& tLineColor,
                              const QString& tNameCaption, short ntipodev)
{
    InitializeCommon(tCaption, tStatus, tLineColor, tNameCaption);
    LayoutTitles(ntipodev);
}

void UCBlockInput::LayoutTitles(short ntipodev)
{
    // Only 1 and 0 re-lay the titles; any other value leaves them where they are, although the
    // widget still repaints.
    if (ntipodev == 1) {
        PlaceMute(90);
        for (const Placement& p : kInputLayout1) {
            PlaceTitle(p.index, p.left, p.width);
        }
    } else if (ntipodev == 0) {
        PlaceMute(90);
        for (const Placement& p : kInputLayout0) {
            PlaceTitle(p.index, p.left, p.width);
        }
        // Out of sight, beyond the strip.
        PlaceTitle(7, 10000, shapeRects_[7].width());
    }
    update();
}

// On the output strip the mute sits near the right end at 6060 twips; its shape is 345 twips wide
// and its click area 375.
UCBlockOutput::UCBlockOutput(QWidget* parent)
    : ChannelBlockBase(parent, kOutputTitles, QRectF(0, 180, 7290, 0), QRectF(6060, 0, 345, 375),
                       QRectF(6060, 0, 375, 375), QRectF(6090, 60, 315, 195),
                       QStringLiteral("OUT 1"), QSizeF(7260, 405))
{
}

void UCBlockOutput::Initialize(const QString& tCaption, short tStatus, const QColor& tLineColor,
                               const QString& tNameCaption)
{
    InitializeCommon(tCaption, tStatus, tLineColor, tNameCaption);
}

void UCBlockOutput::ShowBlock(short Index, bool tvisible)
{
    // Index 8 or more applies to all eight titles; a negative index changes nothing.
    if (Index >= kTitles) {
        for (SkinLabel* title : titles_) {
            title->setVisible(tvisible);
        }
    } else if (Index >= 0) {
        titles_[Index]->setVisible(tvisible);
    }
}

} // namespace olvo
