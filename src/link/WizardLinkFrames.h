#pragma once
// The link frames between the main program and the auto-EQ wizard, as pure
// codecs: the request codes, the length rules of every code, the FIR and PEQ
// upload blocks, the wrapped device command of code 13, the answers and the
// notification, and the filter that drops repeated request numbers.
//
// Frame: byte 0 device index (1..32), byte 1 0x90, byte 2 the code, bytes
// 3..4 a big-endian value or length, byte 5 a parameter, data from byte 6.
// Nothing here trusts a frame: every decoder checks the length its code
// needs before it reads a byte.

#include "device/DeviceRequester.h"
#include "dsp/FirDesign.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace olvo {

constexpr uint8_t kLinkMark = 0x90;
constexpr int kLinkHeaderSize = 6;

enum LinkCommand : uint8_t {
    kLinkDeviceCommand = 13,
    kLinkEqEnable = 30,
    kLinkFirEnable = 31,
    kLinkPeqUpload = 33,
    kLinkFirUpload = 34,
    kLinkNotify = 35,
    kLinkLockQuery = 36,
};

constexpr int kUploadTaps = 512;
constexpr int kFirUploadBytes = 3 * kUploadTaps;
constexpr int kPeqRecordBytes = 5;
// The largest magnitude a tap may have; codes hold coefficient x 2^21.
constexpr double kTapPeakLimit = 4.0;
constexpr double kTapCodeScale = 2097152.0;
constexpr int32_t kLargestTapCode = 8388607;

using UploadTaps = std::array<double, kUploadTaps>;

// Bytes 3..4 of a frame as a number; 0 when the frame is shorter.
int FrameValue(const QByteArray& frame);
// The frame is at least a header and names this client and the link mark.
bool FrameAddressedTo(const QByteArray& frame, int client);
// The frame has exactly the length its code requires (codes 30, 31, 35, 36:
// 6 bytes; 33, 34: N + 6 with N = bytes 3..4). Code 13 has its own rules.
bool FrameLengthFits(const QByteArray& frame);

// Bytes 0..4 of the request followed by `value` (the answers of 30, 31, 33,
// 34, 36). Empty when the request is shorter than 5 bytes.
QByteArray StatusAnswer(const QByteArray& request, uint8_t value);

// Code 34's data (up to 1,536 bytes; missing bytes read as 0, extra bytes
// are not used) as 512 taps.
UploadTaps DecodeFirUploadBlock(std::span<const uint8_t> data);
// The inverse for one tap is the device's tap code, EncodeFirTapCode.
// Taps scaled down so that no magnitude exceeds 4.0 (unchanged when none does).
UploadTaps LimitTapPeak(const UploadTaps& taps);
std::vector<uint8_t> EncodeFirUploadBlock(const UploadTaps& taps);

// One band record of code 33.
struct PeqBandRecord {
    uint8_t type = 0;
    uint8_t freqHigh = 0;
    uint8_t freqLow = 0;
    uint8_t q = 0;
    uint8_t gain = 0;  // bit 7: a band the correction does not use
};
// Whole records of the data; a trailing partial record is dropped.
std::vector<PeqBandRecord> DecodePeqUploadBlock(std::span<const uint8_t> data);

// The device command carried by a code-13 frame.
struct WrappedDeviceCommand {
    uint8_t command = 0;
    DeviceParams params{};
    std::vector<uint8_t> payload;  // the bytes the request routine sends from its payload buffer
    int answerLength = 0;          // L of bytes 6..7
};
// Nothing when the frame is too short for the bytes its command uses, when a
// memory write does not fit the payload buffer, or when L is below 8 or asks
// for more reply than a device reply holds.
std::optional<WrappedDeviceCommand> ParseDeviceCommandFrame(const QByteArray& frame);
// The answer of code 13: bytes 0..4 of the request, the active byte, bytes
// 6..7 of the request, then the first L - 8 bytes of `reply` (0 where the
// reply has fewer).
QByteArray DeviceCommandAnswer(const QByteArray& request, const WrappedDeviceCommand& command, bool active,
                               std::span<const uint8_t> reply);

// The 6-byte notification [device, mark, code, 0, 0, value] and the check of
// its echo (bytes 0..2 as sent).
QByteArray NotificationFrame(int device, uint8_t mark, uint8_t code, uint8_t value);
bool IsNotificationEcho(const QByteArray& answer, int device, uint8_t code);

// The duplicate filter: a request is executed only when its number is above
// `last`, the number of the client's last executed request (0 after a
// connect); `last` then becomes the number. False: drop the request.
bool AcceptRequestNumber(double& last, double number);

} // namespace olvo
