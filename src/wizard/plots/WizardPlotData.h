#pragma once
// Data the wizard's plots share with the wizard window: the view ranges of
// the three instances of a plot family, the engine's result curves that the
// plots draw in place, and the trace list a plot hands to its trace selector
// and takes back from it.

#include "aeq/AeqResultStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace olvo {

// One instance's view range of one kind, as the result store keeps it. The
// time kind uses XMin/XMax (seconds), the magnitude kind XMin/XMax (its
// frequency span, Hz) and YMin/YMax (dB), the unwrapped-phase and
// group-delay kinds YMin/YMax, whose defaults are the range "to original"
// restores.
using PlotRangeRecord = aeq::PlotRange;

// The view ranges of a family's three instances, per navigated kind; the
// phase kind has none.
struct PlotRangeTables {
    std::array<PlotRangeRecord, 3> time;
    std::array<PlotRangeRecord, 3> magnitude;
    std::array<PlotRangeRecord, 3> unwrappedPhase;
    std::array<PlotRangeRecord, 3> groupDelay;

    // The record of kind and instance; nullptr for the phase kind and for
    // an index outside 0..2.
    PlotRangeRecord* Record(int kind, int index);
    const PlotRangeRecord* Record(int kind, int index) const;
};

// The record of kind and instance in a family's table of the result store;
// nullptr for the phase kind and for an index outside 0..2.
PlotRangeRecord* StoreRecord(aeq::PlotFamilyRanges& family, int kind, int index);

// A frequency axis in both forms: hertz for the linear scale, log10 of hertz
// for the logarithmic one.
struct ResultFrequencyAxis {
    std::vector<double> linear;
    std::vector<double> log;
};

// A trace's curves on a frequency axis: magnitude (dB), phase, unwrapped
// phase (degrees) and group delay (ms).
struct ResultFrequencyCurves {
    std::vector<double> magnitude;
    std::vector<double> phase;
    std::vector<double> unwrappedPhase;
    std::vector<double> groupDelay;
};

// A time curve with its own time axis (seconds): linear amplitude and level in dB.
struct ResultTimeCurve {
    std::vector<double> axis;
    std::vector<double> linear;
    std::vector<double> decibel;
};

// The correction engine's results as the wizard window keeps them; the plots
// read them and never write them.
struct EngineResultCurves {
    ResultFrequencyAxis irAxis;       // "IR"
    ResultFrequencyAxis cutAxis;      // "IR-C", "IR-CS"
    ResultFrequencyAxis resultAxis;   // "AEQ", the equalised curves, target and post EQ, amounts
    ResultFrequencyCurves ir, irC, irCS, aeq, irCEqualized, irCSEqualized;
    std::vector<double> target, postEq, targetPostEq;   // magnitude only
    ResultTimeCurve irTime, irCTime, aeqTime, irCEqualizedTime;
    std::vector<double> irCWindowAxis, irCWindow;       // the IR window's shape, linear only
    // Correction amount as a fraction of one (1 = 100 %).
    std::vector<double> amountMagnitude, amountPhase;
};

// A trace's curve as a plot draws it: its Y values on its X axis.
struct PlotCurve {
    std::span<const double> y;
    std::span<const double> x;
};

// One trace of one kind as a plot lists it in its trace selector.
struct TraceRecord {
    int16_t TraceIndex = 0;
    int16_t Visible = 0;          // 0 or -1
    QString TraceName;
    QString TraceColorText;       // the 0x00BBGGRR colour as a decimal text
};

// The hand-over between the three plots of a family and their selectors:
// entry i is row i of the selector, positions[i] its row position (0 the
// top, drawn last), topTrace the row at position 0.
struct SharedTraceList {
    std::vector<TraceRecord> entries;
    std::vector<int16_t> positions;
    int16_t topTrace = 0;
};

} // namespace olvo
