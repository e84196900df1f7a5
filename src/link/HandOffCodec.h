#pragma once
// The hand-off file "Bin/bin.ini": the binary snapshot of one device that
// the main program leaves for the wizard it starts for one channel, and
// writes again before each notification. Little-endian, record by record:
// device index, channel, the link mark 0x90, the server port, the main
// window's handle, the device record, the packed settings and program
// images as one encoded 4,096-byte block (highest index, 4095, the bytes),
// the work record and the language word.
//
// The main program writes it (shell/HandOffFile.h); the wizard reads it and
// deletes it after every read.

#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/DeviceWorkRecord.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace olvo {

// The file's place below the program folder.
inline constexpr char kHandOffFile[] = "/Bin/bin.ini";

// The largest channel index the file may carry.
constexpr int kHandOffMaxChannel = 15;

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
// mark or size mark, or names a device outside 1..32 or a channel outside
// 0..15.
std::optional<HandOffContent> DecodeHandOffFile(const QByteArray& bytes);

} // namespace olvo
