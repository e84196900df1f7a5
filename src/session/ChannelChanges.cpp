/*
 * Maps a changed run of a parameter field to the channels it touches. A table built once on first
 * use gives each field a side and change bits, and fields missing from it count as device-wide.
 * NoteFieldChange reads row and element by side (routing, output sum, a mask, one row per channel,
 * or one element per channel) and ORs the bits into ChannelChanges. NoteRecordChanges compares two
 * records cell by cell and feeds each differing cell as a run of one.
 */
#include "session/ChannelChanges.h"

#include "common/ChannelLabels.h"
#include "device/DeviceTable.h"

#include <initializer_list>

namespace olvo {

namespace {

// None is the default for any field no Set call names.
enum class Side : uint8_t { None, Input, Output, Routing, OutputSum };

struct FieldScope {
    Side side = Side::None;
    uint8_t change = 0;
};

using ScopeTable = std::array<FieldScope, kParameterFields.size()>;

// Indexed by field id; a field named in two calls keeps the later scope.
void Set(ScopeTable& table, Side side, uint8_t change, std::initializer_list<const ParamField*> fields)
{
    for (const ParamField* f : fields) {
        table[static_cast<size_t>(ParamFieldId(*f))] = FieldScope{side, change};
    }
}

ScopeTable BuildScopes()
{
    using namespace param;
    ScopeTable t{};
    const uint8_t block = kChannelBlock;
    const uint8_t eq = kChannelEq;
    // A FIR field marks both the FIR and the EQ bit.
    const uint8_t fir = kChannelFir | kChannelEq;
    Set(t, Side::Input, block,
        {&InputMuteMask, &InputGainHigh, &InputGainLow, &InputDelayHigh, &InputDelayLow, &InputDelayFine,
         &InputPolarityMask, &InputGateThreshold, &InputGateTimeA, &InputGateTimeB, &InputCompThreshold,
         &InputCompRatio, &InputCompAttack, &InputCompRelease, &InputCompByte5, &InputCompMakeup, &InputLoudnessAux,
         &InputLoudness1, &InputLoudness2, &InputLoudness3, &InputLoudness4, &LatencyBytesA, &LatencyBytesB});
    Set(t, Side::Input, eq,
        {&InputEqMode, &InputEqOnMask, &InputPeqType, &InputPeqFreqHigh, &InputPeqFreqLow, &InputPeqQ, &InputPeqGain,
         &InputFirOnMask});
    Set(t, Side::Input, fir,
        {&InputFirTapsHigh, &InputFirTapsLow, &InputFirNames, &InputFirLatencyHigh, &InputFirLatencyLow,
         &InputFirStateMask});
    Set(t, Side::Routing, block, {&RoutingMatrix});
    Set(t, Side::Output, block,
        {&OutputMuteMask, &OutputGainHigh, &OutputGainLow, &OutputDelayHigh, &OutputDelayLow, &OutputDelayFine,
         &OutputPolarityMask, &OutputCompThreshold, &OutputCompRatio, &OutputCompAttack, &OutputCompRelease,
         &OutputCompByte5, &OutputCompMakeup, &OutputDynByteA, &OutputLimThreshold, &OutputLimAttack,
         &OutputLimRelease, &OutputHardLimit, &OutputDynByteB, &OutputHardLimitText, &LatencyBytesC, &LatencyBytesD});
    Set(t, Side::Output, eq,
        {&OutputXoverMode, &OutputEqOnMask, &OutputPeqType, &OutputPeqFreqHigh, &OutputPeqFreqLow, &OutputPeqQ,
         &OutputPeqGain, &OutputHpSlope, &OutputHpFreqHigh, &OutputHpFreqLow, &OutputLpSlope, &OutputLpFreqHigh,
         &OutputLpFreqLow, &OutputHpShape, &OutputLpShape, &OutputLatency19Flag, &OutputLatency40Flag,
         &OutputLowLatencyMask, &OutputFirOnMask});
    Set(t, Side::Output, fir,
        {&OutputFirTapsHigh, &OutputFirTapsLow, &OutputFirNames, &OutputFirLatencyHigh, &OutputFirLatencyLow,
         &OutputFirStateMask, &OutputFirXoverKind, &OutputFirXoverFreqA, &OutputFirXoverFreqB, &OutputFirXoverParam1,
         &OutputFirXoverParam2});
    Set(t, Side::OutputSum, block, {&OutputSumMatrix});
    return t;
}

const ScopeTable& Scopes()
{
    // A function-local static, built on the first call only, with thread-safe initialisation.
    static const ScopeTable table = BuildScopes();
    return table;
}

// Channel numbers IsChannel rejects are dropped silently.
void Mark(ChannelChanges& changes, int channel, uint8_t change)
{
    if (IsChannel(channel)) {
        uint8_t& bits = changes.channels[static_cast<size_t>(channel)];
        bits = static_cast<uint8_t>(bits | change);
    }
}

} // namespace

void NoteFieldChange(int field, int row, int first, int count, const ParameterRecord& before,
                     const ParameterRecord& after, ChannelChanges& changes)
{
    // `at` throws for an unknown field id. An empty run returns before the field bit is set.
    const FieldScope& scope = Scopes().at(static_cast<size_t>(field));
    if (count <= 0) {
        return;
    }
    changes.fields.set(static_cast<size_t>(field));
    if (scope.side == Side::None) {
        changes.device = true;
        return;
    }
    const ParamField& f = kParameterFields[static_cast<size_t>(field)];
    // Input fields count from channel 0 and output fields from kFirstOutputChannel; routing and
    // sum fields compute their own channels below.
    const int base = scope.side == Side::Input ? 0 : kFirstOutputChannel;
    const int sideCount = scope.side == Side::Input ? kMaxInputs : kMaxOutputs;
    switch (scope.side) {
    case Side::Routing:  // row: output, element: input
        // Marks the output of the row and each input element. The cell bit is 4 * row + element,
        // wrapped to the bitset size: row 1, element 2 gives bit 6.
        Mark(changes, kFirstOutputChannel + row, scope.change);
        for (int k = first; k < first + count; ++k) {
            Mark(changes, k, scope.change);
            changes.routingCells.set(static_cast<size_t>(4 * row + k) % changes.routingCells.size());
        }
        return;
    case Side::OutputSum:  // row and element: outputs
        Mark(changes, kFirstOutputChannel + row, scope.change);
        for (int k = first; k < first + count; ++k) {
            Mark(changes, kFirstOutputChannel + k, scope.change);
            // The cell bit is 8 * element + row: element 1, row 2 gives bit 10.
            changes.sumCells.set(static_cast<size_t>(8 * k + row) % changes.sumCells.size());
        }
        return;
    case Side::None: return;
    case Side::Input:
    case Side::Output: break;
    }
    if (f.rows == 1 && f.cols == 1) {
        // A mask: its bits name the channels (an input's EQ sections share bits i and i + 4).
        const int changed = before.Cell(f, 0, 0) ^ after.Cell(f, 0, 0);
        for (int bit = 0; bit < 8; ++bit) {
            if ((changed >> bit) & 1) {
                Mark(changes, base + bit % sideCount, scope.change);
            }
        }
        return;
    }
    // One row per channel: the row is the channel and the run is within that channel.
    if (f.rows == sideCount) {
        Mark(changes, base + row, scope.change);
        if (scope.change == kChannelEq && IsChannel(base + row)) {
            // A band field: row the channel, element the band.
            for (int k = first; k < first + count && k < 32; ++k) {
                changes.bands[static_cast<size_t>(base + row)] |= 1U << k;
            }
        }
        return;
    }
    // Any other field has one element per channel across the side.
    for (int k = first; k < first + count; ++k) {
        Mark(changes, base + k, scope.change);
    }
}

void NoteRecordChanges(const ParameterRecord& before, const ParameterRecord& after, ChannelChanges& changes)
{
    // A run of several cells becomes that many single-cell calls; the marks are ORs, so the result
    // is the same as one call for the whole run.
    for (size_t id = 0; id < kParameterFields.size(); ++id) {
        const ParamField& f = kParameterFields[id];
        for (int row = 0; row < f.rows; ++row) {
            for (int col = 0; col < f.cols; ++col) {
                if (before.Cell(f, row, col) != after.Cell(f, row, col)) {
                    NoteFieldChange(static_cast<int>(id), row, col, 1, before, after, changes);
                }
            }
        }
    }
}

} // namespace olvo
