#include "aeq/AeqParamRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace olvo::aeq {
namespace {

using Bytes = std::vector<uint8_t>;

void PutI16(Bytes& b, int16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

void PutI32(Bytes& b, int32_t v)
{
    for (int s = 0; s < 32; s += 8) {
        b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> s) & 0xFF));
    }
}

void PutF64(Bytes& b, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int s = 0; s < 64; s += 8) {
        b.push_back(static_cast<uint8_t>((u >> s) & 0xFF));
    }
}

// A state whose every group differs from its defaults.
AeqSavedState Sample()
{
    AeqSavedState s;
    s.device = DeviceViewRecord{1, 7, 8, 240, true, false, 38};
    s.settings = AeqSettingsRecord{1, 2, 12.5};
    s.irWindow = IrWindowRecord{false, -0.03, 0.09, -0.021, 0.095, -0.004, 0.0061, -0.0025, 0.0055, 35.0, 20.0};
    s.fir = FirOptionsRecord{384, 3.25, false, true, false, true, false};
    s.iir = IirOptionsRecord{96000, 12, 6.0, -12.0};
    s.resetUnusedFilters = 1;
    TargetBlock t;
    t.target = TargetRecord{true, -3.5, 2};
    t.bands[3] = PeqBandRecord{true, 0, 250.0, -4.5, 2.2};
    t.peqRows.Rows[0] = GridRow{"250", "-4,5", "2,2", true, true, false};
    t.peqRows.LastItem = 0;
    t.segRows.Rows[0] = GridRow{"20", "200", "-3", true, true, true};
    t.segRows.LastItem = 0;
    t.segRows.SelectedItem = 0;
    t.modified = true;
    t.presetIndex = 4;
    t.presetName = "House curve";
    t.curve = SegmentCurve{{20.0}, {200.0}, {-3.0}};
    s.target = t;
    PostEqBlock p;
    p.bands[0] = PeqBandRecord{true, 0, 120.0, 2.0, 0.7};
    p.presetName = "Stage";
    p.presetIndex = 1;
    s.postEq = p;
    CorrectionBlock c;
    c.record.autoPoints = true;
    c.record.minFreq = 150.0;
    c.record.bands[2] = CorrBand{3150.0, 0.4, 0.5};
    c.rows.Rows[0] = GridRow{"3150", "1/2", "40", true, true, false};
    c.rows.LastItem = 0;
    s.magnCorr = c;
    c.record.on = false;
    s.phaseCorr = c;
    SmoothingBlock sm;
    sm.curve = SegmentCurve{{20.0, 1000.0}, {1000.0, 20000.0}, {0.333, 0.166}};
    sm.rows.LastItem = 1;
    s.smoothMagn = sm;
    s.smoothPhase = SmoothingBlock{};
    return s;
}

TEST(ParamRecords, EveryStateFileRoundTrips)
{
    const AeqSavedState s = Sample();
    AeqSavedState back;
    back.resetUnusedFilters = 0;
    for (StateFile f : kStateFileSaveOrder) {
        EXPECT_TRUE(DecodeStateFile(f, EncodeStateFile(f, s), back)) << StateFileName(f);
    }
    EXPECT_EQ(back, s);
}

// Hand-made bytes of the fixed records: the widths and order the files
// have.
TEST(ParamRecords, FixedRecordsByteByByte)
{
    Bytes param;
    PutI16(param, 3);
    PutI32(param, 1);
    PutI32(param, 2);
    PutF64(param, 12.5);
    EXPECT_EQ(EncodeStateFile(StateFile::Param, Sample()), param);

    const Bytes ir = EncodeStateFile(StateFile::IrCutParam, Sample());
    EXPECT_EQ(ir.size(), 84u);  // check value, then the 82-byte record
    Bytes irHead;
    PutI16(irHead, 1);
    PutI16(irHead, 0);  // Auto Win off
    PutF64(irHead, -0.03);
    EXPECT_EQ(Bytes(ir.begin(), ir.begin() + 12), irHead);

    Bytes fir;
    PutI16(fir, 4);
    PutI32(fir, 384);
    PutF64(fir, 3.25);
    for (int16_t f : {0, -1, 0, -1, 0}) {
        PutI16(fir, f);
    }
    EXPECT_EQ(fir.size(), 2u + 22u);
    EXPECT_EQ(EncodeStateFile(StateFile::AeqFir, Sample()), fir);

    Bytes iir;
    PutI16(iir, 5);
    PutI32(iir, 96000);
    PutI32(iir, 12);
    PutF64(iir, 6.0);
    PutF64(iir, -12.0);
    PutI16(iir, 1);
    EXPECT_EQ(EncodeStateFile(StateFile::AeqIir, Sample()), iir);

    Bytes device;
    for (int16_t v : {12, 1, 7, 8, 240, -1, 0, 38}) {
        PutI16(device, v);
    }
    EXPECT_EQ(EncodeStateFile(StateFile::Device, Sample()), device);
}

