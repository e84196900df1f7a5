#pragma once
// What a change of the program record means for the device's channels: each
// field of the table belongs to a channel block (gain, mute, polarity,
// delay, dynamics, routing), to a channel's EQ (bands, EQ mode and bypass,
// crossover) or to its FIR (taps' length, name, latency, design), or to no
// channel at all (names, passwords, link masks). The session turns its
// writes into per-channel changes with these rules, so that its listeners
// need no byte arithmetic.

#include "device/ParameterRecord.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace olvo {

// Bits of what changed in one channel.
enum ChannelChange : uint8_t {
    kChannelBlock = 1,
    kChannelEq = 2,
    kChannelFir = 4,  // a FIR change is an EQ change too
};

// Per channel 0..11, the bits of what changed; whether a field of no one
// channel changed (names, output labels, link masks, program name and locks);
// and for the windows that draw field by field, the fields written (by their
// index in kParameterFields), the routing and output-sum cells and the PEQ
// bands among them.
struct ChannelChanges {
    std::array<uint8_t, 12> channels{};
    bool device = false;
    std::bitset<kParameterFields.size()> fields;
    std::bitset<32> routingCells;  // 4o + i
    std::bitset<64> sumCells;      // 8c + r: row r summed into output c
    std::array<uint32_t, 12> bands{};  // per channel, the PEQ bands written
    uint32_t serial = 0;           // counts the session's signalled batches
};

// Elements first..first+count-1 of row `row` of field `field` (its index in
// kParameterFields) were written; `before` and `after` are the records before
// and after the write. A mask's channels are those whose bits differ; any
// other field's channels are those its written elements belong to.
void NoteFieldChange(int field, int row, int first, int count, const ParameterRecord& before,
                     const ParameterRecord& after, ChannelChanges& changes);

// Every element that differs between the two records.
void NoteRecordChanges(const ParameterRecord& before, const ParameterRecord& after, ChannelChanges& changes);

} // namespace olvo
