/*
 * Keeps every slot's settings, program and work record, a spare settings record, a spare program
 * record and the one transfer buffer in a heap-allocated Store. The codecs always go through the
 * transfer buffer: pack copies a record into its start, and unpack reads its start into a record.
 * Each call therefore overwrites what the previous one left there.
 */
#include "device/DeviceImages.h"

#include "device/DeviceTable.h"

#include <algorithm>

namespace olvo {

struct DeviceImages::Store {
    std::array<DeviceSettings, kDeviceSlots> settings{};
    DeviceSettings spareSettings{};
    std::array<ParameterRecord, kDeviceSlots> parameters{};
    ParameterRecord spareParameters{};
    std::array<DeviceWorkRecord, kDeviceSlots> work{};
    TransferBuffer transfer{};
};

DeviceImages::DeviceImages() : store_(std::make_unique<Store>()) {}
DeviceImages::~DeviceImages() = default;

// Each slot accessor uses at(), so an index outside the array throws before anything is read or
// written.
DeviceSettings& DeviceImages::Settings(int slot) { return store_->settings.at(static_cast<size_t>(slot)); }
const DeviceSettings& DeviceImages::Settings(int slot) const
{
    return store_->settings.at(static_cast<size_t>(slot));
}
DeviceSettings& DeviceImages::SpareSettings() { return store_->spareSettings; }

ParameterRecord& DeviceImages::Parameters(int slot) { return store_->parameters.at(static_cast<size_t>(slot)); }
const ParameterRecord& DeviceImages::Parameters(int slot) const
{
    return store_->parameters.at(static_cast<size_t>(slot));
}
ParameterRecord& DeviceImages::SpareParameters() { return store_->spareParameters; }

DeviceWorkRecord& DeviceImages::Work(int slot) { return store_->work.at(static_cast<size_t>(slot)); }
const DeviceWorkRecord& DeviceImages::Work(int slot) const { return store_->work.at(static_cast<size_t>(slot)); }

TransferBuffer& DeviceImages::Transfer() { return store_->transfer; }

const TransferBuffer& DeviceImages::Transfer() const { return store_->transfer; }

void DeviceImages::UnpackSettingsRecord(int slot, int option)
{
    DeviceSettings& target = option == kOwnRecord ? Settings(slot) : SpareSettings();
    std::copy_n(store_->transfer.begin(), kSettingsSize, target.bytes.begin());
    // Whatever the transfer held at that position, the stored record always has this byte cleared.
    target.bytes[kSettingsForcedByte] = 0;
}

void DeviceImages::PackSettingsRecord(int slot, int option)
{
    const DeviceSettings& source = option == kOwnRecord ? Settings(slot) : SpareSettings();
    std::copy(source.bytes.begin(), source.bytes.end(), store_->transfer.begin());
}

void DeviceImages::UnpackParameterRecord(int slot, int option)
{
    ParameterRecord& target = option == kOwnRecord ? Parameters(slot) : SpareParameters();
    UnpackParameterImage(store_->transfer.data(), target);
}

void DeviceImages::PackParameterRecord(int slot, int option)
{
    const ParameterRecord& source = option == kOwnRecord ? Parameters(slot) : SpareParameters();
    PackParameterImage(source, store_->transfer.data());
}

ImageBlock DeviceImages::PackImageBlock(int slot, int option)
{
    ImageBlock block{};
    PackSettingsRecord(slot, option);
    // The settings are copied out before the program pack reuses the start of the transfer buffer;
    // swapping the steps would put program bytes in the settings area. The block starts zeroed, so
    // bytes past the program image stay 0.
    std::copy_n(store_->transfer.begin(), kSettingsSize, block.begin());
    PackParameterRecord(slot, option);
    std::copy_n(store_->transfer.begin(), kParameterImageSize, block.begin() + kImageBlockParameterStart);
    return block;
}

void DeviceImages::UnpackImageBlock(const ImageBlock& block, int slot, int option)
{
    UnpackImageBlock(block.data(), block.size(), slot, option);
}

bool DeviceImages::UnpackImageBlock(const uint8_t* data, size_t size, int slot, int option)
{
    // With settings at 0..191 and the program at 192..2111, 2112 bytes suffice; the rest of a
    // 4096-byte block is not read.
    if (size < static_cast<size_t>(kImageBlockUsed)) {
        return false;
    }
    // Checked before either half is taken, so a bad slot changes nothing.
    if (option == kOwnRecord) {
        Settings(slot);
    }
    // Each half passes through the start of the transfer buffer in turn, which afterwards holds
    // the program image.
    std::copy_n(data, kSettingsSize, store_->transfer.begin());
    UnpackSettingsRecord(slot, option);
    std::copy_n(data + kImageBlockParameterStart, kParameterImageSize, store_->transfer.begin());
    UnpackParameterRecord(slot, option);
    return true;
}

} // namespace olvo
