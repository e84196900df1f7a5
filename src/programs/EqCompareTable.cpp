/*
 * Stores two EQ snapshots per device slot and channel, together with each channel's saved, active
 * and changed words. TakeInputSnapshot and TakeOutputSnapshot copy raw fields from the
 * ParameterRecord and FIR taps from the DeviceWorkRecord. Save writes a snapshot into the slot's
 * heap Storage, which Alloc creates and Free drops. The words sit in a fixed array and are cleared
 * by both Alloc and Free, so a slot allocated anew reports nothing saved. Input and Output return
 * pointers only for saved memories.
 */
#include "programs/EqCompareTable.h"

#include "channel/ChannelFields.h"
#include "device/BitPacking.h"

namespace olvo {

namespace {

constexpr int kSlots = 33;
constexpr int kInputs = 4;
constexpr int kOutputs = 8;
// Output channels start here: their index in the record's output fields and in Storage is the
// channel minus 4.
constexpr int kFirstOutput = 4;

bool ValidMemory(int memory) { return memory >= 0 && memory < kEqMemories; }
size_t At(int i) { return static_cast<size_t>(i); }

// Reads bit n of the record byte that the mask field points at.
uint8_t Bit(const ParameterRecord& r, const ParamField& mask, int n) { return static_cast<uint8_t>(GetBit(n, r[mask.record])); }

template <size_t N>
void TakeBands(const ParameterRecord& r, const ParamField* const (&fields)[5], int row, std::array<SnapshotBand, N>& bands)
{
    for (size_t b = 0; b < N; ++b) {
        // The five cells per band follow the field list order (type, frequency high, frequency
        // low, Q, gain), taken from row `row` and column b.
        for (size_t k = 0; k < 5; ++k) {
            bands[b][k] = r.Cell(*fields[k], row, static_cast<int>(b));
        }
    }
}

constexpr const ParamField* kInputBandFields[5] = {&param::InputPeqType, &param::InputPeqFreqHigh,
                                                   &param::InputPeqFreqLow, &param::InputPeqQ, &param::InputPeqGain};
constexpr const ParamField* kOutputBandFields[5] = {&param::OutputPeqType, &param::OutputPeqFreqHigh,
                                                    &param::OutputPeqFreqLow, &param::OutputPeqQ,
                                                    &param::OutputPeqGain};

// Element k of the side's fields; the taps of the work record's channel.
SnapshotFir TakeFir(const ParameterRecord& r, const DeviceWorkRecord& work, const channel::FirFields& f, int k, int channel)
{
    SnapshotFir fir;
    fir.bypassBit = Bit(r, f.onMask, k);
    fir.tapsHigh = r.Elem(f.tapsHigh, k);
    fir.tapsLow = r.Elem(f.tapsLow, k);
    fir.latencyHigh = r.Elem(f.latencyHigh, k);
    fir.latencyLow = r.Elem(f.latencyLow, k);
    fir.optionBit = Bit(r, f.stateMask, k);
    for (int c = 0; c < 16; ++c) {
        fir.name[At(c)] = r.Cell(f.names, k, c);
    }
    // The taps are read by absolute channel, while the record fields use k; for outputs k is the
    // channel minus 4.
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        fir.coefficients[At(t)] = work.FirTap(t, channel);
    }
    return fir;
}

} // namespace

InputEqSnapshot TakeInputSnapshot(const ParameterRecord& r, const DeviceWorkRecord& work, int in)
{
    InputEqSnapshot s;
    s.eqMode = r.Elem(param::InputEqMode, in);
    // Modes 0 and 2 keep one bypass bit at the input's own position. Modes 1 and 3 keep two, the
    // first at bit in + 4, so input 2 in mode 3 reads bits 6 and 2. Other modes leave both zero.
    if (s.eqMode == 0 || s.eqMode == 2) {
        s.eqBypassBit = Bit(r, param::InputEqOnMask, in);
    } else if (s.eqMode == 1 || s.eqMode == 3) {
        s.eqBypassBit = Bit(r, param::InputEqOnMask, in + 4);
        s.eqBypassBit2 = Bit(r, param::InputEqOnMask, in);
    }
    TakeBands(r, kInputBandFields, in, s.bands);
    s.fir = TakeFir(r, work, channel::kInputFir, in, in);
    return s;
}

