/*
 * Pure functions turn a height into a scale, a dB level into a bar length and a row into a palette
 * entry. The widget caches the scale for its height and redraws the bar into a palette bitmap and
 * image on each printMeter call.
 */
#include "controls/BarMeter.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace olvo {

MeterScale ComputeMeterScale(int innerHeight)
{
    MeterScale s;
    // The bar height is rounded down to an even number. For example, 101 gives H = 100 with floor
    // -1, and marks every 100/13 ≈ 7.69 rows from the top down.
    s.H = 2 * (innerHeight / 2);
    s.floor = innerHeight != s.H ? -1 : 0;
    const float segment = static_cast<float>(s.H) / 13.0f;
    s.marks[0] = s.H;
    for (int k = 1; k <= 12; ++k) {
        s.marks[k] = Nearest(static_cast<float>(s.H) - static_cast<float>(k) * segment);
    }
    return s;
}

int MeterBarLength(const MeterScale& s, float valdB)
{
    const float p = std::clamp(valdB, -60.0f, 0.0f);
    const auto m = [&s](int k) { return static_cast<float>(s.marks[k]); };
    float length = 0;
    // The curve is piecewise linear. 0 dB gives the full bar, -2..0 dB spans the top segment,
    // eleven 3 dB segments follow, -35..-50 dB falls linearly to the floor, and anything lower
    // rests at the floor.
    if (p >= 0) {
        length = m(0);
    } else if (p > -2) {
        length = m(0) + p * (m(0) - m(1)) / 2;
    } else if (p > -35) {
        // Eleven 3 dB segments from -2 dB down to -35 dB.
        int k = 1;
        // Segment k covers levels in (-(3k+2), -(3k-1)]. For example, -10 dB lands in k = 3,
        // giving m3 - 2/3·(m3 - m4). k stops at 11, whose segment is (-35, -32].
        while (k < 11 && !(p > -(3.0f * k + 2) && p <= -(3.0f * k - 1))) {
            ++k;
        }
        length = m(k) + (p + 3.0f * k - 1) * (m(k) - m(k + 1)) / 3;
    } else if (p > -50) {
        length = m(12) + (p + 35) * (m(12) - static_cast<float>(s.floor)) / 15;
    } else {
        length = static_cast<float>(s.floor);
    }
    return Nearest(length);
}

uint8_t MeterRowEntry(const MeterScale& s, int row, int length)
{
    // Rows at or below the floor and rows above the bar's length stay unlit.
    if (row <= s.floor || length < row) {
        return kEntryUnlit;
    }
    // Rows in the top segment (above M1) are red, rows from M3 up to M1 are orange, and the rest
    // are green.
    if (row > s.marks[1]) {
        return kEntryRed;
    }
    if (row > s.marks[3]) {
        return kEntryOrange;
    }
    return kEntryGreen;
}

UCBarMeterHCtrl::UCBarMeterHCtrl(QWidget* parent) : QWidget(parent)
{
    resize(TwipsToPixels(60), TwipsToPixels(3600));
}

void UCBarMeterHCtrl::resizeEvent(QResizeEvent* event)
{
    // The resize a hidden meter owes at show time is no new size: printMeter
    // has already scaled for it, and the drawn level stays.
    if (event->size().height() == scaledHeight_ && PixelsToTwips(width()) >= 30) {
        return;
    }
    Rescale();
}

void UCBarMeterHCtrl::Rescale()
{
    redraw_ = true;
    scaledHeight_ = height();
    // At 20 px or less, redraw_ stays true and the previous scale is kept.
    if (height() <= 20) {
        return;
    }
    if (PixelsToTwips(width()) < 30) {
        resize(TwipsToPixels(30), height());
    }
    scale_ = ComputeMeterScale(height());
    redraw_ = false;
    // -61 dB clamps to -60, which is below -50, so the freshly scaled meter starts empty at the
    // floor.
    printMeter(-61);
}

void UCBarMeterHCtrl::printMeter(float valdB)
{
    if (scaledHeight_ != height()) {
        // Resized while hidden: the resize event is still due.
        Rescale();
    }
    const int H = scale_.H;
    bitmap_.Dimension(kBarLastColumn, H);
    const int length = MeterBarLength(scale_, valdB);
    for (int j = H - 1; j >= scale_.floor; --j) {
        const uint8_t entry = MeterRowEntry(scale_, j, length);
        for (int x = 0; x <= kBarLastColumn; ++x) {
            bitmap_.Set(x, j, entry);
        }
    }
    surface_ = bitmap_.ToImage();
    update();
}

void UCBarMeterHCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PaletteColour(kEntryMark));
    painter.drawImage(0, 0, surface_);
}

} // namespace olvo
