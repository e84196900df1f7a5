/*
 * Moves device memory through the requester in pieces: WriteDeviceBlock and ReadDeviceBlock cut a
 * span into requests addressed by BlockParams, and every area reader and writer is built on them.
 * Record reads are held in a local vector until complete, then copied into the transfer buffer and
 * unpacked into the own or spare record. Results go back as bool and into the hub's
 * LastRequestStatus. FIR reads also tell the optional sink so a channel's response can be redrawn.
 */
#include "device/DeviceMemory.h"

#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/LinkHub.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

// Bytes 0..2 carry the address high byte first and bytes 3..4 the length; example: address
// 0x012345 with 384 bytes gives 01 23 45 01 80 00 00 00. Only the low 24 address bits and 16
// length bits are sent.
DeviceParams BlockParams(uint32_t address, uint32_t length)
{
    return {static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
            static_cast<uint8_t>(length >> 8),   static_cast<uint8_t>(length),       0,
            0,                                   0};
}

} // namespace

DeviceMemory::DeviceMemory(DeviceRequester& requester, const DeviceTable& devices, LinkHub& hub,
                           DeviceImages& images, FirResponseSink* firSink)
    : link_(requester), devices_(devices), hub_(hub), images_(images), firSink_(firSink)
{
}

bool DeviceMemory::WriteDeviceBlock(int slot, uint32_t address, std::span<const uint8_t> data)
{
    // Example: a 1920-byte program goes as 40 pieces of 48 over USB, or 5 of 384 otherwise.
    const size_t piece = devices_[slot].Link == LinkType::Usb ? kUsbWritePiece : kWritePiece;
    PayloadBuffer& payload = link_.Payload();
    for (size_t offset = 0; offset < data.size(); offset += piece) {
        const size_t length = std::min(piece, data.size() - offset);
        // A refused request sends nothing. Sending suspended by the caller
        // (a window refreshed from a recalled program) is no failure; a
        // device off line is: the block is not on it.
        if (link_.Refuses(slot)) {
            return link_.SendSuspended() && devices_[slot].Active;
        }
        // The requester's payload buffer is refilled for each piece before its request.
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), length, payload.begin());
        const DeviceParams params = BlockParams(address + static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
        if (link_.DeviceTransaction(slot, kCmdWriteMemory, params) != 0) {
            return false;
        }
    }
    return true;
}

