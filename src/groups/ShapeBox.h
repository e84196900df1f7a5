#pragma once
// A drawn rectangle of the skinned windows: a border, a fill that may be
// transparent, and the diagonal hatch that marks a strip the group does not
// drive. Mouse events pass through to what lies beneath.

#include <QColor>
#include <QWidget>

namespace olvo {

class ShapeBox : public QWidget {
    Q_OBJECT
public:
    explicit ShapeBox(QWidget* parent);
    // An invalid colour leaves the inside transparent.
    void SetFill(const QColor& fill);
    void SetBorder(const QColor& border);
    void SetHatch(bool hatch, const QColor& colour = QColor(255, 0, 255));
    QColor Fill() const { return fill_; }
    QColor Border() const { return border_; }
    bool Hatched() const { return hatch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_{128, 128, 128};
    QColor hatchColour_{255, 0, 255};
    bool hatch_ = false;
};

} // namespace olvo
