#pragma once
// The plot of a FIR window: a black picture with the grey grid and the red
// curve of the view, value labels on both sides and frequency labels under
// it. A held mouse button on the picture shows the read-out of the point
// under it. It draws what FirPlot builds; it keeps nothing of the FIR but a
// pointer to the window's response.

#include "fir/FirPlot.h"

#include <QWidget>

class QLabel;

namespace olvo {

class FirPlotView : public QWidget {
    Q_OBJECT
public:
    // Room beside and under the picture for the labels.
    static constexpr int kLabelMargin = 40;
    static constexpr int kFrequencyRow = 22;

    explicit FirPlotView(QWidget* parent = nullptr);

    // The response drawn (not owned); nullptr draws the grid only.
    void SetResponse(const FirResponse* response);
    void SetView(const FirViewOptions& view);
    const FirViewOptions& View() const { return view_; }
    // The picture at `picture` size within a widget that leaves the label room.
    void SetPictureSize(QSize picture);
    QRect PictureRect() const;

    const FirPlotPicture& Picture() const { return picture_; }
    const FirPlotScales& Scales() const { return scales_; }
    QString ReadoutText() const;
    bool ReadoutVisible() const;

    // Builds the picture again (after a new response or view) and repaints.
    void Redraw();
    void PaintPlot(QPainter& painter);

    // The mouse on the picture, in picture coordinates.
    void PictureMousePress(QPointF p);
    void PictureMouseMove(QPointF p);
    void PictureMouseRelease();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Rebuild();
    void ShowReadout(QPointF p);

    const FirResponse* response_ = nullptr;
    FirViewOptions view_;
    FirPlotScales scales_;
    FirPlotPicture picture_;
    std::vector<std::vector<plot::PlotPoint>> thinned_;
    bool dirty_ = true;
    bool mouseHeld_ = false;
    QLabel* readout_ = nullptr;
};

} // namespace olvo