TEST(ParamRecords, NamesTextsRowsAndBounds)
{
    RecordWriter w;
    WriteName(w, "");
    WriteName(w, "Ab");
    EXPECT_EQ(w.Data(), (Bytes{0, 0, 2, 0, 'A', 0, 'b', 0}));

    // An empty row is three zero counts and its three flags: 12 bytes.
    RecordWriter rw;
    WriteRowTable(rw, GridRowTable::Empty(0));
    Bytes row;
    PutI16(row, 1);
    PutI32(row, 1);
    PutI32(row, 0);
    for (int16_t v : {0, 0, 0, 0, 0, 0}) {
        PutI16(row, v);
    }
    for (int16_t v : {-1, -1, 0}) {
        PutI16(row, v);
    }
    EXPECT_EQ(rw.Data(), row);
    EXPECT_EQ(rw.Data().size(), 10u + 12u + 6u);

    // A smoothing block in a state file and in an AEQ file differ only in
    // the width of its upper bound.
    RecordWriter a, b;
    WriteSmoothingBlock(a, SmoothingBlock{}, BoundWidth::Int16);
    WriteSmoothingBlock(b, SmoothingBlock{}, BoundWidth::Int32);
    EXPECT_EQ(b.Data().size(), a.Data().size() + 2);

    // No used segment: U = 0 and the values -1, 0, 0.
    RecordWriter tw;
    WriteTargetBlock(tw, TargetBlock{}, BoundWidth::Int16);
    const Bytes& tb = tw.Data();
    Bytes tail;
    PutI16(tail, 0);
    PutF64(tail, -1.0);
    PutF64(tail, 0.0);
    PutF64(tail, 0.0);
    EXPECT_EQ(Bytes(tb.end() - 26, tb.end()), tail);
}

// A file is taken only when its check value, its length and every value are
// right; a group that is not taken keeps whatever the state held.
TEST(ParamRecords, DamagedFilesAreRefusedWhole)
{
    const AeqSavedState s = Sample();
    struct Damage {
        const char* what;
        StateFile file;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"wrong check", StateFile::Param, [](Bytes& b) { b[0] = 4; }},
        {"short", StateFile::IrCutParam, [](Bytes& b) { b.pop_back(); }},
        {"long", StateFile::AeqFir, [](Bytes& b) { b.push_back(0); }},
        {"mode out of range", StateFile::Param, [](Bytes& b) { b[2] = 7; }},
        {"boost not finite", StateFile::Param,
         [](Bytes& b) {
             b[17] = 0x7F;
             b[16] = 0xF8;
         }},
        {"flag neither 0 nor -1", StateFile::AeqFir, [](Bytes& b) { b[14] = 5; }},
        {"taps out of range", StateFile::AeqFir, [](Bytes& b) { b[2] = b[3] = b[4] = b[5] = 0; }},
        {"filter count 0", StateFile::AeqIir, [](Bytes& b) { b[6] = 0; }},
        {"reset option 2", StateFile::AeqIir, [](Bytes& b) { b[26] = 2; }},
        {"row count beyond the table", StateFile::MagnCorr, [](Bytes& b) { b[2 + 6 + 16 + 240 + 2] = 11; }},
        {"segment bound beyond the table", StateFile::SmoothMagn, [](Bytes& b) { b[2] = 31; }},
        {"negative bound", StateFile::SmoothPhase, [](Bytes& b) { b[3] = 0xFF; }},
        {"name longer than the file", StateFile::PostPeq, [](Bytes& b) { b[b.size() - 12] = 0x40; }},
    };
    for (const Damage& d : damages) {
        Bytes bytes = EncodeStateFile(d.file, s);
        d.apply(bytes);
        AeqSavedState out;
        EXPECT_FALSE(DecodeStateFile(d.file, bytes, out)) << d.what;
        EXPECT_EQ(out, AeqSavedState{}) << d.what;
    }
    // Two files of one check value cannot pass for each other: a Param file
    // under the settings of another kind is refused by its length.
    AeqSavedState out;
    EXPECT_FALSE(DecodeStateFile(StateFile::Param, EncodeStateFile(StateFile::SmoothMagn, s), out));
    EXPECT_FALSE(DecodeStateFile(StateFile::Device, Bytes{12, 0}, out));
    EXPECT_FALSE(DecodeStateFile(StateFile::Device, Bytes{}, out));
}

