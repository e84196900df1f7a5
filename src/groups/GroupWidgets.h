#pragma once
// What the group, overview and generator windows build themselves from: the
// text of a language key, a caption label placed in twips, and a drawn
// rectangle (a border, a fill that may be transparent, and the diagonal
// hatch that marks a strip the group does not drive; mouse events pass
// through it to what lies beneath).

#include <QColor>
#include <QString>
#include <QWidget>

namespace olvo {

class SkinLabel;

// The text of a "Str..." key in the current language.
QString KeyText(const char* key);

// A 7-point caption label at a design place in twips.
SkinLabel* TextLabel(QWidget* parent, const QColor& colour, int left, int top, int width, int height = 195,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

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
