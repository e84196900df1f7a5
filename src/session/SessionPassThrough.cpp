/*
 * Passes a wizard request through to a device. For a memory write, the same bytes are first copied
 * into the settings, program and FIR images, so the images match what the device will hold. Copies
 * of the settings and the parameter record taken beforehand let the change signals report exactly
 * the fields that moved, after the request has run. MirrorMemoryWrite sorts each byte into an
 * image by its address.
 */
#include "session/DeviceSession.h"

#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace olvo {

// A request the wizard link passes through, its memory writes mirrored into
// the images.

PassThroughAnswer DeviceSession::PassThrough(int slot, uint8_t command, const DeviceParams& params,
                                             std::span<const uint8_t> payload)
{
    PassThroughAnswer answer;
    // A refused device returns an answer with sent false, and nothing is sent.
    if (requester_->Refuses(slot)) {
        return answer;
    }
    PayloadBuffer& buffer = Requester().Payload();
    // An oversized payload throws before the requester's buffer is touched.
    if (payload.size() > buffer.size()) {
        throw std::out_of_range("pass-through payload");
    }
    std::copy(payload.begin(), payload.end(), buffer.begin());
    // The batch holds curve computation until this request and its signals are done.
    const ChangeBatch batch(*this);
    // A memory write changes the image as it changes the device; the
    // listeners hear of it after the request, as of a field write.
    const bool mirrored = command == kCmdWriteMemory;
    std::optional<ParameterRecord> programBefore;
    std::optional<DeviceSettings> settingsBefore;
    uint16_t firs = 0;
    if (mirrored) {
        programBefore = images_.Parameters(slot);
        settingsBefore = images_.Settings(slot);
        // The address is three big-endian bytes and the length is two. For example, params 0x01
        // 0x20 0x00 0x00 0x10 give address 0x012000 and length 16. The length is clipped to the
        // payload that was actually given.
        const uint32_t address = static_cast<uint32_t>(params[0] << 16 | params[1] << 8 | params[2]);
        const size_t length = std::min<size_t>(static_cast<size_t>(params[3] << 8 | params[4]), payload.size());
        firs = MirrorMemoryWrite(slot, address, payload.first(length));
    }
    answer.sent = true;
    answer.result = Record(Requester().DeviceTransaction(slot, command, params));
    const int length = std::min(ReplyLength(command, params), kReplyBufferSize);
    // The reply is kept only when the request succeeded, the device is still active, and a
    // positive length is expected, capped at the reply buffer.
    if (answer.result == RequestResult::Ok && devices_[slot].Active && length > 0) {
        const ReplyBuffer& reply = requester_->Reply();
        answer.reply.assign(reply.begin(), reply.begin() + length);
    }
    if (mirrored) {
        SignalSettingsChanges(slot, *settingsBefore);
        SignalParameterChanges(slot, *programBefore);
        // Every channel whose taps were written gets its FIR response recomputed and a note.
        for (int c = 0; c < kMaxChannels; ++c) {
            if ((firs >> c) & 1u) {
                RecomputeFirResponse(slot, c);
                NoteChannel(slot, c, kChannelFir | kChannelEq);
            }
        }
    }
    emit CommandSent(slot, command, CodeOf(answer.result));
    return answer;
}

// The program record is packed into its byte image, patched byte by byte, and unpacked only once
// at the end, and only if touched. Settings bytes are indexed by their address itself, and the
// forced byte is never overwritten.
uint16_t DeviceSession::MirrorMemoryWrite(int slot, uint32_t address, std::span<const uint8_t> bytes)
{
    uint16_t firs = 0;
    ParameterImage program{};
    PackParameterImage(images_.Parameters(slot), program.data());
    bool programTouched = false;
    DeviceWorkRecord& work = images_.Work(slot);
    for (size_t k = 0; k < bytes.size(); ++k) {
        const uint32_t at = address + static_cast<uint32_t>(k);
        if (at < kSettingsAddress + kSettingsSize) {
            if (at != static_cast<uint32_t>(kSettingsForcedByte)) {
                images_.Settings(slot)[static_cast<int>(at)] = bytes[k];
            }
        } else if (at >= kProgramAddress && at < kProgramAddress + kParameterImageSize) {
            program[at - kProgramAddress] = bytes[k];
            programTouched = true;
        } else if (at >= kFirAddress && at < ChannelFirAddress(kMaxChannels)) {
            // Each channel takes kFirBytes and each tap three bytes, high byte first. For example,
            // offset 4 is channel 0, tap 1, shift 8, which is the middle byte.
            const uint32_t offset = at - kFirAddress;
            const int channel = static_cast<int>(offset / kFirBytes);
            const int tap = static_cast<int>(offset % kFirBytes / 3);
            const int shift = 8 * (2 - static_cast<int>(offset % 3));
            const auto code = static_cast<uint32_t>(work.FirTap(tap, channel));
            work.FirTap(tap, channel) =
                static_cast<int32_t>((code & ~(0xFFu << shift) & 0xFFFFFFu) | (uint32_t{bytes[k]} << shift));
            firs = static_cast<uint16_t>(firs | (1u << channel));
        }
        // Stored programs and the rest of the memory have no image here.
    }
    if (programTouched) {
        UnpackParameterImage(program.data(), images_.Parameters(slot));
    }
    return firs;
}

} // namespace olvo
