#pragma once
// The seam between the operations that talk to a device and the one request
// routine that does the talking. Record writers and transfers are written
// against this, so they can be exercised with a fake in tests.

#include "device/DeviceProtocol.h"

#include <array>
#include <cstdint>

namespace olvo {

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
    // (nothing sent, result 0): transfers count such a piece as failed,
    // unless the refusal is only SendSuspended().
    virtual bool Refuses(int /*slot*/) const { return false; }
    // True while the caller has suspended sending: a request then sends
    // nothing and reports success, as the caller asked for nothing to go out.
    virtual bool SendSuspended() const { return false; }
    // One try at a command the device may not know (the usage lock's read
    // when a device connects): never takes the device off line, tells no
    // one. The number of reply bytes now in Reply() (the command's whole
    // reply, or the 5-byte acknowledgement of a device that does not know
    // the command), 0 when refused now (nothing sent), -1 when nothing came.
    // A routine without such a try (a test's fake) makes an ordinary request.
    virtual int ProbeTransaction(int slot, uint8_t command, const DeviceParams& params);
};

} // namespace olvo
