#pragma once
// The correction page's parameters in stored form: the plain records and
// blocks that the wizard's state files (and the parameter section of its
// AEQ files) hold, one reader and one writer each, little-endian field by
// field. A reader checks every value against its range and every count
// against its table and the bytes left; a record that fails is not used.
// Also the two steps around them: capturing the live work state into
// records, and restoring the work state from records (or defaults) at start.

#include "aeq/AeqParamObjects.h"
#include "aeq/GridRowTable.h"
#include "device/RecordStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olvo::aeq {

struct DeviceViewRecord {
    int16_t plotView = 2;
    int16_t reserved1 = 0;
    int16_t reserved2 = 0;
    int16_t firLatencySamples = 0;
    bool showMagnBands = false;
    bool showPhaseBands = false;
    int16_t deviceType = 0;
    bool operator==(const DeviceViewRecord&) const = default;
};

struct AeqSettingsRecord {
    int32_t aeqMode = 0;
    int32_t correctionType = 0;
    double maxBoost = 20.0;
    bool operator==(const AeqSettingsRecord&) const = default;
};

struct IrWindowRecord {
    bool autoWin = true;
    double startA = -0.02, stopA = 0.1, autoStartA = 0.0, autoStopA = 0.0;
    double startB = -0.005, stopB = 0.005, autoStartB = 0.0, autoStopB = 0.0;
    double taper = 25.0;
    double autoTaper = 0.0;
    bool operator==(const IrWindowRecord&) const = default;
};

struct FirOptionsRecord {
    int32_t taps = 512;
    double latency = 5.0;
    bool minimumPhase = false, linearPhase = false, autoLatency = true, minimizeLatency = true, minimizeError = true;
    bool operator==(const FirOptionsRecord&) const = default;
};

struct IirOptionsRecord {
    int32_t rate = 96000;
    int32_t count = 10;
    double maxGain = 15.0;
    double minGain = -15.0;
    bool operator==(const IirOptionsRecord&) const = default;
};

struct TargetRecord {
    bool on = true;
    double level = 0.0;
    int32_t kind = 0;
    bool operator==(const TargetRecord&) const = default;
};

struct PeqBandRecord {
    bool on = false;
    int32_t type = 0;
    double freq = 1000.0;
    double gain = 0.0;
    double q = 0.5;
    bool operator==(const PeqBandRecord&) const = default;
};

struct CorrectionRecord {
    bool on = true, autoRange = true, autoPoints = false;
    double minFreq = 300.0, maxFreq = 8000.0;
    std::array<CorrBand, kCorrBandCount> bands{};
    bool operator==(const CorrectionRecord&) const = default;
};

// Three arrays of one length: starts, stops and slopes (or widths).
struct SegmentCurve {
    std::vector<double> starts{-1.0}, stops{0.0}, values{0.0};
    bool operator==(const SegmentCurve&) const = default;
};

struct TargetBlock {
    TargetRecord target;
    std::array<PeqBandRecord, kPeqBandCount> bands{};
    GridRowTable peqRows = GridRowTable::Empty(kPeqRowsMaxItem);
    GridRowTable segRows = GridRowTable::Empty(kTargetSegMaxItem);
    bool modified = false;
    int16_t presetIndex = 0;
    std::string presetName;
    SegmentCurve curve;
    bool operator==(const TargetBlock&) const = default;
};

struct PostEqBlock {
    std::array<PeqBandRecord, kPeqBandCount> bands{};
    GridRowTable rows = GridRowTable::Empty(kPeqRowsMaxItem);
    bool modified = false;
    int16_t presetIndex = 0;
    std::string presetName;
    bool operator==(const PostEqBlock&) const = default;
};

struct CorrectionBlock {
    CorrectionRecord record;
    GridRowTable rows = GridRowTable::Empty(kCorrRowsMaxItem);
    bool operator==(const CorrectionBlock&) const = default;
};

struct SmoothingBlock {
    SegmentCurve curve{{0.0}, {24000.0}, {0.0}};
    GridRowTable rows = GridRowTable::Empty(kSmoothRowsMaxItem);
    bool operator==(const SmoothingBlock&) const = default;
};

// How wide an array's upper bound is stored: Int16 in the state files,
// Long in the AEQ file.
enum class BoundWidth { Int16, Int32 };

