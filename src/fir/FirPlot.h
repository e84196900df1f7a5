#pragma once
// The plot of both FIR windows as data: for a view (magnitude, phase or group
// delay and the phase options), a picture size and the FIR's curves, the
// scales, grid lines, value and frequency labels and the curve's runs in
// picture pixels; and the read-out text of a point of the picture. The
// window's painter only draws what this gives.
//
// The picture spans 10 Hz (x = 0) to 20 kHz (x = width) on a logarithmic
// axis, or a linear one in the phase view when chosen, and 12 divisions from
// top to bottom: +20 .. -100 dB, +180 .. -180 degrees (wrapped), one of three
// unwrapped ranges, or +10 .. -2 ms.

#include "plotcore/PlotTrace.h"

#include <QString>

#include <array>
#include <vector>

namespace olvo {

struct FirResponse;

// The phase and group delay show only where the magnitude is at least the
// threshold (dBfs, -80 .. -40 on the slider). Both windows start at -70 dB:
// the output window's documented start, and a slider position (30) the user
// can come back to.
constexpr double kFirStartThresholdDb = -70.0;
constexpr int kFirThresholdSteps = 40;   // slider positions 0 (-40 dB) .. 40 (-80 dB)
double FirThresholdOfSlider(int position);

enum FirGraphKind : int { kFirMagnitude = 0, kFirPhase = 1, kFirGroupDelay = 2 };

struct FirViewOptions {
    int graphKind = kFirMagnitude;
    int phaseMode = 0;       // 0 wrapped, 1 unwrapped
    int scaleXMode = 1;      // phase view: 0 linear, 1 logarithmic frequency axis
    int zoomYIndex = 2;      // unwrapped range: 0 -500..100, 1 -5K..1K, 2 -50K..10K degrees
    int removeLatency = 0;   // 1: the phase with the FIR's latency taken out
    double thresholdDb = kFirStartThresholdDb;
    // Below this the group delay is drawn as single points, whatever the
    // magnitude: 20 Hz in the input window, 10 Hz in the output window.
    double groupDelayFromHz = 10.0;
};

// The scales of the last grid drawn. A view writes only its own; the phase
// read-out takes the phase view's.
struct FirPlotScales {
    double yOrigin = 0.0;          // y of the centre line
    double xScale = 0.0;           // pixels per decade (log) or per hertz (linear)
    double degreeScale = 0.0;      // pixels per degree
    double dbScale = 0.0;          // pixels per dB
    double divisionHeight = 0.0;   // pixels per ms of the group delay
    int unwrapOffset = 0;          // degrees added to the unwrapped phase
    bool linear = false;           // the phase view's x axis
};

struct FirPlotLabel {
    QString text;
    double position = 0.0;   // centre: y of a value label, x of a frequency label
    bool visible = false;
};

struct FirPlotPicture {
    bool drawn = false;                          // false: no such view, nothing to draw
    std::vector<double> horizontalY;             // 13 lines, bottom one first
    std::vector<double> verticalX;               // left to right, the last at width - 15
    std::array<FirPlotLabel, 7> valueLabels;     // top to bottom, on every second line
    std::array<FirPlotLabel, 9> frequencyLabels; // 10 Hz .. 20 kHz
    // The curve: each run a polyline; a run of one point is a single dot.
    std::vector<std::vector<plot::PlotPoint>> curve;
};

// Builds the picture of the view; `scales` keeps what it writes.
FirPlotPicture BuildFirPlot(const FirResponse* response, const FirViewOptions& view, double width, double height,
                            FirPlotScales& scales);

// The value and frequency under (x, y), both first clamped into the picture:
// "20dB; 10Hz". Empty for a view that does not exist.
QString FirReadoutText(const FirViewOptions& view, const FirPlotScales& scales, double& x, double& y, double width,
                       double height);

} // namespace olvo