// The start-up restore: every group from its record, or its own defaults;
// the start-up set and the working set differ where the reset says.
TEST(ParamRecords, RestoreFromNothingGivesTheDefaults)
{
    const RestoredState r = RestoreWorkState(AeqSavedState{}, 37);
    const Param& w = r.work.working;
    EXPECT_TRUE(w.Complete());
    EXPECT_TRUE(r.startup.Complete());
    EXPECT_EQ(r.work.deviceView.plotView, 2);
    EXPECT_EQ(r.work.deviceView.deviceType, 37);
    EXPECT_EQ(w.AeqMode, 0);
    EXPECT_EQ(w.CorrectionType, 0);
    EXPECT_EQ(w.MaxBoost, 20.0);
    EXPECT_EQ(w.irWindow, IrWindow{});
    EXPECT_EQ(w.smoothMagn, Smoothing{});
    EXPECT_EQ(w.fir, AeqFir{});
    EXPECT_EQ(w.iir, AeqIir{});
    ASSERT_EQ(w.target.Bands.size(), 10u);
    ASSERT_EQ(w.postEq.Bands.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const size_t u = static_cast<size_t>(i);
        EXPECT_FALSE(w.target.Bands[u].BandOn);
        EXPECT_TRUE(r.startup.target.Bands[u].BandOn);
        EXPECT_EQ(w.target.Bands[u].BandFreq, kDefaultBandFrequencies[i]);
        EXPECT_EQ(w.postEq.Bands[u].BandFreq, kDefaultBandFrequencies[i]);
        EXPECT_EQ(r.startup.postEq.Bands[u].BandFreq, 200.0 * i + 100.0);
        EXPECT_TRUE(r.startup.postEq.Bands[u].BandOn);
        EXPECT_EQ(w.target.Bands[u].BandQ, 0.5);
    }
    EXPECT_EQ(w.target.SegmentStarts, std::vector<double>{-1.0});
    EXPECT_EQ(w.magnCorr.Bands.size(), 10u);
    EXPECT_EQ(w.magnCorr.Bands[9], CorrBand{});
    EXPECT_EQ(r.work.targetSegRows.LastItem, -1);
    EXPECT_EQ(r.work.smoothMagnRows.LastItem, -1);
    EXPECT_EQ(r.work.corrPhaseRows.LastItem, -1);
}

TEST(ParamRecords, SaveAndRestoreGiveTheSameState)
{
    const AeqSavedState saved = Sample();
    const RestoredState r = RestoreWorkState(saved, 1);
    // The correction-cursor flags are always cleared at start.
    EXPECT_FALSE(r.work.deviceView.showMagnBands);
    EXPECT_EQ(r.work.working.irWindow.Taper, 35);
    EXPECT_EQ(r.work.working.irWindow.AutoCutStartA, 0.0);  // the saved automatic values are not put back
    EXPECT_EQ(r.work.working.target.TargetLevel, -3.5);
    EXPECT_TRUE(r.work.working.target.TargetOn);
    EXPECT_EQ(r.startup.target.Bands[3], r.work.working.target.Bands[3]);
    EXPECT_EQ(r.work.working.fir.FirFreqLimit, 18000.0);
    // Captured again, every group but the engine's own values and the
    // cleared flags is what was saved.
    AeqSavedState again = CaptureWorkState(r.work);
    AeqSavedState expected = saved;
    expected.device->showMagnBands = false;
    expected.irWindow->autoStartA = expected.irWindow->autoStopA = 0.0;
    expected.irWindow->autoStartB = expected.irWindow->autoStopB = 0.0;
    expected.irWindow->autoTaper = 0.0;
    EXPECT_EQ(again, expected);
}

} // namespace
} // namespace olvo::aeq