OutputEqSnapshot TakeOutputSnapshot(const ParameterRecord& r, const DeviceWorkRecord& work, int channel)
{
    const int o = channel - kFirstOutput;
    OutputEqSnapshot s;
    s.xoverMode = r.Elem(param::OutputXoverMode, o);
    s.eqBypassBit = Bit(r, param::OutputEqOnMask, o);
    TakeBands(r, kOutputBandFields, o, s.bands);
    s.xoverHpFreqHigh = r.Elem(param::OutputHpFreqHigh, o);
    s.xoverHpFreqLow = r.Elem(param::OutputHpFreqLow, o);
    s.xoverLpFreqHigh = r.Elem(param::OutputLpFreqHigh, o);
    s.xoverLpFreqLow = r.Elem(param::OutputLpFreqLow, o);
    // The crossover frequencies are always taken, but the settings depend on the mode. Mode 0
    // stores slopes, mode 1 latency flags plus the low-latency bit, and mode 3 shapes; mode 2 and
    // others leave them zero.
    switch (s.xoverMode) {
    case 0:
        s.xoverHpSetting = r.Elem(param::OutputHpSlope, o);
        s.xoverLpSetting = r.Elem(param::OutputLpSlope, o);
        break;
    case 1:
        s.xoverHpSetting = r.Elem(param::OutputLatency19Flag, o);
        s.xoverLpSetting = r.Elem(param::OutputLatency40Flag, o);
        s.xoverLowLatencyBit = Bit(r, param::OutputLowLatencyMask, o);
        break;
    case 3:
        s.xoverHpSetting = r.Elem(param::OutputHpShape, o);
        s.xoverLpSetting = r.Elem(param::OutputLpShape, o);
        break;
    default:
        break;
    }
    s.fir = TakeFir(r, work, channel::kOutputFir, o, channel);
    s.firType = r.Elem(param::OutputFirXoverKind, o);
    // Cells 0 and 1 of field A are the low-pass frequency's high and low bytes; field B holds the
    // high-pass frequency.
    s.firLpFreqHigh = r.Cell(param::OutputFirXoverFreqA, o, 0);
    s.firLpFreqLow = r.Cell(param::OutputFirXoverFreqA, o, 1);
    s.firHpFreqHigh = r.Cell(param::OutputFirXoverFreqB, o, 0);
    s.firHpFreqLow = r.Cell(param::OutputFirXoverFreqB, o, 1);
    s.firAttIndex = r.Elem(param::OutputFirXoverParam1, o);
    s.firWinType = r.Elem(param::OutputFirXoverParam2, o);
    return s;
}

struct EqCompareTable::Storage {
    // Value-initialised, so a fresh Storage holds zeroed snapshots that stay unreadable until the
    // saved words mark them.
    std::array<std::array<InputEqSnapshot, kInputs>, kEqMemories> inputs{};
    std::array<std::array<OutputEqSnapshot, kOutputs>, kEqMemories> outputs{};
};

EqCompareTable::EqCompareTable() = default;
EqCompareTable::~EqCompareTable() = default;

EqCompareTable::Words* EqCompareTable::WordsOf(int slot, int channel)
{
    // Slot 0 and slots from 33 give nullptr, so every word accessor ignores them.
    if (slot < 1 || slot >= kSlots || channel < 0 || channel >= kWorkChannels) {
        return nullptr;
    }
    return &words_[At(slot)][At(channel)];
}

const EqCompareTable::Words* EqCompareTable::WordsOf(int slot, int channel) const
{
    // The const overload reuses the non-const lookup and only hands out a const pointer.
    return const_cast<EqCompareTable*>(this)->WordsOf(slot, channel);
}

void EqCompareTable::Init()
{
    // Init also passes slot 0, which Free accepts even though Alloc does not.
    for (int slot = 0; slot < kSlots; ++slot) {
        Free(slot);
    }
}

