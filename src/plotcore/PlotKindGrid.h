#pragma once
// Grid and axis labels of the wizard's plot kinds as a display list: one pure
// function takes the kind, its scale mode, its range and reference and the
// picture's size and gives the grid lines, the texts and positions of the 16
// Y labels and 21 X labels, and the axis mapping that curves, markers and the
// mouse read-out use afterwards. A plot draws the lines into its picture and
// writes the labels; nothing here draws.
//
// Kinds: 0 time (impulse response; X in seconds, Y linear amplitude or dB),
// 1 magnitude (dB), 2 phase (always -180..+180 degrees), 3 unwrapped phase
// (degrees), 4 group delay (ms). Kinds 1 to 4 share a fixed frequency grid
// of 28 lines from 20 Hz to 20 kHz, logarithmic or linear.

#include "plotcore/PlotScale.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace olvo::plot {

enum PlotKind : int {
    kKindTime = 0,
    kKindMagnitude = 1,
    kKindPhase = 2,
    kKindUnwrappedPhase = 3,
    kKindGroupDelay = 4,
};

// The level axis of the time kind in dB: 0 dB at the top down to -120 dB
// (calculation and measurement plots) or to -200 dB (listen and verify plots).
enum class TimeLevelAxis { Db120, Db200 };

constexpr int kYLabelCount = 16;
constexpr int kXLabelCount = 21;
constexpr unsigned kGridColour = 0x404040;   // 0x00BBGGRR

// The mapping a grid leaves for the shown kind (pixels of the picture).
struct KindAxisMapping {
    double picWidth = 0.0;
    double picHeight = 0.0;
    double xScale = 0.0;        // time: pixels per ms; frequency: per decade or per hertz
    double yScale = 0.0;        // pixels per Y unit
    double yZeroRow = 0.0;      // row of the Y value 0
    double yLabelOffset = 0.0;  // subtracted from values before they are shown
    // Magnitude kind only: the fixed PEQ gain scale (H / 600 and H / 2).
    std::optional<double> peqGainScale;
    std::optional<double> peqZeroRow;
};

struct KindGridRequest {
    int kind = kKindMagnitude;
    int scaleMode = 0;          // the kind's X scale mode (time kind: 1 linear amplitude, else dB)
    TimeLevelAxis timeLevels = TimeLevelAxis::Db120;
    // The kind's range: time XMin/XMax in seconds; magnitude XMin/XMax in Hz
    // (its frequency span) and YMin/YMax in dB; unwrapped phase YMin/YMax in
    // degrees; group delay YMin/YMax in ms. The phase kind reads none.
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    double axisReference = 0.0; // the kind's pan reference (ms for time, else the Y unit)
    FrequencySpan span;         // in force; the magnitude kind replaces it with xMin..xMax
    double width = 0.0;         // picture
    double height = 0.0;
    double picLeft = 0.0;       // where the picture stands among the labels
    double picTop = 0.0;
    double xLabelHalfWidth = 0.0;   // centres X labels on their columns
    double yLabelHalfHeight = 0.0;  // centres Y labels on their rows
    QChar decimalSeparator = QLatin1Char('.');
};

struct GridLine {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// A label's wanted state. Text and position are meant only when `placed`;
// otherwise the label keeps what it shows.
struct GridLabel {
    bool visible = false;
    bool placed = false;
    QString text;
    double left = 0.0;
    double top = 0.0;
};

struct KindGridDisplayList {
    // False when the kind's range has no usable span: no line is drawn and
    // no curve may be drawn over it; the labels keep the visibility of the
    // common steps (Y 0..6 and X 0..4 shown) and their last texts.
    bool complete = false;
    std::vector<GridLine> lines;
    std::array<GridLabel, kYLabelCount> yLabels;
    std::array<GridLabel, kXLabelCount> xLabels;
    KindAxisMapping mapping;
    FrequencySpan span;         // the span in force after the call
};

KindGridDisplayList BuildKindGrid(const KindGridRequest& request);

// The fixed frequency grid (28 rows, 20 Hz .. 20 kHz) with the base-10
// logarithm of each row as a constant, and the five labelled rows.
struct FrequencyGridRow {
    double hz;
    double log10Hz;
    const char* label;   // nullptr for rows without a label
};
const std::array<FrequencyGridRow, 28>& FrequencyGridRows();

// Time grid step (seconds) for a span in ms; every bound inclusive.
double TimeGridStep(double spanMs);
// Unwrapped-phase grid step (degrees) for a span.
double UnwrappedGridStep(double span);
// Group-delay grid step (ms) for a span: its whole tenth, at least 1.
double GroupDelayGridStep(double span);

// Row of a magnitude value in a picture `height` high showing yMin..yMax:
// yMax at row 0, yMin at row height. An unusable range gives the middle row.
double MagnitudeValueToRow(double value, double yMin, double yMax, double height);

} // namespace olvo::plot
