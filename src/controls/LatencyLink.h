#pragma once
// A strip of up to eight latency boxes, one per channel of one side of a
// device, orange while the channel takes part in the latency link.

#include "controls/SkinCommon.h"

namespace olvo {

class UCLatencyLink : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxes = 8;

    explicit UCLatencyLink(QWidget* parent = nullptr);
    // n boxes (1..8). `latencyViewSide` is the editor's side choice for its
    // device (0 inputs, any other value outputs); the editor owns it.
    void Inizialize(short n, short latencyViewSide);
    void SetLatency(short ix, const QString& strValue, short fLinkValue);

    // Twips.
    QRectF BoxRect(int index) const { return boxes_[index]; }
    QColor BoxFill(int index) const { return fill_[index]; }
    QColor BoxBorder(int index) const { return border_[index]; }
    bool BoxVisible(int index) const { return visible_[index]; }
    SkinLabel* LabelInfoOutLatency(int index) const { return latency_[index]; }
    SkinLabel* LabelInfoOutLatencyFix(int index) const { return names_[index]; }

signals:
    void LatencyClick(short index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF boxes_[kBoxes];
    QColor fill_[kBoxes];
    QColor border_[kBoxes];
    bool visible_[kBoxes];
    SkinLabel* latency_[kBoxes];
    SkinLabel* names_[kBoxes];
};

} // namespace olvo
