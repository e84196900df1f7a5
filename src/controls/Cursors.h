#pragma once
// Small plot helpers of the wizard: a vertical tab with a rotated caption, a
// draggable vertical line and a cursor square. None moves itself: the host
// moves them from the reported pointer positions.

#include "controls/SkinCommon.h"

namespace olvo {

class UCVerticalPic : public QWidget {
    Q_OBJECT
public:
    explicit UCVerticalPic(QWidget* parent = nullptr);
    void InitPic(const QString& strName, bool valStatus);
    void SelectPic(bool valStatus);
    bool Selected() const { return selected_; }
    QString Caption() const { return caption_; }
    QColor CaptionColour() const { return textColour_; }
    // The picture drawn by the last SelectPic (and kept over resizes).
    const QImage& Picture() const { return picture_; }

signals:
    void SelectedPic(bool state);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintBackground();

    QString caption_;
    bool selected_ = false;
    QColor textColour_{160, 160, 160};
    QImage picture_;
};

// Shared by the line and the cursor: press, move while pressed, release on
// the handle picture, in its coordinates.
class DragReporter : public QWidget {
    Q_OBJECT
public:
    SkinLabel* Image1() const { return image1_; }
    bool Dragging() const { return drag_; }

signals:
    void mMouseDown(short button, short shift, double x, double y);
    void mMouseMove(short button, short shift, double x, double y);
    void mMouseUp(short button, short shift, double x, double y);

protected:
    explicit DragReporter(QWidget* parent);
    virtual void OnPress() {}

    SkinLabel* image1_;

private:
    bool drag_ = false;
};

class UCverticalLine : public DragReporter {
    Q_OBJECT
public:
    explicit UCverticalLine(QWidget* parent = nullptr);
    // Twips.
    double HandleTop() const { return handleTop_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double handleTop_ = 480;
};

class UCCursor : public DragReporter {
    Q_OBJECT
public:
    explicit UCCursor(QWidget* parent = nullptr);
    void FillColor(short indexColor);
    int ShownPicture() const { return shown_; }

protected:
    void OnPress() override;

private:
    void Show(int index);

    int shown_ = 0;
};

} // namespace olvo
