/*
 * Converts the correction page's parameter groups to and from the little-endian byte layout of its
 * state files, and moves them between those records and the live parameter objects. Each Write
 * function appends fields through a RecordWriter. Its Read twin pulls the same fields in the same
 * order from a RecordReader and range-checks them as it goes. Block readers fill a local copy and
 * assign it only on full success, so a failed read leaves the target unchanged. EncodeStateFile
 * and DecodeStateFile frame one group behind an Int16 check value. RestoreWorkState builds a
 * startup set and a working set from the records or from defaults, and CaptureWorkState turns the
 * working set back into records.
 */
#include "aeq/AeqParamRecords.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

namespace {

constexpr double kMaxTime = 21.9;  // s: the longest IR the engine takes

// Flags use the 16-bit convention of -1 for true and 0 for false.
void WriteFlag(RecordWriter& w, bool v) { w.I16(v ? -1 : 0); }

// Accepts only -1 or 0. Any other 16-bit value fails, so a misaligned or foreign stream is caught
// early instead of being read as true.
bool ReadFlag(RecordReader& rd, bool& v)
{
    int16_t raw = 0;
    if (!rd.I16(raw) || (raw != 0 && raw != -1)) {
        return false;
    }
    v = raw == -1;
    return true;
}

// isfinite comes first, so NaN and infinities fail even though every comparison with NaN is false
// anyway.
bool In(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool ReadIn(RecordReader& rd, double& v, double lo, double hi) { return rd.F64(v) && In(v, lo, hi); }

// Used to require an integral value, for example 25.0 passes and 25.5 fails.
bool Whole(double v) { return v == std::floor(v); }

// An array's upper bound, as wide as its file stores it.
void WriteBound(RecordWriter& w, size_t count, BoundWidth bound)
{
    // The file stores the highest index rather than the element count, so three elements are
    // written as 2.
    const int32_t u = static_cast<int32_t>(count) - 1;
    if (bound == BoundWidth::Int16) {
        w.I16(static_cast<int16_t>(u));
    } else {
        w.I32(u);
    }
}

// Returns the element count, which is the stored upper bound plus one. With the Int16 width the
// value is sign-extended before the range test, so a stored -1 is rejected like any other negative
// bound.
bool ReadBound(RecordReader& rd, BoundWidth bound, int32_t maxUpper, size_t& count)
{
    int32_t u = 0;
    if (bound == BoundWidth::Int16) {
        int16_t s = 0;
        if (!rd.I16(s)) {
            return false;
        }
        u = s;
    } else if (!rd.I32(u)) {
        return false;
    }
    // maxUpper is the largest index the destination accepts, which caps the count before any array
    // is read.
    if (u < 0 || u > maxUpper) {
        return false;
    }
    count = static_cast<size_t>(u) + 1;
    return true;
}

void WriteCurve(RecordWriter& w, const SegmentCurve& c, BoundWidth bound)
{
    // Only as many entries as the shortest of the three arrays are written, so a longer array has
    // its tail dropped.
    const size_t n = std::min({c.starts.size(), c.stops.size(), c.values.size()});
    // At least one entry is always written, because a zero-length array cannot be expressed as an
    // upper bound. Empty arrays become bound 0 and a single 0.0 in each column.
    WriteBound(w, std::max<size_t>(n, 1), bound);
    // The layout is column after column (all starts, then all stops, then all values), not one
    // segment after another.
    for (const auto* v : {&c.starts, &c.stops, &c.values}) {
        for (size_t i = 0; i < std::max<size_t>(n, 1); ++i) {
            w.F64(i < v->size() ? (*v)[i] : 0.0);
        }
    }
}

// All three arrays are read with the same count n, which is what lets FiniteCurve index them by
// the size of starts alone.
bool ReadCurve(RecordReader& rd, SegmentCurve& c, BoundWidth bound, int32_t maxUpper)
{
    size_t n = 0;
    if (!ReadBound(rd, bound, maxUpper, n)) {
        return false;
    }
    // The upper-bound cap converted back to a count, for example maxUpper 9 gives 10, and passed
    // to each array read.
    const size_t maxCount = static_cast<size_t>(maxUpper) + 1;
    return rd.F64Array(c.starts, n, maxCount) && rd.F64Array(c.stops, n, maxCount) &&
           rd.F64Array(c.values, n, maxCount);
}

// Range-checks every segment after the read: starts in -1 to 48000, stops in 0 to 48000, and
// values within the caller's range. An empty curve passes.
bool FiniteCurve(const SegmentCurve& c, double valueLo, double valueHi)
{
    for (size_t i = 0; i < c.starts.size(); ++i) {
        if (!In(c.starts[i], -1.0, 48000.0) || !In(c.stops[i], 0.0, 48000.0) || !In(c.values[i], valueLo, valueHi)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- Records ----

void WriteDeviceView(RecordWriter& w, const DeviceViewRecord& r)
{
    w.I16(r.plotView);
    w.I16(r.reserved1);
    w.I16(r.reserved2);
    w.I16(r.firLatencySamples);
    WriteFlag(w, r.showMagnBands);
    WriteFlag(w, r.showPhaseBands);
    w.I16(r.deviceType);
}

bool ReadDeviceView(RecordReader& rd, DeviceViewRecord& r)
{
    // Only plotView is range-checked (0 to 2). The reserved words, the latency and the device type
    // are accepted as they are, and the two flags must be valid flag words.
    return rd.I16(r.plotView) && r.plotView >= 0 && r.plotView <= 2 && rd.I16(r.reserved1) && rd.I16(r.reserved2) &&
           rd.I16(r.firLatencySamples) && ReadFlag(rd, r.showMagnBands) && ReadFlag(rd, r.showPhaseBands) &&
           rd.I16(r.deviceType);
}

void WriteSettings(RecordWriter& w, const AeqSettingsRecord& r)
{
    w.I32(r.aeqMode);
    w.I32(r.correctionType);
    w.F64(r.maxBoost);
}

bool ReadSettings(RecordReader& rd, AeqSettingsRecord& r)
{
    // aeqMode must be 0 or 1, correctionType 0 to 2, and maxBoost a finite value from 0 to 30.
    return rd.I32(r.aeqMode) && r.aeqMode >= 0 && r.aeqMode <= 1 && rd.I32(r.correctionType) &&
           r.correctionType >= 0 && r.correctionType <= 2 && ReadIn(rd, r.maxBoost, 0.0, 30.0);
}

void WriteIrWindow(RecordWriter& w, const IrWindowRecord& r)
{
    WriteFlag(w, r.autoWin);
    for (double v : {r.startA, r.stopA, r.autoStartA, r.autoStopA, r.startB, r.stopB, r.autoStartB, r.autoStopB,
                     r.taper, r.autoTaper}) {
        w.F64(v);
    }
}

bool ReadIrWindow(RecordReader& rd, IrWindowRecord& r)
{
    // Fields are read in the exact order WriteIrWindow writes them. Manual starts must be at or
    // before zero and manual stops at or after zero, within ±kMaxTime. The automatic values may
    // lie anywhere in that span, and autoTaper must also be a whole number from 0 to 100.
    return ReadFlag(rd, r.autoWin) && ReadIn(rd, r.startA, -kMaxTime, 0.0) && ReadIn(rd, r.stopA, 0.0, kMaxTime) &&
           ReadIn(rd, r.autoStartA, -kMaxTime, kMaxTime) && ReadIn(rd, r.autoStopA, -kMaxTime, kMaxTime) &&
           ReadIn(rd, r.startB, -kMaxTime, 0.0) && ReadIn(rd, r.stopB, 0.0, kMaxTime) &&
           ReadIn(rd, r.autoStartB, -kMaxTime, kMaxTime) && ReadIn(rd, r.autoStopB, -kMaxTime, kMaxTime) &&
           ReadIn(rd, r.taper, 0.0, 100.0) && ReadIn(rd, r.autoTaper, 0.0, 100.0) && Whole(r.autoTaper);
}

void WriteFirOptions(RecordWriter& w, const FirOptionsRecord& r)
{
    w.I32(r.taps);
    w.F64(r.latency);
    for (bool f : {r.minimumPhase, r.linearPhase, r.autoLatency, r.minimizeLatency, r.minimizeError}) {
        WriteFlag(w, f);
    }
}

bool ReadFirOptions(RecordReader& rd, FirOptionsRecord& r)
{
    // taps must be 16 to 8192 and latency 0 to 1000. The five flags follow in the same order
    // WriteFirOptions emits them.
    return rd.I32(r.taps) && r.taps >= 16 && r.taps <= 8192 && ReadIn(rd, r.latency, 0.0, 1000.0) &&
           ReadFlag(rd, r.minimumPhase) && ReadFlag(rd, r.linearPhase) && ReadFlag(rd, r.autoLatency) &&
           ReadFlag(rd, r.minimizeLatency) && ReadFlag(rd, r.minimizeError);
}

void WriteIirOptions(RecordWriter& w, const IirOptionsRecord& r)
{
    w.I32(r.rate);
    w.I32(r.count);
    w.F64(r.maxGain);
    w.F64(r.minGain);
}

bool ReadIirOptions(RecordReader& rd, IirOptionsRecord& r)
{
    // Besides each range, the pair is checked against itself: minGain above maxGain fails, for
    // example min 5 with max 3.
    return rd.I32(r.rate) && r.rate >= 1000 && r.rate <= 768000 && rd.I32(r.count) && r.count >= 1 && r.count <= 50 &&
           ReadIn(rd, r.maxGain, -15.0, 15.0) && ReadIn(rd, r.minGain, -15.0, 15.0) && r.minGain <= r.maxGain;
}

void WritePeqBand(RecordWriter& w, const PeqBandRecord& r)
{
    WriteFlag(w, r.on);
    w.I32(r.type);
    w.F64(r.freq);
    w.F64(r.gain);
    w.F64(r.q);
}

bool ReadPeqBand(RecordReader& rd, PeqBandRecord& r)
{
    // The band type is read without a range check. Frequency, gain and Q must be finite and within
    // their bounds, and Q must be at least 0.01.
    return ReadFlag(rd, r.on) && rd.I32(r.type) && ReadIn(rd, r.freq, 1.0, 24000.0) &&
           ReadIn(rd, r.gain, -50.0, 50.0) && ReadIn(rd, r.q, 0.01, 1000.0);
}

void WriteCorrection(RecordWriter& w, const CorrectionRecord& r)
{
    WriteFlag(w, r.on);
    WriteFlag(w, r.autoRange);
    WriteFlag(w, r.autoPoints);
    w.F64(r.minFreq);
    w.F64(r.maxFreq);
    for (const CorrBand& b : r.bands) {
        w.F64(b.CorrFreq);
        w.F64(b.CorrAmount);
        w.F64(b.CorrBw);
    }
}

bool ReadCorrection(RecordReader& rd, CorrectionRecord& r)
{
    // No count is stored for the bands, so the reader always consumes exactly kCorrBandCount
    // triplets, matching the fixed array the writer emits.
    if (!(ReadFlag(rd, r.on) && ReadFlag(rd, r.autoRange) && ReadFlag(rd, r.autoPoints) &&
          ReadIn(rd, r.minFreq, 0.0, 48000.0) && ReadIn(rd, r.maxFreq, 0.0, 48000.0))) {
        return false;
    }
    for (CorrBand& b : r.bands) {
        if (!(ReadIn(rd, b.CorrFreq, 0.0, 48000.0) && ReadIn(rd, b.CorrAmount, 0.0, 1.0) &&
              ReadIn(rd, b.CorrBw, 0.0, 10.0))) {
            return false;
        }
    }
    return true;
}

void WriteName(RecordWriter& w, const std::string& name)
{
    // Names are capped at 0x7FFF characters so the length fits in a non-negative Int16.
    const size_t n = std::min<size_t>(name.size(), 0x7FFF);
    w.I16(static_cast<int16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        // Each character is stored as its unsigned byte value in a 16-bit word, so a
        // three-character name takes 2 + 6 = 8 bytes.
        w.I16(static_cast<int16_t>(static_cast<unsigned char>(name[i])));
    }
}

bool ReadName(RecordReader& rd, std::string& name)
{
    int16_t n = 0;
    // Each character takes two bytes, so a length above half the remaining bytes cannot be
    // satisfied and is rejected before any allocation. For example, length 10 with 18 bytes left
    // fails.
    if (!rd.I16(n) || n < 0 || static_cast<size_t>(n) > rd.Remaining() / 2) {
        return false;
    }
    name.clear();
    for (int i = 0; i < n; ++i) {
        int16_t code = 0;
        // Codes outside 0 to 255 are rejected because the writer only ever emits unsigned byte
        // values.
        if (!rd.I16(code) || code < 0 || code > 255) {
            return false;
        }
        name += static_cast<char>(code);
    }
    return true;
}

void WriteRowTable(RecordWriter& w, const GridRowTable& t)
{
    // Header: one dimension, the row count, and a lower bound of 0. ReadRowTable requires dims 1
    // and lower 0.
    w.I16(1);
    w.I32(static_cast<int32_t>(t.Rows.size()));
    w.I32(0);
    for (const GridRow& r : t.Rows) {
        w.Text(r.strCol1);
        w.Text(r.strCol2);
        w.Text(r.strCol3);
        WriteFlag(w, r.RowAdded);
        WriteFlag(w, r.RowEnabled);
        WriteFlag(w, r.RowSelected);
    }
    // The trailer stores the last and selected items, then the top index. The top index is always
    // the row count minus one and is only a consistency check on read.
    w.I16(t.LastItem);
    w.I16(t.SelectedItem);
    w.I16(static_cast<int16_t>(static_cast<int>(t.Rows.size()) - 1));
}

bool ReadRowTable(RecordReader& rd, GridRowTable& t, int16_t maxItem)
{
    int16_t dims = 0;
    int32_t count = 0, lower = 0;
    // Both the header and the trailer are checked before the table is accepted, so a table written
    // in another shape fails here.
    if (!rd.I16(dims) || dims != 1 || !rd.I32(count) || !rd.I32(lower) || lower != 0) {
        return false;
    }
    // Bounded by the table it fills and by the bytes left (12 a row at least).
    if (count < 1 || count > maxItem + 1 || static_cast<size_t>(count) > rd.Remaining() / 12) {
        return false;
    }
    // Starts from an empty table sized for maxItem. Rows past count keep the values Empty gives
    // them.
    GridRowTable out = GridRowTable::Empty(maxItem);
    for (int32_t i = 0; i < count; ++i) {
        // This index is within range because count was checked above to be at most maxItem + 1.
        GridRow& r = out.Rows[static_cast<size_t>(i)];
        if (!(rd.Text(r.strCol1) && rd.Text(r.strCol2) && rd.Text(r.strCol3) && ReadFlag(rd, r.RowAdded) &&
              ReadFlag(rd, r.RowEnabled) && ReadFlag(rd, r.RowSelected))) {
            return false;
        }
    }
    int16_t last = 0, selected = 0, top = 0;
    // For a table of 3 rows, top must be 2, and last and selected may each be -1 (meaning none)
    // through 2.
    if (!rd.I16(last) || !rd.I16(selected) || !rd.I16(top) || top != count - 1 || last < -1 || last >= count ||
        selected < -1 || selected >= count) {
        return false;
    }
    out.LastItem = last;
    out.SelectedItem = selected;
    // Assigned only at the end, so the caller's table is untouched on any failure.
    t = std::move(out);
    return true;
}

// ---- Blocks ----

void WriteTargetBlock(RecordWriter& w, const TargetBlock& b, BoundWidth bound)
{
    // The field order here is the file layout: target, bands, the two row tables, modified flag,
    // preset index, name, and then the segment curve.
    WriteFlag(w, b.target.on);
    w.F64(b.target.level);
    w.I32(b.target.kind);
    for (const PeqBandRecord& band : b.bands) {
        WritePeqBand(w, band);
    }
    WriteRowTable(w, b.peqRows);
    WriteRowTable(w, b.segRows);
    WriteFlag(w, b.modified);
    w.I16(b.presetIndex);
    WriteName(w, b.presetName);
    WriteCurve(w, b.curve, bound);
}

bool ReadTargetBlock(RecordReader& rd, TargetBlock& b, BoundWidth bound)
{
    // Read into a fresh block so that a partial read never reaches the caller's block.
    TargetBlock t;
    if (!(ReadFlag(rd, t.target.on) && ReadIn(rd, t.target.level, -50.0, 50.0) && rd.I32(t.target.kind) &&
          t.target.kind >= 0)) {
        return false;
    }
    for (PeqBandRecord& band : t.bands) {
        if (!ReadPeqBand(rd, band)) {
            return false;
        }
    }
    // The segment rows and the curve are capped separately, rows by kTargetSegMaxItem and curve
    // entries by kMaxTargetSegments. Curve values must lie in -100 to 100, and a negative preset
    // index fails.
    if (!(ReadRowTable(rd, t.peqRows, kPeqRowsMaxItem) && ReadRowTable(rd, t.segRows, kTargetSegMaxItem) &&
          ReadFlag(rd, t.modified) && rd.I16(t.presetIndex) && t.presetIndex >= 0 && ReadName(rd, t.presetName) &&
          ReadCurve(rd, t.curve, bound, kMaxTargetSegments - 1) && FiniteCurve(t.curve, -100.0, 100.0))) {
        return false;
    }
    b = std::move(t);
    return true;
}

void WritePostEqBlock(RecordWriter& w, const PostEqBlock& b)
{
    for (const PeqBandRecord& band : b.bands) {
        WritePeqBand(w, band);
    }
    WriteRowTable(w, b.rows);
    WriteFlag(w, b.modified);
    w.I16(b.presetIndex);
    WriteName(w, b.presetName);
}

bool ReadPostEqBlock(RecordReader& rd, PostEqBlock& b)
{
    PostEqBlock p;
    // Exactly kPeqBandCount bands are read, since the band array has a fixed size and no count is
    // stored.
    for (PeqBandRecord& band : p.bands) {
        if (!ReadPeqBand(rd, band)) {
            return false;
        }
    }
    if (!(ReadRowTable(rd, p.rows, kPeqRowsMaxItem) && ReadFlag(rd, p.modified) && rd.I16(p.presetIndex) &&
          p.presetIndex >= 0 && ReadName(rd, p.presetName))) {
        return false;
    }
    b = std::move(p);
    return true;
}

void WriteCorrectionBlock(RecordWriter& w, const CorrectionBlock& b)
{
    WriteCorrection(w, b.record);
    WriteRowTable(w, b.rows);
}

bool ReadCorrectionBlock(RecordReader& rd, CorrectionBlock& b)
{
    CorrectionBlock c;
    if (!(ReadCorrection(rd, c.record) && ReadRowTable(rd, c.rows, kCorrRowsMaxItem))) {
        return false;
    }
    b = std::move(c);
    return true;
}

void WriteSmoothingBlock(RecordWriter& w, const SmoothingBlock& b, BoundWidth bound)
{
    WriteCurve(w, b.curve, bound);
    WriteRowTable(w, b.rows);
}

bool ReadSmoothingBlock(RecordReader& rd, SmoothingBlock& b, BoundWidth bound)
{
    SmoothingBlock s;
    // Smoothing widths must lie in 0 to 10, a narrower range than the target curve's values.
    if (!(ReadCurve(rd, s.curve, bound, kMaxSmoothSegments - 1) && FiniteCurve(s.curve, 0.0, 10.0) &&
          ReadRowTable(rd, s.rows, kSmoothRowsMaxItem))) {
        return false;
    }
    b = std::move(s);
    return true;
}

// ---- State files ----

const char* StateFileName(StateFile f)
{
    switch (f) {
    case StateFile::Device: return "Device.tmp";
    case StateFile::Param: return "Param.tmp";
    case StateFile::IrCutParam: return "IrCutParam.tmp";
    case StateFile::AeqFir: return "AeqFir.tmp";
    case StateFile::AeqIir: return "AeqIir.tmp";
    case StateFile::Peq: return "Peq.tmp";
    case StateFile::PostPeq: return "PostPeq.tmp";
    case StateFile::MagnCorr: return "MagnCorr.tmp";
    case StateFile::PhaseCorr: return "PhaseCorr.tmp";
    case StateFile::SmoothMagn: return "SmoothMagn.tmp";
    case StateFile::SmoothPhase: return "SmoothPhase.tmp";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

int16_t StateFileCheck(StateFile f)
{
    switch (f) {
    case StateFile::Device: return 12;
    case StateFile::Param: return 3;
    case StateFile::IrCutParam: return 1;
    case StateFile::AeqFir: return 4;
    case StateFile::AeqIir: return 5;
    case StateFile::Peq: return 11;
    case StateFile::PostPeq: return 6;
    case StateFile::MagnCorr: return 7;
    case StateFile::PhaseCorr: return 8;
    case StateFile::SmoothMagn: return 9;
    case StateFile::SmoothPhase: return 10;
    }
    // Returned only for a value outside the enumeration.
    return -1;
}

std::vector<uint8_t> EncodeStateFile(StateFile f, const AeqSavedState& s)
{
    RecordWriter w;
    // The check value comes first, and DecodeStateFile refuses a file whose first word differs.
    w.I16(StateFileCheck(f));
    switch (f) {
    // An absent group is written as its record's defaults, so every file can always be produced.
    case StateFile::Device: WriteDeviceView(w, s.device.value_or(DeviceViewRecord{})); break;
    case StateFile::Param: WriteSettings(w, s.settings.value_or(AeqSettingsRecord{})); break;
    case StateFile::IrCutParam: WriteIrWindow(w, s.irWindow.value_or(IrWindowRecord{})); break;
    case StateFile::AeqFir: WriteFirOptions(w, s.fir.value_or(FirOptionsRecord{})); break;
    case StateFile::AeqIir:
        WriteIirOptions(w, s.iir.value_or(IirOptionsRecord{}));
        // The IIR file carries one extra Int16 after its record. The decoder accepts only 0 or 1
        // there.
        w.I16(s.resetUnusedFilters);
        break;
    // State files store array bounds as Int16.
    case StateFile::Peq: WriteTargetBlock(w, s.target.value_or(TargetBlock{}), BoundWidth::Int16); break;
    case StateFile::PostPeq: WritePostEqBlock(w, s.postEq.value_or(PostEqBlock{})); break;
    case StateFile::MagnCorr: WriteCorrectionBlock(w, s.magnCorr.value_or(CorrectionBlock{})); break;
    case StateFile::PhaseCorr: WriteCorrectionBlock(w, s.phaseCorr.value_or(CorrectionBlock{})); break;
    case StateFile::SmoothMagn: WriteSmoothingBlock(w, s.smoothMagn.value_or(SmoothingBlock{}), BoundWidth::Int16); break;
    case StateFile::SmoothPhase: WriteSmoothingBlock(w, s.smoothPhase.value_or(SmoothingBlock{}), BoundWidth::Int16); break;
    }
    return w.Data();
}

bool DecodeStateFile(StateFile f, const std::vector<uint8_t>& bytes, AeqSavedState& s)
{
    RecordReader rd(bytes);
    int16_t check = 0;
    // A missing or wrong check value rejects the file before any group is touched.
    if (!rd.I16(check) || check != StateFileCheck(f)) {
        return false;
    }
    // Every group is read into a copy and taken only when the file is read
    // to its last byte with nothing left over: a file of another kind that
    // shares the check value has another length.
    auto done = [&](auto& slot, auto&& value, bool ok) {
        // The read must succeed, the reader must report no error, and no byte may remain. Any
        // trailing data counts as a failure.
        if (!ok || !rd.Ok() || rd.Remaining() != 0) {
            return false;
        }
        // The slot is an optional, so success both fills it and marks the group as present. On
        // failure the slot keeps whatever it held before.
        slot = std::move(value);
        return true;
    };
    switch (f) {
    case StateFile::Device: {
        DeviceViewRecord r;
        return done(s.device, r, ReadDeviceView(rd, r));
    }
    case StateFile::Param: {
        AeqSettingsRecord r;
        return done(s.settings, r, ReadSettings(rd, r));
    }
    case StateFile::IrCutParam: {
        IrWindowRecord r;
        return done(s.irWindow, r, ReadIrWindow(rd, r));
    }
    case StateFile::AeqFir: {
        FirOptionsRecord r;
        return done(s.fir, r, ReadFirOptions(rd, r));
    }
    case StateFile::AeqIir: {
        IirOptionsRecord r;
        int16_t reset = 0;
        // The reset flag is read together with the IIR record and must consume the file's final
        // bytes for done to accept it.
        const bool ok = ReadIirOptions(rd, r) && rd.I16(reset) && (reset == 0 || reset == 1);
        if (!done(s.iir, r, ok)) {
            return false;
        }
        // Set only after the IIR group was accepted, so a rejected file changes neither field.
        s.resetUnusedFilters = reset;
        return true;
    }
    case StateFile::Peq: {
        TargetBlock b;
        return done(s.target, b, ReadTargetBlock(rd, b, BoundWidth::Int16));
    }
    case StateFile::PostPeq: {
        PostEqBlock b;
        return done(s.postEq, b, ReadPostEqBlock(rd, b));
    }
    case StateFile::MagnCorr: {
        CorrectionBlock b;
        return done(s.magnCorr, b, ReadCorrectionBlock(rd, b));
    }
    case StateFile::PhaseCorr: {
        CorrectionBlock b;
        return done(s.phaseCorr, b, ReadCorrectionBlock(rd, b));
    }
    case StateFile::SmoothMagn: {
        SmoothingBlock b;
        return done(s.smoothMagn, b, ReadSmoothingBlock(rd, b, BoundWidth::Int16));
    }
    case StateFile::SmoothPhase: {
        SmoothingBlock b;
        return done(s.smoothPhase, b, ReadSmoothingBlock(rd, b, BoundWidth::Int16));
    }
    }
    return false;
}

// ---- Restore and capture ----

namespace {

PeqBand BandFrom(const PeqBandRecord& r) { return PeqBand{r.on, r.type, r.freq, r.gain, r.q}; }
PeqBandRecord RecordFrom(const PeqBand& b) { return PeqBandRecord{b.BandOn, b.BandType, b.BandFreq, b.BandGain, b.BandQ}; }

// Always yields exactly kPeqBandCount records. Missing live bands are filled with off, flat bands
// at the default frequency for their slot.
std::array<PeqBandRecord, kPeqBandCount> BandRecords(const std::vector<PeqBand>& bands)
{
    std::array<PeqBandRecord, kPeqBandCount> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        if (i < bands.size()) {
            out[i] = RecordFrom(bands[i]);
        } else {
            out[i] = RecordFrom(PeqBand{false, 0, kDefaultBandFrequencies[i], 0.0, 0.5});
        }
    }
    return out;
}

void RestoreCorrection(const std::optional<CorrectionBlock>& saved, Correction& startup, Correction& working,
                       GridRowTable& rows)
{
    // Bands are added one at a time, so a saved block always restores exactly kCorrBandCount
    // bands, as stored.
    Correction c;
    if (saved) {
        c.On = saved->record.on;
        c.AutoRange = saved->record.autoRange;
        c.AutoPoints = saved->record.autoPoints;
        c.MinFreq = saved->record.minFreq;
        c.MaxFreq = saved->record.maxFreq;
        for (CorrBand b : saved->record.bands) {
            c.AddBand(b);
        }
        rows = saved->rows;
    } else {
        // The defaults are default-constructed bands, and the row table gets LastItem -1 to mark
        // that nothing is selected.
        for (int i = 0; i < kCorrBandCount; ++i) {
            CorrBand b;
            c.AddBand(b);
        }
        rows = GridRowTable::Empty(kCorrRowsMaxItem);
        rows.LastItem = -1;
    }
    // The startup and working corrections start out as the same value.
    startup = c;
    working = c;
}

void RestoreSmoothing(const std::optional<SmoothingBlock>& saved, Smoothing& startup, Smoothing& working,
                      GridRowTable& rows)
{
    // Defaults to one segment from 0 to 24000 with width 0.
    std::vector<double> starts{0.0}, stops{24000.0}, widths{0.0};
    if (saved) {
        starts = saved->curve.starts;
        stops = saved->curve.stops;
        widths = saved->curve.values;
        rows = saved->rows;
    } else {
        rows = GridRowTable::Empty(kSmoothRowsMaxItem);
        rows.LastItem = -1;
    }
    // Both smoothing objects receive the same segments.
    for (Smoothing* s : {&startup, &working}) {
        s->SetSegmentStarts(starts);
        s->SetSegmentStops(stops);
        s->SetSegmentWidths(widths);
    }
}

} // namespace

RestoredState RestoreWorkState(const AeqSavedState& saved, int16_t currentDeviceType)
{
    RestoredState out;
    AeqWorkState& w = out.work;
    Param& st = out.startup;

    // Device view: plot view and device type kept when loaded; the
    // correction-cursor flags are always cleared.
    if (saved.device) {
        w.deviceView = *saved.device;
    } else {
        // With no saved device view, the current device type and plot view 2 are used.
        w.deviceView = DeviceViewRecord{};
        w.deviceView.deviceType = currentDeviceType;
        w.deviceView.plotView = 2;
    }
    w.deviceView.showMagnBands = false;
    w.deviceView.showPhaseBands = false;

    // Target bands and the target; the segments follow the target's file.
    std::vector<PeqBand> startBands, workBands;
    // With no saved target, startup bands are on while the working copies are off, at the same
    // default frequencies.
    for (int i = 0; i < kPeqBandCount; ++i) {
        if (saved.target) {
            startBands.push_back(BandFrom(saved.target->bands[static_cast<size_t>(i)]));
            workBands.push_back(startBands.back());
        } else {
            PeqBand b{true, 0, kDefaultBandFrequencies[i], 0.0, 0.5};
            startBands.push_back(b);
            b.BandOn = false;
            workBands.push_back(b);
        }
    }
    Target startTarget, workTarget;
    // Defaults to one segment starting at -1 and stopping at 0 with slope 0, matching
    // SegmentCurve's defaults.
    std::vector<double> segStarts{-1.0}, segStops{0.0}, segSlopes{0.0};
    if (saved.target) {
        startTarget.TargetLevel = workTarget.TargetLevel = saved.target->target.level;
        startTarget.TargetKind = workTarget.TargetKind = saved.target->target.kind;
        segStarts = saved.target->curve.starts;
        segStops = saved.target->curve.stops;
        segSlopes = saved.target->curve.values;
        w.targetPeqRows = saved.target->peqRows;
        w.targetSegRows = saved.target->segRows;
        w.targetModified = saved.target->modified;
        w.targetPresetIndex = saved.target->presetIndex;
        w.targetPresetName = saved.target->presetName;
    } else {
        w.targetSegRows.LastItem = -1;
    }
    // The saved on flag is not used here; both targets are switched on.
    startTarget.TargetOn = workTarget.TargetOn = true;
    // The segments are set before the bands are added, for both targets alike.
    for (auto [t, bands] : {std::pair{&startTarget, &startBands}, std::pair{&workTarget, &workBands}}) {
        t->SetSegmentStarts(segStarts);
        t->SetSegmentStops(segStops);
        t->SetSegmentSlopes(segSlopes);
        for (PeqBand& b : *bands) {
            t->AddBand(b);
        }
    }

    // Post EQ.
    PostEq startPost, workPost;
    for (int i = 0; i < kPeqBandCount; ++i) {
        if (saved.postEq) {
            PeqBand b = BandFrom(saved.postEq->bands[static_cast<size_t>(i)]);
            startPost.AddBand(b);
            workPost.AddBand(b);
        } else {
            // Default startup post-EQ bands are spaced 200 apart from 100, for example slot 0 at
            // 100 and slot 3 at 700. The working bands use kDefaultBandFrequencies and are off.
            PeqBand s{true, 0, 200.0 * i + 100.0, 0.0, 0.5};
            PeqBand b{false, 0, kDefaultBandFrequencies[i], 0.0, 0.5};
            startPost.AddBand(s);
            workPost.AddBand(b);
        }
    }
    if (saved.postEq) {
        w.postPeqRows = saved.postEq->rows;
        w.postModified = saved.postEq->modified;
        w.postPresetIndex = saved.postEq->presetIndex;
        w.postPresetName = saved.postEq->presetName;
    }

    Smoothing startMagn, workMagn, startPhase, workPhase;
    RestoreSmoothing(saved.smoothMagn, startMagn, workMagn, w.smoothMagnRows);
    RestoreSmoothing(saved.smoothPhase, startPhase, workPhase, w.smoothPhaseRows);

    // IR window: the saved automatic values are not put back.
    IrWindow win;
    if (saved.irWindow) {
        win.AutoWin = saved.irWindow->autoWin;
        win.CutStartA = saved.irWindow->startA;
        win.CutStopA = saved.irWindow->stopA;
        win.CutStartB = saved.irWindow->startB;
        win.CutStopB = saved.irWindow->stopB;
        // The stored taper is a double but the live one is an integer, rounded to nearest, for
        // example 25.0 gives 25.
        win.Taper = static_cast<int32_t>(std::nearbyint(saved.irWindow->taper));
    }

    Correction startMagnCorr, workMagnCorr, startPhaseCorr, workPhaseCorr;
    RestoreCorrection(saved.magnCorr, startMagnCorr, workMagnCorr, w.corrMagnRows);
    RestoreCorrection(saved.phaseCorr, startPhaseCorr, workPhaseCorr, w.corrPhaseRows);

    AeqFir fir;
    // The frequency limit is set to 18000 whether or not FIR options were saved.
    fir.FirFreqLimit = 18000.0;
    if (saved.fir) {
        fir.Taps = saved.fir->taps;
        fir.Latency = saved.fir->latency;
        fir.MinimumPhase = saved.fir->minimumPhase;
        fir.LinearPhase = saved.fir->linearPhase;
        fir.AutoLatency = saved.fir->autoLatency;
        fir.MinimizeLatency = saved.fir->minimizeLatency;
        fir.MinimizeError = saved.fir->minimizeError;
    }
    AeqIir iir;
    if (saved.iir) {
        iir.IirRate = saved.iir->rate;
        iir.IirCount = saved.iir->count;
        iir.IirMaxGain = saved.iir->maxGain;
        iir.IirMinGain = saved.iir->minGain;
        // The reset flag is taken only when the IIR group was present. Otherwise the work state
        // keeps its own default.
        w.resetUnusedFilters = saved.resetUnusedFilters;
    }

    // Fills the startup set and the working set the same way. When settings are absent, each Param
    // keeps the mode, type and boost it was built with.
    for (Param* p : {&st, &w.working}) {
        if (saved.settings) {
            p->AeqMode = saved.settings->aeqMode;
            p->CorrectionType = saved.settings->correctionType;
            p->MaxBoost = saved.settings->maxBoost;
        }
        const bool isStartup = p == &st;
        // Each pass hands a Param its own local IrWindow, AeqFir and AeqIir, so the two sets are
        // fed from separate objects.
        IrWindow wc = win;
        p->AttachIrWindow(wc);
        p->AttachSmoothMagn(isStartup ? startMagn : workMagn);
        p->AttachSmoothPhase(isStartup ? startPhase : workPhase);
        p->AttachTarget(isStartup ? startTarget : workTarget);
        p->AttachPostEq(isStartup ? startPost : workPost);
        p->AttachMagnCorr(isStartup ? startMagnCorr : workMagnCorr);
        p->AttachPhaseCorr(isStartup ? startPhaseCorr : workPhaseCorr);
        AeqFir fc = fir;
        p->AttachFir(fc);
        AeqIir ic = iir;
        p->AttachIir(ic);
    }
    return out;
}

AeqSavedState CaptureWorkState(const AeqWorkState& w)
{
    AeqSavedState s;
    // Only the working set is captured. Both automatic window values and autoTaper are stored even
    // though restore does not put them back.
    const Param& p = w.working;
    s.device = w.deviceView;
    s.settings = AeqSettingsRecord{p.AeqMode, p.CorrectionType, p.MaxBoost};
    const IrWindow& win = p.irWindow;
    s.irWindow = IrWindowRecord{win.AutoWin,     win.CutStartA,     win.CutStopA,     win.AutoCutStartA,
                                win.AutoCutStopA, win.CutStartB,    win.CutStopB,     win.AutoCutStartB,
                                win.AutoCutStopB, static_cast<double>(win.Taper), static_cast<double>(win.AutoTaper)};
    s.fir = FirOptionsRecord{p.fir.Taps,       p.fir.Latency,         p.fir.MinimumPhase, p.fir.LinearPhase,
                             p.fir.AutoLatency, p.fir.MinimizeLatency, p.fir.MinimizeError};
    s.iir = IirOptionsRecord{p.iir.IirRate, p.iir.IirCount, p.iir.IirMaxGain, p.iir.IirMinGain};
    s.resetUnusedFilters = w.resetUnusedFilters;

    TargetBlock t;
    t.target = TargetRecord{p.target.TargetOn, p.target.TargetLevel, p.target.TargetKind};
    // Pads or truncates the live band list to the fixed record array.
    t.bands = BandRecords(p.target.Bands);
    t.peqRows = w.targetPeqRows;
    t.segRows = w.targetSegRows;
    t.modified = w.targetModified;
    t.presetIndex = w.targetPresetIndex;
    t.presetName = w.targetPresetName;
    t.curve = SegmentCurve{p.target.SegmentStarts, p.target.SegmentStops, p.target.SegmentSlopes};
    // An empty segment list is replaced by the default one-segment curve.
    if (t.curve.starts.empty()) {
        t.curve = SegmentCurve{};
    }
    s.target = t;

    PostEqBlock pe;
    pe.bands = BandRecords(p.postEq.Bands);
    pe.rows = w.postPeqRows;
    pe.modified = w.postModified;
    pe.presetIndex = w.postPresetIndex;
    pe.presetName = w.postPresetName;
    s.postEq = pe;

    auto correction = [](const Correction& c, const GridRowTable& rows) {
        CorrectionBlock b;
        b.record.on = c.On;
        b.record.autoRange = c.AutoRange;
        b.record.autoPoints = c.AutoPoints;
        b.record.minFreq = c.MinFreq;
        b.record.maxFreq = c.MaxFreq;
        // Copies as many bands as both sides have. Record bands beyond the live count keep their
        // default values.
        for (size_t i = 0; i < b.record.bands.size() && i < c.Bands.size(); ++i) {
            b.record.bands[i] = c.Bands[i];
        }
        b.rows = rows;
        return b;
    };
    s.magnCorr = correction(p.magnCorr, w.corrMagnRows);
    s.phaseCorr = correction(p.phaseCorr, w.corrPhaseRows);
    auto smoothing = [](const Smoothing& sm, const GridRowTable& rows) {
        SmoothingBlock b;
        // The curve is stored as given. WriteCurve later writes only up to the shortest array,
        // padding to one entry if all are empty.
        b.curve = SegmentCurve{sm.Starts, sm.Stops, sm.Widths};
        b.rows = rows;
        return b;
    };
    s.smoothMagn = smoothing(p.smoothMagn, w.smoothMagnRows);
    s.smoothPhase = smoothing(p.smoothPhase, w.smoothPhaseRows);
    return s;
}

} // namespace olvo::aeq
