#pragma once
// The small panel buttons of the plot windows: a caption in a filled,
// bordered box (the skin's idle and active colours), or a check box with its
// caption.

#include <QColor>
#include <QWidget>

namespace olvo {

class PlotButton : public QWidget {
    Q_OBJECT
public:
    explicit PlotButton(QWidget* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetColours(const QColor& fill, const QColor& border);
    QColor Fill() const { return fill_; }
    void SetTextColour(const QColor& colour);
    void SetCheckBox(bool checkBox);
    void SetChecked(bool checked);
    bool Checked() const { return checked_; }

signals:
    void Pressed();
    void Released();
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    QColor fill_{100, 100, 100};
    QColor border_{131, 99, 82};
    QColor text_{192, 192, 192};
    bool checkBox_ = false;
    bool checked_ = false;
};

} // namespace olvo