void EqCompareTable::Alloc(int slot)
{
    if (slot < 1 || slot >= kSlots) {
        return;
    }
    // The words are cleared together with the new storage, so a new device starts with nothing
    // saved, active or changed.
    words_[At(slot)].fill(Words{});
    storage_[At(slot)] = std::make_unique<Storage>();
}

void EqCompareTable::Free(int slot)
{
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    words_[At(slot)].fill(Words{});
    storage_[At(slot)].reset();
}

bool EqCompareTable::Allocated(int slot) const { return slot >= 1 && slot < kSlots && storage_[At(slot)] != nullptr; }

bool EqCompareTable::Save(int slot, int channel, int memory, const ParameterRecord& record, const DeviceWorkRecord& work)
{
    Words* words = WordsOf(slot, channel);
    // Words exist even for unallocated slots, but there is no Storage to write into, so the
    // allocation check is needed.
    if (!words || !ValidMemory(memory) || !Allocated(slot)) {
        return false;
    }
    Storage& storage = *storage_[At(slot)];
    if (IsInput(channel)) {
        storage.inputs[At(memory)][At(channel)] = TakeInputSnapshot(record, work, channel);
    } else {
        storage.outputs[At(memory)][At(channel - kFirstOutput)] = TakeOutputSnapshot(record, work, channel);
    }
    // Only the saved word changes here; marking the memory active is left to SetActive.
    words->saved[At(memory)] = true;
    return true;
}

bool EqCompareTable::Saved(int slot, int channel, int memory) const
{
    const Words* words = WordsOf(slot, channel);
    return words && ValidMemory(memory) && Allocated(slot) && words->saved[At(memory)];
}

const InputEqSnapshot* EqCompareTable::Input(int slot, int channel, int memory) const
{
    // Saved has already checked the bounds and the allocation, so the storage index below is
    // valid.
    if (!IsInput(channel) || !Saved(slot, channel, memory)) {
        return nullptr;
    }
    return &storage_[At(slot)]->inputs[At(memory)][At(channel)];
}

const OutputEqSnapshot* EqCompareTable::Output(int slot, int channel, int memory) const
{
    if (!IsOutput(channel) || !Saved(slot, channel, memory)) {
        return nullptr;
    }
    return &storage_[At(slot)]->outputs[At(memory)][At(channel - kFirstOutput)];
}

void EqCompareTable::SetActive(int slot, int channel, int memory)
{
    Words* words = WordsOf(slot, channel);
    // Allocation is not checked, so active words can be set for a slot without storage.
    if (!words || !ValidMemory(memory)) {
        return;
    }
    for (int m = 0; m < kEqMemories; ++m) {
        // Exactly one memory ends up active: memory 1 gives {false, true}.
        words->active[At(m)] = m == memory;
    }
    words->changed = false;
}

bool EqCompareTable::Active(int slot, int channel, int memory) const
{
    const Words* words = WordsOf(slot, channel);
    return words && ValidMemory(memory) && words->active[At(memory)];
}

void EqCompareTable::MarkChanged(int slot, int channel)
{
    if (Words* words = WordsOf(slot, channel)) {
        words->changed = true;
    }
}

bool EqCompareTable::Changed(int slot, int channel) const
{
    const Words* words = WordsOf(slot, channel);
    return words && words->changed;
}

void EqCompareTable::ClearCompareState(int slot, int channel)
{
    if (Words* words = WordsOf(slot, channel)) {
        words->active.fill(false);
        // Changed is set, so the next TakeChanged returns true even though no memory is active.
        words->changed = true;
    }
}

bool EqCompareTable::TakeChanged(int slot, int channel)
{
    Words* words = WordsOf(slot, channel);
    if (!words || !words->changed) {
        return false;
    }
    // At most one memory is active; A is let go first.
    for (bool& active : words->active) {
        if (active) {
            active = false;
            break;
        }
    }
    words->changed = false;
    // True is returned even when no memory was active, as after ClearCompareState.
    return true;
}

} // namespace olvo
