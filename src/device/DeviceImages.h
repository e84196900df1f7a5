#pragma once
// The per-device images and records of the main program, for slots 0..32
// (slot 0 holds no device but is a valid index), with the spare records
// through which a caller handles an image from a file, a backup or a stored
// program without touching a device's own record, the work records, and the
// one shared
// transfer buffer between the codecs and device or file I/O.

#include "device/DeviceSettings.h"
#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace olvo {

constexpr int kTransferBufferSize = 4096;
// Files that hold both images put the settings at 0..191 and the program at
// 192..2111 of a block of this size; the rest is 0.
constexpr int kImageBlockSize = 4096;
constexpr int kImageBlockParameterStart = kSettingsSize;
constexpr int kImageBlockUsed = kImageBlockParameterStart + kParameterImageSize;

// Option argument of the codecs: 0 the device's own record, any other value
// the spare record.
constexpr int kOwnRecord = 0;
constexpr int kSpareRecord = 1;

using TransferBuffer = std::array<uint8_t, kTransferBufferSize>;
using ImageBlock = std::array<uint8_t, kImageBlockSize>;

class DeviceImages {
public:
    DeviceImages();
    ~DeviceImages();
    DeviceImages(const DeviceImages&) = delete;
    DeviceImages& operator=(const DeviceImages&) = delete;

    // Slot outside 0..32: std::out_of_range, nothing changed.
    DeviceSettings& Settings(int slot);
    const DeviceSettings& Settings(int slot) const;
    DeviceSettings& SpareSettings();
    ParameterRecord& Parameters(int slot);
    const ParameterRecord& Parameters(int slot) const;
    ParameterRecord& SpareParameters();

    DeviceWorkRecord& Work(int slot);
    const DeviceWorkRecord& Work(int slot) const;

    TransferBuffer& Transfer();
    const TransferBuffer& Transfer() const;

    // Transfer bytes 0..191 into the device's settings (option 0) or the spare
    // settings; byte 95 of the target is then 0.
    void UnpackSettingsRecord(int slot, int option);
    // The device's settings (option 0) or the spare settings into transfer
    // bytes 0..191, unchanged.
    void PackSettingsRecord(int slot, int option);
    // Transfer bytes 0..1919 as a program image into the device's record
    // (option 0) or the spare record; record bytes the image does not carry
    // keep their values.
    void UnpackParameterRecord(int slot, int option);
    // The device's record (option 0) or the spare record into transfer bytes
    // 0..1919 as a program image.
    void PackParameterRecord(int slot, int option);

    // Both images of a slot in the combined block of the files, through the
    // transfer buffer as the codecs use it.
    ImageBlock PackImageBlock(int slot, int option);
    void UnpackImageBlock(const ImageBlock& block, int slot, int option);
    // The same from bytes read from a file: false, with nothing changed, when
    // they end before the program image does.
    bool UnpackImageBlock(const uint8_t* data, size_t size, int slot, int option);

private:
    struct Store;
    std::unique_ptr<Store> store_;
};

} // namespace olvo
