#pragma once
// The level meter: a seven-pixel bar growing up from the bottom with the
// level in dB, green low, orange near the top, red in the top segment.

#include "controls/SkinCommon.h"

namespace olvo {

// The meter's scale for an inner height in pixels: bar height H (even),
// marks M0 (= H) .. M12 in rows from the bottom, and the floor row.
struct MeterScale {
    int H = 0;
    int marks[13] = {};
    int floor = 0;
};
MeterScale ComputeMeterScale(int innerHeight);
// Bar length in rows from the bottom for a level in dB (clamped to -60..0).
int MeterBarLength(const MeterScale& scale, float valdB);
// Palette entry of bar row j for a bar of length L.
uint8_t MeterRowEntry(const MeterScale& scale, int row, int length);

class UCBarMeterHCtrl : public QWidget {
    Q_OBJECT
public:
    explicit UCBarMeterHCtrl(QWidget* parent = nullptr);
    void printMeter(float valdB);

    const MeterScale& Scale() const { return scale_; }
    const PaletteBitmap& Bitmap() const { return bitmap_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kBarLastColumn = 7;

    void Rescale();

    bool redraw_ = true;
    int scaledHeight_ = -1;
    MeterScale scale_;
    PaletteBitmap bitmap_;
    QImage surface_;
};

} // namespace olvo
