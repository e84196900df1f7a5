#pragma once
// Navigation rules of the wizard's plots, as pure functions: the limits a
// user types into the two limit boxes, the zoom steps, the texts of the limit
// boxes, the pointer read-out and the captions of an area zoom or a pan. The
// navigated axis is X (seconds) for the time kind and Y for the magnitude
// (dB), unwrapped-phase (degrees) and group-delay (ms) kinds; the phase kind
// (-180..+180 degrees) is never navigated. Kinds as in PlotKindGrid.h.
//
// A kind's visible window is its stored range minus its pan reference: the
// time kind shows XMin x 1000 - ref to XMax x 1000 - ref milliseconds, the
// other kinds YMin - ref to YMax - ref.

#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"

#include <QString>

#include <optional>
#include <utility>

namespace olvo::plot {

// What a typed limit may be, per navigated kind (in the unit typed: ms for
// the time kind).
struct TypedLimitRule {
    double gap;                  // a limit that would cross the other is set this far from it
    double lowerMin, lowerMax;   // bounds of the lower box
    double upperMin, upperMax;   // bounds of the upper box
    int digits;                  // decimals the typed box keeps
};
std::optional<TypedLimitRule> TypedLimitRuleFor(int kind);

struct TypedLimit {
    double boxValue;   // what the typed box holds after the rules
    double stored;     // the limit to store: seconds for the time kind (10 ms steps)
};
// A limit typed into box 0 (lower) or 1 (upper), with `lower` and `upper`
// the numbers the two boxes hold: moved away from the other limit by the gap
// when it would cross it, clamped to the box's bounds, rounded. nullopt for
// a kind that is not navigated.
std::optional<TypedLimit> ApplyTypedLimit(int kind, int box, double lower, double upper);

// Both limits times `factor` (the view scales about 0): nullopt when the new
// span lies outside the kind's bounds or the kind is not navigated. The time
// kind's widest span is `timeMaxSpan` seconds (the listen and verify plots
// have none: infinity).
std::optional<std::pair<double, double>> ScaleViewRange(int kind, double low, double high, double factor,
                                                        double timeMaxSpan = 10.0);

// The texts of the two limit boxes: the stored range (seconds for the time
// kind) minus the kind's reference; the phase kind always "-180" and "180".
// nullopt for a kind outside 0..4.
std::optional<std::pair<QString, QString>> AxisLimitTexts(int kind, double low, double high, double reference,
                                                          QChar decimalSeparator);

// Rows of the Y values of a kind in a picture `height` high: pixels per unit
// and the row of the value 0 (time kind: linear amplitude in hundredths or
// level in dB). nullopt when the range has no usable span.
struct RowScale {
    double yScale;
    double yZeroRow;
};
std::optional<RowScale> KindRowScale(int kind, int scaleMode, double yMin, double yMax, double height,
                                     TimeLevelAxis timeLevels = TimeLevelAxis::Db120);

// The shown value at a row: (yZeroRow - y - reference x yScale) / yScale.
double ValueAtRow(double y, const RowScale& scale, double reference);
// The stored time (seconds) at a column of a time view.
double TimeAtColumn(double x, double xMinSeconds, double pixelsPerMs);
// Pixels per millisecond of a time view `width` wide showing xMin..xMax seconds.
double PixelsPerMs(double width, double xMinSeconds, double xMaxSeconds);

// The pointer read-out of a kind at (x, y) of the picture; nullopt when the
// view has no usable span (the read-out then keeps its last state).
struct ReadoutRequest {
    int kind = 1;
    int scaleMode = 0;
    TimeLevelAxis timeLevels = TimeLevelAxis::Db120;
    double x = 0.0, y = 0.0;
    double width = 0.0, height = 0.0;
    double xMin = 0.0, xMax = 0.0;   // time kind, seconds
    double yMin = 0.0, yMax = 0.0;   // magnitude, unwrapped phase, group delay
    double reference = 0.0;          // the kind's pan reference
    FrequencySpan span;              // frequency kinds
    QChar decimalSeparator = QLatin1Char('.');
};
std::optional<QString> ReadoutCaption(const ReadoutRequest& request);

// Unit words of the zoom and pan captions: "dB", "Deg", "ms".
QString ValueUnit(int kind);
// "x0=" t0 "s; x1=" t1 "s", times in seconds rounded to 5 decimals.
QString TimeZoomCaption(double t0, double t1, QChar decimalSeparator);
// "y0=" top unit "; y1=" bottom unit, values rounded to 1 decimal.
QString ValueZoomCaption(int kind, double top, double bottom, QChar decimalSeparator);

// One pan step of the time kind, in ms (2 decimals), for a pointer move of dx pixels.
double TimePanStepMs(double dx, double width, double xMinSeconds, double xMaxSeconds);
// One pan step of a Y kind (2 decimals for the magnitude, else 1) for a
// pointer move of dy pixels: dragging up gives a positive step.
double ValuePanStep(int kind, double dy, double yScale);

} // namespace olvo::plot