void WriteDeviceView(RecordWriter& w, const DeviceViewRecord& r);
bool ReadDeviceView(RecordReader& rd, DeviceViewRecord& r);
void WriteSettings(RecordWriter& w, const AeqSettingsRecord& r);
bool ReadSettings(RecordReader& rd, AeqSettingsRecord& r);
void WriteIrWindow(RecordWriter& w, const IrWindowRecord& r);
bool ReadIrWindow(RecordReader& rd, IrWindowRecord& r);
void WriteFirOptions(RecordWriter& w, const FirOptionsRecord& r);
bool ReadFirOptions(RecordReader& rd, FirOptionsRecord& r);
void WriteIirOptions(RecordWriter& w, const IirOptionsRecord& r);
bool ReadIirOptions(RecordReader& rd, IirOptionsRecord& r);
void WritePeqBand(RecordWriter& w, const PeqBandRecord& r);
bool ReadPeqBand(RecordReader& rd, PeqBandRecord& r);
void WriteCorrection(RecordWriter& w, const CorrectionRecord& r);
bool ReadCorrection(RecordReader& rd, CorrectionRecord& r);
// A row table of exactly `rows` rows at most (fewer read are padded).
void WriteRowTable(RecordWriter& w, const GridRowTable& t);
bool ReadRowTable(RecordReader& rd, GridRowTable& t, int16_t maxItem);
void WriteName(RecordWriter& w, const std::string& name);
bool ReadName(RecordReader& rd, std::string& name);
void WriteTargetBlock(RecordWriter& w, const TargetBlock& b, BoundWidth bound);
bool ReadTargetBlock(RecordReader& rd, TargetBlock& b, BoundWidth bound);
void WritePostEqBlock(RecordWriter& w, const PostEqBlock& b);
bool ReadPostEqBlock(RecordReader& rd, PostEqBlock& b);
void WriteCorrectionBlock(RecordWriter& w, const CorrectionBlock& b);
bool ReadCorrectionBlock(RecordReader& rd, CorrectionBlock& b);
void WriteSmoothingBlock(RecordWriter& w, const SmoothingBlock& b, BoundWidth bound);
bool ReadSmoothingBlock(RecordReader& rd, SmoothingBlock& b, BoundWidth bound);

// ---- The state files ----

enum class StateFile {
    Device,      // "Device.tmp", check value 12
    Param,       // "Param.tmp", 3
    IrCutParam,  // "IrCutParam.tmp", 1
    AeqFir,      // "AeqFir.tmp", 4
    AeqIir,      // "AeqIir.tmp", 5
    Peq,         // "Peq.tmp", 11
    PostPeq,     // "PostPeq.tmp", 6
    MagnCorr,    // "MagnCorr.tmp", 7
    PhaseCorr,   // "PhaseCorr.tmp", 8
    SmoothMagn,  // "SmoothMagn.tmp", 9
    SmoothPhase, // "SmoothPhase.tmp", 10
};
const char* StateFileName(StateFile f);
int16_t StateFileCheck(StateFile f);
// In the order the window's close writes them.
constexpr StateFile kStateFileSaveOrder[] = {StateFile::Device,     StateFile::Param,      StateFile::IrCutParam,
                                             StateFile::AeqFir,     StateFile::AeqIir,     StateFile::PostPeq,
                                             StateFile::MagnCorr,   StateFile::PhaseCorr,  StateFile::SmoothMagn,
                                             StateFile::SmoothPhase, StateFile::Peq};

// The parameter state as the files hold it: a group is absent when its file
// is missing, of another kind, of another length or holds a bad value.
struct AeqSavedState {
    std::optional<DeviceViewRecord> device;
    std::optional<AeqSettingsRecord> settings;
    std::optional<IrWindowRecord> irWindow;
    std::optional<FirOptionsRecord> fir;
    std::optional<IirOptionsRecord> iir;
    int16_t resetUnusedFilters = 0;  // 0 off, 1 on; read with the IIR group
    std::optional<TargetBlock> target;
    std::optional<PostEqBlock> postEq;
    std::optional<CorrectionBlock> magnCorr, phaseCorr;
    std::optional<SmoothingBlock> smoothMagn, smoothPhase;
    bool operator==(const AeqSavedState&) const = default;
};

// One state file's bytes (check value, then its group), and back: the
// group is read into `state` only when the whole file is right.
std::vector<uint8_t> EncodeStateFile(StateFile f, const AeqSavedState& state);
bool DecodeStateFile(StateFile f, const std::vector<uint8_t>& bytes, AeqSavedState& state);

// ---- The work state around the records ----

// What the correction page keeps between runs: the working parameter set
// and the grids' row tables with the preset choices.
struct AeqWorkState {
    Param working;  // all nine groups attached
    DeviceViewRecord deviceView;
    GridRowTable targetPeqRows = GridRowTable::Empty(kPeqRowsMaxItem);
    GridRowTable targetSegRows = GridRowTable::Empty(kTargetSegMaxItem);
    GridRowTable postPeqRows = GridRowTable::Empty(kPeqRowsMaxItem);
    GridRowTable smoothMagnRows = GridRowTable::Empty(kSmoothRowsMaxItem);
    GridRowTable smoothPhaseRows = GridRowTable::Empty(kSmoothRowsMaxItem);
    GridRowTable corrMagnRows = GridRowTable::Empty(kCorrRowsMaxItem);
    GridRowTable corrPhaseRows = GridRowTable::Empty(kCorrRowsMaxItem);
    int16_t targetPresetIndex = 0;
    std::string targetPresetName;
    bool targetModified = false;
    int16_t postPresetIndex = 0;
    std::string postPresetName;
    bool postModified = false;
    int16_t resetUnusedFilters = 0;
};

// The start-up restore: the working set and the set handed to the engine
// once, each group from its record or its own defaults.
struct RestoredState {
    AeqWorkState work;
    Param startup;
};
RestoredState RestoreWorkState(const AeqSavedState& saved, int16_t currentDeviceType);

// Every group of the live work state as records, for the files.
AeqSavedState CaptureWorkState(const AeqWorkState& work);

} // namespace olvo::aeq
