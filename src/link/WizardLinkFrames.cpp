/*
 * Builds and checks the frames of the wizard link: notification and status frames with a fixed
 * header, upload blocks of FIR taps and PEQ records, and code-13 frames that wrap a device command
 * to be answered. Counts inside frames are big-endian, high byte first.
 */
#include "link/WizardLinkFrames.h"

#include <algorithm>
#include <cmath>

namespace olvo {

namespace {

uint8_t At(const QByteArray& frame, int i) { return static_cast<uint8_t>(frame[i]); }

// Bytes of a code-13 frame up to the last one its command uses.
constexpr int kWrappedHeader = 12;      // frame bytes 0..11, up to the command code
constexpr int kMemoryWriteData = 17;    // command 21: data from byte 17
constexpr int kAnswerHeader = 8;

int NeededLength(uint8_t command)
{
    switch (command) {
    case 10: return 21;
    case kCmdWriteMemory: return kMemoryWriteData;
    case 39: return 30;
    default: return 20;
    }
}

} // namespace

// Bytes 3 and 4 read as a big-endian value, e.g. 0x01 0x2C gives 300; the result is 0 for a frame
// too short to hold them.
int FrameValue(const QByteArray& frame)
{
    return frame.size() < 5 ? 0 : At(frame, 3) * 256 + At(frame, 4);
}

bool FrameAddressedTo(const QByteArray& frame, int client)
{
    return frame.size() >= 3 && At(frame, 0) == client && At(frame, 1) == kLinkMark;
}

bool FrameLengthFits(const QByteArray& frame)
{
    if (frame.size() < kLinkHeaderSize) {
        return false;
    }
    // A fixed-size code must be exactly the header. An upload code must be the header plus the
    // byte count that FrameValue gives. Any other code fails.
    switch (At(frame, 2)) {
    case kLinkEqEnable:
    case kLinkFirEnable:
    case kLinkNotify:
    case kLinkLockQuery:
        return frame.size() == kLinkHeaderSize;
    case kLinkPeqUpload:
    case kLinkFirUpload:
        return frame.size() == FrameValue(frame) + kLinkHeaderSize;
    default:
        return false;
    }
}

QByteArray StatusAnswer(const QByteArray& request, uint8_t value)
{
    // The answer is the request's first five bytes followed by one status byte, six bytes in all;
    // a shorter request gives an empty answer.
    if (request.size() < 5) {
        return {};
    }
    QByteArray answer = request.left(5);
    answer.append(static_cast<char>(value));
    return answer;
}

UploadTaps DecodeFirUploadBlock(std::span<const uint8_t> data)
{
    // Shorter data is padded with zero bytes, and longer data is cut to kFirUploadBytes.
    std::array<uint8_t, kFirUploadBytes> b{};
    std::copy_n(data.begin(), std::min<size_t>(data.size(), b.size()), b.begin());
    UploadTaps taps{};
    for (int t = 0; t < kUploadTaps; ++t) {
        const size_t i = static_cast<size_t>(3 * t);
        // Each tap takes three bytes, high first. A code above kLargestTapCode reads as negative,
        // v - 16777216, so 16777215 would give -1 / kTapCodeScale.
        const int32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        taps[static_cast<size_t>(t)] = v > kLargestTapCode ? -(16777216.0 - v) / kTapCodeScale : v / kTapCodeScale;
    }
    return taps;
}

UploadTaps LimitTapPeak(const UploadTaps& taps)
{
    double peak = 0.0;
    for (double t : taps) {
        peak = std::max(peak, std::fabs(t));
    }
    // All taps share one factor, so the largest magnitude becomes exactly kTapPeakLimit. A set
    // within the limit, all zeros included, is returned as it is.
    if (peak <= kTapPeakLimit) {
        return taps;
    }
    UploadTaps scaled{};
    for (size_t i = 0; i < taps.size(); ++i) {
        scaled[i] = taps[i] * (kTapPeakLimit / peak);
    }
    return scaled;
}

std::vector<uint8_t> EncodeFirUploadBlock(const UploadTaps& taps)
{
    std::vector<uint8_t> out;
    out.reserve(kFirUploadBytes);
    for (double t : taps) {
        const int32_t code = EncodeFirTapCode(t);
        // This is the layout DecodeFirUploadBlock reads: the low 24 bits of each code, high byte
        // first.
        out.push_back(static_cast<uint8_t>((code >> 16) & 0xFF));
        out.push_back(static_cast<uint8_t>((code >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    return out;
}

std::vector<PeqBandRecord> DecodePeqUploadBlock(std::span<const uint8_t> data)
{
    std::vector<PeqBandRecord> records;
    // Each record takes five bytes, and a trailing partial record is dropped; e.g. 12 bytes give
    // two records.
    for (size_t i = 0; i + kPeqRecordBytes <= data.size(); i += kPeqRecordBytes) {
        records.push_back({data[i], data[i + 1], data[i + 2], data[i + 3], data[i + 4]});
    }
    return records;
}

std::optional<WrappedDeviceCommand> ParseDeviceCommandFrame(const QByteArray& frame)
{
    if (frame.size() < kWrappedHeader) {
        return std::nullopt;
    }
    WrappedDeviceCommand c;
    c.command = At(frame, 11);
    // Bytes 6 and 7 give the answer length, which must hold the 8-byte answer header and at most
    // kReplyBufferSize reply bytes.
    c.answerLength = At(frame, 6) * 256 + At(frame, 7);
    if (c.answerLength < kAnswerHeader || c.answerLength - kAnswerHeader > kReplyBufferSize ||
        frame.size() < NeededLength(c.command)) {
        return std::nullopt;
    }
    switch (c.command) {
    case 10:
    case 39: {
        // Commands 10 and 39 carry 9 and 18 payload bytes from byte 12, which NeededLength has
        // checked (21 and 30 bytes).
        const int count = c.command == 10 ? 9 : 18;
        for (int i = 0; i < count; ++i) {
            c.payload.push_back(At(frame, 12 + i));
        }
        break;
    }
    case kCmdWriteMemory: {
        // Bytes 15 and 16 hold the data count, so the five params include those two bytes; e.g. a
        // count of 4 needs a 21-byte frame.
        const int n = At(frame, 15) * 256 + At(frame, 16);
        if (n > kPayloadBufferSize || frame.size() < kMemoryWriteData + n) {
            return std::nullopt;
        }
        for (int i = 0; i < 5; ++i) {
            c.params[static_cast<size_t>(i)] = At(frame, 12 + i);
        }
        for (int i = 0; i < n; ++i) {
            c.payload.push_back(At(frame, kMemoryWriteData + i));
        }
        break;
    }
    default:
        // Any other command has eight params from byte 12, covered by the 20-byte minimum.
        for (int i = 0; i < 8; ++i) {
            c.params[static_cast<size_t>(i)] = At(frame, 12 + i);
        }
        break;
    }
    return c;
}

QByteArray DeviceCommandAnswer(const QByteArray& request, const WrappedDeviceCommand& command, bool active,
                               std::span<const uint8_t> reply)
{
    // answerLength must be at least 8, as ParseDeviceCommandFrame ensures, so bytes 5..7 exist;
    // bytes past the reply stay zero.
    QByteArray answer(command.answerLength, '\0');
    for (int i = 0; i < 5 && i < request.size(); ++i) {
        answer[i] = request[i];
    }
    answer[5] = static_cast<char>(active ? 1 : 0);
    answer[6] = request.size() > 6 ? request[6] : '\0';
    answer[7] = request.size() > 7 ? request[7] : '\0';
    // A longer reply is cut to the room after the 8-byte header.
    const size_t n = std::min(reply.size(), static_cast<size_t>(command.answerLength - kAnswerHeader));
    for (size_t i = 0; i < n; ++i) {
        answer[static_cast<qsizetype>(kAnswerHeader + i)] = static_cast<char>(reply[i]);
    }
    return answer;
}

QByteArray NotificationFrame(int device, uint8_t mark, uint8_t code, uint8_t value)
{
    QByteArray frame(kLinkHeaderSize, '\0');
    frame[0] = static_cast<char>(device);
    frame[1] = static_cast<char>(mark);
    frame[2] = static_cast<char>(code);
    // Bytes 3 and 4 stay zero, so FrameValue of a notification is 0.
    frame[5] = static_cast<char>(value);
    return frame;
}

bool IsNotificationEcho(const QByteArray& answer, int device, uint8_t code)
{
    return answer.size() >= 3 && At(answer, 0) == device && At(answer, 1) == kLinkMark && At(answer, 2) == code;
}

bool AcceptRequestNumber(double& last, double number)
{
    // Only a strictly larger number is taken; an equal or smaller number, or NaN, leaves `last`
    // unchanged. For example, with last at 5, 5 is rejected and 6 is taken.
    if (!(number > last)) {
        return false;
    }
    last = number;
    return true;
}

} // namespace olvo
