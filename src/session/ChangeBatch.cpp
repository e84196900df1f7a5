/*
 * Turns writes to a session's images into change signals. The two Signal functions compare the
 * current image with a snapshot and emit one signal per run of adjacent differing cells. Parameter
 * runs also pass through FieldWritten, which records the channels they touch in pending_.
 * ChangeBatch nests through batchDepth_, and only the outermost end flushes the curves and turns
 * each slot's pending changes into per-channel signals.
 */
#include "session/DeviceSession.h"

#include "device/FieldLayout.h"
#include "session/SessionCurves.h"

namespace olvo {

// What the writes change, gathered and signalled once per channel.

void DeviceSession::SignalParameterChanges(int slot, const ParameterRecord& before)
{
    const ParameterRecord& now = images_.Parameters(slot);
    for (size_t id = 0; id < kParameterFields.size(); ++id) {
        const ParamField& f = kParameterFields[id];
        for (int row = 0; row < f.rows; ++row) {
            int first = -1;
            // The loop runs one column past the end as a sentinel, so a run reaching the last
            // column is still closed. For example, with 4 columns and cells 2 and 3 differing,
            // first is 2 and column 4 closes a run of 2.
            for (int col = 0; col <= f.cols; ++col) {
                const bool differs = col < f.cols && now.Cell(f, row, col) != before.Cell(f, row, col);
                if (differs && first < 0) {
                    first = col;
                } else if (!differs && first >= 0) {
                    FieldWritten(slot, static_cast<int>(id), row, first, col - first, before);
                    first = -1;
                }
            }
        }
    }
}

void DeviceSession::SignalSettingsChanges(int slot, const DeviceSettings& before)
{
    const DeviceSettings& now = images_.Settings(slot);
    for (const SettingsField& f : kSettingsFields) {
        int first = -1;
        // The same sentinel walk over the field's bytes, which sit at f.offset in the flat
        // settings image.
        for (int k = 0; k <= f.width; ++k) {
            const bool differs = k < f.width && now[f.offset + k] != before[f.offset + k];
            if (differs && first < 0) {
                first = k;
            } else if (!differs && first >= 0) {
                emit SettingsFieldChanged(slot, static_cast<int>(f.id), first, k - first);
                first = -1;
            }
        }
    }
}

// Each batch raises the depth and its destructor lowers it again; a batch whose session_ is null
// ends nothing.
ChangeBatch::ChangeBatch(DeviceSession& session) : session_(&session) { ++session.batchDepth_; }

ChangeBatch::~ChangeBatch()
{
    if (session_) {
        session_->EndBatch();
    }
}

void DeviceSession::EndBatch()
{
    // An inner batch only lowers the depth; the outermost one does the flush.
    if (--batchDepth_ > 0) {
        return;
    }
    // Taken out first: a listener may write again, and that write is a batch
    // of its own.
    ++batchDepth_;
    // The curves first: the windows that hear of the change draw them.
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        curves_->Flush(slot);
    }
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        ChannelChanges& pending = pending_[static_cast<size_t>(slot)];
        // A slot with nothing pending is skipped and keeps its last signalled set and serial.
        if (!pending.device && pending.channels == std::array<uint8_t, kMaxChannels>{}) {
            continue;
        }
        ChannelChanges& signalled = signalled_[static_cast<size_t>(slot)];
        // Computed before the copy from pending, which would overwrite the serial; it counts the
        // flushes of this slot.
        const uint32_t serial = signalled.serial + 1;
        signalled = pending;
        signalled.serial = serial;
        pending = ChannelChanges{};
        if (signalled.device) {
            emit DeviceFieldsChanged(slot);
        }
        for (int c = 0; c < kMaxChannels; ++c) {
            // One channel may emit up to three signals, in the order block, EQ, FIR.
            const uint8_t change = signalled.channels[static_cast<size_t>(c)];
            if ((change & kChannelBlock) != 0) {
                emit ChannelBlockChanged(slot, c);
            }
            if ((change & kChannelEq) != 0) {
                emit ChannelEqChanged(slot, c);
            }
            if ((change & kChannelFir) != 0) {
                emit ChannelFirChanged(slot, c);
            }
        }
    }
    --batchDepth_;
}

void DeviceSession::NoteChannel(int slot, int channel, uint8_t change)
{
    // `at` throws for a slot or channel out of range; OR-ing merges repeated notes of the same
    // channel.
    uint8_t& pending = pending_.at(static_cast<size_t>(slot)).channels.at(static_cast<size_t>(channel));
    pending = static_cast<uint8_t>(pending | change);
}

void DeviceSession::FieldWritten(int slot, int field, int row, int first, int count, const ParameterRecord& before)
{
    // The channel bits are recorded before the field signal is emitted.
    NoteFieldChange(field, row, first, count, before, images_.Parameters(slot), pending_.at(static_cast<size_t>(slot)));
    emit ParameterFieldChanged(slot, field, row, first, count);
}

// After the record comparison, each channel's FIR name and taps are compared. The tap loop stops
// at the first difference, and any difference marks both FIR and EQ.
void DeviceSession::NoteImageChanges(int slot, const ParameterRecord& before, const DeviceWorkRecord& workBefore)
{
    NoteRecordChanges(before, images_.Parameters(slot), pending_.at(static_cast<size_t>(slot)));
    const DeviceWorkRecord& work = images_.Work(slot);
    for (int c = 0; c < kMaxChannels; ++c) {
        bool differs = work.FirNames[static_cast<size_t>(c)] != workBefore.FirNames[static_cast<size_t>(c)];
        for (int t = 0; t < kFirTapsPerChannel && !differs; ++t) {
            differs = work.FirTap(t, c) != workBefore.FirTap(t, c);
        }
        if (differs) {
            NoteChannel(slot, c, kChannelFir | kChannelEq);
        }
    }
}

} // namespace olvo
