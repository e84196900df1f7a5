#pragma once
// Pieces that the files of both programs share: a block passed through the
// packing object as session, project and hand-off files store it, and the
// check that a device record read from such a file holds values the program
// writes.

#include "device/DeviceTable.h"
#include "device/RecordStream.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace olvo {

// Int16 highest index, Int16 size mark, the encoded bytes.
void WriteEncodedBlock(RecordWriter& w, const QByteArray& block, int16_t sizeMark);
// The decoded block; nothing unless it holds exactly sizeMark + 1 bytes.
std::optional<QByteArray> ReadEncodedBlock(RecordReader& r, int16_t sizeMark);

// A device record read from a file can be used without further checks: its
// link type, model code and tile cells are values the program writes.
bool DeviceRecordFitsTables(const DeviceRecord& r);

} // namespace olvo
