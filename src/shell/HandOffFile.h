#pragma once
// The hand-off file "Bin/bin.ini": the binary snapshot of one device that
// the main program leaves for the wizard it starts for one channel, and
// writes again before each notification. Little-endian, record by record:
// device index, channel, the link mark 0x90, the server port, the main
// window's handle, the device record, the packed settings and program
// images as one encoded 4,096-byte block (highest index, 4095, the bytes),
// the work record and the language word.
//
// The file never carries a password: the administrator, user and program
// password bytes of the block are written as zeros.

#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/DeviceWorkRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace olvo {

class DeviceSession;

struct HandOffContent {
    int16_t device = 0;
    int16_t channel = 0;
    uint8_t mark = 0x90;
    int32_t port = 0;
    int32_t windowHandle = 0;
    DeviceRecord record;
    ImageBlock image{};   // settings at 0..191, program image at 192..2111, the rest 0
    DeviceWorkRecord work;
    int16_t language = 0;
};

QByteArray EncodeHandOffFile(const HandOffContent& content);
// The content, or nothing when the file is short, damaged, carries another
// mark or size mark, or names a device outside 1..32 or a channel above 15
// (the wizard's own limits).
std::optional<HandOffContent> DecodeHandOffFile(const QByteArray& bytes);

// The file's content for the device's channel, from the session's images,
// with the password bytes zeroed.
HandOffContent CollectHandOff(const DeviceSession& session, int slot, int channel, int port, int32_t windowHandle,
                              int16_t language);

// Writes the file in place of any previous one; false when it could not be
// written (the previous file is then unchanged).
bool WriteHandOffFile(const QString& path, const HandOffContent& content);

} // namespace olvo
