#pragma once
// The seam between the operations that talk to a device and the one request
// routine that does the talking. Record writers and transfers are written
// against this, so they can be exercised with a fake in tests.

#include <array>
#include <cstdint>

namespace olvo {

// The command numbers the programs send.
constexpr uint8_t kCmdIdentify = 0;
constexpr uint8_t kCmdMute = 3;
constexpr uint8_t kCmdGain = 4;
constexpr uint8_t kCmdPolarity = 5;
constexpr uint8_t kCmdDelay = 6;
constexpr uint8_t kCmdRouting = 7;       // a routing or output-sum crossing
constexpr uint8_t kCmdEqBypass = 8;
constexpr uint8_t kCmdPeqBand = 9;
constexpr uint8_t kCmdCompressor = 10;   // long: nine payload bytes
constexpr uint8_t kCmdLimiter = 11;
constexpr uint8_t kCmdNoiseGate = 13;
constexpr uint8_t kCmdLinkHandshake = 15;
constexpr uint8_t kCmdApplyFilterData = 16;
constexpr uint8_t kCmdEqMode = 17;       // input EQ mode, output crossover mode
constexpr uint8_t kCmdHardLimiter = 18;
constexpr uint8_t kCmdReadMemory = 20;
constexpr uint8_t kCmdWriteMemory = 21;
constexpr uint8_t kCmdStatus = 27;
constexpr uint8_t kCmdFirBypass = 33;
constexpr uint8_t kCmdLoudness = 34;
constexpr uint8_t kCmdGenerator = 36;    // the five generator bytes at once

constexpr int kPayloadBufferSize = 801;
constexpr int kReplyBufferSize = 2049;

using DeviceParams = std::array<uint8_t, 8>;

// What a request, or a transfer of several, came to. The request routine
// itself answers 0 (done, or refused) or -1 (failed); everything above it
// speaks this type.
enum class RequestResult { Ok, Failed };
constexpr RequestResult ResultOf(int code) { return code == -1 ? RequestResult::Failed : RequestResult::Ok; }
constexpr RequestResult ResultOf(bool done) = delete;  // a transfer's bool says done: TransferResult
constexpr RequestResult TransferResult(bool done) { return done ? RequestResult::Ok : RequestResult::Failed; }
constexpr int CodeOf(RequestResult result) { return result == RequestResult::Failed ? -1 : 0; }
using PayloadBuffer = std::array<uint8_t, kPayloadBufferSize>;
using ReplyBuffer = std::array<uint8_t, kReplyBufferSize>;

class DeviceRequester {
public:
    virtual ~DeviceRequester() = default;

    // Sends one command to the device in slot and waits for its reply.
    // 0 = success, or the request was refused (device inactive, sending
    // suspended): callers that must know whether the device is on line test
    // its Active flag. -1 = failure; the device has been taken off line.
    virtual int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) = 0;

    // Data of the long commands, filled by the caller before the request.
    virtual PayloadBuffer& Payload() = 0;
    // The last reply, byte 0 first; bytes past its length keep older contents.
    virtual const ReplyBuffer& Reply() const = 0;
    // True when DeviceTransaction would refuse the slot's requests now
    // (nothing sent, result 0): transfers count such a piece as failed.
    virtual bool Refuses(int /*slot*/) const { return false; }
};

} // namespace olvo
