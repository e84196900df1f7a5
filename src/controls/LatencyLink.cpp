/*
 * Lays out and paints a strip of latency boxes, all positioned in twips. The constructor builds
 * all eight boxes with a latency label and a name label each. Inizialize then chooses how many
 * boxes show, which channel names they carry and how wide the strip is. SetLatency updates one
 * box's text and colours, and paintEvent draws the rounded boxes behind the labels from the stored
 * rectangles, fills and borders.
 */
#include "controls/LatencyLink.h"

#include "common/ChannelLabels.h"

#include <QPainter>

namespace olvo {

namespace {
// Box i starts at 60 + 690·i twips; a 645-twip width leaves a 45-twip gap between neighbours.
constexpr double kBoxLeft = 60;
constexpr double kBoxPitch = 690;
constexpr double kBoxWidth = 645;

QRect Pixels(double left, double top, double width, double height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}
} // namespace

UCLatencyLink::UCLatencyLink(QWidget* parent) : QWidget(parent)
{
    // Box 7 spans 4890..5535 twips, which fits inside the 5550-twip width set below.
    for (int i = 0; i < kBoxes; ++i) {
        const double left = kBoxLeft + kBoxPitch * i;
        boxes_[i] = QRectF(left, 60, kBoxWidth, 255);
        fill_[i] = skin::kIdleFace;
        border_[i] = skin::kIdleBorder;
        visible_[i] = true;
        latency_[i] = new SkinLabel(this);
        // The latency label is 240 twips tall, slightly shorter than the 255-twip box painted
        // behind it.
        latency_[i]->setGeometry(Pixels(left, 60, kBoxWidth, 240));
        latency_[i]->SetAlignment(Qt::AlignCenter);
        latency_[i]->SetBold(true);
        latency_[i]->SetCaption(QStringLiteral("20.10"));
        latency_[i]->setToolTip(QStringLiteral("ms"));
        latency_[i]->SetHandPointer(true);
        // Capturing i gives each label's click its own box index.
        connect(latency_[i], &SkinLabel::Clicked, this,
                [this, i] { emit LatencyClick(static_cast<short>(i)); });
        names_[i] = new SkinLabel(this);
        names_[i]->setGeometry(Pixels(left, 345, kBoxWidth, 255));
        names_[i]->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
        names_[i]->SetTextColour(skin::kGrey);
        names_[i]->SetFontPointSize(7);
        names_[i]->SetCaption(QString::number(i + 1));
    }
    resize(TwipsToPixels(5550), TwipsToPixels(510));
}

void UCLatencyLink::Inizialize(short n, short latencyViewSide)
{
    // Out-of-range counts are clamped to 1..8, so boxes_[count - 1] below always exists.
    const int count = std::clamp<int>(n, 1, kBoxes);
    for (int i = 0; i < count; ++i) {
        const double left = kBoxLeft + kBoxPitch * i;
        boxes_[i].moveLeft(left);
        latency_[i]->move(TwipsToPixels(left), latency_[i]->y());
        names_[i]->move(TwipsToPixels(left), names_[i]->y());
    }
    for (int i = 0; i < kBoxes; ++i) {
        visible_[i] = i < count;
        latency_[i]->setVisible(visible_[i]);
        names_[i]->setVisible(visible_[i]);
    }
    // Outputs take all eight names from label index 4 onward. Inputs set only the first four names
    // from index 0, and the other name captions keep their earlier text.
    const int first = latencyViewSide != 0 ? 4 : 0;
    const int names = latencyViewSide != 0 ? kBoxes : 4;
    for (int i = 0; i < names; ++i) {
        const std::string_view label = kChannelLabels[static_cast<size_t>(first + i)];
        names_[i]->SetCaption(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
    }
    const QRectF& last = boxes_[count - 1];
    // The strip ends 30 twips past the last box; for n = 3 that is 1440 + 645 + 30 = 2115 twips.
    resize(TwipsToPixels(last.left() + last.width() + 30), height());
    update();
}

void UCLatencyLink::SetLatency(short ix, const QString& strValue, short fLinkValue)
{
    // Indexes outside 0..7 are ignored, so a bad index cannot write past the arrays.
    if (ix < 0 || ix >= kBoxes) {
        return;
    }
    latency_[ix]->SetCaption(strValue);
    // Only a link value of exactly 1 marks the box active; any other value shows it idle.
    fill_[ix] = fLinkValue == 1 ? skin::kActive : skin::kIdleFace;
    border_[ix] = fLinkValue == 1 ? skin::kActive : skin::kIdleBorder;
    update();
}

void UCLatencyLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kBoxes; ++i) {
        if (!visible_[i]) {
            continue;
        }
        const QRectF& b = boxes_[i];
        painter.setPen(border_[i]);
        painter.setBrush(fill_[i]);
        // Twips become pixels through kTwipsPerPixel, and the half-pixel inset keeps the
        // antialiased border inside the pixel grid.
        painter.drawRoundedRect(QRectF(b.left() / kTwipsPerPixel, b.top() / kTwipsPerPixel,
                                       b.width() / kTwipsPerPixel, b.height() / kTwipsPerPixel)
                                    .adjusted(0.5, 0.5, -0.5, -0.5),
                                3, 3);
    }
}

} // namespace olvo
