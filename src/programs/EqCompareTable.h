#pragma once
// The A/B EQ memories of every channel of every device: two snapshots per
// channel (A = memory 0, B = memory 1) of its EQ mode or crossover mode, EQ
// bypass, PEQ bands, crossover and FIR, taken from the device's records and
// kept in memory only, with three state words per channel: which memories
// hold a snapshot, which one the channel's EQ currently is (saved or loaded
// last and not edited since), and whether the EQ changed since the last A/B
// action (the editor's part of the status poll drops the pressed look then).
//
// Plain data owned by the program for its life. A device's snapshots exist
// while the device is present (Alloc when it comes, Free when it goes); a
// storage made anew holds nothing, so a memory saved for an earlier device in
// the slot can never be recalled as zeros onto a later one.

#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"

#include <array>
#include <cstdint>
#include <memory>

namespace olvo {

constexpr int kEqMemories = 2;   // A and B
constexpr int kInputBandsKept = 31;
constexpr int kOutputBandsKept = 8;

// Type, frequency high, frequency low, Q index, gain code, as the record holds them.
using SnapshotBand = std::array<uint8_t, 5>;

// A channel's FIR as the record and the work record hold it.
struct SnapshotFir {
    uint8_t bypassBit = 0;
    uint8_t tapsHigh = 0;
    uint8_t tapsLow = 0;
    std::array<uint8_t, 16> name{};
    uint8_t latencyHigh = 0;
    uint8_t latencyLow = 0;
    uint8_t optionBit = 0;
    std::array<int32_t, kFirTapsPerChannel> coefficients{};
};

// What an input's EQ is, field by field as the record holds it. The second
// bypass bit exists in the two-section modes (1 and 3) only.
struct InputEqSnapshot {
    uint8_t eqMode = 0;
    uint8_t eqBypassBit = 0;    // modes 0, 2: bit in; modes 1, 3: bit in + 4
    uint8_t eqBypassBit2 = 0;   // modes 1, 3: bit in
    std::array<SnapshotBand, kInputBandsKept> bands{};
    SnapshotFir fir;
};

// What an output's EQ is: crossover mode and filters, bands, FIR with its
// design settings. The crossover settings are those of the saved mode (mode
// 2 has none, mode 1 adds the low-latency bit); the others stay zero.
struct OutputEqSnapshot {
    uint8_t xoverMode = 0;
    uint8_t eqBypassBit = 0;
    std::array<SnapshotBand, kOutputBandsKept> bands{};
    SnapshotFir fir;
    uint8_t firType = 0;
    uint8_t firLpFreqHigh = 0;
    uint8_t firLpFreqLow = 0;
    uint8_t firHpFreqHigh = 0;
    uint8_t firHpFreqLow = 0;
    uint8_t firAttIndex = 0;
    uint8_t firWinType = 0;
    uint8_t xoverHpSetting = 0;
    uint8_t xoverHpFreqHigh = 0;
    uint8_t xoverHpFreqLow = 0;
    uint8_t xoverLpSetting = 0;
    uint8_t xoverLpFreqHigh = 0;
    uint8_t xoverLpFreqLow = 0;
    uint8_t xoverLowLatencyBit = 0;
};

// The snapshot of a channel's EQ as the records hold it now.
InputEqSnapshot TakeInputSnapshot(const ParameterRecord& record, const DeviceWorkRecord& work, int input);
OutputEqSnapshot TakeOutputSnapshot(const ParameterRecord& record, const DeviceWorkRecord& work, int channel);

class EqCompareTable {
public:
    EqCompareTable();
    ~EqCompareTable();
    EqCompareTable(const EqCompareTable&) = delete;
    EqCompareTable& operator=(const EqCompareTable&) = delete;

    // Every device's storage gone and every word cleared (the program's start).
    void Init();
    // The device's snapshots made empty and its words cleared: nothing is
    // saved for it. Slots 1..32; others are ignored.
    void Alloc(int slot);
    // The device has gone: its snapshots are dropped, its words cleared.
    void Free(int slot);
    bool Allocated(int slot) const;

    // The channel's current EQ into memory 0 (A) or 1 (B) of the device:
    // the memory is saved from now on. Nothing else changes (no active mark,
    // no changed word). False, nothing stored, for a slot without storage, a
    // channel outside 0..11 or a memory outside 0..1.
    bool Save(int slot, int channel, int memory, const ParameterRecord& record, const DeviceWorkRecord& work);
    // True when the memory of the channel holds a snapshot.
    bool Saved(int slot, int channel, int memory) const;
    // The memory's snapshot; nullptr unless it is saved (or for the other side).
    const InputEqSnapshot* Input(int slot, int channel, int memory) const;
    const OutputEqSnapshot* Output(int slot, int channel, int memory) const;

    // The channel's EQ is the memory's snapshot (after a save or a load):
    // that memory active, the other not, and the channel's changed word
    // cleared, since what it marked is now the memory itself.
    void SetActive(int slot, int channel, int memory);
    bool Active(int slot, int channel, int memory) const;

    // The channel's EQ changed (any edit but a recall of this very channel).
    void MarkChanged(int slot, int channel);
    bool Changed(int slot, int channel) const;
    // The channel's EQ was replaced from elsewhere (a copy, a preset, a
    // program): no memory is active any more, and it counts as changed.
    // Channels outside 0..11 are ignored.
    void ClearCompareState(int slot, int channel);
    // The status poll's part for the channel the editor shows: when it
    // changed, the active memory (A first) is let go and the word cleared;
    // true then, so that the load buttons are drawn normal again.
    bool TakeChanged(int slot, int channel);

private:
    struct Words {
        std::array<bool, kEqMemories> saved{};
        std::array<bool, kEqMemories> active{};
        bool changed = false;
    };
    struct Storage;
    Words* WordsOf(int slot, int channel);
    const Words* WordsOf(int slot, int channel) const;

    std::array<std::array<Words, kWorkChannels>, 33> words_{};
    std::array<std::unique_ptr<Storage>, 33> storage_;
};

} // namespace olvo
