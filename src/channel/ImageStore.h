#pragma once
// The image edits every command family makes before its own command carries
// them to the device: a cell, or one bit of a mask, written into the image
// only; an output's edited mark set in the work record.

#include "device/ParameterRecord.h"

#include <cstdint>

namespace olvo {

class DeviceSession;

class ImageStore {
protected:
    explicit ImageStore(DeviceSession& session) : store_(session) {}

    const ParameterRecord& Record(int slot) const;
    void Store(int slot, const ParamField& field, int row, int col, uint8_t value);
    void StoreBit(int slot, const ParamField& mask, int bit, int value);
    void MarkOutputEdited(int slot, int channel);

private:
    DeviceSession& store_;
};

} // namespace olvo
