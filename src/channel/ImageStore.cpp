/*
 * Thin helpers over the device session that every command family shares. Reads go to the slot's
 * parameter record, and each write passes WriteMode::ImageOnly. StoreBit reads the whole mask
 * byte, changes one bit and writes the byte back.
 */
#include "channel/ImageStore.h"

#include "common/ChannelLabels.h"
#include "device/BitPacking.h"
#include "session/DeviceSession.h"

namespace olvo {

const ParameterRecord& ImageStore::Record(int slot) const { return store_.Parameters(slot); }

void ImageStore::Store(int slot, const ParamField& field, int row, int col, uint8_t value)
{
    store_.SetParameterCell(slot, field, row, col, value, WriteMode::ImageOnly);
}

void ImageStore::StoreBit(int slot, const ParamField& mask, int bit, int value)
{
    uint8_t byte = Record(slot)[mask.record];
    SetBit(bit, value, byte);
    Store(slot, mask, 0, 0, byte);
}

void ImageStore::MarkOutputEdited(int slot, int channel)
{
    if (IsOutput(channel)) {
        // Work words are indexed from the first output, so channel 4 marks index 0 and channel 11
        // marks index 7.
        store_.SetWorkWord(slot, WorkWord::OutputMark, channel - 4, 1);
    }
}

} // namespace olvo
