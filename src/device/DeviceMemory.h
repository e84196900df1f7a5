#pragma once
// Moving blocks of device memory: the block writer that cuts any block into
// pieces that fit a frame, the multi-piece reader, and the readers and
// writers of each area (settings, current program, stored programs, program
// names and locks, FIR taps).
//
// A transfer counts as done only when every piece really went over the link:
// a request that the routine refuses (device inactive, sending suspended) is
// a failed piece here, and a record is unpacked only from a complete read.

#include "device/DeviceImages.h"
#include "device/MemoryMap.h"

#include <cstdint>
#include <span>
#include <string>

namespace olvo {

class DeviceRequester;
class DeviceTable;
class LinkHub;

constexpr int kReadPiece = 768;
constexpr int kUsbWritePiece = 48;
constexpr int kWritePiece = 384;

// Told when a channel's FIR taps have been read, so its response is redrawn.
// Only the device session implements it, and signals the new curves.
class FirResponseSink {
public:
    virtual ~FirResponseSink() = default;
    virtual void UpdateChannelFirResponse(int slot, int channel) = 0;
};

class DeviceMemory {
public:
    DeviceMemory(DeviceRequester& requester, const DeviceTable& devices, LinkHub& hub, DeviceImages& images,
                 FirResponseSink* firSink = nullptr);

    // True when every piece was accepted; a failed piece ends the block (the
    // pieces before it stay written). An empty block sends nothing: true.
    bool WriteDeviceBlock(int slot, uint32_t address, std::span<const uint8_t> data);
    // Reads out.size() bytes in pieces of at most 768; true when all arrived.
    // Every piece's result goes to LastRequestStatus.
    bool ReadDeviceBlock(int slot, uint32_t address, std::span<uint8_t> out);

    // Whole records through the transfer buffer; option 0 the device's own
    // record, any other the spare one. Readers leave the record untouched
    // unless the whole image arrived; writers store their result in
    // LastRequestStatus as -1 ok, 0 failed.
    bool ReadSettingsRecord(int slot, int option);
    bool WriteSettingsRecord(int slot, int option);
    bool ReadParameterRecord(int slot, int option);
    bool WriteParameterRecord(int slot, int option);

    // The current program's name, trimmed.
    std::string GetProgramName(int slot) const;

    // Stored program s: its name and flag byte into the work record (only
    // for s below 51), its whole image into the spare program record, its
    // password and lock mask.
    bool ReadProgramSlotName(int slot, int s);
    bool ReadProgramSlot(int slot, int s);
    bool ReadProgramSlotLock(int slot, int s);

    // The 512 taps of channel c between device and work record.
    bool ReadChannelFir(int slot, int c);
    bool WriteChannelFir(int slot, int c);

private:
    bool ReadImage(int slot, uint32_t address, int length);
    bool WriteImage(int slot, uint32_t address, int length);

    DeviceRequester& link_;
    const DeviceTable& devices_;
    LinkHub& hub_;
    DeviceImages& images_;
    FirResponseSink* firSink_;
};

} // namespace olvo
