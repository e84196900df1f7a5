#pragma once
// The overview's plot: the responses of a device's twelve channels in one
// plot over 10 Hz .. 20 kHz, each in its colour, as magnitude (dB) or phase
// (degrees). Four buttons zoom and shift the dB axis, held down they repeat
// and speed up; a fifth returns to -30 .. +30 dB. Holding a mouse button on
// the plot reads out the value and frequency under it. The control computes
// nothing about filters: it maps the host's curves to pixels.
//
// Where it differs from the plot core, on purpose:
// - ThinTracePoints keeps the first point of each pixel column and then the
//   column's lowest and highest point, and leaves out points left of column
//   -20 or right of column pixelsPerDecade x width + 10 (point 0 always
//   stays); the core's ThinPolyline drops the first point for the lowest.
// - Its logarithm is the core's Log10Plot (-200 at 0, about -11 below 0).
// - Traces are two pixels wide without antialiasing, written into the
//   picture pixel by pixel (the core's DrawTrace antialiases through the
//   painter): twelve full-width traces then redraw in a few milliseconds.

#include "common/Hook.h"
#include "groups/OverviewCurves.h"
#include "plotcore/PlotTrace.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class QMenu;
class QTimer;

namespace olvo {

class SkinLabel;
struct LanguageNameTables;

// The overview's thinning of a trace (see above).
void ThinTracePoints(std::span<const plot::PlotPoint> points, double rightBound, std::vector<plot::PlotPoint>& out);

// The colour of channel 0..11's trace.
QColor OverviewTraceColour(int channel);

// The read-out of the plot at (x, y); empty on the edges.
QString FormatMagnitudeReadout(double value, double frequency);
QString FormatPhaseReadout(double value, double frequency);

struct PlotViewSetup {
    const OverviewTraces* traces = nullptr;                    // required
    const std::array<int16_t, kOverviewChannels>* shown = nullptr;  // required
    const Curve* logAxis = nullptr;  // decades above 10 Hz per point; required
    const LanguageNameTables* names = nullptr;  // the plot-type names; required
    // The main window's plot-type menu and its owner word.
    std::function<QMenu*()> plotMenu = Unwired{"PlotViewSetup::plotMenu"};
    int16_t* menuOwner = nullptr;
};

class UCPlotViewAll : public QWidget {
    Q_OBJECT
public:
    explicit UCPlotViewAll(const PlotViewSetup& setup, QWidget* parent = nullptr);
    ~UCPlotViewAll() override;

    void Inizialize(int tidx);
    void RefreshPlot(int tidx);
    void PlotMenuItemSelected(int index);

    // The buttons and the read-out, as the user presses them.
    void ZoomPress(int index);
    void ShiftPress(int index);
    void AxisRelease();
    void RepeatTick();
    void ToOriginal();
    void PlotTypeClick();
    // The read-out for a point of the plot (pixels from its top left).
    QString Readout(double x, double y) const;

    int PlotType() const { return plotType_; }
    double Bottom() const { return bottom_; }
    double Top() const { return top_; }
    double Shift() const { return shift_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }
    double PixelsPerDecade() const { return pixelsPerDecade_; }
    QString ValueLabel(int index) const;
    bool ValueLabelShown(int index) const;
    QString FrequencyLabel(int index) const;
    QString UnitLabel() const;
    bool AxisButtonsShown() const;
    // The composed plot (grid and traces) of the last redraw.
    const QImage& Composed() const { return composed_; }
    QWidget* Pic() const;

    // Redraws the plot from the host's curves (layout unchanged).
    void RedrawPlot();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PlotArea;
    void LayoutPlot();
    void UpdateScalesAndLabels();
    void SetAxisButtons();
    void SetTooltips(bool always);
    void StepMagnitudeZoom(bool in);
    void StepMagnitudeShift(bool up);
    void ShowReadout(QPointF at, bool start);
    QString PlotTypeName(int index) const;

    PlotViewSetup setup_;
    PlotArea* pic_ = nullptr;
    SkinLabel* labelShowAxis_ = nullptr;
    std::array<SkinLabel*, 26> labelY_{};
    std::array<SkinLabel*, 21> labelX_{};
    std::array<SkinLabel*, 2> imageShiftY_{};
    std::array<SkinLabel*, 2> imageZoomX_{};
    SkinLabel* imageToOriginal_ = nullptr;
    QWidget* framePlotType_ = nullptr;
    SkinLabel* labelPlotType_ = nullptr;
    SkinLabel* labelPlotTypeFix_ = nullptr;
    SkinLabel* labelPlotTypeFix11_ = nullptr;
    QTimer* timer_ = nullptr;

    int plotType_ = 0;
    double bottom_ = -30;
    double top_ = 30;
    double shift_ = 0;
    int plotWidth_ = 1023;
    int plotHeight_ = 254;
    double span_ = 60;
    double pixelsPerUnit_ = 1;
    double zeroRow_ = 0;
    double pixelsPerDecade_ = 1;
    bool initialised_ = false;
    bool labelsPending_ = true;
    bool readout_ = false;
    int pressedIndex_ = 0;
    bool zoomHeld_ = false;
    bool shiftHeld_ = false;
    int repeatCounter_ = 0;
    int multiplier_ = 1;
    int tidx_ = 0;
    QImage composed_;
    std::vector<plot::PlotPoint> mapped_;
    std::vector<plot::PlotPoint> thinned_;
};

} // namespace olvo