bool DeviceMemory::ReadDeviceBlock(int slot, uint32_t address, std::span<uint8_t> out)
{
    LinkHub& hub = hub_;
    for (size_t offset = 0; offset < out.size(); offset += kReadPiece) {
        // Example: the 1920-byte program arrives as 768, 768 and 384 bytes; LastRequestStatus ends
        // with the last piece's result.
        const size_t length = std::min<size_t>(kReadPiece, out.size() - offset);
        if (link_.Refuses(slot)) {
            hub.LastRequestStatus = -1;  // nothing was read
            return false;
        }
        const DeviceParams params = BlockParams(address + static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
        const int result = link_.DeviceTransaction(slot, kCmdReadMemory, params);
        hub.LastRequestStatus = static_cast<int16_t>(result);
        if (result != 0) {
            return false;
        }
        // Reply bytes from index 4 on hold the data; the bytes before are skipped.
        std::copy_n(link_.Reply().begin() + 4, length, out.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return true;
}

bool DeviceMemory::ReadImage(int slot, uint32_t address, int length)
{
    // Read aside first: a failed read leaves the transfer buffer as it was.
    std::vector<uint8_t> image(static_cast<size_t>(length));
    if (!ReadDeviceBlock(slot, address, image)) {
        return false;
    }
    // Only the first length bytes of the transfer buffer change; the rest keep their earlier
    // contents.
    std::copy(image.begin(), image.end(), images_.Transfer().begin());
    return true;
}

bool DeviceMemory::WriteImage(int slot, uint32_t address, int length)
{
    const bool ok = WriteDeviceBlock(slot, address, std::span<const uint8_t>(images_.Transfer().data(),
                                                                             static_cast<size_t>(length)));
    // Whole-record writers report -1 for success here, as their callers expect.
    hub_.LastRequestStatus = ok ? -1 : 0;
    return ok;
}

bool DeviceMemory::ReadSettingsRecord(int slot, int option)
{
    if (!ReadImage(slot, kSettingsAddress, kSettingsSize)) {
        return false;
    }
    images_.UnpackSettingsRecord(slot, option);
    return true;
}

bool DeviceMemory::WriteSettingsRecord(int slot, int option)
{
    // Packing first puts the record image at the start of the transfer buffer, which WriteImage
    // sends.
    images_.PackSettingsRecord(slot, option);
    return WriteImage(slot, kSettingsAddress, kSettingsSize);
}

bool DeviceMemory::ReadParameterRecord(int slot, int option)
{
    if (!ReadImage(slot, kProgramAddress, kParameterImageSize)) {
        return false;
    }
    images_.UnpackParameterRecord(slot, option);
    return true;
}

bool DeviceMemory::WriteParameterRecord(int slot, int option)
{
    images_.PackParameterRecord(slot, option);
    return WriteImage(slot, kProgramAddress, kParameterImageSize);
}

std::string DeviceMemory::GetProgramName(int slot) const
{
    std::string name;
    // Built from the record held in memory, not read from the device; every column byte is taken,
    // then blanks are trimmed.
    for (int k = 0; k < param::ProgramName.cols; ++k) {
        name.push_back(static_cast<char>(images_.Parameters(slot).Elem(param::ProgramName, k)));
    }
    return TrimBlanks(std::move(name));
}

bool DeviceMemory::ReadProgramSlotName(int slot, int s)
{
    std::array<uint8_t, kProgramSlotNameBytes> data{};
    if (!ReadDeviceBlock(slot, ProgramSlotAddress(s), data) || s < 0 || s >= kProgramSlotCount) {
        return false;
    }
    DeviceWorkRecord& work = images_.Work(slot);
    // The first 16 bytes are the name and byte 16 the flag byte.
    work.ProgramSlotNames[static_cast<size_t>(s)] = std::string(data.begin(), data.begin() + 16);
    work.ProgramSlotFlags[static_cast<size_t>(s)] = data[16];
    return true;
}

bool DeviceMemory::ReadProgramSlot(int slot, int s)
{
    if (!ReadImage(slot, ProgramSlotAddress(s), kParameterImageSize)) {
        return false;
    }
    // A stored program always lands in the spare record, so the device's current program stays as
    // it was.
    images_.UnpackParameterRecord(slot, kSpareRecord);
    return true;
}

bool DeviceMemory::ReadProgramSlotLock(int slot, int s)
{
    std::array<uint8_t, 8> data{};
    // Eight contiguous bytes from the password's offset inside stored program s: six password
    // bytes, then the two lock-mask bytes, each copied to the hub.
    if (!ReadDeviceBlock(slot, ProgramSlotAddress(s) + static_cast<uint32_t>(param::ProgramPassword.image), data)) {
        return false;
    }
    LinkHub& hub = hub_;
    std::copy_n(data.begin(), 6, hub.SlotPasswordRead.begin());
    std::copy_n(data.begin() + 6, 2, hub.SlotLockMaskRead.begin());
    return true;
}

bool DeviceMemory::ReadChannelFir(int slot, int c)
{
    std::vector<uint8_t> block(kFirBytes);
    if (!ReadDeviceBlock(slot, ChannelFirAddress(c), block)) {
        return false;
    }
    TakeChannelFirBytes(block, images_.Work(slot), c);
    // Input channels, below kFirstOutputChannel, always redraw; an output redraws only when its
    // crossover mode element, indexed from the first output channel, is 2 or 3. Without a sink
    // nothing is redrawn, but the taps are still stored.
    bool redraw = c < kFirstOutputChannel;
    if (!redraw) {
        const int mode = images_.Parameters(slot).Elem(param::OutputXoverMode, c - kFirstOutputChannel);
        redraw = mode == 2 || mode == 3;  // the output's FIR modes
    }
    if (redraw && firSink_) {
        firSink_->UpdateChannelFirResponse(slot, c);
    }
    return true;
}

bool DeviceMemory::WriteChannelFir(int slot, int c)
{
    // The taps are taken from the work record and written with the link's piece size, like any
    // block.
    return WriteDeviceBlock(slot, ChannelFirAddress(c), ChannelFirBytes(images_.Work(slot), c));
}

} // namespace olvo
